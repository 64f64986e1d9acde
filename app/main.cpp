#include "store/dm.h"
#include "app/formattesa.h"
#include "app/forminiziale.h"
#include "platform/instancelock.h"
#include "platform/paths.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <clocale>

int main(int argc, char** argv)
{
    // One instance per program folder: a second start on the same folder ends at once,
    // without a window.
    platform::InstanceLock lock(platform::dataFolder(), "TARVISKMUTEX");
    if (!lock.tryAcquire())
        return 0;

    QApplication app(argc, argv);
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
