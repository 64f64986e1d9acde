/*
 * Checks the period setting and paces polling loops, measuring each wait from the previous cycle's
 * start so that the loop's own work counts towards the period.
 */
#include "common/cadenza.h"

#include "platform/clock.h"

int periodoCicloDaTesto(const QString& testo)
{
    bool ok = false;
    const int ms = testo.trimmed().toInt(&ok);
    if (!ok || ms < kPeriodoCicloMinimoMs || ms > kPeriodoCicloMassimoMs)
        return kPeriodoCicloPredefinitoMs;
    return ms;
}

void TCADENZA::impostaPeriodo(int periodoMs)
{
    m_periodoMs = periodoMs < kPeriodoCicloMinimoMs || periodoMs > kPeriodoCicloMassimoMs ? kPeriodoCicloPredefinitoMs
                                                                                          : periodoMs;
}

bool TCADENZA::ciclo(const std::function<bool()>& fine)
{
    platform::Clock& clk = platform::clock();
    // With a 30 ms period and a start at 1000, the wait is 18 at 1012 and 0 at 1045. Testing kMai
    // first avoids overflow.
    const qint64 resto = m_inizioMs == kMai ? 0 : m_inizioMs + m_periodoMs - clk.nowMs();
    // wait(0) still lets the events through once.
    if (clk.wait(resto > 0 ? resto : 0, fine))
        return false;
    // Read after the wait, so a late cycle shifts the following ones instead of making them catch
    // up.
    m_inizioMs = clk.nowMs();
    ++m_cicli;
    return true;
}
