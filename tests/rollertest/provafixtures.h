#pragma once
// A roller test run against the simulated bench inside the process, under the manual
// clock: the board client on the simulated line "COM5", a vehicle on the rollers, and a
// scripted operator that reads the prompts and presses the keys.

#include "rollertest/provarullibase.h"
#include "rollertest/numeri.h"
#include "provacomune/serviziprova.h"
#include "rollertest/vistaprovarulli.h"

#include "instruments/connectped.h"
#include "instruments/connectscheda.h"

#include "benchsim/controllerboard.h"
#include "benchsim/pedalmeter.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include "testutil.h"
// The example cells of the board tests.
#include "../instruments/boardfixtures.h"

#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>

// The operator at the bench, as the run sees it through its view: it records what is
// shown and answers the key rows from a script of keys (1..4, 27 for Esc), pressing the
// next one `ritardoMs` after the row appears; with the script empty it presses F3 on a row
// that offers "F3 - AVANTI" (when `avantiDaSolo`), and, once it has pressed Esc, Esc again
// on the keys of the step Esc interrupted (it meant to leave).
class OperatoreScript : public TVISTAPROVARULLI {
public:
    platform::ManualClock& clk;
    TPROVARULLIBASE* prova = nullptr;
    std::deque<int> tasti;
    bool avantiDaSolo = true;
    qint64 ritardoMs = 200;
    QStringList testi;                       // "t1|t2|t3" of every prompt
    QList<std::array<QString, 4>> pulsanti;  // every key row
    bool pulsantiVisibili = false;
    int chiusure = 0;
    int pesoManuale = 0;
    bool pesoManualeOk = false;
    int limitePeso = 0;
    QStringList messaggi;
    // Called on every prompt (after recording): a test hooks a phase here.
    std::function<void(const QString& t1, const QString& t2, const QString& t3)> suTesto;
    // Called on every key row before the script answers it; true when the hook answered.
    std::function<bool(const std::array<QString, 4>&)> suPulsanti;
    std::pair<bool, bool> presenza{};        // the presence shapes as last painted
    QStringList avvisi;                      // every message line of the measuring panel
    QList<std::pair<QString, qint64>> avvisiNelTempo;   // each of them with when it was shown

    explicit OperatoreScript(platform::ManualClock& c) : clk(c) {}

    bool escPremuto = false;

    void premi(int tasto)
    {
        if (!prova)
            return;
        escPremuto = escPremuto || tasto == 27;
        switch (tasto) {
        case 1: prova->PULSANTE1Click(); break;
        case 2: prova->PULSANTE2Click(); break;
        case 3: prova->BTNPULSANT3Execute(); break;
        case 4: prova->PULSANTE4Click(); break;
        case 27: prova->ESC(); break;
        case 116: prova->F5(); break;
        default: break;
        }
    }
    void premiTra(qint64 ms, int tasto)
    {
        clk.scheduleIn(ms, [this, tasto] { premi(tasto); });
    }
    bool mostrato(const QString& riga) const { return testi.contains(riga); }
    int conta(const QString& parte) const
    {
        int n = 0;
        for (const QString& t : testi)
            n += t.contains(parte) ? 1 : 0;
        return n;
    }

