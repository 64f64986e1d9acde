// The live update against a scripted update service on the loopback address: versions,
// replies, the check with the updater, the start-up report, the sub-module packages (good
// and hostile), HTTPS, and what the logs must never hold.
#include "app/liveupdatecheck.h"
#include "app/moduloupdate.h"
#include "app/pacchettozip.h"
#include "app/serviceupdate.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/registry.h"

#include "fakeupdateservice.h"
#include "testutil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFileSystemWatcher>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// One entry of an archive built for a test. With link set, dati holds the target of a symbolic
// link instead of file contents. With memorizzata set, dati appears byte for byte in the archive,
// so a test can find it and change it.
struct VoceZip {
    QByteArray nome;
    QByteArray dati;
    bool link = false;
    bool memorizzata = false;   // stored, not deflated (so a byte can be damaged)
};

// Writes the entries with minizip to a file in a fresh folder and returns that file's bytes. Names
// go in exactly as given and in the given order, so a test can build archives with "../x", a drive
// letter or two names that differ only in case. The checks here are EXPECT, because the fatal
// ASSERT forms need a function that returns void.
QByteArray creaZip(const QList<VoceZip>& voci)
{
    const QString file = testutil::freshDir(QStringLiteral("zipfab")) + "/p.zip";
    zipFile z = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
    EXPECT_NE(z, nullptr);
    for (const VoceZip& v : voci) {
        zip_fileinfo fi{};
        uLong madeBy = 20;
        if (v.link) {
            // The upper 16 bits of the external attributes carry a Unix mode, and 0120777 is a
            // symbolic link with full permissions. The host number 3 in the upper byte of madeBy
            // says the attributes are Unix ones; without it a reader may ignore the mode and see a
            // plain file.
            fi.external_fa = (0120777UL << 16);
            madeBy = (3UL << 8) | 20;
        }
        // Method 0 with level 0 stores the bytes as they are; otherwise the entry is deflated at
        // level 6. The negative window size gives raw deflate data without a zlib header, as the
        // zip format needs.
        EXPECT_EQ(zipOpenNewFileInZip4_64(z, v.nome.constData(), &fi, nullptr, 0, nullptr, 0, nullptr,
                                          v.memorizzata ? 0 : Z_DEFLATED, v.memorizzata ? 0 : 6, 0, -MAX_WBITS,
                                          8, Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0),
                  ZIP_OK);
        zipWriteInFileInZip(z, v.dati.constData(), static_cast<unsigned>(v.dati.size()));
        zipCloseFileInZip(z);
    }
    zipClose(z, nullptr);
    return testutil::readFile(file);
}

// Text of the SFX.INI that tells the installer where to extract. In these tests type 0 goes to the
// module's own folder and type 3 to a sub-folder of it: sfx(3, "\\BIN") gives TipoDirectory=3 and
// Directory=\BIN, which ends up in BIN below the program folder.
QByteArray sfx(int tipo, const QByteArray& dir = {})
{
    return "[Opzioni]\r\nTipoDirectory=" + QByteArray::number(tipo) + "\r\nDirectory=" + dir + "\r\n";
}

// Every file below a folder except TEMP: relative path -> SHA-256.
QMap<QString, QByteArray> albero(const QString& cartella)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString rel = QDir(cartella).relativeFilePath(p);
        // TEMP is left out because downloads work there; the tests that care about its contents
        // check it separately.
        if (rel.startsWith(QLatin1String("TEMP/")))
            continue;
        out[rel] = QCryptographicHash::hash(testutil::readFile(p), QCryptographicHash::Sha256);
    }
    // Folders are recorded too, with a trailing slash and an empty hash. An empty folder left
    // behind by a refused package would otherwise not show when two snapshots are compared.
    QDirIterator d(cartella, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (d.hasNext()) {
        const QString rel = QDir(cartella).relativeFilePath(d.next());
        if (rel != QLatin1String("TEMP") && !rel.startsWith(QLatin1String("TEMP/")))
            out[rel + "/"] = {};
    }
    return out;
}

// Helper program built beside the tests. A test copies it into the program folder under the
// updater's name; when started, it records its call in updater-call.txt, which chiamataUpdater()
// reads.
QString fakeUpdater()
{
    return QStringLiteral(TARVISK_BINARY_DIR "/tools/fakeupdater/fakeupdater");
}

// Gives each test a scripted service, an empty program folder and a dialog script that records
// what would have been shown. SetUp points the settings at the service, then a test scripts its
// replies with offri() or rispondi() and runs verifica() or errore(). Replies can be replaced at
// any moment, and the requests received so far stay available for counting.
class LiveUpdate : public ::testing::Test {
protected:
    FakeUpdateService servizio;
    QString exe = testutil::freshDir(QStringLiteral("programma"));
    platform::DialogScript dialoghi;

    void SetUp() override
    {
        ASSERT_TRUE(servizio.isListening());
        platform::setSetting(QStringLiteral("Aggiornamento/Servizio"), servizio.baseUrl());
        platform::setSetting(QStringLiteral("Aggiornamento/Download"), servizio.baseUrl() + "/DOWNLOAD/");
        // Long enough for a local reply. Tests that wait for this limit to pass set a shorter one
        // first.
        platform::setSetting(QStringLiteral("Aggiornamento/TimeoutMs"), 2000);
        platform::setSetting(QStringLiteral("Aggiornamento/CA"), QString());
        platform::setSetting(QStringLiteral("Aggiornamento/HostConsentiti"), QString());
        // Default replies that let a check run to its end: a download address, and "01" for the
        // sub-module, so that nothing is downloaded for the updater itself. Tests override them
        // for one method at a time.
        servizio.rispondi(QStringLiteral("GetFtpServer"),
                          FakeUpdateService::documento("00", servizio.baseUrl() + "/DOWNLOAD/"));
        servizio.rispondi(QStringLiteral("GetVersioneModulo"), FakeUpdateService::documento("01"));
    }

    DatiVerifica dati(const QString& versione = QStringLiteral("2.1.0.6")) const
    {
        DatiVerifica d;
        d.EXE_DIR = exe;
        const TARRAYVERSIONE p = DIVIDI_VERSIONE(versione);
        d.VERSIONE = p[0] + "." + p[1];
        d.RELEASE = p[2];
        d.BUILD = p[3];
        d.VERSIONESOFTWARE = versione;
        // The value is a marker: it must reach the service with the module information, and a test
        // later searches the logs for it.
        d.FILEINFORMAZIONE = QStringLiteral("[Sezione]\r\nChiave=SEGRETO123\r\n");
        d.PARTITAIVA = QStringLiteral("01234567890");
        d.CODICEIMPRESA = QStringLiteral("IMP1");
        d.datiObbligatori = true;
        d.datiApparecchiatura = true;
        return d;
    }

