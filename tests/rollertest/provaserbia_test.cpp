// The Serbian edition of the roller test against the simulated bench under the manual
// clock: board start-up, weighing on the rollers and on the external scales, motor start,
// periodic checks, drift of both axles, suspension repeat, keys and form.

#include "rollertest/formprovarulliserbia.h"
#include "provacomune/grafico.h"
#include "rollertest/provarulliserbia.h"
#include "rollertest/provarulliuk.h"
#include "rollertest/quadranteovalizzazione.h"

#include "provafixtures.h"
#include "referti_fixture.h"

#include "platform/paths.h"

#include "casinumerobit.h"
#include "fotocamerafixture.h"
#include "../instruments/uscitesulfilo.h"
#include "benchsim/pedalmeter.h"
#include "benchsim/pressuresensor.h"
#include "instruments/connectped.h"
#include "instruments/connectpressuresensor.h"
#include "rollertest/fotoserbia.h"

#include <QApplication>
#include <QBuffer>
#include <QRegularExpression>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <map>

using benchsim::BoardFault;

namespace {

// The services of the tests, with the parameter store's writes kept, and a translation
// of chosen texts (the others stay as written).
class ServiziRegistro final : public TSERVIZIPROVA {
public:
    QStringList scritture;   // "section/entry=value"
    QMap<QString, QString> traduzioni;
    void writeEntryValue(const QString& s, const QString& e, const QString& v) override
    {
        scritture << s + "/" + e + "=" + v;
    }
    QString TRADUCI(const QString& testo) override { return traduzioni.value(testo, testo); }
};

} // namespace

class ProvaSerbia : public ProvaRulli {
protected:
    ServiziRegistro registro;
    TPROVARULLISERBIA* serbia = nullptr;

    void SetUp() override
    {
        ProvaRulli::SetUp();
        nuovaSerbia();
    }
    // A new Serbian run in place of the fixture's base run.
    void nuovaSerbia()
    {
        registro.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        registro.CARTELLALAVORO = servizi.CARTELLALAVORO;
        auto p = std::make_unique<TPROVARULLISERBIA>(programma, registro, operatore);
        serbia = p.get();
        prova = std::move(p);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
    }
    // One axle of `kg` per wheel on the rollers now.
    void asse(double kg)
    {
        benchsim::VeicoloConfig c;
        c.assi = {{kg, kg}};
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arriva();
    }
    // A four-wheel-drive truck on air brakes, judged by the limits of the fixture's car,
    // its service (or parking) step next.
    void camion4wdAria(bool stazionamento)
    {
        autoIdraulicaConSoglie();
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.FLAG_FORZE_ESTRAPOLATE = true;
        programma.TIPOPFR = 1;
        programma.STAZIONAMENTO = stazionamento;
        programma.VEICOLOINESAME.VEICOLO4WD = true;
        programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
    }
    // The first time a prompt line holds `testo`, on the program clock; -1 when never.
    qint64 quando(const QString& testo)
    {
        return tempi.value(testo, -1);
    }
    QHash<QString, qint64> tempi;
    void registraTempi()
    {
        operatore.suTesto = [this](const QString& a, const QString& b, const QString& c) {
            for (const QString& t : {a + "|" + b + "|" + c, a, b})
                if (!tempi.contains(t))
                    tempi.insert(t, clk.nowMs());
        };
    }
    // Width, height and bits per pixel of a chart picture of the work folder ("" when none).
    QString immagine(const char* nome) const
    {
        QFile f(cartella + "/" + nome);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const QByteArray t = f.read(30);
        if (t.size() < 30 || !t.startsWith("BM"))
            return QStringLiteral("?");
        const auto le = [&](int i, int n) {
            qint64 v = 0;
            for (int k = n - 1; k >= 0; --k)
                v = v * 256 + static_cast<quint8>(t[i + k]);
            return v;
        };
        return QStringLiteral("%1x%2x%3").arg(le(18, 4)).arg(le(22, 4)).arg(le(28, 2));
    }
    // A new run of a two-axle car (or truck) on the rollers, its plan built, the motors of
    // the first run started; false when they did not start.
    bool motoriAvviati(bool autocarro, bool quattro)
    {
        pronta(autocarro, quattro);
        return prova->partenzaMotori(1);
    }
    // A new run of a two-axle car (or truck) on the rollers, its plan built, its step active.
    void pronta(bool autocarro, bool quattro)
    {
        autoIdraulicaConSoglie();
        programma.TIPOIMPIANTO = autocarro ? QStringLiteral("AUTOCARRO") : QStringLiteral("AUTO");
        programma.VEICOLOINESAME.VEICOLO4WD = quattro;
        programma.STAZIONAMENTO = false;
        nuovaSerbia();
        collega();
        auto2Assi();
        clk.advance(2000);
        prova->SettaggioTESTI();
        prova->PROVAATTIVA = true;
    }
    // pronta() with the simulated pedal meter on COM6 configured and connected to the run.
    std::unique_ptr<PedalometroCom6> prontaConPedalometro(bool quattro)
    {
        pronta(false, quattro);
        registro.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
        auto pedalometro = std::make_unique<PedalometroCom6>(line.scenario());
        prova->pedalometroClient = &pedalometro->client;
        return pedalometro;
    }
    // The free single-axle test ends with F4 on the summary of its first axle (a next axle
    // would keep it going); the summaries shown are counted.
    int riepiloghiLiberi = 0;
    void fineLiberoAlPrimoRiepilogo()
    {
        riepiloghiLiberi = 0;
        operatore.suPulsanti = [this](const std::array<QString, 4>& d) {
            if (d[1] != QLatin1String("F2 - GRAFICO") || ++riepiloghiLiberi > 1)
                return false;
            operatore.premiTra(200, 4);
            return true;
        };
    }
    // A new free single-axle test, run until its first summary is left.
    void provaLiberaAlPrimoRiepilogo()
    {
        nuovaSerbia();
        prova->FLAG_TEST_LIBERO_ASSE = true;
        fineLiberoAlPrimoRiepilogo();
        prova->esegui();
        operatore.suPulsanti = {};
    }
    QStringList fileRisultato() const
    {
        return QDir(cartella).entryList({"REFERTO*", "*.PFR", "*.PES", "*.SOS", "*.DER", "*.pdf"}, QDir::Files);
    }
};

// ---- start-up ----

TEST_F(ProvaSerbia, BoardsAreTriedThreeTimesAndTheBenchRevisionSetsTheResolution)
{
    struct Caso {
        const char* nome;
        QString indirizzoMotori;   // "3": no board answers there
        QString versioneBanco;
        bool connessa;
        int erroriMotori;
        QStringList scritture;
        int numeroBit;
        QString tracciaMotori;   // the motor board's line in the debug trace
        QString firmware;        // the firmware version the configuration holds afterwards
    };
    const QString parametro = "CaratteristicheCelleRulli/NUMEROBIT=16384";
    // The version held before the test: a silent motor board leaves it as it is.
    const QString firmwarePrima = "QM rev5e-NP V1";
    const Caso casi[] = {
        {"silent motor board", "3", "V2", true, 3, {}, 4096, "Scheda motori ERRORE", firmwarePrima},
        {"TRU rev3", "1", "TRU rev3 2.1", true, 0, {parametro}, 16384, "Scheda motori TRU rev3 2.1",
         "TRU rev3 2.1-TRU rev3 2.1"},
        {"TRU rev4", "1", "TRU rev4", true, 0, {parametro}, 16384, "Scheda motori TRU rev4", "TRU rev4-TRU rev4"},
        {"TRU rev2", "1", "TRU rev2", true, 0, {}, 4096, "Scheda motori TRU rev2", "TRU rev2-TRU rev2"},
    };
    programma.FLAGDEBUG = true;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/error.log");
        board1.config().versione = c.versioneBanco;
        programma.INDIRIZZOMOTORI = c.indirizzoMotori;
        registro.scritture.clear();
        nuovaSerbia();
        registro.CONFIGURAZIONE.VERFIRMWARE = firmwarePrima;
        scheda->NUMEROBIT = 4096;
        EXPECT_EQ(prova->avvioProva(), c.connessa);
        EXPECT_EQ(righe("error.log", "ERRORE COMUNICAZIONE SCHEDA MOTORI"), c.erroriMotori);
        EXPECT_EQ(righe("error.log", c.tracciaMotori), 1);
        EXPECT_EQ(registro.CONFIGURAZIONE.VERFIRMWARE, c.firmware);
        EXPECT_EQ(registro.scritture, c.scritture);
        EXPECT_EQ(scheda->NUMEROBIT, c.numeroBit);
        scheda->disconnettiSeriale();
    }
    programma.FLAGDEBUG = false;
    // A port that does not open: each board is still asked three times, each failure in
    // error.log, before the test says it is not connected.
    QFile::remove(cartella + "/error.log");
    programma.INDIRIZZOMOTORI = "1";
    registro.CONFIGURAZIONE.NUMPORTA = 7;
    prova->esegui();
    EXPECT_EQ(operatore.testi.last(), "PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI|PREMI ESC PER USCIRE");
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(righe("error.log", "ERRORE COMUNICAZIONE SCHEDA MOTORI"), 3);
    EXPECT_EQ(righe("error.log", "ERRORE COMUNICAZIONE SCHEDA (indirizzo 1 )"), 3);
    // The UK run traces the motor board only when it answered.
    QFile::remove(cartella + "/error.log");
    programma.INDIRIZZOMOTORI = "3";
    registro.CONFIGURAZIONE.NUMPORTA = 5;
    programma.FLAGDEBUG = true;
    prova = std::make_unique<TPROVARULLIUK>(programma, registro, operatore);
    prova->pedalometroClient = nullptr;
    operatore.prova = prova.get();
    registro.CONFIGURAZIONE.VERFIRMWARE = firmwarePrima;
    EXPECT_TRUE(prova->avvioProva());
    EXPECT_EQ(righe("error.log", "ERRORE COMUNICAZIONE SCHEDA MOTORI"), 3);
    EXPECT_EQ(righe("error.log", "Scheda motori ERRORE"), 0);
    EXPECT_EQ(registro.CONFIGURAZIONE.VERFIRMWARE, firmwarePrima);
    scheda->disconnettiSeriale();
    programma.FLAGDEBUG = false;
}

// The Serbian and UK runs decide and store the converter resolution of the bench board
// by the one rule of the calibration, controls and diagnostics forms (the table they are
// tested with too), on a car and a truck bench.
TEST_F(ProvaSerbia, TheBenchBoardSetsTheResolutionAsEveryServiceFormDoes)
{
    const struct {
        const char* nome;
        std::function<std::unique_ptr<TPROVARULLIBASE>()> crea;
    } edizioni[] = {
        {"serbia", [this] { return std::make_unique<TPROVARULLISERBIA>(programma, registro, operatore); }},
        {"uk", [this] { return std::make_unique<TPROVARULLIUK>(programma, registro, operatore); }},
    };
    for (const auto& e : edizioni) {
        for (const CasoNumeroBit& c : kCasiNumeroBit) {
            SCOPED_TRACE(std::string(e.nome) + " " + c.versione + " " + c.modello);
            board1.config().versione = QString::fromLatin1(c.versione);
            programma.TIPOIMPIANTO = QString::fromLatin1(c.impianto);
            registro.CONFIGURAZIONE.TIPOPFR = QString::fromLatin1(c.modello);
            registro.scritture.clear();
            scheda->NUMEROBIT = c.prima;
            prova = e.crea();
            prova->pedalometroClient = nullptr;
            operatore.prova = prova.get();
            prova->avvioProva();
            EXPECT_EQ(scheda->NUMEROBIT, c.atteso);
            EXPECT_EQ(registro.scritture.filter(QStringLiteral("NUMEROBIT")),
                      c.scritta ? QStringList{QString::fromLatin1(c.scritta)} : QStringList{});
            scheda->disconnettiSeriale();
        }
    }
}

TEST_F(ProvaSerbia, VersionRules)
{
    EXPECT_TRUE(gestioneFrenoElettricoDaVersione("QM rev5.3"));
    EXPECT_TRUE(gestioneFrenoElettricoDaVersione("TRU rev5c2"));
    EXPECT_FALSE(gestioneFrenoElettricoDaVersione("QM rev6"));
    EXPECT_EQ(serbia->fondoScala(), 7000);
    programma.TIPOIMPIANTO = "AUTOCARRO";
    EXPECT_EQ(serbia->fondoScala(), 4550);
}

// ---- weighing ----

TEST_F(ProvaSerbia, CarAxleStandingStillIsConfirmedAfterFiveSeconds)
{
    collega();
    asse(500);   // 1000 kg: 9810 N on the one weighing input
    clk.advance(3000);
    const qint64 t0 = clk.nowMs();
    // The weighing shows no panel of its own: the one on screen stays.
    operatore.mostraPannello(TVISTAPROVARULLI::Pannello::TESTI, false);
    prova->pesaturaVeicolo();
    EXPECT_FALSE(operatore.visibile(TVISTAPROVARULLI::Pannello::TESTI));
    ASSERT_EQ(righe("error.log", "PESATURA COMPLETATA"), 1);
    // The mass stays on the screen 3 s after the confirmation.
    EXPECT_TRUE(operatore.testi.last().startsWith("MASSA ASSE VEICOLO|"));
    const qint64 confermata = clk.nowMs() - 3000 - t0;
    // The 15 readings of the mean fill after the first second, one a pass.
    EXPECT_GE(confermata, 5000);
    EXPECT_LT(confermata, 6000);
    EXPECT_NEAR(prova->RISULTATIVEICOLO[1].PESOSX, 9810 / 2.0, 6);
    EXPECT_NEAR(prova->sogliaAcquisizioneFreno, scheda->pesoSX / 6, 1e-9);
}

