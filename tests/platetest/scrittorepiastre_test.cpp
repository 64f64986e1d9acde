// The plate test's exchange files and revision archive: the slots of each layout, the
// identity of the instrument, the axle sections of motorcycles and cars, the error code,
// the weighing total; every file read back by the exchange-file loader and by Python's
// configparser; a signed car file through the whole formal check; refused names and
// parking axles that write and delete nothing; the archive's lines.

#include "../rollertest/referti_fixture.h"
#include "../vehicle/dativerifica.h"
#include "firmachiave.h"

#include "platetest/scrittorepiastre.h"
#include "platform/clock.h"
#include "stato/programma.h"
#include "vehicle/firmafile.h"
#include "vehicle/prelievodativeicolo.h"
#include "vehicle/verificafile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using referti::comeLoader;
using referti::comePython;

// A two-axle car on the plates, parking on the rear axle, plain mode: records service 1,
// service 2, parking 2.
struct Piastre : referti::Prova {
    // Record 3 carries the parking flag because the records of both service axles come before it.
    // A test that moves or drops the parking brake has to change this flag too, as
    // ParkingOnTheFirstAxle does, or the records will contradict the vehicle.
    Piastre()
    {
        dati.MODALITAMCTC = "DIR";
        dati.TIPOPEDOMETRO = 1;
        (*risultati)[3].STAZIONAMENTO = true;
    }
    // Builds a fresh writer on the fixture's program state, records and data. Tests can make
    // further changes to the program state after this call: ParkingOnTheFirstAxle sets MONOASSE on
    // a live writer and the next save follows it.
    TSCRITTOREREFERTIPIASTRE scrittorePiastre() { return TSCRITTOREREFERTIPIASTRE(*programma, *risultati, dati); }
};

// Looks up a "Section/Key" in the lines a reader returned and gives the text after the equals sign
// of the first match. The "=" added to the key keeps "ProvaFreni/Tipo" from matching
// "ProvaFreni/TipoProvaFreni". A missing key gives "<assente>", so it can be told apart from a key
// written with an empty value.
QString valore(const QStringList& righe, const QString& chiave)
{
    for (const QString& r : righe)
        if (r.startsWith(chiave + "="))
            return r.mid(chiave.size() + 1);
    return "<assente>";
}

// A key written with nothing after its equals sign counts as present; it is the line that is asked
// for, not its content.
bool presente(const QStringList& righe, const QString& chiave)
{
    return valore(righe, chiave) != "<assente>";
}

} // namespace

TEST(ScrittorePiastre, EveryFileReadsBackTheSameThroughBothReaders)
{
    Piastre t;
    const QString d = testutil::freshDir("piastre_letture");
    auto s = t.scrittorePiastre();
    // Both PFR layouts write REFERTO.PFR in the same folder, so each file must be read back before
    // the next save replaces it.
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    const QStringList pfr200 = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(pfr200, comePython(d + "/REFERTO.PFR"));
    EXPECT_EQ(valore(pfr200, "ProvaFreni/TipoProvaFreni"), "PIASTRE");
    EXPECT_EQ(valore(pfr200, "ProvaFreni/Marca"), "Orvane");
    EXPECT_EQ(valore(pfr200, "ProvaFreni/Tipo"), "RB 4000 T");
    // Dynamic loads of the service records: 4000 + 3900 + 2800 + 2900.
    EXPECT_EQ(valore(pfr200, "ProvaFreni/PesoStatico"), "13600");
    EXPECT_EQ(valore(pfr200, "DettagliFreniAsse_1/PesoStaticoSx"), "4000");
    // An empty string here means that the key is in the file without a value, since a missing key
    // would give "<assente>". Layout 200 leaves Irreg%MaxSx empty where layout 100, further down,
    // writes 0.
    EXPECT_EQ(valore(pfr200, "DettagliFreniAsse_1/ForzaParrSx"), "");
    EXPECT_EQ(valore(pfr200, "DettagliFreniAsse_1/Irreg%MaxSx"), "");
    // Plain mode: axle 2's service record is 2, the parking record 3.
    EXPECT_EQ(valore(pfr200, "DettagliFreniAsse_2/ForzaFrenanteSx"), "1700");
    EXPECT_EQ(valore(pfr200, "DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx"), "1100");

    ASSERT_TRUE(s.SALVA_FILE_PFR(d));
    const QStringList pfr100 = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(pfr100, comePython(d + "/REFERTO.PFR"));
    // The two layouts name the same instrument differently, "RB4000" here and "RB 4000 T" above,
    // so this key cannot be compared across them.
    EXPECT_EQ(valore(pfr100, "ProvaFreni/Tipo"), "RB4000");
    EXPECT_EQ(valore(pfr100, "DettagliFreniAsse_1/Irreg%MaxSx"), "0");
    EXPECT_EQ(valore(pfr100, "DettagliFrenoStazionamentoAsse_2/SforzoStaz"), "260");

    ASSERT_TRUE(s.SALVA_FILE_PES(d));
    const QStringList pes = comeLoader(d + "/REFERTO.PES");
    EXPECT_EQ(pes, comePython(d + "/REFERTO.PES"));
    // The weighing file adds the static loads, 14000 in all, while layout 200 above adds the
    // dynamic ones, 13600. The different sums show which pair of loads a file was built from. The
    // parking record adds nothing to either.
    EXPECT_EQ(valore(pes, "PesaVeicolo/PesoStatico"), QString::number(4100 + 4000 + 2900 + 3000));
}

