#include "app/chiusura.h"

#include <QApplication>
#include <QWidget>

void chiudiProgramma()
{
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
