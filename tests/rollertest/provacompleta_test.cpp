// Whole roller tests against the simulated bench under the manual clock: the braking runs,
// the step flow with its summaries and roll-outs, and the final summary with its verdict.

#include "provafixtures.h"

#include <QElapsedTimer>

namespace {

// A brake force in kg that rises from `da` ms after the motors started to `picco` kg over
// `salitaMs`, then holds.
benchsim::Curve rampa(qint64 da, double picco, qint64 salitaMs = 3000)
{
    return benchsim::Curve{{0, 0}, {da, 0}, {da + salitaMs, picco}};
}

// The operator brakes once the motors have turned 10 s: after the idle speed and the
// parasitic forces.
constexpr qint64 kInizioFrenata = 10000;

} // namespace

class ProvaCompleta : public ProvaRulli {
protected:
    QElapsedTimer orologioReale;

    void SetUp() override
    {
        ProvaRulli::SetUp();
        orologioReale.start();
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIADISSSERVIZIO = 30;
        programma.SOGLIAEFFFRENOSTAZ = 16;
        programma.SOGLIADISSFRENOSTAZ = 30;
        programma.SOGLIAFORZAPEDALE = 500;
        programma.SOGLIAFORZASTAZ = 400;
        programma.SOGLIAFORZALEVA = 400;
        VEICOLO& v = programma.VEICOLOINESAME;
        v.FRENOSERVIZIO = QStringLiteral("PEDALE");
        v.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
        v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 0;
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) { esce(a); };
    }

    // The operator drives the axle off as soon as asked.
    void esce(const QString& testo)
    {
        if (testo == QLatin1String("USCIRE DAI RULLI") && veicolo)
            clk.scheduleIn(500, [this] {
                if (veicolo)
                    veicolo->lascia();
            });
    }

    // A car of two axles with the parking brake on axle 2; both sides brake up to
    // `piccoSX` / `piccoDX` kg, enough to lock the wheels.
    void autoConStazionamento(double piccoSX = 400, double piccoDX = 380)
    {
        programma.STAZIONAMENTO = true;
        programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, piccoSX));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, piccoDX));
    }
};

TEST_F(ProvaCompleta, CarWithParkingBrakeOnTheRearAxle)
{
    autoConStazionamento();
    prova->esegui();

    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 3);
    // Service 1, roll-out, service 2, stay on the rollers, parking 2, roll-out.
    QStringList ordine;
    for (const QString& t : operatore.testi)
        if (t.startsWith("USCIRE DAI RULLI||") || t.startsWith("NON USCIRE DAI RULLI|"))
            if (ordine.isEmpty() || ordine.last() != t)
                ordine << t;
    EXPECT_EQ(ordine, QStringList({"USCIRE DAI RULLI||", "NON USCIRE DAI RULLI||", "USCIRE DAI RULLI||"}));
    EXPECT_EQ(veicolo->assiUsciti(), 2);

    for (int passo = 1; passo <= 3; ++passo) {
        SCOPED_TRACE(passo);
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[passo];
        EXPECT_GT(r.FRENOSX, 1500);
        EXPECT_GT(r.FRENODX, 1500);
        // The run stopped on the slip of a locking wheel, with its time stored.
        EXPECT_GT(r.TEMPOAZIONAMENTOSX, 3000);
        EXPECT_EQ(r.TEMPOAZIONAMENTOSX, r.TEMPOAZIONAMENTODX);
        EXPECT_GT(prova->lettureFreno.indiciLetture(passo), 10);
    }
    EXPECT_TRUE(prova->RISULTATIVEICOLO[3].STAZIONAMENTO || prova->piano.passoStazionamento(3));
    // The parking step took the masses of the service step before it.
    EXPECT_EQ(prova->RISULTATIVEICOLO[3].PESOSX, prova->RISULTATIVEICOLO[2].PESOSX);

    const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
    ASSERT_TRUE(f.compilato);
    EXPECT_FALSE(f.autocarro);
    EXPECT_EQ(f.ESITOFINALE.testo, f.esito ? "TEST POSITIVO" : "TEST NEGATIVO");
    EXPECT_EQ(f.PESOTOTALEN.testo.toInt(),
              prova->RISULTATIVEICOLO[1].PESOSX + prova->RISULTATIVEICOLO[1].PESODX + prova->RISULTATIVEICOLO[2].PESOSX
                  + prova->RISULTATIVEICOLO[2].PESODX);
    EXPECT_TRUE(f.PANELSTAZ);
    EXPECT_EQ(f.FRENO_SXSTAZ.testo.toInt(), prova->RISULTATIVEICOLO[3].FRENOSX);
    EXPECT_EQ(operatore.pulsanti.last(), (std::array<QString, 4>{"F1 - RIPETI", "F2 - SALVA", "F3 - STAMPA", "F4 - USCITA"}));
    EXPECT_EQ(ultimaUscita(), 0);
    if (HasFailure())
    {
        for (const auto& e : board1.storiaUscite())
            std::printf("uscita %lld %d\n", static_cast<long long>(e.atMs), int(e.byte));
        const QStringList z = log("zorpo.log").split("\n");
        for (const QString& r : z)
            if (r.contains("Rullino SX"))
                std::printf("%s\n", qPrintable(r));
    }
    RecordProperty("wall_ms", int(orologioReale.elapsed()));
    std::printf("car test: %lld ms wall, %lld ms bench\n", static_cast<long long>(orologioReale.elapsed()),
                static_cast<long long>(clk.nowMs()));
}

