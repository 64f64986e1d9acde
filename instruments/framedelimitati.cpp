/*
 * Splits a byte stream into frames, keeping an unfinished one in m_frame between calls.
 */
#include "instruments/framedelimitati.h"

QList<QByteArray> TFrameDelimitati::feed(QByteArrayView chunk)
{
    QList<QByteArray> closed;
    for (const char c : chunk) {
        if (!m_open) {
            if (c == m_start) {
                m_frame.clear();
                m_open = true;
            }
        } else if (c == m_end) {
            closed.append(std::move(m_frame));
            reset();
        } else {
            m_frame.append(c);
            // With m_maxOpen at 3, three content bytes are kept and a fourth drops the frame.
            if (m_frame.size() > m_maxOpen)
                reset();
        }
    }
    return closed;
}

void TFrameDelimitati::reset()
{
    m_frame.clear();
    m_open = false;
}