    void mostraTesti(const QString& a, const QString& b, const QString& c) override
    {
        testi << a + "|" + b + "|" + c;
        if (suTesto)
            suTesto(a, b, c);
    }
    void mostraPulsanti(const std::array<QString, 4>& d) override
    {
        pulsanti << d;
        pulsantiVisibili = true;
        if (suPulsanti && suPulsanti(d))
            return;
        if (!tasti.empty()) {
            const int t = tasti.front();
            tasti.pop_front();
            premiTra(ritardoMs, t);
        } else if (escPremuto && d == std::array<QString, 4>{"F1 - RIPETI", "", "", "F4 - USCITA"}) {
            premiTra(ritardoMs, 27);
        } else if (avantiDaSolo && d[2] == QLatin1String("F3 - AVANTI")) {
            premiTra(ritardoMs, 3);
        }
    }
    void nascondiPulsanti() override { pulsantiVisibili = false; }
    // The final chart view fills its charts for the view chosen, as the form does.
    void vistaGraficoFinale(int v) override
    {
        if (prova)
            prova->graficoFinale(v);
    }
    void mostraPannello(Pannello p, bool visibile) override
    {
        pannelli[p] = visibile;
        if (p == Pannello::IMMAGINETARGA)
            immagineTarga = visibile;
    }
    // Each panel as last shown or hidden.
    std::map<Pannello, bool> pannelli;
    bool visibile(Pannello p) const
    {
        const auto i = pannelli.find(p);
        return i != pannelli.end() && i->second;
    }
    bool immagineTargaVisibile() const override { return immagineTarga; }
    void nascondiImmagineTarga() override { immagineTarga = false; }
    // The plate photo panel as last filled.
    struct FotoTarga {
        QString inserita, riconosciuta;
        QColor fondo, testo;
        QByteArray foto;
    };
    QList<FotoTarga> fotoTarga;
    bool immagineTarga = false;
    void mostraFotoTarga(const QString& inserita, const QString& riconosciuta, const QColor& fondo, const QColor& testo,
                         const QByteArray& foto) override
    {
        fotoTarga << FotoTarga{inserita, riconosciuta, fondo, testo, foto};
    }
    void mostraTitolo(const QString&) override {}
    void mostraPresenza(bool, bool) override {}
    void coloraPresenza(bool sx, bool dx) override { presenza = {sx, dx}; }
    void mostraControlliDestri(bool) override {}
    void mostraPedometri(bool) override {}
    void valoriPedometri(int, int) override {}
    void impostaUnita(const QString&) override {}
    void impostaFondoScala(int) override {}
    // The dial's value (the left force, in the display unit) as last shown.
    double quadrante = 0;
    void azzeraIndicatori() override
    {
        quadrante = 0;
        sezione = {0, 0};
    }
    void valoreQuadrante(int d, double x) override { quadrante = x / (d == 0 ? 1 : d); }
    // The countdown of the measuring panel as last shown, and each one with when it was.
    QString secondi;
    QList<std::pair<QString, qint64>> secondiNelTempo;
    void mostraSecondi(const QString& t) override
    {
        secondi = t;
        secondiNelTempo.append({t, clk.nowMs()});
    }
    void mostraAvviso(const QString& t) override
    {
        avvisi << t;
        storiaForze << "!" + t;
        avvisiNelTempo.append({t, clk.nowMs()});
        if (suAvviso)
            suAvviso(t);
    }
    // Called on every message line of the measuring panel (after recording).
    std::function<void(const QString&)> suAvviso;
    // When a message line was first shown; -1 when never.
    qint64 tempoAvviso(const QString& t) const
    {
        for (const auto& [testo, ms] : avvisiNelTempo)
            if (testo == t)
                return ms;
        return -1;
    }
    void trasparenzaQuadrante() override {}
    // The ovality panel: the band as last set and the passes of the hold shown.
    std::optional<std::pair<double, double>> bandaOvalizzazione;
    int passiOvalizzazione = 0;
    void impostaOvalizzazione(double inizio, double fine, bool, bool, const QString&) override
    {
        bandaOvalizzazione = std::pair{inizio, fine};
    }
    // The command force on the hold's left and right bars, pass by pass.
    QList<std::pair<double, double>> comandiOvalizzazione;
    void mostraOvalizzazione(std::optional<double>, std::optional<double>, double comandoSX, double comandoDX,
                             const QString&, int) override
    {
        ++passiOvalizzazione;
        comandiOvalizzazione.append({comandoSX, comandoDX});
    }
    QStringList dissimetrie;                 // every imbalance caption
    // Every judgement of the dial's section with its caption (none: the section untouched).
    QList<std::pair<QString, std::optional<bool>>> giudiziDissimetria;
    void mostraDissimetria(const QString& t, std::optional<bool> entro) override
    {
        dissimetrie << t;
        giudiziDissimetria.append({t, entro});
    }
    // The bounds of the dial's section as last set (the left and the right force, in the
    // display unit); reset to 0 with the indicators.
    std::pair<double, double> sezione{0, 0};
    void sezioneQuadrante(double a, double b) override { sezione = {a, b}; }
    // The command-force bars under the forces: AGGIORNA_BARRA_2 the left, _1 the right.
    QList<double> barraComandoSX, barraComandoDX;
    void AGGIORNA_BARRA_1(double x) override { barraComandoDX << x; }
    void AGGIORNA_BARRA_2(double x) override { barraComandoSX << x; }
    // The command-force bars back to 0 with their captions "000" ("CMD:000" among the
    // force labels' history).
    int comandiAzzerati = 0;
    void azzeraSforzoComando() override
    {
        ++comandiAzzerati;
        storiaForze << QStringLiteral("CMD:000");
    }
    // The force labels as last shown, and in order every text they took ("SX:<text>",
    // "DX:<text>") among the message lines of the measuring panel ("!<line>").
    QString etichettaSX, etichettaDX;
    QStringList storiaForze;
    void etichettaForza(bool sinistra, const QString& t)
    {
        (sinistra ? etichettaSX : etichettaDX) = t;
        storiaForze << (sinistra ? "SX:" : "DX:") + t;
    }
    void AGGIORNA_LANCETTA(int d, double x) override { etichettaForza(false, testoForza(x, d)); }
    void AGGIORNA_INDICATORE(int d, double x) override
    {
        quadrante = x / (d == 0 ? 1 : d);
        etichettaForza(true, testoForza(x, d));
    }
    void mostraForzaSinistra(int d, double x) override { etichettaForza(true, testoForza(x, d)); }
    void testiForza(const QString& t) override
    {
        etichettaForza(true, t);
        etichettaForza(false, t);
    }
    // Every yes/no question "msg1|msg2"; answered by `suConsenso`, else yes.
    QStringList consensi;
    std::function<int(const QString&, const QString&)> suConsenso;
    int consenso_proseguire(const QString& a, const QString& b) override
    {
        consensi << a + "|" + b;
        return suConsenso ? suConsenso(a, b) : 1;
    }
    bool inserimentoPeso(int limiteKg, int& kg) override
    {
        limitePeso = limiteKg;
        kg = pesoManuale;
        return pesoManualeOk;
    }
    void messaggio(const QString& t) override { messaggi << t; }
    // Whether the form is asked to close when the run returns.
    bool chiusuraChiesta = false;
    void richiestaChiusura() override
    {
        ++chiusure;
        chiusuraChiesta = true;
    }
    void annullaChiusura() override { chiusuraChiesta = false; }
    // The prompt shown ("t1|t2|t3", "" before any) each time the form is brought to the front,
    // and how many of those times the step summary was on screen.
    QStringList primiPiani;
    int primiPianiSulRiepilogo = 0;
    // How many of them came while the run waited for the keys that drive the rollers out.
    int primiPianiUscitaAzionata = 0;
    // How many of them came while the plate photo was on show, and when the last one came.
    int primiPianiSullaFoto = 0;
    qint64 ultimoPrimoPianoMs = -1;
    void primoPiano() override
    {
        primiPiani << (testi.isEmpty() ? QString() : testi.last());
        primiPianiSulRiepilogo += visibile(Pannello::RIEPILOGO) ? 1 : 0;
        primiPianiUscitaAzionata += prova && prova->FLAG_USCITA_DAI_RULLI ? 1 : 0;
        primiPianiSullaFoto += immagineTarga ? 1 : 0;
        ultimoPrimoPianoMs = clk.nowMs();
    }
};

