// The plate-camera file exchange against the camera stand-in under the manual clock: the
// request's keys, the answer's reading, and the procedure's outcome for each way the camera
// can behave.
#include "provacomune/fotocamera.h"

#include "benchsim/fotocamera.h"
#include "platform/clock.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The request most tests start from. The hand-written answers further down repeat its forces 3120
// and 3050 or alter them to force a mismatch.
TRICHIESTAFOTO richiestaAuto()
{
    TRICHIESTAFOTO r;
    r.forza1 = 3120;
    r.forza2 = 3050;
    r.targa = QStringLiteral("AB123CD");
    r.dataPrimaImm = QStringLiteral("01022015");
    r.categoriaInt = QStringLiteral("M1");
    r.codiceCic = QStringLiteral("C1");
    return r;
}

class Camera : public ::testing::Test {
protected:
    // Members are built in the order declared: the clock before useClock, which refers to it, and
    // the cam path before the camera built from it. Keep this order when adding fields.
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    QString base = testutil::freshDir(QStringLiteral("fotocamera"));
    QString cam = base + "/cam", prog = base + "/prog", out = base + "/out";
    benchsim::Fotocamera camera{cam};
    bool attiva = true;
    bool uscito = false;
    QStringList tracce;

    void SetUp() override
    {
        for (const QString& d : {cam, prog, out})
            QDir().mkpath(d);
        guarda();
    }
    // The stand-in looks at its folder every 100 ms of the program clock.
    void guarda()
    {
        clk.scheduleIn(100, [this] {
            camera.controlla(clk.nowMs());
            guarda();
        });
    }
    // The callbacks read the fixture's fields when they are called, not when the procedure is
    // built, so an event on the clock can change attiva or uscito in the middle of a run. attesaMs
    // keeps its default unless the test sets it.
    TPROCEDURAFOTO procedura(const QString& protocollo = QStringLiteral("200123"))
    {
        TPROCEDURAFOTO p;
        p.cartellaCamera = cam;
        p.cartellaProgramma = prog;
        p.cartellaUscita = out;
        p.protocollo = protocollo;
        p.attiva = [this] { return attiva; };
        p.veicoloUscito = [this] { return uscito; };
        p.traccia = [this](const QString& r) { tracce << r; };
        return p;
    }
};

} // namespace

TEST(CameraFiles, RequestCarriesTheKeysAndAnEmptyForce2WhenNoneIsSent)
{
    TRICHIESTAFOTO r = richiestaAuto();
    const QByteArray t = testoRichiestaFoto(r);
    for (const char* riga : {"[FotoTarga]", "ForzaFrenanteSingolaSx=3120", "ForzaFrenanteDx=3050", "TargaNominale=AB123CD",
                             "DataPrimaImm=01022015", "CategoriaInternazionale=M1", "CodiceCIC=C1"})
        EXPECT_TRUE(t.contains(riga)) << riga;
    // The axle key is left out when no axle is given, unlike the second force, whose key stays
    // with an empty value.
    EXPECT_FALSE(t.contains("AsseRuotaSingola"));
    r.forza2.reset();
    r.asseRuotaSingola = QStringLiteral("2");
    const QByteArray moto = testoRichiestaFoto(r);
    EXPECT_TRUE(moto.contains("ForzaFrenanteDx=\r\n"));
    EXPECT_TRUE(moto.contains("AsseRuotaSingola=2"));
}

