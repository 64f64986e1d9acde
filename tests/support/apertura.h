#pragma once
// What is wrong with the window of a form as it opened: a form opens over the whole free
// area of its screen (maximised, whether or not a window manager maximises it) when that
// area holds the size the form was designed for, else at its design size; and its client
// area is never smaller than the design where the screen leaves room for it with the
// window's frame. A test shows the form as the program does and expects no finding; the
// tests run on screens of 1024 x 720 and 1280 x 720 under Xvfb and offscreen.

#include <QRect>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace testutil {

inline QString testoRettangolo(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

inline QStringList difettiApertura(const QWidget& form, QSize progetto)
{
    QStringList difetti;
    const QScreen* schermo = form.screen();
    if (!schermo)
        return {QStringLiteral("no screen")};
    const QRect area = schermo->availableGeometry();
    const QRect finestra = form.frameGeometry();
    const QSize cornice = finestra.size() - form.size();
    const QString dove = QStringLiteral(" (screen area %1, window %2, client %3x%4)")
                             .arg(testoRettangolo(area), testoRettangolo(finestra))
                             .arg(form.width())
                             .arg(form.height());
    if (!form.isVisible())
        difetti << QStringLiteral("not shown") + dove;
    if (area.width() >= progetto.width() && area.height() >= progetto.height()) {
        if (finestra != area)
            difetti << QStringLiteral("does not cover the screen") + dove;
    } else if (form.size() != area.size().expandedTo(progetto)) {
        difetti << QStringLiteral("not at its design size on a small screen") + dove;
    }
    const QSize spazio = area.size() - cornice;
    if (spazio.width() >= progetto.width() && spazio.height() >= progetto.height()
        && (form.width() < progetto.width() || form.height() < progetto.height()))
        difetti << QStringLiteral("smaller than its design %1x%2").arg(progetto.width()).arg(progetto.height()) + dove;
    return difetti;
}

} // namespace testutil
