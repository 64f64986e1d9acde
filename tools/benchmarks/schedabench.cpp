// Decoding speed of the controller-board replies and the CPU a waiting request uses.
//
//   tarvisk_benchmarks --benchmark_filter=Scheda
//
// The 115200-baud line carries 11520 bytes a second (10 bits a byte); the decode figures
// are in bytes a second, so their ratio to 11520 is the margin over the line. The silent
// board figure is the CPU time of one request that waits out all its sends, against its
// wall time.

#include "instruments/connectscheda.h"

#include "common/helpers.h"
#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr double kLineBytesPerSecond = 115200.0 / 10.0;

QByteArray frameOf(const QByteArray& data)
{
    return benchsim::ControllerBoardLine::frame(data);
}

QByteArray mReply(int samples)
{
    QByteArray d;
    const auto put16 = [&](int v) { d.append(char((v >> 8) & 0xFF)).append(char(v & 0xFF)); };
    put16(0);
    put16(250);
    put16(0);
    put16(250 + 5 * samples);
    for (int i = 0; i < samples; ++i)
        put16((i * 37) & 0xFFFF);   // includes 0x10 bytes, doubled on the wire
    return frameOf(d);
}

QByteArray xStream(int records)
{
    QByteArray all;
    for (int i = 0; i < records; ++i) {
        QByteArray d("P");
        for (int v : {i, 4096 - i})
            d.append(char(v >> 8)).append(char(v & 0xFF));
        d.append(char(3));
        for (int f : {120, 121, 130, 131})
            d.append(char(f >> 8)).append(char(f & 0xFF));
        all += frameOf(d);
    }
    return all;
}

// Feeds `bytes` to analizzaRisposta in chunks of `chunk` characters.
void decode(benchmark::State& state, const char* letter, const QByteArray& bytes, bool logging, int chunk)
{
    QTemporaryDir logs;
    TconnectScheda c;
    c.logFolder = logs.path();
    c.logFlag = logging;
    c.comando = letter;
    c.numeroCampioni = 799;
    QList<QString> chunks;
    for (qsizetype i = 0; i < bytes.size(); i += chunk)
        chunks << BytesToString(bytes.mid(i, chunk));
    for (auto _ : state) {
        for (const QString& s : chunks)
            c.analizzaRisposta(s);
        benchmark::DoNotOptimize(c.dati[798]);
        if (!c.elaborazioneDati)
            state.SkipWithError("reply not decoded");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["xLine"] = benchmark::Counter(static_cast<double>(bytes.size()) / kLineBytesPerSecond,
                                                 benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SchedaDecodeM799(benchmark::State& state)
{
    decode(state, "M", mReply(798), state.range(0) != 0, 64);
}
BENCHMARK(BM_SchedaDecodeM799)->Arg(0)->Arg(1)->ArgName("log");

void BM_SchedaDecodeXStream(benchmark::State& state)
{
    decode(state, "X", xStream(100), state.range(0) != 0, 64);
}
BENCHMARK(BM_SchedaDecodeXStream)->Arg(0)->Arg(1)->ArgName("log");

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// One V request to a board that never answers, over a pseudo-terminal on the real clock:
// three sends of TIMEOUT each and the method's 1000 ms.
void BM_SchedaSilentBoardRequest(benchmark::State& state)
{
    benchsim::ControllerBoardLine line;
    benchsim::PtyLine pty(line);
    line.addBoard(1).setFault('V', benchsim::BoardFault::silence());
    qputenv("TARVISK_PORTS", ("COM8=" + pty.devicePath()).toLocal8Bit());
    TconnectScheda c;
    c.logFlag = false;
    c.settaCom(115200, "COM8");
    c.connettiSeriale();
    c.TIMEOUT = static_cast<int>(state.range(0));
    double cpu = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        benchmark::DoNotOptimize(c.leggiVersione("1"));
        cpu += cpuSeconds() - t0;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    qunsetenv("TARVISK_PORTS");
}
BENCHMARK(BM_SchedaSilentBoardRequest)->Arg(500)->ArgName("TIMEOUT")->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    qputenv("TARVISK_HOME", home.path().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
