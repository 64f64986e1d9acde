#pragma once
// A key pressed on a widget as the keyboard sends it, for the service forms' tests.

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

inline void tasto(QWidget& w, int k)
{
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}
