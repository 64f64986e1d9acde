// Exchange, camera, motorcycle and weather folders of the three blocks.
#include "statodb.h"

#include "stato/cartelle.h"

#include <QDir>

namespace {

// Table-driven and step-by-step checks of how a configuration row turns into the folder fields of
// the program state. Each test writes columns with config(), runs one of the three folder routines
// on p, then compares the fields of p and, where a default may be written back, the stored column
// read through conf(). The columns must be written before the routine runs. Since p and the
// database live for a whole test, later runs in a test see what earlier ones left unless it is
// reset.
class Cartelle : public StatoDb {};

enum class Blocco { Avvio, Modello, Configurazione };

void esegui(TPROGRAMMA& p, TDBTable& conf, Blocco b)
{
    switch (b) {
    case Blocco::Avvio: cartelleAvvio(p, conf); break;
    case Blocco::Modello: cartelleApplicaConfigurazione(p, conf); break;
    case Blocco::Configurazione: cartelleConfigurazione(p, conf); break;
    }
}

const char* nome(Blocco b)
{
    switch (b) {
    case Blocco::Avvio: return "avvio";
    case Blocco::Modello: return "modello";
    case Blocco::Configurazione: return "configurazione";
    }
    // Reached only with a value outside the enumerators; it gives every path a valid string.
    return "";
}

} // namespace