// The forces stay where the fixture put them, 1700 in record 2 and 1100 in record 3, and just the
// parking flag moves. Which number turns up under which section therefore tells which record the
// writer read.
TEST(ScrittorePiastre, ParkingOnTheFirstAxle)
{
    // Layout 100 and the weighing file walk service 1, parking 1, service 2; layout 200
    // without single-axle or wheel-by-wheel mode reads axle 2's service from record 2.
    Piastre t;
    TPROGRAMMA& p = *t.programma;
    p.VEICOLOINESAME.FRENOSTAZ = "1";
    (*t.risultati)[3].STAZIONAMENTO = false;
    (*t.risultati)[2].STAZIONAMENTO = true;
    const QString d = testutil::freshDir("piastre_staz1");
    auto s = t.scrittorePiastre();
    ASSERT_TRUE(s.SALVA_FILE_PFR(d));
    QStringList f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_2/ForzaFrenanteSx"), "1100");
    EXPECT_EQ(valore(f, "DettagliFrenoStazionamentoAsse_1/ForzaFrenanteSx"), "1700");
    ASSERT_TRUE(s.SALVA_FILE_PES(d));
    f = comeLoader(d + "/REFERTO.PES");
    // Axle 2's loads come from record 3 here, 2950 and 3050, which makes 14100. Taking record 2 by
    // mistake would give the 14000 of the rear-axle case.
    EXPECT_EQ(valore(f, "PesaVeicolo/PesoStatico"), QString::number(4100 + 4000 + 2950 + 3050));
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    f = comeLoader(d + "/REFERTO.PFR");
    // The same records as above with the opposite reading: 1700 is now axle 2's service force and
    // 1100 the parking force of axle 1.
    EXPECT_EQ(valore(f, "DettagliFreniAsse_2/ForzaFrenanteSx"), "1700");
    EXPECT_EQ(valore(f, "DettagliFrenoStazionamentoAsse_1/ForzaFrenanteSx"), "1100");
    // With single-axle mode the parking record of axle 1 is record 2.
    p.MONOASSE = true;
    // The writer was built before MONOASSE was set, so this save also shows that the mode is
    // looked up when saving and not fixed at construction.
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_2/ForzaFrenanteSx"), "1100");
    EXPECT_EQ(valore(f, "DettagliFrenoStazionamentoAsse_1/ForzaFrenanteSx"), "1700");
}

// The multi-plate truck bench lays its records out axle by axle, each parking record after
// its axle's service one: a three-axle truck with parking on axles 2 and 3 has service 1,
// service 2, parking 2, service 3, parking 3, and layout 200 reads each axle from its own
// records (not the car layout's records 1 and 2 and parking 3 or 4).
TEST(ScrittorePiastre, MultiPlateTruckRecordsAxleByAxle)
{
    Piastre t;
    TPROGRAMMA& p = *t.programma;
    VEICOLO& v = p.VEICOLOINESAME;
    v.CATEGORIA = "AUTOCARRO";
    v.CATEGORIAINT = "N3";
    v.TIPOVEICOLO = "PESANTE";
    v.NUMASSI = 3;
    v.FRENOSTAZ = "23";
    p.TIPOIMPIANTO = "AUTOCARRO";
    p.impiantoMultivuvived = true;
    p.STAZIONAMENTO = true;
    // Entry 0 is a filler, so that freni[k] is the force of record k, counted from 1. The five
    // forces all differ, and each one found in the file points to a single record.
    const int freni[] = {0, 21000, 26000, 14000, 25500, 14500};
    for (int k = 1; k <= 5; ++k) {
        TRISULTATIASSE& r = (*t.risultati)[k];
        r.FRENOSX = freni[k];
        // The left load carries its record number in the last digit: 30004 in the file can have
        // come from record 4 alone.
        r.PESODINSX = 30000 + k;
        r.STAZIONAMENTO = k == 3 || k == 5;
    }
    const QString d = testutil::freshDir("piastre_multipiastra");
    auto s = t.scrittorePiastre();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    const QStringList f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/ForzaFrenanteSx"), "21000");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_2/ForzaFrenanteSx"), "26000");
    // Axle 3's service record is number 4, because the parking record of axle 2 sits in place 3.
    // Counting service axles alone would land on record 3 and give 14000.
    EXPECT_EQ(valore(f, "DettagliFreniAsse_3/ForzaFrenanteSx"), "25500");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_3/PesoStaticoSx"), "30004");
    EXPECT_EQ(valore(f, "DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx"), "14000");
    EXPECT_EQ(valore(f, "DettagliFrenoStazionamentoAsse_3/ForzaFrenanteSx"), "14500");
    // The weighing total takes the service records only.
    EXPECT_EQ(valore(f, "ProvaFreni/PesoStatico").toLongLong(),
              30001 + 30002 + 30004 + (*t.risultati)[1].PESODINDX + (*t.risultati)[2].PESODINDX + (*t.risultati)[4].PESODINDX);
}

