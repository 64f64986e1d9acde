#pragma once
// Reassembles frames that one byte opens and another closes (the pedal meter's STX ... ETX
// text frames, the pressure sensors' "#" ... "@" frames). A frame may span chunks and a
// chunk may close several; an opening byte inside a frame is a character of it; bytes
// outside a frame are ignored; a frame left open beyond `maxOpen` bytes is line noise and
// is dropped, and the assembler waits for the next opening byte. No port, clock or log.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

class TFrameDelimitati {
public:
    TFrameDelimitati(char start, char end, int maxOpen) : m_start(start), m_end(end), m_maxOpen(maxOpen) {}

    // Feeds one chunk; returns the content (without the delimiters) of every frame closed
    // in it, in order.
    QList<QByteArray> feed(QByteArrayView chunk);
    bool inFrame() const { return m_open; }
    void reset();

private:
    char m_start;
    char m_end;
    int m_maxOpen;
    QByteArray m_frame;
    bool m_open = false;
};