TEST_F(ProvaSerbia, LightAxlesByBench)
{
    struct Caso {
        const char* nome;
        double kg;           // whole axle on the one input
        const char* banco;
        bool accettato;
    };
    // 17 and 18 counts of the input: about 188 N (under 196 N) and 199.6 N (under 200 N, so
    // it never enters the mean, which stays 0).
    const Caso casi[] = {
        {"195 N class, truck", 19.2, "AUTOCARRO", false},
        {"199 N, truck", 20.3, "AUTOCARRO", true},
        {"199 N, car", 20.3, "AUTO", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        programma.TIPOIMPIANTO = c.banco;
        nuovaSerbia();
        collega();
        line.scenario().set(benchsim::quantity::pesoAsse, c.kg);
        const qint64 t0 = clk.nowMs();
        const auto esc = clk.scheduleIn(60000, [this] { prova->ESC(); });
        const bool stabile = prova->pesaturaVeicolo();
        clk.cancel(esc);
        if (c.kg > 20) {
            EXPECT_TRUE(scheda->pesoTOT > 196 && scheda->pesoTOT < 200) << scheda->pesoTOT;
        } else {
            EXPECT_LT(scheda->pesoTOT, 196);
        }
        EXPECT_EQ(stabile, c.accettato);
        if (c.accettato) {
            EXPECT_LT(clk.nowMs() - t0, 60000);
        }
    }
}

TEST_F(ProvaSerbia, TruckAxleOverTheBenchClassStopsTheRun)
{
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.PESE_SEPARATE = true;
    board1.config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
    board1.config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
    struct Caso {
        double kgLato;
        bool ferma;
    };
    // 2 x 6100 kg: 119682 N; 2 x 6170 kg: 121055 N (class 1 allows 120000 N).
    for (const Caso& c : {Caso{6100, false}, Caso{6170, true}}) {
        SCOPED_TRACE(c.kgLato);
        line.scenario().set(benchsim::quantity::pesoSX, c.kgLato);
        line.scenario().set(benchsim::quantity::pesoDX, c.kgLato);
        nuovaSerbia();
        collega();
        operatore.testi.clear();
        prova->pesaturaVeicolo();
        EXPECT_EQ(prova->PROVAPFRATTIVA, !c.ferma);
        EXPECT_EQ(operatore.conta("PESO OLTRE LIMITI CONSENTITI PER LA CLASSE DEL BANCO") > 0, c.ferma);
    }
}

TEST_F(ProvaSerbia, ExternalScalesTakeNoWeightBeforeFifteenSeconds)
{
    programma.FLAG_PESE_ESTERNE = true;
    board1.config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
    board1.config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
    struct Caso {
        double kgLato;
        bool pesato;
    };
    // 400 kg a side; 10 kg a side is under 200 N in all.
    for (const Caso& c : {Caso{400, true}, Caso{10, false}}) {
        SCOPED_TRACE(c.kgLato);
        line.scenario().set(benchsim::quantity::pesoSX, c.kgLato);
        line.scenario().set(benchsim::quantity::pesoDX, c.kgLato);
        nuovaSerbia();
        collega();
        const qint64 t0 = clk.nowMs();
        const auto esc = clk.scheduleIn(40000, [this] { prova->ESC(); });
        EXPECT_EQ(serbia->pesaturaPeseEsterne(), c.pesato);
        clk.cancel(esc);
        EXPECT_TRUE(operatore.mostrato("AVVIO PROVA|SALIRE SULLE PESE|"));
        if (c.pesato) {
            const qint64 pesato = clk.nowMs() - 3000 - t0;
            EXPECT_GE(pesato, 15000);
            EXPECT_LT(pesato, 15100);
            EXPECT_NEAR(prova->RISULTATIVEICOLO[1].PESOSX, 400 * 9.81, 12);
            EXPECT_NEAR(prova->RISULTATIVEICOLO[1].PESODX, 400 * 9.81, 12);
        }
    }
}

// ---- motor start and periodic checks ----

TEST_F(ProvaSerbia, MotorsAreJudgedAfterTheirDelay)
{
    struct Caso {
        const char* nome;
        QString descrizione;
        int ritardo;
        qint64 giudizio;   // from the accepted start command
        bool autocarro = false;
    };
    const Caso casi[] = {
        {"car", "", 1300, 1300},
        {"quad", "QUAD", 10, 2500},
        // A delay of 10 ms or less is judged after the default delay, never waited on forever.
        {"car with a 5 ms delay", "", 5, 1300},
        // The truck bench's speed selection before the right start makes no pause of its own.
        {"truck", "", 1300, 1300, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        programma.TIPOIMPIANTO = c.autocarro ? QStringLiteral("AUTOCARRO") : QStringLiteral("AUTO");
        nuovaSerbia();
        collega();
        auto2Assi();
        clk.advance(2000);
        programma.VEICOLOINESAME.DESCRIZIONEVEICOLO = c.descrizione;
        prova->ritardoMotoreDestro = c.ritardo;
        tempi.clear();
        registraTempi();
        const qint64 inizio = clk.nowMs();
        ASSERT_TRUE(prova->partenzaMotori(1));
        qint64 sinistro = -1, destro = -1;
        for (const auto& e : board1.storiaUscite()) {
            if (e.atMs < inizio)
                continue;
            if ((e.byte & 1) && sinistro < 0)
                sinistro = e.atMs;
            if ((e.byte & 4) && destro < 0)
                destro = e.atMs;
        }
        ASSERT_GE(sinistro, 0);
        ASSERT_GE(destro, 0);
        const qint64 avvio = quando("ATTENDERE|AVVIO MISURA|");
        ASSERT_GE(avvio, 0);
        if (c.descrizione == "QUAD") {
            // Both at once; the run-up is judged 2500 ms after the 500 ms that follow the command.
            EXPECT_EQ(destro, sinistro);
            EXPECT_GE(avvio - sinistro, c.giudizio + 500);
            EXPECT_LT(avvio - sinistro, c.giudizio + 700);
        } else {
            const qint64 sx = quando("ATTENZIONE|PARTENZA MOTORE DESTRO|");
            if (c.ritardo > 10) {
                ASSERT_GE(sx, 0);
                EXPECT_GE(sx - sinistro, c.giudizio);
                EXPECT_LT(sx - sinistro, c.giudizio + 200);
                EXPECT_GE(destro - sx, 150);
                EXPECT_LT(destro - sx, 200);
            }
            EXPECT_GE(avvio - destro, c.giudizio);
            EXPECT_LT(avvio - destro, c.giudizio + 200);
        }
        scheda->fermaMotori("1");
        veicolo.reset();
        operatore.suTesto = {};
    }
}

TEST_F(ProvaSerbia, FailedMotorStartsAreCountedOverTheStep)
{
    // The left follower roll stands still: the left motor fails in the start before the
    // lock run (F4) and again in the next start of the same step, which logs its second
    // attempt; a new step counts from 1 again.
    collega();
    auto2Assi();
    clk.advance(2000);
    prova->SettaggioTESTI();
    prova->PROVAATTIVA = true;
    veicolo->bloccaRullino(1, 0);
    QFile::remove(cartella + "/error.log");
    operatore.tasti = {3, 4, 3, 4};
    for (int partenza = 1; partenza <= 2; ++partenza) {
        SCOPED_TRACE(partenza);
        prova->PROVAPFRATTIVA = true;
        EXPECT_FALSE(prova->partenzaMotori(1));
    }
    EXPECT_EQ(righe("error.log", "motore sinistro non partito tentativo 1"), 1) << log("error.log").toStdString();
    EXPECT_EQ(righe("error.log", "motore sinistro non partito tentativo 2"), 1);
    EXPECT_EQ(ultimaUscita(), 0);
}

TEST_F(ProvaSerbia, BlockedWheelOrLostConnectionEndsTheRunForItsRepeat)
{
    // A follower roll standing still for four checks: motors stopped, the run ends, no key row.
    rullinoSinistroFermo();
    for (int i = 0; i < 4; ++i)
        prova->controlliPeriodici(false, true);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|RUOTA SX BLOCCATA|"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_TRUE(operatore.pulsanti.isEmpty());
    EXPECT_EQ(ultimaUscita(), 0);

    // Four failed readings lengthen the wait and nothing else; the fifth asks; F1 ends the run.
    nuovaSerbia();
    collega();
    prova->limiteFault = 5;
    scheda->TIMEOUT = 250;
    board1.setFault('X', BoardFault::silentFrom(clk.nowMs()));
    operatore.tasti = {1};
    for (int i = 1; i <= 4; ++i)
        prova->controlliPeriodici(true, false);
    EXPECT_EQ(prova->tempoAttesaComando, 10 + 4 * 20);
    EXPECT_EQ(operatore.conta("CONNESSIONE INTERROTTA"), 0);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    prova->controlliPeriodici(true, false);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|CONNESSIONE INTERROTTA|"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_TRUE(prova->PROVAATTIVA);
    EXPECT_EQ(prova->contatoreFault, 0);
}

// ---- drift ----

TEST_F(ProvaSerbia, DriftOfBothAxlesWithARepeat)
{
    collega();
    programma.rapportoMillivoltMillimetri = 2;
    // The plate at rest reads 2000; 46 counts off once the first axle is on it: 23 mm.
    const qint64 t = clk.nowMs() - line.scenario().startMs() + 100;
    line.scenario().set(benchsim::quantity::potenziometro, benchsim::Curve{{0, 2000}, {t, 2000}, {t + 1, 1954}});
    // F3 stops each reading; at the first question F1 repeats the axle, then F3 accepts.
    operatore.tasti = {3, 1, 3, 3, 3, 3};
    operatore.suPulsanti = [](const std::array<QString, 4>& d) {
        // The drift summary's own key row (only F4) is not a question.
        return d[0].isEmpty() && d[2].isEmpty() && d[3] == QLatin1String("F4 - USCITA");
    };
    serbia->PROVA_DERIVA_ASSI();
    EXPECT_EQ(operatore.conta("23 mm ( 50 m/Km)|CONFERMI RISULTATO?|"), 2);
    EXPECT_EQ(prova->deriva.derivaFinale[1], 23);
    EXPECT_EQ(prova->deriva.derivaFinaleMKM[1], 50);
    // The rest value is read again after the first axle: the rear axle reads 0.
    EXPECT_EQ(prova->deriva.derivaFinale[2], 0);
    EXPECT_TRUE(prova->derivaPosteriore);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
}

// F2 during a drift reading means nothing and leaves the question open: the F3 after it
// still stops the reading, and both axles are confirmed and summarised.
TEST_F(ProvaSerbia, F2DuringTheDriftReadingLeavesItsQuestionOpen)
{
    collega();
    programma.rapportoMillivoltMillimetri = 2;
    int letture = 0;
    operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
        if (d[0] == QLatin1String("F1 - AZZERA")) {
            if (++letture == 1)
                operatore.premiTra(100, 2);
            operatore.premiTra(300, 3);
            return true;
        }
        // The drift summary's own key row (only F4) is not a question.
        return d[0].isEmpty() && d[2].isEmpty() && d[3] == QLatin1String("F4 - USCITA");
    };
    // A reading that no key stops ends here, not in an endless wait.
    clk.scheduleIn(20000, [&] { operatore.premi(27); });
    serbia->PROVA_DERIVA_ASSI();
    EXPECT_EQ(letture, 2);
    EXPECT_EQ(operatore.conta("CONFERMI RISULTATO?"), 2);
    EXPECT_TRUE(prova->derivaPosteriore);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_FALSE(prova->Flag_PartenzaMotori);
}

TEST_F(ProvaSerbia, DriftRules)
{
    EXPECT_EQ(derivaMillimetriSerbia(2000, 1954, 2), 23);
    EXPECT_EQ(derivaMillimetriSerbia(2000, 2000, 2), 0);
    EXPECT_EQ(derivaMillimetriSerbia(2000, 2005, 2), -2);   // -2.5 to even
    EXPECT_FALSE(derivaMillimetriSerbia(2000, 1954, 0));
    TESTREMIDERIVASERBIA e;
    e.lettura(3);
    EXPECT_EQ(e.lettura(-5), -5);
    e.azzera();
    e.lettura(4);
    EXPECT_EQ(e.lettura(-4), -4);

    // A ratio of 0 is a configuration error: said, and no drift is measured.
    collega();
    programma.rapportoMillivoltMillimetri = 0;
    line.clearRequests();
    serbia->PROVA_DERIVA_ASSI();
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|PROVA DERIVA: RAPPORTO mV/mm NON CONFIGURATO|"));
    EXPECT_EQ(operatore.messaggi.size(), 1);
    EXPECT_EQ(prova->deriva.derivaFinale[1], 0);
}

// ---- keys ----

TEST_F(ProvaSerbia, EscInEveryPhaseStopsTheMotorsAndWritesNothing)
{
    const QStringList fasi = {"NON SALIRE SUI RULLI", "SALIRE SUI RULLI", "MASSA ASSE VEICOLO",
                              "PREMERE AVANTI PER CONTINUARE", "VERIFICA MOTORE SX", "PARTENZA MOTORE DESTRO",
                              "MISURA VELOCITA' A VUOTO", "MISURA FORZE PARASSITE"};
    for (const QString& fase : fasi) {
        SCOPED_TRACE(fase.toStdString());
        escNellaFase(fase, [this] { nuovaSerbia(); });
        EXPECT_TRUE(fileRisultato().isEmpty()) << qPrintable(fileRisultato().join(' '));
        veicolo.reset();
    }
}

// Esc during a whole test's lock run, timed into a read of the bench whose reply is late,
// lost, or already being asked for again, or into the wait that follows the read's last
// send: the motors' stop is on the wire within a second of the key, before the read is
// sent again, and no motor starts after it.
TEST_F(ProvaSerbia, EscInTheLockRunStopsTheMotorsAtOnceWhateverReadIsPending)
{
    struct Caso {
        const char* nome;
        BoardFault guasto;   // of the board's replies to the read, from the lock run on
        int invio;           // Esc comes after this send of one read (1 the first)
        qint64 dopoMs;       // this long after it (or after its wait, with -1)
    };
    const Caso casi[] = {
        {"reply late", BoardFault::delay(1200), 1, 100},
        {"reply lost", BoardFault::silence(), 1, 100},
        {"retries in progress", BoardFault::silence(), 2, 100},
        {"the read's last wait", BoardFault::silence(), 3, -1},
    };
    const QString bloccaggio = QStringLiteral("FRENARE GRADUALMENTE FINO AL BLOCCAGGIO DEI RULLI");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        auto2Assi(5000);
        nuovaSerbia();
        board1.clearFaults();
        qint64 esc = -1;
        int primaX = -1;
        // Looks at the wire every millisecond from the lock run's call on: once the read has
        // gone out the case's number of times, Esc is timed from that send.
        std::function<void()> guarda = [&] {
            const QList<benchsim::ReceivedRequest>& r = line.requests();
            int inviiX = 0;
            qint64 ultimoX = -1;
            for (qsizetype i = primaX; i < r.size(); ++i)
                if (r[i].letter == 'X') {
                    ++inviiX;
                    ultimoX = r[i].atMs;
                }
            if (inviiX < c.invio) {
                clk.scheduleIn(1, guarda);
                return;
            }
            const qint64 dopo = c.dopoMs >= 0 ? c.dopoMs : scheda->TIMEOUT + 100;
            clk.schedule(ultimoX + dopo, [&] {
                esc = clk.nowMs();
                operatore.premi(27);
            });
        };
        operatore.suAvviso = [&](const QString& t) {
            if (t != bloccaggio || primaX >= 0)
                return;
            primaX = static_cast<int>(line.requests().size());
            board1.setFault('X', c.guasto);
            clk.scheduleIn(1, guarda);
        };
        prova->esegui();
        operatore.suAvviso = {};
        board1.clearFaults();
        ASSERT_GE(esc, 0);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        const std::optional<qint64> stop = fermataSulFilo(line, esc);
        ASSERT_TRUE(stop.has_value());
        EXPECT_LT(*stop - esc, 1000);
        for (const benchsim::ReceivedRequest& r : line.requests())
            if (r.atMs >= esc && r.letter == 'X') {
                EXPECT_GE(r.atMs, *stop) << "the read went out again before the stop";
                break;
            }
        EXPECT_FALSE(avvioSulFilo(line, esc));
        EXPECT_EQ(ultimaUscita() & kBitMotori, 0);
        veicolo.reset();
        line.clearRequests();
    }
}

// F5 is the base edition's key, kept as it is (its test stands for both editions).
TEST_F(ProvaSerbia, KeyRowsKeepARepeatRequest)
{
    prova->FLAG_RIPETI_PROVA = true;
    prova->VISUALIZZA_PULSANTI("F1 - RIPETI", "", "", "F4 - USCITA");
    EXPECT_TRUE(prova->FLAG_RIPETI_PROVA);
}

class FormSerbia : public ProvaSerbia {};

// Esc on the Serbian form while the drift of the front axle is read, or while the car is
// told to leave the rollers at the start: the run ends for good. From the key until the
// form has closed, and after it, the run is never active again (looked at on every
// millisecond of the bench's clock), no second run starts, no zeroing, weighing or motor
// start follows: the board gets the motors' stop and nothing after the form has closed.
TEST_F(FormSerbia, EscDuringTheDriftReadingOrTheStartUpRollOutEndsTheTestForGood)
{
    struct Caso {
        const char* nome;
        bool deriva;   // the drift test is enabled (the car comes later)
        std::function<bool(const TFORMPROVARULLISERBIA&)> momento;   // when Esc is pressed
        qint64 ritardoMs;
    };
    const Caso casi[] = {
        {"drift reading", true,
         [](const TFORMPROVARULLISERBIA& f) {
             return !f.PULSANTI->isHidden() && f.PULSANTE[0]->text() == QLatin1String("F1 - AZZERA");
         },
         500},
        {"start-up roll-out", false,
         [](const TFORMPROVARULLISERBIA& f) { return f.TESTOCENTRALE1->text() == QLatin1String("VEICOLO SUI RULLI"); },
         30},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.rapportoMillivoltMillimetri = 2;
        registro.CONFIGURAZIONE.PROVADERATTIVA = c.deriva;
        auto2Assi(c.deriva ? 5000 : 0);
        line.clearRequests();
        TFORMPROVARULLISERBIA form(programma, registro);
        form.prova().pedalometroClient = nullptr;
        qint64 esc = -1, chiusa = -1;
        int attivaDopoEsc = 0;
        quint64 prossimo = 0;
        std::function<void()> guarda = [&] {
            if (!form.isVisible()) {
                chiusa = clk.nowMs();
                return;
            }
            if (esc >= 0) {
                attivaDopoEsc += form.prova().PROVAPFRATTIVA ? 1 : 0;
            } else if (c.momento(form)) {
                esc = 0;
                prossimo = clk.scheduleIn(c.ritardoMs, [&] {
                    esc = clk.nowMs();
                    QTest::keyClick(&form, Qt::Key_Escape);
                    guarda();
                });
                return;
            }
            prossimo = clk.scheduleIn(1, guarda);
        };
        prossimo = clk.scheduleIn(1, guarda);
        form.show();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_GT(esc, 0);
        ASSERT_FALSE(form.isVisible());
        // Nothing waits on the clock once the form has closed: it stands at the close.
        if (chiusa < 0)
            chiusa = clk.nowMs();
        // The bench's clock goes on after the close: nothing wakes the test again.
        clk.advance(5000);
        clk.cancel(prossimo);
        EXPECT_EQ(attivaDopoEsc, 0);
        EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
        EXPECT_FALSE(form.PROVATERMINATA());
        EXPECT_EQ(form.corseAvviate(), 1);
        EXPECT_EQ(form.result(), QDialog::Rejected);
        // The stop after the key is the last output; no channel switch (zeroing, weighing)
        // and no request at all once the form has closed.
        ASSERT_FALSE(board1.storiaUscite().isEmpty());
        EXPECT_GE(board1.storiaUscite().last().atMs, esc);
        for (const benchsim::UsciteEvento& u : board1.storiaUscite()) {
            if (u.atMs >= esc) {
                EXPECT_EQ(u.byte, 0) << "at " << u.atMs;
            }
        }
        for (const benchsim::ReceivedRequest& q : line.requests()) {
            EXPECT_NE(q.letter, 'C') << "a channel switch at " << q.atMs;
            EXPECT_LE(q.atMs, chiusa) << q.letter;
        }
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
        EXPECT_TRUE(fileRisultato().isEmpty()) << qPrintable(fileRisultato().join(' '));
        veicolo.reset();
    }
}

TEST_F(FormSerbia, ShowingSetsTheDecimalPointAndThePhotoButton)
{
    struct Caso {
        bool webcam;
        int protocollo;
        bool foto;
    } casi[] = {{false, 100, false}, {true, 100, true}, {false, 200, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.webcam << " " << c.protocollo);
        registro.CONFIGURAZIONE.ABILITAWEBCAM = c.webcam;
        programma.VERSIONE_FIRMWARE = c.protocollo;
        QLocale::setDefault(QLocale(QLocale::German));
        TFORMPROVARULLISERBIA form(programma, registro);
        form.FormShow();
        EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
        EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
        EXPECT_EQ(!form.fotoButton->isHidden(), c.foto);
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(FormSerbia, PlatePhotoPanelShowsBothPlatesThePhotoAndTheColours)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    QImage immagine(64, 32, QImage::Format_RGB32);
    immagine.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(immagine.save(&b, "JPG"));
    struct Caso {
        QByteArray foto;
        bool conFoto;
    };
    for (const Caso& c : {Caso{jpeg, true}, Caso{QByteArray("not a picture"), false}, Caso{QByteArray(), false}}) {
        form.mostraFotoTarga("AB123CD", "AB123CE", Qt::yellow, Qt::black, c.foto);
        auto* inserita = form.findChild<QLabel*>("TARGAINSERITA");
        auto* riconosciuta = form.findChild<QLabel*>("TARGARICONOSCIUTA");
        auto* foto = form.findChild<QLabel*>("IMMAGINETARGA");
        ASSERT_TRUE(inserita && riconosciuta && foto);
        EXPECT_EQ(inserita->text(), "AB123CD");
        EXPECT_EQ(riconosciuta->text(), "AB123CE");
        EXPECT_EQ(riconosciuta->styleSheet(), "background: #ffff00; color: #000000");
        EXPECT_EQ(!foto->pixmap().isNull(), c.conFoto);
    }
    form.mostraPannello(TVISTAPROVARULLI::Pannello::IMMAGINETARGA, true);
    EXPECT_TRUE(form.immagineTargaVisibile());
    form.nascondiImmagineTarga();
    EXPECT_FALSE(form.immagineTargaVisibile());
}

TEST_F(FormSerbia, StepSummaryShowsTheOvalityOfEachWheel)
{
    // The limit passes, one percent more fails; a parking step hides the labels.
    struct Caso {
        bool servizio;
        int sx, dx;
        bool esito;
    } casi[] = {{true, 10, 11, true}, {true, 10, 12, false}, {false, 50, 50, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.sx << "/" << c.dx);
        TRIEPILOGOPASSO r;
        r.aggiornato = true;
        giudicaOvalizzazione(r, true, c.servizio, true, c.sx, c.dx, 11);
        EXPECT_EQ(r.esito, c.esito);
        TFORMPROVARULLISERBIA form(programma, registro);
        form.mostraRiepilogoPasso(r);
        EXPECT_EQ(!form.OVALIZZAZIONE_DX->isHidden(), c.servizio);
        if (c.servizio) {
            EXPECT_EQ(form.OVALIZZAZIONE_DX->text(), QString::number(c.dx));
        }
    }
    // Not the entry's last step (the left run of a four-wheel-drive axle): hidden.
    TRIEPILOGOPASSO r;
    giudicaOvalizzazione(r, false, true, true, 50, 50, 11);
    EXPECT_FALSE(r.OVALIZZAZIONE_SX.visibile.value_or(true));
    EXPECT_TRUE(r.esito);
}

TEST_F(FormSerbia, TheDriftSummaryIsNotBroughtToTheFront)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    // The suspension summary lies in front; the drift summary is shown behind it.
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS, true);
    form.prova().derLinkClick();
    EXPECT_FALSE(form.RIEPILOGO_FINALE_DERIVA->isHidden());
    const QObjectList figli = form.RIEPILOGO_FINALE_DERIVA->parent()->children();
    EXPECT_LT(figli.indexOf(form.RIEPILOGO_FINALE_DERIVA), figli.indexOf(form.RIEPILOGO_FINALE_SOS));
    // The base form brings it in front.
    TFORMPROVARULLIBASE base(programma, registro);
    base.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS, true);
    base.prova().derLinkClick();
    const QObjectList figliBase = base.RIEPILOGO_FINALE_DERIVA->parent()->children();
    EXPECT_GT(figliBase.indexOf(base.RIEPILOGO_FINALE_DERIVA), figliBase.indexOf(base.RIEPILOGO_FINALE_SOS));
}

// A wheel's suspension graph spans the last time among the first 1200 samples, x 130 over
// the graph's width less 30 in this edition, x 100 in the base one.
TEST_F(FormSerbia, SuspensionGraphTimeSpan)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    TFORMPROVARULLIBASE base(programma, registro);
    const struct {
        TFORMPROVARULLIBASE* form;
        std::size_t campioni;
        int fattore;
    } casi[] = {{&form, 1500, 130}, {&form, 600, 130}, {&base, 1500, 100}, {&base, 600, 100}};
    for (const auto& c : casi) {
        SCOPED_TRACE(std::to_string(c.campioni) + " x" + std::to_string(c.fattore));
        TPROVARULLIBASE& p = c.form->prova();
        p.sospensioni.dimensiona(1);
        ASSERT_TRUE(p.sospensioni.registraTraccia(1, std::vector<int32_t>(c.campioni, 3000)));
        p.sospensioni.registraTraccia(2, std::vector<int32_t>(c.campioni, 3000));
        p.VISUALIZZA_GRAFICO_SOS(1);
        const int ultimo = 8 * std::min<int>(static_cast<int>(c.campioni) - 1, 1199);
        EXPECT_EQ(c.form->Grafico1->Tempo(), std::max(ultimo * c.fattore / std::max(c.form->Grafico1->width() - 30, 1), 1));
    }
}

