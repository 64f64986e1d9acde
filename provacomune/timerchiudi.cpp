/*
 * Decides whether a finished test closes by itself and builds the timer for it, which is returned
 * stopped, so the caller has to start it.
 */
#include "provacomune/timerchiudi.h"

#include <QTimer>

namespace {
constexpr int kRitardoChiusuraMs = 1000;
}

bool chiusuraAutomaticaDovuta(const QString& codiceErrore, bool CHIUDIFINEPROVA)
{
    return !codiceErrore.isEmpty() || CHIUDIFINEPROVA;
}

QTimer* creaTimerchiudi(QObject* form, std::function<void()> TimerchiudiTimer)
{
    auto* t = new QTimer(form);
    t->setObjectName(QStringLiteral("Timerchiudi"));
    t->setSingleShot(true);
    t->setInterval(kRitardoChiusuraMs);
    QObject::connect(t, &QTimer::timeout, form, std::move(TimerchiudiTimer));
    return t;
}
