// The tester-model application: plate channels of the controller boards, samples per
// block, model row and flags; the signing key lookup; and the model step at start-up.
#include "configtestutil.h"

#include "app/attivazione.h"

#include "store/multilanguage.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectped.h"
#include "instruments/connectscheda.h"
#include "platform/dialogs.h"

#include <QSqlQuery>

#include <vector>

namespace {

// The form is rebuilt through nuovaForm() wherever a test needs one with nothing left over from an
// earlier run of the model step.
class ApplicaConfigurazione : public configtest::Fixture {
protected:
    void SetUp() override
    {
        configtest::Fixture::SetUp();
        // Runs after the base set-up because nuovaForm() reads home and dataDir, which are
        // inherited from it.
        nuovaForm();
    }
    // A main form with its two board clients and the start-up's default addresses.
    void nuovaForm()
    {
        // The new form is constructed before the assignment destroys the previous one, so for a
        // moment both exist.
        form = std::make_unique<TFORMINIZIALE>();
        form->EXE_DIR = home;
        form->DATA_DIR = dataDir;
        // The three clients take the form's pointer, so they have to be made again for every new
        // form.
        form->cypress = new TconnectScheda(form.get());
        form->ConnectPiatsre = new TConnectPIASTRE(form.get());
        form->ConnectPed = new TconnectPed(form.get());
        form->INDIRIZZOVUVIVED = "2";
        // Kept as text, which the model step converts to integers. The three plate addresses
        // differ, so an expected list such as 2, 2, 8, 8, 2, 2, 8, 8, 4, 4, 4, 4 shows which side
        // each channel was given.
        form->INDIRIZZOPIASTRESX = "2";
        form->INDIRIZZOPIASTRECX = "4";
        form->INDIRIZZOPIASTREDX = "8";
        form->LATOLETTURA = "SX";
    }

