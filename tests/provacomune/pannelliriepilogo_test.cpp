// The summary panels' layout and looks, as both test forms use them: widgets placed at their
// design rectangles follow the panel's scale (also those placed after the scaling), the
// vehicle picture is read only when it is one, and each kind of cell has its colours.

#include "provacomune/pannelliriepilogo.h"

#include "testutil.h"

#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <array>

#include <gtest/gtest.h>

TEST(PannelliRiepilogo, DesignRectanglesFollowThePanelsScale)
{
    QWidget tela;
    QFrame* riquadro = riquadroRiepilogo(&tela, "riquadro", {100, 100, 400, 200});
    QLabel* cella = etichettaRiepilogo(riquadro, "cella", "12", {10, 20, 80, 40}, 3);
    EXPECT_EQ(cella->geometry(), QRect(10, 20, 80, 40)) << "unscaled until the panel is";
    EXPECT_EQ(cella->property("gruppo").toInt(), 3);

    scalaDisegno(&tela, 1.25, 0.5);
    EXPECT_EQ(riquadro->geometry(), QRect(125, 50, 500, 100));
    EXPECT_EQ(cella->geometry(), QRect(13, 10, 100, 20));
    // A widget placed afterwards takes the scale at once and keeps it.
    disegna(cella, {0, 100, 40, 40});
    EXPECT_EQ(cella->geometry(), QRect(0, 50, 50, 20));
    EXPECT_EQ(rettangoloDisegno(cella), QRect(0, 100, 40, 40));
    scalaDisegno(&tela, 1.0, 1.0);
    EXPECT_EQ(cella->geometry(), QRect(0, 100, 40, 40));
    // A factor that is no size changes nothing.
    scalaDisegno(&tela, 0.0, 1.0);
    EXPECT_EQ(cella->geometry(), QRect(0, 100, 40, 40));
}

TEST(PannelliRiepilogo, VehiclePictureOnlyWhenItIsOne)
{
    const QString cartella = testutil::freshDir(QStringLiteral("pannelliriepilogo"));
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(QDir(cartella).filePath("AUTOALTO.BMP"), "BMP"));
    testutil::writeFile(QDir(cartella).filePath("MOTOALTO.BMP"), "BM not a bitmap");
    EXPECT_EQ(immagineVeicolo(cartella, "AUTOALTO.BMP").width(), 30);
    EXPECT_TRUE(immagineVeicolo(cartella, "MOTOALTO.BMP").isNull());
    EXPECT_TRUE(immagineVeicolo(cartella, "QUADALTO.BMP").isNull());
    EXPECT_TRUE(immagineVeicolo(cartella, "").isNull());
    EXPECT_TRUE(immagineVeicolo(QString(), "AUTOALTO.BMP").isNull());
    // A centre's picture is found whatever the case of its name.
    ASSERT_TRUE(img.save(QDir(cartella).filePath("apealto.bmp"), "BMP"));
    EXPECT_EQ(immagineVeicolo(cartella, "APEALTO.BMP").width(), 30);
}

TEST(PannelliRiepilogo, CellLooksByKind)
{
    struct Caso {
        TGIUDIZIO giudizio;
        TTAVOLOZZA tavolozza;
        const char* foglio;   // the label's style ("" the panel's own)
    };
    const Caso casi[] = {
        {TGIUDIZIO::NonGiudicato, TTAVOLOZZA::Giudizio, ""},
        {TGIUDIZIO::Superato, TTAVOLOZZA::Giudizio, "background-color: #008000; color: #ffffff;"},
        {TGIUDIZIO::NonSuperato, TTAVOLOZZA::Giudizio, "background-color: #ff0000; color: #ffff00;"},
        {TGIUDIZIO::NonGiudicato, TTAVOLOZZA::Comando, "background-color: #ffffff; color: #000000;"},
        {TGIUDIZIO::NonSuperato, TTAVOLOZZA::Comando, "background-color: #ff0000; color: #ffffff;"},
        {TGIUDIZIO::NonGiudicato, TTAVOLOZZA::Resistenza, "background-color: #ffffff; color: #000000;"},
        {TGIUDIZIO::NonSuperato, TTAVOLOZZA::Resistenza, "background-color: #ff0000; color: #ffff00;"},
    };
    QWidget tela;
    QLabel l(&tela);
    for (const Caso& c : casi) {
        l.setStyleSheet("background-color: #123456;");   // a look left by an earlier summary
        dipingiCella(&l, TCELLA{"7", true, c.giudizio}, c.tavolozza);
        EXPECT_EQ(l.styleSheet(), QString::fromLatin1(c.foglio)) << int(c.giudizio) << " " << int(c.tavolozza);
        EXPECT_EQ(l.text(), "7");
        EXPECT_FALSE(l.isHidden());
    }
    dipingiCella(&l, TCELLA{"", false, TGIUDIZIO::NonGiudicato});
    EXPECT_TRUE(l.isHidden());
    EXPECT_EQ(l.text(), "");
}

// The car table's parking rows stand under the column headers, with the six value columns
// and with the narrower ones beside the ovality column: each cell's centre is its header's.
TEST(PannelliRiepilogo, ParkingRowsUnderTheColumnHeadersWithAndWithoutOvality)
{
    QWidget tela;
    tela.resize(TPANNELLIRIEPILOGOFINALE::kLarghezzaDisegno, TPANNELLIRIEPILOGOFINALE::kAltezzaDisegno);
    TPANNELLIRIEPILOGOFINALE p;
    p.costruisciRiepilogoFinale(&tela, [](const QString& t) { return t; });
    const auto centro = [&tela](const QWidget* w) { return w->mapTo(&tela, w->rect().center()).x(); };
    for (const bool ovalizzazione : {false, true}) {
        SCOPED_TRACE(ovalizzazione ? "with ovality" : "without ovality");
        p.colonneRiepilogoAuto(ovalizzazione);
        const std::pair<const char*, std::array<QLabel*, 3>> colonne[] = {
            {"LABFRENOSX", {p.FRENO_SX1, p.FRENO_SXSTAZ, p.FRENO_SXSTAZ2}},
            {"LABEFFSX", {p.EFF_SX1, p.EFF_SXSTAZ, p.EFF_SXSTAZ2}},
            {"LABDISS", {p.FRENO_DISS1, p.FRENO_DISSSTAZ, p.FRENO_DISSSTAZ2}},
            {"LABFRENODX", {p.FRENO_DX1, p.FRENO_DXSTAZ, p.FRENO_DXSTAZ2}},
            {"LABEFFDX", {p.EFF_DX1, p.EFF_DXSTAZ, p.EFF_DXSTAZ2}},
        };
        for (const auto& [intestazione, celle] : colonne) {
            const auto* h = tela.findChild<QLabel*>(QString::fromLatin1(intestazione));
            ASSERT_NE(h, nullptr);
            for (const QLabel* c : celle)
                EXPECT_NEAR(centro(c), centro(h), 1) << intestazione << " " << c->objectName().toStdString();
        }
    }
}
