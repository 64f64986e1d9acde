// Vehicle classification and the category limits: brake thresholds, exhaust, headlamp
// and noise limits. Dates are date numbers written as literals (days since 30/12/1899).
#include "vehicle/soglie.h"

#include "stampa.h"
#include "vehicle/conversioni.h"

#include <gtest/gtest.h>

namespace {

// What the brake thresholds came out as, in one comparable line.
QString soglie(const VEICOLO& v)
{
    // The arguments fill the places in order, so their sequence must follow the text: diss is
    // service/parking/emergency, forza is pedal/lever/parking/service. One decimal is needed for
    // the emergency value because it can be a half, as 22.5 for a service value of 45. A failed
    // comparison then prints the twelve thresholds together.
    return QStringLiteral("eff %1 socc %2 staz %3 diss %4/%5/%6 forza %7/%8/%9/%10 comb %11 post %12")
        .arg(v.SogliaEffServizio)
        .arg(v.SogliaEffSoccorso, 0, 'f', 1)
        .arg(v.SogliaEffFrenoStaz)
        .arg(v.SogliaDissServizio)
        .arg(v.SogliaDissFrenoStaz)
        .arg(v.SogliaDissSoccorso)
        .arg(v.SogliaForzaPedale)
        .arg(v.SogliaForzaLeva)
        .arg(v.SogliaForzaStaz)
        .arg(v.SogliaForzaServizio)
        .arg(v.SogliaEffFrenoStazComb)
        .arg(v.SogliaEffFrenoAssePosteriore);
}

} // namespace

