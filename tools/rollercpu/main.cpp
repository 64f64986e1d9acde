// How much of one core a whole roller test takes while it waits on the bench with the
// real clock: a two-axle car with its parking brake on axle 2 runs service 1, roll-out,
// service 2, parking 2, roll-out and the final summary against the bench simulator inside
// the process; a scripted operator presses F3 where asked and drives off when told to.
// Prints the process CPU time (getrusage) over the wall time of the test.
//   tarvisk_rollercpu
#include "rollertest/provarullibase.h"
#include "provacomune/serviziprova.h"
#include "rollertest/vistaprovarulli.h"

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The operator: F3 wherever the row offers it, off the rollers when asked.
class Operatore final : public TVISTAPROVARULLI {
public:
    TPROVARULLIBASE* prova = nullptr;
    benchsim::VeicoloSuiRulli* veicolo = nullptr;
    int chiusure = 0;

    void mostraTesti(const QString& a, const QString&, const QString&) override
    {
        if (a == QLatin1String("USCIRE DAI RULLI") && veicolo && !m_uscita) {
            m_uscita = true;
            QTimer::singleShot(500, [this] {
                m_uscita = false;
                veicolo->lascia();
            });
        }
    }
    void mostraPulsanti(const std::array<QString, 4>& d) override
    {
        if (d[2] == QLatin1String("F3 - AVANTI"))
            QTimer::singleShot(200, [this] {
                if (prova)
                    prova->BTNPULSANT3Execute();
            });
    }
    void nascondiPulsanti() override {}
    void mostraPannello(Pannello, bool) override {}
    void mostraTitolo(const QString&) override {}
    void mostraPresenza(bool, bool) override {}
    void coloraPresenza(bool, bool) override {}
    void mostraControlliDestri(bool) override {}
    void mostraPedometri(bool) override {}
    void valoriPedometri(int, int) override {}
    void impostaUnita(const QString&) override {}
    void impostaFondoScala(int) override {}
    void azzeraIndicatori() override {}
    void mostraSecondi(const QString&) override {}
    void mostraAvviso(const QString&) override {}
    void trasparenzaQuadrante() override {}
    void AGGIORNA_BARRA_1(double) override {}
    void AGGIORNA_BARRA_2(double) override {}
    void AGGIORNA_LANCETTA(int, double) override {}
    void AGGIORNA_INDICATORE(int, double) override {}
    int consenso_proseguire(const QString&, const QString&) override { return 1; }
    bool inserimentoPeso(int, int&) override { return false; }
    void messaggio(const QString&) override {}
    void richiestaChiusura() override { ++chiusure; }

private:
    bool m_uscita = false;
};

// Weight cells of 4 x 1000 kg, and brake cells whose lever makes one count one newton.
void celle(TconnectScheda& c)
{
    c.NUMEROBIT = 4096;
    c.tensioneCellaPeso = c.tensioneCellaFreno = 5;
    c.sensCellaPeso = c.sensCellaFreno = 2;
    c.portataCellaPeso = 1000;
    c.numeroCellePeso = 4;
    c.portataCellaFreno = 300;
    c.numeroCelleFreno = 1;
    c.guadagnoADC_PESO = c.guadagnoADC_FRENO = 432;
    c.fattoreCorrezzionePESO = c.fattoreCorrezzioneFRENO = 1;
    c.moltiplicatoreFreno = (1.0 / 9.81) / (5000.0 / 4096.0 * 300.0 / 4320.0);
    for (int i = 1; i <= 20; ++i)
        c.corrCH[i] = 1;
    c.PARTENZA_RULLO_SX_AVANTI = 1;
    c.PARTENZA_RULLO_SX_INDIETRO = 2;
    c.PARTENZA_RULLO_DX_AVANTI = 4;
    c.PARTENZA_RULLO_DX_INDIETRO = 8;
    c.IMPOSTA_DOPPIA_VELOCITA = 16;
    c.canalePesoTOT = QStringLiteral("1");
    c.settaRulli(4, 4, 200, 50);
}