TEST_F(FormSerbia, ButtonsAndForceLabels)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    form.resize(1000, 720);
    form.prova().VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - ARCHIVIA", "   ", "F4 - USCITA");
    for (int i = 0; i < 4; ++i) {
        const QPushButton* b = form.PULSANTE[static_cast<std::size_t>(i)];
        EXPECT_EQ(b->width(), 250);
        EXPECT_EQ(b->height(), 48);
        EXPECT_EQ(b->font().pixelSize(), 24);
        EXPECT_EQ(b->isEnabled(), i != 2);
    }
    EXPECT_EQ(form.PULSANTE[2]->text(), "   ");

    // A declared mass does not turn the force labels grey: the bands apply.
    programma.VEICOLOINESAME.PORTCOMP = 1200;
    form.sogliaRossaGraficoSX = 100;
    form.sogliaGiallaGraficoSX = 200;
    form.PROGRESSFRENOSX->setMaximum(7000);
    form.PROGRESSFRENOSX->setValue(200);
    form.LabelFrenoSXChange();
    EXPECT_TRUE(form.LabelFrenoSX->styleSheet().contains("#008000")) << qPrintable(form.LabelFrenoSX->styleSheet());
    // The bar's fill by band: red, yellow running to red, green (a threshold belongs to the
    // band above it).
    const struct {
        int forza;
        const char* etichetta;
        const char* barra;
    } bande[] = {{99, "#ff0000", "background-color: #ff0000;"},
                 {100, "#ffff00", "stop:0 #ffff00, stop:1 #ff0000"},
                 {199, "#ffff00", "stop:0 #ffff00, stop:1 #ff0000"},
                 {200, "#008000", "background-color: #008000;"}};
    for (const auto& b : bande) {
        form.PROGRESSFRENOSX->setValue(b.forza);
        form.LabelFrenoSXChange();
        EXPECT_TRUE(form.LabelFrenoSX->styleSheet().contains(b.etichetta)) << b.forza;
        EXPECT_TRUE(form.PROGRESSFRENOSX->styleSheet().contains(b.barra))
            << b.forza << " " << qPrintable(form.PROGRESSFRENOSX->styleSheet());
    }
    // The Serbian form runs the Serbian test, also for the free single-axle test.
    TFORMPROVARULLISERBIA libero(programma, registro, true);
    EXPECT_TRUE(libero.provaSerbia().FLAG_TEST_LIBERO_ASSE);
    EXPECT_NE(dynamic_cast<TPROVARULLISERBIA*>(&form.prova()), nullptr);
}

TEST_F(ProvaSerbia, SuspensionSummaryKeepsTheLabelColours)
{
    prova->sospensioni.dimensiona(2);
    prova->sospensioni.registraEusama(1, 80);
    prova->sospensioni.registraEusama(2, 20);
    const TRIEPILOGOSOSPENSIONI base = prova->TPROVARULLIBASE::riepilogoSospensioniVeicolo();
    const TRIEPILOGOSOSPENSIONI r = prova->riepilogoSospensioniVeicolo();
    EXPECT_NE(base.antSX.classe, TCLASSECOLORE::Invariato);
    EXPECT_EQ(r.antSX.testo, base.antSX.testo);
    for (const TVALORESOSPENSIONE* v : {&r.antSX, &r.antDX, &r.posSX, &r.posDX, &r.sbilanciamentoAnteriore,
                                        &r.sbilanciamentoPosteriore})
        EXPECT_EQ(v->classe, TCLASSECOLORE::Invariato);
}

TEST_F(ProvaSerbia, SimpleEusamaIsTheLowestLoadOverTheStaticLoad)
{
    // Left 4000 N with a lowest load of 1500 N: 38 % (37.5 to even); right 4000 N, lowest
    // 1000 N: 25 %, imbalance (38 - 25) / 38 = 34 %. A static load of 0: not measured.
    struct Caso {
        int32_t pesoSX, pesoDX;
        int eusamaSX, eusamaDX, sbilanciamento;
    } casi[] = {{4000, 4000, 38, 25, 34}, {0, 4000, 0, 25, 100}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.pesoSX);
        nuovaSerbia();
        prova->sospensioni.dimensiona(1);
        std::vector<int32_t> sx(1199, 4000), dx(1199, 4000);
        sx[100] = 1500;
        dx[200] = 1000;
        prova->sospensioni.registraTraccia(1, sx);
        prova->sospensioni.registraTraccia(2, dx);
        prova->RISULTATIVEICOLO[1].PESOSX = c.pesoSX;
        prova->RISULTATIVEICOLO[1].PESODX = c.pesoDX;
        prova->calcoloEUSAMA(1);
        prova->calcoloEUSAMA(2);
        EXPECT_EQ(prova->sospensioni.eusama(1), c.eusamaSX);
        EXPECT_EQ(prova->sospensioni.eusama(2), c.eusamaDX);
        EXPECT_EQ(prova->sospensioni.sbilanciamento(1), c.sbilanciamento);
        // Shown without a colour verdict.
        EXPECT_EQ(prova->pannelloEusama.sx.classe, TCLASSECOLORE::Invariato);
        EXPECT_EQ(prova->pannelloEusama.dx.classe, TCLASSECOLORE::Invariato);
    }
}

// ---- whole tests ----

TEST_F(ProvaSerbia, WholeCarTest)
{
    struct Caso {
        const char* nome;
        bool libero;
        int passi;
    };
    for (const Caso& c : {Caso{"car with parking brake", false, 3}}) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = !c.libero;
        programma.VEICOLOINESAME.NUMASSI = 2;
        programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        programma.PROVAUFFICIALE = true;
        testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
        auto2Assi(5000);
        // 133 kg (with the rolling resistance about 1420 N) lies in the ovality band of both
        // axles: 0.45 of the lock forces (about 3000 N and 2230 N, where the slip stops the
        // lock run) with 500 N above.
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        programma.FLAGDEBUG = true;
        for (const char* f : {"/error.log", "/TARVISK.LOG"})
            QFile::remove(cartella + f);
        nuovaSerbia();
        prova->FLAG_TEST_LIBERO_ASSE = c.libero;
        esceQuandoChiesto();
        prova->esegui();
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_TRUE(prova->riepilogoFinale.compilato);
        EXPECT_EQ(prova->TOTPROVEDAFARE, c.passi);
        // Each step ends measured, with its end time and its results in error.log; the
        // start time is the test's, taken once before its first step; no step writes its
        // start or end in the program log.
        EXPECT_EQ(righe("error.log", "; PROVA FINITA"), c.passi);
        EXPECT_EQ(righe("error.log", "; PROVA INTERROTTA"), 0);
        EXPECT_EQ(righe("error.log", "; " + QString(52, QLatin1Char('*'))), 2 * c.passi);
        EXPECT_EQ(righe("error.log", "; FrenoSX " + QString::number(prova->RISULTATIVEICOLO[1].FRENOSX)), 1);
        EXPECT_GE(righe("error.log", "; Diss " + QString::number(prova->RISULTATIVEICOLO[1].FRENODISS)), 1);
        for (int k = 1; k <= c.passi; ++k) {
            EXPECT_EQ(righe("error.log", "; ASSE " + QString::number(k)), 1) << k;
            EXPECT_GT(prova->RISULTATIVEICOLO[k].FINEMISURA, 0) << k;
            if (k > 1) {
                EXPECT_EQ(prova->RISULTATIVEICOLO[k].INIZIOMISURA, 0) << k;
            }
        }
        EXPECT_GT(prova->RISULTATIVEICOLO[1].INIZIOMISURA, 0);
        EXPECT_LT(prova->RISULTATIVEICOLO[1].INIZIOMISURA, prova->RISULTATIVEICOLO[1].FINEMISURA);
        EXPECT_EQ(righe("TARVISK.LOG", "prova asse"), 0);
        programma.FLAGDEBUG = false;
        EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 2900);
        EXPECT_GT(prova->RISULTATIVEICOLO[1].PESOSX, 0);
        // A steady hold: no ovality.
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].OVALIZZAZIONESX, 0);
        EXPECT_EQ(programma.PROVAUFFICIALE, !c.libero);   // the free test is never official
        EXPECT_EQ(ultimaUscita(), 0);
        // The step charts: the imbalance chart wide, the others narrow, 32 bits a pixel; the
        // braking log keeps no samples of the two-sided force charts.
        EXPECT_EQ(immagine("grafico2_1_asse.bmp"), "500x250x32");
        EXPECT_EQ(immagine("grafico1_1_asse.bmp"), "350x250x32");
        if (!c.libero) {
            EXPECT_EQ(immagine("grafico1_2_asse_staz.bmp"), "350x250x32");
        }
        const QString frenata = QString::fromLatin1(testutil::readFile(cartella + "/letturafrenata.log"));
        EXPECT_TRUE(frenata.contains("CREAGRAFICO"));
        EXPECT_FALSE(frenata.contains("Creazione grafico servizio 2wd"));
        operatore.suTesto = {};
        veicolo.reset();
        QFile::remove(cartella + "/azk.dat");
    }
}

// The roll-out between the two axles of a car on a bench whose rollers may be driven: while
// the run waits for F2 or F3 to drive the rollers, the form comes to the front with the
// focus on each pass; once the rollers turn it waits for the axle to go without doing so.
TEST_F(ProvaSerbia, RollOutBetweenStepsBringsTheFormToTheFrontWhileTheKeysDriveTheRollers)
{
    autoIdraulicaConSoglie();
    programma.STAZIONAMENTO = false;
    programma.FLAG_RULLI_NO_BLOCK = true;
    // The rear axle comes 8 s after the front one left: the rollers are clear meanwhile.
    benchsim::VeicoloConfig c;
    c.assi = {{400, 400}, {300, 300}};
    c.arrivoMs = 8000;
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
    nuovaSerbia();
    esceQuandoChiesto();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    const QString rulli = QStringLiteral("USCIRE DAI RULLI|AZIONAMENTO RULLI|");
    EXPECT_TRUE(operatore.mostrato(rulli));
    EXPECT_GT(operatore.primiPianiUscitaAzionata, 0);
    EXPECT_EQ(operatore.primiPiani.count(rulli), operatore.primiPianiUscitaAzionata);
    EXPECT_EQ(ultimaUscita(), 0);
    operatore.suTesto = {};
}

// The front axle leaves the rollers 8 s after it is asked to, the rear one comes 5 s later;
// meanwhile the bench board leaves a request for its inputs without a reply, or answers it
// damaged. The roll-out still waits for the front axle to leave: the rear axle's step weighs
// the rear axle, not the front one still standing there.
TEST_F(ProvaSerbia, AReadOfTheInputsThatFailsDoesNotEndTheRollOut)
{
    struct Caso {
        const char* nome;
        BoardFault guasto;
    };
    const Caso casi[] = {
        {"one request unanswered", BoardFault::silence().volte(1)},
        {"one reply damaged", BoardFault::damagedChecksum().volte(1)},
        // A read that fails: the client's retry does not cover three in a row.
        {"three requests unanswered", BoardFault::silence().volte(3)},
        {"three replies damaged", BoardFault::damagedChecksum().volte(3)},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        benchsim::VeicoloConfig vc;
        vc.assi = {{400, 400}, {300, 300}};
        vc.arrivoMs = 5000;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, vc);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        nuovaSerbia();
        bool guasto = false;
        operatore.suTesto = [&](const QString& a, const QString&, const QString&) {
            if (a != QLatin1String("USCIRE DAI RULLI") || !veicolo)
                return;
            if (guasto) {
                esceSeChiesto(a);
                return;
            }
            guasto = true;
            board1.setFault('I', c.guasto);
            clk.scheduleIn(8000, [this] {
                if (veicolo)
                    veicolo->lascia();
            });
        };
        prova->esegui();
        board1.clearFaults();
        ASSERT_TRUE(guasto);
        EXPECT_TRUE(prova->PROVATERMINATA);
        const auto& R = prova->RISULTATIVEICOLO;
        EXPECT_NEAR(R[1].PESOSX, 400 * kG, 20);
        EXPECT_NEAR(R[2].PESOSX, 300 * kG, 20);
        EXPECT_NEAR(R[2].PESODX, 300 * kG, 20);
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

// The free single-axle test: one pedal step, unofficial, tested once for each axle that
// drives on. F3 after an axle's summary (and its roll-out) never ends the test: the next
// axle is weighed and braked in the same step, its results in the same place, until the
// operator leaves with F4 or Esc. No final summary, and the form is asked to close with
// the motors stopped and the line closed.
TEST_F(ProvaSerbia, FreeSingleAxleTestGoesOnAxleAfterAxleUntilF4OrEsc)
{
    struct Caso {
        const char* nome;
        int tasto;
    } casi[] = {{"F4", 4}, {"Esc", 27}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.PROVAUFFICIALE = true;
        testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
        auto2Assi(5000);   // 400 kg, then 300 kg a wheel
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        nuovaSerbia();
        prova->FLAG_TEST_LIBERO_ASSE = true;
        esceQuandoChiesto();
        operatore.chiusure = 0;
        // Each axle's summary as it shows: weight and braking of the step, the plan's cursor
        // and count, the first axle's charts.
        struct Riepilogo {
            int pesoSX, frenoSX, provaTot, provaInCorso, provePerAsse;
            QString grafico;
        };
        QList<Riepilogo> riepiloghi;
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (d[1] != QLatin1String("F2 - GRAFICO"))
                return false;
            const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
            riepiloghi << Riepilogo{r.PESOSX, r.FRENOSX, prova->PROVATOTINCORSO, prova->PROVAINCORSO,
                                    prova->TOTPROVEPERASSE, immagine("grafico1_1_asse.bmp")};
            if (riepiloghi.size() < 2)
                return false;   // F3: the next axle
            operatore.premiTra(200, c.tasto);
            return true;
        };
        prova->esegui();
        operatore.suPulsanti = {};

        ASSERT_EQ(riepiloghi.size(), 2);
        EXPECT_EQ(prova->TOTPROVEDAFARE, 1);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(riepiloghi[i].provaTot, 1);
            EXPECT_EQ(riepiloghi[i].provaInCorso, 1);
            EXPECT_EQ(riepiloghi[i].provePerAsse, i + 1);   // F3 counted the first axle
        }
        // Each axle braked in its turn: the lighter second axle locks lower.
        EXPECT_GT(riepiloghi[0].frenoSX, 2900);
        EXPECT_GT(riepiloghi[1].frenoSX, 2000);
        EXPECT_LT(riepiloghi[1].frenoSX, riepiloghi[0].frenoSX);
        // Each axle weighed on the rollers: 400 kg, then 300 kg a wheel.
        EXPECT_NEAR(riepiloghi[0].pesoSX, 400 * 9.81, 200);
        EXPECT_NEAR(riepiloghi[1].pesoSX, 300 * 9.81, 200);
        // The first axle's charts were drawn when the test moved on.
        EXPECT_EQ(riepiloghi[1].grafico, "350x250x32");
        EXPECT_EQ(veicolo->assiUsciti(), 1);
        // Never a finished test, never official.
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_FALSE(prova->riepilogoFinale.compilato);
        EXPECT_FALSE(programma.PROVAUFFICIALE);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_GE(operatore.chiusure, 1);
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
        operatore.suTesto = {};
        veicolo.reset();
        QFile::remove(cartella + "/azk.dat");
    }
}

namespace {

// The driver's pedal of a Serbian service step: the lock run ramps to `picco` N from 5 s
// after the motors start; the second run holds `tenutaN` (from 12 s to 24 s, after the
// motor start, the idle speed and the parasitic forces) and then brakes to `picco`.
std::pair<benchsim::PedaleSim, benchsim::PedaleSim> pedaleServizio(double tenutaN, double picco, double ovalita)
{
    benchsim::PedaleSim bloccaggio, tenuta;
    bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {8000, picco}};
    tenuta.pedaleN = tenutaERampa(tenutaN, picco);
    tenuta.ovalita = ovalita;
    return {bloccaggio, tenuta};
}

} // namespace

TEST_F(ProvaSerbia, OvalityOfTheSimulatedRippleInTheFreeAxleTest)
{
    // The lock run stops on slip near 3000 N: band [1350, 1850] N. A hold of 151 kg (with
    // the rolling resistance about 1600 N) rippling by 8 % stays inside it.
    struct Caso {
        double ovalita;
    } casi[] = {{0.0}, {0.08}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.ovalita);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.SOGLIAOVALIZZAZIONE = 20;
        auto2Assi(5000);
        const auto [bloccaggio, tenuta] = pedaleServizio(151, 400, c.ovalita);
        veicolo->pedale(1, {bloccaggio, tenuta});
        provaLiberaAlPrimoRiepilogo();
        ASSERT_EQ(riepiloghiLiberi, 1);
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
        ASSERT_GT(r.FRENOSX, 2500);
        EXPECT_GT(serbia->maxFrenataSX, 2500);
        // The hold's panel showed the band of the lock forces.
        ASSERT_TRUE(operatore.bandaOvalizzazione.has_value());
        EXPECT_DOUBLE_EQ(operatore.bandaOvalizzazione->first, 0.45 * std::min(serbia->maxFrenataSX, serbia->maxFrenataDX));
        EXPECT_DOUBLE_EQ(operatore.bandaOvalizzazione->second,
                         0.45 * std::max(serbia->maxFrenataSX, serbia->maxFrenataDX) + 500);
        EXPECT_GT(operatore.passiOvalizzazione, 0);
        EXPECT_GE(serbia->iovasx, 1);
        EXPECT_GT(serbia->iovasx_f, serbia->iovasx);
        // The ripple swings 2 x 8 % of 151 kg peak to peak; the three smoothing passes of a
        // 0.75 Hz swing keep about 85 % of it.
        const double piccoPicco = 2 * c.ovalita * 151 * 9.81;
        const int atteso = static_cast<int>(std::nearbyint(piccoPicco / r.FRENOSX * 100));
        EXPECT_LE(r.OVALIZZAZIONESX, atteso);
        EXPECT_GE(r.OVALIZZAZIONESX, static_cast<int>(std::floor(0.75 * piccoPicco / r.FRENOSX * 100)));
        EXPECT_LE(r.OVALIZZAZIONEDX, atteso);
        EXPECT_GE(r.OVALIZZAZIONEDX, static_cast<int>(std::floor(0.75 * piccoPicco / r.FRENODX * 100)));
        EXPECT_TRUE(prova->riepilogoPasso.OVALIZZAZIONE_SX.visibile.value_or(false));
        EXPECT_EQ(prova->riepilogoPasso.OVALIZZAZIONE_SX.testo.value_or(QString()), QString::number(r.OVALIZZAZIONESX));
        operatore.suTesto = {};
        veicolo.reset();
    }
}

// The ovality window of an ordinary car is one for both wheels: it starts at the first
// sample where the left wheel acquires and the right one is settled. A one-axle car whose
// right wheel carries more (its lock force near 6000 N, the left one's near 3000 N: band
// [1350, 3240] N) holds 145 kg on the left and 162 kg on the right; 1.3 s into the hold
// the left wheel's force rises by 10 kg for 0.4 s, and 2 s into it the right wheel's force
// jumps to 302 kg, inside the band but by more than the 500 N a settled force moves. Both
// windows start after that jump: the file written by F2 gives the left wheel 0 % (its rise,
// before the jump, left out) and the right wheel less than its jump would give (23 %; what
// is left is the smoothing of the curve carrying the jump into the window's first samples).
TEST_F(ProvaSerbia, OrdinaryCarOvalityWindowStartsWhenBothWheelsAcquire)
{
    autoIdraulicaConSoglie();
    programma.STAZIONAMENTO = false;
    programma.SOGLIAOVALIZZAZIONE = 20;
    // Protocol 200, with no booking (nor plate photo).
    programma.VERSIONE_FIRMWARE = 200;
    programma.MCTC_DIR_OUT_PFR = testutil::freshDir("uscitaOvalita");
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NUMASSI = 1;
    v.TARGA = "AB123CD";
    benchsim::VeicoloConfig config;
    config.assi = {{400, 1000}};
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, config);
    veicolo->arrivaAlle(clk.nowMs() + 5000);
    // kg of brake from each motor start (the lock run slips on the left ramp near 26 s).
    constexpr qint64 kSaltoDestro = kInizioTenuta + 2500;
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1,
                     benchsim::Curve{{0, 0}, {kInizioTenuta, 0}, {kInizioTenuta + 500, 133},
                                     {kInizioTenuta + 1800, 133}, {kInizioTenuta + 2000, 143},
                                     {kInizioTenuta + 2200, 133}, {kFineTenuta, 133}, {kFineTenuta + 3000, 400}});
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2,
                     benchsim::Curve{{0, 0}, {kInizioTenuta, 0}, {kInizioTenuta + 500, 150}, {kSaltoDestro, 150},
                                     {kSaltoDestro + 20, 290}, {kFineTenuta, 290}, {kFineTenuta + 3000, 800}});
    nuovaSerbia();
    esceQuandoChiesto();
    prova->esegui();
    operatore.suTesto = {};
    ASSERT_TRUE(prova->PROVATERMINATA);
    ASSERT_GT(serbia->maxFrenataDX, 5500);
    ASSERT_LT(serbia->maxFrenataSX, 3500);

    // One window for both wheels, from a sample where the right wheel holds its new force.
    EXPECT_EQ(serbia->iovasx, serbia->iovadx);
    EXPECT_EQ(serbia->iovasx_f, serbia->iovadx_f);
    ASSERT_GE(serbia->iovasx, 1);
    EXPECT_GT(prova->lettureFreno.valore(1, 2, serbia->iovadx), 290 * kG);
    EXPECT_GT(serbia->iovasx_f, serbia->iovasx + 20);

    // F2 on the final summary writes the file, which Python's configparser reads.
    operatore.premi(2);
    const QString pfr = cartella + "/ARCHIVIO/AB123CD.PFR";
    QMap<QString, QString> asse;
    for (const QString& riga : referti::comePython(pfr))
        if (riga.startsWith("DettagliFreniAsse_1/"))
            asse.insert(riga.section('/', 1).section('=', 0, 0), riga.section('=', 1));
    ASSERT_TRUE(asse.contains("Irreg%MaxSx")) << qPrintable(referti::comePython(pfr).join('\n'));
    EXPECT_EQ(asse.value("Irreg%MaxSx"), "0");
    bool numero = false;
    const int destro = asse.value("Irreg%MaxDx").toInt(&numero);
    ASSERT_TRUE(numero) << qPrintable(asse.value("Irreg%MaxDx"));
    EXPECT_LT(destro, 10);
    EXPECT_EQ(destro, prova->RISULTATIVEICOLO[1].OVALIZZAZIONEDX);
}