TEST_F(Cartelle, LayoutByModeCountryAndBlock)
{
    // Folders as "IN/x" / "OUT/x" ("" = left empty); the camera column before and after.
    struct Caso {
        Blocco blocco;
        const char* modo;
        int paese;
        const char* clkPrima;
        const char* inPfr;
        const char* outPfr;
        const char* inPes;
        const char* outPes;
        const char* clkDopo;
        bool camera;           // the camera step ran: the camera folder is the column's
    };
    // The same mode and country differ by block. With DIR and country 3, Avvio gives IN/CG and
    // still fills the camera column, Modello ignores the country and gives IN/DIR_PFR, and
    // Configurazione gives IN/CG but leaves the camera column empty. Mixed-case modes such as
    // "Rete" show that case does not matter.
    const Caso casi[] = {
        {Blocco::Avvio, "DIR", 0, "", "IN/DIR_PFR", "OUT/DIR_PFR", "IN/DIR_PES", "OUT/DIR_PES", "IN/DIR_WCAM", true},
        {Blocco::Avvio, "dir", 0, "", "IN/DIR_PFR", "OUT/DIR_PFR", "IN/DIR_PES", "OUT/DIR_PES", "IN/DIR_WCAM", true},
        {Blocco::Avvio, "DIR", 3, "", "IN/CG", "OUT/RES", "IN/CG", "OUT/RES", "IN/DIR_WCAM", true},
        {Blocco::Avvio, "RETE", 0, "", "IN/ESITO", "OUT/ESITO", "IN/ESITO", "OUT/ESITO", "OUT/WCAM_1", true},
        {Blocco::Avvio, "Rete", 1, "CAM", "IN/ESITO", "OUT/ESITO", "IN/ESITO", "OUT/ESITO", "CAM", true},
        {Blocco::Avvio, "RETE", 3, "", "IN/CG", "OUT/RES", "IN/CG", "OUT/RES", "", true},
        {Blocco::Avvio, "NORDIVA", 0, "", "", "", "", "", "", true},
        {Blocco::Avvio, "nordiva", 3, "CAM", "IN/CG", "OUT/RES", "IN/CG", "OUT/RES", "CAM", true},
        {Blocco::Avvio, "ALTRO", 0, "", "", "", "", "", "", false},
        {Blocco::Modello, "DIR", 3, "", "IN/DIR_PFR", "OUT/DIR_PFR", "IN/DIR_PES", "OUT/DIR_PES", "IN/DIR_WCAM", true},
        {Blocco::Modello, "rete", 3, "", "IN/ESITO", "OUT/ESITO", "IN/ESITO", "OUT/ESITO", "OUT/WCAM_1", true},
        {Blocco::Modello, "NORDIVA", 3, "CAM", "", "", "", "", "CAM", false},
        {Blocco::Configurazione, "NORDIVA", 0, "", "IN/CG", "OUT/RES", "IN/CG", "OUT/RES", "", true},
        {Blocco::Configurazione, "DIR", 3, "", "IN/CG", "OUT/RES", "IN/CG", "OUT/RES", "", false},
        {Blocco::Configurazione, "DIR", 0, "", "IN/DIR_PFR", "OUT/DIR_PFR", "IN/DIR_PES", "OUT/DIR_PES", "IN/DIR_WCAM", true},
        {Blocco::Configurazione, "RETE", 3, "CAM", "IN/CG", "OUT/RES", "IN/CG", "OUT/RES", "CAM", false},
        {Blocco::Configurazione, "RETE", 2, "", "IN/ESITO", "OUT/ESITO", "IN/ESITO", "OUT/ESITO", "OUT/WCAM_1", true},
    };
    int n = 0;
    for (const Caso& c : casi) {
        // Each case gets its own directory, caso0, caso1 and so on, because the existence checks
        // below would be misled by a camera folder that an earlier case created.
        const QString base = testutil::freshDir(QString("caso%1").arg(n++));
        // An empty entry must stay an empty string; joining it would give base + "/", which is a
        // real folder.
        const auto path = [&base](const char* sub) { return *sub ? base + "/" + sub : QString(); };
        SCOPED_TRACE(std::string(nome(c.blocco)) + " " + c.modo + " " + std::to_string(c.paese));
        // The motorcycle columns are empty so that those folders follow the car ones. DIRMETEO
        // already ends in DIR_MET, a value the direct mode keeps.
        config({{"MODALITAMCTC", c.modo}, {"PAESE", c.paese}, {"INPUTMCTC", base + "/IN"},
                {"OUTPUTMCTC", base + "/OUT"}, {"OUTPUTCLK", path(c.clkPrima)}, {"INPUTMOTO", ""},
                {"OUTPUTMOTO", ""}, {"DIRMETEO", "/meteo/DIR_MET"}});
        // Clears the folders of the previous case, so an expected empty field cannot hold a stale
        // path. It also drops the EXE_DIR and DATA_DIR values set by SetUp.
        p = TPROGRAMMA{};
        esegui(p, configurazione(), c.blocco);
        EXPECT_EQ(p.MCTC_DIR_IN_PFR, path(c.inPfr));
        EXPECT_EQ(p.MCTC_DIR_OUT_PFR, path(c.outPfr));
        EXPECT_EQ(p.MCTC_DIR_IN_PES, path(c.inPes));
        EXPECT_EQ(p.MCTC_DIR_OUT_PES, path(c.outPes));
        // A default chosen by the camera step is stored in the column too: RETE with an empty
        // column ends as OUT/WCAM_1, while a filled one stays CAM.
        EXPECT_EQ(conf("OUTPUTCLK"), path(c.clkDopo));
        // The camera step takes the column's folder and creates it.
        EXPECT_EQ(p.MCTC_DIR_WEBCAM, c.camera ? path(c.clkDopo) : QString());
        // Checks both directions: the folder exists if the step ran with a path, and is absent if
        // the step was skipped, as for Modello with NORDIVA and CAM. An empty path makes both
        // sides false.
        EXPECT_EQ(*c.clkDopo && QDir(path(c.clkDopo)).exists(), c.camera && *c.clkDopo);
        EXPECT_EQ(p.MOTO_DIR_IN_PFR, p.MCTC_DIR_IN_PFR);
        EXPECT_EQ(p.MOTO_DIR_OUT_PES, p.MCTC_DIR_OUT_PES);
        // Exchange folders are never created here.
        for (const char* sub : {c.inPfr, c.outPfr, c.inPes, c.outPes})
            EXPECT_FALSE(*sub && QDir(path(sub)).exists()) << sub;
    }
}

