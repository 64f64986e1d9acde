// benchsim: serves simulated bench devices on pseudo-terminals, for running the program
// or a test against a bench that is not there.
//
//   benchsim --boards COM1=1,2 [--pedal COM5=binary|text] [--pressure COM6=92,91] [--plates COM7=4]
//            [--scenario FILE] [--fault COM1:1:V=silent] [--car COM1[=ADDR]] [--paese N]
//            [--plate-car COM1] [--plate-truck COM1] [--plates-car COM7[=monoasse]] [--seconds N]
//
// For each line it prints "COMn <device path>", then one line
// "TARVISK_PORTS=COM1=/dev/pts/7,..." to hand to the program, and serves until it is
// stopped (SIGINT, SIGTERM) or the given seconds have passed.
//
// Devices are listed in one table below: a new device adds its option there.

#include "benchsim/autodimostrativa.h"
#include "benchsim/autopiastre.h"
#include "benchsim/controllerboard.h"
#include "benchsim/pedalmeter.h"
#include "benchsim/pressuresensor.h"
#include "benchsim/schedepiastre.h"
#include "benchsim/scenario.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// One served port. The pseudo-terminal is built on the device and stays null until main has
// checked the whole command line. Members are destroyed in reverse order, so keep pty after
// device: the terminal must go before the device it serves.
struct Line {
    QString comName;
    std::unique_ptr<benchsim::SerialDevice> device;
    std::unique_ptr<benchsim::PtyLine> pty;
};

// The devices are given a pointer to the scenario, so it is declared before the lines and outlives
// them. The object must also stay where it is once a device has been created.
struct Context {
    benchsim::Scenario scenario;
    std::vector<Line> lines;
};

// One kind of device: its option, the text after "=" and what it builds from that text.
struct DeviceKind {
    const char* option;
    const char* syntax;
    QString help;
    // Returns null and fills `error` when the text is not acceptable; main then prints the error
    // and exits with 2. An empty text means that the option named no "=" part and asks for the
    // default device.
    std::function<std::unique_ptr<benchsim::SerialDevice>(const QString& args, QString& error)> create;
};

// Reads "1,2" as two boards on one line. Empty parts are skipped, so "1,,2" gives the same two,
// and one bad address rejects the whole option.
std::unique_ptr<benchsim::SerialDevice> createBoards(const QString& args, QString& error)
{
    auto line = std::make_unique<benchsim::ControllerBoardLine>();
    for (const QString& a : args.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int address = a.toInt(&ok);
        if (!ok || address < 0 || address > 254) {
            error = QStringLiteral("bad board address: ") + a;
            return nullptr;
        }
        line->addBoard(address);
    }
    // The default board needs an empty text: a lone "," also names no address, but it gives a line
    // without boards.
    if (!line->board(1) && args.isEmpty())
        line->addBoard(1);
    return line;
}

// How often the meter and the sensors send their readings.
constexpr int kPedalPeriodMs = 20;
constexpr int kPressurePeriodMs = 100;

// Both an empty text and "binary" leave the frame kind as the meter was constructed; "text"
// switches it, and any other word is refused. Case does not matter.
std::unique_ptr<benchsim::SerialDevice> createPedal(const QString& args, QString& error)
{
    auto meter = std::make_unique<benchsim::PedalMeter>();
    if (args.compare(QLatin1String("text"), Qt::CaseInsensitive) == 0) {
        meter->setFrameKind(benchsim::PedalMeter::FrameKind::Text);
    } else if (!args.isEmpty() && args.compare(QLatin1String("binary"), Qt::CaseInsensitive) != 0) {
        error = QStringLiteral("bad pedal frame kind: ") + args;
        return nullptr;
    }
    meter->startReadings(kPedalPeriodMs);
    return meter;
}

