/*
 * Moves the ten P and V pairs of one channel between the calibration table and memory. Both
 * directions first place the table on the row whose CH is the channel; a write then goes through
 * edit, the twenty fields and post.
 */
#include "service/tabellataratura.h"

#include "store/dbtable.h"

bool TTABELLATARATURA::trova(int ch)
{
    if (!m_tabella.active() && !m_tabella.open())
        return false;
    return ch > 0 && m_tabella.locate(QStringLiteral("CH"), ch);
}

bool TTABELLATARATURA::leggi(int ch, TPUNTITARATURA& punti)
{
    if (!trova(ch))
        return false;
    for (int k = 1; k <= TPUNTITARATURA::kSlot; ++k) {
        punti.P[static_cast<std::size_t>(k)] = m_tabella.fieldByName("P" + QString::number(k)).asFloat();
        punti.V[static_cast<std::size_t>(k)] = m_tabella.fieldByName("V" + QString::number(k)).asFloat();
    }
    return true;
}

bool TTABELLATARATURA::scrivi(int ch, const TPUNTITARATURA& punti)
{
    if (!trova(ch) || !m_tabella.edit())
        return false;
    for (int k = 1; k <= TPUNTITARATURA::kSlot; ++k) {
        m_tabella.fieldByName("P" + QString::number(k)).setAsFloat(punti.P[static_cast<std::size_t>(k)]);
        m_tabella.fieldByName("V" + QString::number(k)).setAsFloat(punti.V[static_cast<std::size_t>(k)]);
    }
    if (m_tabella.post())
        return true;
    // A refused post must not leave the row in edit with half-stored values, so the pending change
    // is dropped before reporting failure.
    m_tabella.cancel();
    return false;
}

bool TTABELLATARATURA::cancella(int ch)
{
    TPUNTITARATURA vuoti;
    return scrivi(ch, vuoti);
}