TEST(CameraFiles, AnswerForcesAndOutcome)
{
    // The two results are judged apart: a wrong force leaves the plate recognised, and outcome X
    // leaves the forces matching.
    struct Caso {
        const char* nome;
        QByteArray risposta;
        bool coincidono;
        bool riconosciuta;
    };
    const TRICHIESTAFOTO r = richiestaAuto();
    // A force must be a number as a whole: "3120a" is not cut down to 3120. A missing one reads 0
    // and so cannot equal 3120.
    const Caso casi[] = {
        {"matching, recognised", "[FotoTarga]\nForzaFrenanteSingolaSx=3120\nForzaFrenanteDx=3050\nEsitoRiconoscimento=R\n", true, true},
        {"N also counts as recognised", "[FotoTarga]\nForzaFrenanteSingolaSx=3120\nForzaFrenanteDx=3050\nEsitoRiconoscimento=N\n", true, true},
        {"outcome X", "[FotoTarga]\nForzaFrenanteSingolaSx=3120\nForzaFrenanteDx=3050\nEsitoRiconoscimento=X\n", true, false},
        {"wrong force", "[FotoTarga]\nForzaFrenanteSingolaSx=3130\nForzaFrenanteDx=3050\nEsitoRiconoscimento=R\n", false, true},
        {"force not a number", "[FotoTarga]\nForzaFrenanteSingolaSx=3120a\nForzaFrenanteDx=3050\nEsitoRiconoscimento=R\n", false, true},
        {"force missing reads 0", "[FotoTarga]\nForzaFrenanteDx=3050\nEsitoRiconoscimento=R\n", false, true},
        {"no section", "garbage", false, false},
    };
    for (const auto& c : casi) {
        const TRISPOSTAFOTO a = leggiRispostaFoto(c.risposta);
        EXPECT_EQ(a.forzeCoincidono(r), c.coincidono) << c.nome;
        EXPECT_EQ(a.riconosciuta(), c.riconosciuta) << c.nome;
    }
    TRICHIESTAFOTO senzaDx = r;
    senzaDx.forza2.reset();
    // The empty second force matches here because the request sent none either.
    EXPECT_TRUE(leggiRispostaFoto("[FotoTarga]\nForzaFrenanteSingolaSx=3120\nForzaFrenanteDx=\n").forzeCoincidono(senzaDx));
}

TEST(CameraFiles, IdentifierThatCouldReachAPathIsRefused)
{
    // An empty clk path is the sign of refusal, so a caller must test it before using the paths.
    for (const char* p : {"", "../x", "a/b", "a\\b", "..", "a\nb"})
        EXPECT_TRUE(fileFoto("/tmp", QString::fromLatin1(p)).clk.isEmpty()) << p;
    EXPECT_EQ(fileFoto("/tmp", "200123").clk, QStringLiteral("/tmp/200123.CLK"));
}

TEST_F(Camera, RecognisedPlateWithMatchingForces)
{
    // One leftover has another identifier and lies in the camera folder, the other has this
    // identifier and lies in the output folder. The run must remove both, or an old answer could
    // pass for the new one.
    testutil::writeFile(cam + "/OLD.FOT", "stale");
    testutil::writeFile(out + "/200123.FOT", "stale");
    const TRISULTATOFOTO r = procedura().esegui(richiestaAuto());
    EXPECT_EQ(r.esito, TESITOFOTO::Acquisita);
    EXPECT_TRUE(r.risposta.riconosciuta());
    EXPECT_EQ(r.risposta.targaRiconosciuta, QStringLiteral("AB123CD"));
    EXPECT_FALSE(QFile::exists(cam + "/OLD.FOT"));
    // esegui leaves the new answer in the camera folder; it reaches the output folder only through
    // spostaFileFoto below.
    EXPECT_FALSE(QFile::exists(out + "/200123.FOT"));
    EXPECT_FALSE(QFile::exists(prog + "/200123.CLK"));
    EXPECT_TRUE(camera.ultimaRichiesta().contains("TargaNominale=AB123CD"));
    spostaFileFoto(cam, "200123", out);
    EXPECT_TRUE(QFile::exists(out + "/200123.FOT"));
    EXPECT_TRUE(QFile::exists(out + "/200123.IMM"));
    EXPECT_FALSE(QFile::exists(cam + "/200123.FOT"));
}

