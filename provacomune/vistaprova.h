#pragma once
// What every test run needs of its screen and of the operator: the three centre lines, the
// key row, the title, the pedal-meter gauges, the yes/no confirmation, a message, the close
// request and the final summary. Each test form extends it with its own panels; a test
// implements it with a script of key presses. The run hands over texts already translated.

#include "provacomune/riepilogo.h"

#include <QString>

#include <array>

class TVISTAPROVA {
public:
    virtual ~TVISTAPROVA() = default;

    // The three centre lines (shown as given) and, with them, the prompt panel.
    virtual void mostraTesti(const QString& testo1, const QString& testo2, const QString& testo3) = 0;
    // The key row: each caption as given; a button whose caption is blank cannot be pressed.
    virtual void mostraPulsanti(const std::array<QString, 4>& didascalie) = 0;
    // The title line.
    virtual void mostraTitolo(const QString& testo) = 0;
    // The pedal-meter gauges of the prompt panel.
    virtual void mostraPedometri(bool visibili) = 0;
    virtual void valoriPedometri(int ped1, int ped2) = 0;
    // The yes/no confirmation: 1 yes, 2 no, 0 when no answer came (the test stopped).
    virtual int consenso_proseguire(const QString& msg1, const QString& msg2) = 0;
    // A message box.
    virtual void messaggio(const QString& testo) = 0;
    // The run asks the form to close as soon as the run returns.
    virtual void richiestaChiusura() = 0;
    // The final summary; the vehicle picture is a file of `cartellaDati` when it exists.
    virtual void mostraRiepilogoFinale(const TRIEPILOGOFINALE& /*riepilogo*/, const QString& /*cartellaDati*/) {}
};
