#pragma once
// The data module: the ten table objects of the program, pointed at one database file in
// the data folder through a connection of its own (so several data modules, in tests, do
// not share state).

#include "store/dbtable.h"

#include <QSqlDatabase>
#include <QString>

#include <array>

class TDM {
public:
    TDM();
    ~TDM();
    TDM(const TDM&) = delete;
    TDM& operator=(const TDM&) = delete;

    // Points the ten tables at the database file of the data folder (kDatabaseFileName).
    // Closes any table and the connection that were open.
    void setDatabaseFolder(const QString& folder);
    QString databaseFolder() const { return m_folder; }
    QString databaseFile() const;
    QString connectionName() const { return m_connection; }

    // Opens the connection (creating the folder and the file when missing); no effect when
    // open. The tables open it themselves on first use.
    bool openDatabase(QString* error = nullptr);
    // Closes every table and the connection.
    void closeDatabase();
    QSqlDatabase database() const;

    // A table by its object name (TABELLA, CONFIGURAZIONE, ...); nullptr when unknown.
    TDBTable* table(const QString& objectName);
    std::array<TDBTable*, 10> tables();

    TDBTable TABELLA;
    TDBTable CONFIGURAZIONE;
    TDBTable LIMITI;
    TDBTable ARCHIVIO;
    TDBTable TARATURA;
    TDBTable PARAMETRI;  // ciphertext rows: read and write through ParameterStore
    TDBTable NOTE;
    TDBTable LANGUAGE;
    TDBTable RESPONSABILITECNICI;
    TDBTable MESSAGETEXT;

private:
    QString m_connection;
    QString m_folder;
};

// The program's data module: the first one created, until it is destroyed.
extern TDM* DM;
