// The result files of the roller test read back with the exchange-file loader and with
// Python's configparser, compared byte for byte with reviewed references, and checked on
// the cases that decide a key: plan mapping of parking steps, missing command force,
// rounding, locale, motorcycles and the alternate source's layouts and checksums.
//
// References: tests/data/rollertest/referti/. To regenerate them on purpose run
//   TARVISK_RIGENERA_REFERTI=1 build/tests/tests_rollertest --gtest_filter='Referti.*Reference*'
// and review the diff before committing.

#include "referti_fixture.h"

#include "platform/clock.h"
#include "platform/inifile.h"
#include "vehicle/nordiva.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <functional>

using referti::Prova;

namespace {

// Opens the file afresh on each call, so a test can rewrite a file and read the new content with
// the same path. A key that is missing comes back as "<assente>", while one written with no value
// comes back as "", and several tests below depend on telling the two apart.
QString valore(const QString& path, const QString& sezione, const QString& chiave, bool* presente = nullptr)
{
    platform::IniFile ini(path);
    if (presente)
        *presente = ini.valueExists(sezione, chiave);
    return ini.readString(sezione, chiave, "<assente>");
}

class Referti : public ::testing::Test {
protected:
    void SetUp() override { dir = testutil::freshDir("referti"); }
    // The clock has to be declared before the ScopedClock built on it: members are constructed in
    // this order and destroyed in reverse, so the scope ends while the clock still exists.
    // GoogleTest makes a new fixture object for each test, so changes to prova don't leak from one
    // test into the next.
    platform::ManualClock orologio;
    platform::ScopedClock usa{orologio};
    QString dir;
    Prova prova;
};

TEST_F(Referti, EveryFileReadsBackAlikeWithTheLoaderAndConfigparser)
{
    ASSERT_TRUE(testutil::haveProgram("python3"));
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    ASSERT_TRUE(s.SALVA_FILE_SOS_200(dir));
    ASSERT_TRUE(s.SALVA_FILE_DER_200(dir));
    // The three brake-report layouts share the name REFERTO.PFR, so two of them go to subfolders;
    // in one folder a later writer would replace the file of an earlier one before it was read.
    QDir().mkpath(dir + "/v100");
    ASSERT_TRUE(s.SALVA_FILE_PFR(dir + "/v100"));
    ASSERT_TRUE(s.SALVA_FILE_PES(dir));
    QDir().mkpath(dir + "/nordiva");
    ASSERT_TRUE(s.SALVA_FILE_PFR_200_NORD_IVA(dir + "/nordiva"));
    for (const QString f : {"REFERTO.PFR", "REFERTO.SOS", "REFERTO.DER", "REFERTO.PES", "v100/REFERTO.PFR",
                            "nordiva/REFERTO.PFR"}) {
        // Both readers return "Section/Key=value" lines in file order, so the equality covers
        // order and values as well as the set of keys. A file that cannot be loaded gives a
        // one-entry list, which the size check rejects.
        const QStringList loader = referti::comeLoader(dir + "/" + f);
        EXPECT_GT(loader.size(), 5) << f.toStdString();
        EXPECT_EQ(referti::comePython(dir + "/" + f), loader) << f.toStdString();
    }
}

TEST_F(Referti, CarFilesMatchTheReviewedReference)
{
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    ASSERT_TRUE(s.SALVA_FILE_PES(dir));
    ASSERT_TRUE(s.SALVA_FILE_SOS_200(dir));
    ASSERT_TRUE(s.SALVA_FILE_DER_200(dir));
    const QString rif = QString(TARVISK_TEST_DATA) + "/rollertest/referti";
    for (const QString f : {"REFERTO.PFR", "REFERTO.PES", "REFERTO.SOS", "REFERTO.DER"}) {
        const QByteArray scritto = testutil::readFile(dir + "/" + f);
        // The reference is replaced before the comparison, so a run with this variable set
        // compares each file with itself. It tests nothing; the check is the diff of the data
        // folder afterwards.
        if (qEnvironmentVariableIsSet("TARVISK_RIGENERA_REFERTI"))
            testutil::writeFile(rif + "/" + f, scritto);
        // Raw bytes are compared, not parsed values, so a change of line end, encoding, key order
        // or number format also fails here.
        EXPECT_EQ(scritto, testutil::readFile(rif + "/" + f)) << f.toStdString();
    }
}

TEST_F(Referti, SameBytesUnderAGermanLocale)
{
    // Fractional values are needed here, because whole numbers would look the same with a decimal
    // comma or a decimal point.
    prova.programma->SOGLIAEFFSOCCORSO = 27.5;
    prova.risultati->operator[](1).PRESSIONEMASSIMA = 812.25;
    prova.programma->VEICOLOINESAME.TIPOVEICOLO = "PESANTE";
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    const QByteArray prima = testutil::readFile(dir + "/REFERTO.PFR");
    // Copied into a std::string because the buffer setlocale returns may be overwritten by the
    // next setlocale call, and the name is needed later to restore the locale.
    const std::string vecchio = std::setlocale(LC_ALL, nullptr);
    const QLocale vecchioQt;
    // Both the C library's locale and Qt's default are switched, as number formatting can follow
    // either one. The machine must have de_DE.UTF-8 installed, otherwise the test stops here.
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    std::setlocale(LC_ALL, vecchio.c_str());
    QLocale::setDefault(vecchioQt);
    EXPECT_EQ(testutil::readFile(dir + "/REFERTO.PFR"), prima);
    EXPECT_TRUE(prima.contains("Soglia%EffSoccorso=27.5\r\n"));
    // 812.25 is exact in binary, so this is a true tie at one decimal: it goes up to 812.3, where
    // rounding half to even would give 812.2.
    EXPECT_TRUE(prima.contains("P1Linea=812.3\r\n"));
}

TEST_F(Referti, NoAxlesGivesOnlyTheHeadSection)
{
    // With no axles the per-axle sections disappear, but the totals are still written as "0" and
    // not left empty, so a reader finds a number in the mass keys.
    prova.programma->VEICOLOINESAME.NUMASSI = 0;
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    ASSERT_TRUE(s.SALVA_FILE_PES(dir));
    EXPECT_EQ(platform::IniFile(dir + "/REFERTO.PFR").sections(), QStringList{"ProvaFreni"});
    EXPECT_EQ(valore(dir + "/REFERTO.PFR", "ProvaFreni", "MassaVeicolo"), "0");
    EXPECT_EQ(valore(dir + "/REFERTO.PFR", "ProvaFreni", "PesoStatico"), "0");
    EXPECT_EQ(platform::IniFile(dir + "/REFERTO.PES").sections(), QStringList{"PesaVeicolo"});
    EXPECT_EQ(valore(dir + "/REFERTO.PES", "PesaVeicolo", "PesoStatico"), "0");
}

TEST_F(Referti, ParkingStepsFollowThePlan)
{
    struct Caso {
        const char* frenostaz;
        int servizio2, staz;        // slots of axle 2's service and of the parking section
        const char* sezioneStaz;
    };
    // The plan places an axle's parking step right after its service step. With "2" the slots are
    // service 1, service 2, parking 2, so axle 2's service is slot 2. With "1" they are service 1,
    // parking 1, service 2, which pushes axle 2's service to slot 3.
    const Caso casi[] = {
        {"2", 2, 3, "DettagliFrenoStazionamentoAsse_2"},
        {"1", 3, 2, "DettagliFrenoStazionamentoAsse_1"},
    };
    for (const Caso& c : casi) {
        prova.programma->VEICOLOINESAME.FRENOSTAZ = c.frenostaz;
        auto s = prova.scrittore();
        EXPECT_EQ(s.slotServizio(2), c.servizio2) << c.frenostaz;
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
        ASSERT_TRUE(s.SALVA_FILE_PFR(dir + "/"));
        ASSERT_TRUE(s.SALVA_FILE_PES(dir));
        const TRISULTATIASSE& r2 = (*prova.risultati)[c.servizio2];
        const TRISULTATIASSE& rs = (*prova.risultati)[c.staz];
        const QString pfr = dir + "/REFERTO.PFR";
        EXPECT_EQ(valore(pfr, "DettagliFreniAsse_2", "ForzaFrenanteSx"), QString::number(r2.FRENOSX)) << c.frenostaz;
        EXPECT_EQ(valore(pfr, c.sezioneStaz, "ForzaFrenanteSx"), QString::number(rs.FRENOSX)) << c.frenostaz;
        EXPECT_EQ(valore(pfr, c.sezioneStaz, "SforzoStaz"), QString::number(rs.PED1)) << c.frenostaz;
        // Layout 100 and the weighing file map the same way.
        const QString pes = dir + "/REFERTO.PES";
        EXPECT_EQ(valore(pes, "PesoAsse_2", "PesoStaticoSx"), QString::number(r2.PESOSX)) << c.frenostaz;
        // The vehicle's weight is the sum of the service steps alone. With "2" that is 4100 + 4000
        // + 2900 + 3000 = 14000; with "1" axle 2 is read from slot 3, giving 8100 + 2950 + 3050 =
        // 14100. Adding the parking step would count an axle twice.
        const int w = (*prova.risultati)[1].PESOSX + (*prova.risultati)[1].PESODX + r2.PESOSX + r2.PESODX;
        EXPECT_EQ(valore(pes, "PesaVeicolo", "PesoStatico"), QString::number(w)) << c.frenostaz;
    }
}

// Layout 100 and the weighing file, read with Python's configparser, on the vehicles that
// decide their keys: the marker file's empty keys, a motorcycle's single wheel, a truck
// judged also by its extrapolated efficiency, a truck whose parking brake was not tested, a
// car without a parking-brake axle (no parking test, whatever the test asked for).
TEST_F(Referti, Layout100AndWeighingFileByVehicle)
{
    ASSERT_TRUE(testutil::haveProgram("python3"));
    // Keys that are written with nothing after the "=". The plain car must lack them, the car with
    // MAREVOLT set must have them, and the first truck case must have them although it leaves
    // MAREVOLT unset.
    const QStringList marcatore = {"ProvaFreni/Soglia%ResistenzaRotolamento=", "ProvaFreni/PressioneRiferimento=",
                                   "ProvaFreni/EsitoResistenzaRotolamento=", "DettagliFreniAsse_1/ForzaSxEstrapolata=",
                                   "DettagliFreniAsse_1/P1Linea=", "DettagliFrenoStazionamentoAsse_2/P2Cilindri="};
    // Cuts each line at its first "=", leaving "Section/Key", so that absence can be checked
    // whatever value the key would have had.
    const auto chiavi = [](const QStringList& righe) {
        QStringList k;
        for (const QString& r : righe)
            k << r.section('=', 0, 0);
        return k;
    };
    struct Caso {
        const char* nome;
        std::function<void(Prova&)> prepara;
        QStringList righe;      // "Section/Key=value" lines the files hold
        QStringList assenti;    // "Section/Key" they do not
    };
    // Expected values come from the steps that Prova fills in. For the plain car, 34.25 is written
    // as 34.3, axle 2 weighs 2900 + 3000 = 5900 and the vehicle 8100 + 5900 = 14000. ForzaParrSx
    // is 0 although slot 1 holds 101; the truck case below gets the 101.
    const Caso casi[] = {
        {"a car without the marker file", [](Prova&) {},
         {"ProvaFreni/EsitoEffFrenoServizio=R", "ProvaFreni/EffFrenoSoccorso=34.3", "ProvaFreni/EsitoEffFrenoSoccorso=R",
          "ProvaFreni/EffFrenoStazionamento=21", "ProvaFreni/EsitoEffFrenoStazionamento=R",
          "DettagliFreniAsse_1/ForzaParrSx=0", "DettagliFreniAsse_1/ForzaFrenanteSx=2600",
          "DettagliFreniAsse_1/SforzoPedale=350", "DettagliFreniAsse_1/FrenoSoccorso=S",
          "DettagliFrenoStazionamentoAsse_2/SforzoStaz=260", "DettagliFrenoStazionamentoAsse_2/FrenoSoccorso=N",
          "PesoAsse_2/PesoStaticoAsse=5900", "PesaVeicolo/PesoStatico=14000"},
         chiavi(marcatore) + QStringList{"PesoAsse_1/PesoDinamicoSx"}},
        {"a car with the marker file", [](Prova& p) { p.dati.MAREVOLT = true; },
         marcatore + QStringList{"PesoAsse_1/PesoDinamicoSx=", "PesoAsse_2/PesoDinamicoAsse="},
         {}},
        {"a motorcycle on the right rollers",
         [](Prova& p) {
             VEICOLO& v = p.programma->VEICOLOINESAME;
             v.CATEGORIA = "MOTO";
             v.NRUOTE = 2;
             v.FRENOSTAZ = "";
             p.programma->STAZIONAMENTO = false;
             p.dati.MAREVOLT = true;   // never for a motorcycle
             TRISULTATIASSE& r1 = (*p.risultati)[1];
             // The more heavily loaded side decides which rollers count as the wheel's. With 80 on
             // the left and 1500 on the right, the right braking force, 2500, becomes
             // ForzaFrenanteRuotaSingola, while PesoDinamicoAsse still adds both sides to 1580.
             r1.PESODINSX = 80;
             r1.PESODINDX = 1500;
         },
         {"DettagliFreniAsse_1/ForzaParRuotaSingola=0", "DettagliFreniAsse_1/ForzaFrenanteRuotaSingola=2500",
          "DettagliFreniAsse_1/Irreg%MaxRuotaSingola=0", "DettagliFreniAsse_1/EsitoDissimetria%Dinamica=R",
          "PesoAsse_1/PesoDinamicoAsse=1580", "ProvaFreni/SogliaForzaLevaServizio=200"},
         {"DettagliFreniAsse_1/ForzaFrenanteSx", "DettagliFreniAsse_1/Dissimetria%Dinamica",
          "DettagliFreniAsse_1/FrenoSoccorso", "ProvaFreni/ImpFrenanteSocc", "ProvaFreni/Soglia%DissFrenoStaz",
          "ProvaFreni/EffFrenoSoccorso", "ProvaFreni/Soglia%ResistenzaRotolamento", "PesoAsse_1/PesoDinamicoSx",
          "DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx"}},
        {"a truck judged also by its extrapolated efficiency",
         [](Prova& p) {
             p.programma->VEICOLOINESAME.CATEGORIA = "AUTOCARRO";
             p.programma->FLAG_FORZE_ESTRAPOLATE = true;
             // The measured efficiency of 68 passes the threshold of 50, but the extrapolated 49
             // does not, so the outcome is "I" while the file still reports 68. Both figures have
             // to reach the threshold.
             p.programma->EFFTOTSERVIZIOESTRAPOLATE = 49;
         },
         marcatore + QStringList{"ProvaFreni/EffFrenoServizio=68", "ProvaFreni/EsitoEffFrenoServizio=I",
                                 "DettagliFreniAsse_1/ForzaParrSx=101", "DettagliFreniAsse_2/ForzaParrDx=112",
                                 "PesoAsse_1/PesoDinamicoAsse=7900", "PesoAsse_2/PesoDinamicoSx=2800"},
         {}},
        {"a truck whose parking brake was not tested",
         [](Prova& p) {
             p.programma->VEICOLOINESAME.CATEGORIA = "AUTOCARRO";
             // FRENOSTAZ still names axle 2, so it is this flag alone that empties the parking
             // results and drops the parking section. The four keys stay in the head section
             // without a value.
             p.programma->STAZIONAMENTO = false;
         },
         {"ProvaFreni/EffFrenoStazionamento=", "ProvaFreni/EsitoEffFrenoStazionamento=",
          "ProvaFreni/EffFrenoStazionamentoComb=", "ProvaFreni/EsitoEffFrenoStazionamentoComb=",
          "ProvaFreni/EsitoEffFrenoServizio=R"},
         {"DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx"}},
        {"a car without a parking-brake axle, the parking test asked for all the same",
         [](Prova& p) {
             p.programma->VEICOLOINESAME.FRENOSTAZ = "";
             p.programma->VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = "NON PRESENTE";
             // The flag asks for a parking test, but an empty FRENOSTAZ gives the plan no axle to
             // run it on. The files must then look as they do for the untested truck: empty result
             // keys and no parking section.
             p.programma->STAZIONAMENTO = true;
         },
         {"ProvaFreni/EffFrenoStazionamento=", "ProvaFreni/EsitoEffFrenoStazionamento=",
          "ProvaFreni/EffFrenoStazionamentoComb=", "ProvaFreni/EsitoEffFrenoStazionamentoComb=",
          "ProvaFreni/EsitoEffFrenoServizio=R"},
         {"DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Each case starts from its own Prova, because the prepara functions change the vehicle,
        // the flags and the results and don't undo it.
        Prova p;
        c.prepara(p);
        const QString cartella = testutil::freshDir("referti100");
        auto s = p.scrittore();
        ASSERT_TRUE(s.SALVA_FILE_PFR(cartella));
        ASSERT_TRUE(s.SALVA_FILE_PES(cartella));
        const QStringList letto = referti::comePython(cartella + "/REFERTO.PFR") + referti::comePython(cartella + "/REFERTO.PES");
        // The list is searched for whole lines, so an expected "ProvaFreni/EffFrenoStazionamento="
        // matches only an empty value and not one followed by a number.
        for (const QString& r : c.righe)
            EXPECT_TRUE(letto.contains(r)) << r.toStdString();
        const QStringList presenti = chiavi(letto);
        for (const QString& k : c.assenti)
            EXPECT_FALSE(presenti.contains(k)) << k.toStdString();
    }
}

TEST_F(Referti, ZeroPedalForceIsAnErrorCode)
{
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    EXPECT_EQ(valore(dir + "/REFERTO.PFR", "ProvaFreni", "CodErrore"), "");
    (*prova.risultati)[2].PED1 = 0;
    // The writer made before the change is used again, so it has to read the results at each write
    // and not keep a copy from its construction. The zero is also still written as "0" in the
    // axle's section; it isn't blanked because of the error.
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    EXPECT_EQ(valore(dir + "/REFERTO.PFR", "ProvaFreni", "CodErrore"), "Sforzo comando non rilevato");
    EXPECT_EQ(valore(dir + "/REFERTO.PFR", "DettagliFreniAsse_2", "SforzoPedale"), "0");
}

// The error a roller test ended with is the file's CodErrore, over a missing command
// force; the parking imbalance measured stays in the file with its verdict.
TEST_F(Referti, TheTestsErrorCodeWinsAndTheParkingImbalanceStays)
{
    const QString errore = QStringLiteral("Errata conduzione della prova freni");
    struct Caso {
        const char* nome;
        bool conErrore;
        int ped1;
        const char* codice;
    } casi[] = {
        {"no error", false, 300, ""},
        {"command force missing", false, 0, "Sforzo comando non rilevato"},
        {"error code", true, 300, "Errata conduzione della prova freni"},
        {"error code and command force missing", true, 0, "Errata conduzione della prova freni"},
    };
    // With FRENOSTAZ "2" this is slot 3. The check that follows guards the write into that slot,
    // since a result of 0 would mean that the plan has no parking step.
    const int stazionamento = prova.scrittore().slotStazionamento(2);
    ASSERT_GT(stazionamento, 0);
    (*prova.risultati)[stazionamento].FRENODISS = 12;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The cases share one prova, so the code is cleared explicitly when a case has none;
        // otherwise the text set by an earlier case would carry over.
        prova.dati.codiceErrore = c.conErrore ? errore : QString();
        (*prova.risultati)[2].PED1 = c.ped1;
        auto s = prova.scrittore();
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
        const QString pfr = dir + "/REFERTO.PFR";
        EXPECT_EQ(valore(pfr, "ProvaFreni", "CodErrore"), QLatin1String(c.codice));
        EXPECT_EQ(valore(pfr, "DettagliFrenoStazionamentoAsse_2", "Dissimmetria%Dinamica"), "12");
        // 12 is within the threshold of 30, so the verdict stays "R" even in the cases where the
        // file carries an error code: the error doesn't blank or overturn the measured imbalance.
        EXPECT_EQ(valore(pfr, "DettagliFrenoStazionamentoAsse_2", "EsitoDissimmetria%Dinamica"), "R");
    }
}

TEST_F(Referti, TowableMassRoundsHalfAwayFromZeroOrStaysEmpty)
{
    // 1499.5 must go up and 1499.4 down, which rules out plain truncation. Zero counts as no
    // value: the key is still written, but with nothing after the "=".
    const std::pair<double, const char*> casi[] = {{1499.5, "1500"}, {1499.4, "1499"}, {0, ""}};
    for (const auto& [portrimo, atteso] : casi) {
        prova.programma->VEICOLOINESAME.PORTRIMO = portrimo;
        auto s = prova.scrittore();
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
        bool presente = false;
        EXPECT_EQ(valore(dir + "/REFERTO.PFR", "ProvaFreni", "MassaRimorchiabile", &presente), atteso);
        EXPECT_TRUE(presente);
    }
}

TEST_F(Referti, ParkingBrakeAbsentKeepsItsKeysEmpty)
{
    // FRENOSTAZ and STAZIONAMENTO keep their values from Prova, which still describe a tested
    // parking brake on axle 2. This field on its own must therefore be enough to empty the six
    // keys.
    prova.programma->VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = "NON PRESENTE";
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    for (const char* k : {"ImpFrenanteStaz", "Soglia%EffFrenoStaz", "SogliaForzaStaz", "PosAssiStaz",
                          "EffFrenoStazionamento", "EsitoEffFrenoStazionamento"}) {
        bool presente = false;
        EXPECT_EQ(valore(dir + "/REFERTO.PFR", "ProvaFreni", k, &presente), "") << k;
        EXPECT_TRUE(presente) << k;
    }
}

TEST_F(Referti, OutcomesComeFromTheNumbers)
{
    // The values sit on the edges of the limits: 49 against a minimum of 50 fails, 16 against a
    // minimum of 16 passes, and an imbalance of 31 against a maximum of 30 fails. Axle 2 keeps its
    // imbalance of 6 and shows that the verdict is given axle by axle.
    prova.programma->EFFTOTSERVIZIO = 49;
    prova.programma->EFFTOTSTAZIONAMENTO = 16;
    (*prova.risultati)[1].FRENODISS = 31;
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    const QString pfr = dir + "/REFERTO.PFR";
    EXPECT_EQ(valore(pfr, "ProvaFreni", "EsitoEffFrenoServizio"), "I");
    EXPECT_EQ(valore(pfr, "ProvaFreni", "EsitoEffFrenoStazionamento"), "R");   // at the threshold
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_1", "EsitoDissimmetria%Dinamica"), "I");
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_2", "EsitoDissimmetria%Dinamica"), "R");
}

// A parking brake that is also the secondary brake is judged on the rollers against the
// secondary threshold of the limits table; the head section's parking threshold is reloaded
// from that table. The layout text is the stored one, whatever the operator's language.
TEST_F(Referti, ParkingAsSecondaryBrakeTakesTheSecondaryThresholds)
{
    struct Caso {
        const char* soccorso;
        const char* sogliaTesta, *esitoStaz, *frenoSoccorsoStaz, *sogliaDissSoccorso;
        int sogliaDopo;
    };
    // Program thresholds 25 (parking) and 30 (secondary); limits table 28 and 8; the
    // parking step's imbalance is 10.
    const Caso casi[] = {
        {"STAZIONAMENTO", "28", "I", "S", "30", 8},
        {"SERVIZIO", "25", "R", "N", "", 28},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.soccorso);
        // Writing the file changes SOGLIADISSFRENOSTAZ in the program itself, so a Prova shared
        // between the cases would start the second one with the threshold left by the first.
        Prova p;
        p.programma->VEICOLOINESAME.FRENOSOCCORSO = c.soccorso;
        p.programma->SOGLIADISSFRENOSTAZ = 25;
        p.dati.LIMITI_SOGLIADISSFRENOSTAZ = 28;
        p.dati.LIMITI_SOGLIADISSSOCCORSO = 8;
        auto s = p.scrittore();
        ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
        const QString pfr = dir + "/REFERTO.PFR";
        EXPECT_EQ(valore(pfr, "ProvaFreni", "Soglia%DissFrenoStaz"), c.sogliaTesta);
        EXPECT_EQ(valore(pfr, "ProvaFreni", "Soglia%DissSoccorso"), c.sogliaDissSoccorso);
        EXPECT_EQ(valore(pfr, "DettagliFrenoStazionamentoAsse_2", "Dissimmetria%Dinamica"), "10");
        EXPECT_EQ(valore(pfr, "DettagliFrenoStazionamentoAsse_2", "EsitoDissimmetria%Dinamica"), c.esitoStaz);
        EXPECT_EQ(valore(pfr, "DettagliFrenoStazionamentoAsse_2", "FrenoSoccorso"), c.frenoSoccorsoStaz);
        // The last parking section's threshold stays for the next writing.
        EXPECT_EQ(p.programma->SOGLIADISSFRENOSTAZ, c.sogliaDopo);
    }
}

TEST_F(Referti, MotorcycleUsesTheLoadedWheel)
{
    VEICOLO& v = prova.programma->VEICOLOINESAME;
    v.CATEGORIA = "MOTO";
    v.CATEGORIAINT = "L3e";
    v.NRUOTE = 2;
    v.FRENOSTAZ = "";
    // With a lever and a pedal on the service brake, the two force readings go to separate keys:
    // PED1 (350) to SforzoLeva and PED2 (175) to SforzoPedale.
    v.FRENOSERVIZIO = "LEVA1_PEDALE1";
    v.IMPIANTOFRENOMOTO = "IC";
    v.DATAPRIMAIMM = QDate(1899, 12, 30).daysTo(QDate(2011, 12, 31));
    TRISULTATIASSE& r1 = (*prova.risultati)[1];
    // 80 on the left against 3900 on the right makes the right side the loaded one, so the
    // single-wheel keys must take FRENODX and PESODINDX.
    r1.PESODINSX = 80;   // the wheel ran on the right rollers
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    const QString pfr = dir + "/REFERTO.PFR";
    // This layout keeps the left-side key of a car and leaves it empty, whereas layout 100 drops
    // it for a motorcycle. The secondary-brake and towing keys checked further down are missing
    // altogether, hence "<assente>" and not "".
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_1", "ForzaFrenanteSx"), "");
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_1", "ForzaFrenanteRuotaSingola"), QString::number(r1.FRENODX));
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_1", "PesoDinamicoRuotaSingola"), QString::number(r1.PESODINDX));
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_1", "SforzoLeva"), QString::number(r1.PED1));
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_1", "SforzoPedale"), QString::number(r1.PED2));
    EXPECT_EQ(valore(pfr, "ProvaFreni", "Soglia%DissServizio"), "");
    EXPECT_EQ(valore(pfr, "ProvaFreni", "EsitoEffFrenoAssePosteriore"), "N");
    EXPECT_EQ(valore(pfr, "ProvaFreni", "FrenoSoccorso"), "<assente>");
    EXPECT_EQ(valore(pfr, "ProvaFreni", "AutorizzatoTraino"), "<assente>");
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_1", "FrenoSoccorso"), "<assente>");
}

TEST_F(Referti, AFailedWriteKeepsThePreviousFile)
{
    auto s = prova.scrittore();
    // A folder that cannot be made: the writers report it.
    testutil::writeFile(dir + "/file", "x");
    // A plain file stands where the folder should be, so no folder can be made under that path.
    // The writers must return false and leave the content of that file alone.
    EXPECT_FALSE(s.SALVA_FILE_PFR_200(dir + "/file"));
    EXPECT_FALSE(s.SALVA_FILE_PES(dir + "/file"));
    EXPECT_FALSE(s.SALVA_FILE_PFR_200_NORD_IVA(dir + "/file"));
    EXPECT_EQ(testutil::readFile(dir + "/file"), "x");
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    const QByteArray prima = testutil::readFile(dir + "/REFERTO.PFR");
    // Without write permission on the folder no file can be created, renamed or removed in it,
    // though an existing writable file could still be opened. The changed efficiency below makes a
    // new report differ from the old one, so a replaced file would show.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    prova.programma->EFFTOTSERVIZIO = 12;
    const bool scritto = s.SALVA_FILE_PFR_200(dir);
    // The permissions go back before anything is checked, because GTEST_SKIP returns at once and
    // would leave the folder read-only.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (scritto)
        GTEST_SKIP() << "the folder stayed writable (running as root)";
    EXPECT_EQ(testutil::readFile(dir + "/REFERTO.PFR"), prima);
}

// The alternate source's checksum, computed here on its own: character code times a
// weight running 1..5 by position.
int crc(const QString& t)
{
    // For "50.5" the sum is 53*1 + 48*2 + 46*3 + 53*4 = 499. The sixth character has weight 1
    // again, and an empty text gives 0.
    int somma = 0;
    for (int i = 0; i < t.size(); ++i)
        somma += t[i].unicode() * (i % 5 + 1);
    return somma;
}

void verificaCrc(const QString& path)
{
    // Requires exactly the two sections, in this order, with the same keys in the same order. The
    // checksum is taken over the value's text as written, so "030" and "30" differ.
    platform::IniFile ini(path);
    EXPECT_EQ(ini.sections(), (QStringList{"MESURES", "CRC"}));
    EXPECT_EQ(ini.keys("MESURES"), ini.keys("CRC"));
    for (const auto& [k, v] : ini.sectionValues("MESURES"))
        EXPECT_EQ(ini.readString("CRC", k), QString::number(crc(v))) << k.toStdString();
}

TEST_F(Referti, AlternateSourceCarLayout)
{
    TRISULTATIASSE& r1 = (*prova.risultati)[1];
    // Both weights are ties once divided by ten: 123.5 goes up to 124 and 124.5 goes down to 124,
    // so halves go to the even number. The total is 2480 / 10 = 248.
    r1.PESODX = 1235;
    r1.PESOSX = 1245;
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200_NORD_IVA(dir));
    const QString f = dir + "/REFERTO.PFR";
    EXPECT_EQ(valore(f, "MESURES", "0420"), "124");
    EXPECT_EQ(valore(f, "MESURES", "0421"), "124");
    EXPECT_EQ(valore(f, "MESURES", "0422"), "248");
    // One text without separators: the brand, the type RB4000, the serial number 0042 and the
    // ending ".F".
    EXPECT_EQ(valore(f, "MESURES", "0320"), "ORVANERB40000042.F");
    EXPECT_EQ(valore(f, "MESURES", "0427"), "13122026050503");
    // The checksum of "1" is its character code, 49, times the first weight, 1.
    EXPECT_EQ(valore(f, "CRC", "0436"), "49");
    // Parking on axle 2: r = 2, p = 3.
    EXPECT_EQ(valore(f, "MESURES", "0460"), QString::number((*prova.risultati)[3].FRENOSX / 10));
    EXPECT_EQ(valore(f, "MESURES", "0430"), "260");
    verificaCrc(f);
    // Four-wheel drive removes these four force keys from the file instead of emptying them, and
    // sets three other keys to "1". The same writer picks up the change, so it reads the vehicle
    // at each write.
    prova.programma->VEICOLOINESAME.VEICOLO4WD = true;
    ASSERT_TRUE(s.SALVA_FILE_PFR_200_NORD_IVA(dir));
    for (const char* k : {"0430", "0431", "0438", "0439"})
        EXPECT_EQ(valore(f, "MESURES", k), "<assente>") << k;
    for (const char* k : {"0435", "0443", "0466"})
        EXPECT_EQ(valore(f, "MESURES", k), "1") << k;
}