TEST_F(Cartelle, CameraStepTakesAndCreatesTheConfiguredFolder)
{
    const QString base = testutil::freshDir("camera");
    config({{"MODALITAMCTC", "RETE"}, {"PAESE", 0}, {"INPUTMCTC", base + "/IN"}, {"OUTPUTMCTC", base + "/OUT"},
            {"OUTPUTCLK", ""}});
    cartelleAvvio(p, configurazione());
    EXPECT_EQ(p.MCTC_DIR_WEBCAM, QString(base + "/OUT/WCAM_1"));
    EXPECT_TRUE(QDir(base + "/OUT/WCAM_1").exists());

    // NORDIVA has no camera default: an empty column leaves the camera folder empty.
    config({{"MODALITAMCTC", "NORDIVA"}, {"OUTPUTCLK", ""}});
    // Without this reset the field would still hold OUT/WCAM_1 from the run above.
    p = TPROGRAMMA{};
    cartelleAvvio(p, configurazione());
    EXPECT_TRUE(p.MCTC_DIR_WEBCAM.isEmpty());
    EXPECT_TRUE(conf("OUTPUTCLK").isEmpty());

    // A mode of none of the three leaves the camera folder alone.
    config({{"MODALITAMCTC", "ALTRO"}, {"OUTPUTCLK", base + "/CAM"}});
    p = TPROGRAMMA{};
    cartelleAvvio(p, configurazione());
    EXPECT_TRUE(p.MCTC_DIR_WEBCAM.isEmpty());
    EXPECT_FALSE(QDir(base + "/CAM").exists());
}

TEST_F(Cartelle, MotorcycleFolders)
{
    const QString base = testutil::freshDir("moto");
    // One filled column serves both the PFR and PES fields, and each direction falls back on its
    // own: input takes MIN, output follows the two car folders.
    config({{"MODALITAMCTC", "DIR"}, {"PAESE", 0}, {"INPUTMCTC", base + "/IN"}, {"OUTPUTMCTC", base + "/OUT"},
            {"INPUTMOTO", base + "/MIN"}, {"OUTPUTMOTO", ""}});
    cartelleAvvio(p, configurazione());
    EXPECT_EQ(p.MOTO_DIR_IN_PFR, QString(base + "/MIN"));
    EXPECT_EQ(p.MOTO_DIR_IN_PES, QString(base + "/MIN"));
    EXPECT_EQ(p.MOTO_DIR_OUT_PFR, QString(base + "/OUT/DIR_PFR"));
    EXPECT_EQ(p.MOTO_DIR_OUT_PES, QString(base + "/OUT/DIR_PES"));

    // The motorcycle step alone follows the car folders as they stand.
    config({{"INPUTMOTO", ""}, {"OUTPUTMOTO", base + "/MOUT"}});
    // A marker that no configuration produces: finding it in the motorcycle field shows that the
    // step copies the current field of p instead of working the path out again. p is not reset, so
    // the PES folder is still IN/DIR_PES.
    p.MCTC_DIR_IN_PFR = "x";
    cartelleMoto(p, configurazione());
    EXPECT_EQ(p.MOTO_DIR_IN_PFR, "x");
    EXPECT_EQ(p.MOTO_DIR_IN_PES, QString(base + "/IN/DIR_PES"));
    EXPECT_EQ(p.MOTO_DIR_OUT_PFR, QString(base + "/MOUT"));
    EXPECT_EQ(p.MOTO_DIR_OUT_PES, QString(base + "/MOUT"));
}

TEST_F(Cartelle, WeatherFolderInDirectMode)
{
    struct Caso {
        Blocco blocco;
        const char* modo;
        const char* prima;
        const char* dopo;
    };
    const Caso casi[] = {
        {Blocco::Avvio, "DIR", "/dati/meteo", "C:/MCTC/DIR_MET"},
        {Blocco::Avvio, "dir", "", "C:/MCTC/DIR_MET"},
        {Blocco::Avvio, "DIR", "/dati/Dir_Met", "/dati/Dir_Met"},     // any case kept
        {Blocco::Avvio, "RETE", "/dati/meteo", "/dati/meteo"},
        {Blocco::Modello, "DIR", "/dati/meteo", "/dati/meteo"},
        {Blocco::Configurazione, "DIR", "/dati/meteo", "/dati/meteo"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(nome(c.blocco)) + " " + c.modo + " " + c.prima);
        // A filled camera column keeps the camera default out of play, so a folder created by that
        // step lands under the test's home.
        config({{"MODALITAMCTC", c.modo}, {"DIRMETEO", c.prima}, {"OUTPUTCLK", db->home + "/CAM"}});
        p = TPROGRAMMA{};
        esegui(p, configurazione(), c.blocco);
        EXPECT_EQ(p.DIR_METEO, c.dopo);
        // The replacement must reach the stored column as well as the field of p.
        EXPECT_EQ(conf("DIRMETEO"), c.dopo);
    }
}