std::unique_ptr<benchsim::SerialDevice> createPressure(const QString& args, QString& error)
{
    QByteArrayList ids;
    for (const QString& a : args.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The identifier travels between "#" and "&" of every frame.
        static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]+$"));
        // A "#" or "&" inside an identifier would be confused with the frame's own marks, so just
        // ASCII letters and digits pass.
        if (!plain.match(a).hasMatch()) {
            error = QStringLiteral("bad sensor identifier: ") + a;
            return nullptr;
        }
        ids << a.toLatin1();
    }
    // Without identifiers the sensors' own default constructor picks them; passing the empty list
    // would ask for a line with none.
    auto sensors = ids.isEmpty() ? std::make_unique<benchsim::PressureSensor>()
                                 : std::make_unique<benchsim::PressureSensor>(ids);
    sensors->startReadings(kPressurePeriodMs);
    return sensors;
}

std::unique_ptr<benchsim::SerialDevice> createPlates(const QString& args, QString& error)
{
    // Starts true because toInt() does not run for an empty text, which means 4 boards. "0", "5"
    // and "x" are all refused.
    bool ok = true;
    const int n = args.isEmpty() ? 4 : args.toInt(&ok);
    if (!ok || n < 1 || n > 4) {
        error = QStringLiteral("bad plate board count: ") + args;
        return nullptr;
    }
    return std::make_unique<benchsim::PlateBoards>(n);
}

// The table is built once, on the first call, and shared by the option parser and the usage text,
// so a new entry is both accepted and listed. Option names are stored without the leading dashes.
const std::vector<DeviceKind>& deviceKinds()
{
    static const std::vector<DeviceKind> kinds = {
        {"boards", "COMn=ADDR[,ADDR...]", QStringLiteral("controller boards on one line (default address 1)"), createBoards},
        {"pedal", "COMn=binary|text",
         QStringLiteral("pedal-force meter (default binary), pedals from pedale1 and pedale2 every %1 ms")
             .arg(kPedalPeriodMs),
         createPedal},
        {"pressure", "COMn=ID[,ID...]",
         QStringLiteral("pressure sensors on one line (default 92,91), each from pressioneID every %1 ms")
             .arg(kPressurePeriodMs),
         createPressure},
        {"plates", "COMn[=N]",
         QStringLiteral("N plate boards (default 4) at 460800 baud, loads from pesoPiastraK and frenoPiastraK (N)"),
         createPlates},
    };
    return kinds;
}

// "--fault COM1:1:V=silent": a fault of one board (letter "*" for every letter); a time
// ("silent:MS") counts from the simulator's start. On a plate-board line the board is the
// plate and only "silent" applies, to every command ("COM7:3:*=silent:1500").
bool applyFault(const QString& descrizione, Context& ctx, QString& error)
{
    // The text is cut at its first "=": "COM1:1:V=silent" gives the three parts COM1, 1 and V, and
    // the mode "silent". The checks below run in this order so that where[2] is read when there
    // are exactly three parts.
    const int eq = descrizione.indexOf(QLatin1Char('='));
    const QStringList where = descrizione.left(eq).split(QLatin1Char(':'));
    benchsim::BoardFault fault;
    if (eq < 0 || where.size() != 3 || where[2].size() != 1 || !benchsim::BoardFault::parse(descrizione.mid(eq + 1), fault)) {
        error = QStringLiteral("bad fault: ") + descrizione;
        return false;
    }
    // Turns a time relative to the start into one on the program's clock: 1500 given when the
    // clock reads 20000 becomes 21500. A negative value means no start time and is left alone.
    if (fault.fromMs >= 0)
        fault.fromMs += platform::clock().nowMs();
    for (Line& l : ctx.lines) {
        if (l.comName.compare(where[0], Qt::CaseInsensitive) != 0)
            continue;
        // The device type decides how the middle part is read: a plate number here, a board
        // address further down. Other kinds of device match neither cast and end in the "no such
        // board" error.
        if (auto* piastre = dynamic_cast<benchsim::PlateBoards*>(l.device.get())) {
            // Text that is no number becomes 0 and is refused by the range check.
            const int piastra = where[1].toInt();
            if (piastra < 1 || piastra > 4 || where[2] != QLatin1String("*") || !fault.silent) {
                error = QStringLiteral("bad plate-board fault: ") + descrizione;
                return false;
            }
            // Plates have a fault type of their own, so the repeat limit and the start time are
            // carried over from the parsed fault.
            benchsim::GuastoPiastra g;
            g.tipo = benchsim::GuastoPiastra::Tipo::Silenzio;
            g.volte = fault.times;
            g.daMs = fault.fromMs;
            piastre->setFault(piastra, g);
            return true;
        }
        if (auto* boards = dynamic_cast<benchsim::ControllerBoardLine*>(l.device.get())) {
            if (auto* b = boards->board(where[1].toInt())) {
                // Character 0 stands for every command letter.
                const char letter = where[2] == QLatin1String("*") ? char(0) : where[2].at(0).toLatin1();
                b->setFault(letter, fault);
                return true;
            }
        }
    }
    error = QStringLiteral("no such board: ") + descrizione.left(eq);
    return false;
}

