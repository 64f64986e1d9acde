// An exception thrown by a handler while a form runs modally: the application catches it
// where it delivers the event, the form closes by its own way out, and the code that opened
// the form gets the exception back when the run has ended. Without a form open the
// application reports it in a message box and goes on.
#include "platform/applicazione.h"
#include "platform/dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QShowEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// A form whose showing may throw, and whose closing may wait for a piece of work to end,
// as a test form's closing waits for its run.
class FormDiProva : public QDialog {
public:
    std::function<void()> allaMostra;
    bool lavoroInCorso = false;
    int chiusureRifiutate = 0;

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (allaMostra)
            allaMostra();
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (lavoroInCorso) {
            // The work stops first; the form closes once it has returned.
            ++chiusureRifiutate;
            e->ignore();
            QTimer::singleShot(30, this, [this] {
                lavoroInCorso = false;
                reject();
            });
            return;
        }
        QDialog::closeEvent(e);
    }
};

// A handler of the form's F3 that throws.
class FiltroF3 : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F3)
            throw std::out_of_range("asse 6");
        return false;
    }
};

// What a run of eseguiModale gave back.
struct Esito {
    QString eccezione;   // its message, empty when none came back
    bool visibile = false;
};

Esito esegui(FormDiProva& f)
{
    Esito e;
    try {
        platform::eseguiModale(f);
    } catch (...) {
        e.eccezione = platform::Applicazione::testoEccezione(std::current_exception());
    }
    e.visibile = f.isVisible();
    return e;
}

} // namespace

TEST(Applicazione, TheTestsRunOnTheProgramsApplication)
{
    ASSERT_NE(platform::Applicazione::istanza(), nullptr);
}

TEST(Applicazione, AnExceptionInAnOpenFormComesBackToItsOpener)
{
    struct Caso {
        const char* nome;
        std::function<void(FormDiProva&)> prepara;
        QString attesa;
        int chiusureRifiutate = 0;
    };
    const Caso casi[] = {
        {"a timer of the form", [](FormDiProva& f) { QTimer::singleShot(0, &f, [] { throw std::runtime_error("guasto"); }); },
         "guasto"},
        {"a key handled by the form",
         [](FormDiProva& f) {
             auto* t = new QTimer(&f);
             QObject::connect(t, &QTimer::timeout, &f, [&f, t] {
                 t->stop();
                 QTest::keyClick(&f, Qt::Key_F3);
             });
             t->start(0);
             f.installEventFilter(new FiltroF3(&f));
         },
         "asse 6"},
        {"its showing", [](FormDiProva& f) { f.allaMostra = [] { throw std::runtime_error("mostra"); }; }, "mostra"},
        // A message box the form asked is open when the handler throws: it closes too.
        {"under a message box of the form",
         [](FormDiProva& f) {
             QTimer::singleShot(0, &f, [&f] {
                 QTimer::singleShot(0, &f, [] { throw std::runtime_error("sotto"); });
                 QMessageBox box(QMessageBox::Information, "Tarvisk", "attendere", QMessageBox::Ok, &f);
                 box.exec();
             });
         },
         "sotto"},
        // A form whose work is running closes when the work has stopped.
        {"while its work runs",
         [](FormDiProva& f) {
             f.lavoroInCorso = true;
             QTimer::singleShot(0, &f, [] { throw std::runtime_error("corsa"); });
         },
         "corsa", 1},
        // An exception of no standard class: its class.
        {"of another kind", [](FormDiProva& f) { QTimer::singleShot(0, &f, [] { throw 4443; }); }, "[int]"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        FormDiProva f;
        c.prepara(f);
        const Esito e = esegui(f);
        EXPECT_EQ(e.eccezione, c.attesa);
        EXPECT_FALSE(e.visibile);
        EXPECT_EQ(f.chiusureRifiutate, c.chiusureRifiutate);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// Two forms, one opened over the other: the exception closes the inner one only, and goes
// to the outer one when the inner's opener lets it pass on.
TEST(Applicazione, TheInnermostFormTakesTheException)
{
    struct Caso {
        const char* nome;
        bool interneLascia;   // the inner form's opener lets it pass on
        QString esterna;      // what the outer run gives back
    };
    for (const Caso& c : {Caso{"kept by the inner opener", false, ""}, Caso{"passed on", true, "interna"}}) {
        SCOPED_TRACE(c.nome);
        FormDiProva esterna;
        QString interna;
        bool esternaAncoraAperta = false;
        QTimer::singleShot(0, &esterna, [&] {
            FormDiProva dentro;
            QTimer::singleShot(0, &dentro, [] { throw std::runtime_error("interna"); });
            try {
                platform::eseguiModale(dentro);
            } catch (const std::exception& e) {
                interna = QString::fromLatin1(e.what());
                esternaAncoraAperta = esterna.isVisible();
                if (c.interneLascia)
                    throw;
            }
            esterna.accept();
        });
        const Esito e = esegui(esterna);
        EXPECT_EQ(interna, "interna");
        EXPECT_TRUE(esternaAncoraAperta);
        EXPECT_EQ(e.eccezione, c.esterna);
        EXPECT_FALSE(e.visibile);
    }
}

// With no form of eseguiModale open, the application's error report: the message in a box
// captioned with the program's title; the program goes on (its events are still served).
TEST(Applicazione, WithoutAnOpenFormTheErrorReportShowsTheMessage)
{
    platform::DialogScript dialoghi;
    const QString titolo = QApplication::applicationDisplayName();
    QObject contesto;
    QTimer::singleShot(0, &contesto, [] { throw std::runtime_error("porta chiusa"); });
    bool dopo = false;
    QTimer::singleShot(5, &contesto, [&dopo] { dopo = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return dopo; }, 5000));
    ASSERT_EQ(dialoghi.calls().size(), 1);
    EXPECT_EQ(dialoghi.calls()[0].kind, "message");
    EXPECT_EQ(dialoghi.calls()[0].text, "porta chiusa");
    EXPECT_EQ(dialoghi.calls()[0].caption, titolo);
}