// The car layout's second-axle and parking keys follow the plan: r the second axle's
// service step, p the parking step of the first axle that has one; no parking test, 0.
TEST_F(Referti, AlternateSourceCarLayoutReadsTheStepsOfThePlan)
{
    struct Caso {
        const char* frenostaz;
        int assi;
        bool stazionamento;
        int r, p;   // slots; 0: none
    };
    // Service and parking steps are numbered in one sequence. For "3" of three axles the slots are
    // service 1, 2, 3 and then parking 3, so p is 4 while r stays 2. In the last case the axle is
    // named but the test is off, so p is 0.
    const Caso casi[] = {
        {"2", 2, true, 2, 3},
        {"1", 2, true, 3, 2},
        {"3", 3, true, 2, 4},
        {"2", 2, false, 2, 0},
    };
    // The forces encode slot and side: slot 3 holds 3010 and 3020, written as 301 and 302 after
    // the division by ten. A wrong value in the file thus shows which slot and side it was read
    // from.
    for (int k = 1; k <= 4; ++k) {
        (*prova.risultati)[k].FRENOSX = 1000 * k + 10;
        (*prova.risultati)[k].FRENODX = 1000 * k + 20;
    }
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.frenostaz) + " of " + std::to_string(c.assi) + (c.stazionamento ? "" : ", untested"));
        prova.programma->VEICOLOINESAME.FRENOSTAZ = c.frenostaz;
        prova.programma->VEICOLOINESAME.NUMASSI = c.assi;
        prova.programma->STAZIONAMENTO = c.stazionamento;
        auto s = prova.scrittore();
        ASSERT_TRUE(s.SALVA_FILE_PFR_200_NORD_IVA(dir));
        const QString f = dir + "/REFERTO.PFR";
        EXPECT_EQ(valore(f, "MESURES", "0438"), QString::number(100 * c.r + 1));
        EXPECT_EQ(valore(f, "MESURES", "0460"), QString::number(c.p ? 100 * c.p + 1 : 0));
        EXPECT_EQ(valore(f, "MESURES", "0464"), QString::number(c.p ? 100 * c.p + 2 : 0));
        verificaCrc(f);
    }
}