// Pairs of neighbouring days pin the date limits from both sides, so moving a limit by one day or
// changing "before" to "up to" breaks a row.
TEST(Soglie, CalcolaSoglie)
{
    struct Caso {
        const char* descrizione;
        const char* categoria;
        const char* tipoVeicolo;
        double primaImm;
        bool abs;
        const char* azionamentoStaz;
        bool traino;
        const char* atteso;
    };
    // Each pair is the last day under one rule and the first under the next. 40908 still gives an
    // M1 the value 50 and 40909 gives 58.
    const double d31_12_2011 = 40908, d01_01_2012 = 40909;
    // 01/10/1991 is the last day on which an M1 without ABS gets 48; one day later it gets 50, as
    // it would with ABS.
    const double d01_10_1991 = 33512, d02_10_1991 = 33513;
    // The L3e limit moves from 40 to 50 between these two days.
    const double d31_12_1984 = 31047, d01_01_1985 = 31048;
    const double d15_06_2010 = 40344;
    // The line for a vehicle to which no thresholds apply: the fields are set to zero, not left
    // alone.
    const char* nulla = "eff 0 socc 0.0 staz 0 diss 0/0/0 forza 0/0/0/0 comb 0 post 0";
    // In the M and N rows with limits the emergency value is half the service value, 58 giving
    // 29.0; in the L rows it is 0. Light and heavy M2 differ: the heavy one gets zeros. The N1
    // with pedal parking brake and towing has a parking force of 700 and a combined value of 12,
    // against 600 and 0 with lever and no towing. The category is compared with its case, so "L3E"
    // gets zeros where "L3e" gets limits.
    const Caso casi[] = {
        {"M1 on 31/12/2011: older values", "M1", "LEGGERO", d31_12_2011, true, "", false,
         "eff 50 socc 25.0 staz 16 diss 30/50/0 forza 500/0/400/0 comb 0 post 0"},
        {"M1 on 01/01/2012: newer values", "M1", "LEGGERO", d01_01_2012, true, "", false,
         "eff 58 socc 29.0 staz 16 diss 30/50/0 forza 500/0/400/0 comb 0 post 0"},
        {"M1 on 01/10/1991 without ABS", "M1", "LEGGERO", d01_10_1991, false, "", false,
         "eff 48 socc 24.0 staz 16 diss 30/50/0 forza 500/0/400/0 comb 0 post 0"},
        {"M1 on 01/10/1991 with ABS", "M1", "LEGGERO", d01_10_1991, true, "", false,
         "eff 50 socc 25.0 staz 16 diss 30/50/0 forza 500/0/400/0 comb 0 post 0"},
        {"M1 on 02/10/1991 without ABS", "M1", "LEGGERO", d02_10_1991, false, "", false,
         "eff 50 socc 25.0 staz 16 diss 30/50/0 forza 500/0/400/0 comb 0 post 0"},
        {"M1 with no date counts as oldest", "M1", "LEGGERO", 0, false, "", false,
         "eff 48 socc 24.0 staz 16 diss 30/50/0 forza 500/0/400/0 comb 0 post 0"},
        {"M2 light, old, no ABS", "M2", "LEGGERO", d01_10_1991, false, "", false,
         "eff 48 socc 24.0 staz 16 diss 30/50/0 forza 700/0/600/0 comb 0 post 0"},
        {"M2 heavy gets nothing", "M2", "PESANTE", d15_06_2010, true, "", false, nulla},
        {"N1 with pedal parking brake and towing", "N1", "LEGGERO", d15_06_2010, true, "PEDALE", true,
         "eff 45 socc 22.5 staz 16 diss 30/50/0 forza 700/0/700/0 comb 12 post 0"},
        {"N1 new, lever, no towing", "N1", "LEGGERO", d01_01_2012, true, "LEVA", false,
         "eff 50 socc 25.0 staz 16 diss 30/50/0 forza 700/0/600/0 comb 0 post 0"},
        {"L3e of 31/12/1984", "L3e", "MOTOVEICOLO", d31_12_1984, false, "", false,
         "eff 40 socc 0.0 staz 0 diss 0/0/0 forza 350/200/0/0 comb 0 post 0"},
        {"L3e of 01/01/1985", "L3e", "MOTOVEICOLO", d01_01_1985, false, "", false,
         "eff 50 socc 0.0 staz 0 diss 0/0/0 forza 350/200/0/0 comb 0 post 0"},
        {"L3E upper case gets none", "L3E", "MOTOVEICOLO", d01_01_1985, false, "", false, nulla},
        {"L4e new: imbalance and rear axle", "L4e", "MOTOVEICOLO", d01_01_2012, false, "", false,
         "eff 46 socc 0.0 staz 0 diss 30/0/0 forza 350/200/0/0 comb 0 post 25"},
        {"L4e older", "L4e", "MOTOVEICOLO", d15_06_2010, false, "", false,
         "eff 50 socc 0.0 staz 0 diss 0/0/0 forza 350/200/0/0 comb 0 post 0"},
        {"L1e new", "L1e", "MOTOVEICOLO", d01_01_2012, false, "", false,
         "eff 42 socc 0.0 staz 0 diss 0/0/0 forza 350/200/0/0 comb 0 post 0"},
        {"L5e before 1985", "L5e", "MOTOVEICOLO", d31_12_1984, false, "", false,
         "eff 40 socc 0.0 staz 16 diss 0/50/0 forza 350/200/400/0 comb 0 post 0"},
        {"L6e", "L6e", "MOTOVEICOLO", d01_01_2012, false, "", false,
         "eff 40 socc 0.0 staz 16 diss 0/50/0 forza 350/200/400/0 comb 0 post 0"},
        {"L7e new", "L7e", "MOTOVEICOLO", d01_01_2012, false, "", false,
         "eff 44 socc 0.0 staz 16 diss 0/50/0 forza 350/200/400/0 comb 0 post 0"},
        {"N3 gets nothing", "N3", "PESANTE", d15_06_2010, true, "", true, nulla},
        {"no category gets nothing", "", "", d15_06_2010, true, "", false, nulla},
    };
    for (const Caso& c : casi) {
        VEICOLO v;
        // Stale values of an earlier vehicle must not survive.
        v.SogliaEffServizio = v.SogliaEffFrenoStaz = v.SogliaDissServizio = v.SogliaDissFrenoStaz = 999;
        // Together with its neighbours this covers the twelve fields that soglie() prints, so a
        // threshold the calculation forgets to reset appears as 999 in the compared line. A new
        // threshold needs adding both here and there.
        v.SogliaDissSoccorso = v.SogliaForzaServizio = v.SogliaForzaPedale = v.SogliaForzaLeva = 999;
        v.SogliaForzaStaz = v.SogliaEffFrenoStazComb = v.SogliaEffFrenoAssePosteriore = 999;
        v.SogliaEffSoccorso = 999;
        v.CATEGORIAINT = c.categoria;
        v.TIPOVEICOLO = c.tipoVeicolo;
        v.DATAPRIMAIMM = c.primaImm;
        v.IMPIANTOABS = c.abs;
        v.AZIONAMENTOFRENOSTAZ = c.azionamentoStaz;
        v.AUTORIZZATOALTRAINO = c.traino;
        // True is expected for the rows without limits too, such as N3 or an empty category, so
        // the result does not tell whether thresholds were found.
        EXPECT_TRUE(CALCOLA_SOGLIE(v));
        EXPECT_EQ(soglie(v), c.atteso) << c.descrizione;
    }
    // The date literals above are the days they name.
    EXPECT_EQ(DATA_A_STRINGA(d01_10_1991), "01101991");
    EXPECT_EQ(DATA_A_STRINGA(d31_12_1984), "31121984");
}

