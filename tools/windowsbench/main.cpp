// Measures the plate library's window layer: the CPU a modal run uses while it waits for
// the user (process CPU time over wall time), and the cost of one message through the
// adapter (sent to a window's object, and posted and dispatched by the event loop).
//   windowsbench [seconds of the modal run]   (default 10)
#include "windows/cwin.h"
#include "windows/kernel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A window that counts the messages it is given.
class Counter : public CWin {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_USER) {
            ++count;
            return 1;
        }
        return CWin::WndProc(msg, wParam, lParam);
    }
    long count = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    kvr::kernel().StartDefaultKernel(reinterpret_cast<HINSTANCE>(1));

    // Idle modal run: the window waits for its end, with a timer's traffic on the thread.
    Counter modal;
    QTimer tick;
    tick.start(100);
    QTimer::singleShot(seconds * 1000, &app, [&] { modal.PostEnd(1); });
    QElapsedTimer wall;
    double cpu0 = cpuSeconds();
    wall.start();
    modal.ModalRun(nullptr);
    double cpu = cpuSeconds() - cpu0;
    double elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::printf("modal run: wall %.3f s, cpu %.4f s, %.3f %% of a core\n", elapsed, cpu, 100.0 * cpu / elapsed);
    tick.stop();

    // Messages sent through the adapter to the object.
    Counter target;
    target.Create();
    const long n = 1000000;
    cpu0 = cpuSeconds();
    wall.restart();
    for (long i = 0; i < n; ++i)
        kvr::sendMessage(target.GetHWND(), WM_USER, 0, 0);
    elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::printf("sent: %ld messages, %.1f ns each\n", target.count, elapsed * 1e9 / static_cast<double>(n));

    // Messages posted, then dispatched by the event loop.
    target.count = 0;
    const long posted = 200000;
    wall.restart();
    for (long i = 0; i < posted; ++i)
        kvr::postMessage(target.GetHWND(), WM_USER, 0, 0);
    QCoreApplication::processEvents();
    elapsed = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    std::printf("posted and dispatched: %ld messages, %.1f ns each\n", target.count,
                elapsed * 1e9 / static_cast<double>(posted));
    return 0;
}
