// The main window on a 1024 x 720 screen: every caption and button shows its text, and
// neither a long model description, a large background picture nor a brake test run
// from the menu makes the window wider than the screen.
#include "app/forminiziale.h"
#include "formdb.h"
#include "modali.h"
#include "testitagliati.h"

#include <QImage>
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