TEST_F(Camera, EachFaultOfTheCameraHasItsOutcome)
{
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        G guasto;
        int ritardoMs;
        bool clkPsw;
        TESITOFOTO esito;
        qint64 durataMinMs, durataMaxMs;
    };
    // Two waits follow each other. The request must be taken within attesaMs, 15000 or 60000; then
    // the answer has about 3 s, so a delay of 2500 is in time and one of 8000 is not. The upper
    // bounds leave room for the polling steps.
    const Caso casi[] = {
        {"never takes the request: 15 s", G::MaiPrende, 500, false, TESITOFOTO::ErroreTimeout, 15000, 16500},
        {"never takes the request, clk.psw: 60 s", G::MaiPrende, 500, true, TESITOFOTO::ErroreTimeout, 60000, 61500},
        {"takes without replying", G::PrendeSenzaRisposta, 500, false, TESITOFOTO::ErroreTimeout, 3000, 5000},
        {"replies late", G::RispostaTardiva, 8000, false, TESITOFOTO::ErroreTimeout, 3000, 5000},
        {"replies within 3 s", G::RispostaTardiva, 2500, false, TESITOFOTO::Acquisita, 2500, 4000},
        {"wrong forces", G::ForzeErrate, 500, false, TESITOFOTO::ForzeDiverse, 0, 2000},
        {"force not a number", G::ForzaNonNumerica, 500, false, TESITOFOTO::ForzeDiverse, 0, 2000},
        {"outcome X", G::EsitoX, 500, false, TESITOFOTO::Acquisita, 0, 2000},
        {"bad Base64 still answers", G::Base64Errato, 500, false, TESITOFOTO::Acquisita, 0, 2000},
    };
    for (const auto& c : casi) {
        camera.script.guasto = c.guasto;
        camera.script.ritardoMs = c.ritardoMs;
        camera.script.conImmagine = c.guasto != G::Base64Errato;
        TPROCEDURAFOTO p = procedura();
        // clk.psw is only a label here: no such file is written, and the test sets the longer wait
        // itself.
        p.attesaMs = c.clkPsw ? 60000 : 15000;
        // The clock runs on from case to case, so durations are measured from here.
        const qint64 t0 = clk.nowMs();
        const TRISULTATOFOTO r = p.esegui(richiestaAuto());
        EXPECT_EQ(r.esito, c.esito) << c.nome;
        EXPECT_GE(clk.nowMs() - t0, c.durataMinMs) << c.nome;
        EXPECT_LE(clk.nowMs() - t0, c.durataMaxMs) << c.nome;
        EXPECT_FALSE(QFile::exists(cam + "/200123.CLK")) << c.nome << ": a refused request is taken away";
        // Acquisita says that the exchange worked and the forces agree, not that the plate was
        // read; that has to be asked of the answer.
        if (c.guasto == G::EsitoX) {
            EXPECT_FALSE(r.risposta.riconosciuta());
        }
        // The longest delay in the table is 8000 ms, so 10 s outlasts it even when counted from
        // here.
        clk.advance(10000);   // a late answer lands before the next case
    }
}

TEST_F(Camera, VehicleLeavingOrStopEndsTheWait)
{
    // The request is never taken, so without the events below the run would last until its
    // timeout.
    camera.script.guasto = benchsim::CameraScript::Guasto::MaiPrende;
    clk.scheduleIn(2000, [this] { uscito = true; });
    EXPECT_EQ(procedura().esegui(richiestaAuto()).esito, TESITOFOTO::VeicoloUscito);
    // The fixture's clock starts at 0, so the run ends less than a second after the vehicle leaves
    // at 2000.
    EXPECT_LT(clk.nowMs(), 3000);
    // Left true, the flag would end the second run as VeicoloUscito before the stop could.
    uscito = false;
    const qint64 t0 = clk.nowMs();
    clk.scheduleIn(1000, [this] { attiva = false; });
    EXPECT_EQ(procedura().esegui(richiestaAuto()).esito, TESITOFOTO::Interrotta);
    EXPECT_LT(clk.nowMs() - t0, 1500);
}

