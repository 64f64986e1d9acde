#pragma once
// Lettering that fits its widget: the test forms' prompt lines and key buttons, and the
// confirmation frame's buttons, take a font height from their own size.

class QString;
class QWidget;

// The widget's font at `pixel` pixels, smaller when `testo` would be wider than the room
// the widget leaves (`margine` on each side): a long caption is never cut.
void fontAdattato(QWidget* w, const QString& testo, int pixel, int margine);