    void offri(const QString& versione, const QString& release, const QString& build)
    {
        FakeUpdateService::File f;
        f.nome = QStringLiteral("TARVISK.UPD");
        f.dimensione = 10;
        f.versione = versione;
        f.release = release;
        f.build = build;
        servizio.rispondi(QStringLiteral("GetUpdate2"), FakeUpdateService::documento("00", {}, {f}));
    }

    EsitoVerifica verifica(const DatiVerifica& d, bool show)
    {
        TMODULOUPDATE modulo;
        modulo.setNomeModulo(QStringLiteral("TARVISK2"));   // as the main form does when it loads
        // The last argument translates texts. Returning them unchanged lets the tests compare
        // dialogs with the Italian originals, whatever language is set.
        return VERIFICA_AGGIORNAMENTO(d, show, modulo, [](const QString& t) { return t; });
    }

    // The message of the error that ends the check; empty when it ends without one.
    QString errore(const DatiVerifica& d, bool show)
    {
        try {
            // Only ErroreAggiornamento is caught. Any other exception leaves the helper and fails
            // the test, so it cannot pass for the expected error.
            verifica(d, show);
        } catch (const ErroreAggiornamento& e) {
            return QString::fromLocal8Bit(e.what());
        }
        return {};
    }

    // Waits (bounded) for the detached updater's record.
    QStringList chiamataUpdater()
    {
        const QString f = exe + "/updater-call.txt";
        // The watcher's signal wakes the wait when the updater writes its record.
        QFileSystemWatcher w({exe});
        // The updater runs detached, so there is no process to wait for; its record file is the
        // only sign of it. The existence test is repeated on each wake-up, which also covers a
        // file written before the watcher was set up.
        platform::clock().wait(10000, [&] { return QFile::exists(f); });
        return QString::fromLocal8Bit(testutil::readFile(f)).split('\n', Qt::SkipEmptyParts);
    }
};

} // namespace

TEST(Versioni, DividiEConfronta)
{
    // The split gives four parts whatever the text: missing or empty ones become "0" and those
    // after the fourth are dropped. In "3..7" the empty middle part keeps its place, so 7 stays
    // third.
    const struct {
        const char* testo;
        TARRAYVERSIONE parti;
    } casi[] = {
        {"2.1", {"2", "1", "0", "0"}},
        {"3..7", {"3", "0", "7", "0"}},
        {"1.2.3.4.5", {"1", "2", "3", "4"}},
        {"", {"0", "0", "0", "0"}},
        {"2.1.0.7", {"2", "1", "0", "7"}},
    };
    for (const auto& c : casi)
        EXPECT_EQ(DIVIDI_VERSIONE(QString::fromLatin1(c.testo)), c.parti) << c.testo;

    // The installed version comes first, the offered one second. The result is optional: true or
    // false when the parts compare as numbers, and no value when one does not, as the "x" of
    // "2.x". Callers must tell "not newer" from "cannot be compared".
    const auto sup = [](const char* a, const char* n) {
        return VERSIONE_SUPERIORE(DIVIDI_VERSIONE(QString::fromLatin1(a)), DIVIDI_VERSIONE(QString::fromLatin1(n)));
    };
    EXPECT_EQ(sup("2.1.0.6", "2.1.0.7"), true);
    EXPECT_EQ(sup("2.1.0.7", "2.1.0.7"), false);
    EXPECT_EQ(sup("2.1.0.8", "2.1.0.7"), false);
    EXPECT_EQ(sup("2.9", "10.0"), true);           // compared as numbers, not texts
    EXPECT_EQ(sup("1.2.3.4", "1.2.3.4.9"), false);   // a fifth part is ignored
    EXPECT_EQ(sup("2.1", "2.x"), std::nullopt);
}

TEST(Versioni, VersioneDiUnFileInstallato)
{
    const QString dir = testutil::freshDir(QStringLiteral("versionefile"));
    const QString f = dir + "/LIVEUPDATE.EXE";
    testutil::writeFile(f, "uno");
    EXPECT_EQ(VERSIONE_FILE(f), "0.0.0.0");
    // A file without a recorded version and a file that does not exist read the same, as zeros, so
    // any real offer counts as newer than either.
    for (const QString& senza : {f, dir + "/MANCANTE.EXE"}) {
        const TVersioneModulo zero = DIVIDI_VERSIONE_MODULO(senza);
        EXPECT_EQ(zero.Versione + "|" + zero.Release + "|" + zero.Build, "0|0|0") << senza.toStdString();
    }
    REGISTRA_VERSIONE_FILE(f, QStringLiteral("3.2"));
    EXPECT_EQ(VERSIONE_FILE(f), "3.2.0.0");
    const TVersioneModulo v = DIVIDI_VERSIONE_MODULO(f);
    EXPECT_EQ(v.Versione, "3.2");
    EXPECT_EQ(v.Release, "0");
    // A file replaced by other means is no longer the recorded one.
    testutil::writeFile(f, "due");
    // "uno" and "due" are both three bytes long, so a size check alone would not notice the
    // replacement.
    EXPECT_EQ(VERSIONE_FILE(f), "0.0.0.0");
    EXPECT_EQ(VERSIONE_FILE(dir + "/MANCANTE.EXE"), "0.0.0.0");
}