TEST(ScrittorePiastre, MotorcyclesAndTrucks)
{
    Piastre t;
    TPROGRAMMA& p = *t.programma;
    VEICOLO& v = p.VEICOLOINESAME;
    v.CATEGORIA = "MOTO";
    v.CATEGORIAINT = "L3e";
    v.NRUOTE = 2;
    v.FRENOSTAZ = "";
    (*t.risultati)[1].PESODINSX = 80;   // the wheel is on the right plate
    const QString d = testutil::freshDir("piastre_moto");
    auto s = t.scrittorePiastre();
    ASSERT_TRUE(s.SALVA_FILE_PFR(d));
    QStringList f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/ForzaParRuotaSingola"), "0");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/ForzaFrenanteRuotaSingola"), "2500");
    // For a two-wheeler the left, right and imbalance keys stay in the file without a value, while
    // FrenoSoccorso is left out altogether. That is why these are checked with valore and that one
    // with presente.
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/ForzaFrenanteSx"), "");
    // The key has a single m in this section and a double one in layout 200's parking section,
    // checked in ErrorCodeAndMissingEffort. A key typed the other way would read as "<assente>".
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/Dissimetria%Dinamica"), "");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/Irreg%MaxRuotaSingola"), "0");
    EXPECT_FALSE(presente(f, "DettagliFreniAsse_1/FrenoSoccorso"));
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/ForzaFrenanteSx"), "");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/ForzaFrenanteRuotaSingola"), "2500");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_1/PesoStaticoRuotaSingola"), "4000");

    // The truck keys: a truck always, a car only with the marker, a motorcycle never.
    struct Caso {
        const char* categoria;
        bool marker;
        bool chiavi;
    } casi[] = {{"AUTOCARRO", false, true}, {"AUTO", false, false}, {"AUTO", true, true}, {"MOTO", true, false}};
    // Each row starts from a new fixture, since the one above has already been turned into a
    // motorcycle. The folder is shared, so a row must read its file before the next one saves.
    // P1Linea is the one key looked for, as a sample of the truck keys.
    for (const Caso& c : casi) {
        Piastre u;
        u.programma->VEICOLOINESAME.CATEGORIA = c.categoria;
        u.dati.MAREVOLT = c.marker;
        auto w = u.scrittorePiastre();
        ASSERT_TRUE(w.SALVA_FILE_PFR(d));
        EXPECT_EQ(presente(comeLoader(d + "/REFERTO.PFR"), "DettagliFreniAsse_1/P1Linea"), c.chiavi)
            << c.categoria << c.marker;
    }
}

// The parking imbalance threshold: layout 100 lists it for every vehicle, empty for a
// two-wheeler; layout 200 leaves it empty for the whole two-wheeler family, its subclasses
// ("L3e-A1") included, while the service threshold goes by the class as written.
TEST(ScrittorePiastre, ParkingImbalanceThresholdOfTwoWheelers)
{
    struct Caso {
        const char* categoria;
        const char* classe;
        int ruote;
        // The expected texts of the parking threshold in layouts 100 and 200, then of the service
        // threshold in layout 200. The L5e row shows that category MOTO does not empty them by
        // itself: with three wheels all three stay 30.
        const char* staz100, *staz200, *servizio200;
    } casi[] = {
        {"MOTO", "L3e", 2, "", "", ""},
        {"MOTO", "L3e-A1", 2, "", "", "30"},
        {"MOTO", "L5e", 3, "30", "30", "30"},
        {"AUTO", "M1", 4, "30", "30", "30"},
    };
    const QString d = testutil::freshDir("piastre_sogliastaz");
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.classe);
        Piastre t;
        VEICOLO& v = t.programma->VEICOLOINESAME;
        v.CATEGORIA = c.categoria;
        v.CATEGORIAINT = c.classe;
        v.NRUOTE = static_cast<quint8>(c.ruote);
        auto s = t.scrittorePiastre();
        ASSERT_TRUE(s.SALVA_FILE_PFR(d));
        const QStringList f = comeLoader(d + "/REFERTO.PFR");
        EXPECT_EQ(valore(f, "ProvaFreni/Soglia%DissFrenoStaz"), c.staz100);
        // In its place among the thresholds.
        EXPECT_EQ(f.indexOf(QRegularExpression("^ProvaFreni/Soglia%DissFrenoStaz=.*")),
                  f.indexOf(QRegularExpression("^ProvaFreni/Soglia%EffFrenoStaz=.*")) + 1);
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
        const QStringList g = comeLoader(d + "/REFERTO.PFR");
        EXPECT_EQ(valore(g, "ProvaFreni/Soglia%DissFrenoStaz"), c.staz200);
        EXPECT_EQ(valore(g, "ProvaFreni/Soglia%DissServizio"), c.servizio200);
    }
}

