#include "store/dm.h"
#include "app/chiusura.h"
#include "app/formattesa.h"
#include "app/forminiziale.h"
#include "platform/applicazione.h"
#include "platform/functionkeys.h"
#include "platform/owneractivation.h"
#include "platform/instancelock.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSocketNotifier>

#include <clocale>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM (the system ending the session, a service stop) and SIGINT end the program as
// its exit key does: the windows close, so a running test stops its motors, and the
// instance lock is released. The handler only writes a byte; the event loop does the rest.
int g_segnale[2] = {-1, -1};

void suSegnale(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(g_segnale[1], &c, 1);
}

void chiudiSuSegnale(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_segnale) != 0)
        return;
    auto* notifica = new QSocketNotifier(g_segnale[0], QSocketNotifier::Read, &app);
    QObject::connect(notifica, &QSocketNotifier::activated, &app, [] {
        char c = 0;
        [[maybe_unused]] const auto n = ::read(g_segnale[0], &c, 1);
        chiudiProgramma();
    });
    struct sigaction sa {};
    sa.sa_handler = suSegnale;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // One instance per program folder: a second start on the same folder ends at once,
    // without a window. The lock file held in the program folder stands in for the named
    // mutex "TARVISKMUTEX" of the Windows session, which this platform does not have.
    platform::InstanceLock lock(platform::dataFolder(), "TARVISKMUTEX");
    if (!lock.tryAcquire())
        return 0;

    // An exception a handler throws in an open form is caught where the event is delivered
    // (it closes that form and reaches the command that opened it), never past it.
    platform::Applicazione app(argc, argv);
    chiudiSuSegnale(app);
    // The function keys a form names on its buttons act whatever control has the focus.
    platform::FunctionKeys::install();
    // A dialog closed gives the activation back to the form it was opened over.
    platform::OwnerActivation::install();
    // The application object takes the user's locale; numbers the C library reads and
    // writes (here and in the plate library) use "." whatever it is.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName("Tarvisk");
    QApplication::setApplicationDisplayName("Tarvisk");
    // The program folder is the data folder, and the current folder of the whole run.
    QDir::setCurrent(platform::dataFolder());

    TFORMINIZIALE mainForm;
    TDM dm;
    TFORMATTESA waitForm(&mainForm);
    // Borderless and maximised; without a window manager to maximise it, it covers the
    // screen all the same.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainForm.setGeometry(screen->availableGeometry());
    mainForm.showMaximized();
    return app.exec();
}
