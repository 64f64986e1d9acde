#pragma once
// The roller test form of each edition, made over a test's program state and services.

#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "platform/clock.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct FORMEDIZIONE {
    const char* nome;   // "base", "serbia", "uk"
    std::function<std::unique_ptr<TFORMPROVARULLIBASE>()> crea;
};

inline std::vector<FORMEDIZIONE> formEdizioni(TPROGRAMMA& programma, TSERVIZIPROVA& servizi)
{
    return {
        {"base", [&] { return std::make_unique<TFORMPROVARULLIBASE>(programma, servizi); }},
        {"serbia", [&] { return std::make_unique<TFORMPROVARULLISERBIA>(programma, servizi); }},
        {"uk", [&] { return std::make_unique<TFORMPROVARULLIUK>(programma, servizi); }},
    };
}

// The three centre lines and the key row's enabled captions ("-" when hidden).
inline QString testiEPulsanti(const TFORMPROVARULLIBASE& f)
{
    const QString s = f.TESTOCENTRALE1->text() + "|" + f.TESTOCENTRALE2->text() + "|" + f.TESTOCENTRALE3->text();
    if (f.PULSANTI->isHidden())
        return s + " -";
    QStringList tasti;
    for (QPushButton* b : f.PULSANTE)
        tasti << (b->isEnabled() ? b->text().trimmed() : QString());
    return s + " [" + tasti.join('|') + "]";
}

// A key pressed on the form while it shows. Esc reaches the form's key filter; each press
// with a time of its own (`pressioniEsc` counts them), as an operator's presses have (the
// filter takes one event once as it travels up).
inline void premiSulForm(TFORMPROVARULLIBASE* form, Qt::Key k, int& pressioniEsc)
{
    if (!form || !form->isVisible())
        return;
    if (k != Qt::Key_Escape) {
        QTest::keyClick(form, k);
        return;
    }
    QKeyEvent premuto(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    premuto.setTimestamp(static_cast<ulong>(++pressioniEsc));
    QApplication::sendEvent(form, &premuto);
    QKeyEvent rilasciato(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form, &rilasciato);
}

// `azione` `ms` from now on the manual clock, unless the test that asked for it has ended
// by then (`vivo` false).
inline void dopoSeVivo(platform::ManualClock& clk, const std::shared_ptr<bool>& vivo, qint64 ms,
                       std::function<void()> azione)
{
    clk.scheduleIn(ms, [v = vivo, azione = std::move(azione)] {
        if (*v)
            azione();
    });
}

// Shows the form, whose run starts, and lets the bench time go on (also after the run has
// returned) until `fine`, at most 60 s more; then the test's delayed actions are off
// (`vivo` false). The form is not painted: what the keys do does not depend on it.
inline void mostraEAttendiSulBanco(TFORMPROVARULLIBASE& form, platform::ManualClock& clk, std::shared_ptr<bool>& vivo,
                                   const std::function<bool()>& fine)
{
    form.setUpdatesEnabled(false);
    form.show();
    QApplication::setActiveWindow(&form);
    QCoreApplication::processEvents();
    for (int i = 0; i < 600 && !fine(); ++i)
        clk.wait(100);
    *vivo = false;
}
