// Signing of exchange files: the signature verifies with openssl over the bytes before the
// last line, Windows-1252 bytes survive, line ends become CR LF, one signature line, the
// retry window on the manual clock, and the refusals of key fields and keys.

#include "firmachiave.h"
#include "testutil.h"
#include "vehicle/firmafile.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kId = "12345";
const QString kData = "01022020";
const QString kOmol = "OM1234";

QByteArray parteFirmata(const QByteArray& file)
{
    const qsizetype ultima = file.lastIndexOf("Checksum=");
    return ultima < 0 ? QByteArray() : file.left(ultima);
}

QByteArray rigaFirma(const QByteArray& file)
{
    const qsizetype ultima = file.lastIndexOf("Checksum=");
    return ultima < 0 ? QByteArray() : file.mid(ultima);
}

// openssl dgst -sha256 -verify over the signed part with the signature of the last line.
bool verificaConOpenssl(const QString& dir, const QByteArray& file)
{
    const QByteArray riga = rigaFirma(file);
    if (!riga.endsWith("\r\n") || riga.size() < 9 + FIRMA_LUNGHEZZA)
        return false;
    const QByteArray firma = QByteArray::fromBase64(riga.mid(9, FIRMA_LUNGHEZZA));
    testutil::writeFile(dir + "/pub.pem", firmatest::chiave().pemPubblica);
    testutil::writeFile(dir + "/firma.bin", firma);
    testutil::writeFile(dir + "/dati.bin", parteFirmata(file));
    QByteArray out;
    const int rc = testutil::run("openssl", {"dgst", "-sha256", "-verify", dir + "/pub.pem", "-signature",
                                             dir + "/firma.bin", dir + "/dati.bin"}, &out);
    return rc == 0 && out.contains("Verified OK");
}

class FirmaFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testutil::haveProgram("openssl"));
        ASSERT_FALSE(firmatest::chiave().xml.isEmpty());
        dir = testutil::freshDir("firma");
    }
    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    QString dir;
};

TEST_F(FirmaFile, SignatureVerifiesAndBytesSurvive)
{
    // LF-only lines, a Windows-1252 byte (0xCC, "Ì") and a value that holds the marker text.
    const QByteArray originale = "[ProvaFreni]\nTarga=AB123CD\nCitta=FORL\xCC\nNote=vedi Checksum=x\n";
    const QString path = dir + "/REFERTO.PFR";
    testutil::writeFile(path, originale);
    ASSERT_TRUE(FIRMA_FILE(path, firmatest::chiave().xml, kId, kData, "3", kOmol));

    const QByteArray firmato = testutil::readFile(path);
    EXPECT_EQ(parteFirmata(firmato), "[ProvaFreni]\r\nTarga=AB123CD\r\nCitta=FORL\xCC\r\nNote=vedi Checksum=x\r\n");
    const QByteArray riga = rigaFirma(firmato);
    EXPECT_EQ(riga.size(), 9 + FIRMA_LUNGHEZZA + 5 + 8 + 1 + kOmol.size() + 2);
    EXPECT_TRUE(riga.endsWith("12345" "01022020" "3" "OM1234\r\n"));
    EXPECT_FALSE(riga.mid(9, FIRMA_LUNGHEZZA).contains('\n'));
    EXPECT_TRUE(verificaConOpenssl(dir, firmato));
    // The retry waited the one second before the first attempt, no more.
    EXPECT_EQ(orologio.nowMs(), 1000);

    // Signing again replaces the signature line: exactly one, still valid.
    ASSERT_TRUE(FIRMA_FILE(path, firmatest::chiave().xml, kId, kData, "4", ""));
    const QByteArray due = testutil::readFile(path);
    EXPECT_EQ(due.count("\nChecksum="), 1);
    EXPECT_TRUE(due.contains("Note=vedi Checksum=x\r\n"));
    EXPECT_TRUE(due.endsWith("12345010220204\r\n"));   // empty approval: ends with the link type
    EXPECT_TRUE(verificaConOpenssl(dir, due));
}

TEST_F(FirmaFile, KeyTextStaysInTheKeyFileOnly)
{
    const QString chiaveFile = platform::dataFolder() + "/chiave_prova.xml";
    testutil::writeFile(chiaveFile, firmatest::chiave().xml.toLatin1());
    const QString path = dir + "/REFERTO.PFR";
    testutil::writeFile(path, "[ProvaFreni]\r\nTarga=X\r\n");
    ASSERT_TRUE(FIRMA_FILE(path, firmatest::chiave().xml, kId, kData, "3", kOmol));
    // A refused signing logs its reason: the log must not hold the key either.
    EXPECT_FALSE(FIRMA_FILE(path, firmatest::chiave().xml.left(200), kId, kData, "3", kOmol));

    const int inizio = firmatest::chiave().xml.indexOf("<D>") + 3;
    const QByteArray segreto = firmatest::chiave().xml.mid(inizio, 40).toLatin1();
    QDirIterator it(platform::dataFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        if (f == chiaveFile)
            continue;
        EXPECT_FALSE(testutil::readFile(f).contains(segreto)) << f.toStdString();
    }
}

