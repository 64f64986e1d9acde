// Weather files: reading, writing back, and whether a station's file is recent enough.
#include "vehicle/ambiente.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// The fixed "now" handed to the validity checks, so ages come out the same on whatever day the
// suite runs.
const QDateTime kAdesso(QDate(2026, 12, 13), QTime(10, 30, 0));

// A station file in [ValoriAmbientali] with the four values, measured `minutiFa`
// minutes before kAdesso (on the day `giorno`).
QByteArray stazione(const QStringList& valori, int minutiFa, const QDate& giorno = kAdesso.date())
{
    // With minutiFa 4 the measurement ends at 10:26:00 and starts at 10:25:00; a negative value
    // puts it after kAdesso, -4 giving 10:34:00. QTime wraps at midnight without touching the
    // date, so an older day must be passed in giorno.
    const QTime fine = kAdesso.time().addSecs(-60 * minutiFa);
    return "[ValoriAmbientali]\r\nTempAmbiente=" + valori[0].toUtf8() + "\r\nUmiditaRelativa=" + valori[1].toUtf8()
           + "\r\nPressAtmosferica=" + valori[2].toUtf8() + "\r\nVelocitaVento=" + valori[3].toUtf8()
           + "\r\nDataMisura=" + giorno.toString("ddMMyyyy").toUtf8()
           + "\r\nInizioMisura=" + fine.addSecs(-60).toString("HHmmss").toUtf8()
           + "\r\nFineMisura=" + fine.toString("HHmmss").toUtf8() + "\r\n";
}

} // namespace

TEST(DatiAmbientali, ReadNormalisesAndFlagsHandEntered)
{
    const QString dir = testutil::freshDir("meteo");
    // The expected texts and flags after reading. Temperature is rounded to a whole number with
    // halves away from zero ("12,5" gives "13", "-2,5" gives "-3"), while the other values keep
    // their decimals. Only the first comma turns into a point, so "990,1,5" becomes "990.1,5". A
    // leading # is dropped from the text and sets that value's flag. A missing key, or a
    // temperature that is no number, reads as "0".
    struct Case {
        const char* file;
        QByteArray text;
        const char* t; const char* u; const char* p; const char* v;
        bool tm, um, pm, vm;
    } cases[] = {
        {"METEO.MET", "[DatiAmbientali]\r\nTempAmbiente=#21,6\r\nUmiditaRelativa=55,5\r\nPressAtmosferica=#1013,2\r\nVelocitaVento=3\r\n",
         "22", "55.5", "1013.2", "3", true, false, true, false},
        // DatiAmbientali wins over ValoriAmbientali.
        {"METEO.INI", "[ValoriAmbientali]\r\nTempAmbiente=5\r\n[DatiAmbientali]\r\nTempAmbiente=-2,5\r\n",
         "-3", "0", "0", "0", false, false, false, false},
        {"meteo.met", "[ValoriAmbientali]\r\nTempAmbiente=18,4\r\nUmiditaRelativa=#40\r\n",
         "18", "40", "0", "0", false, true, false, false},
        {"METEO.MET", "[IN]\r\nTemp=12,5\r\nHum=70\r\nPressure=990,1,5\r\n[WIND]\r\nAverageSpeed=#2,5\r\n",
         "13", "70", "990.1,5", "2.5", false, false, false, true},
        {"AMBIENTE.DAT", "[AMBIENTE]\r\nTemperatura=abc\r\nUmidita=#33\r\nPressione=1000\r\nVento=1\r\n",
         "0", "33", "1000", "1", false, true, false, false},
    };
    for (const auto& c : cases) {
        const QString path = dir + "/" + c.file;
        testutil::writeFile(path, c.text);
        TDATIAMBIENTALI d;
        EXPECT_TRUE(leggiDatiAmbientali(path, d)) << c.file;
        EXPECT_EQ(d.TEMPERATURA, c.t) << c.text.constData();
        EXPECT_EQ(d.UMIDITA, c.u) << c.text.constData();
        EXPECT_EQ(d.PRESSIONE, c.p) << c.text.constData();
        EXPECT_EQ(d.VENTO, c.v) << c.text.constData();
        EXPECT_EQ(d.TEMPERATURA_MANUALE, c.tm) << c.text.constData();
        EXPECT_EQ(d.UMIDITA_MANUALE, c.um) << c.text.constData();
        EXPECT_EQ(d.PRESSIONE_MANUALE, c.pm) << c.text.constData();
        EXPECT_EQ(d.VENTO_MANUALE, c.vm) << c.text.constData();
        // Some cases use names that differ only in case, and the reader also finds a file by
        // another case, so a leftover could be read in place of the next case's file.
        QFile::remove(path);
    }
}