// Checks the small conversions between category codes, vehicle types and descriptions, including
// what they do with text they do not know.
TEST(Soglie, Classificazione)
{
    // An empty category counts as four wheels. The codes are matched here without regard to case,
    // "l2e" giving 3 and "L3E" giving 2, unlike in the brake thresholds.
    EXPECT_EQ(NUMERO_RUOTE_DA_CATEGORIA(""), 4);
    EXPECT_EQ(NUMERO_RUOTE_DA_CATEGORIA("L4e"), 2);
    EXPECT_EQ(NUMERO_RUOTE_DA_CATEGORIA("l2e"), 3);
    EXPECT_EQ(NUMERO_RUOTE_DA_CATEGORIA("L3E"), 2);
    EXPECT_EQ(NUMERO_RUOTE_DA_CATEGORIA("M1"), 4);

    // One pair of inputs goes to both functions, because they can disagree on it: a heavy "O4" is
    // a SEMIRIMORCHIO for the first and an AUTOCARRO for the second.
    struct Caso {
        const char* tipoVeicolo;
        const char* testo;
        const char* specie;        // SPECIE_DA_CATEGORIA(tipo, testo)
        const char* descrizione;   // DESCRIZIONE_DA_CATEGORIA(tipo, testo)
    };
    // The first function needs a category code: "AUTOVETTURA" and "QUADRICICLO" leave its output
    // as it was. The second goes by the vehicle type, so the same two rows still give AUTOCARRO
    // and MOTOCICLO; for a MOTOVEICOLO the code "l1e" turns the result into CICLOMOTORE. An
    // unknown type such as "ALTRO" changes neither output.
    const Caso casi[] = {
        {"MOTOVEICOLO", "L3E", "MOTOCICLO", "MOTOCICLO"},
        {"MOTOVEICOLO", "l1e", "CICLOMOTORE", "CICLOMOTORE"},
        {"PESANTE", "AUTOVETTURA", "invariata", "AUTOCARRO"},
        {"LEGGERO", "M1", "AUTOVETTURA", "AUTOVETTURA"},
        {"PESANTE", "M3", "AUTOCARRO", "AUTOCARRO"},
        {"LEGGERO", "N1", "AUTOVETTURA", "AUTOVETTURA"},
        {"PESANTE", "N3", "AUTOCARRO", "AUTOCARRO"},
        {"PESANTE", "O4", "SEMIRIMORCHIO", "AUTOCARRO"},
        {"MOTOVEICOLO", "QUADRICICLO", "invariata", "MOTOCICLO"},
        {"ALTRO", "X", "invariata", "invariata"},
    };
    for (const Caso& c : casi) {
        // Reset for each row, so that an output left untouched can be told from one that was
        // emptied or still holds the previous row's result.
        QString specie = "invariata", descrizione = "invariata";
        SPECIE_DA_CATEGORIA(c.tipoVeicolo, c.testo, specie);
        DESCRIZIONE_DA_CATEGORIA(c.tipoVeicolo, c.testo, descrizione);
        EXPECT_EQ(specie, c.specie) << c.testo;
        EXPECT_EQ(descrizione, c.descrizione) << c.testo;
    }
    QString categoria = "x";
    CATEGORIA_DA_DESCRIZIONE("SEMIRIMORCHIO", categoria);
    EXPECT_EQ(categoria, "AUTOCARRO");
    CATEGORIA_DA_DESCRIZIONE("CICLOMOTORE", categoria);
    EXPECT_EQ(categoria, "MOTO");
    // A description that is not known empties the category, here replacing the "MOTO" of the call
    // before; the two functions above would keep the old value.
    CATEGORIA_DA_DESCRIZIONE("QUADRICICLO", categoria);
    EXPECT_EQ(categoria, "");

    // The function answers in the negative: false means a tricycle or quadricycle. It accepts the
    // word in lower case as well as a code such as "L5e".
    EXPECT_FALSE(NON_TRICICLO_QUADRICICLO("", "triciclo"));
    EXPECT_FALSE(NON_TRICICLO_QUADRICICLO("", "L5e"));
    EXPECT_TRUE(NON_TRICICLO_QUADRICICLO("", "MOTOCICLO"));
}