    platform::DialogScript dialogs;
};

// Appends the whole list volte times: ripeti({12, 11}, 4) gives 12, 11, 12, 11, 12, 11, 12, 11.
// With volte at 0 the result is empty.
std::vector<int> ripeti(std::initializer_list<int> coppia, int volte)
{
    std::vector<int> v;
    for (int i = 0; i < volte; ++i)
        v.insert(v.end(), coppia);
    return v;
}

// The first list is taken by value, so it can be extended and returned without touching the
// caller's copy.
std::vector<int> concat(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Every row starts from marker values that no row expects (77 plates, 99 in the maps, 123
// samples), so an entry the model step wrote can be told from one it left alone.
TEST_F(ApplicaConfigurazione, PlateChannelsAndSamplesByPlant)
{
    // In the two channel lists -1 is a real expected value: the maps are filled with 99
    // beforehand, so the step itself must have written it. In piastre and campioni, -1 means that
    // the marker must still be there.
    const int N = -1;
    // Pads a map of four plates, two channels each, from 8 entries to 12, so that the unused
    // entries are checked too.
    const std::vector<int> quattroLiberi(4, N);
    struct Caso {
        const char* modello;
        const char* firmware;
        const char* lato;
        int piastre;                 // -1: unchanged
        std::vector<int> hardware;   // entries from 1; the next entry must keep its value
        // Must be as long as hardware, because the comparison loop takes its length from that list
        // alone.
        std::vector<int> indirizzo;
        int campioni;                // -1: unchanged
        bool nuovaScheda;
        bool sistemaRisultato;
        bool multivuvived;
    };
    // Neighbouring rows often differ in one input. K2253 RM with empty firmware reads channels 1
    // to 8 at address 2 and keeps its sample count; with NP it reads pairs 12, 11 at addresses 2
    // to 5 with 799 samples. For K3253 RM, rev9H lowers 799 to 399, while K3258 stays at 799.
    // K1240 LD without NP follows the reading side: 1, 2, 5, 6 for SX and 3, 4, 7, 8 for DX.
    const std::vector<Caso> casi = {
        {"K2261 RMZ", "rev8", "SX", 6, {1, 2, 1, 2, 5, 6, 5, 6, 1, 2, 5, 6}, {2, 2, 8, 8, 2, 2, 8, 8, 4, 4, 4, 4},
         -1, false, false, false},
        {"K2253 RMY", "", "SX", 4, {1, 2, 1, 2, 5, 6, 5, 6, N, N, N, N}, {2, 2, 8, 8, 2, 2, 8, 8, N, N, N, N},
         -1, false, false, false},
        {"K2253 RM", "", "SX", 4, {1, 2, 3, 4, 5, 6, 7, 8, N, N, N, N}, {2, 2, 2, 2, 2, 2, 2, 2, N, N, N, N},
         -1, false, false, false},
        {"K2253 RM", "NP", "SX", 4, concat(ripeti({12, 11}, 4), quattroLiberi),
         concat({2, 2, 3, 3, 4, 4, 5, 5}, quattroLiberi), 799, true, false, false},
        {"K2247 RM", "NP", "SX", 4, concat(ripeti({12, 11}, 4), quattroLiberi),
         concat({2, 2, 3, 3, 4, 4, 5, 5}, quattroLiberi), 799, true, false, false},
        {"K2240 RM", "NP", "SX", 4, concat(ripeti({12, 8}, 4), quattroLiberi),
         concat({2, 2, 3, 3, 4, 4, 5, 5}, quattroLiberi), 799, true, false, false},
        {"K2261 RM", "NP", "SX", 6, ripeti({12, 11}, 6), {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}, 799, true, false, false},
        {"K2240 RM7/6", "NP", "SX", 6, ripeti({12, 8}, 6), {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7}, 799, true, false, false},
        {"K3253 RM", "NP rev9H", "SX", 4, concat(ripeti({12, 11}, 4), quattroLiberi),
         concat({2, 2, 2, 2, 4, 4, 8, 8}, quattroLiberi), 399, true, true, false},
        {"K3253 RM", "NP", "SX", 4, concat(ripeti({12, 11}, 4), quattroLiberi),
         concat({2, 2, 2, 2, 4, 4, 8, 8}, quattroLiberi), 799, true, true, false},
        {"K3258", "NP rev9H", "SX", 10, ripeti({12, 11}, 10),
         {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11}, 799, true, true, true},
        {"K3258", "rev8", "SX", 10, ripeti({12, 11}, 10),
         {2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11}, 799, true, true, true},
        {"K3353 RM", "", "SX", 4, {1, 2, 3, 4, 5, 6, 7, 8, N, N, N, N}, {2, 2, 2, 2, 2, 2, 2, 2, N, N, N, N},
         -1, false, false, false},
        {"K1240 LD", "NP", "SX", 2, {12, 8, N, N, 12, 8, N, N, N, N, N, N}, {2, 2, N, N, 3, 3, N, N, N, N, N, N},
         -1, false, false, false},
        {"K1240 LD", "", "SX", 2, {1, 2, N, N, 5, 6, N, N, N, N, N, N}, {2, 2, 2, 2, 2, 2, 2, 2, N, N, N, N},
         -1, false, false, false},
        {"K1240 LD", "", "DX", 2, {3, 4, N, N, 7, 8, N, N, N, N, N, N}, {2, 2, 2, 2, 2, 2, 2, 2, N, N, N, N},
         -1, false, false, false},
        {"", "NP", "SX", -1, {}, {}, -1, false, false, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.modello) + " / " + c.firmware + " / " + c.lato);
        config({{"TIPOPFR", c.modello}, {"VERFIRMWARE", c.firmware}, {"PAESE", 0}});
        // Flags set by one row must not reach the next: K3258 raises all three, and the K3353 RM
        // row after it expects them false.
        nuovaForm();
        form->LATOLETTURA = c.lato;
        form->NUMPIASTRETOT = 77;
        // Covers the entry past the end of the longest list as well, index 21 for the 20 channels
        // of K3258.
        form->cypress->canaliHARDWARE.fill(99);
        form->cypress->canaliINDIRIZZO.fill(99);
        form->cypress->numeroCampioni = 123;
        form->ConnectPed->numeroCampioni = 123;
        form->APPLICA_CONFIGURAZIONE();

        EXPECT_EQ(form->NUMPIASTRETOT, c.piastre < 0 ? 77 : c.piastre);
        std::vector<int> hw, ind;
        // The maps are used from index 1; entry 0 is not checked.
        for (int i = 1; i <= static_cast<int>(c.hardware.size()); ++i) {
            hw.push_back(form->cypress->canaliHARDWARE[i]);
            ind.push_back(form->cypress->canaliINDIRIZZO[i]);
        }
        EXPECT_EQ(hw, c.hardware);
        EXPECT_EQ(ind, c.indirizzo);
        // The first entry after the expected list, 13 for a list of 12. For the empty model it is
        // 1, which shows that nothing was written at all.
        const int dopo = static_cast<int>(c.hardware.size()) + 1;
        EXPECT_EQ(form->cypress->canaliHARDWARE[dopo], 99);
        EXPECT_EQ(form->cypress->canaliINDIRIZZO[dopo], 99);
        EXPECT_EQ(form->cypress->numeroCampioni, c.campioni < 0 ? 123 : c.campioni);
        // The pedal client has to receive the same sample count as the board client.
        EXPECT_EQ(form->ConnectPed->numeroCampioni, c.campioni < 0 ? 123 : c.campioni);
        EXPECT_EQ(form->flagNuovaSchedaPiastre, c.nuovaScheda);
        EXPECT_EQ(form->flagSistemaRisultato, c.sistemaRisultato);
        EXPECT_EQ(form->impiantoMultivuvived, c.multivuvived);
        EXPECT_TRUE(dialogs.calls().isEmpty());
    }
}

TEST_F(ApplicaConfigurazione, ModelRowHomologationCaptionsAndCompany)
{
    modello("K3353 RM", 0, 3, 1, "Provafreni camion", "OM123");
    // Same model under another country, with different values throughout: a lookup by model name
    // alone could pick up 9, 0 and UK9 instead of 3, 1 and OM123.
    modello("K3353 RM", 1, 9, 0, "Other country", "UK9");
    // The insert below goes straight to the database, so the table object is closed first instead
    // of staying open on rows read earlier.
    dm->MESSAGETEXT.close();
    {
        QSqlQuery q(dm->database());
        ASSERT_TRUE(q.exec("INSERT INTO MESSAGETEXT (ITA, ENG) VALUES ('Provafreni camion', 'Truck brake tester')"));
    }
    // Language 2057 is British English, so the Italian description of the model row has to come
    // out as its ENG text in TITOLO2.
    config({{"TIPOPFR", "K3353 RM"}, {"PAESE", 0}, {"LINGUA", 2057}, {"PARTITAIVA", "01234567890"},
            {"CODICEIMPRESA", "AB12"}, {"DEBUG", true}, {"RULLI_NO_BLOCK", true}});
    form->writeEntryValue("Indirizzi", "Indirizzomotori", "4");
    form->APPLICA_CONFIGURAZIONE();
    // The module information for the update service: centre, tester and parameter store.
    EXPECT_TRUE(form->FILEINFORMAZIONE.startsWith("[InformazioneModulo]\r\nNOMEMODULO=Tarvisk\r\n"));
    EXPECT_TRUE(form->FILEINFORMAZIONE.contains("\r\nPARTITAIVA=01234567890\r\n"));
    EXPECT_TRUE(form->FILEINFORMAZIONE.contains("\r\nMODELLOPFR=K3353 RM\r\n"));
    EXPECT_TRUE(form->FILEINFORMAZIONE.contains("[Indirizzi]\r\nIndirizzomotori=4\r\n"));
    EXPECT_EQ(form->TIPOSCHEDA, 3);
    EXPECT_EQ(form->TIPOPFR, 1);
    EXPECT_EQ(form->TIPOIMPIANTO, "AUTOCARRO");
    // isHidden() gives the button's own state; isVisible() would be false for any child of a form
    // that is not on screen.
    EXPECT_FALSE(form->BTNCONTROLLI->isHidden());
    EXPECT_EQ(conf("OMOLOGAZIONE"), "OM123");
    // Both derived numbers come from OM123, with unlike suffixes: -2R here, but -34 without the R
    // for the 34R column.
    EXPECT_EQ(conf("OMOLOGAZIONE2R"), "OM123-2R");
    EXPECT_EQ(conf("OMOLOGAZIONE34R"), "OM123-34");
    EXPECT_EQ(form->TITOLO->text(), "K3353 RM");
    EXPECT_EQ(form->TITOLO2->text(), "Truck brake tester");
    EXPECT_EQ(form->PARTITAIVA, "01234567890");
    EXPECT_EQ(form->CODICEIMPRESA, "AB12");
    EXPECT_TRUE(form->FLAGDEBUG);
    EXPECT_TRUE(form->cypress->logFlag);
    EXPECT_TRUE(form->ConnectPiatsre->FLAGLOG);
    EXPECT_TRUE(form->FLAG_RULLI_NO_BLOCK);

    // A model the country does not list: board type and tester kind 0, homologation and
    // the description caption unchanged; the rest still runs.
    config({{"TIPOPFR", "K3353 XX"}, {"DEBUG", false}});
    // Run on the same form on purpose: only then can the test tell values that are reset (board
    // type, tester kind, button, log flags) from those that are kept.
    form->APPLICA_CONFIGURAZIONE();
    EXPECT_EQ(form->TIPOSCHEDA, 0);
    EXPECT_EQ(form->TIPOPFR, 0);
    EXPECT_EQ(conf("OMOLOGAZIONE"), "OM123");
    EXPECT_EQ(form->TITOLO->text(), "K3353 XX");
    EXPECT_EQ(form->TITOLO2->text(), "Truck brake tester");
    EXPECT_TRUE(form->BTNCONTROLLI->isHidden());
    EXPECT_FALSE(form->cypress->logFlag);
    EXPECT_FALSE(form->ConnectPiatsre->FLAGLOG);
}

TEST_F(ApplicaConfigurazione, EquipmentFlags)
{
    struct Caso {
        const char* modello;
        bool peseIntegrate;
        bool invSxPrima;
        bool esterne, separate, vecchia, invSx, espulsore;
    };
    // A longer name can fall under another rule than its beginning: J29 has separate scales while
    // J29K is old equipment, and K2340 GW differs from K2340 RM in the same way.
    const Caso casi[] = {
        {"K2340 GW", false, false, true, true, false, true, false},
        {"J29", false, false, true, true, false, true, false},
        {"K2340 RM", false, true, false, false, true, true, false},   // no rule: INV_SX kept
        {"J27", false, false, false, false, true, false, false},
        {"J29K", false, false, false, false, true, false, false},
        {"K2369", false, true, false, true, false, false, false},
        {"K3358", false, false, true, true, false, false, false},
        {"K2358", true, true, false, true, false, false, false},
        {"K2347 RM", false, false, false, false, false, false, true},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.modello);
        config({{"TIPOPFR", c.modello}, {"PESE_INTEGRATE", c.peseIntegrate}});
        // All rows share one form, so the starting values are set again each time. Both scale
        // flags start true, hence an expected false proves that the step cleared them.
        form->cypress->FLAG_VECCHIA_ATTREZZATURA_INV_SX = c.invSxPrima;
        form->FLAG_PESE_ESTERNE = true;
        form->PESE_SEPARATE = true;
        form->APPLICA_CONFIGURAZIONE();
        EXPECT_EQ(form->FLAG_PESE_ESTERNE, c.esterne);
        EXPECT_EQ(form->PESE_SEPARATE, c.separate);
        EXPECT_EQ(form->cypress->FLAG_VECCHIA_ATTREZZATURA, c.vecchia);
        EXPECT_EQ(form->cypress->FLAG_VECCHIA_ATTREZZATURA_INV_SX, c.invSx);
        EXPECT_EQ(form->FLAG_ESPULSORE, c.espulsore);
    }
}

TEST_F(ApplicaConfigurazione, AnAddressThatIsNotANumberEndsTheApplication)
{
    config({{"TIPOPFR", "K2261 RM"}, {"VERFIRMWARE", ""}, {"PAESE", 0}});
    // In the K2261 RMZ map above, this address serves only entries 9 to 12. Finding entries 1 to 8
    // untouched as well shows that a late bad address does not leave half a map behind.
    form->INDIRIZZOPIASTRECX = "4x";
    form->NUMPIASTRETOT = 77;
    for (int i = 1; i <= 12; ++i)
        form->cypress->canaliHARDWARE[i] = form->cypress->canaliINDIRIZZO[i] = 99;
    // The conversion error goes to the caller, which shows or logs it.
    try {
        form->APPLICA_CONFIGURAZIONE();
        // Reached only when nothing was thrown. It records the failure without stopping, so the
        // state checks below still run.
        ADD_FAILURE() << "the bad address ended nothing";
    } catch (const ErroreApplicaConfigurazione& e) {
        EXPECT_STREQ(e.what(), "'4x' is not a valid integer value");
    }
    EXPECT_TRUE(dialogs.calls().isEmpty());
    EXPECT_EQ(form->NUMPIASTRETOT, 77);
    // The map keeps the last good one whole: no entry of this plant's map was written.
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(form->cypress->canaliHARDWARE[i], 99) << i;
        EXPECT_EQ(form->cypress->canaliINDIRIZZO[i], 99) << i;
    }
    EXPECT_TRUE(form->TITOLO->text().isEmpty());   // later steps did not run