// Without the parking test (STAZIONAMENTO off) the records hold the axles one after the
// other, whatever axle the parking brake is on: every file reads axle 2 from record 2, no
// parking section is written, and the weighing total is the sum of the axles written.
TEST(ScrittorePiastre, WithoutTheParkingTestEveryAxleReadsItsOwnRecord)
{
    Piastre t;
    TPROGRAMMA& p = *t.programma;
    // The vehicle still names a parking axle, and just the switched-off test says that no parking
    // record exists. With the test on, this same axle would send layout 100 to record 3 for axle
    // 2, and record 3 is cleared below.
    p.VEICOLOINESAME.FRENOSTAZ = "1";
    p.STAZIONAMENTO = false;
    (*t.risultati)[3] = TRISULTATIASSE{};
    const QString d = testutil::freshDir("piastre_senzastaz");
    auto s = t.scrittorePiastre();
    const int frenoAsse2 = (*t.risultati)[2].FRENOSX;
    ASSERT_TRUE(s.SALVA_FILE_PFR(d));
    QStringList f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_2/ForzaFrenanteSx"), QString::number(frenoAsse2));
    EXPECT_FALSE(presente(f, "DettagliFrenoStazionamentoAsse_1/ForzaFrenanteSx"));
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "DettagliFreniAsse_2/ForzaFrenanteSx"), QString::number(frenoAsse2));
    EXPECT_FALSE(presente(f, "DettagliFrenoStazionamentoAsse_1/ForzaFrenanteSx"));
    ASSERT_TRUE(s.SALVA_FILE_PES(d));
    f = comeLoader(d + "/REFERTO.PES");
    const int asse1 = valore(f, "PesoAsse_1/PesoStaticoAsse").toInt(), asse2 = valore(f, "PesoAsse_2/PesoStaticoAsse").toInt();
    EXPECT_EQ(asse2, (*t.risultati)[2].PESOSX + (*t.risultati)[2].PESODX);
    // Guards the comparison above against passing on nothing: toInt turns "<assente>" or an empty
    // value into 0, which would equal a record without loads.
    EXPECT_GT(asse2, 0);
    // Both terms were read back from this same file, so the total has to agree with the axle
    // sections as written.
    EXPECT_EQ(valore(f, "PesaVeicolo/PesoStatico"), QString::number(asse1 + asse2));
}

TEST(ScrittorePiastre, InstrumentIdentity)
{
    // Layout 100 names the instrument after the vehicle: a K2261 RM becomes K1253 RM for the
    // motorcycle, K2253 RM for the car and goes unnamed for the truck. Layout 200 keeps the
    // configured name except for K2240 RM7, which becomes K2240 LD with four wheels and K2240 RM
    // with three, and stays as it is with two.
    struct Caso {
        const char* tipopfr;
        const char* serie;
        const char* categoria;
        int ruote;
        const char* tipo100;   // nullptr: not written
        const char* tipo200;
    } casi[] = {
        {"K2261 RM", "97402", "AUTOCARRO", 4, nullptr, "K2261 RM"},
        {"K2261 RM", "97402", "MOTO", 2, "K1253 RM", "K2261 RM"},
        {"K2261 RM", "97402", "AUTO", 4, "K2253 RM", "K2261 RM"},
        {"K2253 RMZ", "68915", "AUTO", 4, "K2253 RM", "K2253 RMZ"},
        {"K2247 X", "1", "AUTO", 4, "K2247 RM", "K2247 X"},
        {"K2240 RM7", "1", "AUTO", 4, "K2240 RM7", "K2240 LD"},
        {"K2240 RM7", "1", "MOTO", 3, "K2240 RM7", "K2240 RM"},
        {"K2240 RM7", "1", "MOTO", 2, "K2240 RM7", "K2240 RM7"},
    };
    const QString d = testutil::freshDir("piastre_identita");
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.tipopfr) + " " + c.categoria);
        Piastre t;
        t.dati.TIPOPFR = c.tipopfr;
        // With no print model set, the expected names follow from TIPOPFR and the vehicle alone.
        t.dati.MODELLOSTAMPA = std::nullopt;
        t.dati.NUMSERIE = c.serie;
        // Each approval number has its own text, so the file shows which one was picked; OM1234 is
        // already in the fixture's data.
        t.dati.OMOLOGAZIONE2R = "OM2R";
        t.dati.OMOLOGAZIONE34R = "OM34";
        VEICOLO& v = t.programma->VEICOLOINESAME;
        v.CATEGORIA = c.categoria;
        v.NRUOTE = static_cast<quint8>(c.ruote);
        auto s = t.scrittorePiastre();
        ASSERT_TRUE(s.SALVA_FILE_PFR(d));
        const QStringList f = comeLoader(d + "/REFERTO.PFR");
        // A null tipo100 is turned into valore's marker for a missing key, so the truck row
        // requires that Tipo is not written at all; an empty Tipo would fail.
        EXPECT_EQ(valore(f, "ProvaFreni/Tipo"), c.tipo100 ? QString(c.tipo100) : QString("<assente>"));
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
        const QStringList g = comeLoader(d + "/REFERTO.PFR");
        EXPECT_EQ(valore(g, "ProvaFreni/Tipo"), c.tipo200);
        // For this instrument the approval number goes with the name written: K2240 LD takes
        // OM1234, K2240 RM takes OM34 and K2240 RM7 takes OM2R. The other instruments list all
        // three, joined by dashes.
        if (QString(c.tipopfr) == "K2240 RM7") {
            EXPECT_EQ(valore(g, "ProvaFreni/NumOmologa"),
                      QString(c.tipo200) == "K2240 LD" ? "OM1234" : QString(c.tipo200) == "K2240 RM" ? "OM34" : "OM2R");
        } else {
            EXPECT_EQ(valore(g, "ProvaFreni/NumOmologa"), "OM1234-OM2R-OM34");
        }
    }
}