// The braking of a car ends 30 s after the measurement began, the parasitic forces and
// the ovality hold included, and its countdown counts the 20 s of a first plan entry from
// the same moment, below 0 once they have passed. The driver of a free single-axle test
// holds the pedal steady after the hold and never locks the wheels.
TEST_F(ProvaSerbia, CarBrakingEndsThirtySecondsAfterTheMeasurementBegan)
{
    autoIdraulicaConSoglie();
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    benchsim::PedaleSim bloccaggio, tenuta;
    bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {8000, 400}};
    tenuta.pedaleN = benchsim::Curve{{0, 0}, {kInizioTenuta, 0}, {kInizioTenuta + 500, 151}};
    veicolo->pedale(1, {bloccaggio, tenuta});
    provaLiberaAlPrimoRiepilogo();
    ASSERT_EQ(riepiloghiLiberi, 1);
    const qint64 chiamata = operatore.tempoAvviso(QStringLiteral("FRENARE GRADUALMENTE"));
    const qint64 fine = operatore.tempoAvviso(QStringLiteral("RAGGIUNTO TEMPO MASSIMO"));
    ASSERT_GT(chiamata, 0);
    // The measurement began well before the call (the parasitic forces, the ovality hold).
    ASSERT_GT(chiamata - prova->iniziomem, 7000);
    EXPECT_GT(fine, prova->iniziomem + 30000);
    EXPECT_LE(fine, prova->iniziomem + 30300);
    EXPECT_LT(fine, chiamata + 30000 - 5000);
    // The call clears the countdown ("0 s"); each cycle then shows 20 s less the whole
    // seconds since the measurement began, down to -10 in the cycle the limit ends.
    QList<int> mostrati;
    for (const auto& [testo, ms] : operatore.secondiNelTempo) {
        if (ms < chiamata || ms > fine)
            continue;
        SCOPED_TRACE(testing::Message() << testo.toStdString() << " at " << ms - chiamata << " ms");
        ASSERT_TRUE(testo.endsWith(" s"));
        const int s = testo.chopped(2).toInt();
        if (!mostrati.isEmpty()) {
            EXPECT_EQ(s, 20 - (ms - prova->iniziomem) / 1000);
        }
        mostrati << s;
    }
    ASSERT_GE(mostrati.size(), 3);
    EXPECT_EQ(mostrati.first(), 0);
    EXPECT_EQ(mostrati[1], 20 - (chiamata - prova->iniziomem) / 1000);
    EXPECT_EQ(mostrati.last(), -10);
    veicolo.reset();
}

// The ovality hold shows the pedal meter's force on the bar of the side held last: the left
// bar while the left side alone is held (the left run of a four-wheel-drive axle), the right
// bar, the left one at 0, once a right side is held (both wheels of an ordinary axle, the
// right run of a four-wheel-drive axle).
TEST_F(ProvaSerbia, OvalityHoldShowsThePedalOnTheBarOfTheSideHeldLast)
{
    // The hold's log gives the extremes of both sides: a four-wheel-drive run's other side,
    // not held, keeps those its motor start left (1 and 499 N).
    struct Caso {
        const char* nome;
        bool quattro;
        int lato;
        bool sulDestro;
        const char* lineaNonTenuta;   // empty: both sides held
    };
    const Caso casi[] = {{"two-wheel drive", false, 1, true, ""},
                         {"four-wheel drive, left run", true, 1, false, "Max dx :1 Min dx 499"},
                         {"four-wheel drive, right run", true, 2, true, "Max sx :1 Min sx 499"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/ovalizzazioneCalcoli.log");
        QFile::remove(cartella + "/STEP.log");
        const auto pedalometro = prontaConPedalometro(c.quattro);
        ASSERT_TRUE(pedalometro->client.FCommPortDriverPed->isOpen());
        // A steady 150 N pedal: 150 kg (1471 N) a wheel, inside the band of 3000 N locks,
        // [1350, 1850] N.
        benchsim::PedaleSim p;
        p.pedaleN = benchsim::Curve{{0, 150}, {120000, 150}};
        veicolo->pedale(1, {p, p});
        prova->PROVAPERASSE = c.lato;
        prova->COMMUTA_CANALE_FRENO();
        ASSERT_TRUE(prova->partenzaMotori(c.lato));
        prova->iniziomem = clk.nowMs();
        serbia->maxFrenataSX = serbia->maxFrenataDX = 3000;
        operatore.comandiOvalizzazione.clear();
        ASSERT_TRUE(serbia->ovalizzazione());
        ASSERT_FALSE(operatore.comandiOvalizzazione.isEmpty());
        const auto [sinistra, destra] = operatore.comandiOvalizzazione.last();
        EXPECT_NEAR(c.sulDestro ? destra : sinistra, 150, 5);
        EXPECT_EQ(c.sulDestro ? sinistra : destra, 0);
        const QString calcoli = log("ovalizzazioneCalcoli.log");
        for (const char* lato : {"Max sx :", "Max dx :"})
            EXPECT_TRUE(calcoli.contains(QLatin1String(lato))) << qPrintable(calcoli);
        if (*c.lineaNonTenuta)
            EXPECT_TRUE(calcoli.contains(QLatin1String(c.lineaNonTenuta) + QLatin1String("\r\n"))) << qPrintable(calcoli);
        else
            EXPECT_FALSE(calcoli.contains(QLatin1String(" 9000\r\n"))) << qPrintable(calcoli);
        // The left side's acquisition passes (1 s in the band on) are traced in STEP.log, after
        // the first passes of the hold; a right run holds no left side and traces none.
        const QString step = log("STEP.log");
        const int inCorso = step.indexOf(QLatin1String("Ovalizzazione in  corso..."));
        const int memorizza = step.indexOf(QLatin1String("step5 - memorizzazione ovalizzazione"));
        EXPECT_GE(inCorso, 0);
        if (!c.quattro || c.lato == 1) {
            EXPECT_GT(memorizza, inCorso);
            EXPECT_LT(righe("STEP.log", QStringLiteral("step5 - memorizzazione ovalizzazione")),
                      righe("STEP.log", QStringLiteral("Ovalizzazione in  corso...")));
        } else {
            EXPECT_EQ(memorizza, -1);
        }
        pedalometro->meter.stopReadings();
        prova->pedalometroClient = nullptr;
        prova->PROVAPFRATTIVA = false;
        prova->cypress->fermaMotori(programma.INDIRIZZOMOTORI);
        veicolo.reset();
    }
}

TEST_F(ProvaSerbia, StepImbalanceIsTheRunningImbalanceOfTheSmoothedCurves)
{
    // The free single-axle test of a car whose brake pulls to the left while the driver
    // holds it: after the ovality hold (1300 N a side) he eases off to 1000 / 800 N for 2 s,
    // then brakes to 2390 N on both wheels, holds, and eases off to 1500 N before the 30 s of
    // the measurement end. The lock run sees the same pedal: its forces, 2390 N, set the ovality
    // band [1075, 1575] N around the hold. Forces are the readings (the rolling resistance
    // of 12 kg included), times from the motors' start.
    constexpr double kResistenzaKg = 12;
    const auto kg = [](double n) { return n / 9.81 - kResistenzaKg; };
    const auto pedale = [&](double cedimentoN) {
        return benchsim::Curve{{0, 0},
                               {kInizioTenuta, 0},
                               {kInizioTenuta + 500, kg(1300)},
                               {kFineTenuta, kg(1300)},
                               {kFineTenuta + 1000, kg(cedimentoN)},
                               {kFineTenuta + 3000, kg(cedimentoN)},
                               {kFineTenuta + 5000, kg(2390)},
                               {kFineTenuta + 7000, kg(2390)},
                               {kFineTenuta + 8000, kg(1500)}};
    };
    autoIdraulicaConSoglie();
    programma.STAZIONAMENTO = false;
    programma.SOGLIAOVALIZZAZIONE = 20;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, pedale(1000));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, pedale(800));
    provaLiberaAlPrimoRiepilogo();
    ASSERT_EQ(riepiloghiLiberi, 1);
    ASSERT_GT(operatore.passiOvalizzazione, 0);
    const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
    EXPECT_EQ(r.FRENOSX, 2390);
    EXPECT_EQ(r.FRENODX, 2390);
    // Smoothed twice with truncation the hold reads 998 / 798, both above 2390 / 3 = 796:
    // (998 - 798) / 998 = 20 %. The peaks are equal; the largest difference over the peak
    // (200 / 2390) would have given 8 %.
    EXPECT_EQ(r.FRENODISS, 20);
    // The curve ends at the peaks: the ease-off to 1500 N is cut away.
    const TLETTUREFRENO& l = prova->lettureFreno;
    const int ultimo = l.indiciLetture(1) - 1;
    ASSERT_GT(ultimo, 1);
    EXPECT_EQ(l.valore(1, 1, ultimo), 2390);
    EXPECT_EQ(l.valore(1, 2, ultimo), 2390);
    // The braking ran on past the last peak sample, to its 30 s from the measurement's start.
    EXPECT_LT(l.valore(1, 5, ultimo), r.TEMPOFRENATASX - 2000);
    EXPECT_GT(r.TEMPOFRENATASX, 30000);
    EXPECT_LT(r.TEMPOFRENATASX, 30300);
    operatore.suTesto = {};
}

TEST_F(ProvaSerbia, EachEditionStoresItsOwnImbalanceOfTheSameCurve)
{
    // The hold of 1000 / 800 N under equal peaks of 2390 N, as each edition's run computes
    // its first service step: the Serbian run the running imbalance of its smoothed curves
    // (20 %), the base and UK runs the largest difference over the peak (200 / 2390, 8 %).
    autoIdraulicaConSoglie();
    programma.STAZIONAMENTO = false;
    const struct {
        const char* nome;
        std::function<std::unique_ptr<TPROVARULLIBASE>()> crea;
        int attesa;
    } edizioni[] = {
        {"base", [this] { return std::make_unique<TPROVARULLIBASE>(programma, servizi, operatore); }, 8},
        {"serbia", [this] { return std::make_unique<TPROVARULLISERBIA>(programma, servizi, operatore); }, 20},
        {"uk", [this] { return std::make_unique<TPROVARULLIUK>(programma, servizi, operatore); }, 8},
    };
    for (const auto& e : edizioni) {
        SCOPED_TRACE(e.nome);
        const std::unique_ptr<TPROVARULLIBASE> p = e.crea();
        p->SettaggioTESTI();
        const int curva = p->elementoCorrente();
        double t = 0;
        const auto campioni = [&](double sx, double dx, int n) {
            for (int i = 0; i < n; ++i)
                p->lettureFreno.aggiungi(curva, sx, dx, 0, 0, t += 30);
        };
        campioni(500, 400, 1);
        campioni(1000, 800, 200);
        campioni(1700, 1600, 1);
        campioni(2390, 2390, 50);
        campioni(2000, 1900, 1);
        p->maxFrenoSX = p->maxFrenoDX = 2390;
        p->latoDX = true;
        EXPECT_EQ(p->calcoliPassoCorrente(), FRENATA_VALIDA);
        EXPECT_EQ(p->RISULTATIVEICOLO[static_cast<std::size_t>(curva)].FRENODISS, e.attesa);
    }
}

TEST_F(ProvaSerbia, FourWheelDriveCarThroughTheWholeTest)
{
    // Each axle runs its left and right lock runs, then its left and right service runs,
    // the motors restarted between them (the board's slip stop of one run does not hide the
    // speeds of the next start). The holds lie in the bands of the lock forces (about
    // 3000 N and 2300 N): 151 kg and 110 kg with the rolling resistance, rippling by 5 %.
    autoIdraulicaConSoglie();
    programma.STAZIONAMENTO = false;
    programma.SOGLIAOVALIZZAZIONE = 20;
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    auto2Assi(5000);
    const std::array<double, 2> tenute{151, 110};
    constexpr double kOvalita = 0.05;
    for (int asse = 1; asse <= 2; ++asse) {
        const auto [bloccaggio, tenuta] = pedaleServizio(tenute[static_cast<std::size_t>(asse - 1)], 400, kOvalita);
        veicolo->pedale(asse, {bloccaggio, bloccaggio, tenuta, tenuta});
    }
    esceQuandoChiesto();
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_TRUE(prova->riepilogoFinale.compilato);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 4);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[static_cast<std::size_t>(passo)];
        EXPECT_GT(r.FRENOSX, 2000);
        EXPECT_GT(r.FRENODX, 2000);
        // The ripple swings 2 x 5 % of the held pedal force peak to peak; the smoothing of
        // the recorded curve keeps most of it.
        const double piccoPicco = 2 * kOvalita * tenute[static_cast<std::size_t>(passo - 1)] * 9.81;
        for (const auto& [ovalita, forza] : {std::pair{r.OVALIZZAZIONESX, r.FRENOSX}, std::pair{r.OVALIZZAZIONEDX, r.FRENODX}}) {
            EXPECT_LE(ovalita, static_cast<int>(std::nearbyint(piccoPicco / forza * 100)));
            EXPECT_GE(ovalita, static_cast<int>(std::floor(0.75 * piccoPicco / forza * 100)));
        }
    }
    EXPECT_EQ(ultimaUscita(), 0);
    // The charts of each run of an axle, and its imbalance and force/command charts: all
    // 350 x 250 on a four-wheel-drive vehicle.
    for (const char* nome : {"grafico1_1_asse_sx.bmp", "grafico1_1_asse_dx.bmp", "grafico2_2_asse.bmp",
                             "grafico3_2_asse.bmp"}) {
        EXPECT_EQ(immagine(nome), "350x250x32") << nome;
    }
    if (HasFailure())
        std::printf("%s\n", qPrintable(log("error.log")));
}

// F1 during the idle-speed reading of a run that weighs nothing (a parking step, the right
// run of a four-wheel-drive axle) asks for the step again: the reading ends, the run's
// phases start over from the motor start, the axle is braked, and the step is made once
// more after its summary, as F1 asked (the right run alone on a four-wheel-drive axle);
// the test ends on its final summary with the motors stopped.
TEST_F(ProvaSerbia, F1DuringTheIdleSpeedReadingOfARunThatWeighsNothingStartsItsPhasesOver)
{
    struct Caso {
        const char* nome;
        bool quattro;
    };
    for (const Caso& c : {Caso{"parking step", false}, Caso{"right run of a four-wheel-drive axle", true}}) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.VEICOLOINESAME.NUMASSI = 2;
        testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
        auto2Assi(5000);
        if (c.quattro) {
            programma.STAZIONAMENTO = false;
            programma.VEICOLOINESAME.VEICOLO4WD = true;
            for (int asse = 1; asse <= 2; ++asse) {
                const auto [bloccaggio, tenuta] = pedaleServizio(asse == 1 ? 151 : 110, 400, 0);
                veicolo->pedale(asse, {bloccaggio, bloccaggio, tenuta, tenuta, tenuta, tenuta});
            }
        } else {
            programma.STAZIONAMENTO = true;
            programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
            programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
            veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        }
        nuovaSerbia();
        F1SenzaPesatura f1;
        eseguiConF1NellaLetturaSenzaPesatura(f1);
        ASSERT_TRUE(f1.premuto);
        // The run's phases once more, and the run made again after its summary: two motor
        // starts of that run after F1.
        EXPECT_EQ(f1.partenzeDopo, 2);
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_TRUE(prova->riepilogoFinale.compilato);
        // Every step braked: two axles, and the parking step of the second.
        EXPECT_EQ(prova->TOTPROVEDAFARE, c.quattro ? 4 : 3);
        for (int k = 1; k <= (c.quattro ? 2 : 3); ++k) {
            EXPECT_GT(prova->RISULTATIVEICOLO[static_cast<std::size_t>(k)].FRENOSX, 0) << k;
            EXPECT_GT(prova->RISULTATIVEICOLO[static_cast<std::size_t>(k)].FRENODX, 0) << k;
        }
        EXPECT_EQ(ultimaUscita(), 0);
        if (HasFailure())
            std::printf("%s\n", qPrintable(operatore.testi.join('\n')));
        operatore.suTesto = {};
        operatore.suPulsanti = {};
        veicolo.reset();
        programma.VEICOLOINESAME = VEICOLO{};
        bancoAuto(programma, servizi, *scheda, cartella);
        QFile::remove(cartella + "/azk.dat");
    }
}


TEST_F(ProvaSerbia, InterruptedStepAsksF1OrF4AndF4EndsTheTestWithoutFiles)
{
    // The left sensing roll stops while the parasitic forces are read: "RUOTA SX BLOCCATA"
    // ends the run and "PROVA INTERROTTA" asks. F2 (blank on that row) is an answer that asks
    // again, and shows no chart; F4 answers: the run ends, the form is asked to close and no file is made, even with the
    // optional file asked for. A truck bench with the zero check makes it after F4 too.
    struct Caso {
        const char* nome;
        bool autocarro;
    };
    testutil::writeFile(platform::dataFolder() + "/Tarvisk.ini", "[Impostazione]\r\ngeneraFile=T\r\n");
    for (const Caso& c : {Caso{"car bench", false}, Caso{"truck bench with the zero check", true}}) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.TIPOIMPIANTO = c.autocarro ? QStringLiteral("AUTOCARRO") : QStringLiteral("AUTO");
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 400));
        nuovaSerbia();
        scheda->flagTaraturaZero = c.autocarro;
        operatore.testi.clear();
        operatore.chiusure = 0;
        bool bloccato = false;
        operatore.suTesto = [&](const QString&, const QString& b, const QString&) {
            if (!bloccato && b == QLatin1String("MISURA FORZE PARASSITE")) {
                bloccato = true;
                veicolo->bloccaRullino(1, clk.nowMs());
            }
        };
        int domande = 0;
        qint64 f4 = -1;
        operatore.suPulsanti = [&](const std::array<QString, 4>& d) {
            if (d[0] != QLatin1String("F1 - RIPETI") || !d[1].isEmpty() || d[3] != QLatin1String("F4 - USCITA"))
                return false;
            ++domande;
            operatore.premiTra(200, 2);
            clk.scheduleIn(400, [&] {
                f4 = clk.nowMs();
                operatore.premi(4);
            });
            return true;
        };
        prova->esegui();
        operatore.suTesto = {};
        operatore.suPulsanti = {};
        ASSERT_TRUE(bloccato);
        EXPECT_TRUE(operatore.mostrato("ATTENZIONE|RUOTA SX BLOCCATA|"));
        EXPECT_TRUE(operatore.avvisi.contains(QStringLiteral("PROVA INTERROTTA")));
        EXPECT_EQ(domande, 1);
        ASSERT_GE(f4, 0);
        // F2 only answered: the step charts were not drawn.
        EXPECT_EQ(prova->grafici[static_cast<std::size_t>(TGRAFICOPASSO::graficoFreno1)].tipo, 0);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_FALSE(prova->PROVAATTIVA);
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_GE(operatore.chiusure, 1);
        EXPECT_TRUE(fileRisultato().isEmpty()) << qPrintable(fileRisultato().join(' '));
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
        // The zero check after F4: the weights read, then the brake channels again.
        bool pesiDopo = false;
        for (const benchsim::ReceivedRequest& q : line.requests())
            pesiDopo = pesiDopo || (q.atMs > f4 && q.letter == 'R');
        EXPECT_EQ(operatore.mostrato("VERIFICA TARATURA DI ZERO|ATTENDERE PREGO|"), c.autocarro);
        EXPECT_EQ(pesiDopo, c.autocarro);
        veicolo.reset();
    }
    QFile::remove(platform::dataFolder() + "/Tarvisk.ini");
}