// Takes the stream as a parameter because --help prints to standard output and exits with 0, while
// a bad command line prints to standard error and exits with 2.
void usage(QTextStream& err)
{
    err << "usage: benchsim [--scenario FILE] [--fault COMn:ADDR:LETTER=MODE] [--car COMn[=ADDR]] [--paese N]\n"
           "                [--plate-car COMn] [--plate-truck COMn] [--plates-car COMn[=monoasse]] [--seconds N] DEVICES\n"
           "  --car puts a two-axle car with its driver on a board (default the first of the line):\n"
           "        it drives onto the rollers when the program waits for it, and off when asked\n"
           "  --paese the country edition whose roller test the car's driver follows (the\n"
           "        configuration's PAESE: 1 the UK, 2 Serbia, 0 and the others the base test)\n"
           "  --plate-car makes the boards 2 and 8 of a line the four-plate car bench (K2240 LD) and\n"
           "        puts a two-axle car on it that crosses the plates whenever the program starts a run\n"
           "  --plate-truck makes the boards 2 to 11 of a line the multi-plate truck bench (K3258) and puts\n"
           "        a three-axle truck on it that drives over the plates whenever the program starts a run\n"
           "  --plates-car puts a two-axle car on the plate boards of a line (--plates) that comes whenever\n"
           "        the program waits for it; =monoasse drives one axle at a time onto the front plates\n"
           "devices:\n";
    for (const DeviceKind& k : deviceKinds())
        err << "  --" << k.option << ' ' << k.syntax << "\t" << k.help << '\n';
    err << "fault modes: silent, silent:MS (from MS after the start), delay:MS, checksum, split:N[,N], esito:N,\n"
           "             short:N (add *TIMES to limit); on a plate-board line COMn:PLATE:*=silent[:MS]\n";
}

// Global because a signal handler receives nothing but the signal number. The handler writes to
// end 1 and the event loop watches end 0.
int g_signalPipe[2] = {-1, -1};

// A handler may interrupt the program anywhere, so it keeps to write(), which is allowed there,
// and leaves quitting to the event loop. The result is ignored since nothing could be done about a
// failure here.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

