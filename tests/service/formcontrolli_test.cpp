// The forms as thin views: keys reach the machines, closing stops the motors.

#include "controllifixture.h"
#include "diagnosifixture.h"

#include "service/formcontrolli.h"
#include "service/formdiagnosirulli.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

void premi(QWidget& w, int tasto)
{
    QKeyEvent e(QEvent::KeyPress, tasto, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

class FormControlli : public ControlliBanco {};

TEST_F(FormControlli, EscDuranteLaProvaFermaIMotoriEChiudeIlForm)
{
    asse(0.001, 9000);
    TFORMCONTROLLI form(programma, servizi, *scheda, TCONTROLLI::Attrito);
    form.show();
    qint64 t0 = -1;
    std::function<void()> momento = [&] {
        if ((board1.uscite() & 0x05) != 0x05) {
            clk.scheduleIn(5, momento);
            return;
        }
        t0 = clk.nowMs();
        premi(form, Qt::Key_Escape);
    };
    clk.scheduleIn(5, momento);
    premi(form, Qt::Key_F3);
    ASSERT_GE(t0, 0);
    const std::optional<qint64> f = fermataDopo(t0);
    ASSERT_TRUE(f.has_value());
    EXPECT_LE(*f - t0, 20);
    EXPECT_FALSE(avvioDopo(*f));
    EXPECT_TRUE(form.controlli().chiusuraRichiesta());
    EXPECT_EQ(form.findChild<QLabel*>("MESSAGGIOOPERATOREATTRITO")->text(), "Premere START per iniziare");
    QApplication::processEvents();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormControlli, ModoFuoriIntervalloNonMostraPannelliEF3NonFaNulla)
{
    TFORMCONTROLLI form(programma, servizi, *scheda, 0);
    premi(form, Qt::Key_F3);
    EXPECT_TRUE(line.requests().isEmpty());
    EXPECT_FALSE(form.controlli().INIZIOPROVA);
}

class FormDiagnosi : public DiagnosiBanco {};

TEST_F(FormDiagnosi, ChiusuraConMotoriAccesiLiFerma)
{
    autoSuiRulli();
    TFORMDIAGNOSIRULLI form(programma, servizi, *scheda);
    qint64 t0 = -1;
    // F10 on the menu: the signals page; F6: left motor; then the window closes.
    clk.scheduleIn(3000, [&] { premi(form, Qt::Key_F10); });
    clk.scheduleIn(3200, [&] { premi(form, Qt::Key_F6); });
    clk.scheduleIn(4500, [&] {
        t0 = clk.nowMs();
        form.close();
    });
    // Showing the form starts its activation and cycles, which run until it closes.
    form.show();
    QApplication::processEvents();
    EXPECT_TRUE(form.diagnosi().chiuso());
    ASSERT_GE(t0, 0);
    ASSERT_TRUE(board1.usciteAt(t0 - 1) & 0x01);
    const std::optional<qint64> f = fermataDopo(t0);
    ASSERT_TRUE(f.has_value());
    EXPECT_LE(*f - t0, 20);
    EXPECT_EQ(board1.uscite() & 0x0F, 0);
}

} // namespace
