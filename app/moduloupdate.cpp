// The module registry, the version functions and the sub-module download.
#include "app/moduloupdate.h"

#include "app/pacchettozip.h"
#include "platform/clock.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using platform::Registry;

// Where the recorded versions of installed files live.
const QString kChiaveVersioni = QStringLiteral("Software\\Lorsin\\VersioniFile");

// The recorded version's value name of a file: its canonical path as a hex SHA-1 (the
// stand-in's value names may not hold separators).
QString nomeValore(const QString& file)
{
    const QString canon = QFileInfo(file).absoluteFilePath();
    return QString::fromLatin1(QCryptographicHash::hash(canon.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QString impronta(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f))
        return {};
    return QString::fromLatin1(h.result().toHex());
}

bool stessoFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// The path with its deepest existing part resolved (links followed), the rest appended.
QString risolto(const QString& percorso)
{
    QString p = QDir::cleanPath(QFileInfo(percorso).absoluteFilePath());
    QString resto;
    while (!QFileInfo::exists(p)) {
        const QFileInfo fi(p);
        if (fi.absolutePath() == p)
            break;
        resto = "/" + fi.fileName() + resto;
        p = fi.absolutePath();
    }
    const QString c = QFileInfo(p).canonicalFilePath();
    return (c.isEmpty() ? p : c) + resto;
}

// True when `percorso` lies in `radice` (or is it), also after following links.
bool dentro(const QString& radice, const QString& percorso)
{
    const QString r = risolto(radice);
    const QString p = risolto(percorso);
    return p == r || p.startsWith(r + '/');
}

} // namespace

// ---- versions ----

TARRAYVERSIONE DIVIDI_VERSIONE(const QString& versione)
{
    TARRAYVERSIONE parti;
    std::size_t n = 0;
    QString raccolto;
    for (const QChar c : versione) {
        if (n >= parti.size())
            break;
        if (c == '.') {
            parti[n++] = raccolto;
            raccolto.clear();
        } else {
            raccolto += c;
        }
    }
    if (n < parti.size())
        parti[n] = raccolto;
    for (QString& p : parti)
        if (p.isEmpty())
            p = QStringLiteral("0");
    return parti;
}

std::optional<bool> VERSIONE_SUPERIORE(const TARRAYVERSIONE& ATTUALE, const TARRAYVERSIONE& NUOVA)
{
    for (std::size_t i = 0; i < ATTUALE.size(); ++i) {
        bool okA = false, okN = false;
        const qlonglong a = ATTUALE[i].trimmed().toLongLong(&okA);
        const qlonglong n = NUOVA[i].trimmed().toLongLong(&okN);
        if (!okA || !okN)
            return std::nullopt;
        if (a != n)
            return n > a;
    }
    return false;
}

namespace {

// The version a.b.c.d of a file; nothing when the file has none.
std::optional<QString> versioneRisorsa(const QString& FILE)
{
    // Stands in for the file's version resource, which executables here do not carry: the
    // running program's version is the build's, an installed sub-module's the one recorded
    // (with its fingerprint) when the download installed it.
    if (QCoreApplication::instance() && stessoFile(FILE, QCoreApplication::applicationFilePath()))
        return QStringLiteral(TARVISK_FILE_VERSION);
    if (!QFileInfo::exists(FILE))
        return std::nullopt;
    const QString nome = nomeValore(FILE);
    const QString dato = Registry::readString(Registry::Root::CurrentUser, kChiaveVersioni, nome);
    // "version|sha256"
    const qsizetype bar = dato.indexOf('|');
    if (bar <= 0 || dato.mid(bar + 1) != impronta(FILE))
        return std::nullopt;
    const TARRAYVERSIONE p = DIVIDI_VERSIONE(dato.left(bar));
    return p[0] + "." + p[1] + "." + p[2] + "." + p[3];
}

} // namespace

QString VERSIONE_FILE(const QString& FILE)
{
    return versioneRisorsa(FILE).value_or(QStringLiteral("0.0.0.0"));
}

