// The vehicle classes' pictures the program installs in its data folder: every one a
// bitmap of the summary's picture place with a vehicle drawn on the panel's background,
// each class its own; a centre's own picture (whatever the case of its name) and a picture
// already there are kept; a folder that cannot take them is reported.

#include "provacomune/immaginiclasse.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

TEST(ImmaginiClasse, AFreshDataFolderGetsEachPictureAndACentresOwnStays)
{
    const QString cartella = testutil::freshDir(QStringLiteral("immaginiclasse"));
    testutil::writeFile(cartella + "/motoalto.bmp", "the centre's own");
    QString errore;
    ASSERT_TRUE(installaImmaginiClasse(cartella, &errore)) << errore.toStdString();
    EXPECT_EQ(testutil::readFile(cartella + "/motoalto.bmp"), "the centre's own");
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files).size(), 4) << QDir(cartella).entryList().join(" ").toStdString();
    QList<QImage> immagini;
    for (const QString& nome : {QStringLiteral("AUTOALTO.BMP"), QStringLiteral("APEALTO.BMP"), QStringLiteral("QUADALTO.BMP")}) {
        SCOPED_TRACE(nome.toStdString());
        const QString file = cartella + "/" + nome;
        EXPECT_TRUE(testutil::readFile(file).startsWith("BM"));
        QImageReader lettore(file);
        EXPECT_EQ(lettore.format(), "bmp");
        const QImage img = lettore.read();
        ASSERT_EQ(img.size(), QSize(276, 440));
        // The panel's background at the corner, the vehicle's body in the middle.
        EXPECT_EQ(img.pixelColor(2, 2), QColor(0, 30, 60));
        EXPECT_NE(img.pixelColor(138, 240), QColor(0, 30, 60));
        immagini << img;
    }
    EXPECT_NE(immagini[0], immagini[1]);
    EXPECT_NE(immagini[0], immagini[2]);
    EXPECT_NE(immagini[1], immagini[2]);
    // What is there stays as it is at the next start.
    const QByteArray prima = testutil::readFile(cartella + "/AUTOALTO.BMP");
    QFile(cartella + "/AUTOALTO.BMP").resize(100);
    ASSERT_TRUE(installaImmaginiClasse(cartella));
    EXPECT_EQ(QFileInfo(cartella + "/AUTOALTO.BMP").size(), 100);
    EXPECT_TRUE(disegnaImmagineClasse("autoalto.bmp") == QImage::fromData(prima, "BMP").convertToFormat(QImage::Format_RGB32));
    EXPECT_TRUE(disegnaImmagineClasse("SFONDO.BMP").isNull());
}

TEST(ImmaginiClasse, AFolderThatCannotTakeThemIsReported)
{
    const QString cartella = testutil::freshDir(QStringLiteral("immaginiclasse_file"));
    testutil::writeFile(cartella + "/DATABASX", "a file where the folder should be");
    QString errore;
    EXPECT_FALSE(installaImmaginiClasse(cartella + "/DATABASX", &errore));
    EXPECT_TRUE(errore.endsWith("DATABASX/AUTOALTO.BMP")) << errore.toStdString();
}