TEST(Versioni, RegistraModuloELetturaDelComponente)
{
    const QString dir = testutil::freshDir(QStringLiteral("registro"));
    testutil::writeFile(dir + "/TARVISK", "x");
    REGISTRA_MODULO("Lorsin", "TARVISK", "tarvisk", "1.0", "0", "1", dir, dir + "/DATABASX");
    EXPECT_EQ(platform::Registry::readString(platform::Registry::Root::LocalMachine, "Software\\Lorsin\\TARVISK",
                                             "ModExeName"),
              "TARVISK");
    TMODULOUPDATE m;
    // The entry registered as TARVISK is found under the module name TARVISK2, while the mutex
    // name is made from the name as given. The key used for the look-up and the mutex name are
    // therefore derived separately.
    m.setNomeModulo(QStringLiteral("TARVISK2"));
    EXPECT_EQ(m.MutexModulo, "MUTEXTARVISK2");
    EXPECT_EQ(m.CURRENT_DIRMODULO, dir);
    EXPECT_EQ(m.REGISTRYMODULO.ModDatabasePath, dir + "/DATABASX");
    EXPECT_EQ(QFileInfo(m.NomeFileExe).fileName(), "TARVISK");
    // A module without a key, and a name that would read another key, leave nothing of the
    // earlier look-up.
    for (const char* nome : {"NESSUNO", "..\\TARVISK2", "LORSIN\\TARVISK"}) {
        // The good module is looked up again in each round, and checked, so that the empty fields
        // below prove that a failed look-up clears them and not merely that they were never
        // filled.
        m.setNomeModulo(QStringLiteral("TARVISK2"));
        ASSERT_EQ(m.CURRENT_DIRMODULO, dir);
        m.setNomeModulo(QString::fromLatin1(nome));
        EXPECT_TRUE(m.CURRENT_DIRMODULO.isEmpty()) << nome;
        EXPECT_TRUE(m.NomeFileExe.isEmpty()) << nome;
        EXPECT_TRUE(m.REGISTRYMODULO.ModPath.isEmpty()) << nome;
        EXPECT_EQ(m.MutexModulo, "MUTEX" + QString::fromLatin1(nome)) << nome;
    }
}

TEST(RispostaUpdate, Lettura)
{
    // One reply object serves all the reads in this test, because what a later reply keeps or
    // clears from an earlier one is part of what is checked.
    trispostaserviceupdate e;
    // Release missing and build empty become "0"; files in document order.
    FakeUpdateService::File a{QStringLiteral("A.UPD"), 5, QStringLiteral("2.1"), QString(), QString(), false};
    FakeUpdateService::File b{QStringLiteral("B.ZIP"), 6, QStringLiteral("3.0"), QStringLiteral("9"), QStringLiteral("4")};
    ASSERT_TRUE(LEGGI_RISPOSTA_UPDATE(FakeUpdateService::documento("00", "https://s/", {a, b}), e));
    EXPECT_EQ(e.ftpserver.ftpserver, "https://s/");
    ASSERT_EQ(e.TabellaUpdate.size(), 2);
    EXPECT_EQ(versioneOfferta(e.TabellaUpdate[0]), "2.1.0.0");
    EXPECT_EQ(versioneOfferta(e.TabellaUpdate[1]), "3.0.4.9");

    // "01" keeps the server and the files read before.
    ASSERT_TRUE(LEGGI_RISPOSTA_UPDATE(FakeUpdateService::documento("01", "https://altro/", {}, "KO"), e));
    EXPECT_EQ(e.esitorichiesta.codiceesito, "01");
    EXPECT_EQ(e.esitorichiesta.descrizioneesito, "KO");
    EXPECT_EQ(e.ftpserver.ftpserver, "https://s/");
    EXPECT_EQ(e.TabellaUpdate.size(), 2);

    // "00" without files clears the list.
    ASSERT_TRUE(LEGGI_RISPOSTA_UPDATE(FakeUpdateService::documento("00"), e));
    EXPECT_TRUE(e.TabellaUpdate.isEmpty());

    // Not a document, or above the cap: nothing read.
    EXPECT_FALSE(LEGGI_RISPOSTA_UPDATE(QStringLiteral("non xml"), e));
    // This text is well-formed XML. Its tags alone put it 7 characters over kMaxRispostaUpdate.
    EXPECT_FALSE(LEGGI_RISPOSTA_UPDATE("<a>" + QString(kMaxRispostaUpdate, 'x') + "</a>", e));
    // The code of the last accepted reply is still there, so a refused text does not overwrite it.
    EXPECT_EQ(e.esitorichiesta.codiceesito, "00");
}

TEST(RispostaUpdate, InvolucroSoap)
{
    const QByteArray env =
        TServiceUpdate::envelope("SetMessage", {{"PARTIVA", "a<b"}, {"TESTO", ""}}, {{"CODERRORE", 99}});
    QDomDocument doc;
    // Parsed with namespace processing on, so elements are found by local name whatever prefix the
    // envelope uses. Parsing also proves the escaping: a bare "<" from "a<b" would make the
    // document invalid.
    ASSERT_TRUE(doc.setContent(env, true));
    const QDomElement op = doc.documentElement().firstChildElement("Body").firstChildElement();
    EXPECT_EQ(op.localName(), "SetMessage");
    EXPECT_EQ(op.namespaceURI(), "urn:ServiceUpdateIntf-IServiceUpdate");
    QStringList argomenti;
    for (QDomElement a = op.firstChildElement(); !a.isNull(); a = a.nextSiblingElement())
        argomenti << a.localName() + "=" + a.text();
    // Text arguments come before the numeric one, in the order given, and an empty text still
    // produces its element instead of being left out.
    EXPECT_EQ(argomenti, (QStringList{"PARTIVA=a<b", "TESTO=", "CODERRORE=99"}));
    QString ritorno;
    const QByteArray fault = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                             "<SOAP-ENV:Body><SOAP-ENV:Fault><faultstring>no</faultstring></SOAP-ENV:Fault>"
                             "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
    QString err;
    // A SOAP fault is a failed call even though the reply is valid XML, and the service's own
    // faultstring must reach the error text.
    EXPECT_FALSE(TServiceUpdate::leggiRitorno(fault, ritorno, &err));
    EXPECT_TRUE(err.contains("no"));
}

TEST(Trasporto, SoloHttpsOLoopback)
{
    // HTTPS is accepted for a remote host, plain HTTP only towards the loopback address or
    // localhost. Other schemes are refused even for a loopback address, so the scheme and the host
    // both count.
    EXPECT_TRUE(urlConsentito(QUrl("https://aggiornamenti.example/x")));
    EXPECT_TRUE(urlConsentito(QUrl("http://127.0.0.1:8080/x")));
    EXPECT_TRUE(urlConsentito(QUrl("http://localhost/x")));
    EXPECT_FALSE(urlConsentito(QUrl("http://aggiornamenti.example/x")));
    EXPECT_FALSE(urlConsentito(QUrl("ftp://127.0.0.1/x")));
    EXPECT_FALSE(urlConsentito(QUrl("file:///etc/passwd")));
}