TEST_F(Referti, AlternateSourceTruckLayout)
{
    VEICOLO& v = prova.programma->VEICOLOINESAME;
    v.CATEGORIA = "AUTOCARRO";
    v.NUMASSI = 3;
    // Without a parking axle the plan is three service steps, so slot 3, which Prova fills as a
    // parking step, belongs to the third axle here.
    v.FRENOSTAZ = "";
    (*prova.risultati)[1].FRENODISS = 12;
    (*prova.risultati)[2].FRENODISS = 30;
    // passo rewrites the slot's forces, including the parasitic ones, so the 199 has to be set
    // after this call or it would become 113.
    prova.passo(3, 5000, 5100, 2000, 2100, 30, 300);
    (*prova.risultati)[3].FORZAPARASSITADX = 199;
    auto s = prova.scrittore();
    ASSERT_TRUE(s.SALVA_FILE_PFR_200_NORD_IVA_PESANTE(dir));
    const QString f = dir + "/REFERTO.PFR";
    // The largest imbalance is written with three digits and its axle with two. Axles 2 and 3 tie
    // at 30, and the first of them is reported.
    EXPECT_EQ(valore(f, "MESURES", "1005"), "030");
    EXPECT_EQ(valore(f, "MESURES", "1006"), "02");
    // 199 divided by ten is cut to 19, not rounded to 20, unlike the weights of the car layout.
    EXPECT_EQ(valore(f, "MESURES", "1332"), "19");
    EXPECT_EQ(valore(f, "MESURES", "1130"), "");
    EXPECT_EQ(valore(f, "CRC", "1130"), "0");
    verificaCrc(f);
    ASSERT_TRUE(s.SALVA_FILE_SOS_200_NORD_IVA(dir));
    EXPECT_EQ(valore(dir + "/REFERTO.SOS", "MESURES", "0320"), "ORVANESU177.S");
    verificaCrc(dir + "/REFERTO.SOS");
    ASSERT_TRUE(s.SALVA_FILE_DER_200_NORD_IVA(dir));
    EXPECT_EQ(valore(dir + "/REFERTO.DER", "MESURES", "0402"), "-3");
    verificaCrc(dir + "/REFERTO.DER");
}

