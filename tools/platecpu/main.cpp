// How much of one core a whole plate test takes on the real clock, through the program's
// serial code on a pseudo-terminal: a two-axle car with its parking brake on axle 2 crosses the four plates once per run of
// its plan (start-up with versions, zeroing and triggers, acquisition, peak analysis, the
// plate photo from the camera stand-in, the wait for the plates to empty, the final
// summary). The simulator and the camera run in a thread of their own. A scripted
// operator presses F3 where the row offers it.
// Prints the program thread's CPU time over the wall time of the test.
//   tarvisk_platecpu [reply delay in ms, default 0]
#include "platetest/provapiastre.h"

#include "benchsim/controllerboard.h"
#include "benchsim/filosimulatore.h"
#include "benchsim/tempocpu.h"
#include "benchsim/fotocamera.h"
#include "benchsim/piastrecanali.h"
#include "benchsim/pty.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>


#include <cstdio>
#include <memory>
#include <vector>

namespace {

using benchsim::cpuProcesso;
using benchsim::cpuThread;

// One newton per count on both sides of the wire.
void celle(TconnectScheda& c)
{
    // These figures and those in cella() below describe the same cell from the two ends of the
    // wire and have to change together: 5000 is on both sides, and so is 1 / 9.81. If one end
    // differed, the forces the simulator sends would be read back at another scale.
    c.NUMEROBIT = 5000;
    c.tensioneCellaPeso = c.tensioneCellaFreno = 1;
    c.sensCellaPeso = c.sensCellaFreno = 1;
    c.portataCellaPeso = c.portataCellaFreno = 1 / 9.81;
    c.numeroCellePeso = c.numeroCelleFreno = 1;
    c.guadagnoADC_PESO = c.guadagnoADC_FRENO = 1;
    c.fattoreCorrezzionePESO = c.fattoreCorrezzioneFRENO = 1;
    // The channel tables are counted from 1, as in the channel loop of main, so element 0 is left
    // alone.
    for (int i = 1; i <= 40; ++i)
        c.corrCH[i] = 1;
}

benchsim::Cella cella()
{
    benchsim::Cella k;
    k.numeroBit = 5000;
    k.tensione = 1;
    k.sensibilita = 1;
    k.portata = 1 / 9.81;
    k.numero = 1;
    k.guadagno = 1;
    return k;
}

// Built, used and destroyed in the simulator's thread. The pseudo-terminal is built on the line,
// so it is declared after it and goes first when the members are destroyed in reverse order. The
// timer is a plain pointer, which main deletes by hand before the rest.
struct Banco {
    benchsim::ControllerBoardLine line;
    std::unique_ptr<benchsim::PtyLine> pty;
    std::unique_ptr<benchsim::Fotocamera> camera;
    QTimer* guarda = nullptr;
};

// Stands in for the screen and the person in front of it: the test calls these methods, and the
// answers go back as button presses or as a car sent over the plates. It recognises prompts by
// their exact text, so a changed wording in the program would leave the test waiting.
class Operatore final : public TVISTAPROVAPIASTRE {
public:
    TPROVAPIASTRE* prova = nullptr;
    // Sends the car over the plates. It is empty until main sets it, hence the check before the
    // call.
    std::function<void()> passaggio;
    // Counts prompts that report a recognised plate, not image files in the folder.
    int foto = 0;
    std::vector<qint64> inizi;   // when each run began

    void mostraTesti(const QString& a, const QString& b, const QString&) override
    {
        // This prompt is the cue for the car, so one crossing is queued each time it is shown.
        if (a == QLatin1String("ESECUZIONE PROVA") && passaggio) {
            inizi.push_back(platform::clock().nowMs());
            passaggio();
        }
        if (b == QLatin1String("Targa riconosciuta"))
            ++foto;
    }
    void mostraPulsanti(const std::array<QString, 4>& d) override
    {
        if (d[2] == QLatin1String("F3 - AVANTI"))
            QTimer::singleShot(200, [this] {
                if (prova)
                    prova->BTNPULSANT3Execute();
            });
    }
    void mostraTitolo(const QString&) override {}
    void mostraPedometri(bool) override {}
    void valoriPedometri(int, int) override {}
    int consenso_proseguire(const QString&, const QString&) override { return 2; }
    void messaggio(const QString&) override {}
    void richiestaChiusura() override {}
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is not a number gives 0, which means replies at once.
    const int ritardo = argc > 1 ? std::atoi(argv[1]) : 0;
    QTemporaryDir cartella;
    if (!cartella.isValid())
        return 1;
    const QString cam = cartella.path() + "/webcam", out = cartella.path() + "/out";
    QDir().mkpath(cam);
    QDir().mkpath(out);

