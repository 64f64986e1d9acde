#pragma once
// Timerchiudi, the timer of the test forms that ends a finished test by itself: started
// when the final summary shows, one second later it presses the exit key (F4) as the
// operator would, when the test ended on an error (`codiceErrore`) or the bench closes
// every test at its end (the configuration's `CHIUDIFINEPROVA`).

#include <QString>

#include <functional>

class QObject;
class QTimer;

// Whether a test that shows its final summary closes by itself.
bool chiusuraAutomaticaDovuta(const QString& codiceErrore, bool CHIUDIFINEPROVA);

// The form's Timerchiudi: single shot, one second, stopped until the summary starts it;
// `TimerchiudiTimer` runs when it fires. Owned by `form`.
QTimer* creaTimerchiudi(QObject* form, std::function<void()> TimerchiudiTimer);