TEST_F(Referti, ThresholdsGoBackIntoTheVehicleFile)
{
    const QString cg = dir + "/PR000123.CG";
    // The checksums 1 and 2 don't match their values on purpose: finding 499 for 0255 afterwards
    // proves that the checksum was recomputed along with the threshold.
    testutil::writeFile(cg, "[CARTEGRISE]\r\n0100=AB123CD\r\n0255=40\r\n[CRC]\r\n0100=1\r\n0255=2\r\n");
    prova.programma->SOGLIAEFFSOCCORSO = 50.5;
    auto s = prova.scrittore();
    ASSERT_TRUE(s.AGGIORNA_LIMITI_CG(cg));
    EXPECT_EQ(valore(cg, "CARTEGRISE", "0100"), "AB123CD");
    EXPECT_EQ(valore(cg, "CARTEGRISE", "0255"), "50.5");
    EXPECT_EQ(valore(cg, "CRC", "0255"), QString::number(crc("50.5")));
    EXPECT_EQ(valore(cg, "CARTEGRISE", "0256"), "7");
    // An existing key is updated in its place and the missing ones are added after it in number
    // order. That is why 0255 stays second, ahead of 0251, and 0256 comes last.
    EXPECT_EQ(platform::IniFile(cg).keys("CARTEGRISE"),
              (QStringList{"0100", "0255", "0251", "0252", "0253", "0254", "0256"}));
    // No secondary brake: 0255 stays as it was.
    testutil::writeFile(cg, "[CARTEGRISE]\r\n0255=40\r\n");
    prova.programma->VEICOLOINESAME.FRENOSOCCORSO.clear();
    ASSERT_TRUE(s.AGGIORNA_LIMITI_CG(cg));
    EXPECT_EQ(valore(cg, "CARTEGRISE", "0255"), "40");
}

} // namespace

