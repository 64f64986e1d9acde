#pragma once
// An operator at the plate test form itself, under the manual clock: every 100 ms, while
// the operator is there, they look at the screen (`guarda`); when a step asks them to drive
// onto the plates (its title turns to "ESECUZIONE FRENO ...") the vehicle goes over the
// plates (`passaggio`, with the clock's time); and they press F3 wherever the key row on
// show offers "F3 - AVANTI".

#include "platetest/formprovapiastre.h"
#include "platform/clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

class OperatoreForm {
public:
    OperatoreForm(platform::ManualClock& clk, TFORMPROVAPIASTRE& form) : m_clk(clk), m_form(form) { prossimo(); }
    ~OperatoreForm() { *m_presente = false; }
    OperatoreForm(const OperatoreForm&) = delete;
    OperatoreForm& operator=(const OperatoreForm&) = delete;

    std::function<void(qint64 adessoMs)> passaggio;
    std::function<void()> guarda;
    // The operator presses F3 only while this holds (always when it is empty).
    std::function<bool()> avanza;
    // Steps the vehicle went over the plates for.
    int passaggi = 0;

private:
    void prossimo()
    {
        m_clk.scheduleIn(100, [this, presente = m_presente] {
            if (!*presente)
                return;
            guardaSchermo();
            prossimo();
        });
    }
    void guardaSchermo()
    {
        if (guarda)
            guarda();
        // A step's title names what to do ("ESECUZIONE FRENO DI ...") until its run is done.
        const bool salire = m_form.TITOLO->text().startsWith(QLatin1String("ESECUZIONE FRENO"));
        if (salire && !m_salire) {
            ++passaggi;
            if (passaggio)
                passaggio(m_clk.nowMs());
        }
        m_salire = salire;
        QPushButton* f3 = m_form.PULSANTE[2];
        if (f3->isVisibleTo(&m_form) && f3->isEnabled() && f3->text() == QLatin1String("F3 - AVANTI") && (!avanza || avanza()))
            QTest::keyClick(&m_form, Qt::Key_F3);
    }
    platform::ManualClock& m_clk;
    TFORMPROVAPIASTRE& m_form;
    bool m_salire = false;
    std::shared_ptr<bool> m_presente = std::make_shared<bool>(true);
};