TEST_F(ProvaSerbia, InterruptedRunOfAFourWheelDriveAxleIsRepeatedAsChosen)
{
    // F1 on "PROVA INTERROTTA", then the choice: the right run alone or the whole axle from
    // its left run (one step back); an interrupted left run is repeated without a question.
    const struct {
        int perAsse, scelta;
        bool domanda;
        int perAsseDopo, totDopo;
    } casi[] = {{2, 1, true, 1, 1}, {2, 2, true, 2, 2}, {1, 0, false, 1, 1}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.perAsse * 10 + c.scelta);
        pronta(false, true);
        prova->PROVAPERASSE = c.perAsse;
        prova->PROVATOTINCORSO = c.perAsse;
        prova->step7 = false;
        prova->PROVAPFRATTIVA = false;
        operatore.testi.clear();
        operatore.pulsanti.clear();
        operatore.tasti = {1};
        if (c.domanda)
            operatore.tasti.push_back(c.scelta);
        prova->esitoPasso();
        EXPECT_EQ(operatore.mostrato("ATTENZIONE|SELEZIONA PROVA DA RIPETERE|"), c.domanda);
        EXPECT_TRUE(prova->PROVAPFRATTIVA);
        EXPECT_FALSE(prova->PROVAATTIVA);
        EXPECT_TRUE(prova->FLAG_RIPETI_PROVA);
        EXPECT_EQ(prova->provaSucc, 0);
        EXPECT_EQ(prova->PROVAPERASSE, c.perAsseDopo);
        EXPECT_EQ(prova->PROVATOTINCORSO, c.totDopo);
        EXPECT_EQ(prova->PROVAINCORSO, 1);
        EXPECT_TRUE(operatore.tasti.empty());
    }
}

// ---- outcome and final summary ----

namespace {

QString etichetta(const TETICHETTA& e)
{
    const char* aspetto = e.aspetto == TASPETTO::Superato      ? "ok"
                          : e.aspetto == TASPETTO::NonSuperato ? "KO"
                          : e.aspetto == TASPETTO::NonGiudicato ? "--"
                                                                : "=";
    return QStringLiteral("%1%2 %3")
        .arg(e.visibile ? (*e.visibile ? "+" : "-") : "")
        .arg(e.testo ? *e.testo : QStringLiteral("~"))
        .arg(QLatin1String(aspetto));
}

} // namespace

class EsitoSerbia : public ProvaSerbia {
protected:
    // A two-axle car (or motorcycle) with the parking brake on axle 2: service steps 1 and
    // 2, parking step 3, every figure within its limit; no pedal meter configured.
    void veicoloDueAssi(const char* categoria = "AUTO", int ruote = 4)
    {
        VEICOLO& v = programma.VEICOLOINESAME;
        v = VEICOLO{};
        v.CATEGORIA = QString::fromLatin1(categoria);
        v.NUMASSI = 2;
        v.NRUOTE = static_cast<quint8>(ruote);
        v.FRENOSTAZ = QStringLiteral("2");
        v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
        v.FRENOSERVIZIO = QStringLiteral("PEDALE");
        v.AZIONAMENTOFRENOSTAZ = QStringLiteral("MANO");
        programma.STAZIONAMENTO = true;
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIADISSSERVIZIO = 30;
        programma.SOGLIAEFFFRENOSTAZ = 16;
        programma.SOGLIADISSFRENOSTAZ = 50;
        programma.SOGLIAEFFSOCCORSO = 20;
        programma.SOGLIAASSEPOSTERIORE = 20;
        programma.SOGLIAOVALIZZAZIONE = 20;
        programma.SOGLIAFORZAPEDALE = 500;
        programma.SOGLIAFORZALEVA = programma.SOGLIAFORZASTAZ = 400;
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 0;
        nuovaSerbia();
        prova->SettaggioTESTI();
        TRISULTATIASSETOTALE& R = prova->RISULTATIVEICOLO;
        for (int k = 1; k <= 3; ++k) {
            R[k] = TRISULTATIASSE{};
            R[k].PESOSX = R[k].PESODX = R[k].PESODINSX = R[k].PESODINDX = 2500;
            R[k].FRENOSX = R[k].FRENODX = 1500;
            R[k].PED1 = R[k].PED2 = 300;
        }
        R[3].STAZIONAMENTO = true;
        R[3].FRENOSX = R[3].FRENODX = 900;
    }
    TRIEPILOGOPASSO esito(int passo)
    {
        prova->PROVAINCORSO = passo;
        prova->PROVAPERASSE = 1;
        TAVANZAMENTO a;
        a.NUMASSIESEGUITI = 1;
        a.NUMASSISTAZESEGUITI = 0;
        a.latoDX = programma.VEICOLOINESAME.NRUOTE > 2;
        a.TIPOPEDOMETRO = 0;
        prova->latoDX = a.latoDX;
        return prova->esitoPassoCorrente(a);
    }
};

TEST_F(EsitoSerbia, StepSummary)
{
    // Service step 2 and parking step 3 of a car; no pedal meter, yet the command force
    // is judged. Efficiency (1500 + 1400) x 2 / 10000 = 58 %.
    struct Caso {
        const char* nome;
        int passo;
        int ovalSX, ovalDX, ped;
        const char* soccorso;
        const char* valore;   // the caption of the summary's line under test
        const char* riga;
        bool esito;
    };
    const Caso casi[] = {
        {"efficiency against its limit", 2, 0, 0, 300, "NESSUNO", "+58(50) ok", "EFFICIENZA_SERV", true},
        {"ovality at the limit passes", 2, 20, 20, 300, "NESSUNO", "+20 ok", "OVALIZZAZIONE_DX", true},
        {"one percent more fails", 2, 20, 21, 300, "NESSUNO", "+21 KO", "OVALIZZAZIONE_DX", false},
        {"command force of 9 N fails", 2, 0, 0, 9, "NESSUNO", "+9 KO", "SFORZO1", false},
        {"command force of 10 N passes", 2, 0, 0, 10, "NESSUNO", "+10 ok", "SFORZO1", true},
        {"parking brake as the secondary brake: both limits", 3, 0, 0, 300, "STAZIONAMENTO", "+18(16) / (20.0) KO",
         "EFFICIENZA_STAZ", false},
        {"parking brake alone", 3, 0, 0, 300, "NESSUNO", "+18(16) ok", "EFFICIENZA_STAZ", true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        veicoloDueAssi();
        programma.VEICOLOINESAME.FRENOSOCCORSO = QString::fromLatin1(c.soccorso);
        TRISULTATIASSETOTALE& R = prova->RISULTATIVEICOLO;
        R[2].FRENOSX = R[2].FRENODX = 1400;
        R[2].OVALIZZAZIONESX = c.ovalSX;
        R[2].OVALIZZAZIONEDX = c.ovalDX;
        R[2].PED1 = R[2].PED2 = c.ped;
        const TRIEPILOGOPASSO r = esito(c.passo);
        const std::map<QString, const TETICHETTA*> righe{{"EFFICIENZA_SERV", &r.EFFICIENZA_SERV},
                                                         {"OVALIZZAZIONE_DX", &r.OVALIZZAZIONE_DX},
                                                         {"SFORZO1", &r.SFORZO1},
                                                         {"EFFICIENZA_STAZ", &r.EFFICIENZA_STAZ}};
        EXPECT_EQ(etichetta(*righe.at(QString::fromLatin1(c.riga))), QString::fromLatin1(c.valore));
        EXPECT_EQ(r.esito, c.esito);
    }
}

TEST_F(EsitoSerbia, RearAxleLineOfAMotorcycleByItsRegistration)
{
    struct Caso {
        const char* nome;
        QDate immatricolazione;
        const char* riga;
    };
    const Caso casi[] = {
        {"registered 31/12/2011: no rear-axle line", QDate(2011, 12, 31), "-~ ="},
        {"registered 01/01/2012: judged", QDate(2012, 1, 1), "+15(20) KO"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        veicoloDueAssi("MOTO", 2);
        programma.VEICOLOINESAME.DATAPRIMAIMM = QDate(1899, 12, 30).daysTo(c.immatricolazione);
        TRISULTATIASSETOTALE& R = prova->RISULTATIVEICOLO;
        for (int k = 1; k <= 2; ++k)
            R[k].FRENODX = R[k].PESODX = R[k].PESODINDX = 0;
        R[1].FRENOSX = 4500;
        R[2].FRENOSX = 750;   // rear 750 over 5000
        const TRIEPILOGOPASSO r = esito(2);
        EXPECT_EQ(etichetta(r.EFFICIENZA_SOCCORSO), QString::fromLatin1(c.riga));
    }
}

TEST_F(EsitoSerbia, FinalCarSummaryJudgesTheOvality)
{
    struct Caso {
        const char* nome;
        int ruote;
        int oval1, oval2;   // left of row 1, right of row 2
        const char* dx2;
        bool esito;
    };
    const Caso casi[] = {
        {"at the limit", 4, 20, 20, "20", true},
        {"one percent more", 4, 20, 21, "21", false},
        {"a motorcycle has no right cells", 2, 5, 30, "", true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        veicoloDueAssi(c.ruote == 2 ? "MOTO" : "AUTO", c.ruote);
        programma.STAZIONAMENTO = false;
        programma.EFFTOTSERVIZIO = 60;
        TRISULTATIASSETOTALE& R = prova->RISULTATIVEICOLO;
        if (c.ruote == 2)
            for (int k = 1; k <= 2; ++k)
                R[k].FRENODX = R[k].PESODX = R[k].PESODINDX = 0;
        R[1].OVALIZZAZIONESX = c.oval1;
        R[2].OVALIZZAZIONEDX = c.oval2;
        prova->VISUALIZZA_RIEPILOGO_FINALE();
        const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
        EXPECT_TRUE(f.colonnaOvalizzazione);
        EXPECT_EQ(f.OVAL_SX1.testo, QString::number(c.oval1));
        EXPECT_EQ(f.OVAL_SX1.giudizio, TGIUDIZIO::Superato);
        EXPECT_EQ(f.OVAL_DX2.testo, QString::fromLatin1(c.dx2));
        if (f.OVAL_DX2.vuota()) {
            EXPECT_EQ(f.OVAL_DX2.giudizio, TGIUDIZIO::NonGiudicato);
        }
        EXPECT_EQ(f.esito, c.esito);
        EXPECT_EQ(f.ESITOFINALE.testo, c.esito ? "TEST POSITIVO" : "TEST NEGATIVO");
        // The command forces are shown with no pedal meter configured.
        EXPECT_TRUE(f.PED1.visibile);
        EXPECT_EQ(f.PED1.testo, "300");
    }
}

TEST_F(FormSerbia, FinalSummaryShowsTheOvalityColumn)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    TRIEPILOGOFINALE r;
    r.compilato = true;
    r.colonnaOvalizzazione = true;
    r.OVAL_SX1 = {QStringLiteral("21"), true, TGIUDIZIO::NonSuperato};
    form.mostraRiepilogoFinale(r, cartella);
    EXPECT_FALSE(form.LABOVAL->isHidden());
    EXPECT_EQ(form.OVAL_SX1->text(), "21");
    // The value columns narrow to keep the ovality inside the table.
    EXPECT_LE(form.EFF_DX1->geometry().right(), form.OVAL_SX1->geometry().left());
    EXPECT_LE(form.OVAL_DX1->geometry().right(), form.RIEPILOGOAUTO->width());
    // Without the column (the base edition's summary) the cells are hidden.
    r.colonnaOvalizzazione = false;
    form.mostraRiepilogoFinale(r, cartella);
    EXPECT_TRUE(form.LABOVAL->isHidden());
    EXPECT_TRUE(form.OVAL_SX1->isHidden());
}

// F4 during the lock run or the braking of a whole test: the motors' stop is on the wire
// within a second of the key (the lock values still stay on the screen for 2 s).
TEST_F(ProvaSerbia, F4InTheLockRunOrTheBrakingStopsTheMotorsAtOnce)
{
    const QStringList fasi = {"FRENARE GRADUALMENTE FINO AL BLOCCAGGIO DEI RULLI", "FRENARE GRADUALMENTE"};
    for (const QString& fase : fasi) {
        SCOPED_TRACE(fase.toStdString());
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        auto2Assi(5000);
        nuovaSerbia();
        qint64 quando = -1;
        operatore.suAvviso = [&](const QString& t) {
            if (t != fase || quando >= 0)
                return;
            quando = 0;
            clk.scheduleIn(500, [&] {
                quando = clk.nowMs();
                operatore.premi(4);
            });
        };
        prova->esegui();
        operatore.suAvviso = {};
        ASSERT_GT(quando, 0);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        const std::optional<qint64> stop = fermataSulFilo(line, quando);
        ASSERT_TRUE(stop.has_value());
        EXPECT_LT(*stop - quando, 1000);
        EXPECT_FALSE(avvioSulFilo(line, quando));
        EXPECT_EQ(ultimaUscita() & kBitMotori, 0);
        veicolo.reset();
        line.clearRequests();
    }
}

// A braking whose curve fills: the step's counter stays at the curve's last sample, which
// every later cycle rewrites, up to the cycle that ends the run.
TEST_F(ProvaSerbia, ABrakingThatFillsItsCurveRewritesTheLastSample)
{
    ASSERT_TRUE(motoriAvviati(false, false));
    ASSERT_TRUE(prova->letturaVelocitaVuoto());
    prova->iniziomem = clk.nowMs();
    prova->lettureFreno.impostaIndiciLetture(1, CAMPIONIPERSERIE - 5);
    EXPECT_TRUE(prova->frenata());
    const TLETTUREFRENO& l = prova->lettureFreno;
    EXPECT_EQ(l.indiciLetture(1), CAMPIONIPERSERIE);
    // The last sample is the stopping cycle's, 30 s into the measurement.
    EXPECT_GT(l.valore(1, 5, CAMPIONIPERSERIE), 29900);
    EXPECT_LE(l.valore(1, 5, CAMPIONIPERSERIE), prova->RISULTATIVEICOLO[1].TEMPOFRENATASX);
    EXPECT_LT(l.valore(1, 5, CAMPIONIPERSERIE - 1), 1000);
    EXPECT_EQ(ultimaUscita(), 0);
    veicolo.reset();
}

// ---- braking time limits ----

TEST_F(ProvaSerbia, BrakingTimeLimitsByBenchAndDrive)
{
    // Nobody brakes: the run ends on its time limit, on a car bench 30 s after the
    // measurement began, on a truck bench 30 s after the call, or, for the left run of a
    // four-wheel-drive axle on a truck bench, never (Esc after 45 s). The countdown on
    // screen counts the first entry's 20 s from the measurement's start, below 0 once they
    // have passed.
    struct Caso {
        const char* nome;
        bool autocarro, quattro;
        bool fermata;            // the run ended on a stop rule
        qint64 durata;           // ms from the call
        const char* avviso;
        bool tempoSX, tempoDX;   // braking times recorded
        qint64 misuraPrimaMs = 0;  // the measurement began this long before the call
    };
    const Caso casi[] = {
        {"car", false, false, true, 30000, "RAGGIUNTO TEMPO MASSIMO", true, true},
        // A long ovality hold before the braking leaves it the rest of the 30 s.
        {"car, measurement begun 25 s before", false, false, true, 5000, "RAGGIUNTO TEMPO MASSIMO", true, true,
         25000},
        {"four-wheel-drive car, left run", false, true, true, 30000, "RAGGIUNTO TEMPO MASSIMO", true, false},
        {"four-wheel-drive car, left run, measurement begun 10 s before", false, true, true, 20000,
         "RAGGIUNTO TEMPO MASSIMO", true, false, 10000},
        {"truck", true, false, true, 30000, "FUORI TEMPO MASSIMO", false, false},
        // A truck bench counts its 30 s from the call.
        {"truck, measurement begun 25 s before", true, false, true, 30000, "FUORI TEMPO MASSIMO", false, false,
         25000},
        {"four-wheel-drive truck, left run", true, true, false, 45000, "", false, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(motoriAvviati(c.autocarro, c.quattro));
        ASSERT_TRUE(prova->letturaVelocitaVuoto());
        prova->iniziomem = clk.nowMs() - c.misuraPrimaMs;
        operatore.avvisi.clear();
        operatore.secondiNelTempo.clear();
        const qint64 t0 = clk.nowMs();
        const auto esc = clk.scheduleIn(45000, [this] { prova->ESC(); });
        const bool fermata = prova->frenata();
        clk.cancel(esc);
        EXPECT_EQ(fermata, c.fermata);
        // With no braking each cycle also clears the countdown to "0 s"; every other text
        // is the seconds left.
        QStringList contati;
        for (const auto& [testo, ms] : operatore.secondiNelTempo) {
            if (testo == QLatin1String("0 s"))
                continue;
            SCOPED_TRACE(testing::Message() << testo.toStdString() << " at " << ms - t0 << " ms");
            EXPECT_EQ(testo, QString::number(20 - (ms - prova->iniziomem) / 1000) + " s");
            if (contati.isEmpty() || contati.last() != testo)
                contati << testo;
        }
        ASSERT_FALSE(contati.isEmpty());
        EXPECT_EQ(contati.first(), QString::number(20 - c.misuraPrimaMs / 1000) + " s");
        // The last cycle: the one just past the limit, or the one just before Esc.
        const qint64 ultimoCiclo = c.misuraPrimaMs + (c.fermata ? c.durata + 1 : c.durata - 1);
        EXPECT_EQ(contati.last(), QString::number(20 - ultimoCiclo / 1000) + " s");
        EXPECT_NEAR(double(clk.nowMs() - t0), double(c.durata), 300);
        if (*c.avviso) {
            EXPECT_EQ(operatore.avvisi.value(operatore.avvisi.size() - 1), QString::fromLatin1(c.avviso));
        }
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].TEMPOFRENATASX > 0, c.tempoSX);
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].TEMPOFRENATADX > 0, c.tempoDX);
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
        prova->RISULTATIVEICOLO[1] = TRISULTATIASSE{};
    }
}

