#include "provacomune/aperturaform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect geometriaApertura(const QRect& area, QSize progetto)
{
    if (!area.isValid())
        return {QPoint(0, 0), progetto};
    return {area.topLeft(), area.size().expandedTo(progetto)};
}

void preparaApertura(QWidget& form, QSize progetto)
{
    const QScreen* schermo = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    const QRect area = schermo ? schermo->availableGeometry() : QRect();
    const QRect g = geometriaApertura(area, progetto);
    form.setGeometry(g);
    // Maximised only where that keeps the design size: a platform that maximises a window
    // to a smaller screen would shrink it below the size its texts were fitted for.
    const Qt::WindowStates stato = form.windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    form.setWindowState(g == area ? stato | Qt::WindowMaximized : stato);
}
