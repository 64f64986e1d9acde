// How much of one core a whole roller test takes on the real clock, through the program's
// serial code on a pseudo-terminal: the demonstration car (two axles, its parking brake on
// axle 2, its driver braking each run as the edition's test asks) runs service 1, roll-out,
// service 2, parking 2, roll-out and the final summary against the bench simulator, which
// runs in a thread of its own and answers at once (or after the given delay). A scripted
// operator presses F3 where asked and drives off when told to; on a step the run
// interrupted it leaves with F4, so the tool always ends (the last prompt lines say why).
// Prints the program thread's CPU time over the wall time of the test, the board requests
// per second in the weighing and braking loops, and for each braking the span of the
// recorded curve against the braking's start and stop.
//   tarvisk_rollercpu [reply delay in ms, default 0] [serbia | uk]
#include "rollertest/provarullibase.h"
#include "rollertest/provarulliserbia.h"
#include "rollertest/provarulliuk.h"
#include "provacomune/serviziprova.h"
#include "rollertest/vistaprovarulli.h"

#include "benchsim/autodimostrativa.h"
#include "benchsim/controllerboard.h"
#include "benchsim/filosimulatore.h"
#include "benchsim/tempocpu.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>


#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsim::cpuProcesso;
using benchsim::cpuThread;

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

// The bench: the boards on a pseudo-terminal and the car, all living in the simulator's
// thread.
struct Banco {
    benchsim::ControllerBoardLine line;
    std::unique_ptr<benchsim::PtyLine> pty;
    std::unique_ptr<benchsim::VeicoloSuiRulli> veicolo;
};

// The operator: F3 wherever the row offers it, off the rollers when asked.
class Operatore final : public TVISTAPROVARULLI {
public:
    TPROVARULLIBASE* prova = nullptr;
    std::function<void()> lascia;
    // The last prompt lines and message, for a run that did not finish.
    QString ultimeRighe, ultimoAvviso;