TEST_F(LiveUpdate, UnaVersioneNuovaAvviaLUpdaterEChiede)
{
    ASSERT_TRUE(QFile::copy(fakeUpdater(), exe + "/liveupdate.exe"));   // found whatever its case
    offri("2.1", "", "7");
    EXPECT_EQ(verifica(dati("2.1.0.6"), false), EsitoVerifica::UpdaterAvviato);
    // The marker holds the version the updater should install. RAPPORTO_AGGIORNAMENTO compares it
    // with the running version at the next start, so it has to be written for a started updater
    // and for no other outcome.
    EXPECT_EQ(testutil::readFile(exe + "/NEWVERSIONESOFTWARE.CFG").trimmed(), "2.1.0.7");
    const QStringList call = chiamataUpdater();
    ASSERT_EQ(call.size(), 4);
    // Canonical paths are compared because the folder may be written differently in the record,
    // for example through a symbolic link or with a trailing slash.
    EXPECT_EQ(QFileInfo(call[0]).canonicalFilePath(), QFileInfo(exe).canonicalFilePath());
    EXPECT_EQ(call.mid(1), (QStringList{"PLWQZNUE7306", "TARVISKEST", "2.1"}));
    // The download address comes from the GetFtpServer reply and already ends in a slash, hence
    // the doubled one before AGGIORNAMENTO.
    EXPECT_TRUE(testutil::readFile(exe + "/LiveUpdate.ini").contains("ServerDownload=" + servizio.baseUrl().toUtf8()
                                                                      + "/DOWNLOAD//AGGIORNAMENTO"));
    // The service was asked in order, with the module information and the version.
    const auto upd = servizio.richieste("GetUpdate2");
    ASSERT_EQ(upd.size(), 1);
    EXPECT_EQ(upd[0].argomento("INFORMAZIONE"), dati().FILEINFORMAZIONE);
    EXPECT_EQ(upd[0].argomento("TIPOPROG"), "TARVISKEST");
    EXPECT_EQ(upd[0].argomento("BUILD"), "6");
    EXPECT_EQ(upd[0].percorso, TServiceUpdate::kPathPrincipale);
    // Before the updater starts, the check asks once whether the updater itself has a newer
    // version. That question goes to the library endpoint, not to the main one used for
    // GetUpdate2.
    ASSERT_EQ(servizio.richieste("GetVersioneModulo").size(), 1);
    EXPECT_EQ(servizio.richieste("GetVersioneModulo")[0].percorso, TServiceUpdate::kPathLibreria);
    EXPECT_TRUE(dialoghi.calls().isEmpty());

    // Nothing secret in any log of the program folder.
    QDirIterator it(exe, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // Only log files are searched. The fourth-line code passed to the updater and the module
        // information are allowed to travel in calls, but must not be left in a log.
        if (!p.endsWith(".log", Qt::CaseInsensitive) && !p.endsWith(".LOG"))
            continue;
        const QByteArray t = testutil::readFile(p);
        EXPECT_FALSE(t.contains("SEGRETO123")) << p.toStdString();
        EXPECT_FALSE(t.contains("PLWQZNUE7306")) << p.toStdString();
    }
}

TEST_F(LiveUpdate, LaStessaVersioneONonNumericaNonAvviaNulla)
{
    ASSERT_TRUE(QFile::copy(fakeUpdater(), exe + "/LiveUpdate.exe"));
    offri("2.1", "", "7");
    EXPECT_EQ(verifica(dati("2.1.0.7"), true), EsitoVerifica::GiaAggiornato);
    offri("2.x", "", "7");
    // The error ends the check and goes to its caller, which logs or shows it.
    EXPECT_TRUE(errore(dati("2.1.0.6"), false).contains("2.x"));
    EXPECT_TRUE(dialoghi.calls().isEmpty());
    // A detached updater started by mistake would need a moment to write its record. Checking for
    // the missing file at once would pass too early.
    platform::clock().wait(300);
    EXPECT_FALSE(QFile::exists(exe + "/NEWVERSIONESOFTWARE.CFG"));
    EXPECT_FALSE(QFile::exists(exe + "/updater-call.txt"));
}

TEST_F(LiveUpdate, UpdaterMancanteLasciaIlProgrammaApertoSenzaMarcatore)
{
    offri("9", "", "");
    EXPECT_FALSE(errore(dati("2.1.0.6"), false).isEmpty());
    EXPECT_FALSE(QFile::exists(exe + "/NEWVERSIONESOFTWARE.CFG"));

    // An updater that is there but cannot be run: the same, and the error names it.
    const QString updater = exe + "/LiveUpdate.exe";
    ASSERT_TRUE(QFile::copy(fakeUpdater(), updater));
    // Without the execute permission the file is found but cannot be started, which exercises the
    // failure after the look-up.
    ASSERT_TRUE(QFile::setPermissions(updater, QFile::ReadOwner | QFile::WriteOwner));
    const QString perche = errore(dati("2.1.0.6"), true);
    EXPECT_TRUE(perche.contains("LiveUpdate.exe")) << perche.toStdString();
    EXPECT_FALSE(QFile::exists(exe + "/NEWVERSIONESOFTWARE.CFG"));
    EXPECT_TRUE(dialoghi.calls().isEmpty());
    EXPECT_FALSE(QFile::exists(exe + "/updater-call.txt"));
}

TEST_F(LiveUpdate, RisposteSenzaAggiornamento)
{
    // "00" without files, then "01": nothing offered; the dialog says so only when asked.
    servizio.rispondi(QStringLiteral("GetUpdate2"), FakeUpdateService::documento("00"));
    EXPECT_EQ(verifica(dati(), false), EsitoVerifica::NessunAggiornamento);
    EXPECT_TRUE(dialoghi.calls().isEmpty());
    servizio.rispondi(QStringLiteral("GetUpdate2"), FakeUpdateService::documento("01"));
    // Code "01" and a "00" without files lead to the same result; here show is true, so the dialog
    // appears.
    EXPECT_EQ(verifica(dati(), true), EsitoVerifica::NessunAggiornamento);
    EXPECT_EQ(dialoghi.texts(), QStringList{"Nessun aggiornamento presente."});
}

TEST_F(LiveUpdate, UnServizioMutoFinisceInSilenzioAllaScadenza)
{
    platform::setSetting(QStringLiteral("Aggiornamento/TimeoutMs"), 300);
    servizio.guasto(QStringLiteral("GetFtpServer"), FakeUpdateService::Guasto::Silenzio);
    // GetFtpServer is the first question of the check. If it gets no answer in time, the check
    // stops there without a dialog, even with show set, and GetUpdate2 is not asked at all.
    EXPECT_EQ(verifica(dati(), true), EsitoVerifica::Silenzio);
    servizio.guasto(QStringLiteral("GetFtpServer"), FakeUpdateService::Guasto::Lento);
    EXPECT_EQ(verifica(dati(), true), EsitoVerifica::Silenzio);
    EXPECT_TRUE(dialoghi.calls().isEmpty());
    EXPECT_TRUE(servizio.richieste("GetUpdate2").isEmpty());
}