TEST(DatiAmbientali, LowerCaseFileOnDiskAndMissingFile)
{
    const QString dir = testutil::freshDir("meteo2");
    testutil::writeFile(dir + "/meteo.met", "[DatiAmbientali]\r\nTempAmbiente=#21,6\r\n");
    TDATIAMBIENTALI d;
    // The file on disk is meteo.met: asking for METEO.MET must still find it, even where the file
    // system tells the two names apart.
    ASSERT_TRUE(leggiDatiAmbientali(dir + "/METEO.MET", d));
    EXPECT_EQ(d.TEMPERATURA, "22");
    EXPECT_TRUE(d.TEMPERATURA_MANUALE);

    // Missing: false, the texts kept but normalised.
    TDATIAMBIENTALI m;
    // Values set beforehand show what a failed read does to them: "#7,5" loses its mark, sets the
    // flag and rounds to "8", and "60,2" becomes "60.2".
    m.TEMPERATURA = "#7,5";
    m.UMIDITA = "60,2";
    EXPECT_FALSE(leggiDatiAmbientali(dir + "/AMBIENTE.DAT", m));
    EXPECT_EQ(m.TEMPERATURA, "8");
    EXPECT_TRUE(m.TEMPERATURA_MANUALE);
    EXPECT_EQ(m.UMIDITA, "60.2");
}

TEST(DatiAmbientali, WrittenFileReadsBackAndIsReadByAnIniReader)
{
    const QString path = testutil::freshDir("meteo3") + "/METEO.MET";
    TDATIAMBIENTALI d;
    // The mark is put in the text itself and no flag is set here; writing must keep it, and
    // reading back moves it into the flag.
    d.TEMPERATURA = "#21";
    d.UMIDITA = "55.5";
    d.PRESSIONE = "#1013";
    d.VENTO = "0";
    ASSERT_TRUE(scriviDatiAmbientali(path, d));

    // A reader independent of the program checks the format, so an error shared by the writer and
    // its own reader still shows. Without python3 the test fails; it is not skipped.
    ASSERT_TRUE(testutil::haveProgram("python3")) << "python3 is missing (scripts/install-deps.sh installs it)";
    QByteArray out;
    // configparser lowers key names by default; optionxform=str turns that off, so the keys must
    // be spelled exactly as asked for here.
    const QString script = "import configparser,sys\nc=configparser.RawConfigParser()\nc.optionxform=str\n"
                           "c.read(sys.argv[1],encoding='cp1252')\ns=c['DatiAmbientali']\n"
                           "print(s['TempAmbiente'],s['UmiditaRelativa'],s['PressAtmosferica'],s['VelocitaVento'])";
    ASSERT_EQ(testutil::run("python3", {"-c", script, path}, &out), 0);
    EXPECT_EQ(out.trimmed(), "#21 55.5 #1013 0");

    TDATIAMBIENTALI back;
    ASSERT_TRUE(leggiDatiAmbientali(path, back));
    EXPECT_EQ(back.TEMPERATURA, "21");
    EXPECT_TRUE(back.TEMPERATURA_MANUALE);
    EXPECT_EQ(back.PRESSIONE, "1013");
    EXPECT_TRUE(back.PRESSIONE_MANUALE);
    EXPECT_FALSE(back.UMIDITA_MANUALE);
    // Only [DatiAmbientali]: never valid for an official test.
    EXPECT_FALSE(datiAmbientaliValidi(path, kAdesso));
}