    TconnectScheda scheda;
    celle(scheda);
    scheda.logFolder = cartella.path();
    scheda.logFlag = false;
    scheda.numeroCampioni = 799;
    scheda.triggerPeso = 15;
    // Channels 1 to 8 sit on the board at address 2 under their own number, and the other 32 are
    // switched off. Channel 3 becomes address 2, hardware channel 3; channel 9 becomes -1 and -1.
    // The address has to agree with addBoard(2) below and with INDIRIZZOVUVIVED.
    for (int ch = 1; ch <= 40; ++ch) {
        scheda.canaliINDIRIZZO[ch] = ch <= 8 ? 2 : -1;
        scheda.canaliHARDWARE[ch] = ch <= 8 ? ch : -1;
        scheda.canali[ch] = ch <= 8;
    }
    scheda.maxCanali = 8;
    TConnectPIASTRE piastre;
    piastre.logFolder = cartella.path();

    benchsim::FiloSimulatore simulatore;
    std::unique_ptr<Banco> banco;
    QString percorso;
    // The lambda fills locals by reference and percorso is read right after, so this relies on
    // esegui returning once the lambda has run.
    simulatore.esegui([&] {
        banco = std::make_unique<Banco>();
        benchsim::ControllerBoard& b = banco->line.addBoard(2);
        b.config().versione = QStringLiteral("VK rev4 2.1");
        b.config().replyDelayMs = ritardo;
        b.config().gruppoA.clear();
        benchsim::configuraCanaliPiastre(b, 1, 8, cella(), cella());
        banco->pty = std::make_unique<benchsim::PtyLine>(banco->line);
        percorso = banco->pty->devicePath();
        banco->camera = std::make_unique<benchsim::Fotocamera>(cam);
        // Parented to the simulator's context, so the timer belongs to that thread and the camera
        // is polled there, every 100 ms, without loading the thread being measured.
        banco->guarda = new QTimer(simulatore.contesto());
        QObject::connect(banco->guarda, &QTimer::timeout, [&] { banco->camera->controlla(platform::clock().nowMs()); });
        banco->guarda->start(100);
    });
    if (percorso.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // Maps COM5, the port chosen by NUMPORTA = 5 below, to the pseudo-terminal. It has to be set
    // before the test opens its port.
    qputenv("TARVISK_PORTS", ("COM5=" + percorso).toLocal8Bit());

    TPROGRAMMA programma;
    programma.cypress = &scheda;
    programma.ConnectPiatsre = &piastre;
    programma.EXE_DIR = cartella.path();
    programma.TIPOSCHEDA = 1;
    programma.BAUDRATE = 115200;
    programma.NUMPIASTRETOT = 4;
    programma.TIPOIMPIANTO = QStringLiteral("AUTO");
    programma.INDIRIZZOVUVIVED = QStringLiteral("2");
    programma.MCTC_DIR_WEBCAM = cam;
    programma.MCTC_DIR_OUT_PFR = out;
    programma.PROTOCOLLO = QStringLiteral("200123");
    programma.SOGLIAEFFSERVIZIO = 50;
    programma.SOGLIADISSSERVIZIO = 30;
    programma.SOGLIAFORZAPEDALE = 500;
    programma.SOGLIAFORZASTAZ = 500;
    programma.SOGLIAEFFFRENOSTAZ = 16;
    programma.SOGLIADISSFRENOSTAZ = 30;
    programma.STAZIONAMENTO = true;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.TARGA = QStringLiteral("AB123CD");
    v.CATEGORIA = QStringLiteral("AUTO");
    v.TIPOVEICOLO = QStringLiteral("LEGGERO");
    v.NRUOTE = 4;
    v.NUMASSI = 2;
    v.FRENOSERVIZIO = QStringLiteral("PEDALE");
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
    v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
    v.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
    v.FRENOSTAZ = QStringLiteral("2");

    class Servizi final : public TSERVIZIPROVA {
    public:
        QString readEntryValue(const QString& s, const QString& e, const QString& def) override
        {
            // The number after the seven letters of "Vuvived" picks the answer: "Vuvived3" gives
            // "1", "Vuvived6" gives "0". Other entries keep the caller's default.
            if (s == QLatin1String("CaratteristicheImpianto") && e.startsWith(QLatin1String("Vuvived")))
                return e.mid(7).toInt() <= 4 ? QStringLiteral("1") : QStringLiteral("0");
            return def;
        }
    } servizi;
    servizi.CONFIGURAZIONE.NUMPORTA = 5;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;
    servizi.CONFIGURAZIONE.TIPOPFR = QStringLiteral("K2240 LD ");
    servizi.CONFIGURAZIONE.ABILITAWEBCAM = true;
    servizi.CARTELLALAVORO = cartella.path();

    Operatore operatore;
    // Declared after the objects it refers to, so it is destroyed before them.
    auto prova = std::make_unique<TPROVAPIASTRE>(programma, servizi, operatore);
    operatore.prova = prova.get();
    // The car drives on 1 s after the step begins, brakes 2 s later and leaves after 8 s.
    operatore.passaggio = [&] {
        // The prompt arrives on the program thread but the scenario belongs to the simulator's, so
        // the change is queued there and the program thread does not wait for it.
        QMetaObject::invokeMethod(simulatore.contesto(), [&] {
            // Read once for the four plates, so the wheels share their times: with t0 = 10000 they
            // arrive at 11000, brake at 13000 and leave at 18000.
            const qint64 t0 = platform::clock().nowMs();
            for (int k = 1; k <= 4; ++k)
                benchsim::ruotaSuPiastra(banco->line.scenario(), {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + 8000,
                                                                  k <= 2 ? 300.0 : 200.0, t0 + 3000, 2000});
        }, Qt::QueuedConnection);
    };
    // A limit of ten minutes for a test that stalls. The timer needs the event loop, so it can
    // fire only while esegui is processing events.
    QTimer::singleShot(600000, [&] { prova->ESC(); });

    QElapsedTimer muro;
    muro.start();
    // Has to be read on the thread that calls esegui, since it counts that thread alone; the
    // process figure adds the simulator and the camera.
    const double cpu0 = cpuThread();
    const double processo0 = cpuProcesso();
    prova->esegui();
    const double cpu = cpuThread() - cpu0;
    const double processo = cpuProcesso() - processo0;
    const double secondi = double(muro.elapsed()) / 1000.0;

    // Taken down in the thread it lives in, and before that thread is stopped. The timer goes
    // first because its handler reaches the camera through banco.
    simulatore.esegui([&] {
        delete banco->guarda;
        banco.reset();
    });
    simulatore.ferma();

    const bool finita = prova->PROVATERMINATA && prova->PROVAPFRATTIVA;
    std::printf("plate test %s, %d runs, %d plate photos, replies after %d ms, cycle period %d ms\n",
                finita ? "finished" : "NOT finished", prova->piano.TOTPROVEDAFARE, operatore.foto, ritardo,
                prova->cadenza.periodo());
    // For example, 1.2 s of CPU over 60 s is 2 %. The process figure can exceed 100 %, as it sums
    // several threads.
    std::printf("  %.1f s wall; program thread %.2f s CPU = %.2f %% of one core (whole process with the simulator "
                "%.2f %%)\n",
                secondi, cpu, secondi > 0 ? 100.0 * cpu / secondi : 0.0, secondi > 0 ? 100.0 * processo / secondi : 0.0);
    // Times are relative to the first run, which prints 0.0; with no runs the loop is skipped and
    // front() is not called.
    for (std::size_t i = 0; i < operatore.inizi.size(); ++i)
        std::printf("  run %zu began at %.1f s\n", i + 1, double(operatore.inizi[i] - operatore.inizi.front()) / 1000.0);
    // 2 tells a test that did not finish from a failed set-up, which returns 1.
    return finita ? 0 : 2;
}
