#include "app/chiusura.h"
#include "app/forminiziale.h"

#include <QApplication>
#include <QWidget>

void chiudiProgramma()
{
    // Asked while the main form starts up (its translation and its dialogs let events
    // through), the end comes once the start-up is over. Closed then, the half-started form
    // released the plate library, the start-up and the activation went on over the closed
    // form, and the end, asked before the event loop runs, was lost: the program stayed up
    // with no window after the system had asked it to end.
    if (FORMINIZIALE && FORMINIZIALE->inAvvio()) {
        FORMINIZIALE->chiudiDopoAvvio();
        return;
    }
    // closeAllWindows stops at the first window that refuses (a question without a cancel
    // button, a test form whose run is still returning): every other window is still asked,
    // so a running test hears of it and stops its motors.
    QApplication::closeAllWindows();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    // exit, not quit: quit is refused while a window stays open, and exit also ends the
    // nested event loops of an open dialog or a running test, and any started after it.
    QCoreApplication::exit(0);
}