    void mostraTesti(const QString& a, const QString& b, const QString& c) override
    {
        ultimeRighe = a + " | " + b + " | " + c;
        if (a == QLatin1String("USCIRE DAI RULLI") && lascia && !m_uscita) {
            m_uscita = true;
            QTimer::singleShot(500, [this] {
                m_uscita = false;
                lascia();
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
        // An interrupted step (only F1 and F4 offered): the test is left, not repeated.
        else if (d[0] == QLatin1String("F1 - RIPETI") && d[1].trimmed().isEmpty() && d[2].trimmed().isEmpty()
                 && d[3] == QLatin1String("F4 - USCITA"))
            QTimer::singleShot(200, [this] {
                if (prova)
                    prova->PULSANTE4Click();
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
    void mostraAvviso(const QString& testo) override { ultimoAvviso = testo; }
    void trasparenzaQuadrante() override {}
    void AGGIORNA_BARRA_1(double) override {}
    void AGGIORNA_BARRA_2(double) override {}
    void AGGIORNA_LANCETTA(int, double) override {}
    void AGGIORNA_INDICATORE(int, double) override {}
    int consenso_proseguire(const QString&, const QString&) override { return 1; }
    bool inserimentoPeso(int, int&) override { return false; }
    void messaggio(const QString&) override {}
    void richiestaChiusura() override {}

private:
    bool m_uscita = false;
};

// A time window of one phase on the program clock.
struct Finestra {
    qint64 da = 0, a = 0;
};

// What one braking run recorded, in ms since the step's measurement began.
struct Frenata {
    int passo = 0;
    double inizioFrenata = 0, stop = 0;   // braking detected, run stopped (0: not on slip)
    double primo = 0, ultimo = 0;          // first and last sample of the curve
    int campioni = 0;
    double primoFrenata = 0;               // first sample at or after the braking start
};

// The run of an edition, with its weighing and braking phases timed.
template <class EDIZIONE>
class ProvaMisurata final : public EDIZIONE {
public:
    using EDIZIONE::EDIZIONE;
    std::vector<Finestra> pesature, frenate;
    std::vector<Frenata> curve;

    // Runs a phase and notes its window.
    template <typename F>
    static bool cronometra(std::vector<Finestra>& finestre, F&& fase)
    {
        const qint64 da = platform::clock().nowMs();
        const bool r = fase();
        finestre.push_back({da, platform::clock().nowMs()});
        return r;
    }

    bool pesaturaVeicolo() override
    {
        return cronometra(pesature, [this] { return EDIZIONE::pesaturaVeicolo(); });
    }
    bool frenata() override
    {
        const bool r = cronometra(frenate, [this] { return EDIZIONE::frenata(); });
        Frenata c;
        const int k = this->elementoCorrente();
        c.passo = this->PROVAINCORSO;
        c.inizioFrenata = double(this->time1 - this->iniziomem);
        c.stop = this->RISULTATIVEICOLO[std::size_t(k)].TEMPOFRENATASX;
        c.campioni = this->lettureFreno.indiciLetture(k) - 1;
        if (c.campioni > 0) {
            c.primo = this->lettureFreno.valore(k, 5, 1);
            c.ultimo = this->lettureFreno.valore(k, 5, c.campioni);
            for (int i = 1; i <= c.campioni; ++i)
                if (this->lettureFreno.valore(k, 5, i) >= c.inizioFrenata) {
                    c.primoFrenata = this->lettureFreno.valore(k, 5, i);
                    break;
                }
        }
        curve.push_back(c);
        return r;
    }
};

// Requests per second that fall in the windows.
double richiestePerSecondo(const QList<benchsim::ReceivedRequest>& richieste, const std::vector<Finestra>& finestre)
{
    qint64 durata = 0;
    qint64 n = 0;
    for (const Finestra& f : finestre) {
        durata += f.a - f.da;
        for (const benchsim::ReceivedRequest& q : richieste)
            n += q.atMs >= f.da && q.atMs <= f.a ? 1 : 0;
    }
    return durata > 0 ? double(n) * 1000.0 / double(durata) : 0.0;
}

} // namespace

// The whole test of an edition, measured; 0 when it reached its final summary.
template <class EDIZIONE>
int misura(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, Operatore& operatore, benchsim::FiloSimulatore& simulatore,
           std::unique_ptr<Banco>& banco, int ritardo, const char* edizione)
{
    ProvaMisurata<EDIZIONE> prova(programma, servizi, operatore);
    prova.pedalometroClient = nullptr;
    operatore.prova = &prova;

    QElapsedTimer muro;
    muro.start();
    const double cpu0 = cpuThread();
    const double processo0 = cpuProcesso();
    prova.esegui();
    const double cpu = cpuThread() - cpu0;
    const double processo = cpuProcesso() - processo0;
    const double secondi = double(muro.elapsed()) / 1000.0;

    QList<benchsim::ReceivedRequest> richieste;
    simulatore.esegui([&] {
        richieste = banco->line.requests();
        banco.reset();
    });
    simulatore.ferma();

    const bool finita = prova.PROVATERMINATA && prova.riepilogoFinale.compilato;
    std::printf("%s roller test %s, replies after %d ms, cycle period %d ms\n", edizione, finita ? "finished" : "NOT finished", ritardo,
                prova.cadenza.periodo());
    if (!finita)
        std::printf("  last prompt: %s; last message: %s\n", qPrintable(operatore.ultimeRighe),
                    qPrintable(operatore.ultimoAvviso));
    std::printf("  %.1f s wall; program thread %.2f s CPU = %.2f %% of one core (whole process with the simulator "
                "%.2f %%)\n",
                secondi, cpu, secondi > 0 ? 100.0 * cpu / secondi : 0.0, secondi > 0 ? 100.0 * processo / secondi : 0.0);
    // The weighing's reading loop: from its first reading (1 s in) to the stable weight
    // (3 s before the phase ends, while the mass is shown).
    std::vector<Finestra> letturePeso;
    for (const Finestra& f : prova.pesature)
        if (f.a - f.da > 4000)
            letturePeso.push_back({f.da + 1000, f.a - 3000});
    std::printf("  board requests per second: weighing phase %.1f (its reading loop %.1f), braking %.1f\n",
                richiestePerSecondo(richieste, prova.pesature), richiestePerSecondo(richieste, letturePeso),
                richiestePerSecondo(richieste, prova.frenate));
    for (const Frenata& c : prova.curve)
        std::printf("  step %d: braking from %.0f ms to its stop at %.0f ms; curve %d samples from %.0f to %.0f ms "
                    "(first braking sample %.0f ms)\n",
                    c.passo, c.inizioFrenata, c.stop, c.campioni, c.primo, c.ultimo, c.primoFrenata);
    return finita ? 0 : 2;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);   // the step charts render offscreen with widgets
    const int ritardo = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    const QString edizione = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const bool serbia = edizione == QLatin1String("serbia");
    const bool uk = edizione == QLatin1String("uk");
    const benchsim::EdizioneProva edizioneProva = serbia ? benchsim::EdizioneProva::Serbia
                                          : uk   ? benchsim::EdizioneProva::UK
                                                 : benchsim::EdizioneProva::Base;
    QTemporaryDir cartella;
    if (!cartella.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }

    TconnectScheda scheda;
    celle(scheda);
    scheda.logFolder = cartella.path();
    scheda.logFlag = false;

    // The simulator's thread and the bench in it.
    benchsim::FiloSimulatore simulatore;
    std::unique_ptr<Banco> banco;
    QString percorso;
    simulatore.esegui([&] {
        banco = std::make_unique<Banco>();
        for (int indirizzo : {1, 2}) {
            benchsim::ControllerBoard& b = banco->line.addBoard(indirizzo);
            celle(b, scheda.moltiplicatoreFreno);
            b.config().replyDelayMs = ritardo;
        }
        banco->pty = std::make_unique<benchsim::PtyLine>(banco->line);
        percorso = banco->pty->devicePath();
        // The demonstration car and its driver's runs for the edition; it drives on 5 s
        // after the start, its next axle 2 s after the previous one left.
        benchsim::VeicoloConfig config = benchsim::AutoDimostrativa::configurazione();
        config.arrivoMs = benchsim::VeicoloConfig{}.arrivoMs;
        banco->veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(banco->line, *banco->line.board(1), config);
        for (int asse : {1, 2}) {
            const benchsim::AsseSim& a = config.assi[std::size_t(asse - 1)];
            banco->veicolo->pedale(asse, benchsim::AutoDimostrativa::corse(edizioneProva, asse, std::max(a.caricoSX, a.caricoDX), config));
        }
        banco->veicolo->arrivaAlle(platform::clock().nowMs() + 5000);
    });
    if (percorso.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    qputenv("TARVISK_PORTS", ("COM5=" + percorso).toLocal8Bit());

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

    Operatore operatore;
    operatore.lascia = [&] {
        QMetaObject::invokeMethod(simulatore.contesto(), [&] { banco->veicolo->lascia(); }, Qt::QueuedConnection);
    };
    if (uk)
        return misura<TPROVARULLIUK>(programma, servizi, operatore, simulatore, banco, ritardo, "UK");
    return serbia ? misura<TPROVARULLISERBIA>(programma, servizi, operatore, simulatore, banco, ritardo, "Serbian")
                  : misura<TPROVARULLIBASE>(programma, servizi, operatore, simulatore, banco, ritardo, "base");
}