TEST_F(FirmaFile, OnlyASignatureLineGivesFalseAfterTheWindow)
{
    const QString path = dir + "/REFERTO.PFR";
    const QByteArray soloFirma = "Checksum=abc\r\n";
    testutil::writeFile(path, soloFirma);
    EXPECT_FALSE(FIRMA_FILE(path, firmatest::chiave().xml, kId, kData, "3", kOmol));
    EXPECT_GE(orologio.nowMs(), FIRMA_FINESTRA_MS);
    EXPECT_LE(orologio.nowMs(), FIRMA_FINESTRA_MS + 1000);
    EXPECT_EQ(testutil::readFile(path), soloFirma);
}

TEST_F(FirmaFile, AFileThatAppearsLaterIsSignedOnTheNextAttempt)
{
    const QString path = dir + "/REFERTO.PFR";
    orologio.scheduleIn(3000, [&] { testutil::writeFile(path, "[ProvaFreni]\r\nTarga=X\r\n"); });
    ASSERT_TRUE(FIRMA_FILE(path, firmatest::chiave().xml, kId, kData, "3", kOmol));
    EXPECT_LE(orologio.nowMs(), 4000);
    EXPECT_TRUE(verificaConOpenssl(dir, testutil::readFile(path)));
}

TEST_F(FirmaFile, RefusedIdentitiesAndKeysLeaveTheFileUnchanged)
{
    struct Caso {
        const char* nome;
        QString chiave, id, data, tipo;
    };
    const QString k = firmatest::chiave().xml;
    // Tomorrow on the manual clock's calendar.
    const QString domani = orologio.now().date().addDays(1).toString("ddMMyyyy");
    const Caso casi[] = {
        {"empty id", k, "", kData, "3"},
        {"4-digit id", k, "1234", kData, "3"},
        {"id with a letter", k, "12a45", kData, "3"},
        {"empty date", k, kId, "", "3"},
        {"impossible date", k, kId, "31022020", "3"},
        {"date after today", k, kId, domani, "3"},
        {"link type 1", k, kId, kData, "1"},
        {"link type empty", k, kId, kData, ""},
        {"empty key", "", kId, kData, "3"},
        {"not xml", "-----BEGIN PRIVATE KEY-----", kId, kData, "3"},
        {"truncated key", k.left(300), kId, kData, "3"},
        {"public part only", k.left(k.indexOf("<P>")) + "</RSAKeyValue>", kId, kData, "3"},
        {"mismatched parts", QString(k).replace(k.indexOf("<D>") + 3, 4, "AAAA"), kId, kData, "3"},
    };
    const QString path = dir + "/REFERTO.PFR";
    const QByteArray contenuto = "[ProvaFreni]\nTarga=X\n";
    for (const Caso& c : casi) {
        testutil::writeFile(path, contenuto);
        EXPECT_FALSE(FIRMA_FILE(path, c.chiave, c.id, c.data, c.tipo, kOmol)) << c.nome;
        EXPECT_EQ(testutil::readFile(path), contenuto) << c.nome;
    }
}

TEST_F(FirmaFile, AKeyOfAnotherSizeIsRefused)
{
    // A 2048-bit signature has 344 characters: not the network's layout.
    const firmatest::ChiaveProva grande = firmatest::generaChiave(2048);
    const QString path = dir + "/REFERTO.PFR";
    testutil::writeFile(path, "[ProvaFreni]\r\n");
    EXPECT_FALSE(FIRMA_FILE(path, grande.xml, kId, kData, "3", kOmol));
    EXPECT_EQ(testutil::readFile(path), "[ProvaFreni]\r\n");
}

TEST(TestoDaFirmare, OnlyTheFirstLineBeginningWithTheMarkerGoes)
{
    EXPECT_EQ(testoDaFirmare("a\r\nChecksum=1\r\nb\rChecksum=2\n"), "a\r\nb\r\nChecksum=2\r\n");
    EXPECT_EQ(testoDaFirmare("a\nChecksum=1\n", true), "a\r\nChecksum=1\r\n");
    EXPECT_EQ(testoDaFirmare(" Checksum=1\n"), " Checksum=1\r\n");
    EXPECT_EQ(testoDaFirmare(""), "");
    EXPECT_EQ(testoDaFirmare("x"), "x\r\n");
}

} // namespace
