// The plate-test settings file: defaults, the comma-decimal keys, integer keys written
// with decimals, the low byte of dt, and the values the plate-board client receives. The
// files are read the same whatever the process locale.

#include "instruments/connectpiastre.h"
#include "platetest/impostazionifrenata.h"
#include "testutil.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// A null array means that no settings file is written, while an empty but non-null one would give
// a file with just the section header. The lines go under that header as they are, so the caller
// supplies their line ends.
QString cartellaCon(const QString& nome, const QByteArray& righe)
{
    const QString d = testutil::freshDir(nome);
    if (!righe.isNull())
        testutil::writeFile(d + "/ImpostazioneFrenata.cfg", "[ImpostazioneFrenata]\r\n" + righe);
    return d;
}

} // namespace

// The folder holds no file, so each value below is the reader's own default. The second half
// follows these defaults through APPLICA_IMPOSTAZIONI into the client.
TEST(ImpostazioniFrenata, NoFileGivesEveryDefault)
{
    const QString d = cartellaCon("imp_nessuno", QByteArray());
    const ImpostazioniFrenata_PstrFreniKvr r = CARICA_PARAMETRI_IMPOSTAZIONI(d);
    EXPECT_EQ(r.frenominimo, 100);
    EXPECT_EQ(r.nLetturemin, 200);
    EXPECT_EQ(r.maxerrordt, 100);
    EXPECT_EQ(r.bCorreggi, 1);
    EXPECT_EQ(r.bWaitSalitaCompleta, 0);
    EXPECT_EQ(r.dt, 10);
    EXPECT_EQ(r.SogliaMinAttuazione, 300.f);
    EXPECT_EQ(r.SogliaStopIntegrazione, 0.f);
    EXPECT_EQ(r.PesoMinimo, 100.f);
    EXPECT_EQ(r.CoeffForzaFreno, 1.f);
    EXPECT_EQ(r.FattoreCorrettivoMassa, 1.f);
    EXPECT_EQ(r.MassaVeicolo, 1000.f);
    EXPECT_EQ(r.bAutoMassa, 1);
    EXPECT_FLOAT_EQ(r.dlmetri, 2.1f);
    EXPECT_EQ(r.nTentativiAzzeramento, 10);
    EXPECT_EQ(r.tdelayAzzeramento, 1500);
    EXPECT_EQ(r.nLetturemax, 400);
    EXPECT_EQ(r.MinFrenoAmmissibile, 500);
    EXPECT_EQ(r.maxPedalometroNewton1, 500.f);
    EXPECT_EQ(r.maxPedalometroNewton2, 500.f);
    EXPECT_EQ(r.bCorreggiDissimmPost, 1);
    EXPECT_FLOAT_EQ(r.gammaCorrezDSSPost, 1.3f);
    EXPECT_EQ(r.CicliCorrezDSSPost, 10);
    EXPECT_FLOAT_EQ(r.lunghezzaVuvived, 2.1f);
    EXPECT_EQ(r.bScriviFrenataTXT, 0);
    EXPECT_EQ(r.blglog, 0);
    const TImpostazioniFrenataLettura l = CARICA_PARAMETRI_IMPOSTAZIONI_LETTURA(d);
    EXPECT_EQ(l.PercentualeDeviazioneStd, 10);
    EXPECT_EQ(l.TempoCalcoloStabilitaPeso, 25);
    EXPECT_TRUE(l.Stabilita);
    EXPECT_EQ(l.TriggerFreno, 30);
    EXPECT_EQ(TipoAnalisiFrenata(d), 1);

    TLETTURAPIASTRE client;
    TImpostazioniFrenataLettura lettura;
    ImpostazioniFrenata_PstrFreniKvr imp{};
    // One call fills the three outputs: the reading settings, the braking settings and the
    // client's fields. The numbers 450 and 200 are the pedal limits of the vehicle.
    APPLICA_IMPOSTAZIONI(d, 450, 200, lettura, imp, client);
    EXPECT_EQ(client.dt, 10);
    // The client has its own names for the values: maxerrordt arrives as TIMEOUTLETTURA,
    // PesoMinimo as TRIGGERPESO, nLetturemax as MAXLETTURE and MinFrenoAmmissibile as
    // FrenoAmmissibile.
    EXPECT_EQ(client.TIMEOUTLETTURA, 100);
    EXPECT_EQ(client.TRIGGERPESO, 100);
    EXPECT_EQ(client.MAXLETTURE, 400);
    EXPECT_EQ(client.FrenoAmmissibile, 500);
    EXPECT_EQ(client.TRIGGERFRENO, 30);
    EXPECT_EQ(client.FrenoPercentuale, 30);
    EXPECT_EQ(client.DEVSTANDARD, 10);
    EXPECT_EQ(client.TEMPOSTABILITA, 25);
    EXPECT_TRUE(client.stabilita);
    // The vehicle's limits, not the file's.
    EXPECT_EQ(imp.maxPedalometroNewton1, 450.f);
    EXPECT_EQ(imp.maxPedalometroNewton2, 200.f);
}