TEST_F(Camera, MissingCameraFolderClearsNothing)
{
    TPROCEDURAFOTO p = procedura();
    // QDir takes an empty path as the working directory, so an unset folder must be refused before
    // files are cleared or written.
    p.cartellaCamera.clear();
    EXPECT_EQ(p.esegui(richiestaAuto()).esito, TESITOFOTO::ScritturaFallita);
    p.cartellaCamera = base + "/assente";
    EXPECT_EQ(p.esegui(richiestaAuto()).esito, TESITOFOTO::ScritturaFallita);
    // The request must not stay behind in the program folder when it cannot be delivered.
    EXPECT_TRUE(QDir(prog).entryList(QDir::Files).isEmpty());
}

TEST_F(Camera, RefusedIdentifierWritesAndDeletesNothing)
{
    // A run with a valid identifier would clear this file, so its survival shows that the
    // identifier is checked before the clearing.
    testutil::writeFile(cam + "/KEEP.FOT", "x");
    const TRISULTATOFOTO r = procedura(QStringLiteral("../evil")).esegui(richiestaAuto());
    EXPECT_EQ(r.esito, TESITOFOTO::NomeRifiutato);
    EXPECT_TRUE(QFile::exists(cam + "/KEEP.FOT"));
    EXPECT_TRUE(QDir(prog).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(camera.richiestePrese(), 0);
}

TEST(CameraFiles, RollerRequestNamesTheSingleWheelAxleLast)
{
    TRICHIESTAFOTO r = richiestaAuto();
    r.asseRuotaSingola = QStringLiteral("1");
    r.asseRuotaSingolaInFondo = true;
    const QByteArray t = testoRichiestaFoto(r);
    const char* ordine[] = {"ForzaFrenanteSingolaSx=", "ForzaFrenanteDx=", "TargaNominale=", "DataPrimaImm=",
                            "CategoriaInternazionale=", "CodiceCIC=", "AsseRuotaSingola=1"};
    // Each key must lie beyond the one before. A missing key gives -1, which is never greater than
    // dove, so it fails as well.
    qsizetype dove = -1;
    for (const char* k : ordine) {
        const qsizetype i = t.indexOf(k);
        EXPECT_GT(i, dove) << k;
        dove = i;
    }
}

TEST(CameraFiles, PhotoOfAnAnswer)
{
    // 17 bytes, which make 24 Base64 characters ending in one "=".
    const QByteArray jpeg = QByteArrayLiteral("\xff\xd8\xff\xe0JFIF photo \xff\xd9");
    const QByteArray b64 = jpeg.toBase64();
    struct Caso {
        const char* nome;
        QByteArray risposta;
        QByteArray foto;
    };
    // Keys are read from 1 upwards until one is missing: with 1 and 3 only, the 8 characters of
    // key 1 give the first 6 bytes. Decoding is strict: 23 characters, or a stray "*", give no
    // photo at all rather than a damaged one.
    const Caso casi[] = {
        {"one key", "[FotoTarga]\r\n1=" + b64 + "\r\n", jpeg},
        {"split over keys, blanks dropped",
         "[FotoTarga]\r\n1=" + b64.left(8) + " \r\n2= " + b64.mid(8, 8) + "\r\n3=" + b64.mid(16) + "\r\n", jpeg},
        {"a gap ends the photo", "[FotoTarga]\r\n1=" + b64.left(8) + "\r\n3=" + b64.mid(8) + "\r\n", jpeg.left(6)},
        {"the first of a repeated key", "[FotoTarga]\r\n1=" + b64 + "\r\n1=AAAA\r\n", jpeg},
        {"not base64", "[FotoTarga]\r\n1=!!!not*base64!!!\r\n", {}},
        {"cut short of a group of four", "[FotoTarga]\r\n1=" + b64.chopped(1) + "\r\n", {}},
        {"a stray character inside", "[FotoTarga]\r\n1=" + b64.left(8) + "\r\n2=*" + b64.mid(8) + "\r\n", {}},
        {"no photo keys", "[FotoTarga]\r\nEsitoRiconoscimento=R\r\n", {}},
        {"no section", "garbage", {}},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(fotoDaRisposta(c.risposta), c.foto) << c.nome;

    // A photo beyond the cap is refused before it is decoded.
    QByteArray grande = "[FotoTarga]\r\n";
    const QByteArray riga(76 * 1024, 'A');
    // A row of 77824 characters decodes to 58368 bytes. The division rounds down, so one more row
    // reaches past the cap and the second is to spare. The rows are valid Base64 under unbroken
    // keys, which leaves size as the reason for refusal.
    const int righe = static_cast<int>(kFotoMassimaByte / (riga.size() / 4 * 3)) + 2;
    for (int k = 1; k <= righe; ++k)
        grande += QByteArray::number(k) + "=" + riga + "\r\n";
    EXPECT_TRUE(fotoDaRisposta(grande).isEmpty());
}

TEST_F(Camera, FilesOfTheCameraAreFoundWhateverTheirCaseAndEveryCameraFileIsCleared)
{
    camera.script.nomiMinuscoli = true;
    testutil::writeFile(cam + "/200999.FOT", "an earlier test's answer");
    testutil::writeFile(cam + "/200998.clk", "an earlier test's request");
    testutil::writeFile(cam + "/200123.Imm", "stale image");
    testutil::writeFile(cam + "/leggimi.txt", "not a camera file");
    testutil::writeFile(out + "/200123.fot", "stale answer");
    testutil::writeFile(out + "/200999.FOT", "delivered answer");
    TPROCEDURAFOTO p = procedura();
    const TRISULTATOFOTO r = p.esegui(richiestaAuto());
    EXPECT_EQ(r.esito, TESITOFOTO::Acquisita);
    // Every request, answer and image of the camera folder, whatever its identifier; of the
    // output folder only this identifier's.
    EXPECT_FALSE(QFile::exists(cam + "/200999.FOT"));
    EXPECT_FALSE(QFile::exists(cam + "/200998.clk"));
    EXPECT_TRUE(QFile::exists(cam + "/leggimi.txt"));
    EXPECT_FALSE(QFile::exists(out + "/200123.fot"));
    EXPECT_TRUE(QFile::exists(out + "/200999.FOT"));
    // The path returned carries the name as it stands on disk, .fot here, so it can be opened on a
    // file system that tells case apart.
    EXPECT_EQ(rispostaPresente(cam, "200123"), cam + "/200123.fot");
    EXPECT_EQ(immaginePresente(cam, "200123"), cam + "/200123.imm");
    // The move takes this identifier's files alone.
    testutil::writeFile(cam + "/200997.FOT", "a later answer");
    // 200997.FOT is written only after the run, because esegui would have cleared it.
    spostaFileFoto(cam, "200123", out);
    EXPECT_TRUE(QFile::exists(out + "/200123.fot"));
    EXPECT_TRUE(QFile::exists(out + "/200123.imm"));
    EXPECT_TRUE(rispostaPresente(cam, "200123").isEmpty());
    EXPECT_TRUE(QFile::exists(cam + "/200997.FOT"));
}

TEST_F(Camera, RequestTakenAfterFortySecondsNeedsTheLongerWait)
{
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        bool clkPsw;
        G guasto;
        TESITOFOTO esito;
    };
    // The request is taken at 40000 ms, past a wait of 15000 but within 60000. In the last case it
    // is taken in time and the run still times out, as the announced image never comes.
    const Caso casi[] = {
        {"15 s: too late", false, G::Nessuno, TESITOFOTO::ErroreTimeout},
        {"60 s: in time", true, G::Nessuno, TESITOFOTO::Acquisita},
        {"image announced, none written", true, G::ImmagineMancante, TESITOFOTO::ErroreTimeout},
    };
    camera.script.presaDopoMs = 40000;
    for (const Caso& c : casi) {
        camera.script.guasto = c.guasto;
        TPROCEDURAFOTO p = procedura();
        p.attesaMs = c.clkPsw ? 60000 : 15000;
        EXPECT_EQ(p.esegui(richiestaAuto()).esito, c.esito) << c.nome;
        EXPECT_FALSE(QFile::exists(cam + "/200123.CLK")) << c.nome;
        clk.advance(5000);
    }
}