// The example cells of the board tests, with a brake lever that makes one count one newton.
inline constexpr double kMoltiplicatoreFreno = (1.0 / 9.81) / (5000.0 / 4096.0 * 300.0 / 4320.0);

// A brake force in kg that rises from `da` ms after the motors started to `picco` kg over
// `salitaMs`, then holds.
inline benchsim::Curve rampa(qint64 da, double picco, qint64 salitaMs = 3000)
{
    return benchsim::Curve{{0, 0}, {da, 0}, {da + salitaMs, picco}};
}

// The operator brakes once the motors have turned 10 s: after the idle speed and the
// parasitic forces.
inline constexpr qint64 kInizioFrenata = 10000;

// A Serbian service step brakes twice after its motor starts: the lock run, then (motors
// started again) the ovality hold and the braking. The driver holds `tenutaKg` from 12 s to
// 24 s after the motors start (after the motor start, the idle speed and the parasitic
// forces), then brakes up to `picco` over 3 s; the lock run ends on the same ramp.
inline constexpr qint64 kInizioTenuta = 12000;
inline constexpr qint64 kFineTenuta = 24000;
inline benchsim::Curve tenutaERampa(double tenutaKg, double picco)
{
    return benchsim::Curve{{0, 0}, {kInizioTenuta, 0}, {kInizioTenuta + 500, tenutaKg}, {kFineTenuta, tenutaKg},
                           {kFineTenuta + 3000, picco}};
}