TEST_F(ProvaCompleta, BrakingWithoutSlipEndsOnTime)
{
    // Forces below the grip: no wheel locks, the car run ends after 60 s, no time stored.
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 150));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 150));
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    for (int passo = 1; passo <= 2; ++passo) {
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[passo];
        EXPECT_EQ(r.TEMPOAZIONAMENTOSX, 0);
        // The braking force and the rolling resistance.
        EXPECT_NEAR(r.FRENOSX, (150 + 12) * 9.81, 30);
        // A minute of cycles fills the step's store to its bound and no further.
        EXPECT_EQ(prova->lettureFreno.indiciLetture(passo), CAMPIONIPERSERIE + 1);
        EXPECT_GT(prova->lettureFreno.valore(passo, 1, CAMPIONIPERSERIE), 0);
    }
    EXPECT_TRUE(log("error.log").contains("RAGGIUNTA TEMPO MASSIMO"));
}

TEST_F(ProvaCompleta, EscInEveryPhaseClosesTheForm)
{
    // Each phase by its prompt, and the braking run 4 s after the parasitic forces began.
    struct Fase {
        QString testo;
        qint64 ritardo;
    };
    const Fase fasi[] = {{"SALIRE SUI RULLI", 30},       {"MASSA ASSE VEICOLO", 30},
                         {"MISURA FORZE PARASSITE", 30}, {"MISURA FORZE PARASSITE", 4000},
                         {"NON USCIRE DAI RULLI", 30},   {"USCIRE DAI RULLI", 30}};
    for (const Fase& fase : fasi) {
        SCOPED_TRACE(fase.testo.toStdString() + " " + std::to_string(fase.ritardo));
        autoConStazionamento();
        nuovaProva();
        operatore.testi.clear();
        operatore.chiusure = 0;
        bool premuto = false;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            esce(a);
            if (!premuto && (a == fase.testo || b == fase.testo)) {
                premuto = true;
                clk.scheduleIn(fase.ritardo, [&] { operatore.premi(27); });
            }
        };
        prova->esegui();
        ASSERT_TRUE(premuto);
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_EQ(operatore.chiusure, 1);
        EXPECT_EQ(ultimaUscita(), 0);
        EXPECT_FALSE(prova->riepilogoFinale.compilato);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(ProvaCompleta, RegularStepAdvancesAfterFourSecondsUnlessManual)
{
    // The operator answers every key row 10 s after it appears; the partial summary of a
    // regular step does not wait for that unless the advance is manual.
    for (const bool manuale : {false, true}) {
        SCOPED_TRACE(manuale);
        autoConStazionamento();
        nuovaProva();
        QFile::remove(cartella + "/error.log");
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = manuale;
        operatore.avantiDaSolo = false;
        operatore.ritardoMs = 10000;
        operatore.tasti = {3, 3};
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI"))
                operatore.premi(27);
        };
        prova->esegui();
        // From the step's judgement to the F3 that closed its summary.
        const QStringList righe = log("error.log").split("\n");
        qint64 giudizio = -1, avanti = -1;
        const auto ms = [](const QString& riga) {
            const QTime t = QTime::fromString(riga.mid(11).section(';', 0, 0), "hh.mm.ss.z");
            return qint64(t.msecsSinceStartOfDay());
        };
        for (const QString& r : righe) {
            if (r.contains("FRENATA VALIDA") && giudizio < 0)
                giudizio = ms(r);
            else if (giudizio >= 0 && r.contains("PREMUTO TASTO F3") && avanti < 0)
                avanti = ms(r);
        }
        ASSERT_GE(giudizio, 0);
        ASSERT_GE(avanti, 0);
        EXPECT_NEAR(double(avanti - giudizio), manuale ? 10000 : 4000, 60);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(ProvaCompleta, FourWheelDriveCarRunsEachAxleWheelByWheel)
{
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_EQ(prova->TOTPROVEDAFARE, 4);
    // The left run of each axle is followed by its right run without leaving the rollers.
    EXPECT_EQ(operatore.conta("NON USCIRE DAI RULLI"), 2);
    EXPECT_EQ(veicolo->assiUsciti(), 2);
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENOSX, 1500);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENODX, 1500);
    }
    EXPECT_TRUE(prova->riepilogoFinale.compilato);
    EXPECT_EQ(ultimaUscita(), 0);
    if (HasFailure())
        std::printf("%s\n", qPrintable(log("error.log")));
}

