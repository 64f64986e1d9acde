// The main window on a 1024 x 720 screen: every caption and button shows its text, and
// neither a long model description, a large background picture nor a brake test run
// from the menu makes the window wider than the screen.
#include "app/forminiziale.h"
#include "formdb.h"
#include "modali.h"
#include "altezzacifre.h"
#include "testitagliati.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QPushButton>

#include <gtest/gtest.h>

TEST(FinestraPrincipale, FitsTheScreenBeforeAndAfterABrakeTest)
{
    FormConDb f;
    f.config({{"TIPOPFR", "K3353 RM"}, {"PAESE", 0}});
    ASSERT_TRUE(f.dm.TABELLA.append());
    f.dm.TABELLA.fieldByName("MODELLO").setAsString("K3353 RM");
    f.dm.TABELLA.fieldByName("PAESE").setAsInteger(0);
    f.dm.TABELLA.fieldByName("DESCRIZIONE").setAsString("Banco prova freni");
    ASSERT_TRUE(f.dm.TABELLA.post());
    // A background picture larger than the screen.
    QImage sfondo(1600, 900, QImage::Format_RGB32);
    sfondo.fill(Qt::darkCyan);
    f.form.mostraSfondo(QPixmap::fromImage(sfondo));

    f.form.show();
    ASSERT_TRUE(testutil::portaA(f.form, QSize(1024, 720)));
    f.form.FormActivate();
    QApplication::processEvents();
    // A description longer than the title's room: shortened, whole in its tooltip.
    const QString lunga = "Banco prova freni a rulli per autoveicoli e motoveicoli con pedana sospensioni, "
                          "piastra deriva e misuratore della forza sul pedale";
    f.form.mostraDescrizioneModello(lunga);
    EXPECT_EQ(f.form.size(), QSize(1024, 720));
    EXPECT_EQ(testutil::testiTagliati(&f.form), QStringList{});
    EXPECT_EQ(f.form.TITOLO2->toolTip(), lunga);
    EXPECT_TRUE(f.form.TITOLO2->text().endsWith(QChar(0x2026))) << f.form.TITOLO2->text().toStdString();
    testutil::salvaSchermata(&f.form, "principale");

    {
        // TEST FRENI: the entry form opens and is closed.
        ChiudiModali modali;
        f.form.TESTFRENI->click();
        EXPECT_EQ(modali.classi, QStringList{"TFORMINSERIMENTO"});
    }
    QApplication::processEvents();
    EXPECT_LE(f.form.width(), 1024);
    EXPECT_EQ(testutil::testiTagliati(&f.form), QStringList{});
}

// The captions of the main window, opened over the screen as the program opens it: the
// model code and its description at the top, the menu's title and the version line each
// drawn with a font whose line height is 70 % of its label's height, recomputed when the
// window changes size, every text whole. Also run offscreen and under Xvfb on the screens
// of 1024 x 720, 1280 x 720 and 1024 x 768 (tests/CMakeLists.txt).
TEST(FinestraPrincipale, CaptionsAtSeventyPercentOfTheirLabels)
{
    FormConDb f;
    f.config({{"TIPOPFR", "K2353 RM"}, {"PAESE", 0}});
    ASSERT_TRUE(f.dm.TABELLA.append());
    f.dm.TABELLA.fieldByName("MODELLO").setAsString("K2353 RM");
    f.dm.TABELLA.fieldByName("PAESE").setAsInteger(0);
    f.dm.TABELLA.fieldByName("DESCRIZIONE").setAsString("PROVAFRENI A RULLI");
    ASSERT_TRUE(f.dm.TABELLA.post());
    f.form.LABELVERSIONE->setText("Versione Tarvisk: 1.0.0.1");

    // As the program opens it: over the screen's free area, maximised.
    // (On a screen smaller than a bench's, the window of the smallest bench screen.)
    QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    f.form.setGeometry(area);
    f.form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    if (area.width() < 1024 || area.height() < 720) {
        area.setSize(QSize(1024, 720));
        f.form.showNormal();
        ASSERT_TRUE(testutil::portaA(f.form, area.size()));
    }
    f.form.FormActivate();
    ASSERT_EQ(f.form.TITOLO->text(), "K2353 RM");
    ASSERT_EQ(f.form.TITOLO2->text(), "PROVAFRENI A RULLI");

    const auto misura = [&](const QString& dove) {
        QApplication::processEvents();
        QStringList difetti;
        for (const QLabel* l : {f.form.TITOLO, f.form.TITOLO2, f.form.TITOLO_MENU, f.form.LABELVERSIONE}) {
            const int atteso = qRound(l->height() * 0.7);
            const int linea = QFontMetrics(l->font()).height();
            // The largest font whose line fits 70 % of the label.
            if (l->height() >= l->width() || linea > atteso || linea < atteso - 2)
                difetti << QString("%1 %2: %3x%4, line %5 px, not %6 px")
                               .arg(dove, l->objectName())
                               .arg(l->width())
                               .arg(l->height())
                               .arg(linea)
                               .arg(atteso);
        }
        // The model code reads large: its letters stand at least 40 % of the title row.
        const QImage img = testutil::schermata(f.form);
        const testutil::AltezzaCifre a = testutil::altezzaCifre(img, f.form, *f.form.TITOLO);
        if (a.frazione() < 0.4)
            difetti << QString("%1 TITOLO: letters %2 of %3 px").arg(dove).arg(a.inchiostro).arg(a.casella);
        // The buttons' captions are drawn at the size fitted to them: their letters stand at
        // least half the font's share of the button (TEXTPERMIN percent of its height).
        for (const QPushButton* b : f.form.findChildren<QPushButton*>()) {
            if (!b->isVisible())
                continue;
            const QRect dentro = b->rect().adjusted(4, 4, -4, -4);
            const testutil::AltezzaCifre c =
                testutil::altezzaCifre(img, QRect(b->mapTo(&f.form, dentro.topLeft()), dentro.size()));
            const double carattere = b->height() * f.form.TEXTPERMIN / 100.0;
            if (f.form.TEXTPERMIN > 100 || c.inchiostro < carattere * 0.5)
                difetti << QString("%1 %2: letters %3 px, font %4 px").arg(dove, b->objectName()).arg(c.inchiostro).arg(carattere);
        }
        for (const QString& t : testutil::testiTagliati(&f.form))
            difetti << dove + " " + t;
        testutil::salvaSchermata(&f.form, "principale_" + dove);
        return difetti;
    };
    const QString schermo = QString("%1x%2").arg(area.width()).arg(area.height());
    QStringList difetti = misura(schermo);
    // The description is whole, not shortened.
    EXPECT_EQ(f.form.TITOLO2->text(), "PROVAFRENI A RULLI");
    const int prima = f.form.TITOLO_MENU->font().pixelSize();
    // The service menu, whose longer captions every menu's buttons then share.
    QTest::keyClick(&f.form, Qt::Key_F3);
    ASSERT_FALSE(f.form.Panel2->isHidden());
    difetti << misura(schermo + "_service");

    // A window of another height: the captions follow.
    f.form.showNormal();
    const QSize altra(area.width(), area.height() + 120);
    ASSERT_TRUE(testutil::portaA(f.form, altra));
    difetti << misura(QString("%1x%2").arg(altra.width()).arg(altra.height()));
    EXPECT_GT(f.form.TITOLO_MENU->font().pixelSize(), prima);
    EXPECT_EQ(difetti.join('\n').toStdString(), "");
}