inline void celleProva(TconnectScheda& c)
{
    celleEsempio(c);
    c.moltiplicatoreFreno = kMoltiplicatoreFreno;
    c.PARTENZA_RULLO_SX_AVANTI = 1;
    c.PARTENZA_RULLO_SX_INDIETRO = 2;
    c.PARTENZA_RULLO_DX_AVANTI = 4;
    c.PARTENZA_RULLO_DX_INDIETRO = 8;
    c.IMPOSTA_DOPPIA_VELOCITA = 16;
    c.canalePesoTOT = QStringLiteral("1");
    c.settaRulli(4, 4, 200, 50);
}

inline void celleProva(benchsim::ControllerBoard& b)
{
    celleEsempio(b);
    benchsim::Cella freno;
    freno.sensibilita = 2;
    freno.portata = 300;
    freno.numero = 1;
    freno.moltiplicatore = kMoltiplicatoreFreno;
    b.config().gruppoB[1] = benchsim::BoardInput::cella(benchsim::quantity::frenoSX, freno, b.config().gruppoB[1].zero);
    b.config().gruppoB[2] = benchsim::BoardInput::cella(benchsim::quantity::frenoDX, freno, b.config().gruppoB[2].zero);
    // One weighing input carries the whole axle.
    b.config().gruppoA[1].quantity = benchsim::quantity::pesoAsse;
}

// The car bench of the tests with a two-axle car on it: the board client with its cells
// on COM5 at addresses 1 and 2 (motors on 1), logs and work folder in `cartella`, no pedal
// meter.
inline void bancoAuto(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, TconnectScheda& scheda, const QString& cartella)
{
    celleProva(scheda);
    scheda.logFolder = cartella;
    scheda.logFlag = false;
    programma.cypress = &scheda;
    programma.EXE_DIR = cartella;
    programma.TIPOIMPIANTO = QStringLiteral("AUTO");
    programma.INDIRIZZOBANCO1 = QStringLiteral("1");
    programma.INDIRIZZOBANCO2 = QStringLiteral("2");
    programma.INDIRIZZOMOTORI = QStringLiteral("1");
    programma.BAUDRATE = 115200;
    programma.TIPOSCHEDA = 0;
    programma.CLASSE_BANCO = 1;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NRUOTE = 4;
    v.NUMASSI = 2;
    v.CATEGORIA = QStringLiteral("AUTO");
    v.TIPOVEICOLO = QStringLiteral("LEGGERO");
    servizi.CONFIGURAZIONE.NUMPORTA = 5;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
    servizi.CARTELLALAVORO = cartella;
}

// The simulator's binary pedal meter on COM6, reading the scenario's pedal every 20 ms, with
// its client connected.
struct PedalometroCom6 {
    benchsim::PedalMeter meter;
    benchsim::InProcessLine linea{QStringLiteral("COM6"), meter};
    TconnectPed client;
    explicit PedalometroCom6(benchsim::Scenario& scenario)
    {
        meter.setScenario(&scenario);
        client.settaComPedalometro(9600, QStringLiteral("\\\\.\\COM6"));
        client.pedometroBinario = true;
        client.connettiSerialePedalometro();
        meter.startReadings(20);
    }
};