// Works in stages: read the options, apply faults, place vehicles, open the terminals, then serve.
// Faults and vehicles are just collected as text while parsing, because they refer to devices that
// a later option may create. Exit code 2 means a bad command line or a bench that lacks what a
// vehicle needs, 1 a terminal that would not open.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    Context ctx;
    QStringList faults;
    QStringList cars;
    QStringList plateCars;
    QStringList plateTrucks;
    QStringList oldPlateCars;
    // The vehicles are declared after ctx, so an early return destroys them before the lines they
    // were built on.
    std::vector<std::unique_ptr<benchsim::AutoDimostrativa>> auto_;
    std::vector<std::unique_ptr<benchsim::AutoSullePiastre>> autoPiastre;
    std::vector<std::unique_ptr<benchsim::AutocarroSullePiastre>> autocarri;
    std::vector<std::unique_ptr<benchsim::AutoSulleVecchiePiastre>> autoVecchiePiastre;
    int seconds = 0;
    int paese = 0;

    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // The argument after the option, or an empty string at the end of the list. Each branch
        // that uses it must advance i once more, or the value would be read as an option on the
        // next turn.
        const QString value = i + 1 < args.size() ? args[i + 1] : QString();
        QString error;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage(out);
            return 0;
        }
        if (a == QLatin1String("--scenario")) {
            if (!ctx.scenario.loadFile(value, &error)) {
                err << "benchsim: " << error << '\n';
                return 2;
            }
            ++i;
            continue;
        }
        // The vehicles, each on the line its option names.
        const std::pair<const char*, QStringList*> veicoli[] = {
            {"--car", &cars}, {"--plate-car", &plateCars}, {"--plate-truck", &plateTrucks}, {"--plates-car", &oldPlateCars}};
        // Compares the whole argument, so "--plate-car" and "--plates-car" are not mistaken for
        // each other. An array end here means the argument is no vehicle option.
        const auto veicolo = std::find_if(std::begin(veicoli), std::end(veicoli),
                                          [&a](const auto& v) { return a == QLatin1String(v.first); });
        if (veicolo != std::end(veicoli)) {
            *veicolo->second << value;
            ++i;
            continue;
        }
        if (a == QLatin1String("--paese")) {
            bool ok = false;
            paese = value.toInt(&ok);
            if (!ok || paese < 0) {
                err << "benchsim: bad country edition: " << value << '\n';
                return 2;
            }
            ++i;
            continue;
        }
        if (a == QLatin1String("--fault")) {
            faults << value;
            ++i;
            continue;
        }
        if (a == QLatin1String("--seconds")) {
            seconds = value.toInt();
            ++i;
            continue;
        }
        bool known = false;
        for (const DeviceKind& k : deviceKinds()) {
            if (a != QLatin1String("--") + QLatin1String(k.option))
                continue;
            known = true;
            // "COM1=1,2" splits into the port COM1 and the device text "1,2"; "COM7" alone leaves
            // the text empty and so asks for the default device.
            const int eq = value.indexOf(QLatin1Char('='));
            const QString com = eq < 0 ? value : value.left(eq);
            if (!com.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) {
                err << "benchsim: expected COMn after " << a << '\n';
                return 2;
            }
            auto device = k.create(eq < 0 ? QString() : value.mid(eq + 1), error);
            if (!device) {
                err << "benchsim: " << error << '\n';
                return 2;
            }
            device->setScenario(&ctx.scenario);
            // The name is stored in upper case, the form printed later in TARVISK_PORTS. The
            // terminal is left null for now.
            ctx.lines.push_back({com.toUpper(), std::move(device), nullptr});
            ++i;
        }
        if (!known) {
            usage(err);
            return 2;
        }
    }
    if (ctx.lines.empty()) {
        usage(err);
        return 2;
    }
    // Runs once all devices exist, so --fault may stand before the option that creates its board.
    for (const QString& f : faults) {
        QString error;
        if (!applyFault(f, ctx, error)) {
            err << "benchsim: " << error << '\n';
            return 2;
        }
    }

    for (const QString& c : cars) {
        const int eq = c.indexOf(QLatin1Char('='));
        const QString com = eq < 0 ? c : c.left(eq);
        // Stays null when no line has that name, and the cast gives null when the line carries
        // another kind of device; both end in the error below.
        benchsim::ControllerBoardLine* line = nullptr;
        for (Line& l : ctx.lines)
            if (l.comName.compare(com, Qt::CaseInsensitive) == 0)
                line = dynamic_cast<benchsim::ControllerBoardLine*>(l.device.get());
        benchsim::ControllerBoard* board = nullptr;
        if (line && eq >= 0)
            board = line->board(c.mid(eq + 1).toInt());
        // Without "=ADDR" this takes the lowest address that answers to a board: on a line with 3
        // and 5 it is 3. An address that was given but not found is not replaced by another.
        for (int a = 0; line && !board && eq < 0 && a <= 254; ++a)
            board = line->board(a);
        if (!board) {
            err << "benchsim: no controller board for --car " << c << '\n';
            return 2;
        }
        auto_.push_back(std::make_unique<benchsim::AutoDimostrativa>(*line, *board, benchsim::edizioneDaPaese(paese)));
    }

    for (const QString& c : plateCars) {
        benchsim::ControllerBoardLine* line = nullptr;
        for (Line& l : ctx.lines)
            if (l.comName.compare(c, Qt::CaseInsensitive) == 0)
                line = dynamic_cast<benchsim::ControllerBoardLine*>(l.device.get());
        // Both boards are checked here, before the vehicle is built on the line.
        if (!line || !line->board(benchsim::AutoSullePiastre::kIndirizzoPiastre)
            || !line->board(benchsim::AutoSullePiastre::kIndirizzoSecondaScheda)) {
            err << "benchsim: --plate-car " << c << " needs the controller boards 2 and 8 on that line\n";
            return 2;
        }
        autoPiastre.push_back(std::make_unique<benchsim::AutoSullePiastre>(*line));
    }

    for (const QString& c : plateTrucks) {
        benchsim::ControllerBoardLine* line = nullptr;
        for (Line& l : ctx.lines)
            if (l.comName.compare(c, Qt::CaseInsensitive) == 0)
                line = dynamic_cast<benchsim::ControllerBoardLine*>(l.device.get());
        // Starts false when there is no suitable line, which also keeps the loop from touching a
        // null pointer; the loop then stops at the first missing address.
        bool tutte = line != nullptr;
        for (int k = 0; tutte && k < benchsim::AutocarroSullePiastre::kPiastre; ++k)
            tutte = line->board(benchsim::AutocarroSullePiastre::kPrimoIndirizzo + k) != nullptr;
        if (!tutte) {
            err << "benchsim: --plate-truck " << c << " needs the controller boards 2 to 11 on that line\n";
            return 2;
        }
        autocarri.push_back(std::make_unique<benchsim::AutocarroSullePiastre>(*line));
    }

    for (const QString& c : oldPlateCars) {
        const int eq = c.indexOf(QLatin1Char('='));
        const QString com = eq < 0 ? c : c.left(eq);
        // "COM7" leaves this empty and both axles drive together; "COM7=monoasse" turns on the
        // one-axle mode. Any other word is refused along with a missing plate line.
        const QString modo = eq < 0 ? QString() : c.mid(eq + 1);
        benchsim::PlateBoards* piastre = nullptr;
        for (Line& l : ctx.lines)
            if (l.comName.compare(com, Qt::CaseInsensitive) == 0)
                piastre = dynamic_cast<benchsim::PlateBoards*>(l.device.get());
        if (!piastre || (!modo.isEmpty() && modo != QLatin1String("monoasse"))) {
            err << "benchsim: --plates-car " << c << " needs plate boards (--plates) on that line\n";
            return 2;
        }
        autoVecchiePiastre.push_back(std::make_unique<benchsim::AutoSulleVecchiePiastre>(*piastre, !modo.isEmpty()));
    }

    QStringList ports;
    // Terminals are opened after all the checks above, so a rejected command line prints no device
    // path that a reader might take up.
    for (Line& l : ctx.lines) {
        l.pty = std::make_unique<benchsim::PtyLine>(*l.device);
        if (!l.pty->isValid()) {
            err << "benchsim: cannot open a pseudo-terminal\n";
            return 1;
        }
        out << l.comName << ' ' << l.pty->devicePath() << '\n';
        ports << l.comName + QLatin1Char('=') + l.pty->devicePath();
    }
    out << "TARVISK_PORTS=" << ports.join(QLatin1Char(',')) << '\n';
    // exec() blocks from here on, and text still in the buffer would not reach a script waiting
    // for the port list.
    out.flush();

    // Quit cleanly on SIGINT/SIGTERM through a pipe the event loop watches.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        // The handlers are set once both ends of the pipe exist; if the pair cannot be made, the
        // signals keep their default action and end the process at once.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    }
    // Zero, the default, sets no timer, and the program serves until a signal comes.
    if (seconds > 0)
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    // The vehicles go first because they were built on the boards of these lines, and all of it
    // goes while the application object still exists.
    auto_.clear();
    autoPiastre.clear();
    autocarri.clear();
    autoVecchiePiastre.clear();
    ctx.lines.clear();
    return rc;
}