TEST_F(ProvaCompleta, MotorcycleOnTheLeftRollers)
{
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NRUOTE = 2;
    v.CATEGORIA = "MOTO";
    v.TIPOVEICOLO = "MOTOVEICOLO";
    v.FRENOSERVIZIO = "LEVA1_PEDALE1";
    programma.TIPOIMPIANTO = "MOTO";
    programma.STAZIONAMENTO = false;
    benchsim::VeicoloConfig c;
    c.assi = {{120, 0}, {150, 0}};
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 200));
    prova->esegui();
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_FALSE(prova->latoDX);
    for (int passo = 1; passo <= 2; ++passo) {
        SCOPED_TRACE(passo);
        EXPECT_GT(prova->RISULTATIVEICOLO[passo].FRENOSX, 700);
        EXPECT_EQ(prova->RISULTATIVEICOLO[passo].FRENODX, 0);
    }
    const TRIEPILOGOFINALE& f = prova->riepilogoFinale;
    ASSERT_TRUE(f.compilato);
    EXPECT_TRUE(f.FRENO_DISS1.vuota());
    EXPECT_EQ(f.immagineVeicolo, "MOTOALTO.BMP");
}

TEST_F(ProvaCompleta, RepeatOfAFourWheelDriveStepAsksWhichRun)
{
    programma.VEICOLOINESAME.VEICOLO4WD = true;
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    // Left run, right run, F1 on the summary, then "F2 - LATO DX".
    operatore.tasti = {3, 3, 1, 2};
    prova->esegui();
    EXPECT_EQ(operatore.conta("ATTENZIONE|SELEZIONA PROVA DA RIPETERE|"), 1);
    EXPECT_TRUE(operatore.pulsanti.contains(std::array<QString, 4>{"F1 - INTERO ASSE", "F2 - LATO DX", "", ""}));
    EXPECT_EQ(righe("error.log", "RIPETIZIONE LATO DX 4WD"), 1);
    // The repeated right run did not weigh again and the test still ran to its end.
    EXPECT_EQ(righe("error.log", "PESATURA COMPLETATA"), 2);
    EXPECT_TRUE(prova->PROVATERMINATA);
    EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENODX, 1500);
}