// The cycle that stops a lock run or a braking run still reads the bench: after the motors'
// stop on the wire the board gets one more reading request before the run returns. The
// base edition's braking returns at its stop without it.
TEST_F(ProvaSerbia, TheStoppingCycleStillReadsTheBench)
{
    struct Caso {
        const char* nome;
        bool bloccaggio;   // the lock run (else the braking)
        bool base;         // the base edition's run
        const char* avviso;
        int letture;       // reading requests after the stop
    };
    const Caso casi[] = {{"lock run", true, false, "FUORI TEMPO MASSIMO", 1},
                         {"braking", false, false, "RAGGIUNTO TEMPO MASSIMO", 1},
                         {"base edition's braking", false, true, "FUORI TEMPO MASSIMO", 0}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        if (c.base) {
            pronta(false, false);
            nuovaProva();
            collega();
            prova->SettaggioTESTI();
            prova->PROVAATTIVA = true;
            ASSERT_TRUE(prova->partenzaMotori(1));
        } else {
            ASSERT_TRUE(motoriAvviati(false, false));
        }
        if (!c.bloccaggio) {
            ASSERT_TRUE(prova->letturaVelocitaVuoto());
            prova->iniziomem = clk.nowMs();
        }
        operatore.avvisi.clear();
        line.clearRequests();
        EXPECT_TRUE(c.bloccaggio ? serbia->frenataMax(1) : prova->frenata());
        EXPECT_EQ(operatore.avvisi.value(operatore.avvisi.size() - 1), QString::fromLatin1(c.avviso));
        qsizetype arresto = -1;
        for (qsizetype i = 0; i < line.requests().size(); ++i)
            if (line.requests()[i].letter == 'O')
                arresto = i;
        ASSERT_GE(arresto, 0);
        int letture = 0;
        for (qsizetype i = arresto + 1; i < line.requests().size(); ++i)
            letture += line.requests()[i].letter == 'X';
        EXPECT_EQ(letture, c.letture);
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}

TEST_F(ProvaSerbia, TheBoardsStopReportAloneEndsOnlyTheBaseBraking)
{
    // The board reports a stop 2 s into the braking while both wheels still roll: the base
    // braking takes it for a slip; the Serbian one goes on to its time limit.
    struct Caso {
        const char* nome;
        bool serbia;
        qint64 durata;   // ms from the call
        const char* avviso;
    };
    const Caso casi[] = {{"base", false, 2000, "RAGGIUNTO SLITTAMENTO"},
                         {"Serbian", true, 30000, "RAGGIUNTO TEMPO MASSIMO"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        pronta(false, false);
        if (!c.serbia) {
            prova = std::make_unique<TPROVARULLIBASE>(programma, servizi, operatore);
            prova->pedalometroClient = nullptr;
            operatore.prova = prova.get();
            prova->PROVAPFRATTIVA = prova->PROVAATTIVA = true;
            prova->SettaggioTESTI();
        }
        ASSERT_TRUE(prova->partenzaMotori(1));
        ASSERT_TRUE(prova->letturaVelocitaVuoto());
        prova->iniziomem = clk.nowMs();
        operatore.avvisi.clear();
        const qint64 t0 = clk.nowMs();
        clk.scheduleIn(2000, [this] { scheda->RICEVUTOSTOP = true; });
        const auto esc = clk.scheduleIn(45000, [this] { prova->ESC(); });
        EXPECT_TRUE(prova->frenata());
        clk.cancel(esc);
        EXPECT_NEAR(double(clk.nowMs() - t0), double(c.durata), 300);
        EXPECT_EQ(operatore.avvisi.value(operatore.avvisi.size() - 1), QString::fromLatin1(c.avviso));
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}

// ---- the largest line pressure of the start-up ----

TEST_F(ProvaSerbia, MixedBrakeReadsBothCircuitsOfItsOneSensor)
{
    // One sensor: the first circuit (92) at 300 kPa, the second (91) at 700 kPa. A mixed
    // brake counts the second circuit and shows both; an air brake counts the first only.
    benchsim::PressureSensor sensori;
    sensori.setValue("92", 300);
    sensori.setValue("91", 700);
    benchsim::InProcessLine lineaSensori(QStringLiteral("COM7"), sensori);
    struct Caso {
        const char* impianto;
        double massimo;
        const char* riga;
    };
    const Caso casi[] = {
        {"MISTO", 700, "PRESSIONE [kPa]|SX: 300 - DX: 700|MAX: 700"},
        {"PNEUMATICO", 300, "PRESSIONE [kPa]|P: 300|MAX: 300"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.impianto);
        programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = QString::fromLatin1(c.impianto);
        programma.VEICOLOINESAME.PRESSIONEDISTRIBUTORE = 250;
        servizi.CONFIGURAZIONE.PORTAPRESSSX = QStringLiteral("COM7");
        nuovaSerbia();
        prova->PROVAPFRATTIVA = true;
        prova->PressSX = std::make_unique<TConnectPressureSensor>();
        sensori.play({{"92", 300}, {"91", 700}, {"92", 300}, {"91", 700}}, 100);
        prova->verificaPressioneMassima();
        EXPECT_TRUE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(programma.pressioneMaxCircuito, c.massimo);
        EXPECT_EQ(programma.maxPressione, 250);   // capped at the reference
        EXPECT_TRUE(operatore.mostrato(QString::fromLatin1(c.riga)));
        prova->PressSX.reset();
    }
}

TEST_F(ProvaSerbia, ALinePressureBelowTheReferenceAsksForTheBrakeAgain)
{
    // The reference is the distributor's pressure, at most 650 kPa; a largest pressure
    // below it asks for the brake again (the driver then reaches 700 kPa).
    benchsim::PressureSensor sensori;
    benchsim::InProcessLine lineaSensori(QStringLiteral("COM7"), sensori);
    struct Caso {
        double distributore;
        int misurata;
        bool richiesta;
    };
    const Caso casi[] = {{700, 640, true}, {700, 650, false}, {600, 600, false}, {600, 590, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(QStringLiteral("%1 kPa, %2 measured").arg(c.distributore).arg(c.misurata).toStdString());
        programma.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
        programma.VEICOLOINESAME.PRESSIONEDISTRIBUTORE = c.distributore;
        servizi.CONFIGURAZIONE.PORTAPRESSSX = QStringLiteral("COM7");
        nuovaSerbia();
        prova->PROVAPFRATTIVA = true;
        prova->PressSX = std::make_unique<TConnectPressureSensor>();
        int richieste = 0;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString& t) {
            if (a == QLatin1String("ATTENZIONE") && b == QLatin1String("PRESSIONE MAX < PRESSIONE DI RIFERIMENTO")
                && t == QLatin1String("AZIONARE IL FRENO")) {
                ++richieste;
                sensori.play({{"92", 700}}, 100);
            }
        };
        sensori.play({{"92", c.misurata}, {"92", c.misurata}}, 100);
        prova->verificaPressioneMassima();
        EXPECT_TRUE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(richieste, c.richiesta ? 1 : 0);
        const double massimo = c.richiesta ? 700 : c.misurata;
        EXPECT_EQ(programma.pressioneMaxCircuito, massimo);
        EXPECT_EQ(programma.maxPressione, std::min(massimo, c.distributore));
        operatore.suTesto = {};
        prova->PressSX.reset();
    }
}

TEST_F(FormSerbia, OvalityPanelShowsTheBandAndTheHeldSides)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    form.impostaFondoScala(7000);
    struct Caso {
        bool sinistro, destro;
        const char* didascalia;
    } casi[] = {{true, true, "FRENO SX"}, {true, false, "FRENO"}, {false, true, "FRENO SX"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.didascalia);
        form.impostaOvalizzazione(1800, 2750, c.sinistro, c.destro, QString::fromLatin1(c.didascalia));
        form.mostraOvalizzazione(c.sinistro ? std::optional<double>(2000.4) : std::nullopt,
                                 c.destro ? std::optional<double>(-3) : std::nullopt, 120, 0, "17 s", 3);
        EXPECT_EQ(form.quadranteOVAL->inizioBanda(), 1800);
        EXPECT_EQ(form.quadranteOVAL->fineBanda(), 2750);
        EXPECT_EQ(form.quadranteOVAL->fondoScala(), 7000);
        EXPECT_EQ(form.quadranteOVAL->valoreSX().has_value(), c.sinistro);
        EXPECT_EQ(!form.labelOvaFrenoSX->isHidden(), c.sinistro);
        EXPECT_EQ(!form.ovalFrenoDxTrack->isHidden(), c.destro);
        EXPECT_EQ(form.labelOvaFrenoSX->text(), QString::fromLatin1(c.didascalia));
        if (c.sinistro) {
            EXPECT_EQ(form.valoreOvaFrenoSX->text(), "2000");
        }
        if (c.destro) {
            EXPECT_EQ(form.valoreOvaFrenoDX->text(), "0");   // a negative force reads 0
        }
        EXPECT_EQ(form.ovalFrenoSxTrack->value(), 120);
        EXPECT_EQ(form.lbsecondiovalizzazione->text(), "17 s");
        EXPECT_EQ(form.cronometro->text(), "3");
    }
}

// A truck axle on air brakes: the left lock run keeps the line pressure of its lock force,
// the right run (a weaker right brake) reaches it. A bench of the first result layout
// (TIPOPFR 1) stops the run there; any other goes on braking. Each cycle at that pressure is
// traced.
class ProvaSerbiaTipoPfr : public ProvaSerbia, public ::testing::WithParamInterface<int> {
protected:
    // The axle (1500 kg a side, 2 kPa a newton), its pedals (the right brake half as strong)
    // and the line-pressure sensor on COM7, read by the test's own port.
    void asseAriaConSensore(int tipoPfr)
    {
        camion4wdAria(false);
        programma.TIPOPFR = tipoPfr;
        programma.FLAGDEBUG = true;
        QFile::remove(cartella + "/error.log");
        sensori.setScenario(&line.scenario());
        sensori.startReadings(20);
        lineaSensori = std::make_unique<benchsim::InProcessLine>(QStringLiteral("COM7"), sensori);
        nuovaSerbia();
        collega();
        benchsim::VeicoloConfig c;
        c.assi = {{1500, 1500}};
        c.kPaPerN = 2;
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arriva();
        benchsim::PedaleSim sinistra, destra;
        sinistra.pedaleN = destra.pedaleN = benchsim::Curve{{0, 0}, {3000, 0}, {13000, 400}};
        sinistra.kgPerKPa = destra.kgPerKPa = 2.5;
        destra.destro = 0.5;
        veicolo->pedale(1, {sinistra, destra});
        clk.advance(2000);
        prova->SettaggioTESTI();
        prova->PROVAATTIVA = true;
        prova->PressSX = std::make_unique<TConnectPressureSensor>();
        ASSERT_TRUE(prova->PressSX->OpenPort(QStringLiteral("COM7"), 57600));
    }
    void fineSensore()
    {
        sensori.stopReadings();
        prova->PressSX.reset();
    }

    benchsim::PressureSensor sensori;
    std::unique_ptr<benchsim::InProcessLine> lineaSensori;
};

INSTANTIATE_TEST_SUITE_P(TipoPfr, ProvaSerbiaTipoPfr, ::testing::Values(1, 0));

TEST_P(ProvaSerbiaTipoPfr, AirBrakedFourWheelDriveLockRunsFollowThePressure)
{
    const int tipoPfr = GetParam();
    ASSERT_NO_FATAL_FAILURE(asseAriaConSensore(tipoPfr));
    ASSERT_TRUE(prova->partenzaMotori(1));
    EXPECT_TRUE(serbia->frenataMax(1));
    // The slip stops the run near the lock at 0.8 x 1500 kg: below (1200 / 2.5 + 40) kPa.
    EXPECT_GT(prova->maxPressSX, 400);
    EXPECT_LT(prova->maxPressSX, 520);
    EXPECT_EQ(prova->press4wd, prova->maxPressSX);
    EXPECT_EQ(righe("error.log", "RAGGIUNTA PRESSIONE LATO SX"), 0);
    ASSERT_TRUE(prova->partenzaMotori(2));
    operatore.avvisi.clear();
    const bool fermata = serbia->frenataMax(2);
    const int tracciate = righe("error.log", "RAGGIUNTA PRESSIONE LATO SX");
    if (tipoPfr == 1) {
        EXPECT_TRUE(fermata);
        EXPECT_TRUE(operatore.avvisi.contains("RAGGIUNTA PRESSIONE LATO SX"));
        // The cycle that reached it, and the stop.
        EXPECT_EQ(tracciate, 2);
        // The right wheel did not lock: half the force at the same pressure.
        EXPECT_LT(serbia->maxFrenataDX, 0.6 * serbia->maxFrenataSX);
    } else {
        // The run goes on past that pressure (here until the left wheel, braked by the
        // same line, stops its roller).
        EXPECT_FALSE(operatore.avvisi.contains("RAGGIUNTA PRESSIONE LATO SX"));
        EXPECT_GT(tracciate, 1) << "every cycle at the left half's pressure";
    }
    // The threshold served the lock run only: the service runs judge their own.
    EXPECT_FALSE(prova->sogliaPressione);
    EXPECT_EQ(ultimaUscita(), 0);
    fineSensore();
}

// The service runs of the same axle: each cycle of the right run at the left run's line
// pressure is traced too; a bench of the first result layout stops the run there.
TEST_P(ProvaSerbiaTipoPfr, AirBrakedFourWheelDriveServiceRunsTraceThePressure)
{
    const int tipoPfr = GetParam();
    ASSERT_NO_FATAL_FAILURE(asseAriaConSensore(tipoPfr));
    for (int lato = 1; lato <= 2; ++lato) {
        SCOPED_TRACE(lato);
        prova->PROVAPERASSE = lato;
        ASSERT_TRUE(prova->partenzaMotori(lato));
        ASSERT_TRUE(prova->letturaVelocitaVuoto());
        prova->iniziomem = clk.nowMs();
        operatore.avvisi.clear();
        const bool fermata = prova->frenata();
        const int tracciate = righe("error.log", "RAGGIUNTA PRESSIONE LATO SX");
        if (lato == 1) {
            EXPECT_TRUE(fermata);
            EXPECT_GT(prova->press4wd, 400);
            EXPECT_EQ(tracciate, 0);
        } else if (tipoPfr == 1) {
            EXPECT_TRUE(fermata);
            EXPECT_TRUE(operatore.avvisi.contains("RAGGIUNTA PRESSIONE LATO SX"));
            // The cycle that reached it, and the stop.
            EXPECT_EQ(tracciate, 2);
        } else {
            EXPECT_FALSE(operatore.avvisi.contains("RAGGIUNTA PRESSIONE LATO SX"));
            EXPECT_GT(tracciate, 1) << "every cycle at the left run's pressure";
        }
        EXPECT_EQ(ultimaUscita(), 0);
        prova->PROVAPFRATTIVA = true;
    }
    fineSensore();
}

TEST_F(ProvaSerbia, ParkingRunsOfAnAirBrakedFourWheelDriveTruckBrakeUntilTheirWheelSlips)
{
    // The service run of the axle stopped its right half at the line pressure of the left
    // one; each run of the parking step that follows on the same axle brakes until its own
    // wheel slips: neither that threshold nor the line pressure ends it.
    camion4wdAria(true);
    programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("1");
    nuovaSerbia();
    collega();
    asse(500);
    benchsim::PedaleSim leva;
    leva.pedaleN = benchsim::Curve{{0, 0}, {3000, 0}, {13000, 800}};
    veicolo->pedale(1, {leva});
    clk.advance(2000);
    prova->SettaggioTESTI();
    ASSERT_TRUE(prova->piano.passoStazionamento(2));
    prova->PROVAINCORSO = 2;
    prova->sogliaPressione = true;
    for (int lato = 1; lato <= 2; ++lato) {
        SCOPED_TRACE(lato);
        prova->PROVAPERASSE = lato;
        prova->PROVATOTINCORSO = 2 + lato;
        prova->PROVAATTIVA = false;
        prova->preparazionePasso();
        ASSERT_TRUE(prova->partenzaMotori(lato));
        operatore.avvisi.clear();
        EXPECT_TRUE(prova->frenata());
        EXPECT_FALSE(operatore.avvisi.contains("RAGGIUNTA PRESSIONE LATO SX"));
        EXPECT_TRUE(operatore.avvisi.contains("RAGGIUNTO SLITTAMENTO"));
        EXPECT_GT(lato == 1 ? prova->maxFrenoSX : prova->maxFrenoDX, 300 * 9.81);
        EXPECT_EQ(ultimaUscita(), 0);
    }
}

TEST_F(ProvaSerbia, IdleSpeedEndsWhenTheStepStopsBeingActive)
{
    // F3 clears the step's activity, Esc the run's: the idle-speed reading ends at once
    // without a speed; otherwise it takes the speeds after 2 s. The phase writes nothing
    // in the program log.
    enum class Tasto { Nessuno, F3, Esc };
    for (const Tasto tasto : {Tasto::Nessuno, Tasto::F3, Tasto::Esc}) {
        SCOPED_TRACE(static_cast<int>(tasto));
        pronta(false, false);
        const auto evento = clk.scheduleIn(500, [this, tasto] {
            if (tasto == Tasto::F3)
                prova->PROVAATTIVA = false;
            else
                prova->ESC();
        });
        if (tasto == Tasto::Nessuno)
            clk.cancel(evento);
        prova->velRullinoSxVuoto = prova->velRullinoDxVuoto = -1;
        const qint64 t0 = clk.nowMs();
        const bool presa = tasto == Tasto::Nessuno;
        EXPECT_EQ(prova->letturaVelocitaVuoto(), presa);
        EXPECT_NEAR(double(clk.nowMs() - t0), presa ? 2000 : 500, 100);
        EXPECT_EQ(prova->velRullinoSxVuoto != -1, presa);
        EXPECT_FALSE(log("TARVISK.LOG").contains("Velocita Vuoto"));
        veicolo.reset();
    }
}

namespace {

// The pedal-meter reading of the braking phases, reached from a test.
class SerbiaPedale : public TPROVARULLISERBIA {
public:
    using TPROVARULLISERBIA::TPROVARULLISERBIA;
    using TPROVARULLIBASE::letturaPedalometro;
    using TPROVARULLIBASE::usaCanale1;
};

} // namespace

TEST_F(ProvaSerbia, SecondPedalChannelWithUsaCanale1)
{
    // USACANALE1.PSW in the program folder: a car's second channel reads 0, a
    // motorcycle's is read; without the marker both are read.
    struct Caso {
        const char* nome;
        const char* categoria;
        const char* comando;
        bool marcatore;
        double pedalometro, pedalometro2;
    };
    const Caso casi[] = {
        {"car with the marker", "AUTO", "PEDALE", true, 100, 0},
        {"car without it", "AUTO", "PEDALE", false, 300, 0},
        {"motorcycle with levers and the marker", "MOTO", "LEVA1_LEVA2", true, 100, 300},
        {"motorcycle braked with the pedal and the marker", "MOTO", "PEDALE", true, 300, 0},
    };
    TconnectPed pedometro;
    pedometro.ped1 = 100;
    pedometro.ped2 = 300;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        programma.VEICOLOINESAME.CATEGORIA = QString::fromLatin1(c.categoria);
        programma.VEICOLOINESAME.FRENOSERVIZIO = QString::fromLatin1(c.comando);
        if (c.marcatore)
            testutil::writeFile(cartella + "/USACANALE1.PSW", "");
        else
            QFile::remove(cartella + "/USACANALE1.PSW");
        SerbiaPedale p(programma, registro, operatore);
        p.pedalometroClient = &pedometro;
        EXPECT_EQ(p.usaCanale1(), c.marcatore);
        p.letturaPedalometro(p.usaCanale1());
        EXPECT_EQ(p.pedalometro, c.pedalometro);
        EXPECT_EQ(p.pedalometro2, c.pedalometro2);
    }
    QFile::remove(cartella + "/USACANALE1.PSW");
}

// The command-force traces of the braking, the pedal meter on its own line reading the
// driver's pedal as he brakes each run to the lock. With the debug option, pedalometro.log
// gets every rise of the command-force maximum in a cycle where a side's force rises
// ("SX maxped: ", "DX maxped: "; of a four-wheel-drive axle only the right run's) and
// pedalometro_l.log every rise while a four-wheel-drive run records ("SX maxped: " left,
// "dX maxped: " right); PEDALOMETRO.log gets the four-wheel-drive comparison of every
// cycle, with the option or without: the left run's kept force, then the right run's force
// against it.
TEST_F(ProvaSerbia, PedalMeterTracesOfTheBraking)
{
    struct Caso {
        const char* nome;
        bool quattro, debug;
    };
    const Caso casi[] = {
        {"two-wheel drive, debug option", false, true},
        {"two-wheel drive, no debug option", false, false},
        {"four-wheel drive, debug option", true, true},
        {"four-wheel drive, no debug option", true, false},
    };
    const QStringList tracce{"pedalometro.log", "pedalometro_l.log", "PEDALOMETRO.log", "Freno.log"};
    // The lines of a trace without their time stamps.
    const auto righeTraccia = [this](const QString& nome) {
        QStringList r;
        for (const QString& riga : QString::fromLatin1(testutil::readFile(cartella + "/" + nome)).split('\n'))
            if (!riga.trimmed().isEmpty())
                r << riga.section(QStringLiteral("; "), 1).trimmed();
        return r;
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        for (const QString& t : tracce)
            QFile::remove(cartella + "/" + t);
        pronta(false, c.quattro);
        programma.FLAGDEBUG = c.debug;
        registro.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
        PedalometroCom6 pedalometro(line.scenario());
        ASSERT_TRUE(pedalometro.client.FCommPortDriverPed->isOpen());
        prova->pedalometroClient = &pedalometro.client;
        benchsim::PedaleSim p;
        p.pedaleN = rampa(kInizioFrenata, 400, 4000);
        veicolo->pedale(1, {p, p});
        double ped4wd = -1;
        for (int lato = 1; lato <= (c.quattro ? 2 : 1); ++lato) {
            prova->PROVAPERASSE = lato;
            ASSERT_TRUE(prova->partenzaMotori(lato));
            ASSERT_TRUE(prova->letturaVelocitaVuoto());
            prova->iniziomem = clk.nowMs();
            ASSERT_TRUE(prova->frenata());
            if (lato == 1)
                ped4wd = prova->corsa.ped4wd;
        }
        pedalometro.meter.stopReadings();
        const double maxPed = prova->corsa.maxPed;
        EXPECT_GT(maxPed, 100);

        const QStringList max = righeTraccia(QStringLiteral("pedalometro.log"));
        const QStringList max4wd = righeTraccia(QStringLiteral("pedalometro_l.log"));
        const QStringList verifica = righeTraccia(QStringLiteral("PEDALOMETRO.log"));
        const QRegularExpression rigaMax(QStringLiteral("^(SX|DX|dX) maxped: (\\d+)$"));
        // One line a braking cycle with the board's two forces, with the debug option only.
        const QStringList freno = righeTraccia(QStringLiteral("Freno.log"));
        EXPECT_EQ(freno.isEmpty(), !c.debug);
        const QRegularExpression rigaFreno(QStringLiteral("^Freno SX: -?\\d+- Freno DX: -?\\d+$"));
        for (const QString& r : freno)
            EXPECT_TRUE(rigaFreno.match(r).hasMatch()) << r.toStdString();
        // Each trace line of a rise names the new maximum; the last one the run's.
        const auto ultimoMassimo = [&](const QStringList& righe, const QString& lato) {
            double v = -1;
            for (const QString& r : righe) {
                const QRegularExpressionMatch m = rigaMax.match(r);
                EXPECT_TRUE(m.hasMatch()) << r.toStdString();
                if (m.captured(1) == lato)
                    v = m.captured(2).toDouble();
            }
            return v;
        };
        if (!c.quattro) {
            EXPECT_TRUE(max4wd.isEmpty());
            EXPECT_TRUE(verifica.isEmpty());
            if (c.debug) {
                ASSERT_FALSE(max.isEmpty());
                EXPECT_EQ(ultimoMassimo(max, QStringLiteral("SX")), maxPed);
            } else {
                EXPECT_TRUE(max.isEmpty());
            }
        } else {
            EXPECT_GT(ped4wd, 100);
            EXPECT_EQ(max.filter(QStringLiteral("SX maxped")).size(), 0);
            if (!c.debug) {
                EXPECT_TRUE(max.isEmpty());
            }
            if (c.debug) {
                ASSERT_FALSE(max4wd.isEmpty());
                EXPECT_EQ(ultimoMassimo(max4wd, QStringLiteral("SX")), ped4wd);
                EXPECT_EQ(ultimoMassimo(max4wd, QStringLiteral("dX")), maxPed);
                EXPECT_EQ(max4wd.filter(QStringLiteral("DX maxped")).size(), 0);
            } else {
                EXPECT_TRUE(max4wd.isEmpty());
            }
            // The left run's lines, then the right run's, every one against the left force.
            const QStringList memorizza = verifica.filter(QStringLiteral("MEMORIZZAZIONE"));
            const QStringList confronto = verifica.filter(QStringLiteral("VERIFICA"));
            ASSERT_FALSE(memorizza.isEmpty());
            ASSERT_FALSE(confronto.isEmpty());
            EXPECT_EQ(memorizza.size() + confronto.size(), verifica.size());
            EXPECT_EQ(verifica.indexOf(confronto.first()), memorizza.size());
            // Each left line keeps the maximum as the cycle found it (the cycle's own rise
            // comes after it): the last one is the left run's force, or one cycle short of it.
            const QRegularExpression rigaMemorizza(QStringLiteral("^MEMORIZZAZIONE PEDALOMETRO LATO SX: (\\d+\\.\\d\\d)$"));
            for (const QString& r : memorizza)
                EXPECT_TRUE(rigaMemorizza.match(r).hasMatch()) << r.toStdString();
            const double ultimaSX = rigaMemorizza.match(memorizza.last()).captured(1).toDouble();
            EXPECT_LE(ultimaSX, ped4wd);
            EXPECT_GT(ultimaSX, ped4wd - 20);
            const QRegularExpression rigaConfronto(
                "^VERIFICA PEDALOMETRO LATO DX CON IL SX: SX:" + QRegularExpression::escape(QString::number(ped4wd, 'f', 2))
                + " DX:\\d+\\.\\d\\d$");
            for (const QString& r : confronto)
                EXPECT_TRUE(rigaConfronto.match(r).hasMatch()) << r.toStdString();
        }
        EXPECT_EQ(ultimaUscita(), 0);
        prova->pedalometroClient = nullptr;
        veicolo.reset();
    }
}

// The right run of a four-wheel-drive axle keeps as its force the largest one of the cycles
// before its pedal passed the left run's: the cycle that finds the pedal past it stops the
// run, and its force, braked with more pedal than the left wheel had, is not the wheel's.
TEST_F(ProvaSerbia, TheRightRunOfAFourWheelDriveAxleKeepsTheForceBeforeItsPedalPassedTheLeftOne)
{
    pronta(false, true);
    registro.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
    PedalometroCom6 pedalometro(line.scenario());
    prova->pedalometroClient = &pedalometro.client;
    // A meter that reports every 200 ms: the bench reads the right wheel's force rising with
    // the pedal some cycles before the meter's reading passes the left run's.
    pedalometro.meter.stopReadings();
    pedalometro.meter.startReadings(200);
    // The left run holds 200 N until its time limit; the right run holds 200 N for 2 s, then
    // presses on.
    benchsim::PedaleSim sinistra, destra;
    sinistra.pedaleN = rampa(kInizioFrenata, 200);
    destra.pedaleN = benchsim::Curve{{0, 0}, {kInizioFrenata, 0}, {kInizioFrenata + 3000, 200},
                                     {kInizioFrenata + 5000, 200}, {kInizioFrenata + 5500, 600}};
    veicolo->pedale(1, {sinistra, destra});
    for (int lato = 1; lato <= 2; ++lato) {
        prova->PROVAPERASSE = lato;
        ASSERT_TRUE(prova->partenzaMotori(lato));
        ASSERT_TRUE(prova->letturaVelocitaVuoto());
        prova->iniziomem = clk.nowMs();
        ASSERT_TRUE(prova->frenata());
    }
    pedalometro.meter.stopReadings();
    ASSERT_TRUE(prova->sogliaPedalometro);
    const double ped4wd = prova->corsa.ped4wd;
    ASSERT_GT(ped4wd, 150);
    // The right run's samples: its force (series 3) and its pedal (series 4).
    const TLETTUREFRENO& l = prova->lettureFreno;
    double primaDelSorpasso = 0, alSorpasso = -1;
    for (int i = 1; i < l.indiceLettureDX(1); ++i) {
        if (l.valore(1, 4, i) > ped4wd)
            alSorpasso = std::max(alSorpasso, l.valore(1, 3, i));
        else
            primaDelSorpasso = std::max(primaDelSorpasso, l.valore(1, 3, i));
    }
    ASSERT_GT(alSorpasso, primaDelSorpasso);
    EXPECT_EQ(std::trunc(prova->maxFrenoDX), primaDelSorpasso);
    EXPECT_EQ(operatore.avvisi.value(operatore.avvisi.size() - 1), QStringLiteral("RAGGIUNTO SFORZO PEDALE LATO SX"));
    EXPECT_EQ(ultimaUscita(), 0);
    prova->pedalometroClient = nullptr;
    veicolo.reset();
}

TEST_F(ProvaSerbia, LockRunTimeLimitsByBenchAndDrive)
{
    // Nobody brakes: a car's lock run ends 60 s after its call, a truck's after 30 s, and
    // the lock values stay on the screen 2 s more; a four-wheel-drive lock run has no
    // limit (Esc after 70 s).
    struct Caso {
        const char* nome;
        bool autocarro, quattro;
        bool fermata;
        qint64 durata;
    };
    const Caso casi[] = {
        {"car", false, false, true, 62000},
        {"truck", true, false, true, 32000},
        {"four-wheel-drive car", false, true, false, 72000},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(motoriAvviati(c.autocarro, c.quattro));
        operatore.avvisi.clear();
        const qint64 t0 = clk.nowMs();
        const auto esc = clk.scheduleIn(70000, [this] { prova->ESC(); });
        EXPECT_EQ(serbia->frenataMax(1), c.fermata);
        clk.cancel(esc);
        EXPECT_NEAR(double(clk.nowMs() - t0), double(c.durata), 300);
        EXPECT_EQ(operatore.avvisi.contains("FUORI TEMPO MASSIMO"), c.fermata);
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}

TEST_F(ProvaSerbia, LockRunsTraceTheSlipAndShowTheCommandForcesCompared)
{
    // A lock run that ends on its wheel's slip writes that wheel's speeds, slip and limit
    // to error.log; the force label of a side it does not measure reads 0. The right lock
    // run of a four-wheel-drive axle (a weaker right brake) ends when the pedal reaches the
    // left run's highest, and its lock values leave the left command bar on that pedal
    // force, beside the right run's.
    struct Caso {
        const char* nome;
        bool quattro;
    };
    const Caso casi[] = {{"two-wheel drive", false}, {"four-wheel drive", true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/error.log");
        const auto pedalometro = prontaConPedalometro(c.quattro);
        ASSERT_TRUE(pedalometro->client.FCommPortDriverPed->isOpen());
        benchsim::PedaleSim p;
        p.pedaleN = rampa(kInizioFrenata, 400, 4000);
        p.destro = 0.8;
        veicolo->pedale(1, {p, p});

        prova->COMMUTA_CANALE_FRENO();
        ASSERT_TRUE(prova->partenzaMotori(1));
        operatore.storiaForze.clear();
        ASSERT_TRUE(serbia->frenataMax(1));
        EXPECT_TRUE(operatore.avvisi.contains("RAGGIUNTO SLITTAMENTO"));
        // The command-force bars start from 0 and "000" before the driver is asked to brake.
        const qsizetype azzerati = operatore.storiaForze.indexOf(QStringLiteral("CMD:000"));
        EXPECT_GE(azzerati, 0);
        EXPECT_LT(azzerati,
                  operatore.storiaForze.indexOf(QStringLiteral("!FRENARE GRADUALMENTE FINO AL BLOCCAGGIO DEI RULLI")));
        EXPECT_GT(serbia->maxFrenataSX, 2000);
        const QString tracce = log("error.log");
        const int inizio = tracce.indexOf(QStringLiteral("RAGGIUNTO SLITTAMENTO SINISTRO"));
        ASSERT_GE(inizio, 0) << tracce.toStdString();
        for (const char* riga : {"Vel Rullino SX: ", "Vel Rullino SX a vuoto: ", "Vel Rullo SX: ", "Slittamento: ",
                                 "Limite slittamento: "})
            EXPECT_GT(tracce.indexOf(QLatin1String(riga), inizio), inizio) << riga;
        EXPECT_FALSE(tracce.contains(QStringLiteral("RAGGIUNTO SLITTAMENTO DESTRO")));

        if (c.quattro) {
            // The left half measured no right force: its label reads 0.
            EXPECT_EQ(operatore.etichettaDX, "0");
            EXPECT_GT(serbia->maxpedsx, 100);
            ASSERT_TRUE(prova->partenzaMotori(2));
            operatore.avvisi.clear();
            EXPECT_TRUE(serbia->frenataMax(2));
            EXPECT_FALSE(operatore.avvisi.contains("RAGGIUNTO SLITTAMENTO"));
            EXPECT_GT(serbia->maxpedDx, 0.8 * serbia->maxpedsx);
            ASSERT_FALSE(operatore.barraComandoSX.isEmpty());
            ASSERT_FALSE(operatore.barraComandoDX.isEmpty());
            EXPECT_NEAR(operatore.barraComandoSX.last(), serbia->maxpedsx, 0.5);
            EXPECT_NEAR(operatore.barraComandoDX.last(), serbia->maxpedDx, 0.5);
        }
        pedalometro->meter.stopReadings();
        prova->pedalometroClient = nullptr;
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}

// The cut of a four-wheel-drive axle's lock curves writes to the braking log the two pedal
// maxima and counters it starts from; only a cut (the right run's pedal below the left's)
// goes on with the new counters and the lock forces it leaves.
TEST_F(ProvaSerbia, LockCurveCutLogsItsForcesOnlyWhenItCuts)
{
    struct Caso {
        const char* nome;
        double maxpedsx, maxpedDx;
        QStringList righe;
    };
    const Caso casi[] = {
        {"equal pedal forces", 300, 300, {"maxpedsx:300 - maxpeddx:300", "indiceLettureSXMAx:4", "indiceLettureDXMAx:3"}},
        {"a lower right pedal", 300, 200,
         {"maxpedsx:300 - maxpeddx:200", "indiceLettureSXMAx:4", "indiceLettureDXMAx:3", "indiceLettureSXmAX dopo:3",
          "indiceLettureDXMAX dopo:3", "maxFrenataSX:2000", "maxFrenataDX:1800"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/letturafrenata.log");
        pronta(false, true);
        TLETTUREFRENO& m = serbia->lettureFrenomax;
        m.azzeraCurva(1, CAMPIONIPERSERIE);
        m.impostaIndiceLettureSX(1, 1);
        m.impostaIndiceLettureDX(1, 1);
        // The left run: 1000 N at 100 N of pedal, 2000 N at 200, 3000 N at 300; the right
        // run: 900 N at 100, 1800 N at 200.
        for (int i = 1; i <= 3; ++i)
            m.aggiungi4wd(1, true, 1000.0 * i, 100.0 * i, 0, CAMPIONIPERSERIE);
        for (int i = 1; i <= 2; ++i)
            m.aggiungi4wd(1, false, 900.0 * i, 100.0 * i, 0, CAMPIONIPERSERIE);
        serbia->maxpedsx = c.maxpedsx;
        serbia->maxpedDx = c.maxpedDx;
        serbia->maxFrenataSX = 3000;
        serbia->maxFrenataDX = 1800;
        serbia->taglio_curva_maxfreno();
        QStringList righe;
        for (const QString& r : log("letturafrenata.log").split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            righe << r.section(QStringLiteral(" : "), 1);
        EXPECT_EQ(righe, c.righe);
    }
}

TEST_F(ProvaSerbia, LockAndBrakingRunsEndAtTheCommandForceLimit)
{
    // The pedal reaches its limit (150 N) before a wheel slips: the lock run and the braking
    // both stop the motors, show the limit reached with the command and write the same
    // trace line to error.log.
    struct Caso {
        const char* nome;
        bool bloccaggio;
    };
    const Caso casi[] = {{"lock run", true}, {"braking", false}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/error.log");
        pronta(false, false);
        programma.SOGLIAFORZAPEDALE = 150;
        registro.CONFIGURAZIONE.TIPOPEDOMETRO = 1;
        PedalometroCom6 pedalometro(line.scenario());
        ASSERT_TRUE(pedalometro.client.FCommPortDriverPed->isOpen());
        prova->pedalometroClient = &pedalometro.client;
        benchsim::PedaleSim p;
        p.pedaleN = rampa(kInizioFrenata, 400, 4000);
        veicolo->pedale(1, {p, p});

        prova->COMMUTA_CANALE_FRENO();
        ASSERT_TRUE(prova->partenzaMotori(1));
        operatore.avvisi.clear();
        if (c.bloccaggio) {
            EXPECT_TRUE(serbia->frenataMax(1));
        } else {
            ASSERT_TRUE(prova->letturaVelocitaVuoto());
            prova->iniziomem = clk.nowMs();
            EXPECT_TRUE(prova->frenata());
        }
        pedalometro.meter.stopReadings();
        EXPECT_TRUE(operatore.avvisi.contains("RAGGIUNTO MAX SFORZO  PEDALE (150 N)")) << operatore.avvisi.join('|').toStdString();
        EXPECT_FALSE(operatore.avvisi.contains("RAGGIUNTO SLITTAMENTO"));
        EXPECT_EQ(righe("error.log", "RAGGIUNTO MAX SFORZO PEDALE (150 N)"), 1) << log("error.log").toStdString();
        prova->pedalometroClient = nullptr;
        EXPECT_EQ(ultimaUscita(), 0);
        veicolo.reset();
    }
}

// ---- the plate read by the camera program ----

class FotoSerbia : public ProvaSerbia {
protected:
    CameraInAscolto ascolto{clk};
    const QString& cam = ascolto.cam;
    const QString& uscita = ascolto.uscita;
    // Done with the second axle's step: "when the plate is asked for".
    std::function<void()> allaRichiesta;

    void SetUp() override
    {
        ProvaSerbia::SetUp();
        ascolto.prepara(cartella);
    }
    // A two-axle car without parking test, official in protocol 200: the plate is read
    // after the second axle's step.
    void esegui()
    {
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        ascolto.targaUfficiale(programma, cartella);
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        nuovaSerbia();
        operatore.suTesto = [this](const QString& a, const QString& b, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
            if (ascolto.suTesto(a, b) && allaRichiesta)
                allaRichiesta();
            if (b == QLatin1String("Freni massimi ricevuti non coincidenti"))
                ascolto.camera->script.guasto = benchsim::CameraScript::Guasto::Nessuno;
        };
        prova->esegui();
    }
};

TEST_F(FotoSerbia, EachAnswerOfTheCameraAndTheOperatorsChoice)
{
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        G guasto;
        const char* esito;
        const char* targa;            // recognised plate; empty: the request's
        int risposta;                 // the operator's answer to a question
        QColor fondo;                 // of the recognised plate; invalid: no photo panel
        QStringList domande;
        bool finita;                  // the test reached its end
        int richieste;                // requests the camera took
        QStringList spostati;         // camera files moved to the output folder
        bool foto;                    // the photo decoded
    };
    const QString irregolare = QStringLiteral("Esito riconoscimento irregolare|Si vuole ripetere il test?");
    const QString timeout = QStringLiteral("ERRORE DI TIMEOUT|Si vuole ripetere il test?");
    const QStringList files{"200123.FOT", "200123.IMM"};
    const Caso casi[] = {
        {"forces differ: the step again", G::ForzeErrate, "R", "", 2, Qt::green, {}, true, 2, files, true},
        {"N with the same plate: green", G::Nessuno, "N", "", 2, Qt::green, {}, true, 1, files, true},
        {"N with another plate: yellow", G::Nessuno, "N", "AB123CE", 2, Qt::yellow, {}, true, 1, files, true},
        {"X answered no: red, files moved", G::EsitoX, "R", "", 2, Qt::red, {irregolare}, true, 1, files, true},
        {"corrupt photo: no photo", G::Base64Errato, "R", "", 2, Qt::green, {}, true, 1, {"200123.FOT"}, false},
        {"force not a number: the step again", G::ForzaNonNumerica, "R", "", 2, Qt::green, {}, true, 2, files, true},
        {"never taken, answered no", G::MaiPrende, "R", "", 2, QColor(), {timeout}, true, 0, {}, false},
        {"image missing, answered no", G::ImmagineMancante, "R", "", 2, QColor(), {timeout}, true, 1, {"200123.FOT"}, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ascolto.nuova();
        ascolto.camera->script.guasto = c.guasto;
        ascolto.camera->script.esito = QLatin1String(c.esito);
        ascolto.camera->script.targaRiconosciuta = QLatin1String(c.targa);
        ascolto.camera->script.conImmagine = c.guasto != G::Base64Errato;
        operatore.consensi.clear();
        operatore.fotoTarga.clear();
        operatore.suConsenso = [&c](const QString&, const QString&) { return c.risposta; };
        for (const QString& f : QDir(uscita).entryList(QDir::Files))
            QFile::remove(uscita + "/" + f);
        esegui();
        EXPECT_EQ(operatore.consensi, c.domande);
        EXPECT_EQ(prova->PROVATERMINATA, c.finita);
        EXPECT_EQ(ascolto.camera->richiestePrese(), c.richieste);
        EXPECT_EQ(QDir(uscita).entryList(QDir::Files, QDir::Name), c.spostati);
        if (c.fondo.isValid()) {
            ASSERT_FALSE(operatore.fotoTarga.isEmpty());
            const auto& f = operatore.fotoTarga.back();
            EXPECT_EQ(f.fondo, c.fondo);
            EXPECT_EQ(f.inserita, QStringLiteral("AB123CD"));
            EXPECT_EQ(f.foto.isEmpty(), !c.foto);
            if (c.foto) {
                EXPECT_EQ(f.foto, ascolto.camera->script.foto);
            }
        } else {
            EXPECT_TRUE(operatore.fotoTarga.isEmpty());
        }
        // The answer's copy and the photo decoded from it in the program folder are gone.
        EXPECT_FALSE(QFile::exists(programma.EXE_DIR + "/referto.jpg"));
        EXPECT_FALSE(QFile::exists(programma.EXE_DIR + "/200123.FOT"));
        // The request the camera took: slot 2's forces, keys in their order.
        if (c.richieste > 0) {
            const QByteArray r = ascolto.camera->ultimaRichiesta();
            EXPECT_TRUE(r.contains("ForzaFrenanteSingolaSx=" + QByteArray::number(prova->RISULTATIVEICOLO[2].FRENOSX)));
            EXPECT_TRUE(r.contains("TargaNominale=AB123CD"));
            EXPECT_FALSE(r.contains("AsseRuotaSingola"));
        }
        EXPECT_TRUE(prova->codiceErrore.isEmpty());
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(FotoSerbia, AVehicleThatLeftWithoutARepeatEndsTheTestWithItsError)
{
    // The vehicle leaves while the camera has not taken the request yet, or after it took
    // the request and before it answers: either way the operator is told the vehicle left
    // (not that the camera timed out), and without a repeat the test ends with its error.
    using G = benchsim::CameraScript::Guasto;
    for (const G guasto : {G::MaiPrende, G::PrendeSenzaRisposta}) {
        SCOPED_TRACE(guasto == G::MaiPrende ? "request never taken" : "request taken, no answer");
        ascolto.nuova();
        ascolto.camera->script.guasto = guasto;
        operatore.consensi.clear();
        operatore.suConsenso = [](const QString&, const QString&) { return 2; };
        operatore.chiusure = 0;
        allaRichiesta = [this] {
            clk.scheduleIn(1500, [this] {
                if (veicolo)
                    veicolo->lascia();
            });
        };
        esegui();
        EXPECT_EQ(operatore.consensi, QStringList{"Veicolo uscito dai rulli|Ripetere la prova?"});
        EXPECT_EQ(prova->codiceErrore, QStringLiteral("Errata conduzione della prova freni"));
        // The test ends on its final summary, which stays for the keys: nothing closes it.
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_TRUE(prova->riepilogoFinale.compilato);
        EXPECT_EQ(operatore.chiusure, 0);
        EXPECT_TRUE(serbia->uscitaVeicoloFoto);
        // A request the camera had not taken is withdrawn: no camera takes it after the test.
        EXPECT_TRUE(QDir(cam).entryList({"*.CLK"}, QDir::Files).isEmpty());
        clk.advance(20000);
        ascolto.camera->controlla(clk.nowMs());
        EXPECT_EQ(ascolto.camera->richiestePrese(), guasto == G::MaiPrende ? 0 : 1);
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(FotoSerbia, AReadOfTheInputsThatFailsIsNoVehicleLeaving)
{
    // While the camera is awaited the bench board leaves requests for its inputs without a
    // reply, or answers them damaged: the vehicle is still on the rollers, the camera's
    // answer ends the wait and the test goes on to its end.
    struct Caso {
        const char* nome;
        BoardFault guasto;
    };
    const Caso casi[] = {
        {"one request unanswered", BoardFault::silence().volte(1)},
        {"one reply damaged", BoardFault::damagedChecksum().volte(1)},
        {"three requests unanswered", BoardFault::silence().volte(3)},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ascolto.nuova();
        // The camera takes the request after 2 s: the inputs are read meanwhile.
        ascolto.camera->script.presaDopoMs = 2000;
        operatore.consensi.clear();
        operatore.suConsenso = [](const QString&, const QString&) { return 2; };
        const QString traccia = QStringLiteral("Peso Veicolo attesa clk: Mancanza presenza");
        const int tracceAvanti = righe("error.log", traccia);
        allaRichiesta = [this, &c] { board1.setFault('I', c.guasto); };
        esegui();
        allaRichiesta = {};
        board1.clearFaults();
        EXPECT_TRUE(operatore.consensi.isEmpty()) << qPrintable(operatore.consensi.join('\n'));
        EXPECT_FALSE(serbia->uscitaVeicoloFoto);
        EXPECT_TRUE(prova->codiceErrore.isEmpty());
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_TRUE(serbia->FLAG_RICONOSCIMENTO_TARGA || !operatore.fotoTarga.isEmpty());
        EXPECT_EQ(ascolto.camera->richiestePrese(), 1);
        EXPECT_EQ(righe("error.log", traccia), tracceAvanti);
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(FotoSerbia, WhileTheCameraIsAwaitedTheWaitLinesAreTranslated)
{
    // An answer already there while the request still lies in the camera folder shows
    // "Foto acquisita" under the two waiting lines, all three translated.
    registro.traduzioni = {{"Attendere", "[Attendere]"},
                           {"Acquisizione Targa in corso...", "Acquisizione Targa in corso..."},
                           {"Foto acquisita", "[Foto acquisita]"}};
    ascolto.nuova();
    ascolto.camera->script.guasto = benchsim::CameraScript::Guasto::MaiPrende;
    operatore.suConsenso = [](const QString&, const QString&) { return 2; };
    allaRichiesta = [this] {
        clk.scheduleIn(1000, [this] { testutil::writeFile(cam + "/200123.FOT", "[FotoTarga]\r\n"); });
    };
    esegui();
    allaRichiesta = {};
    EXPECT_TRUE(operatore.testi.contains("[Attendere]|Acquisizione Targa in corso...|[Foto acquisita]"))
        << qPrintable(operatore.testi.join('\n'));
    EXPECT_FALSE(operatore.testi.contains("[Attendere]|Acquisizione Targa in corso...|Foto acquisita"));
    EXPECT_TRUE(operatore.testi.contains("[Attendere]|Acquisizione Targa in corso...|........."));
    operatore.suTesto = {};
    veicolo.reset();
}

TEST_F(FotoSerbia, OnATwoBoardTruckBenchEachBoardGivesItsOwnSidesPresence)
{
    // The left board shows the left wheel (value 2) only, the right board the right wheel
    // (value 1) only. A truck standing on both sides waits for the camera; a side that
    // drives off is a vehicle that left.
    struct Caso {
        const char* nome;
        int sxDopo, dxDopo;   // each board's inputs from 1 s into the wait on
        bool uscito;
    };
    const Caso casi[] = {
        {"both sides stay", 2, 1, false},
        {"the left side drives off", 0, 1, true},
        {"the right side drives off", 2, 0, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.TIPOSCHEDA = 1;
        ascolto.targaUfficiale(programma, cartella);
        ascolto.nuova();
        ascolto.camera->script.presaDopoMs = 3000;
        nuovaSerbia();
        collega();
        board1.config().ingressi = QStringLiteral("ingressiSX");
        board2.config().ingressi = QStringLiteral("ingressiDX");
        const qint64 t = line.scenario().elapsedMs() + 1000;
        line.scenario().set(QStringLiteral("ingressiSX"), benchsim::Curve{{0, 2}, {t, 2}, {t + 1, double(c.sxDopo)}});
        line.scenario().set(QStringLiteral("ingressiDX"), benchsim::Curve{{0, 1}, {t, 1}, {t + 1, double(c.dxDopo)}});
        prova->SettaggioTESTI();
        prova->PROVAINCORSO = prova->PROVATOTINCORSO = prova->NUMASSEINCORSO = 2;
        prova->RISULTATIVEICOLO[2].FRENOSX = 3000;
        prova->RISULTATIVEICOLO[2].FRENODX = 2900;
        operatore.consensi.clear();
        operatore.suConsenso = [](const QString&, const QString&) { return 1; };
        operatore.suTesto = [this](const QString& a, const QString& b, const QString&) { ascolto.suTesto(a, b); };
        const bool ripeti = serbia->riconoscimentoTarga();
        EXPECT_EQ(serbia->uscitaVeicoloFoto, c.uscito);
        EXPECT_EQ(ripeti, c.uscito);
        EXPECT_EQ(operatore.consensi,
                  c.uscito ? QStringList{"Veicolo uscito dai rulli|Ripetere la prova?"} : QStringList{});
        EXPECT_EQ(serbia->FLAG_RICONOSCIMENTO_TARGA, !c.uscito);
        EXPECT_EQ(ascolto.camera->richiestePrese(), c.uscito ? 0 : 1);
        EXPECT_TRUE(QDir(cam).entryList({"*.CLK"}, QDir::Files).isEmpty());
        operatore.suTesto = {};
        line.scenario().set(QStringLiteral("ingressiSX"), 2);
        line.scenario().set(QStringLiteral("ingressiDX"), 1);
    }
}

TEST_F(FotoSerbia, EscWhileTheCameraIsAwaitedWithdrawsTheRequestAndAsksTheTimeOutQuestion)
{
    // Esc while the camera is awaited: a request the camera has not taken is withdrawn, the
    // time-out's question is put as when no answer came, and the stopped test is no vehicle
    // that left (even when the vehicle drives off as Esc is pressed): no error code, no final
    // summary, the form closes.
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        G guasto;
        bool esce;   // the vehicle drives off with the Esc
    };
    const Caso casi[] = {
        {"request never taken", G::MaiPrende, false},
        {"request never taken, the vehicle leaves with the Esc", G::MaiPrende, true},
        {"request taken, no answer, the vehicle leaves with the Esc", G::PrendeSenzaRisposta, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ascolto.nuova();
        ascolto.camera->script.guasto = c.guasto;
        operatore.consensi.clear();
        operatore.suConsenso = [](const QString&, const QString&) { return 2; };
        operatore.chiusure = 0;
        operatore.escPremuto = false;
        allaRichiesta = [this, &c] {
            clk.scheduleIn(1500, [this, &c] {
                if (c.esce && veicolo)
                    veicolo->lascia();
                operatore.premi(27);
            });
        };
        esegui();
        EXPECT_EQ(operatore.consensi, QStringList{"ERRORE DI TIMEOUT|Si vuole ripetere il test?"});
        EXPECT_TRUE(prova->codiceErrore.isEmpty());
        EXPECT_FALSE(serbia->uscitaVeicoloFoto);
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_GE(operatore.chiusure, 1);
        EXPECT_TRUE(QDir(cam).entryList({"*.CLK"}, QDir::Files).isEmpty());
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

// Esc while the photo shows: an irregular reading's question is still put and, answered
// "no", the camera's answer and image go to the network's folder, as after an accepted
// reading.
TEST_F(FotoSerbia, EscOnThePhotoStillMovesTheCameraFilesToTheNetwork)
{
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        G guasto;
        QStringList domande;
    };
    const Caso casi[] = {
        {"irregular, answered no", G::EsitoX, {"Esito riconoscimento irregolare|Si vuole ripetere il test?"}},
        {"accepted", G::Nessuno, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ascolto.nuova();
        ascolto.camera->script.guasto = c.guasto;
        operatore.consensi.clear();
        operatore.fotoTarga.clear();
        operatore.suConsenso = [](const QString&, const QString&) { return 2; };
        for (const QString& f : QDir(uscita).entryList(QDir::Files))
            QFile::remove(uscita + "/" + f);
        // Esc half a second after the photo is shown.
        std::function<void()> guarda;
        guarda = [&] {
            if (!operatore.fotoTarga.isEmpty())
                clk.scheduleIn(500, [this] { operatore.premi(27); });
            else
                clk.scheduleIn(50, guarda);
        };
        allaRichiesta = [&] { clk.scheduleIn(50, guarda); };
        // No F3 on the second axle's step summary, whose plate is read.
        operatore.suPulsanti = [this](const std::array<QString, 4>& d) {
            return d[1] == QLatin1String("F2 - GRAFICO") && prova->NUMASSEINCORSO == 2;
        };
        esegui();
        allaRichiesta = {};
        operatore.suPulsanti = {};
        ASSERT_FALSE(operatore.fotoTarga.isEmpty());
        EXPECT_EQ(operatore.consensi, c.domande);
        EXPECT_EQ(QDir(uscita).entryList(QDir::Files, QDir::Name), (QStringList{"200123.FOT", "200123.IMM"}));
        EXPECT_TRUE(QDir(cam).entryList({"*.FOT", "*.IMM"}, QDir::Files).isEmpty());
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_TRUE(prova->codiceErrore.isEmpty());
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(FotoSerbia, TheWeightChannelsFollowTheRequestAndAnAnswerReadIsSaid)
{
    // The left bench board goes to the weight channels once the request is with the camera,
    // with the attempts of a weighing's switch; an answer read shows "Targa acquisita" (it
    // stays on the screen while the missing image's question is asked).
    ascolto.nuova();
    ascolto.camera->script.guasto = benchsim::CameraScript::Guasto::ImmagineMancante;
    QString allaDomanda;
    operatore.suConsenso = [&](const QString&, const QString&) {
        allaDomanda = operatore.testi.last();
        return 2;
    };
    esegui();
    EXPECT_EQ(allaDomanda, QStringLiteral("Targa acquisita||"));
    const QStringList righe = log("error.log").split(QStringLiteral("\n"));
    qsizetype copia = -1;
    for (qsizetype i = 0; i < righe.size(); ++i)
        if (righe[i].contains(QStringLiteral("Copia file clk :")))
            copia = i;
    ASSERT_GE(copia, 0);
    ASSERT_LT(copia + 2, righe.size());
    EXPECT_TRUE(righe[copia + 1].trimmed().endsWith(QStringLiteral("Tentativo commutazione canale PESO")))
        << qPrintable(righe[copia + 1]);
    EXPECT_TRUE(righe[copia + 2].trimmed().endsWith(QStringLiteral("Commutazione canale PESO eseguita")))
        << qPrintable(righe[copia + 2]);
    operatore.suTesto = {};
    veicolo.reset();
}

// While the plate photo shows, the form is brought to the front with the focus on every
// pass (the camera program's window must not cover it), for an accepted reading and for an
// irregular one, whose question then opens on the form just brought to the front. Before the
// request, every request, answer and image of the camera folder is deleted, whatever test
// left it.
TEST_F(FotoSerbia, ThePhotoKeepsTheFormInFrontAndTheCameraFolderIsClearedFirst)
{
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        G guasto;
        qint64 tenutaMs;   // how long the photo shows at most
    };
    const Caso casi[] = {{"accepted", G::Nessuno, 6000}, {"irregular, answered no", G::EsitoX, 4000}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        ascolto.nuova();
        ascolto.camera->script.guasto = c.guasto;
        const QStringList altri{"200999.FOT", "200998.CLK", "200997.imm", "200996.clk"};
        for (const QString& f : altri)
            testutil::writeFile(cam + "/" + f, "left by an earlier test");
        testutil::writeFile(cam + "/leggimi.txt", "not a camera file");
        operatore.primiPianiSullaFoto = 0;
        operatore.consensi.clear();
        qint64 daUltimoPrimoPiano = -1;
        operatore.suConsenso = [&](const QString&, const QString&) {
            daUltimoPrimoPiano = clk.nowMs() - operatore.ultimoPrimoPianoMs;
            return 2;
        };
        esegui();
        ASSERT_FALSE(operatore.fotoTarga.isEmpty());
        EXPECT_GE(operatore.primiPianiSullaFoto, c.tenutaMs / prova->cadenza.periodo() / 2);
        if (c.guasto == G::EsitoX) {
            ASSERT_EQ(operatore.consensi, QStringList{"Esito riconoscimento irregolare|Si vuole ripetere il test?"});
            EXPECT_GE(daUltimoPrimoPiano, 0);
            EXPECT_LE(daUltimoPrimoPiano, prova->cadenza.periodo());
        }
        for (const QString& f : altri)
            EXPECT_FALSE(QFile::exists(cam + "/" + f)) << qPrintable(f);
        EXPECT_TRUE(QFile::exists(cam + "/leggimi.txt"));
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST(RichiestaFotoRulli, ForcesSlotRightForceAndSingleWheelAxle)
{
    TRISULTATIASSETOTALE r{};
    r[2].FRENOSX = 2100;
    r[2].FRENODX = 2200;
    r[3].FRENOSX = 3100;
    r[3].FRENODX = 3200;
    struct Caso {
        const char* nome;
        const char* categoria;
        const char* categoriaInt;
        quint8 asseRuotaSingola;
        const char* frenostaz;
        bool stazionamento;
        int forza1;
        std::optional<int> forza2;
        std::optional<QString> asse;
    };
    const Caso casi[] = {
        {"car", "AUTO", "M1", 0, "2", true, 2100, 2200, std::nullopt},
        {"parking on axle 1: slot 3", "AUTO", "M1", 0, "12", true, 3100, 3200, std::nullopt},
        {"parking on axle 1 not tested: slot 2", "AUTO", "M1", 0, "1", false, 2100, 2200, std::nullopt},
        {"two-wheeler: no right force", "MOTO", "L3e", 0, "", false, 2100, std::nullopt, QString()},
        {"three-wheeler, single wheel in front", "MOTO", "L5e", 1, "", false, 2100, 2200, QStringLiteral("1")},
        {"three-wheeler, single wheel behind", "MOTO", "L2e", 2, "", false, 2100, std::nullopt, QStringLiteral("2")},
        {"quad", "MOTO", "L7e", 0, "", false, 2100, 2200, QString()},
    };
    for (const Caso& c : casi) {
        VEICOLO v;
        v.CATEGORIA = QLatin1String(c.categoria);
        v.CATEGORIAINT = QLatin1String(c.categoriaInt);
        v.ASSERUOTASINGOLA = c.asseRuotaSingola;
        v.FRENOSTAZ = QLatin1String(c.frenostaz);
        v.TARGA = QStringLiteral("AB123CD");
        const TRICHIESTAFOTO q = richiestaFotoRulli(v, r[static_cast<std::size_t>(elementoForzeFotoSerbia(v, c.stazionamento))]);
        EXPECT_EQ(q.forza1, c.forza1) << c.nome;
        EXPECT_EQ(q.forza2, c.forza2) << c.nome;
        EXPECT_EQ(q.asseRuotaSingola, c.asse) << c.nome;
        EXPECT_TRUE(q.dataPrimaImm.isEmpty()) << c.nome;
        EXPECT_TRUE(q.asseRuotaSingolaInFondo) << c.nome;
    }
}

// The zero check at the end of a two-board truck test switches each board back to its
// brake cells: the right board is switched also when the left one never answers "OK", and
// the channel is taken from the right board's answer.
TEST_F(ProvaSerbia, ZeroCheckSwitchesTheRightBoardWhateverTheLeftAnswered)
{
    programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    programma.TIPOSCHEDA = 1;
    collega();
    board1.setFault('C', BoardFault::outcome(1));
    prova->commutazione = QStringLiteral("PESO");
    line.clearRequests();
    prova->verificaTaraturaZero();
    const auto frenoA = [this](int indirizzo) {
        int n = 0;
        for (const benchsim::ReceivedRequest& r : line.requests())
            n += r.letter == 'C' && r.address == indirizzo && r.data.startsWith("B") ? 1 : 0;
        return n;
    };
    EXPECT_GT(frenoA(1), 1) << "the left board is asked again for 10 s";
    EXPECT_EQ(frenoA(2), 1) << "the right board answers at once";
    EXPECT_EQ(prova->commutazione, "FRENO") << "the right board answered";
}
