// Motor safety of the roller diagnostics on the real clock, through the program's serial
// code on a pseudo-terminal, against the bench simulator in a thread of its own:
//  - from a key (Esc, F2, F8) to the motor-off frame on the wire, with the key arriving
//    between two cycles or while an input request waits for its reply;
//  - from the board falling silent to the motor-off frame on the wire;
//  - the CPU share of the 30 ms reading cycle on the signals page with a motor running.
//   tarvisk_controllibench [reply delay in ms, default 5]
#include "service/diagnosirulli.h"

#include "instruments/connectscheda.h"
#include "provacomune/serviziprova.h"
#include "stato/programma.h"

#include "benchsim/controllerboard.h"
#include "benchsim/filosimulatore.h"
#include "benchsim/tempocpu.h"
#include "benchsim/serialdevice.h"
#include "benchsim/veicolo.h"
#include "platform/clock.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Banco {
    benchsim::ControllerBoardLine line;
    std::unique_ptr<benchsim::PtyLine> pty;
    std::unique_ptr<benchsim::VeicoloSuiRulli> veicolo;
};

qint64 ora() { return platform::clock().nowMs(); }

struct Serie {
    std::vector<qint64> valori;
    void stampa(const char* nome) const
    {
        if (valori.empty()) {
            std::printf("%-40s no samples\n", nome);
            return;
        }
        std::vector<qint64> v = valori;
        std::sort(v.begin(), v.end());
        std::printf("%-40s n=%zu  median %lld ms  max %lld ms\n", nome, v.size(), static_cast<long long>(v[v.size() / 2]),
                    static_cast<long long>(v.back()));
    }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ritardo = argc > 1 ? std::max(0, std::atoi(argv[1])) : 5;
    QTemporaryDir cartella;

    benchsim::FiloSimulatore simulatore;
    std::unique_ptr<Banco> banco;
    QString percorso;
    simulatore.esegui([&] {
        banco = std::make_unique<Banco>();
        benchsim::ControllerBoard& b = banco->line.addBoard(1);
        b.config().replyDelayMs = ritardo;
        banco->pty = std::make_unique<benchsim::PtyLine>(banco->line);
        percorso = banco->pty->devicePath();
        benchsim::VeicoloConfig config;
        config.assi = {{400, 400}};
        banco->veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(banco->line, b, config);
        banco->veicolo->arriva();
    });
    if (percorso.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    qputenv("TARVISK_PORTS", ("COM5=" + percorso).toLocal8Bit());

    TconnectScheda scheda;
    scheda.PARTENZA_RULLO_SX_AVANTI = 1;
    scheda.PARTENZA_RULLO_SX_INDIETRO = 2;
    scheda.PARTENZA_RULLO_DX_AVANTI = 4;
    scheda.PARTENZA_RULLO_DX_INDIETRO = 8;
    scheda.canalePesoTOT = QStringLiteral("1");
    scheda.settaRulli(4, 4, 200, 50);
    scheda.logFolder = cartella.path();
    scheda.logFlag = false;
    TPROGRAMMA programma;
    programma.cypress = &scheda;
    programma.EXE_DIR = cartella.path();
    programma.TIPOIMPIANTO = QStringLiteral("AUTO");
    programma.INDIRIZZOBANCO1 = programma.INDIRIZZOBANCO2 = programma.INDIRIZZOMOTORI = QStringLiteral("1");
    programma.BAUDRATE = 115200;
    programma.FLAGDEBUG = true;
    TSERVIZIPROVA servizi;
    servizi.CONFIGURAZIONE.NUMPORTA = 5;
    servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 2;

    // The first motor-off output request at or after `da`, as the simulator received it.
    auto fermataDopo = [&](qint64 da) {
        std::optional<qint64> t;
        simulatore.esegui([&] {
            for (const benchsim::ReceivedRequest& r : banco->line.requests())
                if (r.atMs >= da && r.letter == 'O' && !r.data.isEmpty() && (quint8(r.data.at(0)) & 0x0F) == 0) {
                    t = r.atMs;
                    break;
                }
        });
        return t;
    };

    Serie libera, inAttesa, silenzio;
    double cpu = 0, parete = 0;
    quint64 cicli = 0;
    const int prove = 30;
    for (int i = 0; i < prove + 1; ++i) {
        TDIAGNOSIRULLI diag(programma, servizi, scheda);
        diag.attiva();
        if (diag.RISP != 1) {
            std::fprintf(stderr, "board not reached\n");
            return 1;
        }
        diag.paginaSegnali();
        diag.tasto(6);
        if (i == prove) {
            // The last round: the board falls silent with the motor running.
            const qint64 fine = ora() + 1000;
            diag.esegui([&] { return ora() > fine; });
            const qint64 t0 = ora();
            simulatore.esegui([&] { banco->line.board(1)->setFault(0, benchsim::BoardFault::silentFrom(t0)); });
            const qint64 limite = t0 + 10000;
            diag.esegui([&] { return !diag.MOTORI_ON() || ora() > limite; });
            if (const auto f = fermataDopo(t0))
                silenzio.valori.push_back(*f - t0);
            simulatore.esegui([&] { banco->line.board(1)->clearFaults(); });
            break;
        }
        // A few seconds of cycles with the motor running: the CPU share.
        const double c0 = benchsim::cpuThread();
        const qint64 w0 = ora();
        const quint64 n0 = diag.cadenza.cicli();
        const qint64 fineMisura = ora() + (i == 0 ? 5000 : 300);
        diag.esegui([&] { return ora() > fineMisura; });
        cpu += benchsim::cpuThread() - c0;
        parete += double(ora() - w0) / 1000.0;
        cicli += diag.cadenza.cicli() - n0;
        // The key: between cycles, or inside the wait of an input request.
        const bool attesa = i % 2 == 1;
        const int tasto = i % 3 == 0 ? 27 : (i % 3 == 1 ? 2 : 8);
        qint64 t0 = -1;
        std::function<void()> premi = [&] {
            if (attesa != diag.arresto().richiestaInCorso()) {
                QTimer::singleShot(0, premi);
                return;
            }
            t0 = ora();
            diag.tasto(tasto);
        };
        QTimer::singleShot(37 + 11 * i, premi);
        const qint64 limite = ora() + 3000;
        diag.esegui([&] { return (t0 >= 0 && !diag.MOTORI_ON()) || ora() > limite; });
        if (t0 >= 0) {
            if (const auto f = fermataDopo(t0))
                (attesa ? inAttesa : libera).valori.push_back(*f - t0);
        }
        diag.chiudi();
    }
    std::printf("reply delay %d ms\n", ritardo);
    libera.stampa("key between cycles -> motor-off frame");
    inAttesa.stampa("key during a request -> motor-off frame");
    silenzio.stampa("board silent -> motor-off frame");
    std::printf("%-40s %.2f %% of one core (%llu cycles, %.1f s, %.2f ms CPU per cycle)\n", "30 ms cycle CPU share",
                parete > 0 ? cpu / parete * 100.0 : 0.0, static_cast<unsigned long long>(cicli), parete,
                cicli ? cpu / double(cicli) * 1000.0 : 0.0);
    simulatore.esegui([&] { banco.reset(); });
    simulatore.ferma();
    return 0;
}
