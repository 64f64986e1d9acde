#include "platform/dialogosopra.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace platform {

namespace {
// The window of the program a key's receiver belongs to: a widget's window, or the widget
// shown in a window of the display; null for any other receiver.
const QWidget* finestraDi(const QObject* destinatario)
{
    if (!destinatario)
        return nullptr;
    if (destinatario->isWidgetType())
        return static_cast<const QWidget*>(destinatario)->window();
    if (const auto* w = qobject_cast<const QWindow*>(destinatario))
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->windowHandle() == w)
                return t;
    return nullptr;
}
} // namespace

QWidget* dialogoSopra(const QObject* destinatario, const QWidget* form)
{
    QWidget* sopra = QApplication::activeModalWidget();
    if (!sopra || sopra == form)
        return nullptr;
    // A key sent to the form itself (its window, a control of it) is the form's, whatever
    // is open: the operator cannot reach it while a dialog is up, the program can.
    if (form && finestraDi(destinatario) == form)
        return nullptr;
    return sopra;
}

} // namespace platform
