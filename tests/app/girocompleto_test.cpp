// The whole road of a new user, black-box, on the real windows offscreen: a program folder
// prepared by the demonstration tool (tools/demo), the main form started on it, TEST
// FRENI with every drop-down of the vehicle entry opened, a whole car test against the
// simulated bench (the simulator's car drives on and off by itself, as on the
// demonstration bench), F2 on the final summary, and ARCHIVIO. The files are checked
// with their own readers: the PDF with pdftotext, the signature with openssl against the
// public half of the demonstration key, the database with sqlite3.
//
// The bench runs on the manual clock: a two-axle test takes a few seconds.

#include "app/formarchivioveicoli.h"
#include "app/forminiziale.h"
#include "app/forminserimento.h"
#include "benchsim/autodimostrativa.h"
#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "rollertest/formprovarullibase.h"
#include "store/dm.h"
#include "testutil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr const char* kTarga = "DM123AB";

// Runs `azione` once on the modal widget of type W as soon as it is up.
template <typename W>
void allApertura(std::function<void(W*)> azione)
{
    auto* t = new QTimer;
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [t, azione] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible())
            return;
        t->stop();
        t->deleteLater();
        azione(w);
    });
    t->start();
}

class GiroCompleto : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock usaOrologio{clk};
    platform::DialogScript dialoghi;
    benchsim::ControllerBoardLine linea;
    benchsim::InProcessLine collegata{QStringLiteral("COM1"), linea};
    benchsim::ControllerBoard& scheda = linea.addBoard(1);
    std::unique_ptr<benchsim::AutoDimostrativa> automobile;
    QString home;
    const QByteArray m_home = qgetenv("TARVISK_HOME");
    const QString m_corrente = QDir::currentPath();
    std::unique_ptr<TFORMINIZIALE> form;
    std::unique_ptr<TDM> dm;
    QStringList tastiPremuti;
    bool archiviato = false;
    // The key row last answered, and when (bench time and real time): a row still shown
    // after its key is answered again only once the program has had time to act on it.
    QString ultimaRiga;
    qint64 ultimoBanco = -1;
    QElapsedTimer ultimoReale;
    QTimer operatoreReale;

    void SetUp() override
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // The demonstration key is registered today: the bench's day is today.
        clk.setWallTime(QDateTime::currentDateTime());
        home = testutil::freshDir("girocompleto");
        QDir(home).removeRecursively();
        QProcess prep;
        prep.start(QStringLiteral(TARVISK_BINARY_DIR "/tools/demo/preparademo"), {home});
        ASSERT_TRUE(prep.waitForFinished(60000));
        ASSERT_EQ(prep.exitCode(), 0) << prep.readAllStandardError().toStdString();
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        QDir::setCurrent(home);
        automobile = std::make_unique<benchsim::AutoDimostrativa>(linea, scheda);
    }

    void TearDown() override
    {
        operatoreReale.stop();
        form.reset();
        dm.reset();
        automobile.reset();
        QDir::setCurrent(m_corrente);
        qputenv("TARVISK_HOME", m_home);
    }

    // The operator at the roller test: F3 to go on whenever offered, F2 then F4 on the
    // final summary; every key it presses is recorded. It looks at the form while the
    // bench runs (bench clock) and while the form only waits for a key (real timer).
    void avviaOperatore()
    {
        ultimoReale.start();
        QObject::connect(&operatoreReale, &QTimer::timeout, [this] { guarda(); });
        operatoreReale.start(20);
        operatore();
    }
    void operatore()
    {
        guarda();
        clk.scheduleIn(300, [this] { operatore(); });
    }
    void guarda()
    {
        auto* f = qobject_cast<TFORMPROVARULLIBASE*>(QApplication::activeModalWidget());
        if (!f || !f->isVisible())
            return;
        const auto tasto = [&](int i) {
            QPushButton* b = f->PULSANTE[static_cast<std::size_t>(i)];
            return b->isVisibleTo(f) && b->isEnabled() ? b->text().trimmed() : QString();
        };
        const QString riga = tasto(0) + "|" + tasto(1) + "|" + tasto(2) + "|" + tasto(3);
        if (riga == ultimaRiga && clk.nowMs() - ultimoBanco < 2000 && ultimoReale.elapsed() < 1000)
            return;
        const auto premi = [&](Qt::Key k, const char* nome) {
            ultimaRiga = riga;
            ultimoBanco = clk.nowMs();
            ultimoReale.restart();
            tastiPremuti << nome;
            QTest::keyClick(f, k);
        };
        {
            // The final summary: F2 saves, F3 prints, F4 leaves.
            if (tasto(1).startsWith("F2") && tasto(2) == "F3 - STAMPA" && tasto(3) == "F4 - USCITA") {
                if (!archiviato) {
                    archiviato = true;
                    premi(Qt::Key_F2, "F2");
                } else {
                    premi(Qt::Key_F4, "F4");
                }
            } else if (tasto(2) == "F3 - AVANTI") {
                premi(Qt::Key_F3, "F3");
            }
        }
    }

    QString leggi(const QString& path) const { return QString::fromLatin1(testutil::readFile(path)); }
};

} // namespace