    // An address the plant's map does not use is never converted.
    form->INDIRIZZOPIASTRECX = "4x";
    // The K2253 RM map without NP has address 2 in all eight channels, so the bad centre address
    // plays no part.
    config({{"TIPOPFR", "K2253 RM"}});
    EXPECT_NO_THROW(form->APPLICA_CONFIGURAZIONE());
    EXPECT_EQ(form->NUMPIASTRETOT, 4);
}

TEST_F(ApplicaConfigurazione, CurrentSigningKey)
{
    // Markers for the output arguments, which a failed lookup must leave as they were.
    QString id = "keep", data = "keep";
    EXPECT_FALSE(form->GET_IDCHIAVE("OM1", "RETE", id, data));   // no key table
    QSqlQuery q(dm->database());
    ASSERT_TRUE(q.exec("CREATE TABLE DATITARVISK (NUMOMOLOGAZIONE TEXT(50), COLLEGAMENTO TEXT(20), "
                       "DATASCADENZA DATE, CODICE TEXT(20), DATACREAZIONE DATE)"));
    // Each row tests one condition: OLD comes first but has an expiry date, D001 has another
    // connection type, and O''M2 is SQL's spelling of O'M2. K001 and K002 both qualify, and K001
    // is expected although K002 was created later.
    for (const char* row : {"('OM1', 'RETE', '2020-01-01', 'OLD', '2019-01-01')",
                            "('OM1', 'RETE', NULL, 'K001', '2021-03-04')",
                            "('OM1', 'RETE', NULL, 'K002', '2022-05-06')",
                            "('OM1', 'DIRETTO', NULL, 'D001', '2021-01-01')",
                            "('O''M2', 'RETE', NULL, 'Q001', '2023-07-08')"})
        ASSERT_TRUE(q.exec(QString("INSERT INTO DATITARVISK VALUES ") + row));

    EXPECT_TRUE(form->GET_IDCHIAVE("OM1", "RETE", id, data));
    EXPECT_EQ(id, "K001");
    // The creation date is returned as day, month and year without separators: 2021-03-04 becomes
    // 04032021.
    EXPECT_EQ(data, "04032021");
    EXPECT_TRUE(form->GET_IDCHIAVE("O'M2", "RETE", id, data));
    EXPECT_EQ(id, "Q001");
    // An empty expiry text is no expiry: that key is current too.
    ASSERT_TRUE(q.exec("INSERT INTO DATITARVISK VALUES ('OM4', 'RETE', '', 'E001', '2024-02-03')"));
    EXPECT_TRUE(form->GET_IDCHIAVE("OM4", "RETE", id, data));
    EXPECT_EQ(id, "E001");
    EXPECT_EQ(data, "03022024");
    id = data = "keep";
    // The quotes must stay part of the value searched for; pasted into the SQL text, they would
    // turn the condition into one that is true for other rows.
    EXPECT_FALSE(form->GET_IDCHIAVE("OM1", "RETE' OR '1'='1", id, data));
    EXPECT_FALSE(form->GET_IDCHIAVE("OM3", "RETE", id, data));
    EXPECT_EQ(id, "keep");
    EXPECT_EQ(data, "keep");
}