// A GetUpdate2 that fails, by an error or by its time-out, is shown whatever SHOW; then the
// check goes on as if nothing were offered, which only the LIVEUPDATE command says.
TEST_F(LiveUpdate, UnErroreDiGetUpdate2SiMostraSempre)
{
    platform::setSetting(QStringLiteral("Aggiornamento/TimeoutMs"), 300);
    const QString errore = QStringLiteral("Errore durante la verifica della presenza dell'aggiornamento.");
    const QString nessuno = QStringLiteral("Nessun aggiornamento presente.");
    // Expected dialogs for each fault, in order. With show set the error is followed by the
    // "nothing offered" text, without it the error stands alone. The result is NessunAggiornamento
    // in all four cases.
    struct Caso {
        const char* nome;
        FakeUpdateService::Guasto guasto;
        bool show;
        QStringList testi;
    } casi[] = {
        {"HTTP 500, asked", FakeUpdateService::Guasto::Errore500, true, {errore, nessuno}},
        {"HTTP 500, automatic", FakeUpdateService::Guasto::Errore500, false, {errore}},
        {"time-out, asked", FakeUpdateService::Guasto::Silenzio, true, {errore, nessuno}},
        {"time-out, automatic", FakeUpdateService::Guasto::Silenzio, false, {errore}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The script keeps the calls of earlier rounds, so it is emptied to compare this case's
        // dialogs alone.
        dialoghi.clear();
        servizio.guasto(QStringLiteral("GetUpdate2"), c.guasto);
        EXPECT_EQ(verifica(dati(), c.show), EsitoVerifica::NessunAggiornamento);
        EXPECT_EQ(dialoghi.texts(), c.testi);
    }
}

// When the updater's own refresh cannot ask the library endpoint, the check ends with the
// error, which goes to its caller (the activation logs it, the LIVEUPDATE command shows it);
// nothing is started and no marker is written.
TEST_F(LiveUpdate, UnErroreNelRinnovoDellUpdaterFinisceLaVerifica)
{
    platform::setSetting(QStringLiteral("Aggiornamento/TimeoutMs"), 300);
    ASSERT_TRUE(QFile::copy(fakeUpdater(), exe + "/LiveUpdate.exe"));
    offri("9", "", "");
    for (const auto guasto : {FakeUpdateService::Guasto::Errore500, FakeUpdateService::Guasto::Silenzio})
        for (const bool show : {false, true}) {
            SCOPED_TRACE(testing::Message() << "guasto " << static_cast<int>(guasto) << ", show " << show);
            dialoghi.clear();
            servizio.guasto(QStringLiteral("GetVersioneModulo"), guasto);
            const QString perche = errore(dati(), show);
            EXPECT_TRUE(perche.contains("GetVersioneModulo")) << perche.toStdString();
            EXPECT_TRUE(dialoghi.calls().isEmpty());
            EXPECT_FALSE(QFile::exists(exe + "/NEWVERSIONESOFTWARE.CFG"));
        }
    // One wait after the loop is enough, because no round may have started an updater.
    platform::clock().wait(300);
    EXPECT_FALSE(QFile::exists(exe + "/updater-call.txt"));
}

TEST_F(LiveUpdate, DatiMancanti)
{
    // A newer version is on offer, so the missing data is what ends the check, and the absent
    // marker at the end means something.
    offri("9", "", "");
    DatiVerifica d = dati();
    d.datiObbligatori = false;
    d.datiApparecchiatura = false;
    EXPECT_EQ(verifica(d, false), EsitoVerifica::DatiMancanti);
    EXPECT_TRUE(dialoghi.calls().isEmpty());
    EXPECT_EQ(verifica(d, true), EsitoVerifica::DatiMancanti);
    // Both kinds of data are missing, so both dialogs appear, the company one before the equipment
    // one: the first gap does not hide the second. Without show the result is the same but nothing
    // is displayed.
    ASSERT_EQ(dialoghi.calls().size(), 2);
    EXPECT_EQ(dialoghi.calls()[0].caption, "Verifica Dati Aziendali");
    EXPECT_EQ(dialoghi.calls()[1].caption, "Verifica Dati Apparecchiatura");
    EXPECT_FALSE(QFile::exists(exe + "/NEWVERSIONESOFTWARE.CFG"));
}

TEST_F(LiveUpdate, RapportoAllAvvio)
{
    // The running version is 2.1.0.7. A marker with the same version, its line end ignored,
    // reports success with code 0; an older version or an empty marker reports failure with code
    // 99.
    const struct {
        QByteArray marcatore;
        const char* messaggio;
        const char* codice;
    } casi[] = {
        {"2.1.0.7\r\n", "Aggiornamento eseguito", "0"},
        {"2.1.0.6\r\n", "Aggiornamento non eseguito", "99"},
        {"", "Aggiornamento non eseguito", "99"},
    };
    for (const auto& c : casi) {
        testutil::writeFile(exe + "/NEWVERSIONESOFTWARE.CFG", c.marcatore);
        // The service keeps requests from earlier rounds, so the test counts from here and expects
        // exactly one more.
        const qsizetype prima = servizio.richieste("SetMessage").size();
        DatiProgramma r{exe, "2.1", "0", "7", "2.1.0.7", "01234567890", "IMP1"};
        RAPPORTO_AGGIORNAMENTO(r, ImpostazioniServizio::leggi());
        const auto set = servizio.richieste("SetMessage");
        ASSERT_EQ(set.size(), prima + 1);
        EXPECT_EQ(set.last().argomento("MESSAGGIO"), c.messaggio);
        EXPECT_EQ(set.last().argomento("CODERRORE"), c.codice);
        EXPECT_EQ(set.last().argomento("PARTIVA"), "01234567890");
        // The marker is removed whatever the outcome, so one update attempt is reported at one
        // start and not at each later one.
        EXPECT_FALSE(QFile::exists(exe + "/NEWVERSIONESOFTWARE.CFG"));
    }
    // A silent service: the marker goes all the same.
    platform::setSetting(QStringLiteral("Aggiornamento/TimeoutMs"), 200);
    servizio.guasto(QStringLiteral("SetMessage"), FakeUpdateService::Guasto::Silenzio);
    testutil::writeFile(exe + "/NEWVERSIONESOFTWARE.CFG", "2.1.0.7");
    RAPPORTO_AGGIORNAMENTO(DatiProgramma{exe, "2.1", "0", "7", "2.1.0.7", {}, {}}, ImpostazioniServizio::leggi());
    EXPECT_FALSE(QFile::exists(exe + "/NEWVERSIONESOFTWARE.CFG"));
}

TEST_F(LiveUpdate, Https)
{
    // The TLS service works with a certificate in a fresh folder and needs the openssl program, so
    // the test is skipped where it is missing.
    if (!testutil::haveProgram("openssl"))
        GTEST_SKIP() << "openssl missing";
    FakeUpdateService tls(true, testutil::freshDir(QStringLiteral("cert")));
    ASSERT_TRUE(tls.isListening());
    tls.rispondi(QStringLiteral("GetFtpServer"), FakeUpdateService::documento("00", "https://127.0.0.1/DOWNLOAD/"));
    // The settings are read once and changed in this local copy, so the stored ones still point at
    // the plain HTTP service of the fixture.
    ImpostazioniServizio imp = ImpostazioniServizio::leggi();
    imp.servizio = tls.baseUrl();
    QString server;
    // Without the test CA the certificate is refused.
    EXPECT_FALSE(getFtpServer(imp, server));
    // Server, reply and address stay the same as in the refused call. Only the certificate
    // authority changes, so the success below depends on it alone.
    imp.fileCA = tls.caFile();
    ASSERT_TRUE(getFtpServer(imp, server));
    EXPECT_EQ(server, "https://127.0.0.1/DOWNLOAD/");
}

TEST(InformazioneModulo, Testo)
{
    DatiInformazione d;
    d.VERSIONESOFTWARE = QStringLiteral("1.0.0.1");
    d.RAGIONESOCIALE = QStringLiteral("Revisioni Citt\u00e0");
    d.CITTA = QStringLiteral("Forl\u00ec");
    d.TIPOPFR = QStringLiteral("K2340 RM");
    d.TIPOPEDOMETRO = 2;
    d.NUOVAATTREZZATURA = true;
    // Each parameter is a section, a key and a value. Neighbours with the same section share one
    // heading, so the two entries of A give a single [A] followed by x=1 and y=2.
    d.parametri = {{"A", "x", "1"}, {"A", "y", "2"}, {"B", "z", "3"}};
    const QString t = CREA_FILEINFORMAZIONE(d);
    const QStringList righe = t.split(QStringLiteral("\r\n"));
    EXPECT_EQ(righe.value(0), "[InformazioneModulo]");
    EXPECT_EQ(righe.value(2), "VERSIONEMODULO=1.0.0.1");
    // Accented letters are reduced to their base letter, so the text sent holds "Citta" and
    // "Forli".
    EXPECT_TRUE(righe.contains("RAGIONESOCIALE=Revisioni Citta"));
    EXPECT_TRUE(righe.contains("CITTA=Forli"));
    EXPECT_TRUE(righe.contains("DISTALOPFR=2"));
    EXPECT_TRUE(righe.contains("NUOVAATTREZZATURAPFR=True"));
    // The parameter sections close the text, after the fixed part, and the last line also ends
    // with CR LF.
    EXPECT_TRUE(t.endsWith("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"));
}

// ---- sub-module packages ----

namespace {

// Adds an installed updater and an existing BIN folder to the base fixture. The old updater's
// contents show whether a package replaced it, and the file in BIN is there to be disturbed by a
// wrong extraction. The base SetUp must run first, since it scripts the default replies that
// offriPacchetto() then overrides.
class Pacchetti : public LiveUpdate {
protected:
    QByteArray vecchio = "vecchio updater";

    void SetUp() override
    {
        LiveUpdate::SetUp();
        testutil::writeFile(exe + "/LiveUpdate.exe", vecchio);
        QDir().mkpath(exe + "/BIN");
        testutil::writeFile(exe + "/BIN/altro.txt", "resta");
    }

    // Offers a package with the given bytes (and declared size) as LIVEUPDATE 3.0.
    void offriPacchetto(const QString& nome, const QByteArray& contenuto, qint64 dichiarata = -1)
    {
        FakeUpdateService::File f;
        f.nome = nome;
        // A negative dichiarata stands for the real size. Passing another number offers a package
        // whose declared size does not match its bytes.
        f.dimensione = dichiarata >= 0 ? dichiarata : contenuto.size();
        f.versione = QStringLiteral("3.0");
        f.release = QStringLiteral("0");
        f.build = QStringLiteral("1");
        servizio.rispondi(QStringLiteral("GetVersioneModulo"), FakeUpdateService::documento("00", {}, {f}));
        // The service serves the bytes below the download address, in AGGIORNAMENTO and then a
        // folder with the sub-module's name, which is the path the download must build by itself.
        servizio.pacchetto("/DOWNLOAD/AGGIORNAMENTO/LIVEUPDATE/" + nome.toUtf8(), contenuto);
    }

    // Runs one download on a new module object, so nothing carries over between calls except the
    // files and recorded versions. Returns true when a package was installed, and false both when
    // nothing was needed and when the package was refused.
    bool scarica(const TMODULOUPDATE::TProgresso& progresso = {})
    {
        TMODULOUPDATE m;
        m.OnDownloadProgress = progresso;
        m.setNomeModulo(QStringLiteral("TARVISKEST"));
        // Must come after setNomeModulo(), which sets this folder from the registry and empties it
        // for a module without a key.
        m.CURRENT_DIRMODULO = exe;
        m.Updateurl = servizio.baseUrl() + "/DOWNLOAD/";
        return m.DOWNLOAD_SOTTOMODULO(QStringLiteral("LIVEUPDATE"), true);
    }
};

} // namespace

TEST_F(Pacchetti, UnUpdDiventaZipEIlVecchioUpdaterPrendeLaDataNelNome)
{
    offriPacchetto(QStringLiteral("LIVEUPDATE.UPD"), creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "nuovo"}}));
    ASSERT_TRUE(scarica());
    EXPECT_EQ(testutil::readFile(exe + "/LiveUpdate.exe"), "nuovo");
    // The old updater is kept under a new name instead of being overwritten, and a second renamed
    // copy would be an error too.
    const QStringList rinominati = QDir(exe).entryList({"*_LiveUpdate.exe"});
    ASSERT_EQ(rinominati.size(), 1);
    EXPECT_EQ(testutil::readFile(exe + "/" + rinominati[0]), vecchio);
    EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{6}_LiveUpdate\\.exe$").match(rinominati[0]).hasMatch());
    // The version recorded for the new file comes from the offer: 3.0 with release 0 and build 1
    // gives 3.0.0.1. That record is what makes the second download below unnecessary.
    EXPECT_EQ(VERSIONE_FILE(exe + "/LiveUpdate.exe"), "3.0.0.1");
    EXPECT_TRUE(QDir(exe + "/TEMP").entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFile::exists(exe + "/SFX.INI"));
    // The same version again downloads nothing.
    const qsizetype get = std::count_if(servizio.richieste().begin(), servizio.richieste().end(),
                                        [](const auto& r) { return r.metodo == "GET"; });
    // False alone could also mean a failed download, so the number of GET requests is compared
    // before and after to prove that none was made.
    EXPECT_FALSE(scarica());
    EXPECT_EQ(std::count_if(servizio.richieste().begin(), servizio.richieste().end(),
                            [](const auto& r) { return r.metodo == "GET"; }),
              get);
}

