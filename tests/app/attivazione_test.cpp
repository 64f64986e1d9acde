// The main form's activation, its timers and the keypad readings, under the manual clock.
#include "app/attivazione.h"
#include "app/formattesa.h"
#include "app/formdirveicoli.h"
#include "app/forminserimento.h"
#include "app/keypad.h"
#include "fakeupdateservice.h"
#include "formdb.h"
#include "modali.h"
#include "engine/pstrfrenikvr.h"
#include "instruments/connectped.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/inifile.h"

#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

const QDateTime kInizio(QDate(2026, 12, 13), QTime(8, 0, 0));

QString dataLavoro(const QString& home)
{
    return platform::IniFile(home + "/Tarvisk.ini").readString("Impostazione", "DataLavoro");
}

QString logProgramma(const QString& home)
{
    return QString::fromLatin1(testutil::readFile(home + "/TARVISK.LOG"));
}

} // namespace

TEST(Attivazione, UpdateCheckAtMostOnceInTwoHours)
{
    platform::ManualClock clock(kInizio);
    platform::ScopedClock use(clock);
    FormConDb f;
    // No DataLavoro yet: the first activation checks.
    f.form.FormActivate();
    EXPECT_EQ(dataLavoro(f.home), "13/12/2026 08:00:00");
    clock.advance((2 * 3600 - 1) * 1000LL);
    f.form.FormActivate();
    EXPECT_EQ(dataLavoro(f.home), "13/12/2026 08:00:00");
    clock.advance(1000);
    f.form.FormActivate();
    EXPECT_EQ(dataLavoro(f.home), "13/12/2026 10:00:00");
    clock.advance(3600 * 1000LL);
    f.form.FormActivate();
    EXPECT_EQ(dataLavoro(f.home), "13/12/2026 10:00:00");
    // A DataLavoro in the future (clock set back) does not stop the check for good.
    clock.setWallTime(kInizio.addSecs(-3 * 3600));
    f.form.FormActivate();
    EXPECT_EQ(dataLavoro(f.home), "13/12/2026 05:00:00");
}

TEST(Attivazione, UpdateDueRule)
{
    const QDateTime t(QDate(2026, 1, 1), QTime(12, 0));
    EXPECT_TRUE(aggiornamentoDovuto(QDateTime(), t));
    EXPECT_FALSE(aggiornamentoDovuto(t.addSecs(-7199), t));
    EXPECT_TRUE(aggiornamentoDovuto(t.addSecs(-7200), t));
    EXPECT_TRUE(aggiornamentoDovuto(t.addSecs(7200), t));
    EXPECT_EQ(dataLavoroDaTesto(dataLavoroInTesto(t)), t);
    EXPECT_FALSE(dataLavoroDaTesto("13-12-2026").isValid());
}

TEST(Attivazione, SlipSetOnceRatiosAndProtocol)
{
    platform::ManualClock clock(kInizio);
    platform::ScopedClock use(clock);
    FormConDb f;
    f.config({{"VERSIONEMCTC", ""}, {"RAPPORTOVOLTMM", 0.0}, {"RAPPORTOVOLTMM2", 5.0}, {"BAUDRATE", 0},
              {"SLITTAMENTO", 18}});
    f.form.FormActivate();
    EXPECT_EQ(f.dm.CONFIGURAZIONE.fieldByName("SLITTAMENTO").asInteger(), 20);
    EXPECT_TRUE(platform::IniFile(f.home + "/Tarvisk.ini").readBool("Impostazione", "Slittamento"));
    EXPECT_EQ(f.form.VERSIONE_FIRMWARE, 200);
    EXPECT_EQ(f.form.BAUDRATE, 115200u);
    EXPECT_DOUBLE_EQ(f.form.rapportoMillivoltMillimetri, 0.00837520938023451);
    EXPECT_DOUBLE_EQ(f.form.rapportoMillivoltMillimetri2, -0.0162337662337662);
    EXPECT_DOUBLE_EQ(f.dm.CONFIGURAZIONE.fieldByName("RAPPORTOVOLTMM").asFloat(), kRapportoMillivoltMillimetri);
    EXPECT_DOUBLE_EQ(f.dm.CONFIGURAZIONE.fieldByName("RAPPORTOVOLTMM2").asFloat(), kRapportoMillivoltMillimetri2);

    // A later change of the slip column is kept; set ratios are used as they are.
    f.config({{"SLITTAMENTO", 15}, {"VERSIONEMCTC", "100"}, {"RAPPORTOVOLTMM", 0.01}, {"RAPPORTOVOLTMM2", -0.02},
              {"BAUDRATE", 57600}});
    f.form.FormActivate();
    EXPECT_EQ(f.dm.CONFIGURAZIONE.fieldByName("SLITTAMENTO").asInteger(), 15);
    EXPECT_EQ(f.form.VERSIONE_FIRMWARE, 100);
    EXPECT_EQ(f.form.BAUDRATE, 57600u);
    EXPECT_DOUBLE_EQ(f.form.rapportoMillivoltMillimetri, 0.01);
    EXPECT_DOUBLE_EQ(f.form.rapportoMillivoltMillimetri2, -0.02);
}

TEST(Attivazione, TitlesAndFreeAxleTest)
{
    FormConDb f;
    f.config({{"TIPOPFR", "K3340 RT"}, {"PAESE", 0}});
    for (int paese : {0, 1}) {
        ASSERT_TRUE(f.dm.TABELLA.append());
        f.dm.TABELLA.fieldByName("MODELLO").setAsString("K3340 RT");
        f.dm.TABELLA.fieldByName("PAESE").setAsInteger(paese);
        f.dm.TABELLA.fieldByName("DESCRIZIONE").setAsString(paese == 0 ? "Rulli camion" : "Truck rollers");
        ASSERT_TRUE(f.dm.TABELLA.post());
    }
    f.form.TIPOIMPIANTO = "AUTOCARRO";
    f.form.TIPOPFR = 1;
    f.form.FormActivate();
    EXPECT_EQ(f.form.TITOLO->text(), "K3340 RT");
    EXPECT_EQ(f.form.TITOLO2->text(), "Rulli camion");
    EXPECT_FALSE(f.form.testAsseRulli->isHidden());
    EXPECT_TRUE(f.form.testAsseRulli->isEnabled());
    f.form.TIPOPFR = 0;
    f.form.FormActivate();
    EXPECT_TRUE(f.form.testAsseRulli->isHidden());
    EXPECT_FALSE(f.form.testAsseRulli->isEnabled());
}

TEST(Attivazione, ModelFlags)
{
    struct Case {
        const char* modello;
        bool peseIntegrate, conVarianti;
        bool vecchia, separate, cambiaEsterne, esterne, cambiaInvSx, invSx;
    } cases[] = {
        {"K2340 RT", false, true, true, false, false, false, false, false},
        {"J29K", false, true, true, false, false, false, false, false},
        {"J27", false, false, false, false, false, false, false, false},
        {"K2340 GW", false, true, false, true, true, true, true, true},
        {"J29", false, true, false, true, true, true, true, true},
        {"J29", false, false, false, false, false, false, false, false},
        {"K3369 JU", false, true, false, true, true, false, true, false},
        {"K2358", true, true, false, true, true, false, true, false},
        {"K3358", false, true, false, true, true, true, true, false},
        {"K2253 RMY", false, true, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const FlagModello f = flagModello(c.modello, c.peseIntegrate, c.conVarianti);
        EXPECT_EQ(f.vecchiaAttrezzatura, c.vecchia) << c.modello;
        EXPECT_EQ(f.peseSeparate, c.separate) << c.modello;
        EXPECT_EQ(f.cambiaPeseEsterne, c.cambiaEsterne) << c.modello;
        EXPECT_EQ(f.peseEsterne, c.esterne) << c.modello;
        EXPECT_EQ(f.cambiaVecchiaAttrezzaturaInvSx, c.cambiaInvSx) << c.modello;
        EXPECT_EQ(f.vecchiaAttrezzaturaInvSx, c.invSx) << c.modello;
    }
    EXPECT_EQ(parametriScheda(1, "AUTOCARRO"), "RULLIAUTOCARRO");
    EXPECT_EQ(parametriScheda(1, "AUTO"), "RULLI");
    EXPECT_EQ(parametriScheda(0, "AUTOCARRO"), "PIASTRE");
    EXPECT_EQ(parametriScheda(2, "AUTO"), "");
}

// The activation puts the model's flags into the board client.
TEST(Attivazione, OldEquipmentFlagsReachTheBoardClient)
{
    struct Case {
        const char* modello;
        bool invSxBefore;
        bool vecchia, invSx;
    } cases[] = {
        {"K2340 RT", false, true, false},   // the K2340 prefix: old equipment
        {"J29K", true, true, true},         // a brand variant; the left-side flag is left alone
        {"K2340 GW", false, false, true},   // separate scales: the left-side variant
        {"K3369", true, false, false},      // both cleared
        {"K2253 RM", true, false, true},    // any other model: cleared, left side left alone
    };
    for (const auto& c : cases) {
        FormConDb f;
        f.config({{"TIPOPFR", c.modello}});
        auto* scheda = new TconnectScheda(&f.form);
        scheda->logFlag = false;
        f.form.cypress = scheda;
        scheda->FLAG_VECCHIA_ATTREZZATURA = !c.vecchia;
        scheda->FLAG_VECCHIA_ATTREZZATURA_INV_SX = c.invSxBefore;
        f.form.FormActivate();
        EXPECT_EQ(scheda->FLAG_VECCHIA_ATTREZZATURA, c.vecchia) << c.modello;
        EXPECT_EQ(scheda->FLAG_VECCHIA_ATTREZZATURA_INV_SX, c.invSx) << c.modello;
    }
}

// The truck brake swaps follow the stored INVERTIFRENI of the truck roller parameters.
TEST(Attivazione, TruckBrakeSwapFlagsFollowTheStoredInversion)
{
    struct Case {
        const char* modello;
        const char* invertiFreni;   // stored value; nullptr: none (default "F")
        bool freniBefore, sinistroBefore;
        bool freni, sinistro;
    } cases[] = {
        {"K3340 RT", nullptr, false, false, false, true},   // left-brake swap set
        {"K3340 RT", nullptr, true, false, true, true},     // the other flag keeps its value
        {"K3358", nullptr, false, true, false, false},      // another model clears it
        {"K3340 JU", "T", false, false, true, false},       // both-brakes swap set
        {"K3340 JU", "T", false, true, true, true},         // the left one keeps its value
        {"K3369", "T", true, false, false, false},          // another model clears it
    };
    for (const auto& c : cases) {
        FormConDb f;
        f.config({{"TIPOPFR", c.modello}});
        if (c.invertiFreni)
            f.form.writeEntryValue("CaratteristicheCelleRulliAutocarro", "INVERTIFRENI", c.invertiFreni);
        auto* scheda = new TconnectScheda(&f.form);
        scheda->logFlag = false;
        f.form.cypress = scheda;
        f.form.TIPOPFR = 1;
        f.form.TIPOIMPIANTO = "AUTOCARRO";
        scheda->FLAG_INVERSIONE_AUTOCARRO_FRENI = c.freniBefore;
        scheda->FLAG_INVERSIONE_AUTOCARRO_FRENO_SINISTRO = c.sinistroBefore;
        f.form.FormActivate();
        const std::string what = std::string(c.modello) + (c.invertiFreni ? " inverted" : "");
        EXPECT_EQ(f.form.flagInvertiFreni, c.invertiFreni != nullptr) << what;
        EXPECT_EQ(scheda->FLAG_INVERSIONE_AUTOCARRO_FRENI, c.freni) << what;
        EXPECT_EQ(scheda->FLAG_INVERSIONE_AUTOCARRO_FRENO_SINISTRO, c.sinistro) << what;
    }
}

TEST(Attivazione, CommandLineVehicleNameFromOutsideIsChecked)
{
    const char* refused[] = {"../ACC001", "a/b", "a\\b", "AB\001C", ".."};
    for (const char* name : refused) {
        FormConDb f;
        f.datiCompleti();
        f.form.argomentiProgramma = {"tarvisk", QString::fromLatin1(name)};
        f.form.FormActivate();
        ASSERT_EQ(f.dialogs.calls().size(), 1) << name;
        EXPECT_TRUE(f.dialogs.calls()[0].text.startsWith("Nome non valido")) << name;
        EXPECT_TRUE(f.form.PROTOCOLLO.isEmpty()) << name;
        EXPECT_FALSE(f.form.PROVAUFFICIALE) << name;
        EXPECT_FALSE(f.form.TimerINSERIMENTO->isActive()) << name;
        EXPECT_TRUE(logProgramma(f.home).contains("PARAMETRO RIFIUTATO.")) << name;
        // Refused once: later activations do not ask again.
        f.form.FormActivate();
        EXPECT_EQ(f.dialogs.calls().size(), 1) << name;
    }
}

TEST(Attivazione, CommandLineVehicleWithBooking)
{
    FormConDb f;
    f.form.MCTC_DIR_IN_PFR = testutil::freshDir("in");
    f.form.MOTO_DIR_IN_PFR = f.form.MCTC_DIR_IN_PFR;
    f.form.argomentiProgramma = {"tarvisk", "AB123CD"};

    // Missing company data: the dialog at each activation, nothing prepared.
    f.form.FormActivate();
    EXPECT_EQ(f.dialogs.texts(), QStringList{"Inserire i dati aziendali mancanti."});
    EXPECT_FALSE(f.form.TimerINSERIMENTO->isActive());
    f.datiCompleti();
    f.config({{"NUMSERIE", ""}});
    f.dialogs.clear();
    f.form.FormActivate();
    EXPECT_EQ(f.dialogs.texts(), QStringList{"Eseguire il setup del Provafreni per eseguire una prova ufficiale."});

    f.config({{"NUMSERIE", "SN1"}});
    testutil::writeFile(f.form.MCTC_DIR_IN_PFR + "/AB123CD.AC2", "");
    f.dialogs.clear();
    f.form.FormActivate();
    EXPECT_TRUE(f.dialogs.calls().isEmpty());
    EXPECT_EQ(f.form.PROTOCOLLO, "AB123CD");
    EXPECT_TRUE(f.form.PROVAUFFICIALE);
    EXPECT_TRUE(f.form.TimerINSERIMENTO->isActive());
    const QString log = logProgramma(f.home);
    EXPECT_TRUE(log.contains("RICERCA PARAMETRO.")) << log.toStdString();
    EXPECT_TRUE(log.contains("TROVATO PARAMETRO AB123CD")) << log.toStdString();
    // Outside PAESE 3 the timer does nothing, and the activations go on.
    f.form.TimerINSERIMENTOTimer();
    EXPECT_FALSE(f.form.TimerINSERIMENTO->isActive());
    EXPECT_FALSE(f.form.PROVATERMINATA);
}

// The booking files of the command-line identifier are the network program's: each of the
// three is found whatever the case of its name, and the test is prepared without the list.
TEST(Attivazione, CommandLineBookingFoundWhateverItsCase)
{
    for (const char* file : {"in/ab123cd.acc", "moto/Ab123Cd.Acc", "in/aB123cD.Ac2"}) {
        SCOPED_TRACE(file);
        FormConDb f;
        f.datiCompleti();
        f.form.MCTC_DIR_IN_PFR = testutil::freshDir("in");
        f.form.MOTO_DIR_IN_PFR = testutil::freshDir("moto");
        f.config({{"INPUTMOTO", f.form.MOTO_DIR_IN_PFR}});
        const QString nome = QString::fromLatin1(file);
        testutil::writeFile((nome.startsWith("in/") ? f.form.MCTC_DIR_IN_PFR : f.form.MOTO_DIR_IN_PFR) + "/"
                                + nome.section('/', 1),
                            "");
        f.form.argomentiProgramma = {"tarvisk", "AB123CD"};
        ChiudiModali modali;
        f.form.FormActivate();
        EXPECT_TRUE(modali.classi.isEmpty()) << modali.classi.join(" ").toStdString();
        EXPECT_EQ(f.form.PROTOCOLLO, "AB123CD");
        EXPECT_TRUE(f.form.TimerINSERIMENTO->isActive());
    }
}

// An identifier without a booking file opens the pending bookings: the booking number is
// what the list leaves however it closed, and only a confirmed booking prepares the test.
TEST(Attivazione, CommandLineVehicleWithoutBookingOpensThePendingList)
{
    for (const bool conferma : {false, true}) {
        SCOPED_TRACE(conferma ? "confirmed" : "cancelled");
        FormConDb f;
        f.datiCompleti();
        // Protocol 100: a booking of the list is taken without the formal check.
        f.config({{"VERSIONEMCTC", "100"}});
        f.form.MCTC_DIR_IN_PFR = testutil::freshDir("in");
        f.form.MOTO_DIR_IN_PFR = f.form.MCTC_DIR_IN_PFR;
        testutil::writeFile(f.form.MCTC_DIR_IN_PFR + "/B0000007.ACC",
                            "[Prenotazione]\r\nCognomeDenominazione=Rossi\r\n[DatiLibrettoVeicolo]\r\nTarga=XY777ZZ\r\n"
                            "TipoVeicolo=LEGGERO\r\n");
        f.form.argomentiProgramma = {"tarvisk", "ZZ999"};
        int righe = -1;
        ChiudiModali modali([&](QWidget* w) {
            auto* elenco = qobject_cast<TFORMDIRVEICOLI*>(w);
            if (!elenco)
                return;
            righe = elenco->TABACC->rowCount();
            if (conferma) {
                elenco->TABACC->selectRow(0);
                elenco->OKBTN->click();
            }
        });
        f.form.FormActivate();
        EXPECT_EQ(modali.classi, QStringList{"TFORMDIRVEICOLI"});
        EXPECT_EQ(righe, 1);
        EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
        EXPECT_TRUE(f.form.PROVAUFFICIALE);
        EXPECT_TRUE(logProgramma(f.home).contains("TROVATO PARAMETRO ZZ999"));
        if (conferma) {
            EXPECT_EQ(f.form.PROTOCOLLO, "B0000007");
            EXPECT_EQ(f.form.VEICOLOINESAME.TARGA, "XY777ZZ");
            EXPECT_TRUE(f.form.TimerINSERIMENTO->isActive());
        } else {
            EXPECT_TRUE(f.form.PROTOCOLLO.isEmpty());
            EXPECT_FALSE(f.form.TimerINSERIMENTO->isActive());
        }
    }
}

TEST(Attivazione, CommandLineVehicleOfAlternateSourceEndsTheProgram)
{
    FormConDb f;
    f.datiCompleti();
    f.config({{"PAESE", 3}});
    f.form.argomentiProgramma = {"tarvisk", "V42"};
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    f.form.MCTC_DIR_OUT_PFR = testutil::freshDir("out");
    f.form.EXE_DIR = f.home;
    f.form.FormActivate();
    ASSERT_TRUE(f.form.TimerINSERIMENTO->isActive());
    testutil::writeFile(f.form.MCTC_DIR_OUT_PFR + "/V42.F", "");
    ChiudiModali modali;
    f.form.TimerINSERIMENTOTimer();
    EXPECT_EQ(modali.classi, QStringList{"TFORMINSERIMENTO"});
    EXPECT_TRUE(f.form.PROVATERMINATA);
    // The entry form closed gives the activation back to the main form, which only logs,
    // then the program ends.
    const QStringList righe = logProgramma(f.home).split('\n');
    const auto caricato = std::find_if(righe.begin(), righe.end(), [](const QString& r) {
        return r.trimmed().endsWith("; CARICAMENTO DATI TRAMITE PARAMETRO");
    });
    ASSERT_NE(caricato, righe.end());
    QStringList dopo;
    for (auto it = caricato + 1; it != righe.end(); ++it)
        if (!it->trimmed().isEmpty())
            dopo << it->section("; ", 1).trimmed();
    EXPECT_EQ(dopo.count("FORMACTIVE."), 1);
    EXPECT_EQ(dopo.value(dopo.size() - 1), "FORMACTIVE.");
    EXPECT_FALSE(f.form.isVisible());
    // Afterwards an activation does nothing more.
    f.form.TITOLO->setText("x");
    f.form.FormActivate();
    EXPECT_EQ(f.form.TITOLO->text(), "x");
}

// The command-line vehicle's entry form, once closed, gives the activation back to the main
// form, as every command's form does: after the test the activation only logs that it ran;
// after an exception in the entry form (logged, the test not ended) it prepares the
// vehicle's test again.
TEST(Attivazione, CommandLineVehicleEntryFormClosedActivatesTheMainForm)
{
    const char* const veicolo = "[CARTEGRISE]\r\n0200=AB123CD\r\n0215=M1\r\n";
    struct Caso {
        const char* nome;
        const char* file;         // the vehicle file of the booking
        bool eccezione;           // a handler of the entry form throws
        QStringList dopo;         // the program log after the vehicle was loaded
        bool provaTerminata;
        bool timerDiNuovo;        // the entry form is to open again
        const char* targa;        // shown by the entry form ("-": no entry form)
    } casi[] = {
        {"entry form closed", veicolo, false, {"FORMACTIVE."}, true, false, "AB123CD"},
        {"exception in the entry form",
         veicolo,
         true,
         {"guasto nel form", "FORMACTIVE.", "RICERCA AGGIORNAMENTO.", "RICERCA PARAMETRO.", "TROVATO PARAMETRO V42"},
         false,
         true,
         "AB123CD"},
        // A threshold that is no integer: its conversion error is logged, no entry form.
        {"threshold not an integer",
         "[CARTEGRISE]\r\n0200=AB123CD\r\n0253=8O\r\n0215=M1\r\n",
         false,
         {"'8O' is not a valid integer value"},
         false,
         false,
         "-"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        FormConDb f;
        f.datiCompleti();
        f.config({{"PAESE", 3}});
        f.form.argomentiProgramma = {"tarvisk", "V42"};
        f.form.MCTC_DIR_IN_PFR = testutil::freshDir("in");
        f.form.MCTC_DIR_OUT_PFR = testutil::freshDir("out");
        testutil::writeFile(f.form.MCTC_DIR_IN_PFR + "/V42.cg", c.file);
        f.form.FormActivate();
        ASSERT_TRUE(f.form.TimerINSERIMENTO->isActive());
        QString targa = "-";
        std::unique_ptr<ChiudiModali> nessunForm;
        if (QString(c.targa) == "-") {
            nessunForm = std::make_unique<ChiudiModali>();
        } else {
            quandoModale<TFORMINSERIMENTO>([&targa, eccezione = c.eccezione](TFORMINSERIMENTO* w) {
                targa = w->EDTARGA->text();
                if (eccezione)
                    QTimer::singleShot(0, w, [] { throw std::runtime_error("guasto nel form"); });
                else
                    w->ANNULLABTN->click();
            });
        }
        f.form.TimerINSERIMENTOTimer();
        EXPECT_EQ(targa, c.targa);
        if (nessunForm) {
            EXPECT_EQ(nessunForm->classi, QStringList());
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QStringList dopo;
        bool caricato = false;
        for (const QString& r : logProgramma(f.home).split('\n')) {
            const QString riga = r.section("; ", 1).trimmed();
            if (caricato && !riga.isEmpty())
                dopo << riga;
            caricato = caricato || riga == "CARICAMENTO DATI TRAMITE PARAMETRO";
        }
        EXPECT_EQ(dopo, c.dopo);
        EXPECT_EQ(f.form.PROVATERMINATA, c.provaTerminata);
        EXPECT_EQ(f.form.TimerINSERIMENTO->isActive(), c.timerDiNuovo);
        EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
    }
}

// A command asked for while the main form's first activation runs its update check (the
// wait form on show, the menu under it still on screen) acts once the activation is over,
// never in the middle of it: the entry form opens once, after the activation's last step,
// with the model's board rate set. Asked with the pointer and with the keyboard, as the
// display delivers them.
TEST(Attivazione, ACommandAskedDuringTheUpdateCheckActsOnceTheActivationIsOver)
{
    for (const bool tasto : {false, true}) {
        SCOPED_TRACE(tasto ? "F1" : "click on TEST FRENI");
        // An update service that never answers, on the manual clock: the check waits out
        // its time-out.
        FakeUpdateService servizio;
        ASSERT_TRUE(servizio.isListening());
        servizio.guasto(QStringLiteral("GetFtpServer"), FakeUpdateService::Guasto::Silenzio);
        platform::ManualClock orologio;
        orologio.setWallTime(QDateTime::currentDateTime());
        const platform::ScopedClock usaOrologio(orologio);
        FormConDb f;
        f.config({{"BAUDRATE", 57600}});
        platform::setSetting(QStringLiteral("Aggiornamento/Servizio"), servizio.baseUrl());
        platform::setSetting(QStringLiteral("Aggiornamento/TimeoutMs"), 2000);
        TFORMATTESA attesa(&f.form);

        bool premutoInAttesa = false;
        orologio.scheduleIn(100, [&] {
            premutoInAttesa = attesa.isVisible() && f.form.VERIFICAAGGIORNAMENTO;
            if (tasto) {
                QTest::keyClick(f.form.windowHandle(), Qt::Key_F1);
            } else {
                const QPoint centro = f.form.TESTFRENI->mapTo(&f.form, f.form.TESTFRENI->rect().center());
                QTest::mouseClick(f.form.windowHandle(), Qt::LeftButton, {}, centro);
            }
        });
        int aperture = 0;
        quint32 velocita = 0;
        bool inAttesa = true;
        QStringList logAllApertura;
        quandoModale<TFORMINSERIMENTO>([&](TFORMINSERIMENTO* w) {
            ++aperture;
            velocita = f.form.BAUDRATE;
            inAttesa = attesa.isVisible() || f.form.VERIFICAAGGIORNAMENTO;
            logAllApertura = logProgramma(f.home).split('\n');
            w->reject();
        });
        f.form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
        ASSERT_TRUE(QTest::qWaitFor([&] { return aperture > 0; }, 10000));
        EXPECT_TRUE(premutoInAttesa) << "the press did not come during the update check";
        EXPECT_FALSE(inAttesa) << "the command ran inside the update check";
        EXPECT_EQ(velocita, 57600u);
        EXPECT_TRUE(std::any_of(logAllApertura.begin(), logAllApertura.end(),
                                [](const QString& r) { return r.trimmed().endsWith("; RICERCA PARAMETRO."); }))
            << "the command ran before the activation's last step";
        // Once, and the menu is back.
        QTest::qWait(50);
        EXPECT_EQ(aperture, 1);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

namespace {

// The update service of a centre whose data are complete, offering version 9 (`versione`),
// and the updater in the program folder.
void servizioConAggiornamento(FakeUpdateService& servizio, FormConDb& f, const QString& versione = "9")
{
    ASSERT_TRUE(servizio.isListening());
    servizio.rispondi("GetFtpServer", FakeUpdateService::documento("00", servizio.baseUrl() + "/DOWNLOAD/"));
    servizio.rispondi("GetVersioneModulo", FakeUpdateService::documento("01"));
    FakeUpdateService::File offerta;
    offerta.nome = "TARVISK.UPD";
    offerta.dimensione = 10;
    offerta.versione = versione;
    servizio.rispondi("GetUpdate2", FakeUpdateService::documento("00", {}, {offerta}));
    platform::setSetting("Aggiornamento/Servizio", servizio.baseUrl());
    platform::setSetting("Aggiornamento/Download", servizio.baseUrl() + "/DOWNLOAD/");
    platform::setSetting("Aggiornamento/TimeoutMs", 2000);
    platform::setSetting("Aggiornamento/CA", QString());
    platform::setSetting("Aggiornamento/HostConsentiti", QString());
    f.datiCompleti();
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVISK_BINARY_DIR "/tools/fakeupdater/fakeupdater"),
                            f.home + "/LiveUpdate.exe"));
}

// The last update check at `quando`, in the program INI file.
void ultimaVerifica(const QString& home, const QDateTime& quando)
{
    platform::IniFile ini(home + "/Tarvisk.ini");
    ini.writeString("Impostazione", "DataLavoro", dataLavoroInTesto(quando));
    ASSERT_TRUE(ini.save());
}

QStringList righe(const QString& file)
{
    QStringList out;
    for (const QString& r : QString::fromLatin1(testutil::readFile(file)).split('\n'))
        if (!r.trimmed().isEmpty())
            out << r.section("; ", 1).trimmed();
    return out;
}

} // namespace

// An error that ends the update check: the activation's check, without its dialog, shows
// nothing; the program log gets "Errore durante l'aggiornamento:" with the error's message
// and the activation goes on. The LIVEUPDATE command shows it through the application's
// error report.
TEST(Attivazione, AnUpdateCheckErrorIsLoggedByTheActivationAndShownByLiveUpdate)
{
    struct Caso {
        const char* nome;
        const char* versione;   // offered
        bool guastoLibreria;    // the library endpoint answers HTTP 500
        const char* segno;      // in the error's message
    } casi[] = {
        {"library endpoint HTTP 500", "9", true, "GetVersioneModulo"},
        {"offered version not a number", "x.1", false, "x.1"},
    };
    for (const Caso& c : casi)
        for (const bool comando : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.nome << (comando ? ", LIVEUPDATE" : ", activation"));
            FakeUpdateService servizio;
            FormConDb f;
            ASSERT_NO_FATAL_FAILURE(servizioConAggiornamento(servizio, f, c.versione));
            if (c.guastoLibreria)
                servizio.guasto("GetVersioneModulo", FakeUpdateService::Guasto::Errore500);
            // With the command, the automatic check is not due: only the command's check runs.
            if (comando) {
                ASSERT_NO_FATAL_FAILURE(ultimaVerifica(f.home, QDateTime::currentDateTime()));
            }
            // The program started: its first activation follows the start-up.
            f.form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
            ASSERT_TRUE(QTest::qWaitFor([&] { return righe(f.home + "/TARVISK.LOG").contains("RICERCA PARAMETRO."); }));
            if (comando) {
                QTest::keyClick(&f.form, Qt::Key_F3);   // SERVICE
                f.dialogs.clear();
                QTest::mouseClick(f.form.LbButton1, Qt::LeftButton);
            }
            const QStringList log = righe(f.home + "/TARVISK.LOG");
            const QStringList erroriLog = log.filter("Errore durante l'aggiornamento:");
            if (comando) {
                ASSERT_EQ(f.dialogs.calls().size(), 1) << f.dialogs.texts().join("|").toStdString();
                EXPECT_TRUE(f.dialogs.calls()[0].text.contains(c.segno)) << f.dialogs.texts().join("|").toStdString();
                EXPECT_EQ(f.dialogs.calls()[0].caption, QApplication::applicationDisplayName());
                EXPECT_EQ(f.dialogs.calls()[0].icon, QMessageBox::Critical);
                EXPECT_TRUE(erroriLog.isEmpty());
            } else {
                EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
                ASSERT_EQ(erroriLog.size(), 1) << log.join("|").toStdString();
                EXPECT_TRUE(erroriLog[0].startsWith("Errore durante l'aggiornamento:"));
                EXPECT_TRUE(erroriLog[0].contains(c.segno)) << erroriLog[0].toStdString();
                // The activation went on past the check.
                EXPECT_GT(log.lastIndexOf("RICERCA PARAMETRO."), log.indexOf(erroriLog[0]));
                EXPECT_FALSE(dataLavoro(f.home).isEmpty());
            }
            EXPECT_FALSE(f.form.NUOVOAGGIORNAMENTO);
            EXPECT_FALSE(f.form.VERIFICAAGGIORNAMENTO);
            EXPECT_FALSE(QFile::exists(f.home + "/NEWVERSIONESOFTWARE.CFG"));
        }
}

// One press of LIVEUPDATE two hours or more after the last automatic check: the updater
// starts once, the main form closes, and nothing of the activation runs after it (its own
// check would start the updater a second time).
TEST(Attivazione, LiveUpdateStartsTheUpdaterOnceAndNoActivationFollows)
{
    FakeUpdateService servizio;
    FormConDb f;
    ASSERT_NO_FATAL_FAILURE(servizioConAggiornamento(servizio, f));
    // The first activation after the start-up finds the check done a moment ago.
    ASSERT_NO_FATAL_FAILURE(ultimaVerifica(f.home, QDateTime::currentDateTime()));
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return righe(f.home + "/TARVISK.LOG").contains("RICERCA PARAMETRO."); }));
    ASSERT_TRUE(servizio.richieste("GetUpdate2").isEmpty());
    // Three hours later.
    const QString ultima = dataLavoroInTesto(QDateTime::currentDateTime().addSecs(-3 * 3600));
    ASSERT_NO_FATAL_FAILURE(ultimaVerifica(f.home, QDateTime::currentDateTime().addSecs(-3 * 3600)));
    QTest::keyClick(&f.form, Qt::Key_F3);   // SERVICE
    const qsizetype attivazioni = righe(f.home + "/TARVISK.LOG").count("FORMACTIVE.");
    QTest::mouseClick(f.form.LbButton1, Qt::LeftButton);

    EXPECT_TRUE(f.form.NUOVOAGGIORNAMENTO);
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(servizio.richieste("GetUpdate2").size(), 1);
    EXPECT_EQ(righe(f.home + "/LOGS/LIVEUPDATE.LOG").filter(" avviato.").size(), 1);
    EXPECT_EQ(righe(f.home + "/TARVISK.LOG").count("FORMACTIVE."), attivazioni);
    EXPECT_EQ(dataLavoro(f.home), ultima);
    EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
    // The updater ran, with the program's major version.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(f.home + "/updater-call.txt"); }, 10000));
    EXPECT_TRUE(testutil::readFile(f.home + "/updater-call.txt").contains("TARVISKEST"));
    // Activated again as the program ends (the window system's activation): still nothing.
    f.form.FormActivate();
    EXPECT_EQ(servizio.richieste("GetUpdate2").size(), 1);
    EXPECT_EQ(righe(f.home + "/TARVISK.LOG").count("FORMACTIVE."), attivazioni);
}

