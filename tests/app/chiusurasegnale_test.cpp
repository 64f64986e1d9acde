// The program asked to end (SIGTERM, SIGINT) while a roller test runs with its motors on:
// the same call the signal handler makes, inside the application's own event loop, on the
// real windows offscreen against the simulated bench under the manual clock. The motors
// get their stop on the wire, none starts afterwards, and the event loop ends, nested
// loops of the run and an open operator question included.

#include "app/chiusura.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "bancodimostrativo.h"
#include "platform/dialogs.h"
#include "rollertest/formprovarullibase.h"
#include "store/dm.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// What is open when the program is asked to end.
enum class Aperto { SoloProva, Domanda, RichiestaInAttesa };

struct Caso {
    const char* nome;
    Aperto aperto;
};

void PrintTo(const Caso& c, std::ostream* os)
{
    *os << c.nome;
}

const Caso kCasi[] = {
    {"MotorsRunning", Aperto::SoloProva},
    {"OperatorQuestionOpen", Aperto::Domanda},
    {"BoardRequestPending", Aperto::RichiestaInAttesa},
};

class ChiusuraSegnale : public ::testing::TestWithParam<Caso> {
protected:
    BancoDimostrativo banco;
    platform::ManualClock& clk = banco.clk;
    benchsim::ControllerBoardLine& linea = banco.linea;
    benchsim::ControllerBoard& scheda = banco.scheda;
    std::optional<platform::DialogScript> dialoghi{std::in_place};
    QTimer operatoreReale;
    // When the end was asked (bench time), and what the bench was doing then.
    qint64 chiusoA = -1;
    quint8 usciteAllaChiusura = 0;

    void SetUp() override
    {
        const QString errore = banco.prepara("chiusurasegnale");
        ASSERT_TRUE(errore.isEmpty()) << errore.toStdString();
    }

    // The signal arrives: the handler's call, once, as soon as the motors turn.
    void segnale()
    {
        switch (GetParam().aperto) {
        case Aperto::SoloProva:
            arriva();
            break;
        case Aperto::Domanda: {
            // An operator question with no escape button, open over the running test.
            dialoghi.reset();
            QTimer::singleShot(0, [this] { arriva(); });
            QMessageBox domanda(QMessageBox::Question, "Tarvisk", "Continuare?", QMessageBox::Yes | QMessageBox::No,
                                QApplication::activeModalWidget());
            domanda.exec();
            break;
        }
        case Aperto::RichiestaInAttesa:
            // The board answers late: a request waits for its reply when the signal comes.
            scheda.setFault(0, benchsim::BoardFault::delay(kRitardoMs));
            lentaDa = clk.nowMs();
            clk.scheduleIn(kRitardoMs / 2, [this] {
                const auto& r = linea.requests();
                inAttesa = !r.isEmpty() && r.last().atMs > lentaDa && clk.nowMs() - r.last().atMs < kRitardoMs;
                arriva();
            });
            break;
        }
    }
    void arriva()
    {
        chiusoA = clk.nowMs();
        usciteAllaChiusura = scheda.uscite();
        chiudiProgramma();
    }
    static constexpr int kRitardoMs = 600;
    qint64 lentaDa = -1;
    bool inAttesa = false;

    // The operator goes on with F3 whenever offered; once the motors turn, the signal.
    void guarda()
    {
        if (chiusoA >= 0 || segnalato)
            return;
        if ((scheda.uscite() & 0x0F) != 0) {
            segnalato = true;
            operatoreReale.stop();
            segnale();
            return;
        }
        auto* f = qobject_cast<TFORMPROVARULLIBASE*>(QApplication::activeModalWidget());
        if (!f || !f->isVisible())
            return;
        QPushButton* b = f->PULSANTE[2];
        if (b->isVisibleTo(f) && b->isEnabled() && b->text().trimmed() == "F3 - AVANTI")
            QTest::keyClick(f, Qt::Key_F3);
    }
    bool segnalato = false;
    void operatore()
    {
        if (segnalato)
            return;
        guarda();
        clk.scheduleIn(100, [this] { operatore(); });
    }
};

} // namespace

TEST_P(ChiusuraSegnale, MotorsStopAndTheProgramEnds)
{
    auto dm = std::make_unique<TDM>();
    auto form = std::make_unique<TFORMINIZIALE>();
    form->show();
    ASSERT_TRUE(form->startupDone());

    // The vehicle entry filled in and confirmed, then the operator at the roller test.
    QTimer entrata;
    entrata.setInterval(5);
    QObject::connect(&entrata, &QTimer::timeout, [&] {
        auto* e = qobject_cast<TFORMINSERIMENTO*>(QApplication::activeModalWidget());
        if (!e || !e->isVisible())
            return;
        entrata.stop();
        e->EDTARGA->setText("DM123AB");
        e->EDDATAPRIMAIMM->setText("15/03/2014");
        e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
        e->CBAZSTAZ->setCurrentIndex(0);
        QObject::connect(&operatoreReale, &QTimer::timeout, [this] { guarda(); });
        operatoreReale.start(20);
        operatore();
        e->OKBTNClick();
    });
    entrata.start();

    // A bound on the whole: a program that does not end within it fails, and is then
    // ended by hand so the test itself ends.
    bool scaduto = false;
    QTimer guardia;
    guardia.setSingleShot(true);
    QObject::connect(&guardia, &QTimer::timeout, [&] {
        scaduto = true;
        for (int i = 0; i < 20 && QApplication::activeModalWidget(); ++i) {
            QPointer<QWidget> w = QApplication::activeModalWidget();
            QTest::keyClick(w, Qt::Key_Escape);
            if (w && w->isVisible())
                w->close();
        }
        QCoreApplication::exit(1);
    });
    guardia.start(20000);

    QElapsedTimer durata;
    durata.start();
    QTimer::singleShot(0, form.get(), [&] { form->TESTFRENIClick(); });
    const int rc = QApplication::exec();
    guardia.stop();
    entrata.stop();

    ASSERT_GE(chiusoA, 0) << "the motors never turned";
    EXPECT_NE(usciteAllaChiusura & 0x0F, 0);
    if (GetParam().aperto == Aperto::RichiestaInAttesa) {
        EXPECT_TRUE(inAttesa) << "no request was waiting for its reply";
    }
    EXPECT_FALSE(scaduto) << "the program did not end";
    EXPECT_EQ(rc, 0);
    EXPECT_LT(durata.elapsed(), 15000);

    // On the wire: after the end was asked, an output byte with every motor off, and no
    // motor on after it.
    const QList<benchsim::UsciteEvento>& storia = scheda.storiaUscite();
    qsizetype fermo = -1;
    for (qsizetype i = 0; i < storia.size(); ++i) {
        if (storia[i].atMs >= chiusoA && (storia[i].byte & 0x0F) == 0) {
            fermo = i;
            break;
        }
    }
    ASSERT_GE(fermo, 0) << "no stop on the wire after the end was asked";
    EXPECT_LE(storia[fermo].atMs - chiusoA, 2000) << "the motors stopped only when the run ended";
    for (qsizetype i = fermo; i < storia.size(); ++i)
        EXPECT_EQ(storia[i].byte & 0x0F, 0) << "a motor started at " << storia[i].atMs;
    EXPECT_EQ(scheda.uscite() & 0x0F, 0) << "motors left running";

    // No window of the test is left open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    form.reset();
    dm.reset();
}

INSTANTIATE_TEST_SUITE_P(Casi, ChiusuraSegnale, ::testing::ValuesIn(kCasi),
                         [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });
