// Small services of the main form: VAT check, accents, plate photo, MCTC.INI lists, TEMP.
#include "app/forminiziale.h"
#include "common/helpers.h"
#include "app/servizi.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Luhn over all eleven digits, written from the right as the card-number check: an
// independent statement of the Italian VAT check digit.
bool luhnValid(const QString& digits)
{
    int sum = 0;
    // Starts false so that the rightmost digit, the check digit, counts as it is and every second
    // digit leftwards is doubled. For 00743110157 the terms from the right are 7, 1 (5 doubled is
    // 10, less 9), 1, 0, 1, 2, 3, 8, 7, 0, 0: the sum is 30, so the number is valid.
    bool doubleIt = false;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        int d = digits[i].digitValue();
        if (doubleIt) {
            d *= 2;
            if (d > 9)
                d -= 9;
        }
        sum += d;
        doubleIt = !doubleIt;
    }
    return sum % 10 == 0;
}

// The tests compare these texts whole, so a change of wording in the service must be repeated
// here.
const QString kLength = "La lunghezza della partita IVA non \u00e8 corretta: la partita IVA dovrebbe essere lunga "
                        "esattamente 11 caratteri.";
const QString kChars = "La partita IVA contiene dei caratteri non ammessi: la partita IVA dovrebbe contenere solo cifre.";
const QString kZeros = "La partita IVA non \u00e8 valida: Inseriti 11 zeri.";
const QString kCheck = "La partita IVA non \u00e8 valida: il codice di controllo non corrisponde.";

struct Form {
    Form()
    {
        // An own folder for the test: the photo, MCTC.INI and TEMP paths used below all start from
        // it.
        form.EXE_DIR = testutil::freshDir("prog");
    }
    TFORMINIZIALE form;
};

} // namespace

TEST(ControllaPIVA, AgreesWithLuhnOnEveryLastDigit)
{
    // The fixed seed draws the same numbers at every run, so a failure can be repeated.
    QRandomGenerator rng(20261213);
    int accepted = 0;
    for (int n = 0; n < 300; ++n) {
        QString first10;
        for (int i = 0; i < 10; ++i)
            first10 += QChar('0' + rng.bounded(10));
        // With a last digit 0 this prefix gives eleven zeros, which pass Luhn (sum 0) but get
        // their own message instead of acceptance.
        if (first10 == "0000000000")
            continue;
        // The last digit enters the sum undoubled, so exactly one of the ten makes it a multiple
        // of 10: each prefix tests one acceptance and nine refusals.
        for (int last = 0; last <= 9; ++last) {
            const QString pi = first10 + QChar('0' + last);
            const bool valid = luhnValid(pi);
            accepted += valid ? 1 : 0;
            EXPECT_EQ(ControllaPIVA(pi), valid ? QString() : kCheck) << pi.toStdString();
        }
    }
    // Agreement alone would also hold if both sides refused every number.
    EXPECT_GT(accepted, 0);
}

TEST(ControllaPIVA, MessagesInOrder)
{
    // The empty text is accepted without a message. Each refused case gets past the checks before
    // its own: "01234 67890" has eleven characters, so its space is what is reported, and
    // 00743110158 fails only because its sum is 31.
    struct Case { const char* pi; QString result; } cases[] = {
        {"", {}},
        {"0123456789", kLength},          // ten digits
        {"012345678901", kLength},
        {"012345678A", kLength},          // length is checked before the characters
        {"0123456789A", kChars},          // ten digits and a letter
        {"01234 67890", kChars},
        {"00000000000", kZeros},
        {"00743110157", {}},              // a real-world valid number
        {"00743110158", kCheck},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ControllaPIVA(c.pi), c.result) << c.pi;
    // Unicode classes U+0661 as a decimal digit of value 1, so a check built on QChar::isDigit
    // alone would let it through.
    EXPECT_EQ(ControllaPIVA(QString::fromUtf8("0074311015\u0661")), kChars);   // a non-Latin digit
}

TEST(Servizi, RimuoviAccentiOnlyLowerCaseVowels)
{
    EXPECT_EQ(RIMUOVI_ACCENTI(QString::fromUtf8("perch\u00e9 cos\u00ec, citt\u00e0 pi\u00f9 \u00e8 o \u00f2")),
              "perche cosi, citta piu e o o");
    // Capitals, circumflex, diaeresis and cedilla must come back untouched.
    EXPECT_EQ(RIMUOVI_ACCENTI(QString::fromUtf8("\u00c0\u00c8\u00c9 \u00e2\u00e4 \u00e7")),
              QString::fromUtf8("\u00c0\u00c8\u00c9 \u00e2\u00e4 \u00e7"));
}

TEST(Servizi, PlatePhotoFromBase64KeysInOrderUpToFirstGap)
{
    Form f;
    // 53 bytes, many of them above 0x7F, give 72 Base64 characters, split below into 20 and 52.
    // Key 3 is missing, so key 4, valid Base64 in itself, must add nothing to the photo.
    const QByteArray photo = QByteArray::fromHex("ffd8ffe000104a464946000101") + QByteArray(40, '\x80');
    const QByteArray b64 = photo.toBase64();
    const QByteArray part1 = b64.left(20), part2 = b64.mid(20);
    const QString cam = f.form.EXE_DIR + "/TARGA.FOT";
    testutil::writeFile(cam, "[FotoTarga]\r\n1=" + part1 + "\r\n2=" + part2 + "\r\n4=QUFBQQ==\r\n");
    const QString out = f.form.EXE_DIR + "/TEMP/targa.jpg";
    ASSERT_TRUE(f.form.CREA_FOTO_DAFILE(cam, out));
    EXPECT_EQ(testutil::readFile(out), photo);
}

TEST(Servizi, StalePhotoIsNeverReported)
{
    Form f;
    const QString out = f.form.EXE_DIR + "/targa.jpg";
    const QString cam = f.form.EXE_DIR + "/TARGA.FOT";
    struct Case { const char* name; QByteArray content; } cases[] = {
        {"no section", "[Altro]\r\n1=QUFB\r\n"},
        {"first key missing", "[FotoTarga]\r\n2=QUFBQQ==\r\n"},
        {"not Base64 length", "[FotoTarga]\r\n1=QUF\r\n"},
        {"characters outside Base64", "[FotoTarga]\r\n1=QUFB!!!*QUFB\r\n"},
    };
    // An old photo is put back before each case, so the second check proves that a failed call
    // removes it.
    for (const auto& c : cases) {
        testutil::writeFile(out, "old photo");
        testutil::writeFile(cam, c.content);
        EXPECT_FALSE(f.form.CREA_FOTO_DAFILE(cam, out)) << c.name;
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
    }
    QFile::remove(cam);
    testutil::writeFile(out, "old photo");
    EXPECT_FALSE(f.form.CREA_FOTO_DAFILE(cam, out));
}

TEST(Servizi, GetListaSkipsMissingKeysAndEndsEachLine)
{
    Form f;
    EXPECT_EQ(f.form.Get_Lista("CategorieInternazionali"), "");   // no MCTC.INI
    // C4 lies beyond the count of 3 and C2 is absent, so neither gives a line. In the second
    // section the order follows the key numbers, not the file, c2 matches despite its case, and
    // C01 does not stand for C1.
    testutil::writeFile(f.form.EXE_DIR + "/MCTC.INI",
                        "[CategorieInternazionali]\r\nNumeroCostanti=3\r\nC1=M1\r\nC3=N1\r\nC4=O1\r\n"
                        "[DescrizioneVeicolo_L]\r\nNumeroCostanti=2\r\nc2=Ciclomotore\r\nC1=Motociclo\r\nC01=x\r\n"
                        "[Enorme]\r\nNumeroCostanti=2000000000\r\nC7=A\r\n");
    EXPECT_EQ(f.form.Get_Lista("CategorieInternazionali"), "M1\r\nN1\r\n");
    EXPECT_EQ(f.form.Get_Lista("DescrizioneVeicolo_L"), "Motociclo\r\nCiclomotore\r\n");
    // Looking up every number up to two thousand million would hold the test up for a very long
    // time; the one key present must still be found.
    EXPECT_EQ(f.form.Get_Lista("Enorme"), "A\r\n");
    EXPECT_EQ(f.form.Get_Lista("Mancante"), "");
}

TEST(Servizi, TempFolderLosesFilesKeepsFolders)
{
    Form f;
    const QString temp = f.form.EXE_DIR + "/TEMP";
    testutil::writeFile(temp + "/a.txt", "a");
    testutil::writeFile(temp + "/.hidden", "h");
    testutil::writeFile(temp + "/sub/b.txt", "b");
    f.form.AZZERA_CARTELLA_TEMP();
    // QDir::Hidden is needed here: without it a surviving dot file would go unlisted on Unix and
    // the check would pass.
    EXPECT_EQ(QDir(temp).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QFileInfo::exists(temp + "/sub/b.txt"));
}