TEST_F(ApplicaConfigurazione, StartUpEndsWithTheModelStepsFolders)
{
    // The model step runs after the start-up's own folder block: RETE with country 3 ends
    // with the network layout, NORDIVA with country 0 with no exchange folders at all.
    struct Caso {
        const char* modo;
        int paese;
        // Relative to home; an empty text means that the folder must be empty.
        const char* inPfr;
    };
    const Caso casi[] = {{"RETE", 3, "IN/ESITO"}, {"NORDIVA", 0, ""}, {"NORDIVA", 3, "IN/CG"}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(std::string(c.modo) + " " + std::to_string(c.paese));
        config({{"TIPOPFR", "K2253 RM"}, {"MODALITAMCTC", c.modo}, {"PAESE", c.paese}, {"LINGUA", 1040},
                {"INPUTMCTC", home + "/IN"}, {"OUTPUTMCTC", home + "/OUT"}, {"OUTPUTCLK", ""}});
        // Made without nuovaForm(), since here the start-up itself has to provide the clients and
        // addresses the model step needs.
        form = std::make_unique<TFORMINIZIALE>();
        form->show();
        // Checked straight after show(), with no wait for events, so the start-up has to finish
        // inside that call.
        ASSERT_TRUE(form->startupDone());
        EXPECT_EQ(form->MCTC_DIR_IN_PFR, *c.inPfr ? QString(home + "/" + c.inPfr) : QString());
        EXPECT_EQ(form->NUMPIASTRETOT, 4);
        EXPECT_EQ(form->TITOLO->text(), "K2253 RM");
        // Stops the test on a null pointer, which the next line would dereference.
        ASSERT_NE(form->TRADUTTORE, nullptr);
        EXPECT_EQ(form->TRADUTTORE->Lingua(), 1040);
        // Destroys the form before the next row changes the configuration under it.
        form.reset();
    }
}
