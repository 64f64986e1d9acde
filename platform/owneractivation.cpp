#include "platform/owneractivation.h"
#include "platform/filtroapplicazione.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform {

void OwnerActivation::install() { installaSullApplicazione<OwnerActivation>(); }

bool OwnerActivation::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Hide || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // The window active, or a modal one closed before the display's activation of it came
    // in (then no window is active at all).
    const QWidget* attiva = QApplication::activeWindow();
    if (!w->isWindow() || (attiva != w && (attiva || !w->isModal())))
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        break;
    }
    // Asked at once, before anything the closing goes on to show asks for its own
    // activation: a window shown next takes it from the owner as it would.
    QWidget* dopo = QApplication::activeModalWidget();
    if (dopo == w || (dopo && !dopo->isVisible()))
        dopo = nullptr;
    if (!dopo && w->parentWidget())
        dopo = w->parentWidget()->window();
    if (dopo && dopo != w && dopo->isVisible() && !dopo->isMinimized())
        dopo->activateWindow();
    return false;
}

} // namespace platform
