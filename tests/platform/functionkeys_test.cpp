// The function keys of a form act whatever control has the focus: a form that reads its
// keys in its key handler and one that binds them as shortcuts, with the focus on each
// kind of control that takes keys of its own (a drop-down opens its list on F4, a table
// edits on F2, spin boxes, text boxes), pressed as the keyboard presses them (to the
// window, delivered to the control with the focus). A key the form does not take still
// reaches the control, and an open drop-down list keeps its keys.

#include "platform/functionkeys.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A form with one control of each kind; F2 and F4 press its two buttons.
template <class Base>
class Form : public Base {
public:
    QPushButton *f2 = nullptr, *f4 = nullptr;
    QList<QWidget*> controlli;
    QTableWidget* tabella = nullptr;
    QComboBox* tendina = nullptr;
    int premutoF2 = 0, premutoF4 = 0;
    bool perTasto = true;   // keys read by the key handler, else by shortcuts

    void costruisci(bool tasti)
    {
        perTasto = tasti;
        QWidget* area = this;
        if constexpr (std::is_same_v<Base, QMainWindow>) {
            area = new QWidget(this);
            this->setCentralWidget(area);
        }
        auto* l = new QVBoxLayout(area);
        tendina = new QComboBox;
        tendina->addItems({"M1", "N1"});
        auto* modificabile = new QComboBox;
        modificabile->setEditable(true);
        modificabile->addItems({"A", "B"});
        auto* data = new QDateEdit;
        data->setCalendarPopup(true);
        tabella = new QTableWidget(2, 2);
        tabella->setItem(0, 0, new QTableWidgetItem("1"));
        tabella->setCurrentCell(0, 0);
        controlli = {tendina, modificabile, new QSpinBox, data, tabella, new QLineEdit, new QPlainTextEdit};
        for (QWidget* c : controlli)
            l->addWidget(c);
        f2 = new QPushButton("F2 - GRAFICO");
        f4 = new QPushButton("F4 - USCITA");
        l->addWidget(f2);
        l->addWidget(f4);
        controlli << f2;
        QObject::connect(f2, &QPushButton::clicked, this, [this] { ++premutoF2; });
        QObject::connect(f4, &QPushButton::clicked, this, [this] { ++premutoF4; });
        if (!perTasto) {
            for (auto [tasto, b] : {std::pair{Qt::Key_F2, f2}, std::pair{Qt::Key_F4, f4}}) {
                auto* a = new QAction(this);
                a->setShortcut(QKeySequence(tasto));
                a->setShortcutContext(Qt::WindowShortcut);
                QObject::connect(a, &QAction::triggered, b, &QPushButton::click);
                this->addAction(a);
            }
        }
    }

    bool prendeF2 = true;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (perTasto && e->key() == Qt::Key_F4) {
            f4->click();
            return;
        }
        if (perTasto && prendeF2 && e->key() == Qt::Key_F2) {
            f2->click();
            return;
        }
        Base::keyPressEvent(e);
    }
};

// As the keyboard: to the window, which hands it to the control with the focus.
void premi(QWidget* finestra, Qt::Key tasto)
{
    QTest::keyClick(finestra->windowHandle(), tasto);
}

// A table cell's editor is open.
bool inModifica(const QTableWidget* t)
{
    for (const QWidget* e : t->viewport()->findChildren<QWidget*>())
        if (e->isVisible())
            return true;
    return false;
}

void chiudiTendine()
{
    while (QWidget* p = QApplication::activePopupWidget())
        p->close();
}

class TastiFunzione : public ::testing::Test {
protected:
    void SetUp() override { platform::FunctionKeys::install(); }
    void TearDown() override { chiudiTendine(); }

    template <class F>
    void mostra(F& f)
    {
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }

    template <class F>
    void ogniControllo(F& f)
    {
        for (QWidget* c : f.controlli) {
            SCOPED_TRACE(c->metaObject()->className());
            c->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(f.focusWidget(), c);
            const int f2 = f.premutoF2, f4 = f.premutoF4;
            premi(&f, Qt::Key_F4);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the control opened its list";
            chiudiTendine();
            premi(&f, Qt::Key_F2);
            EXPECT_EQ(f.premutoF4, f4 + 1);
            EXPECT_EQ(f.premutoF2, f2 + 1);
            EXPECT_FALSE(inModifica(f.tabella)) << "the table started editing";
        }
    }
};

TEST_F(TastiFunzione, ReachTheKeyHandlerOfADialogWhateverHasTheFocus)
{
    Form<QDialog> f;
    f.costruisci(true);
    mostra(f);
    ogniControllo(f);
}

TEST_F(TastiFunzione, ReachTheShortcutsOfADialogWhateverHasTheFocus)
{
    Form<QDialog> f;
    f.costruisci(false);
    mostra(f);
    ogniControllo(f);
}

TEST_F(TastiFunzione, ReachTheKeyHandlerOfAMainWindowWhateverHasTheFocus)
{
    Form<QMainWindow> f;
    f.costruisci(true);
    mostra(f);
    ogniControllo(f);
}

TEST_F(TastiFunzione, AKeyTheFormDoesNotTakeReachesTheControl)
{
    Form<QDialog> f;
    f.costruisci(true);
    f.prendeF2 = false;
    mostra(f);
    f.tabella->setFocus(Qt::TabFocusReason);
    premi(&f, Qt::Key_F2);
    EXPECT_EQ(f.premutoF2, 0);
    EXPECT_TRUE(inModifica(f.tabella));
}

TEST_F(TastiFunzione, AnOpenDropDownListKeepsItsKeys)
{
    Form<QDialog> f;
    f.costruisci(true);
    mostra(f);
    f.tendina->setFocus(Qt::TabFocusReason);
    f.tendina->showPopup();
    QWidget* lista = QApplication::activePopupWidget();
    ASSERT_NE(lista, nullptr);
    // F4 closes the list it opened; the form does not see it.
    QTest::keyClick(lista->windowHandle(), Qt::Key_F4);
    EXPECT_EQ(f.premutoF4, 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(TastiFunzione, DigitsStayTheTextBoxs)
{
    Form<QDialog> f;
    f.costruisci(true);
    mostra(f);
    auto* testo = qobject_cast<QLineEdit*>(f.controlli[5]);
    ASSERT_NE(testo, nullptr);
    testo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.windowHandle(), '1');
    QTest::keyClick(f.windowHandle(), '4');
    EXPECT_EQ(testo->text(), "14");
}

} // namespace