// The exhaust, headlamp and noise limits are worked out on one record per case and compared as a
// single line.
TEST(Soglie, LimitiGasFariRumore)
{
    struct Caso {
        const char* descrizione;
        VEICOLO v;
        QString atteso;   // "CO min/minAcc lambda min/max CO2 | lux | avv7/avv30 dB"
    };
    // Builds a petrol vehicle with the four fields the cases vary most; what a case needs beyond
    // that is set on the copy it gets back.
    auto veicolo = [](const char* tipo, const char* specie, const char* direttiva, double data) {
        VEICOLO v;
        v.TIPOVEICOLO = tipo;
        v.SPECIEVEICOLO = specie;
        v.DIRETTIVAEMISSIONI = direttiva;
        v.DATAPRIMAIMM = data;
        v.TIPOALIMENTAZIONE = "GAS";
        return v;
    };
    VEICOLO motoConforme = veicolo("MOTOVEICOLO", "MOTOCICLO", "", 40344);
    motoConforme.CONFORME = true;
    // Set beforehand to a wrong value: the expected line has 0.0, so the calculation must clear it
    // for a conforming motorcycle.
    motoConforme.LimiteCO2 = 5;
    // CONFORME is not set here, so the CO limit stays 0.00 and the CO2 limit comes out as 10.0.
    VEICOLO moto4t = veicolo("MOTOVEICOLO", "MOTOCICLO", "", 40344);
    moto4t.NRUOTE = 2;
    moto4t.NTEMPI = 4;
    moto4t.DIRETTIVAACUSTICA = "TU393/59";
    moto4t.CILINDRATA = 250;
    VEICOLO ciclomotore = veicolo("MOTOVEICOLO", "CICLOMOTORE", "", 40344);
    ciclomotore.NRUOTE = 2;
    ciclomotore.NTEMPI = 2;
    // With this directive the limit lands in the first noise field, 75/0, while "TU393/59" on the
    // motorcycle above uses the second, 0/80.
    ciclomotore.DIRETTIVAACUSTICA = "93/30/CE";
    // The last day of 1990, with a CO2 limit of 6.0.
    VEICOLO motoVecchia = veicolo("MOTOVEICOLO", "MOTOCICLO", "", 33238);   // 31/12/1990
    motoVecchia.NRUOTE = 2;
    // This car and the next are one day apart: the CO limits go from 0.50/0.30 to 0.30/0.20, while
    // the lambda range stays 0.97 to 1.03.
    VEICOLO auto91 = veicolo("LEGGERO", "AUTOVETTURA", "91/441/CEE", 37437);   // 30/06/2002
    auto91.DIRETTIVAACUSTICA = "70/157/CEE";
    auto91.DECIBEL = 74;
    VEICOLO auto91b = veicolo("LEGGERO", "AUTOVETTURA", "91/441/CEE", 37438);  // 01/07/2002
    auto91b.DIRETTIVAACUSTICA = "TU393/59";
    // Given although the expected limit is 0, which shows that the measured reference is not
    // simply copied for this electric car.
    auto91b.DECIBEL = 80;
    auto91b.TIPOALIMENTAZIONE = "ELETTRICO";
    VEICOLO rt = veicolo("LEGGERO", "AUTOVETTURA", "RT1902", 31686);   // 01/10/1986

    // Not const, since the calculations write into the record held by the case. The motorcycle and
    // moped rows have no high-beam style first pair, 0/0, where the cars have 3750/90000.
    Caso casi[] = {
        {"conforming motorcycle", motoConforme, "4.50/0.00 0.00/0.00 0.0 | 0/0/20000/150000 | 0/0 0"},
        {"4-stroke motorcycle", moto4t, "0.00/0.00 0.00/0.00 10.0 | 0/0/20000/150000 | 0/80 92"},
        {"moped", ciclomotore, "0.00/0.00 0.00/0.00 7.0 | 0/0/5000/0 | 75/0 0"},
        {"motorcycle before 1991", motoVecchia, "0.00/0.00 0.00/0.00 6.0 | 0/0/20000/150000 | 0/0 0"},
        {"91/441 before July 2002", auto91, "0.50/0.30 0.97/1.03 0.0 | 3750/90000/20000/150000 | 93/0 74"},
        {"91/441 from July 2002, electric", auto91b, "0.30/0.20 0.97/1.03 0.0 | 3750/90000/20000/150000 | 0/80 0"},
        {"RT1902 on 01/10/1986", rt, "4.50/0.00 0.00/0.00 0.0 | 3750/90000/20000/150000 | 0/0 0"},
    };
    for (Caso& c : casi) {
        VEICOLO& v = c.v;
        CALCOLA_LIMITI_GAS(v);
        CALCOLA_LIMITI_FARI(v);
        CALCOLA_LIMITI_RUMORE(v);
        // The number of decimals is part of the comparison: noise limits are rounded to whole
        // numbers, so 93.0 reads "93" and a difference below that would not show.
        const QString got = QStringLiteral("%1/%2 %3/%4 %5 | %6/%7/%8/%9 | %10/%11 %12")
                                .arg(v.LimiteCOCorrettoMin, 0, 'f', 2)
                                .arg(v.LimiteCOCorrettoMinAcc, 0, 'f', 2)
                                .arg(v.LimiteMinLambdaMinAcc, 0, 'f', 2)
                                .arg(v.LimiteMaxLambdaMinAcc, 0, 'f', 2)
                                .arg(v.LimiteCO2, 0, 'f', 1)
                                .arg(v.LimiteMinLuxAnab)
                                .arg(v.LimiteMaxLuxAnab)
                                .arg(v.LimiteMinLuxAbb)
                                .arg(v.LimiteMaxLuxAbb)
                                .arg(v.SogliaLivSonoroAvv7m, 0, 'f', 0)
                                .arg(v.SogliaLivSonoroAvv30m, 0, 'f', 0)
                                .arg(v.LimiteDecibel);
        EXPECT_EQ(got, c.atteso) << c.descrizione;
    }
}
