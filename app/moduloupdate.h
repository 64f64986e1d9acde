#pragma once
// The module registry and the sub-module download.
//
// Every start registers the program as a module (folder, data folder, version) in the
// registry stand-in, so the updater program finds it. TMODULOUPDATE reads that registry
// for a module, asks the update service's library endpoint for a sub-module's latest
// version, downloads the package into the program's TEMP folder and installs it.
//
// A file here has no version resource: the version of an installed sub-module is recorded
// in the registry stand-in after a verified install (with the installed file's SHA-256,
// so a file replaced by other means reads as unversioned), and read from there; the
// running program's own version is the build's.

#include "app/serviceupdate.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

using TARRAYVERSIONE = std::array<QString, 4>;

struct TVersioneModulo {
    QString Versione;   // a.b
    QString Release;    // c
    QString Build;      // d
};

struct TMODULOREGISTRY {
    QString ModBuild, ModDatabasePath, ModExeName, ModName, ModPath, ModRelease, ModVer;
};

// "2.1" -> 2,1,0,0; "3..7" -> 3,0,7,0; at most four parts, empty parts "0".
TARRAYVERSIONE DIVIDI_VERSIONE(const QString& versione);
// True when NUOVA is above ATTUALE, comparing the parts as integers from the first;
// nothing when a part is not an integer.
std::optional<bool> VERSIONE_SUPERIORE(const TARRAYVERSIONE& ATTUALE, const TARRAYVERSIONE& NUOVA);

// The version a.b.c.d of a file: the build's for the running program, the recorded one for
// an installed sub-module, "0.0.0.0" otherwise.
QString VERSIONE_FILE(const QString& FILE);
// The same as a.b, c and d; "0", "0" and "0" for a file without a version.
TVersioneModulo DIVIDI_VERSIONE_MODULO(const QString& FILE);
// Records the version of a file just installed (with its SHA-256).
void REGISTRA_VERSIONE_FILE(const QString& FILE, const QString& versione);

// Writes the module key Software\MARCA\MODULO under both roots.
void REGISTRA_MODULO(const QString& MARCA, const QString& MODULO, const QString& NOMEEXE, const QString& VERSIONE,
                     const QString& RELEASE, const QString& BUILD, const QString& PATH, const QString& DATABASEPATH);

class TMODULOUPDATE : public QObject {
    Q_OBJECT
public:
    // Progress: position, maximum, status code, status text, cancel flag.
    using TProgresso = std::function<void(TMODULOUPDATE* sender, int posizione, int massimo, int stato,
                                          const QString& testo, bool& annulla)>;

    explicit TMODULOUPDATE(QObject* parent = nullptr);

    QString PartitaIVA, CodiceImpresa;
    QString Denominazione;
    QString MutexModulo;
    QString Updateurl;
    QString UpdateModuliurl;
    QString ServiceUrl;
    QString NomeFileExe;
    bool ModuloLiveupdate = false, ModuloUpdate = false, ForzaDownloadModulo = false;
    QString VersioneCompleta = QStringLiteral("1.3.3.7");
    QString FileInformazione;
    TProgresso OnStatusDownload;
    // The same handler slot under its other name.
    TProgresso& OnDownloadProgress = OnStatusDownload;

    QString CURRENT_DIRMODULO;
    TARRAYVERSIONE CURRENT_VERSIONEMODULO{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    TMODULOREGISTRY REGISTRYMODULO;

    QString NomeModulo() const { return m_nomeModulo; }
    // Stores the name and reads the module's registry key.
    void setNomeModulo(const QString& nome);

    bool DOWNLOAD_SOTTOMODULO(const QString& SOTTOMODULO, bool FORZADOWNLOAD);
    // Downloads URL into FILE. The URL must be allowed (see serviceupdate.h) and its host
    // the service's or one of the allowed hosts; with `dimensione` >= 0 the body must have
    // exactly that many bytes. FILE is deleted on failure.
    bool DOWNLOAD_FILE(const QString& DOWNLOADURL, const QString& LOCALTEMPDIR, qint64 dimensione = -1);
    bool EXTRACT_FILEZIP(const QString& FILEZIP, const QString& PASSWORD, const QString& PATH, const QString& DATABASEPATH);

    // Why the last operation failed (for the logs).
    QString ultimoErrore() const { return m_errore; }
    // The last DOWNLOAD_SOTTOMODULO failed in a way that ends the whole update check (the
    // library endpoint did not answer, or an offered version is not a number), not by a
    // plain "nothing to do".
    bool erroreGrave() const { return m_grave; }
    // Settings of the service in use (read at construction; tests may replace them).
    ImpostazioniServizio impostazioni;

private:
    void progresso(int posizione, int massimo, int stato, const QString& testo);
    bool leggiChiave(bool macchina, const QString& chiave);
    bool hostConsentito(const QUrl& url) const;
    bool fallisci(const QString& errore);

    QString m_nomeModulo;
    QString m_errore;
    bool m_grave = false;
    QStringList m_installati;   // files the last extraction put in place
};
