// How much of one core each reading loop of the calibration tools takes, and how many
// requests per second it sends, on the real clock through the program's serial code on
// pseudo-terminals: the roller channel, the platform channel, the drift potentiometer,
// the cells of one plate board, the live plate view on the controller board, and the
// older plate boards (one plate, and the four of the live view). The simulated boards run
// in a thread of their own; each loop runs once with them answering and once silent.
//   tarvisk_taraturacpu [seconds per loop, default 3]
#include "service/comandischedepiastre.h"
#include "service/operazionitaratura.h"
#include "service/taratura.h"

#include "benchsim/controllerboard.h"
#include "benchsim/filosimulatore.h"
#include "benchsim/tempocpu.h"
#include "benchsim/schedepiastre.h"
#include "benchsim/serialdevice.h"
#include "common/cadenza.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The line and the plate boards are declared before the pseudo-terminals made from them, and
// members are destroyed in reverse order, so a board outlives the terminal built on it. main
// builds it, sets its faults and reads its requests inside simulatore.esegui, never directly from
// its own thread.
struct Banco {
    benchsim::ControllerBoardLine line;
    std::unique_ptr<benchsim::PtyLine> pty;
    benchsim::PlateBoards piastre;
    std::unique_ptr<benchsim::PtyLine> ptyPiastre;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so a loop runs for at least one
    // second and the divisions by the elapsed time below stay meaningful.
    const int secondi = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir cartella;
    if (!cartella.isValid())
        return 1;

    benchsim::FiloSimulatore simulatore;
    std::unique_ptr<Banco> banco;
    QString percorso, percorsoPiastre;
    simulatore.esegui([&] {
        banco = std::make_unique<Banco>();
        for (int indirizzo : {1, 2})
            banco->line.addBoard(indirizzo).config().replyDelayMs = 1;
        banco->line.scenario().set(benchsim::quantity::pesoSX, 300);
        banco->line.scenario().set(benchsim::quantity::potenziometro, 2000);
        banco->pty = std::make_unique<benchsim::PtyLine>(banco->line);
        banco->ptyPiastre = std::make_unique<benchsim::PtyLine>(banco->piastre);
        percorso = banco->pty->devicePath();
        percorsoPiastre = banco->ptyPiastre->devicePath();
    });
    // The paths were filled in by the lambda handed to esegui, so this check relies on that call
    // returning only after the lambda has run.
    if (percorso.isEmpty() || percorsoPiastre.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    // Maps the two port names used below to the pseudo-terminals, so it has to be set before
    // either port is opened.
    qputenv("TARVISK_PORTS", ("COM5=" + percorso + ";COM7=" + percorsoPiastre).toLocal8Bit());

    TconnectScheda scheda;
    scheda.logFolder = cartella.path();
    scheda.logFlag = false;
    scheda.NUMEROBIT = 4096;
    scheda.settaCom(115200, QStringLiteral("\\\\.\\COM5"));
    scheda.connettiSeriale();
    // The channel tables are used from index 1. Every channel is on board 1, and the hardware
    // channel goes round from 1 to 8: c = 8 gives 8, c = 9 gives 1, c = 40 gives 8.
    for (int c = 1; c <= 40; ++c) {
        scheda.canaliINDIRIZZO[c] = 1;
        scheda.canaliHARDWARE[c] = (c - 1) % 8 + 1;
    }
    TConnectPIASTRE piastre;
    piastre.logFolder = cartella.path();
    if (!piastre.OPENCOM(QStringLiteral("COM7"))) {
        std::fprintf(stderr, "plate line not open\n");
        return 1;
    }
    TCOMANDISCHEDEPIASTRE comandi(piastre);

    TLETTORERULLI rulli(scheda, QStringLiteral("1"), 1);
    TLETTOREPIATTAFORMA piattaforma(scheda, 1);
    std::array<int, 13> zeri{};
    struct Ciclo {
        const char* nome;
        bool schedaPiastre;
        std::function<void()> giro;
    };
    // The lambdas capture by reference, so the readers declared above must outlive this table. The
    // same readers serve both the answering and the silent run of a loop, and keep whatever state
    // they hold between the two.
    const Ciclo cicli[] = {
        {"roller channel", false, [&] { rulli.leggi(); }},
        {"platform channel", false, [&] { piattaforma.leggi(); }},
        {"drift potentiometer", false, [&] { leggiDeriva(scheda, QStringLiteral("1"), 2000, 0.05, 0.05); }},
        {"plate-board cells (detail)", false, [&] { leggiDettaglio(scheda, QStringLiteral("1"), false, true, zeri); }},
        {"live view, controller board, 4 plates", false,
         [&] {
             Tdaticanali dati;
             TdaticanaliADC adc;
             scheda.leggiDatiPiastre(QStringLiteral("1"), dati, adc, 4);
         }},
        {"older plate boards, one plate", true, [&] { comandi.leggi(1); }},
        {"live view, older plate boards, 4 plates", true,
         [&] {
             for (int i = 1; i <= 4; ++i)
                 comandi.leggi(i);
         }},
    };

    std::printf("%-42s %-9s %8s %10s %8s\n", "loop", "boards", "CPU %", "req/s", "rounds");
    for (const Ciclo& c : cicli) {
        for (bool silenzio : {false, true}) {
            simulatore.esegui([&] {
                // The controller line starts each run with no requests, so its counts at the end
                // belong to this run alone.
                banco->line.clearRequests();
                for (int a : {1, 2}) {
                    // Faults are cleared before they are set, otherwise the silence of one loop
                    // would last into the answering run of the next.
                    banco->line.board(a)->clearFaults();
                    if (silenzio)
                        for (char l : {'R', 'P', 'C', 'V'})
                            banco->line.board(a)->setFault(l, benchsim::BoardFault::silence());
                }
                banco->piastre.clearFaults();
                if (silenzio)
                    for (int p = 1; p <= 4; ++p)
                        banco->piastre.setFault(p, {benchsim::GuastoPiastra::Tipo::Silenzio});
            });
            // The requests of the plate boards are not cleared between runs, so their number
            // before the loop is kept and subtracted afterwards.
            int prima = 0;
            simulatore.esegui([&] { prima = static_cast<int>(banco->piastre.requests().size()); });
            TCADENZA cadenza;
            QElapsedTimer orologio;
            orologio.start();
            const double cpu0 = benchsim::cpuThread();
            cicloLettura(cadenza, [&] { return orologio.elapsed() < secondi * 1000; }, c.giro);
            const double cpu = benchsim::cpuThread() - cpu0;
            // The rates use the time really elapsed, not the nominal seconds, because the last
            // round can end after the limit.
            const double wall = double(orologio.elapsed()) / 1000.0;
            int richieste = 0;
            simulatore.esegui([&] {
                richieste = c.schedaPiastre ? static_cast<int>(banco->piastre.requests().size()) - prima
                                            : banco->line.count('R') + banco->line.count('P') + banco->line.count('C');
            });
            // As an example, 0.06 s of CPU over 3 s elapsed prints 2.0 %, and 600 requests in that
            // time print 200.0 per second.
            std::printf("%-42s %-9s %8.1f %10.1f %8llu\n", c.nome, silenzio ? "silent" : "answering", 100.0 * cpu / wall,
                        richieste / wall, static_cast<unsigned long long>(cadenza.cicli()));
            std::fflush(stdout);
        }
    }
    // The boards are destroyed through the simulator as they were created, which has to come
    // before ferma ends it.
    simulatore.esegui([&] { banco.reset(); });
    simulatore.ferma();
    return 0;
}