class ProvaRulli : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    benchsim::ControllerBoard& board1 = line.addBoard(1);
    benchsim::ControllerBoard& board2 = line.addBoard(2);
    std::unique_ptr<benchsim::VeicoloSuiRulli> veicolo;
    std::unique_ptr<TconnectScheda> scheda = std::make_unique<TconnectScheda>();
    TPROGRAMMA programma;
    TSERVIZIPROVA servizi;
    OperatoreScript operatore{clk};
    std::unique_ptr<TPROVARULLIBASE> prova;
    QString cartella = testutil::freshDir(QStringLiteral("provarulli"));

    // A car with a hydraulic pedal service brake, no secondary brake and no pedal meter,
    // judged against ordinary thresholds.
    void autoIdraulicaConSoglie()
    {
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
    }

    // A motorcycle (120 kg front, 150 kg rear) on the left rollers of a motorcycle bench,
    // without parking brake, braking up to 200 kg on each wheel; it arrives after 5 s.
    void motoSuiRulli()
    {
        programma.VEICOLOINESAME.CATEGORIA = "MOTO";
        programma.TIPOIMPIANTO = "MOTO";
        programma.STAZIONAMENTO = false;
        benchsim::VeicoloConfig c;
        c.assi = {{120, 0}, {150, 0}};
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + 5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 200));
    }

    void SetUp() override
    {
        celleProva(board1);
        celleProva(board2);
        bancoAuto(programma, servizi, *scheda, cartella);
        programma.FLAGDEBUG = true;
        nuovaProva();
        // A run that never ends fails instead of hanging: Esc after an hour of bench time.
        clk.scheduleIn(3600 * 1000, [this] {
            ADD_FAILURE() << "the run did not end";
            if (prova)
                operatore.premi(27);
        });
    }
    void TearDown() override
    {
        prova.reset();
        veicolo.reset();
    }

    void nuovaProva()
    {
        prova = std::make_unique<TPROVARULLIBASE>(programma, servizi, operatore);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
    }
    // A two-axle car: 400 kg and 300 kg per wheel.
    void auto2Assi(qint64 arrivoMs = 0)
    {
        benchsim::VeicoloConfig c;
        c.assi = {{400, 400}, {300, 300}};
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arrivaAlle(clk.nowMs() + arrivoMs);
    }
    // A four-wheel-drive car of two axles arriving after 5 s, braked with the pedal up to
    // 400 kg a wheel (the right wheel's brake 5 % weaker) in each run of an axle.
    void auto4wdAPedale()
    {
        programma.VEICOLOINESAME.VEICOLO4WD = true;
        programma.STAZIONAMENTO = false;
        auto2Assi(5000);
        benchsim::PedaleSim pedale;
        pedale.pedaleN = rampa(kInizioFrenata, 400);
        pedale.destro = 0.95;
        veicolo->pedale(1, {pedale});
        veicolo->pedale(2, {pedale});
    }
    // The client joined to the line, as the start-up leaves it.
    void collega()
    {
        scheda->settaCom(115200, QStringLiteral("\\\\.\\COM5"));
        scheda->connettiSeriale();
        prova->PROVAPFRATTIVA = true;
    }
    QString log(const char* nome) const { return QString::fromLatin1(testutil::readFile(cartella + "/" + nome)); }
    int righe(const char* nome, const QString& testo) const
    {
        int n = 0;
        for (const QString& r : log(nome).split(QStringLiteral("\n")))
            n += r.endsWith(testo) || r.endsWith(testo + "\r") ? 1 : 0;
        return n;
    }
    // A whole run (made by `nuova`) of a two-axle car arriving after 5 s, with Esc 30 ms
    // after the first prompt that names `fase`: the run ends without its end, the form is
    // asked to close, the motors' stop reached the board after the key, the port is closed.
    void escNellaFase(const QString& fase, const std::function<void()>& nuova)
    {
        auto2Assi(5000);
        nuova();
        operatore.testi.clear();
        operatore.chiusure = 0;
        bool premuto = false;
        qint64 quando = -1;
        operatore.suTesto = [&](const QString& a, const QString& b, const QString&) {
            if (!premuto && (a == fase || b == fase)) {
                premuto = true;
                clk.scheduleIn(30, [&] {
                    quando = clk.nowMs();
                    operatore.premi(27);
                });
            }
        };
        prova->esegui();
        operatore.suTesto = {};
        ASSERT_TRUE(premuto);
        EXPECT_FALSE(prova->PROVATERMINATA);
        EXPECT_FALSE(prova->PROVAPFRATTIVA);
        EXPECT_GE(operatore.chiusure, 1);
        ASSERT_FALSE(board1.storiaUscite().isEmpty());
        EXPECT_EQ(board1.storiaUscite().last().byte, 0);
        EXPECT_GE(board1.storiaUscite().last().atMs, quando);
        EXPECT_FALSE(scheda->FCommPortDriver->isOpen());
    }
    // The vehicle leaves the rollers half a second after it is told to.
    void esceQuandoChiesto()
    {
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) { esceSeChiesto(a); };
    }
    // The car on the rollers with its left motor running for 2 s, its sensing roll stopped.
    void rullinoSinistroFermo()
    {
        collega();
        auto2Assi();
        clk.advance(2000);
        scheda->partenzaMotoreSinistroAvanti("1");
        clk.advance(2000);
        prova->motoreSinistroInMovimento = true;
        prova->startSX = clk.nowMs() - 1000;
        veicolo->bloccaRullino(1, 0);
    }
    // F1 in the run that weighs nothing (a parking step, the right run of a four-wheel-drive
    // axle), and the motor starts that run asks for after it.
    struct F1SenzaPesatura {
        bool premuto = false;
        int passo = 0, perAsse = 0, partenzeDopo = 0;
    };
    // F1 300 ms after the phase `inFase` tells is shown, the first time in the run that
    // weighs nothing.
    void f1SenzaPesatura(F1SenzaPesatura& f, bool inFase)
    {
        const bool senzaPesatura = prova->passoStazionamento() || prova->PROVAPERASSE == 2;
        if (!f.premuto && senzaPesatura && inFase) {
            f.premuto = true;
            f.passo = prova->PROVAINCORSO;
            f.perAsse = prova->PROVAPERASSE;
            operatore.premiTra(300, 1);
        }
    }
    // Counts, on the prompt's second line `b`, the motor starts of the run F1 was pressed in
    // that come after it; Esc at the sixth (a few more than a repeat needs: a run started
    // again and again).
    void contaPartenzeDopoF1(F1SenzaPesatura& f, const QString& b)
    {
        const bool stessaCorsa = prova->PROVAINCORSO == f.passo && prova->PROVAPERASSE == f.perAsse;
        if (f.premuto && stessaCorsa && b == QLatin1String("PREMERE AVANTI PER CONTINUARE") && ++f.partenzeDopo == 6)
            operatore.premiTra(300, 27);
    }
    // On the four-wheel-drive question the operator repeats the right run alone (F2).
    void ripeteLaCorsaDestra()
    {
        operatore.suPulsanti = [this](const std::array<QString, 4>& d) {
            if (d[0] != QLatin1String("F1 - INTERO ASSE"))
                return false;
            operatore.premiTra(300, 2);
            return true;
        };
    }
    // The run made with F1 300 ms into the first idle-speed reading of the run that weighs
    // nothing, the motor starts that run asks for after it counted, and the vehicle leaving
    // the rollers when told to.
    void eseguiConF1NellaLetturaSenzaPesatura(F1SenzaPesatura& f)
    {
        operatore.suTesto = [this, &f](const QString& a, const QString& b, const QString&) {
            esceSeChiesto(a);
            f1SenzaPesatura(f, b == QLatin1String("MISURA VELOCITA' A VUOTO"));
            contaPartenzeDopoF1(f, b);
        };
        ripeteLaCorsaDestra();
        operatore.testi.clear();
        prova->esegui();
    }
    // The vehicle leaves the rollers half a second after the prompt `a` tells it to.
    void esceSeChiesto(const QString& a)
    {
        if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
            clk.scheduleIn(500, [this] {
                if (veicolo)
                    veicolo->lascia();
            });
    }
    // The output byte the board took last, and when.
    quint8 ultimaUscita() const { return board1.storiaUscite().isEmpty() ? 0 : board1.storiaUscite().last().byte; }
};