// A service record with no command effort puts a message of its own in CodErrore. The effort is
// still 0 in the second half, so finding "E01" there shows that a code already set takes
// precedence over that message.
TEST(ScrittorePiastre, ErrorCodeAndMissingEffort)
{
    Piastre t;
    const QString d = testutil::freshDir("piastre_errore");
    (*t.risultati)[1].PED1 = 0;
    {
        auto s = t.scrittorePiastre();
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
        EXPECT_EQ(valore(comeLoader(d + "/REFERTO.PFR"), "ProvaFreni/CodErrore"), "Sforzo comando non rilevato");
    }
    t.dati.codiceErrore = "E01";
    auto s = t.scrittorePiastre();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    const QStringList f = comeLoader(d + "/REFERTO.PFR");
    EXPECT_EQ(valore(f, "ProvaFreni/CodErrore"), "E01");
    EXPECT_EQ(valore(f, "DettagliFrenoStazionamentoAsse_2/Dissimmetria%Dinamica"), "0");
    EXPECT_EQ(valore(f, "DettagliFrenoStazionamentoAsse_2/EsitoDissimmetria%Dinamica"), "I");
}

TEST(ScrittorePiastre, UntestedElectricParkingBrakeGetsItsNote)
{
    // The automatic note needs three things together: an electric parking brake, no parking axle
    // and an empty operator's note. The first row has all three and each later row takes one away.
    struct Caso {
        const char* nome;
        const char* azionamento;
        const char* frenoStaz;
        const char* nota;
        const char* attesa;
    };
    const Caso casi[] = {
        {"electric, no parking axle, empty note", "ELETTRICO", "", "", "Freno Stazionamento non eseguito"},
        {"electric, no parking axle, operator's note kept", "ELETTRICO", "", "guasto", "guasto"},
        {"electric, tested on axle 2", "ELETTRICO", "2", "", ""},
        {"lever, no parking axle", "LEVA", "", "", ""},
    };
    for (const auto& c : casi) {
        Piastre t;
        t.programma->VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = c.azionamento;
        t.programma->VEICOLOINESAME.FRENOSTAZ = c.frenoStaz;
        // The parking test is on exactly when an axle is named, and without one the flag the
        // fixture put on record 3 is removed too, so that state, vehicle and records agree.
        t.programma->STAZIONAMENTO = !QString(c.frenoStaz).isEmpty();
        t.programma->NOTAOPERATORE = c.nota;
        if (QString(c.frenoStaz).isEmpty())
            (*t.risultati)[3].STAZIONAMENTO = false;
        const QString d = testutil::freshDir("piastre_nota");
        auto s = t.scrittorePiastre();
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(d)) << c.nome;
        const QString nota = valore(comeLoader(d + "/REFERTO.PFR"), "ProvaFreni/Note");
        // A missing Note key is taken as an empty note, so the rows that expect none accept either
        // form.
        EXPECT_EQ(nota == "<assente>" ? QString() : nota, QString(c.attesa)) << c.nome;
    }
}