// Checks the age limits on both sides: station values pass at 4 minutes and fail at 5,
// hand-entered ones pass at 59 and fail at 60.
TEST(DatiAmbientali, ValidityByAgeAndOrigin)
{
    const QString path = testutil::freshDir("meteo4") + "/METEO.MET";
    const QStringList stazioneOk = {"21,5", "55", "1013", "2"};
    const QStringList aMano = {"#21", "#55", "#1013", "#2"};
    const QStringList misti = {"21", "#55", "1013", "2"};
    // The time in a refusal is the end of the measurement: 5 minutes before 10:30:00 gives
    // 10:25:00, not the start at 10:24:00. Values partly marked with # do not get the one-hour
    // limit and are refused even at age zero. The bad date has seven digits, so it is refused for
    // age although its time is one second before kAdesso.
    struct Case { const char* name; QByteArray text; bool valid; const char* motivo; } cases[] = {
        {"station 1 min", stazione(stazioneOk, 1), true, ""},
        {"station 4 min", stazione(stazioneOk, 4), true, ""},
        {"station 5 min", stazione(stazioneOk, 5), false, "Dati Ambientali superiore a 5 minuti.[13/12/2026-10:25:00]"},
        {"station -4 min", stazione(stazioneOk, -4), true, ""},
        {"station yesterday", stazione(stazioneOk, 1, kAdesso.date().addDays(-1)), false, "Dati Ambientali superiore a 5 minuti."},
        {"hand 59 min", stazione(aMano, 59), true, ""},
        {"hand 60 min", stazione(aMano, 60), false, "Dati Ambientali superiore a 1 ora.[13/12/2026-09:30:00]"},
        {"hand yesterday", stazione(aMano, 1, kAdesso.date().addDays(-1)), false, "Dati Ambientali superiore a 1 ora."},
        {"mixed 0 min", stazione(misti, 0), false, "Dati Ambientali superiore a 5 minuti."},
        {"empty temperature", stazione({"", "55", "1013", "2"}, 1), false, "File meteo non valido"},
        {"empty wind", stazione({"21", "55", "1013", ""}, 1), false, "File meteo non valido"},
        {"bad date", "[ValoriAmbientali]\r\nTempAmbiente=1\r\nDataMisura=1312202\r\nFineMisura=102959\r\n", false, "superiore a 5 minuti"},
    };
    for (const auto& c : cases) {
        testutil::writeFile(path, c.text);
        QString motivo;
        EXPECT_EQ(datiAmbientaliValidi(path, kAdesso, &motivo), c.valid) << c.name;
        if (!c.valid) {
            // A partial match, since some cases give only the start of the message and leave out
            // the time; for accepted files the reason is not checked.
            EXPECT_TRUE(motivo.contains(c.motivo)) << c.name << ": " << motivo.toStdString();
        }
    }
    // With the file gone the refusal must be the "not found" one, carrying the path just as it was
    // passed.
    QFile::remove(path);
    QString motivo;
    EXPECT_FALSE(datiAmbientaliValidi(path, kAdesso, &motivo));
    EXPECT_EQ(motivo, "File meteo non trovato: " + path);
}

TEST(DatiAmbientali, UnreadableFileIsNeverValid)
{
    // A name that cannot be read as a file: a folder (unreadable whoever runs the test).
    const QString path = testutil::freshDir("meteo5") + "/METEO.MET";
    // The path exists but is a folder, so this differs from the missing file tested above.
    QDir().mkpath(path);
    EXPECT_FALSE(datiAmbientaliValidi(path, kAdesso));
    // A file without read permission, where permissions apply (not to root).
    const QString file = testutil::freshDir("meteo6") + "/METEO.MET";
    // The content is a station measurement one minute old, which passes when readable, so a
    // refusal below can come only from the permission.
    testutil::writeFile(file, stazione({"21", "55", "1013", "2"}, 1));
    QFile::setPermissions(file, QFileDevice::WriteOwner);
    // Root reads the file whatever its mode, and the check would then fail for no fault of the
    // code.
    if (geteuid() != 0) {
        EXPECT_FALSE(datiAmbientaliValidi(file, kAdesso));
    }
}
