#pragma once
// What is wrong with a window as it is shown: its frame outside its screen, its size below
// the size it was designed for (its minimum size, or the least its layout needs), a panel
// of it that runs past its edges, and every text of it cut or on top of another
// (testitagliati.h). A test calls it on a form it has shown; the remote operator
// (tools/operatore) calls it in the running program on the window on top.

#include "apertura.h"
#include "testitagliati.h"

#include <QFrame>
#include <QLayout>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace testutil {

// The window's place and size.
inline QStringList difettiGeometria(const QWidget& finestra)
{
    QStringList difetti;
    const QScreen* schermo = finestra.screen();
    if (!schermo)
        return {QStringLiteral("on no screen")};
    const QRect area = schermo->geometry();
    const QRect cornice = finestra.frameGeometry();
    if (!area.contains(cornice))
        difetti << QStringLiteral("runs past the screen (screen %1, window %2)").arg(testoRettangolo(area), testoRettangolo(cornice));
    QSize progetto = finestra.minimumSize();
    if (finestra.layout())
        progetto = progetto.expandedTo(finestra.layout()->totalMinimumSize());
    if (finestra.width() < progetto.width() || finestra.height() < progetto.height())
        difetti << QStringLiteral("smaller than its design %1x%2 (window %3x%4)")
                       .arg(progetto.width())
                       .arg(progetto.height())
                       .arg(finestra.width())
                       .arg(finestra.height());
    // Its panels (the window's children and theirs) within it.
    const QRect dentro = finestra.rect();
    for (QWidget* figlio : finestra.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (figlio->isWindow() || !figlio->isVisibleTo(&finestra))
            continue;
        QList<QWidget*> pannelli{figlio};
        for (QWidget* nipote : figlio->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!nipote->isWindow() && nipote->isVisibleTo(&finestra)
                && (qobject_cast<QFrame*>(nipote) || qobject_cast<QStackedWidget*>(nipote) || qobject_cast<QTabWidget*>(nipote))
                && !qobject_cast<QLabel*>(nipote))
                pannelli << nipote;
        for (QWidget* p : pannelli) {
            const QRect g(p->mapTo(&finestra, QPoint(0, 0)), p->size());
            if (!dentro.contains(g))
                difetti << QStringLiteral("panel %1 runs past the window (panel %2, window %3x%4)")
                               .arg(nomeWidget(p), testoRettangolo(g))
                               .arg(finestra.width())
                               .arg(finestra.height());
            // A panel built to hold controls that shows none of them is an empty area.
            const QList<QWidget*> controlli = p->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            const bool vuoto = std::none_of(controlli.begin(), controlli.end(), [&](QWidget* c) {
                return !c->isWindow() && c->isVisibleTo(&finestra);
            });
            if (!controlli.isEmpty() && vuoto && p->width() > 50 && p->height() > 50)
                difetti << QStringLiteral("panel %1 shows none of its controls (panel %2)").arg(nomeWidget(p), testoRettangolo(g));
        }
    }
    return difetti;
}

// Everything above: the window, then its texts.
inline QStringList difettiFinestra(QWidget& finestra)
{
    return difettiGeometria(finestra) + testiTagliati(&finestra) + testiSovrapposti(&finestra);
}

} // namespace testutil