TEST(ScrittorePiastre, RefusedNamesWriteAndDeleteNothing)
{
    struct Caso {
        const char* targa;
        const char* protocollo;
        const char* frenostaz;
    } casi[] = {{"../x", "PR1", "2"}, {"AB123CD", "PR/1", "2"}, {"AB123CD", "PR1", "x"}, {"AB123CD", "PR1", "22"}};
    // Each row has a single bad value: a plate that climbs out of the folder, a protocol with a
    // slash, a parking axle that is not a number, and the same axle given twice.
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.targa) + " " + c.protocollo + " " + c.frenostaz);
        Piastre t;
        TPROGRAMMA& p = *t.programma;
        const QString d = testutil::freshDir("piastre_rifiuti");
        const QString in = testutil::freshDir("piastre_rifiuti_in");
        const QString out = testutil::freshDir("piastre_rifiuti_out");
        p.MCTC_DIR_IN_PFR = in;
        p.MCTC_DIR_OUT_PFR = out;
        testutil::writeFile(in + "/PR1.ACC", "a");
        testutil::writeFile(in + "/PR1.AC2", "b");
        // A PR1.PFR in the output folder marks the booking as delivered, the state in which a
        // successful save deletes the .ACC and .AC2 files. Both must still be there afterwards, so
        // a refused save may not get as far as that cleanup.
        testutil::writeFile(out + "/PR1.PFR", "c");
        // The old report has to survive with its content, which means the names are checked before
        // the file is opened for writing.
        testutil::writeFile(d + "/REFERTO.PFR", "vecchio");
        p.VEICOLOINESAME.TARGA = c.targa;
        p.PROTOCOLLO = c.protocollo;
        p.VEICOLOINESAME.FRENOSTAZ = c.frenostaz;
        auto piastre = t.scrittorePiastre();
        // Through the base reference the calls reach the plate writer's own versions only if the
        // save methods are virtual.
        TSCRITTOREREFERTI& s = piastre;   // as the delivery holds it
        EXPECT_FALSE(s.SALVA_FILE_PFR_200(d));
        EXPECT_FALSE(s.SALVA_FILE_PFR(d));
        EXPECT_FALSE(s.SALVA_FILE_PES(d));
        EXPECT_FALSE(s.errore().isEmpty());   // the delivery says why
        EXPECT_EQ(testutil::readFile(d + "/REFERTO.PFR"), "vecchio");
        EXPECT_FALSE(QFile::exists(d + "/REFERTO.PES"));
        EXPECT_TRUE(QFile::exists(in + "/PR1.ACC"));
        EXPECT_TRUE(QFile::exists(in + "/PR1.AC2"));
        QString errore;
        // The archive depends on the plate alone: the rows with a bad protocol or axle still
        // archive AB123CD, and just "../x" is refused. An empty graph store with one axle
        // requested is no reason to refuse either.
        EXPECT_EQ(ARCHIVIA_REVISIONE(d, c.targa, {}, 1, &errore), QString(c.targa) != "../x");
    }
}

TEST(ScrittorePiastre, DeliveredBookingIsCleanedUp)
{
    Piastre t;
    TPROGRAMMA& p = *t.programma;
    const QString d = testutil::freshDir("piastre_consegna");
    p.MCTC_DIR_IN_PFR = testutil::freshDir("piastre_consegna_in");
    p.MCTC_DIR_OUT_PFR = testutil::freshDir("piastre_consegna_out");
    p.PROTOCOLLO = "PR1";
    testutil::writeFile(p.MCTC_DIR_IN_PFR + "/PR1.ACC", "a");
    testutil::writeFile(p.MCTC_DIR_IN_PFR + "/PR1.AC2", "b");
    auto s = t.scrittorePiastre();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));   // not delivered yet: kept
    EXPECT_TRUE(QFile::exists(p.MCTC_DIR_IN_PFR + "/PR1.ACC"));
    // The cleanup is not triggered by the delivery itself: it happens at the next save, once a
    // .PFR with the protocol's name is found in the output folder.
    testutil::writeFile(p.MCTC_DIR_OUT_PFR + "/PR1.PFR", "c");
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    EXPECT_FALSE(QFile::exists(p.MCTC_DIR_IN_PFR + "/PR1.ACC"));
    EXPECT_FALSE(QFile::exists(p.MCTC_DIR_IN_PFR + "/PR1.AC2"));
}