// Every entry goes into the folder the settings name, with its sub-folders, except the
// self-extract ones, told by "SFX" in their names as written.
TEST_F(Pacchetti, TipoDirectory3EstraeNellaSottocartella)
{
    offriPacchetto(QStringLiteral("LIVEUPDATE.ZIP"),
                   creaZip({{"SFX.INI", sfx(3, "\\BIN")},
                            {"LIVEUPDATE.EXE", "nuovo"},
                            {"doc/leggimi.txt", "x"},
                            {"doc/SFXLOGO.BMP", "s"},
                            {"doc/sfxnote.txt", "n"}}));
    // Progress: the opening, every entry in archive order (the skipped ones too), the end.
    struct Passo {
        int posizione, massimo, stato;
        QString testo;
    };
    QList<Passo> passi;
    ASSERT_TRUE(scarica([&](TMODULOUPDATE*, int posizione, int massimo, int stato, const QString& testo, bool&) {
        passi << Passo{posizione, massimo, stato, testo};
    }));
    // Five entries plus the opening and the closing step make at least seven. The fatal form
    // protects first(), last() and the slice below from a short list.
    ASSERT_GE(passi.size(), 7);
    EXPECT_EQ(passi.first().stato, 3);
    EXPECT_EQ(passi.first().testo, "Estrazione in corso...");
    EXPECT_EQ(passi.last().stato, 5);
    EXPECT_EQ(passi.last().testo, "Estrazione completata.");
    // Drops the opening and closing steps, leaving one step per archive entry.
    const QList<Passo> voci = passi.mid(1, passi.size() - 2);
    QStringList testi;
    for (int i = 0; i < voci.size(); ++i) {
        EXPECT_EQ(voci[i].stato, 4);
        EXPECT_EQ(voci[i].posizione, i);
        // Positions start at 0 and the maximum is the last index, so five entries run from 0 to 4
        // of 4 and the bar ends full.
        EXPECT_EQ(voci[i].massimo, voci.size() - 1);
        testi << voci[i].testo;
    }
    for (const char* nome : {"SFX.INI", "LIVEUPDATE.EXE", "doc/leggimi.txt", "doc/SFXLOGO.BMP", "doc/sfxnote.txt"})
        EXPECT_TRUE(testi.contains("Estrazione file " + QString::fromLatin1(nome) + " in corso...")) << nome;
    EXPECT_EQ(testutil::readFile(exe + "/BIN/LIVEUPDATE.EXE"), "nuovo");
    EXPECT_EQ(testutil::readFile(exe + "/BIN/doc/leggimi.txt"), "x");
    // The match on "SFX" is case-sensitive: sfxnote.txt is extracted while SFXLOGO.BMP, in the
    // same folder, is skipped.
    EXPECT_EQ(testutil::readFile(exe + "/BIN/doc/sfxnote.txt"), "n");
    EXPECT_FALSE(QFile::exists(exe + "/BIN/doc/SFXLOGO.BMP"));
    EXPECT_FALSE(QFile::exists(exe + "/BIN/SFX.INI"));
    // The package went to BIN, so the updater in the program folder must be untouched although the
    // names differ only in letter case.
    EXPECT_EQ(testutil::readFile(exe + "/LiveUpdate.exe"), vecchio);
}