namespace {

// An edition that always writes one brand and reads axle n's service step at 2n - 1.
class ScrittoreEdizione : public TSCRITTOREREFERTI {
public:
    using TSCRITTOREREFERTI::TSCRITTOREREFERTI;
    // Axle 2 is read from slot 3, whereas the base plan without a parking step puts it in slot 2.
    int slotServizio(int n) const override { return 2 * n - 1; }

protected:
    QString marcaPfr200() const override { return "Brenvik s.r.l."; }
};

TEST_F(Referti, AnEditionOverridesBrandAndStepsButNotTheMass)
{
    prova.programma->VEICOLOINESAME.FRENOSTAZ = "";   // base plan: service 1, service 2
    ScrittoreEdizione s(*prova.programma, *prova.risultati, prova.dati);
    ASSERT_TRUE(s.SALVA_FILE_PFR_200(dir));
    const QString pfr = dir + "/REFERTO.PFR";
    EXPECT_EQ(valore(pfr, "ProvaFreni", "Marca"), "Brenvik s.r.l.");
    EXPECT_EQ(valore(pfr, "DettagliFreniAsse_2", "ForzaFrenanteSx"), QString::number((*prova.risultati)[3].FRENOSX));
    const TRISULTATIASSE& a = (*prova.risultati)[1];
    const TRISULTATIASSE& b = (*prova.risultati)[2];
    // The mass still uses the base plan's slots 1 and 2, giving 14000. Had it followed the
    // overridden slotServizio, it would have added slot 3 and come to 14100.
    EXPECT_EQ(valore(pfr, "ProvaFreni", "PesoStatico"), QString::number(a.PESOSX + a.PESODX + b.PESOSX + b.PESODX));
}

} // namespace