// USCITA ends the program with the plate library's engine released, when a plate test left
// one.
TEST(Attivazione, ClosingReleasesThePlateLibraryEngine)
{
    FormConDb f;
    f.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.form));
    ASSERT_TRUE(f.form.ConnectPiatsre);
    VuvivedDll*& motore = f.form.ConnectPiatsre->vuvived.handleVuvived;
    ASSERT_TRUE(_Allocate_PstrFreniKvr(&motore));
    f.form.USCITA->click();
    EXPECT_FALSE(f.form.isVisible());
    EXPECT_EQ(motore, nullptr);
}

TEST(Attivazione, KeypadReadingsOverTheLocalSocket)
{
    platform::ManualClock clock(kInizio);
    platform::ScopedClock use(clock);
    FormConDb f;
    f.form.ConnectPed = new TconnectPed(&f.form);
    f.config({{"TIPOPEDOMETRO", 2}});

    QLocalSocket s1, s2;
    s1.connectToServer(TKeypadServer::socketPath("TASTIERAORVANEPEDOMETRO"));
    s2.connectToServer(TKeypadServer::socketPath("TASTIERAORVANEPEDOMETRO2"));
    ASSERT_TRUE(s1.waitForConnected(5000));
    ASSERT_TRUE(s2.waitForConnected(5000));
    auto send = [](QLocalSocket& s, qint64 w, qint64 l) {
        s.write(TKeypadServer::record(w, l));
        s.flush();
    };

    // The second message is not the one of pedal-meter type 2.
    send(s2, 1, 999);
    send(s1, 1, 350);
    send(s1, 2, -12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form.VALPED2 == -12; }, 5000));
    EXPECT_EQ(f.form.VALPED1, 350);
    EXPECT_EQ(f.form.ConnectPed->pedalometro1(), 350);
    EXPECT_EQ(f.form.ConnectPed->pedalometro2(), -12);
    EXPECT_TRUE(f.form.distaloFlag);
    EXPECT_EQ(f.form.timepedalometro, QTime(8, 0, 0));

    // Silence: cleared after two whole seconds, not before.
    clock.advance(1999);
    f.form.TimerVerificaPedTimer();
    EXPECT_EQ(f.form.VALPED1, 350);
    clock.advance(1);
    f.form.TimerVerificaPedTimer();
    EXPECT_EQ(f.form.VALPED1, 0);
    EXPECT_EQ(f.form.VALPED2, 0);
    EXPECT_EQ(f.form.ConnectPed->pedalometro1(), 0);

    // Two whole seconds counted with their milliseconds: a reading at 8:00:02.900 still
    // stands at 8:00:04.100 (the seconds' digits differ by two) and goes at 8:00:04.900.
    clock.advance(900);
    send(s1, 1, 360);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form.VALPED1 == 360; }, 5000));
    clock.advance(1200);
    f.form.TimerVerificaPedTimer();
    EXPECT_EQ(f.form.VALPED1, 360);
    clock.advance(800);
    f.form.TimerVerificaPedTimer();
    EXPECT_EQ(f.form.VALPED1, 0);

    // wParam 3 only refreshes the silence time.
    clock.advance(2100);
    send(s1, 3, 77);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form.timepedalometro == QTime(8, 0, 7); }, 5000));
    EXPECT_EQ(f.form.VALPED1, 0);
    EXPECT_EQ(f.form.VALPED2, 0);

    // Type 3 listens to the second message, and keeps its values through silence.
    f.config({{"TIPOPEDOMETRO", 3}});
    send(s2, 2, 410);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.form.VALPED2 == 410; }, 5000));
    clock.advance(10000);
    f.form.TimerVerificaPedTimer();
    EXPECT_EQ(f.form.VALPED2, 410);
}