// A data package, told by "DATABASX" in its name as written, is installed by the update
// check into the current folder (the program folder, the program's current folder), with
// its sub-folders, whatever folder its settings name; another letter case names an
// ordinary package, installed into the folder of its settings.
TEST_F(Pacchetti, UnPacchettoDatiSIstallaNellaCartellaCorrente)
{
    // Remembers the current folder when built and restores it in the destructor. It has to exist
    // before setCurrent(), and it also works when an ASSERT leaves the test early; without it
    // later tests would run in this test's folder.
    struct Corrente {
        QString prima = QDir::currentPath();
        ~Corrente() { QDir::setCurrent(prima); }
    } corrente;
    ASSERT_TRUE(QDir::setCurrent(exe));   // as the program does at start
    const struct {
        const char* nome;
        const char* installato;
        const char* altrove;
    } casi[] = {
        {"LIVEUPDATE_DATABASX.ZIP", "DATABASX/Tabella.dat", "BIN/DATABASX/Tabella.dat"},
        {"LIVEUPDATE_databasx.ZIP", "BIN/DATABASX/Tabella.dat", "DATABASX/Tabella.dat"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Both possible targets are emptied first, otherwise the files of the previous case would
        // satisfy or break the checks of this one.
        QDir(exe + "/DATABASX").removeRecursively();
        QDir(exe + "/BIN/DATABASX").removeRecursively();
        offriPacchetto(QString::fromLatin1(c.nome),
                       creaZip({{"SFX.INI", sfx(3, "\\BIN")}, {"DATABASX/Tabella.dat", "modelli"}}));
        offri("2.1", "", "7");
        EXPECT_EQ(verifica(dati("2.1.0.7"), false), EsitoVerifica::GiaAggiornato);
        EXPECT_EQ(testutil::readFile(exe + "/" + c.installato), "modelli");
        EXPECT_FALSE(QFile::exists(exe + "/" + c.altrove));
        EXPECT_TRUE(QDir(exe + "/TEMP").entryList(QDir::Files).isEmpty());
    }
    EXPECT_EQ(testutil::readFile(exe + "/LiveUpdate.exe"), vecchio);
}

TEST_F(Pacchetti, OgniPacchettoOstileLasciaTuttoComEra)
{
    QByteArray buono = creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "nuovo"}});
    // The entry is stored, not deflated, so its text can be found in the archive. Changing the
    // first letter to "N" keeps every size the same and leaves only the recorded CRC wrong.
    QByteArray crc = creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "nuovo contenuto", false, true}});
    crc[crc.indexOf("nuovo contenuto")] = 'N';
    // Most cases pair one bad detail with a usable LiveUpdate.exe placed before it, so a package
    // must be refused as a whole before anything is extracted. The duplicate case uses two names
    // that differ only in letter case. Cases built on buono change one thing around a good
    // archive, such as its length, declared size or file name.
    const struct {
        const char* caso;
        QString nome;
        QByteArray contenuto;
        qint64 dichiarata;
    } casi[] = {
        {"risale", "P.ZIP", creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "n"}, {"../x", "fuori"}}), -1},
        {"assoluto", "P.ZIP", creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "n"}, {"/x", "fuori"}}), -1},
        {"barra rovesciata", "P.ZIP", creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "n"}, {"..\\x", "fuori"}}), -1},
        {"lettera di unita", "P.ZIP", creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "n"}, {"C:x", "fuori"}}), -1},
        {"collegamento", "P.ZIP", creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "/etc/passwd", true}}), -1},
        {"doppione", "P.ZIP", creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "a"}, {"LIVEUPDATE.EXE", "b"}}), -1},
        {"troncato", "P.ZIP", buono.left(buono.size() - 30), -1},
        {"dimensione diversa", "P.ZIP", buono, buono.size() + 1},
        {"crc", "P.ZIP", crc, -1},
        {"cartella assoluta", "P.ZIP", creaZip({{"SFX.INI", sfx(2, "/tmp")}, {"LiveUpdate.exe", "n"}}), -1},
        {"cartella che risale", "P.ZIP", creaZip({{"SFX.INI", sfx(3, "\\..\\..")}, {"LiveUpdate.exe", "n"}}), -1},
        {"senza SFX.INI", "P.ZIP", creaZip({{"LiveUpdate.exe", "n"}}), -1},
        {"solo SFX", "P.ZIP", creaZip({{"SFX.INI", sfx(0)}, {"doc/SFXLOGO.BMP", "s"}}), -1},
        {"nome con percorso", "../P.ZIP", buono, -1},
        {"estensione", "P.EXE", buono, -1},
    };
    // Taken once before the loop, so a change left by one case also shows in the cases after it.
    const QMap<QString, QByteArray> prima = albero(exe);
    for (const auto& c : casi) {
        offriPacchetto(c.nome, c.contenuto, c.dichiarata);
        EXPECT_FALSE(scarica()) << c.caso;
        EXPECT_EQ(albero(exe), prima) << c.caso;
        EXPECT_EQ(testutil::readFile(exe + "/LiveUpdate.exe"), vecchio) << c.caso;
        // The snapshot ignores TEMP, so it is checked here, folders included: a refused package
        // must not leave its download or a half-extracted tree behind.
        EXPECT_TRUE(QDir(exe + "/TEMP").entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
            << c.caso;
    }
    // "../x" would land beside the program folder, outside what the snapshot covers.
    EXPECT_FALSE(QFile::exists(QFileInfo(exe).absolutePath() + "/x"));
}

