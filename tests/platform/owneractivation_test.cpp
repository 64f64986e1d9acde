// A dialog closed gives the activation back to the form it was opened over, and a modal
// dialog still shown over it keeps it: on an X display without a window manager (the
// platform.xvfb run) as offscreen, whichever window was active before the dialog opened.

#include "platform/owneractivation.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

bool attiva(QWidget& w)
{
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w, 10000);
}

// Runs `d` modally; once it is active, `poi` runs inside its loop and then it is closed.
void eseguiModale(QDialog& d, const std::function<void()>& poi = {})
{
    QTimer::singleShot(0, &d, [&d, poi] {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 10000)) << "the dialog took the activation";
        if (poi)
            poi();
        d.accept();
    });
    d.exec();
}

class OwnerActivation : public ::testing::Test {
protected:
    void SetUp() override { platform::OwnerActivation::install(); }
    QMainWindow proprietario, altra;
    void mostra()
    {
        proprietario.setGeometry(0, 0, 400, 300);
        altra.setGeometry(500, 0, 400, 300);
        for (QWidget* w : {&proprietario, &altra}) {
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        }
    }
};

TEST_F(OwnerActivation, AClosedDialogActivatesTheFormItWasOpenedOver)
{
    mostra();
    // The other window was the active one when the dialog over the owner opened.
    ASSERT_TRUE(attiva(altra));
    QDialog d(&proprietario);
    eseguiModale(d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&proprietario, 10000));
    EXPECT_EQ(QApplication::activeWindow(), &proprietario);
}

TEST_F(OwnerActivation, AModalDialogStillShownKeepsTheActivation)
{
    mostra();
    ASSERT_TRUE(attiva(proprietario));
    QDialog primo(&proprietario);
    eseguiModale(primo, [&primo] {
        QDialog secondo(&primo);
        eseguiModale(secondo);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&primo, 10000)) << "the dialog below the closed one";
    });
    EXPECT_TRUE(QTest::qWaitForWindowActive(&proprietario, 10000));
}

TEST_F(OwnerActivation, AHiddenOwnerIsNotShownAgain)
{
    mostra();
    ASSERT_TRUE(attiva(proprietario));
    QDialog d(&proprietario);
    eseguiModale(d, [this] { proprietario.hide(); });
    QTest::qWait(50);
    EXPECT_FALSE(proprietario.isVisible());
}

} // namespace