TEST(Attivazione, KeypadSilenceBeforeAnyMessage)
{
    platform::ManualClock clock(kInizio);
    platform::ScopedClock use(clock);
    FormConDb f;
    f.config({{"TIPOPEDOMETRO", 2}});
    f.form.VALPED1 = 5;
    f.form.TimerVerificaPedTimer();
    EXPECT_EQ(f.form.VALPED1, 0);
    EXPECT_FALSE(f.form.distaloFlag);
}

// A stored board parameter that does not convert ends the activation at the import: the
// error in the application's report, and none of the later steps (the ratios, the board
// rate, the command-line vehicle) taken. Once the value is mended the next activation runs
// to its end.
TEST(Attivazione, ABoardParameterThatDoesNotConvertEndsTheActivation)
{
    platform::ManualClock clock(kInizio);
    platform::ScopedClock use(clock);
    FormConDb f;
    f.config({{"TIPOPFR", "K2340 AB"}, {"BAUDRATE", 57600}, {"RAPPORTOVOLTMM", 0.0}});
    auto* scheda = new TconnectScheda(&f.form);
    scheda->logFlag = false;
    f.form.cypress = scheda;
    f.form.argomentiProgramma = {"tarvisk", "PRT1"};
    f.form.BAUDRATE = 0;
    struct Caso {
        const char* valore;
        QStringList errori;   // shown
        quint32 velocita;
    } casi[] = {
        {"1.49", {"'1.49' is not a valid floating point value"}, 0},
        {"1,49", {}, 57600},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.valore);
        f.form.writeEntryValue("CaratteristicheCelleRulli", "SensibilitaCellePeso", c.valore);
        f.form.TIPOPFR = 1;
        f.form.TIPOIMPIANTO = "AUTO";
        f.dialogs.clear();
        QFile::remove(f.home + "/TARVISK.LOG");
        f.form.FormActivate();
        QStringList errori;
        for (const auto& d : f.dialogs.calls())
            if (d.icon == QMessageBox::Critical)
                errori << d.text;
        EXPECT_EQ(errori, c.errori);
        EXPECT_EQ(f.form.BAUDRATE, c.velocita);
        EXPECT_EQ(logProgramma(f.home).contains("RICERCA PARAMETRO."), c.errori.isEmpty());
        EXPECT_EQ(f.dm.CONFIGURAZIONE.fieldByName("RAPPORTOVOLTMM").asFloat() != 0.0, c.errori.isEmpty());
    }
}