TVersioneModulo DIVIDI_VERSIONE_MODULO(const QString& FILE)
{
    const std::optional<QString> versione = versioneRisorsa(FILE);
    if (!versione)
        return {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
    const TARRAYVERSIONE p = DIVIDI_VERSIONE(*versione);
    return {p[0] + "." + p[1], p[2], p[3]};
}

void REGISTRA_VERSIONE_FILE(const QString& FILE, const QString& versione)
{
    Registry::writeString(Registry::Root::CurrentUser, kChiaveVersioni, nomeValore(FILE),
                          versione + "|" + impronta(FILE));
}

void REGISTRA_MODULO(const QString& MARCA, const QString& MODULO, const QString& NOMEEXE, const QString& VERSIONE,
                     const QString& RELEASE, const QString& BUILD, const QString& PATH, const QString& DATABASEPATH)
{
    const QString chiave = "Software\\" + MARCA + "\\" + MODULO;
    for (const Registry::Root root : {Registry::Root::CurrentUser, Registry::Root::LocalMachine}) {
        Registry::writeString(root, chiave, QStringLiteral("ModExeName"), NOMEEXE.toUpper());
        Registry::writeString(root, chiave, QStringLiteral("ModName"), MODULO);
        Registry::writeString(root, chiave, QStringLiteral("ModVer"), VERSIONE);
        Registry::writeString(root, chiave, QStringLiteral("ModPath"), PATH);
        Registry::writeString(root, chiave, QStringLiteral("ModDatabasePath"), DATABASEPATH);
        Registry::writeString(root, chiave, QStringLiteral("ModRelease"), RELEASE);
        Registry::writeString(root, chiave, QStringLiteral("ModBuild"), BUILD);
    }
}

// ---- the component ----

TMODULOUPDATE::TMODULOUPDATE(QObject* parent) : QObject(parent), impostazioni(ImpostazioniServizio::leggi())
{
    ServiceUrl = impostazioni.servizio + QLatin1String(TServiceUpdate::kPathPrincipale);
    Updateurl = impostazioni.download;
    UpdateModuliurl = Updateurl + QStringLiteral("AGGIORNAMENTO/");
}

void TMODULOUPDATE::progresso(int posizione, int massimo, int stato, const QString& testo)
{
    if (!OnStatusDownload)
        return;
    bool annulla = false;
    OnStatusDownload(this, posizione, massimo, stato, testo, annulla);
}

bool TMODULOUPDATE::fallisci(const QString& errore)
{
    m_errore = errore;
    return false;
}

bool TMODULOUPDATE::leggiChiave(bool macchina, const QString& chiave)
{
    const Registry::Root root = macchina ? Registry::Root::LocalMachine : Registry::Root::CurrentUser;
    const QString percorso = "Software\\Lorsin\\" + chiave;
    if (Registry::keyExists(root, percorso)) {
        const auto r = [&](const char* nome) { return Registry::readString(root, percorso, QString::fromLatin1(nome)); };
        REGISTRYMODULO.ModPath = r("ModPath");
        REGISTRYMODULO.ModDatabasePath = r("ModDatabasePath");
        REGISTRYMODULO.ModBuild = r("ModBuild");
        REGISTRYMODULO.ModExeName = r("ModExeName");
        REGISTRYMODULO.ModRelease = r("ModRelease");
        REGISTRYMODULO.ModVer = r("ModVer");
        const QString exe = REGISTRYMODULO.ModExeName.isEmpty() || REGISTRYMODULO.ModPath.isEmpty()
                                ? QString()
                                : platform::findFileNoCase(REGISTRYMODULO.ModPath, REGISTRYMODULO.ModExeName);
        if (!exe.isEmpty() && QFileInfo(exe).isFile()) {
            VersioneCompleta = VERSIONE_FILE(exe);
            NomeFileExe = exe;
            CURRENT_VERSIONEMODULO = DIVIDI_VERSIONE(VersioneCompleta);
        } else {
            VersioneCompleta.clear();
            NomeFileExe.clear();
        }
    } else {
        REGISTRYMODULO = {};
        VersioneCompleta.clear();
        NomeFileExe.clear();
    }
    CURRENT_DIRMODULO = REGISTRYMODULO.ModPath;
    return !REGISTRYMODULO.ModPath.isEmpty();
}

void TMODULOUPDATE::setNomeModulo(const QString& nome)
{
    m_nomeModulo = nome;
    MutexModulo = "MUTEX" + nome;
    if (nome.isEmpty())
        return;
    QString chiave = nome;
    if (chiave.endsWith('2'))
        chiave.chop(1);
    // The name becomes part of a registry path: one with a separator or ".." would read
    // another module's key, so it reads as a module without a key (nothing from an earlier
    // look-up is left behind).
    if (!platform::isSafeOutsideName(chiave)) {
        REGISTRYMODULO = {};
        VersioneCompleta.clear();
        NomeFileExe.clear();
        CURRENT_DIRMODULO.clear();
        return;
    }
    if (!leggiChiave(false, chiave))
        leggiChiave(true, chiave);
}

bool TMODULOUPDATE::hostConsentito(const QUrl& url) const
{
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    if (host == QUrl(impostazioni.servizio).host().toLower())
        return true;
    return impostazioni.hostConsentiti.contains(host);
}

bool TMODULOUPDATE::DOWNLOAD_FILE(const QString& DOWNLOADURL, const QString& LOCALTEMPDIR, qint64 dimensione)
{
    QDir().mkpath(QFileInfo(LOCALTEMPDIR).absolutePath());
    QFile::remove(LOCALTEMPDIR);
    const QUrl url(DOWNLOADURL);
    if (!urlConsentito(url) || !hostConsentito(url))
        return fallisci(QStringLiteral("download da un indirizzo non consentito: ") + url.host());
    // The download goes through no cache of the system's, so there is no cached entry of
    // the URL to remove afterwards.
    constexpr qint64 kMaxPacchetto = qint64(256) << 20;
    const RispostaHttp r = httpGet(url, impostazioni.timeoutDownloadMs, dimensione >= 0 ? dimensione : kMaxPacchetto,
                                   impostazioni.fileCA);
    if (!r.ok)
        return fallisci(QStringLiteral("download non riuscito: ") + r.errore);
    if (dimensione >= 0 && r.body.size() != dimensione)
        return fallisci(QStringLiteral("dimensione del pacchetto diversa da quella offerta"));
    if (!platform::writeFileAtomic(LOCALTEMPDIR, r.body)) {
        QFile::remove(LOCALTEMPDIR);
        return fallisci(QStringLiteral("impossibile scrivere ") + LOCALTEMPDIR);
    }
    return QFile::exists(LOCALTEMPDIR);
}

bool TMODULOUPDATE::DOWNLOAD_SOTTOMODULO(const QString& SOTTOMODULO, bool FORZADOWNLOAD)
{
    m_errore.clear();
    m_grave = false;
    // Without the module's folder (no registry key) the package would land in a "TEMP"
    // at the root of the file system and be installed there: nothing is downloaded.
    if (CURRENT_DIRMODULO.isEmpty())
        return fallisci(QStringLiteral("cartella del modulo sconosciuta"));
    const QString temp = CURRENT_DIRMODULO + "/TEMP";
    QDir().mkpath(temp);
    const QString modulo = SOTTOMODULO.isEmpty() ? m_nomeModulo : SOTTOMODULO;
    // The module name becomes part of a URL and of file names: a separator or ".." in it
    // is refused before anything is asked.
    if (!platform::isSafeOutsideName(modulo))
        return fallisci(QStringLiteral("nome del modulo non valido"));
    const QString exe = platform::findFileNoCase(CURRENT_DIRMODULO, SOTTOMODULO + ".EXE");
    const bool esiste = !SOTTOMODULO.isEmpty() && QFileInfo(exe).isFile();
    if ((!esiste && !FORZADOWNLOAD) || m_nomeModulo.isEmpty() || Updateurl.isEmpty())
        return false;
    // A download site set without its final "/" still names its modules folder (joined as
    // written, "AGGIORNAMENTO/" would be glued to the site's last folder name).
    QString base = Updateurl;
    if (!base.endsWith('/'))
        base += '/';
    const QString cartellaUrl = base + "AGGIORNAMENTO/" + modulo;

    TServiceUpdate servizio(impostazioni, TServiceUpdate::Endpoint::Libreria);
    QString testo;
    if (!servizio.GetVersioneModulo(SOTTOMODULO, testo)) {
        m_grave = true;
        return fallisci(servizio.errore());
    }
    trispostaserviceupdate esito;
    esito.esitorichiesta.codiceesito = QStringLiteral("01");
    if (!testo.isEmpty())
        LEGGI_RISPOSTA_UPDATE(testo, esito);
    if (esito.esitorichiesta.codiceesito != QLatin1String("00"))
        return fallisci(QStringLiteral("nessuna versione offerta"));
    if (esito.TabellaUpdate.isEmpty())
        return fallisci(QStringLiteral("nessun file offerto"));
    const tfileupdate& f = esito.TabellaUpdate.first();
    const QString nomeFile = f.nomefile;
    const QString estensione = QFileInfo(nomeFile).suffix().toUpper();
    // The file name comes from the service's reply and becomes a path in the TEMP folder: a
    // separator, ".." or a kind of file other than a package is refused, and the size the
    // service offers bounds the download (a reply cannot fill the disk or write elsewhere).
    if (!platform::isSafeOutsideName(nomeFile) || (estensione != QLatin1String("UPD") && estensione != QLatin1String("ZIP")))
        return fallisci(QStringLiteral("nome del pacchetto non ammesso"));
    bool okDim = false;
    const qint64 dimensione = f.dimensionefile.trimmed().toLongLong(&okDim);
    if (!okDim || dimensione < 0)
        return fallisci(QStringLiteral("dimensione del pacchetto non valida"));
    const QString offerta = versioneOfferta(f);
    if (esiste) {
        const std::optional<bool> sup = VERSIONE_SUPERIORE(DIVIDI_VERSIONE(VERSIONE_FILE(exe)), DIVIDI_VERSIONE(offerta));
        if (!sup) {
            m_grave = true;
            return fallisci(QStringLiteral("versione non numerica: ") + offerta);
        }
        if (!*sup)
            return false;
    }
    QString pacchetto = temp + "/" + nomeFile;
    if (!DOWNLOAD_FILE(cartellaUrl + "/" + nomeFile, pacchetto, dimensione))
        return false;
    if (estensione == QLatin1String("UPD")) {
        const QString zip = pacchetto.left(pacchetto.size() - 4) + ".ZIP";
        QFile::remove(zip);
        if (!QFile::rename(pacchetto, zip)) {
            QFile::remove(pacchetto);
            return fallisci(QStringLiteral("impossibile rinominare il pacchetto"));
        }
        pacchetto = zip;
    }
    m_installati.clear();
    if (!EXTRACT_FILEZIP(pacchetto, QString(), CURRENT_DIRMODULO, QString()))
        return false;
    for (const QString& file : std::as_const(m_installati))
        if (QFileInfo(file).fileName().compare(SOTTOMODULO + ".EXE", Qt::CaseInsensitive) == 0)
            REGISTRA_VERSIONE_FILE(file, offerta);
    return true;
}

bool TMODULOUPDATE::EXTRACT_FILEZIP(const QString& FILEZIP, const QString&, const QString& PATH,
                                    const QString& DATABASEPATH)
{
    m_errore.clear();
    m_installati.clear();
    if (!QFileInfo::exists(FILEZIP) || PATH.isEmpty())
        return fallisci(QStringLiteral("pacchetto o cartella mancante"));
    // Whatever happens below, the package goes.
    struct Elimina {
        QString file;
        ~Elimina() { QFile::remove(file); }
    } elimina{FILEZIP};
    // The module's folder, where the package installs; with none looked up yet the folder
    // the caller names stands in, so an empty folder never sends the files to the root of
    // the file system or the current folder.
    const QString radice = CURRENT_DIRMODULO.isEmpty() ? PATH : CURRENT_DIRMODULO;

    // No pause before opening: the second's pause gave the platform's download-to-file
    // service time to release the package it had just written; the download here wrote it
    // whole under another name and renamed it into place, so no writer still holds it.
    PacchettoZip zip;
    QString errore;
    if (!zip.apri(FILEZIP, &errore))
        return fallisci(errore);
    progresso(0, 0, 3, QStringLiteral("Estrazione in corso..."));

    // The self-extract settings, read in memory: they stand in for the "SFX.INI" the
    // platform's archive service extracted beside the package to read it and deleted again.
    const int sfx = zip.trova(QStringLiteral("SFX.INI"));
    QByteArray sfxIni;
    if (sfx < 0 || !zip.leggi(sfx, &sfxIni, 64 * 1024, &errore))
        return fallisci(sfx < 0 ? QStringLiteral("SFX.INI mancante") : errore);
    platform::IniFile ini;
    ini.loadBytes(sfxIni);
    const int tipo = ini.readInteger(QStringLiteral("Opzioni"), QStringLiteral("TipoDirectory"), 0);
    QString directory = ini.readString(QStringLiteral("Opzioni"), QStringLiteral("Directory"));
    directory.replace('\\', '/');
    // The folder is joined to its base with a separator, so a Directory written without
    // its leading backslash still names a sub-folder and not a sibling of the base.
    QString destinazione;
    switch (tipo) {
    case 1:
        destinazione = PATH + "/" + directory;
        break;
    case 2:
        // A folder anywhere on the machine, named by the package: refused, so a package can
        // only install into the module's own folder.
        return fallisci(QStringLiteral("cartella di destinazione assoluta non ammessa"));
    case 3:
        destinazione = radice + "/" + directory;
        break;
    default:
        destinazione = radice;
        break;
    }
    // A data package is told by its name, in capitals as the packages are named. Its
    // entries go to DATABASEPATH; an empty one (the download of a sub-module passes none)
    // is the current folder, where extracting into an unnamed folder puts them: the
    // program folder, which the program makes its current folder at start. The executables
    // and libraries an entry replaces are kept (renamed with the date) in the folder the
    // entry goes to: keeping those of the settings' folder instead would take away files
    // nothing replaces there, and overwrite unkept the ones the entry does replace.
    if (QFileInfo(FILEZIP).fileName().contains(QLatin1String("DATABASX")))
        destinazione = DATABASEPATH.isEmpty() ? QDir::currentPath() : DATABASEPATH;
    if (destinazione.isEmpty() || directory.contains(':') || !dentro(radice, destinazione))
        return fallisci(QStringLiteral("cartella di destinazione fuori dalla cartella del programma"));
    destinazione = QDir::cleanPath(QFileInfo(destinazione).absoluteFilePath());

    // Every entry into a staging folder beside the package, CRC checked, then all moved into
    // place; a failure puts back what was moved, so a broken package never leaves a half
    // installed module (an entry failing part-way would otherwise leave the files before it).
    QTemporaryDir staging(QFileInfo(FILEZIP).absolutePath() + "/staging-XXXXXX");
    if (!staging.isValid())
        return fallisci(QStringLiteral("impossibile creare la cartella di lavoro"));
    struct Voce {
        QString origine;
        QString destinazione;
    };
    QList<Voce> file;
    const QList<VocePacchetto>& voci = zip.voci();
    const int massimo = static_cast<int>(voci.size()) - 1;
    for (int i = 0; i < voci.size(); ++i) {
        const VocePacchetto& v = voci[i];
        progresso(i, massimo, 4, "Estrazione file " + v.nome + " in corso...");
        // The self-extract entries are told by "SFX" as written, like data packages by
        // "DATABASX": another letter case names an ordinary file of the package.
        if (v.nome.contains(QLatin1String("SFX")) || v.cartella)
            continue;
        const QString origine = staging.path() + "/" + v.nome;
        const QString arrivo = destinazione + "/" + v.nome;
        if (!dentro(destinazione, arrivo))
            return fallisci(QStringLiteral("voce fuori dalla cartella di destinazione"));
        QDir().mkpath(QFileInfo(origine).absolutePath());
        if (!zip.estrai(i, origine, &errore))
            return fallisci(errore);
        file << Voce{origine, arrivo};
    }
    zip.chiudi();
    // A package that holds nothing but its self-extract entries installs nothing: that is no
    // update, and the caller is told so.
    if (file.isEmpty()) {
        progresso(massimo, massimo, 5, QStringLiteral("Estrazione completata."));
        return fallisci(QStringLiteral("nessun file nel pacchetto"));
    }

    // Into place; any failure puts back what was moved.
    struct Passo {
        QString da, a;
    };
    QList<Passo> fatti;
    QStringList cartelleCreate;
    const auto annulla = [&] {
        for (auto it = fatti.crbegin(); it != fatti.crend(); ++it)
            QFile::rename(it->a, it->da);
        for (auto it = cartelleCreate.crbegin(); it != cartelleCreate.crend(); ++it)
            QDir().rmdir(*it);
    };
    const auto creaCartella = [&](const QString& cartella) {
        QStringList mancanti;
        for (QString c = cartella; !QFileInfo::exists(c) && dentro(radice, c); c = QFileInfo(c).absolutePath())
            mancanti.prepend(c);
        for (const QString& c : mancanti) {
            if (!QDir().mkdir(c))
                return false;
            cartelleCreate << c;
        }
        return QFileInfo(cartella).isDir();
    };
    const QString backup = staging.path() + "/.vecchi";
    QDir().mkpath(backup);
    const QString marca = platform::clock().now().toString(QStringLiteral("ddMMyyyy_hhmmss")) + "_";
    int n = 0;
    for (const Voce& v : std::as_const(file)) {
        const QFileInfo arrivo(v.destinazione);
        if (!creaCartella(arrivo.absolutePath())) {
            annulla();
            return fallisci(QStringLiteral("impossibile creare ") + arrivo.absolutePath());
        }
        const QString esistente = platform::findFileNoCase(arrivo.absolutePath(), arrivo.fileName());
        const QFileInfo ei(esistente);
        if (ei.exists() || ei.isSymLink()) {
            if (ei.isDir() && !ei.isSymLink()) {
                annulla();
                return fallisci(QStringLiteral("una cartella occupa il posto di ") + arrivo.fileName());
            }
            const QString suffisso = ei.suffix().toUpper();
            const QString verso = suffisso == QLatin1String("EXE") || suffisso == QLatin1String("DLL")
                                      ? ei.absolutePath() + "/" + marca + ei.fileName()
                                      : backup + "/" + QString::number(n++);
            if (QFileInfo::exists(verso) || !QFile::rename(esistente, verso)) {
                annulla();
                return fallisci(QStringLiteral("impossibile spostare ") + ei.fileName());
            }
            fatti << Passo{esistente, verso};
        }
        if (!QFile::rename(v.origine, v.destinazione)) {
            annulla();
            return fallisci(QStringLiteral("impossibile installare ") + arrivo.fileName());
        }
        fatti << Passo{v.origine, v.destinazione};
    }
    for (const Voce& v : std::as_const(file))
        m_installati << v.destinazione;
    progresso(massimo, massimo, 5, QStringLiteral("Estrazione completata."));
    return true;
}