TEST_F(GiroCompleto, VehicleEntryRollerTestArchiveAndSignedFiles)
{
    dm = std::make_unique<TDM>();
    form = std::make_unique<TFORMINIZIALE>();
    form->show();
    ASSERT_TRUE(form->startupDone());
    // The reference data and the demonstration bench's set-up reached the program.
    EXPECT_EQ(form->TIPOIMPIANTO, "AUTO");
    EXPECT_EQ(form->TIPOPFR, 1);
    EXPECT_EQ(form->INDIRIZZOMOTORI, "1");
    EXPECT_FALSE(form->PRIVATEKEY.isEmpty());
    EXPECT_TRUE(QFile::exists(home + "/MCTC.INI"));

    // Vehicle entry: every drop-down opened and closed, the car typed, confirmed.
    QStringList tendine;
    allApertura<TFORMINSERIMENTO>([&](TFORMINSERIMENTO* e) {
        for (QComboBox* c : e->findChildren<QComboBox*>()) {
            if (!c->isVisibleTo(e) || !c->isEnabled() || c->count() == 0)
                continue;
            c->showPopup();
            QApplication::processEvents();
            tendine << c->objectName() + (c->view()->isVisible() ? "" : " (not shown)");
            c->hidePopup();
        }
        e->EDTARGA->setText(kTarga);
        e->EDDATAPRIMAIMM->setText("15/03/2014");
        e->CBCATEGORIA->setCurrentIndex(e->CBCATEGORIA->findText("M1"));
        e->CBAZSTAZ->setCurrentIndex(0);
        avviaOperatore();
        e->OKBTNClick();
    });
    form->TESTFRENIClick();
    operatoreReale.stop();
    EXPECT_GE(tendine.size(), 5) << tendine.join(", ").toStdString();
    EXPECT_FALSE(tendine.join(",").contains("not shown")) << tendine.join(", ").toStdString();

    // The whole test ran: both axles came and went, F2 archived, F4 closed.
    EXPECT_EQ(automobile->arrivi(), 2);
    EXPECT_EQ(automobile->uscite(), 2);
    EXPECT_TRUE(tastiPremuti.contains("F2")) << tastiPremuti.join(" ").toStdString() << "\n"
                                             << dialoghi.texts().join("\n").toStdString();
    EXPECT_EQ(scheda.uscite() & 0x0F, 0) << "motors left running";

    // A free test has no booking number: its files are named after the plate.
    EXPECT_FALSE(dialoghi.texts().contains("Nome non valido: vuoto"));

    // Every file of the test, named after the plate.
    const QString archivio = home + "/ARCHIVIO";
    for (const char* est : {".PDF", ".PFR", ".AC2"})
        EXPECT_TRUE(QFile::exists(archivio + "/" + kTarga + est))
            << est << ": " << QDir(archivio).entryList(QDir::Files).join(" ").toStdString() << "\n"
            << dialoghi.texts().join("\n").toStdString();
    // Delivered to the network's output folder of the direct mode.
    const QStringList consegnati = QDir(home + "/OUT/DIR_PFR").entryList({"*.PFR"}, QDir::Files);
    ASSERT_EQ(consegnati.size(), 1) << consegnati.join(" ").toStdString() << "\n"
                                    << dialoghi.texts().join("\n").toStdString();
    const QString consegnato = home + "/OUT/DIR_PFR/" + consegnati[0];

    // The report is a PDF that says whose test it was.
    QByteArray testo;
    ASSERT_EQ(testutil::run("pdftotext", {archivio + "/" + kTarga + ".PDF", "-"}, &testo), 0);
    EXPECT_TRUE(testo.contains(kTarga)) << testo.left(400).toStdString();

    // The delivered file is signed with the demonstration key.
    const QByteArray pfr = testutil::readFile(consegnato);
    const qsizetype riga = pfr.lastIndexOf("Checksum=");
    ASSERT_GE(riga, 0);
    const QByteArray firmato = pfr.left(riga);
    const QByteArray checksum = pfr.mid(riga + 9).trimmed();
    EXPECT_TRUE(checksum.endsWith("00000" + clk.now().date().toString("ddMMyyyy").toLatin1() + "3DIMOSTRAZIONE"))
        << checksum.toStdString();
    const QString dati = testutil::freshDir("girocompleto_firma");
    testutil::writeFile(dati + "/dati", firmato);
    testutil::writeFile(dati + "/firma", QByteArray::fromBase64(checksum.left(172)));
    QByteArray esito;
    EXPECT_EQ(testutil::run("openssl", {"dgst", "-sha256", "-verify", home + "/DATABASX/chiave-dimostrazione.pem",
                                        "-signature", dati + "/firma", dati + "/dati"},
                            &esito),
              0)
        << esito.toStdString();
    EXPECT_TRUE(pfr.contains("Targa=" + QByteArray(kTarga))) << pfr.left(600).toStdString();

    // ARCHIVIO lists the test.
    bool elencato = false;
    allApertura<TFORMARCHIVIOVEICOLI>([&](TFORMARCHIVIOVEICOLI* a) {
        for (QTableWidget* t : a->findChildren<QTableWidget*>())
            for (int r = 0; r < t->rowCount(); ++r)
                for (int c = 0; c < t->columnCount(); ++c)
                    elencato = elencato || (t->item(r, c) && t->item(r, c)->text() == kTarga);
        a->reject();
    });
    form->BTNARCHIVIOClick();
    EXPECT_TRUE(elencato);
}