// Each case writes a single key, so the other columns must keep their defaults. A value that
// cannot be read counts as a missing key: the default is used, with no partial reading such as 150
// from "150,5". For dt the client keeps 300 - 256 = 44.
TEST(ImpostazioniFrenata, KeysAsWrittenInTheFile)
{
    struct Caso {
        const char* riga;
        float dlmetri;
        float pesoMinimo;
        int dtClient;
        bool stabilita;
        float pedale;
    } casi[] = {
        {"dlmetri=2,5", 2.5f, 100, 10, true, 450},
        {"dlmetri=2.5", 2.1f, 100, 10, true, 450},    // a point is not the file's separator
        {"dlmetri=abc", 2.1f, 100, 10, true, 450},
        {"PesoMinimo=150,5", 2.1f, 100, 10, true, 450},   // decimals in an integer key
        {"PesoMinimo=150", 2.1f, 150, 10, true, 450},
        {"dt=300", 2.1f, 100, 44, true, 450},             // the client keeps one byte
        {"Stabilita=0", 2.1f, 100, 10, false, 450},
        {"Stabilita=2", 2.1f, 100, 10, true, 450},
        {"maxPedalometro1Newton=800", 2.1f, 100, 10, true, 450},
    };
    // The same under a decimal-comma default locale: nothing depends on it.
    for (const bool virgola : {false, true}) {
        // A default-constructed QLocale holds the current default, kept here to be put back after
        // the cases.
        const QLocale prima;
        if (virgola)
            QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        for (const Caso& c : casi) {
            SCOPED_TRACE(std::string(c.riga) + (virgola ? " (de)" : ""));
            const QString d = cartellaCon("imp_caso", QByteArray(c.riga) + "\r\n");
            TLETTURAPIASTRE client;
            TImpostazioniFrenataLettura lettura;
            ImpostazioniFrenata_PstrFreniKvr imp{};
            APPLICA_IMPOSTAZIONI(d, 450, 200, lettura, imp, client);
            EXPECT_FLOAT_EQ(imp.dlmetri, c.dlmetri);
            EXPECT_EQ(imp.PesoMinimo, c.pesoMinimo);
            EXPECT_EQ(client.TRIGGERPESO, static_cast<int>(c.pesoMinimo));
            EXPECT_EQ(client.dt, c.dtClient);
            EXPECT_EQ(client.stabilita, c.stabilita);
            // The pedal limit stays at 450 even when the file says 800, because the vehicle's
            // limit replaces it.
            EXPECT_EQ(imp.maxPedalometroNewton1, c.pedale);
        }
        // Without this the German locale would stay on for the tests that run later. The checks in
        // the loop are EXPECT for the same reason: a failed ASSERT would return before this line.
        QLocale::setDefault(prima);
    }
}

// Spaces around the number and a sign are accepted, and so is a number without a comma. What a
// general number parser might let through has to fail: a point, a second comma, an overflowing
// exponent, nan, inf, hexadecimal, and a comma with no digits.
TEST(ImpostazioniFrenata, CommaNumbers)
{
    double v = 0;
    EXPECT_TRUE(leggiDecimaleVirgola("2,5", v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_TRUE(leggiDecimaleVirgola(" -1,25 ", v));
    EXPECT_DOUBLE_EQ(v, -1.25);
    EXPECT_TRUE(leggiDecimaleVirgola("3", v));
    EXPECT_DOUBLE_EQ(v, 3);
    for (const char* no : {"", "2.5", "2,5,1", "1e999", "nan", "inf", ",", "0x10"})
        EXPECT_FALSE(leggiDecimaleVirgola(no, v)) << no;
}

// The plate-board client takes the place of the plain reader of the tests above. Each key given
// differs from its default, so a value that failed to reach the client would show the default
// instead.
TEST(ImpostazioniFrenata, ReachThePlateBoardClient)
{
    const QString d = cartellaCon("imp_client", "dt=300\r\nmaxerrordt=70\r\nPesoMinimo=180\r\nnLetturemax=600\r\n"
                                                "MinFrenoAmmissibile=450\r\nStabilita=0\r\nTriggerFrenoStabilita=25\r\n");
    TConnectPIASTRE client;
    TImpostazioniFrenataLettura lettura;
    ImpostazioniFrenata_PstrFreniKvr imp{};
    APPLICA_IMPOSTAZIONI(d, 500, 400, lettura, imp, client);
    EXPECT_EQ(client.dt, 44);
    EXPECT_EQ(client.TIMEOUTLETTURA, 70);
    EXPECT_EQ(client.TRIGGERPESO, 180);
    EXPECT_EQ(client.MAXLETTURE, 600);
    EXPECT_EQ(client.FrenoAmmissibile, 450);
    EXPECT_FALSE(client.stabilita);
    // This 25 is the file's TriggerFrenoStabilita, whose default is 30; the 25 of TEMPOSTABILITA
    // below is a default, as that key is not in the file.
    EXPECT_EQ(client.TRIGGERFRENO, 25);
    EXPECT_EQ(client.DEVSTANDARD, 10);
    EXPECT_EQ(client.TEMPOSTABILITA, 25);
}