void celle(benchsim::ControllerBoard& b, double moltiplicatore)
{
    benchsim::Cella peso;
    peso.sensibilita = 2;
    benchsim::Cella freno = peso;
    freno.portata = 300;
    freno.numero = 1;
    freno.moltiplicatore = moltiplicatore;
    b.config().setCelle(peso, freno);
    b.config().gruppoA[1].quantity = benchsim::quantity::pesoAsse;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);   // the step charts render offscreen with widgets
    QTemporaryDir cartella;
    if (!cartella.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    benchsim::ControllerBoardLine line;
    benchsim::InProcessLine joined(QStringLiteral("COM5"), line);
    TconnectScheda scheda;
    celle(scheda);
    for (int indirizzo : {1, 2})
        celle(line.addBoard(indirizzo), scheda.moltiplicatoreFreno);
    scheda.logFolder = cartella.path();
    scheda.logFlag = false;

    TPROGRAMMA programma;
    programma.cypress = &scheda;
    programma.EXE_DIR = cartella.path();
    programma.TIPOIMPIANTO = QStringLiteral("AUTO");
    programma.INDIRIZZOBANCO1 = QStringLiteral("1");
    programma.INDIRIZZOBANCO2 = QStringLiteral("2");
    programma.INDIRIZZOMOTORI = QStringLiteral("1");
    programma.BAUDRATE = 115200;
    programma.CLASSE_BANCO = 1;
    programma.STAZIONAMENTO = true;
    programma.SOGLIAEFFSERVIZIO = 50;
    programma.SOGLIADISSSERVIZIO = 30;
    programma.SOGLIAEFFFRENOSTAZ = 16;
    programma.SOGLIADISSFRENOSTAZ = 30;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.NRUOTE = 4;
    v.NUMASSI = 2;
    v.CATEGORIA = QStringLiteral("AUTO");
    v.TIPOVEICOLO = QStringLiteral("LEGGERO");
    v.FRENOSERVIZIO = QStringLiteral("PEDALE");
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
    v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
    v.FRENOSTAZ = QStringLiteral("2");
    v.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");

    TSERVIZIPROVA servizi;
    servizi.CONFIGURAZIONE.NUMPORTA = 5;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 0;
    servizi.CARTELLALAVORO = cartella.path();

    // The car drives on 5 s after the start; the driver brakes 10 s after each start of
    // the motors, up to locking the wheels.
    benchsim::VeicoloConfig config;
    config.assi = {{400, 400}, {300, 300}};
    benchsim::VeicoloSuiRulli veicolo(line, *line.board(1), config);
    benchsim::PedaleSim pedale;
    pedale.pedaleN = benchsim::Curve{{0, 0}, {10000, 0}, {13000, 400}};
    for (int asse : {1, 2})
        veicolo.pedale(asse, {pedale});

    Operatore operatore;
    operatore.veicolo = &veicolo;
    TPROVARULLIBASE prova(programma, servizi, operatore);
    prova.pedalometroClient = nullptr;
    operatore.prova = &prova;

    QElapsedTimer muro;
    muro.start();
    const double cpu0 = cpuSeconds();
    veicolo.arrivaAlle(platform::clock().nowMs() + 5000);
    prova.esegui();
    const double cpu = cpuSeconds() - cpu0;
    const double secondi = double(muro.elapsed()) / 1000.0;

    const bool finita = prova.PROVATERMINATA && prova.riepilogoFinale.compilato;
    std::printf("roller test %s: %.1f s wall, %.2f s CPU, %.2f %% of one core\n", finita ? "finished" : "NOT finished",
                secondi, cpu, secondi > 0 ? 100.0 * cpu / secondi : 0.0);
    return finita ? 0 : 2;
}
