#pragma once
// The pace of every loop that polls the bench. A cycle starts no sooner than one period
// after the previous cycle started; the time in between is an idle wait on the program
// clock that ends at once on the caller's condition (Esc, a key, the program exiting).
// A cycle that took longer than the period (a slow line) starts the next one at once:
// the wait is only what is left of the period.
//
// The pace stands in for the one a polled serial line gave every cycle: the lines here hand
// a reply over the moment it arrives, and a loop run as fast as the boards answer would
// fill the 2000 samples of a braking step's store long before the 60 s limit of the
// longest braking run and lose the rest of the run. The period is a setting of the bench;
// its default keeps those 2000 samples spread over that limit.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <limits>

// Where the setting lives in the parameter store, and its default.
inline constexpr const char* kSezionePeriodoCiclo = "CaratteristicheImpianto";
inline constexpr const char* kChiavePeriodoCiclo = "periodoCiclo";
inline constexpr int kPeriodoCicloPredefinitoMs = 30;
// Bounds of the setting: a period outside them is a typing error, not a wish.
inline constexpr int kPeriodoCicloMinimoMs = 1;
inline constexpr int kPeriodoCicloMassimoMs = 1000;

// The period from the text of the setting (whole milliseconds); the default for a text
// that is not a whole number within the bounds.
int periodoCicloDaTesto(const QString& testo);

class TCADENZA {
public:
    explicit TCADENZA(int periodoMs = kPeriodoCicloPredefinitoMs) { impostaPeriodo(periodoMs); }

    // A period outside the bounds is taken as the default.
    void impostaPeriodo(int periodoMs);
    int periodo() const { return m_periodoMs; }

    // Begins a cycle: waits idle, with the application's events processed (at least
    // once), until one period has passed since the previous cycle began. The wait ends at
    // once when `fine` holds; then the cycle does not begin and the result is false.
    bool ciclo(const std::function<bool()>& fine = {});
    // The next cycle begins without waiting (a loop that follows a long pause).
    void riavvia() { m_inizioMs = kMai; }
    // Cycles begun so far, and when the current one began (program clock ms).
    quint64 cicli() const { return m_cicli; }
    qint64 inizioCiclo() const { return m_inizioMs; }

private:
    static constexpr qint64 kMai = std::numeric_limits<qint64>::min();
    int m_periodoMs = kPeriodoCicloPredefinitoMs;
    qint64 m_inizioMs = kMai;
    quint64 m_cicli = 0;
};
