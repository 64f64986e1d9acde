// The plate test form as the operator meets it: the test starts once after the form is
// shown, a bench that cannot be reached closes the form, and the keys reach the run.
#include "platetest/formprovapiastre.h"

#include "platform/clock.h"

#include "provapiastrefixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

TEST(FormProvaPiastre, UnreachableBenchClosesTheForm)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    TPROGRAMMA programma;
    programma.EXE_DIR = testutil::freshDir("formpiastre");
    programma.TIPOSCHEDA = 1;   // new plate boards, but no controller-board client
    ServiziPiastre servizi;
    auto form = std::make_unique<TFORMPROVAPIASTRE>(programma, servizi);
    QTimer::singleShot(5000, form.get(), [&] { form->reject(); });   // a guard only
    EXPECT_EQ(form->exec(), QDialog::Accepted);
    EXPECT_EQ(form->TESTOCENTRALE[0]->text(), QStringLiteral("PROVAFRENI NON CONNESSO"));
    EXPECT_FALSE(form->PROVATERMINATA());
}

TEST(FormProvaPiastre, DigitsActAsFunctionKeysAndTheButtonsFollowTheRow)
{
    TPROGRAMMA programma;
    ServiziPiastre servizi;
    TFORMPROVAPIASTRE form(programma, servizi);
    form.mostraPulsanti({"F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA"});
    EXPECT_TRUE(form.PULSANTE[0]->isEnabled());
    EXPECT_FALSE(form.PULSANTE[1]->isEnabled());
    form.prova().PROVAPFRATTIVA = true;
    form.prova().PROVAATTIVA = true;
    QTest::keyClick(&form, Qt::Key_1);
    EXPECT_EQ(form.prova().TASTOPREMUTO, 1);
    EXPECT_FALSE(form.prova().PROVAATTIVA);
    QTest::keyClick(&form, Qt::Key_F4);
    EXPECT_EQ(form.prova().TASTOPREMUTO, 4);
    EXPECT_FALSE(form.prova().PROVAPFRATTIVA);
}
