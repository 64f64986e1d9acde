#pragma once
// The structure of the program's database and its upgrade.
//
// One SQLite file, kDatabaseFileName in the data folder, holds the ten tables. SQLite keeps
// no column sizes, so the structure is described here, once, as data (kTables): each column
// with its kind, size and whether it is required. A column is declared in SQLite with a
// type that carries its size ("TEXT(50)", "FLOAT(1)", "BOOLEAN", see declaredType), so the
// upgrade reads an existing table's structure back from the file and the dataset cuts text
// to its size on write.
//
// Text columns default to '' and required columns are NOT NULL (a required number defaults
// to 0); any other column starts empty (NULL, which reads as 0 or False). A column added
// by the upgrade holds that default in the existing rows.
//
// The models table, named "Tabella.dat" where the configuration names it, is the table
// "Tabella"; the object is TABELLA.

#include "store/dbtable.h"

#include <QString>

#include <vector>

class TDM;

inline constexpr const char* kDatabaseFileName = "tarvisk.db";

struct ColumnDef {
    const char* name;
    ColType type;
    int size;       // characters of a text, decimals of a float; -1 none
    bool required;
};

struct TableDef {
    const char* object;     // TDM member: TABELLA, CONFIGURAZIONE, ...
    const char* tableName;  // name in the database file
    std::vector<ColumnDef> columns;
};

// The ten tables, in the data module's order.
const std::vector<TableDef>& databaseTables();
// One of them by object name (TABELLA, CONFIGURAZIONE, ...) or table name; nullptr if none.
const TableDef* findTable(const QString& objectOrTableName);
// A column of a table's current structure; nullptr when not described.
const ColumnDef* findColumn(const TableDef& table, const QString& column);

// "CREATE TABLE" text of a described table.
QString createTableSql(const TableDef& table);
// Column definition text ("NAME TYPE [NOT NULL] [DEFAULT ..]") for CREATE and ADD COLUMN.
QString columnSql(const ColumnDef& column);

// Brings the database in the data module's folder up to the structure this version uses:
// missing columns added, PAESE and VERFIRMWARE converted with their content kept, the speed
// columns made FLOAT(1), missing tables created (Taratura with 20 empty rows), a slip
// limit of 0 set to 18. A table that must exist for the program to start (configuration,
// models, limits, notes, translations) is created empty when missing, and a configuration
// table without a row gets one with empty values, protocol version "200" and language
// 1040, so the program starts on an empty data folder. A models or limits table without
// rows gets the reference data of datiriferimento.h. The whole upgrade is one
// transaction: on an error nothing is changed, the result is false and *error says why
// (stopped halfway, it would leave a table restructured in part, its columns half added,
// for every later start to trip on).
// The data module's CONFIGURAZIONE is left open on its first row.
bool AGGIORNA_STRUTTURA_DATABASE(TDM& dm, QString* error = nullptr);