// A column of the configuration row that the activation cannot take ends it there, its
// error in the application's error report and nothing of the activation after it done: the
// one-time slip value the database refuses to save (not marked done, so the next activation
// sets it), the side-slip defaults it refuses, a network protocol version that is no number.
TEST(Attivazione, AConfigurationColumnItCannotTakeEndsTheActivation)
{
    platform::ManualClock clock(kInizio);
    platform::ScopedClock use(clock);
    struct Caso {
        const char* nome;
        const char* rifiutata;   // the column whose write the database refuses
        QVariantMap colonne;
        const char* errore;
        bool slittamento;        // the slip value set and marked done
        bool aggiornamento;      // the update check ran
    } casi[] = {
        {"slip value refused", "SLITTAMENTO", {}, "scrittura rifiutata", false, false},
        {"side-slip defaults refused", "RAPPORTOVOLTMM", {{"RAPPORTOVOLTMM", 0.0}}, "scrittura rifiutata", true, true},
        {"protocol version no number", nullptr, {{"VERSIONEMCTC", "2OO"}}, "'2OO' is not a valid integer value", false,
         false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        FormConDb f;
        f.config({{"BAUDRATE", 57600}, {"SLITTAMENTO", 18}, {"VERSIONEMCTC", "100"}, {"RAPPORTOVOLTMM", 0.01},
                  {"RAPPORTOVOLTMM2", -0.02}});
        f.config(c.colonne);
        QSqlQuery q(f.dm.database());
        if (c.rifiutata) {
            ASSERT_TRUE(q.exec(QString("CREATE TRIGGER rifiuta BEFORE UPDATE OF %1 ON \"%2\" "
                                       "BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END")
                                   .arg(QLatin1String(c.rifiutata), f.dm.CONFIGURAZIONE.tableName())))
                << q.lastError().text().toStdString();
        }
        f.form.BAUDRATE = 0;
        f.form.FormActivate();
        ASSERT_EQ(f.dialogs.calls().size(), 1) << f.dialogs.texts().join("|").toStdString();
        EXPECT_TRUE(f.dialogs.calls()[0].text.contains(QLatin1String(c.errore))) << f.dialogs.texts()[0].toStdString();
        EXPECT_EQ(f.dialogs.calls()[0].caption, QApplication::applicationDisplayName());
        EXPECT_EQ(f.dialogs.calls()[0].icon, QMessageBox::Critical);
        const QString log = logProgramma(f.home);
        EXPECT_TRUE(log.contains("FORMACTIVE."));
        EXPECT_EQ(log.contains("RICERCA AGGIORNAMENTO."), c.aggiornamento);
        EXPECT_FALSE(log.contains("RICERCA PARAMETRO."));
        EXPECT_EQ(f.form.BAUDRATE, 0u);
        EXPECT_EQ(f.dm.CONFIGURAZIONE.fieldByName("SLITTAMENTO").asInteger(), c.slittamento ? 20 : 18);
        EXPECT_EQ(platform::IniFile(f.home + "/Tarvisk.ini").readBool("Impostazione", "Slittamento", false),
                  c.slittamento);
        EXPECT_EQ(dataLavoro(f.home).isEmpty(), !c.aggiornamento);
        EXPECT_DOUBLE_EQ(f.dm.CONFIGURAZIONE.fieldByName("RAPPORTOVOLTMM").asFloat(),
                         c.colonne.value("RAPPORTOVOLTMM", 0.01).toDouble());

        // The database takes the writes again: the next activation runs whole.
        if (c.rifiutata) {
            ASSERT_TRUE(q.exec("DROP TRIGGER rifiuta"));
            f.dialogs.clear();
            f.form.FormActivate();
            EXPECT_TRUE(f.dialogs.calls().isEmpty()) << f.dialogs.texts().join("|").toStdString();
            EXPECT_EQ(f.dm.CONFIGURAZIONE.fieldByName("SLITTAMENTO").asInteger(), 20);
            EXPECT_TRUE(platform::IniFile(f.home + "/Tarvisk.ini").readBool("Impostazione", "Slittamento", false));
            EXPECT_EQ(f.form.BAUDRATE, 57600u);
        }
    }
}