TEST(ScrittorePiastre, RevisionArchive)
{
    const QString d = testutil::freshDir("piastre_bkt");
    // Blocks count from 0 and axles from 1 in the archive, so g[0] is axle 1. The values set below
    // mark the corners of what is archived: channels 1 to 19 and columns 1 to 499.
    TDATIGRAFICIASSE g(2);
    g[0].tempo[1] = 10;
    g[0].valori[1][1] = 7;
    g[0].valori[19][499] = -3;
    g[0].valori[0][1] = 999;    // channel 0 is not archived
    ASSERT_TRUE(ARCHIVIA_REVISIONE(d, "AB123CD", g, 2));
    const QByteArray b = testutil::readFile(d + "/ARCHIVIO/AB123CD.bkt");
    const QList<QByteArray> righe = b.split('\n');
    // An axle takes 501 lines: a heading, one line for each of the columns 1 to 499, and a closing
    // line. The split below is on the line feed, which is why the expected lines keep their
    // carriage return.
    EXPECT_EQ(b.count("\r\n"), 2 * 501);
    // Equal counts mean that no line ends in a bare line feed.
    EXPECT_EQ(b.count('\n'), b.count("\r\n"));
    EXPECT_EQ(righe[0], "{INIZIO GRAFICO ASSE 1}\r");
    EXPECT_EQ(righe[1], "1:10|7|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|\r");
    // One bar follows the time and one follows each of the 19 channels, which makes 20.
    EXPECT_EQ(righe[499].count('|'), 20);
    EXPECT_TRUE(righe[499].endsWith("|-3|\r"));
    EXPECT_EQ(righe[500], "{FINE GRAFICO ASSE 1}\r");
    EXPECT_EQ(righe[501], "{INIZIO GRAFICO ASSE 2}\r");
    // Rewritten on every call.
    ASSERT_TRUE(ARCHIVIA_REVISIONE(d, "AB123CD", g, 1));
    // Appending to the first archive would leave 1002 + 501 = 1503 lines.
    EXPECT_EQ(testutil::readFile(d + "/ARCHIVIO/AB123CD.bkt").count("\r\n"), 501);
}

TEST(ScrittorePiastre, SignedCarFilePassesTheFormalCheck)
{
    // The clock is fixed before anything is built and stays in force for the whole test. The times
    // have to follow one another: records from 9:40 to 9:45, end of measurement at 9:49, now 9:50,
    // with the expiry date still ahead.
    platform::ManualClock orologio(QDateTime(QDate(2026, 3, 31), QTime(9, 50, 0)));
    platform::ScopedClock usa(orologio);
    const QString kDati = QStringLiteral(TARVISK_TEST_DATA "/verifica");
    const QString numero = QStringLiteral("P0000001");
    const QString cartella = testutil::freshDir("piastre_verifica");
    ASSERT_TRUE(dativerifica::costruisci(cartella, kDati));
    // The function is given the booking's lines and returns what takes their place. The
    // ImpFrenanteStaz branch returns two lines in one, so that an ImpFrenanteServ line follows it.
    const QString ac2 = dativerifica::prenotazione(kDati, "auto.AC2", cartella, numero, [](const QByteArray& r) {
        if (r.startsWith("AzionamentoFrenoStazionamento="))
            return QByteArray("AzionamentoFrenoStazionamento=MANO");
        if (r.startsWith("ImpFrenanteServ="))
            return QByteArray("ImpFrenanteServ=IDRAULICO");
        if (r.startsWith("ImpFrenanteStaz="))
            return r + "\nImpFrenanteServ=IDRAULICO";
        return r;
    });
    ASSERT_FALSE(ac2.isEmpty());
    Piastre t;
    TPROGRAMMA& p = *t.programma;
    VEICOLO& v = p.VEICOLOINESAME;
    // Clears the fixture's vehicle first, so that what the file says comes from the booking or
    // from the assignments below. Those must come after the loading, or it could overwrite them.
    v = VEICOLO{};
    PRELIEVO_DATI_VEICOLO(ac2, v);
    v.NOMEFILE = numero;
    v.OPERATORE = "ROSSI";
    v.CATEGORIA = "AUTO";
    v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
    v.IMPIANTOFRENOSTAZIONAMENTO = "MECCANICO";
    v.FRENOSOCCORSO = "NESSUNO";
    p.PROTOCOLLO = numero;
    p.STAZIONAMENTO = true;
    p.SOGLIAASSEPOSTERIORE = 30;
    p.SOGLIAFORZALEVA = 400;
    t.dati.OMOLOGAZIONE = "OM0001";
    t.dati.DATASCADENZA = QDate(2026, 12, 31);
    t.dati.finemisura = QTime(9, 49, 0);
    // Times are stored as fractions of a day: 9:40 is 34800 / 86400, about 0.4028, and 9:45 is
    // 35100 / 86400, about 0.4063. The loop covers the two service records and the parking one.
    for (int k = 1; k <= 3; ++k) {
        (*t.risultati)[k].INIZIOMISURA = (9 * 3600 + 40 * 60) / 86400.0;
        (*t.risultati)[k].FINEMISURA = (9 * 3600 + 45 * 60) / 86400.0;
    }
    // The records are laid out for parking on axle 2. If the booking gave another axle, the check
    // further down would fail for a reason unrelated to the writer, so the test stops here.
    ASSERT_EQ(v.FRENOSTAZ, "2");
    auto s = t.scrittorePiastre();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(cartella));
    const QString path = cartella + "/" + numero + ".PFR";
    // The report takes the booking number as its name before it is signed, so the signature is put
    // on the very file that the check opens.
    ASSERT_TRUE(QFile::rename(cartella + "/REFERTO.PFR", path));
    ASSERT_TRUE(FIRMA_FILE(path, firmatest::chiave().xml, "00001", "01012026", "3", t.dati.OMOLOGAZIONE));
    CONTESTO_VERIFICA contesto;
    contesto.CARTELLALAVORO = cartella;
    QString errori;
    bool visuale = false;
    EXPECT_TRUE(VERIFICA_FILE(contesto, v, path, visuale, errori));
    EXPECT_TRUE(errori.isEmpty()) << errori.toStdString() << "\n" << testutil::readFile(path).toStdString();
}

