#pragma once
// How the program's full-screen forms open: over the whole free area of their screen, as a
// maximised window covers it, also where no window manager maximises windows (an X server
// that only shows the program); never smaller than the size they were designed for: on a
// smaller screen a form keeps its design size from the area's top left corner, and a
// scrolling-free layout stays whole.

#include <QRect>
#include <QSize>

class QWidget;

// The geometry of a form designed for `progetto` on a screen whose free area is `area`:
// the area, grown to the design size where the area is smaller.
QRect geometriaApertura(const QRect& area, QSize progetto);

// Before `form` is first shown (its constructor): its opening geometry on the screen it
// shows on and, when that covers the screen's free area, the maximised state (so that a
// window manager keeps it maximised).
void preparaApertura(QWidget& form, QSize progetto);