TEST_F(Pacchetti, UnaCartellaCollegataFuoriNonVieneSeguita)
{
    const QString fuori = testutil::freshDir(QStringLiteral("fuori"));
    // The name ESTERNA looks like an ordinary sub-folder, so checking the text of the path is not
    // enough; the installer has to notice where the folder really leads.
    ASSERT_TRUE(QFile::link(fuori, exe + "/ESTERNA"));
    offriPacchetto(QStringLiteral("LIVEUPDATE.ZIP"),
                   creaZip({{"SFX.INI", sfx(3, "\\ESTERNA")}, {"LiveUpdate.exe", "n"}}));
    EXPECT_FALSE(scarica());
    // Not even part of the package may arrive outside before the refusal.
    EXPECT_TRUE(QDir(fuori).isEmpty());
    EXPECT_EQ(testutil::readFile(exe + "/LiveUpdate.exe"), vecchio);
}

TEST_F(Pacchetti, SoloDaHostConsentiti)
{
    offriPacchetto(QStringLiteral("LIVEUPDATE.ZIP"), creaZip({{"SFX.INI", sfx(0)}, {"LiveUpdate.exe", "n"}}));
    TMODULOUPDATE m;
    m.setNomeModulo(QStringLiteral("TARVISKEST"));
    m.CURRENT_DIRMODULO = exe;
    m.Updateurl = QStringLiteral("http://localhost:1/DOWNLOAD/");   // loopback, but not the service's host
    EXPECT_FALSE(m.DOWNLOAD_SOTTOMODULO(QStringLiteral("LIVEUPDATE"), true));
    // The text matters: a connection error on that port would also return false, but this message
    // shows that the host was refused by rule.
    EXPECT_TRUE(m.ultimoErrore().contains("non consentito"));
    EXPECT_EQ(testutil::readFile(exe + "/LiveUpdate.exe"), vecchio);
}

TEST(PacchettoZip, NomiDelleVoci)
{
    // controllaNome() returns an empty text for an acceptable name and a reason otherwise. A
    // trailing slash marks a folder entry, and two dots inside a longer name such as "x..y" do not
    // climb.
    for (const char* buono : {"a", "a/b.txt", "BIN/", "x..y"})
        EXPECT_TRUE(PacchettoZip::controllaNome(QString::fromLatin1(buono)).isEmpty()) << buono;
    // Refused are the empty name, absolute paths, "." and ".." as path parts, empty parts as in
    // "a//b", backslashes, drive letters and control characters. "a/../b" is refused although it
    // would stay inside the folder, so the rule looks at the parts and not at the resolved path.
    for (const char* cattivo : {"", "/a", "../a", "a/../b", "a\\b", "C:a", "a//b", "./a", "a\x01"})
        EXPECT_FALSE(PacchettoZip::controllaNome(QString::fromLatin1(cattivo)).isEmpty()) << cattivo;
}
