// The weather check of the program state: the program clock, and the reason in the log.
#include "platform/clock.h"
#include "stato/datiambientali.h"
#include "stato/programma.h"
#include "testutil.h"

#include <QFile>
#include <gtest/gtest.h>

// Runs the weather check twice on one unchanged station file, moving only the program clock
// between the calls, so age alone decides the result. The accepted call must come first, because
// the absence of the log can only be checked before the refusal writes it.
TEST(DatiAmbientali, CheckUsesTheClockAndLogsTheReason)
{
    const QDateTime adesso(QDate(2026, 12, 13), QTime(10, 30, 0));
    platform::ManualClock clock(adesso);
    platform::ScopedClock use(clock);
    TPROGRAMMA programma;
    programma.EXE_DIR = testutil::freshDir("prog");
    // The measurement runs from 10:25:00 to 10:26:00 against a clock at 10:30:00.
    const QString path = programma.EXE_DIR + "/METEO.MET";
    // A station file whose measurement ended four minutes ago.
    const QTime fine = adesso.time().addSecs(-4 * 60);
    testutil::writeFile(path, "[ValoriAmbientali]\r\nTempAmbiente=21\r\nUmiditaRelativa=55\r\nPressAtmosferica=1013\r\n"
                              "VelocitaVento=2\r\nDataMisura=" + adesso.date().toString("ddMMyyyy").toLatin1()
                                  + "\r\nInizioMisura=" + fine.addSecs(-60).toString("HHmmss").toLatin1()
                                  + "\r\nFineMisura=" + fine.toString("HHmmss").toLatin1() + "\r\n");
    EXPECT_TRUE(DATIAMBIENTALI_VALIDI(programma, path));
    EXPECT_FALSE(QFile::exists(programma.EXE_DIR + "/ErroreMeteo.log"));
    // Now 10:31:00, five minutes after the end of the measurement, and the same file is refused.
    clock.advance(60 * 1000);
    EXPECT_FALSE(DATIAMBIENTALI_VALIDI(programma, path));
    EXPECT_TRUE(testutil::readFile(programma.EXE_DIR + "/ErroreMeteo.log").contains("Dati Ambientali superiore a 5 minuti."));
}
