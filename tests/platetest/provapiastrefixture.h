#pragma once
// The plate test run against the simulated controller boards inside the process, under
// the manual clock: plate boards on "COM5", a parameter store in memory, and an operator
// that records what is shown and answers from a script.

#include "platetest/provapiastre.h"

#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "platform/serialport.h"

#include "benchsim/controllerboard.h"
#include "benchsim/fotocamera.h"
#include "benchsim/pedalmeter.h"
#include "benchsim/piastrecanali.h"
#include "benchsim/scenario.h"
#include "benchsim/schedepiastre.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"

#include "celleunitarie.h"
#include "firmachiave.h"
#include "../rollertest/referti_fixture.h"
#include "vehicle/firmafile.h"
#include "vehicle/inserimento.h"
#include "testutil.h"

#include <QMap>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <functional>

class OperatorePiastre : public TVISTAPROVAPIASTRE {
public:
    QStringList testi;
    QStringList titoli;
    QList<std::array<QString, 4>> pulsanti;
    QStringList messaggi;
    int chiusure = 0;
    std::deque<int> risposte;   // answers of the yes/no box (1 yes, 2 no)
    std::function<void(const QString&, const QString&, const QString&)> suTesto;

    void mostraTesti(const QString& a, const QString& b, const QString& c) override
    {
        testi << a + "|" + b + "|" + c;
        if (suTesto)
            suTesto(a, b, c);
    }
    std::function<void(const std::array<QString, 4>&)> suPulsanti;
    void mostraPulsanti(const std::array<QString, 4>& d) override
    {
        pulsanti << d;
        if (suPulsanti)
            suPulsanti(d);
    }
    TRIEPILOGOFINALE finale;
    void mostraRiepilogoFinale(const TRIEPILOGOFINALE& r, const QString&) override
    {
        finale = r;
        eventi << "finale mostrato";
    }
    void nascondiRiepilogoFinale() override { eventi << "finale nascosto"; }
    void mostraTitolo(const QString& t) override
    {
        titoli << t;
        eventi << "titolo " + t;
    }
    void coloreTitolo(TCOLORETITOLO c) override { eventi << (c == TCOLORETITOLO::Giallo ? "giallo" : "arancio"); }
    void mostraPedometri(bool) override {}
    std::function<void(int, int)> suValoriPedometri;
    void valoriPedometri(int a, int b) override
    {
        if (suValoriPedometri)
            suValoriPedometri(a, b);
    }
    std::function<void(const QString&)> suConsenso;   // the question, as "first|second"
    int consenso_proseguire(const QString& a, const QString& b) override
    {
        messaggi << a + "|" + b;
        if (suConsenso)
            suConsenso(messaggi.last());
        if (risposte.empty())
            return 2;
        const int r = risposte.front();
        risposte.pop_front();
        return r;
    }
    void messaggio(const QString& t) override { messaggi << t; }
    std::array<QString, 20> didascalie;
    int grafici = 0;
    void didascalieGrafico(const std::array<QString, 20>& t) override { didascalie = t; }
    // The channels shown by the last graph.
    TVISIBILITACANALI canali{};
    // The last graph's time scale and curves.
    TSCALATEMPO scala;
    std::shared_ptr<TGRAFICOPIASTRE> curve;
    void mostraGrafico(const TGRAFICOPIASTRE& g, const TVISIBILITACANALI& v, const TSCALATEMPO& s) override
    {
        ++grafici;
        canali = v;
        scala = s;
        curve = std::make_shared<TGRAFICOPIASTRE>(g);
    }
    void richiestaChiusura() override { ++chiusure; }
    // The step summaries shown, in order.
    QList<TRIEPILOGOPASSOPIASTRE> passi;
    void mostraRiepilogoPasso(const TRIEPILOGOPASSOPIASTRE& r, bool visibile) override
    {
        if (visibile)
            passi << r;
        eventi << (visibile ? "riepilogo mostrato" : "riepilogo nascosto");
    }
    // The titles, the step summary and the final summary shown and hidden, in order.
    QStringList eventi;
    // Timerchiudi asked for by the final summaries.
    int chiusureAutomatiche = 0;
    std::function<void()> suChiusuraAutomatica;
    void chiusuraAutomatica() override
    {
        ++chiusureAutomatiche;
        if (suChiusuraAutomatica)
            suChiusuraAutomatica();
    }
    QStringList velocita;
    void mostraVelocita(const QString& t) override { velocita << t; }
    // The notes asked for (their reasons); the note typed is "nota".
    QStringList note;
    QString chiediNota(const QString& motivo, const QString&) override
    {
        note << motivo;
        return QStringLiteral("nota");
    }
    bool mostrato(const QString& riga) const { return testi.contains(riga); }
    // The plate photos shown: the picture file named and its bytes at that moment.
    QStringList fileFoto;
    QList<QByteArray> foto;
    void mostraFotoTarga(const QString&, const QString&, bool, const QString& f) override
    {
        fileFoto << f;
        QFile file(f);
        foto << (!f.isEmpty() && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
};

class ServiziPiastre : public TSERVIZIPROVA {
public:
    QMap<QString, QString> parametri;   // "Sezione/Voce" -> value
    int configurazioniApplicate = 0;
    std::function<void()> suApplica;

    QString readEntryValue(const QString& s, const QString& e, const QString& def) override
    {
        return parametri.value(s + "/" + e, def);
    }
    void writeEntryValue(const QString& s, const QString& e, const QString& v) override { parametri[s + "/" + e] = v; }
    void APPLICA_CONFIGURAZIONE() override
    {
        ++configurazioniApplicate;
        if (suApplica)
            suApplica();
    }
};

// The main window's part for the files: the configuration row and the signing key.
class ServiziFilePiastre : public ServiziPiastre {
public:
    void datiReferto(TDATIREFERTO& d) override { d = referti::Prova().dati; }
    bool GET_IDCHIAVE(const QString&, const QString& collegamento, QString& id, QString& data) override
    {
        if (collegamento != "DIR")
            return false;
        id = "11111";
        data = "15032021";
        return true;
    }
};

// A run with the plan built from `programma`, running and waiting for its keys.
inline std::unique_ptr<TPROVAPIASTRE> provaConPiano(TPROGRAMMA& programma, ServiziPiastre& servizi, OperatorePiastre& vista)
{
    auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
    EXPECT_TRUE(costruisciPianoPiastre(p->piano, programma).valido);
    p->TOTPROVEPERASSE = programma.VEICOLOINESAME.NUMASSI + static_cast<int>(programma.VEICOLOINESAME.FRENOSTAZ.size());
    p->PROVAPFRATTIVA = true;
    p->PROVAATTIVA = true;
    return p;
}

// The whole test with an operator who presses F3 300 ms after the row offers it; Esc
// after `guardiaMs` ends a test that hangs.
inline void eseguiAvanzando(platform::ManualClock& clk, TPROVAPIASTRE& p, OperatorePiastre& vista, qint64 guardiaMs = 600000)
{
    vista.suPulsanti = [&clk, &p](const std::array<QString, 4>& d) {
        if (d[2] == "F3 - AVANTI")
            clk.scheduleIn(300, [&p] { p.PULSANTE3Click(); });
    };
    const quint64 guardia = clk.scheduleIn(guardiaMs, [&p] { p.ESC(); });
    p.esegui();
    clk.cancel(guardia);
    vista.suPulsanti = nullptr;
}

// The camera stand-in, looking at its folder every 100 ms of the manual clock while it
// lives.
class CameraAlBanco {
public:
    CameraAlBanco(platform::ManualClock& clk, const QString& cartella) : camera(cartella), m_clk(clk) { guarda(); }
    ~CameraAlBanco() { *m_attiva = false; }
    CameraAlBanco(const CameraAlBanco&) = delete;
    CameraAlBanco& operator=(const CameraAlBanco&) = delete;
    benchsim::Fotocamera camera;

private:
    void guarda()
    {
        m_clk.scheduleIn(100, [this, attiva = m_attiva] {
            if (!*attiva)
                return;
            camera.controlla(m_clk.nowMs());
            guarda();
        });
    }
    platform::ManualClock& m_clk;
    std::shared_ptr<bool> m_attiva = std::make_shared<bool>(true);
};

// The bench's pedal-force meter on COM`porta` (inside the process), its pedals from the
// scenario `s`, lent to the run and to the controller-board client: the test's command
// forces come from it.
struct PedalometroAlBanco {
    benchsim::PedalMeter meter;
    benchsim::InProcessLine linea;
    TconnectPed ped;
    PedalometroAlBanco(benchsim::Scenario& s, TPROGRAMMA& programma, TSERVIZIPROVA& servizi, const QString& home, int porta)
        : linea(QStringLiteral("COM%1").arg(porta), meter)
    {
        meter.setScenario(&s);
        meter.startReadings(40);
        ped.logFolder = home;
        programma.ConnectPed = &ped;
        if (programma.cypress) {
            programma.cypress->ConnectPed = &ped;
            ped.numeroCampioni = programma.cypress->numeroCampioni;
        }
        servizi.CONFIGURAZIONE.NUMPORTAPED = porta;
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;   // the serial meter
    }
};

// A four-plate car bench with the car thresholds, and a two-axle car with a hydraulic pedal
// brake, no secondary brake and a hand lever for parking.
// The entry form's data of an air-braked truck with no parking axle ticked: its parking
// control reads "NON PRESENTE".
inline DATIINSERIMENTO camionSenzaStazionamento(const QString& assi, const QString& massa)
{
    DATIINSERIMENTO d;
    d.OPERATORE = "Rossi";
    d.TARGA = "EF456GH";
    d.DATAPRIMAIMM = "15/03/2015";
    d.MASSCOMP = massa;
    d.TOTASSI = assi;
    d.TIPOVEICOLO = "PESANTE";
    d.TIPOVEICOLOINDICE = 1;
    d.CATEGORIA = "N3";
    d.DESCRIZIONE = "AUTOCARRO";
    d.AZFRENOSERVIZIO = "PEDALE";
    d.AZFRENOSERVIZIOINDICE = 2;
    d.IMPIANTOSERVIZIO = d.IMPIANTOSOCCORSO = "PNEUMATICO";
    d.IMPIANTOSERVIZIOINDICE = d.IMPIANTOSOCCORSOINDICE = 1;
    d.TIPOSOCCORSO = "NESSUNO";
    d.TIPOSOCCORSOINDICE = 6;
    d.TIPOSOCCORSOVOCI = 7;
    d.IMPIANTOSTAZ = "MECCANICO";
    d.IMPIANTOSTAZINDICE = 2;
    d.AZSTAZ = "NON PRESENTE";
    d.AZSTAZINDICE = 3;
    return d;
}

inline void autoSuQuattroPiastre(TPROGRAMMA& programma)
{
    programma.NUMPIASTRETOT = 4;
    programma.TIPOIMPIANTO = "AUTO";
    programma.SOGLIAEFFSERVIZIO = 50;
    programma.SOGLIADISSSERVIZIO = 30;
    programma.SOGLIAFORZAPEDALE = 500;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.TARGA = "AB123CD";
    v.CATEGORIA = "AUTO";
    v.TIPOVEICOLO = "LEGGERO";
    v.NRUOTE = 4;
    v.NUMASSI = 2;
    v.FRENOSERVIZIO = "PEDALE";
    v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
    v.FRENOSOCCORSO = "NESSUNO";
    v.AZIONAMENTOFRENOSTAZ = "LEVA";
}

// Parking brake on axle 2 with the car's parking thresholds: a service run and a parking run.
inline void stazionamentoSulSecondoAsse(TPROGRAMMA& programma)
{
    programma.STAZIONAMENTO = true;
    programma.SOGLIAFORZASTAZ = 500;
    programma.SOGLIAEFFFRENOSTAZ = 16;
    programma.SOGLIADISSFRENOSTAZ = 30;
    programma.VEICOLOINESAME.FRENOSTAZ = "2";
}

// That car on old plate boards: the plate-board client on COM`porta`, its logs in `home`.
inline void autoSuVecchieSchede(TPROGRAMMA& programma, ServiziPiastre& servizi, TConnectPIASTRE& piastre,
                                const QString& home, int porta)
{
    piastre.logFolder = home;
    programma.ConnectPiatsre = &piastre;
    programma.EXE_DIR = home;
    programma.TIPOSCHEDA = 0;
    autoSuQuattroPiastre(programma);
    servizi.CONFIGURAZIONE.NUMPORTA = porta;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
    servizi.CONFIGURAZIONE.TIPOPFR = "K2240 LD ";
}

// That car on old plate boards simulated inside the process (COM7) under the manual clock,
// its files in a fresh folder `nome`.
struct BancoVecchieSchede {
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::PlateBoards boards;
    benchsim::InProcessLine joined{QStringLiteral("COM7"), boards};
    benchsim::Scenario scenario;
    QString home;
    TConnectPIASTRE piastre;
    TPROGRAMMA programma;
    ServiziPiastre servizi;

    explicit BancoVecchieSchede(const char* nome) : home(testutil::freshDir(QLatin1String(nome)))
    {
        boards.setScenario(&scenario);
        autoSuVecchieSchede(programma, servizi, piastre, home, 7);
    }
    BancoVecchieSchede(const BancoVecchieSchede&) = delete;
    BancoVecchieSchede& operator=(const BancoVecchieSchede&) = delete;
};

// The truck thresholds and a two-axle heavy truck with air brakes, a pedal, no secondary
// brake and no parking axle.
inline void autocarroPesante(TPROGRAMMA& programma)
{
    programma.SOGLIAEFFSERVIZIO = 50;
    programma.SOGLIADISSSERVIZIO = 30;
    programma.SOGLIAFORZAPEDALE = 700;
    programma.SOGLIAFORZASTAZ = 600;
    programma.SOGLIAEFFFRENOSTAZ = 16;
    programma.SOGLIADISSFRENOSTAZ = 30;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.TARGA = "EF456GH";
    v.CATEGORIA = "AUTOCARRO";
    v.CATEGORIAINT = "N3";
    v.TIPOVEICOLO = "PESANTE";
    v.NRUOTE = 4;
    v.NUMASSI = 2;
    v.FRENOSERVIZIO = "PEDALE";
    v.SCHEMAFRENOSERVIZIO = "PEDALE";
    v.IMPIANTOFRENOSERVIZIO = "PNEUMATICO";
    v.FRENOSOCCORSO = "NESSUNO";
    v.AZIONAMENTOFRENOSTAZ = "LEVA";
}

// That truck on the multi-plate bench with the truck thresholds.
inline void autocarroSuMultipiastra(TPROGRAMMA& programma, ServiziPiastre& servizi, const QString& home)
{
    programma.EXE_DIR = home;
    programma.TIPOSCHEDA = 1;
    programma.BAUDRATE = 115200;
    programma.NUMPIASTRETOT = 10;
    programma.impiantoMultivuvived = true;
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.INDIRIZZOVUVIVED = "2";
    programma.INDIRIZZOPIASTRESX = "2";
    programma.INDIRIZZOPIASTRECX = "4";
    programma.INDIRIZZOPIASTREDX = "8";
    programma.FLAGDEBUG = true;
    autocarroPesante(programma);
    servizi.CONFIGURAZIONE.NUMPORTA = 5;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
    servizi.CONFIGURAZIONE.TIPOPFR = "K2300 MP";
    for (int k = 1; k <= 10; ++k)
        servizi.parametri[QStringLiteral("CaratteristicheImpianto/Vuvived%1").arg(k)] = "1";
}

// The truck over the five rows from `adessoMs` (scenario time): the service run brakes
// both axles, the parking run the rear axle only.
inline void passaggioAutocarro(benchsim::Scenario& s, qint64 adessoMs, bool parcheggio)
{
    benchsim::PassaggioAutocarro p;
    p.ingressoMs = adessoMs + 1500;
    p.assi = {{2500, parcheggio ? 0.0 : 1500.0, 0.0}, {2000, parcheggio ? 700.0 : 1200.0, 4.0}};
    benchsim::passaggioAutocarro(s, p);
}

// A three-axle truck over the rows from `adessoMs` (scenario time), braking every axle in
// its service run.
inline void passaggioTreAssi(benchsim::Scenario& s, qint64 adessoMs)
{
    benchsim::PassaggioAutocarro a;
    a.ingressoMs = adessoMs + 1500;
    a.assi = {{2500, 1500, 0}, {2000, 1200, 3.0}, {1800, 1000, 4.4}};
    benchsim::passaggioAutocarro(s, a);
}

// The value of `nome` among Key=value lines of an exchange file, "<assente>" without one.
inline QString chiave(const QStringList& righe, const QString& nome)
{
    for (const QString& r : righe)
        if (r.startsWith(nome + "="))
            return r.mid(nome.size() + 1);
    return "<assente>";
}

// One newton per count on both sides of the wire, with the plate test's block length and
// weight trigger.
inline void celleUnitarie(TconnectScheda& c)
{
    testutil::celleUnitarie(c);
    c.numeroCampioni = 799;
    c.triggerPeso = 15;
}

using testutil::cellaUnitaria;

// The multi-plate truck bench: ten plates in five rows, plates 1-4 on the board at 2,
// plates 5-8 at 4, plates 9 and 10 at 8, both channels of a plate starting at its weight
// trigger, 8 ms a sample; unit cells; the client's channel map and its 20 channels on.
inline void bancoMultipiastra(benchsim::ControllerBoardLine& line, TconnectScheda& cypress, const QString& home)
{
    const std::array<std::pair<int, int>, 3> schede{{{2, 1}, {4, 9}, {8, 17}}};
    for (const auto& [indirizzo, primo] : schede) {
        if (!line.board(indirizzo))
            line.addBoard(indirizzo);
        benchsim::ControllerBoard& b = *line.board(indirizzo);
        b.config().versione = QStringLiteral("VK rev5 3.0#M%1").arg(indirizzo);
        b.config().replyDelayMs = 2;
        b.config().periodoCampioniMs = 8;
        b.config().triggerPerPiastra = true;
        b.config().gruppoA.clear();
        const int ingressi = std::min(8, 21 - primo);
        benchsim::configuraCanaliPiastre(b, primo, ingressi, cellaUnitaria(), cellaUnitaria());
        for (int i = 1; i <= ingressi; ++i) {
            cypress.canaliINDIRIZZO[primo + i - 1] = indirizzo;
            cypress.canaliHARDWARE[primo + i - 1] = i;
        }
    }
    for (int ch = 21; ch <= 40; ++ch)
        cypress.canaliINDIRIZZO[ch] = cypress.canaliHARDWARE[ch] = -1;
    celleUnitarie(cypress);
    cypress.logFolder = home;
    cypress.logFlag = false;
    cypress.numpiastre = 10;
    for (int ch = 1; ch <= 40; ++ch)
        cypress.canali[ch] = ch <= 20;
}

// The truck on the multi-plate bench, with both board clients lent to the test.
inline void autocarroSulBanco(benchsim::ControllerBoardLine& line, TconnectScheda& cypress, TConnectPIASTRE& piastre,
                              TPROGRAMMA& programma, ServiziPiastre& servizi, const QString& home)
{
    bancoMultipiastra(line, cypress, home);
    autocarroSuMultipiastra(programma, servizi, home);
    piastre.logFolder = home;
    programma.cypress = &cypress;
    programma.ConnectPiatsre = &piastre;
}

// The multi-plate truck bench simulated inside the process (COM5) under the manual clock,
// with the truck and both board clients lent to the test, its files in a fresh folder
// `nome`.
struct BancoAutocarroMultipiastra {
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    TconnectScheda cypress;
    TConnectPIASTRE piastre;
    TPROGRAMMA programma;
    ServiziFilePiastre servizi;
    QString home;

    explicit BancoAutocarroMultipiastra(const char* nome) : home(testutil::freshDir(QLatin1String(nome)))
    {
        autocarroSulBanco(line, cypress, piastre, programma, servizi, home);
    }
    BancoAutocarroMultipiastra(const BancoAutocarroMultipiastra&) = delete;
    BancoAutocarroMultipiastra& operator=(const BancoAutocarroMultipiastra&) = delete;

    // The command channels: the pedal force and the two line pressures on board 8, inputs
    // 5..7 (the program's channels 31..33; channel 34 has no input), wired by the test as
    // the bench's channel map does not place them. The board sends its converter's counts,
    // which read these levels while the commands are pressed.
    static constexpr std::array<double, 3> kComandi{40, 600, 700};
    void collegaComandi()
    {
        benchsim::ControllerBoard& scheda = *line.board(8);
        for (int k = 1; k <= 3; ++k) {
            scheda.config().gruppoA.insert(4 + k, benchsim::ingressoConteggi(benchsim::quantity::comandoAutocarro(k)));
            cypress.canaliINDIRIZZO[30 + k] = 8;
            cypress.canaliHARDWARE[30 + k] = 4 + k;
        }
    }
    // Pressed from 3 s to 12 s after `t0` (scenario time).
    void premiComandi(qint64 t0)
    {
        for (int k = 1; k <= 3; ++k) {
            const double l = kComandi[static_cast<std::size_t>(k - 1)];
            line.scenario().set(benchsim::quantity::comandoAutocarro(k),
                                benchsim::Curve{{t0 + 2999, 0}, {t0 + 3000, l}, {t0 + 12000, l}, {t0 + 12001, 0}});
        }
    }
};

// Plate boards "VK rev4" at addresses 2 (plates 1-4, channels 1-8) and 8.
class ProvaPiastre : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined{QStringLiteral("COM5"), line};
    // Both boards are added before either is looked up (adding may move them).
    benchsim::ControllerBoard& board = (line.addBoard(2), line.addBoard(8), *line.board(2));
    benchsim::ControllerBoard& boardDx = *line.board(8);
    TconnectScheda cypress;
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    OperatorePiastre vista;
    QString home = testutil::freshDir(QStringLiteral("provapiastre"));

    void SetUp() override
    {
        cypress.logFolder = home;
        cypress.logFlag = false;
        board.config().versione = QStringLiteral("VK rev4 2.1#A");
        boardDx.config().versione = QStringLiteral("VK rev4 2.1#B");
        board.config().gruppoA.clear();
        board.config().replyDelayMs = 2;
        boardDx.config().replyDelayMs = 2;
        benchsim::Cella k;
        benchsim::configuraCanaliPiastre(board, 1, 8, k, k);
        for (int ch = 1; ch <= 40; ++ch) {
            cypress.canaliINDIRIZZO[ch] = ch <= 8 ? 2 : -1;
            cypress.canaliHARDWARE[ch] = ch <= 8 ? ch : -1;
        }
        programma.EXE_DIR = home;
        programma.TIPOSCHEDA = 1;
        programma.BAUDRATE = 115200;
        programma.NUMPIASTRETOT = 4;
        programma.TIPOIMPIANTO = "AUTO";
        programma.INDIRIZZOVUVIVED = "2";
        programma.INDIRIZZOPIASTRESX = "2";
        programma.INDIRIZZOPIASTREDX = "8";
        programma.cypress = &cypress;
        programma.VEICOLOINESAME.TARGA = "AB123CD";
        programma.VEICOLOINESAME.CATEGORIA = "AUTO";
        programma.VEICOLOINESAME.NRUOTE = 4;
        programma.VEICOLOINESAME.NUMASSI = 2;
        programma.VEICOLOINESAME.FRENOSERVIZIO = "PEDALE";
        servizi.CONFIGURAZIONE.NUMPORTA = 5;
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
        servizi.CONFIGURAZIONE.TIPOPFR = "K2240 RMZ";
        for (int k = 1; k <= 4; ++k)
            servizi.parametri[QStringLiteral("CaratteristicheImpianto/Vuvived%1").arg(k)] = "1";
        // The channel addresses follow the board addresses when the configuration is applied.
        servizi.suApplica = [this] {
            for (int ch = 1; ch <= 8; ++ch)
                cypress.canaliINDIRIZZO[ch] = programma.INDIRIZZOVUVIVED.toInt();
        };
    }
    void connetti()
    {
        cypress.settaCom(115200, QStringLiteral("\\\\.\\COM5"));
        cypress.connettiSeriale();
        ASSERT_TRUE(cypress.FCommPortDriver && cypress.FCommPortDriver->isOpen());
    }
    // Requests of a letter to an address.
    int richieste(char lettera, int indirizzo = -1) const { return line.count(lettera, indirizzo); }
};

// The same bench with unit cells and the eight channels of plates 1-4 switched on.
class PiastreSulBanco : public ProvaPiastre {
protected:
    void SetUp() override
    {
        ProvaPiastre::SetUp();
        celleUnitarie(cypress);
        board.config().gruppoA.clear();
        benchsim::configuraCanaliPiastre(board, 1, 8, cellaUnitaria(), cellaUnitaria());
        for (int ch = 1; ch <= 40; ++ch)
            cypress.canali[ch] = ch <= 8;
        cypress.maxCanali = 8;
    }
};