// A truck's layout 100 judges its service and secondary efficiencies as its summary does:
// the extrapolated values join the verdict only on air brakes with extrapolated forces and
// a measured line pressure (the summary shows no extrapolated line for a hydraulic or mixed
// system, nor without a line pressure).
TEST(ScrittorePiastre, Layout100JudgesATruckAsItsSummary)
{
    // The measured efficiency of 60 passes in every row, so the verdict turns on the extrapolated
    // one. Just the pneumatic row with 0 extrapolated and 650 of pressure gets "I"; raising the
    // value to 55, or dropping the pressure to 0, brings back "R".
    struct Caso {
        const char* impianto;
        int estrapolata;
        double pressione;
        const char* esito;
    };
    for (const Caso& c : {Caso{"IDRAULICO", 0, 650, "R"}, Caso{"MISTO", 0, 650, "R"}, Caso{"PNEUMATICO", 0, 650, "I"},
                          Caso{"PNEUMATICO", 55, 650, "R"}, Caso{"PNEUMATICO", 0, 0, "R"}}) {
        SCOPED_TRACE(std::string(c.impianto) + " " + std::to_string(c.estrapolata) + " " + std::to_string(c.pressione));
        Piastre t;
        (*t.risultati)[1].PRESSIONEMASSIMA = c.pressione;
        TPROGRAMMA& p = *t.programma;
        p.VEICOLOINESAME.CATEGORIA = "AUTOCARRO";
        p.VEICOLOINESAME.TIPOVEICOLO = "PESANTE";
        p.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = c.impianto;
        p.TIPOIMPIANTO = "AUTOCARRO";
        // The flag is on in every row, so the hydraulic and mixed rows show that it does not bring
        // in the extrapolated value by itself.
        p.FLAG_FORZE_ESTRAPOLATE = true;
        p.EFFTOTSERVIZIO = 60;
        p.EFFTOTSERVIZIOESTRAPOLATE = c.estrapolata;
        const QString d = testutil::freshDir("piastre_estrapolate");
        auto s = t.scrittorePiastre();
        ASSERT_TRUE(s.SALVA_FILE_PFR(d));
        EXPECT_EQ(valore(comePython(d + "/REFERTO.PFR"), "ProvaFreni/EsitoEffFrenoServizio"), c.esito);
    }
}

// A heavy truck's parking section of layout 200 carries the extrapolated forces and the line
// pressure of the axle's service braking (only a service run is extrapolated), not the zeros
// of its parking record.
TEST(ScrittorePiastre, TheParkingSectionOfAHeavyTruckTakesItsAxlesServiceExtrapolation)
{
    Piastre t;
    TPROGRAMMA& p = *t.programma;
    p.VEICOLOINESAME.CATEGORIA = "AUTOCARRO";
    p.VEICOLOINESAME.TIPOVEICOLO = "PESANTE";
    p.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO = "PNEUMATICO";
    p.TIPOIMPIANTO = "AUTOCARRO";
    p.impiantoMultivuvived = true;
    // Service axle 1, service axle 2, parking axle 2.
    TRISULTATIASSETOTALE& r = *t.risultati;
    r[2].FRENOESTRAPOLATOSX = 15000;
    r[2].FRENOESTRAPOLATODX = 14500;
    r[2].PRESSIONEMASSIMA = 700;
    // The parking record is zeroed on purpose: 15000, 14500 and 700 in the parking section can
    // then have come from service record 2 and not from here.
    r[3].FRENOESTRAPOLATOSX = r[3].FRENOESTRAPOLATODX = r[3].PRESSIONEMASSIMA = 0;
    const QString d = testutil::freshDir("piastre_staz_pesante");
    auto s = t.scrittorePiastre();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(d));
    const QStringList righe = comePython(d + "/REFERTO.PFR");
    // The measured parking force still comes from the parking record itself; just the extrapolated
    // forces and the line pressure are borrowed from the service one.
    EXPECT_EQ(valore(righe, "DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx"), QString::number(r[3].FRENOSX));
    EXPECT_EQ(valore(righe, "DettagliFrenoStazionamentoAsse_2/ForzaSxEstrapolata"), "15000");
    EXPECT_EQ(valore(righe, "DettagliFrenoStazionamentoAsse_2/ForzaDxEstrapolata"), "14500");
    EXPECT_EQ(valore(righe, "DettagliFrenoStazionamentoAsse_2/P1Linea"), "700");
}
