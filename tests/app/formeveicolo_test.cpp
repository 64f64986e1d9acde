// The vehicle forms offscreen: loading a booking into the entry form, its confirmation up
// to the test form chosen for the bench, the limits dialog, the technicians, the pending
// bookings with the formal errors list, and the archive. Message boxes are scripted; the
// test-form runner and the desktop's open action are the test's own.
#include "app/formarchivioveicoli.h"
#include "app/formdirveicoli.h"
#include "app/formerroriformali.h"
#include "app/forminserimento.h"
#include "app/formlimiti.h"
#include "app/formresponsabiletecnico.h"
#include "instruments/connectpiastre.h"
#include "instruments/connectscheda.h"
#include "modali.h"
#include "platetest/pianopiastre.h"
#include "platform/dialogs.h"
#include "store/database.h"
#include "store/dm.h"
#include "testitagliati.h"
#include "testutil.h"
#include "vehicle/conversioni.h"
#include "vehicle/nordiva.h"
#include "vehicle/prelievodativeicolo.h"
#include "platform/inifile.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QSqlQuery>

#include <functional>
#include <memory>
#include <stdexcept>
#include <numeric>
#include <optional>
#include <vector>
#include "programmadb.h"

#include <gtest/gtest.h>

namespace {

struct Banco {
    // `datiRiferimento`: the models and limits a new installation gets stay; otherwise the
    // test adds rows of its own.
    explicit Banco(bool datiRiferimento = false)
    {
        QApplication::setQuitOnLastWindowClosed(false);
        home = testutil::freshDir("banco");
        dm.setDatabaseFolder(home + "/DATABASX");
        QString errore;
        EXPECT_TRUE(AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) << errore.toStdString();
        if (!datiRiferimento)
            senzaDatiRiferimento(dm);
        EXPECT_TRUE(dm.CONFIGURAZIONE.open());
        programma.EXE_DIR = home;
        programma.MCTC_DIR_IN_PFR = testutil::freshDir("banco_in");
        programma.MOTO_DIR_IN_PFR = testutil::freshDir("banco_moto");
        programma.DIR_METEO = home;
        programma.TIPOPFR = 1;
        programma.TIPOIMPIANTO = "AUTO";
        programma.VERSIONE_FIRMWARE = 200;
        contesto.programma = &programma;
        contesto.dm = &dm;
        contesto.avviaProva = [this](FORMPROVA f, const PARAMETRIPIASTRE& p, QWidget*) {
            avviate << f;
            piastre = p;
            veicoloAllaProva = programma.VEICOLOINESAME;
            return terminata;
        };
        contesto.getLista = [](const QString& lista) {
            return lista == "DescrizioneVeicolo_MN" ? QString("AUTOVETTURA\r\nAUTOBUS\r\n")
                   : lista == "DescrizioneVeicolo_O" ? QString("RIMORCHIO\r\n")
                                                     : QString();
        };
        contesto.apriDocumento = [this](const QString& path) {
            aperti << path;
            return true;
        };
        config({{"LINGUA", 1040}, {"PAESE", 0}});
    }
    void config(const QVariantMap& values)
    {
        TDBTable& c = dm.CONFIGURAZIONE;
        ASSERT_TRUE(c.edit());
        for (auto it = values.begin(); it != values.end(); ++it)
            ASSERT_TRUE(c.fieldByName(it.key()).setValue(it.value())) << it.key().toStdString();
        ASSERT_TRUE(c.post());
    }
    void limite(const char* categoria, bool pesante, const char* descrizione, int effServizio, int forzaStaz)
    {
        TDBTable& t = dm.LIMITI;
        ASSERT_TRUE(t.active() || t.open());
        t.setFiltered(false);
        ASSERT_TRUE(t.append());
        t.fieldByName("CATEGORIA").setAsString(categoria);
        t.fieldByName("PAESE").setAsInteger(0);
        t.fieldByName("PESANTE").setAsBoolean(pesante);
        t.fieldByName("DESCRIZIONE").setAsString(descrizione);
        t.fieldByName("DETTAGLIO").setAsString(descrizione);
        t.fieldByName("SOGLIAEFFSERVIZIO").setAsInteger(effServizio);
        t.fieldByName("SOGLIAEFFSOCCORSO").setAsFloat(effServizio / 2.0);
        t.fieldByName("SOGLIAFORZASTAZ").setAsInteger(forzaStaz);
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    }
    platform::DialogScript dialogs;
    QString home;
    TDM dm;
    TPROGRAMMA programma;
    TCONTESTOFORM contesto;
    QList<FORMPROVA> avviate;
    PARAMETRIPIASTRE piastre;
    VEICOLO veicoloAllaProva;
    bool terminata = false;
    QStringList aperti;
};

QByteArray prenotazione(const QByteArray& libretto)
{
    return "[Prenotazione]\r\nCognomeDenominazione=Rossi\r\nOperatore=Verdi\r\n[DatiLibrettoVeicolo]\r\n" + libretto;
}

} // namespace

TEST(FormInserimento, LoadsABookingOfEachProtocol)
{
    {
        Banco b;
        testutil::writeFile(b.programma.MCTC_DIR_IN_PFR + "/B0000001.AC2",
                            prenotazione("Targa=AB123CD\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"
                                         "DataPrimaImm=00001998\r\nPosAssiStaz=NSNNNNNNN\r\nNumTotaleAssi=2\r\n"
                                         "AzionamentoFrenoStazionamento=MANO\r\nImpiantoABS=S\r\n"));
        TFORMINSERIMENTO f(b.contesto);
        f.protocollo = "B0000001";
        f.TIPOVEICOLO = "A";
        f.show();
        EXPECT_EQ(f.EDTARGA->text(), "AB123CD");
        EXPECT_EQ(f.EDDENOMINAZIONE->text(), "Rossi");
        EXPECT_EQ(f.EDDATAPRIMAIMM->text(), "01/01/1998");
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(f.ASSE[i]->isChecked(), i == 1) << i;
        EXPECT_TRUE(f.ABSSI->isChecked());
        EXPECT_FALSE(f.Panel1->isEnabled());   // a protocol-200 booking is locked
        EXPECT_FALSE(f.CBRESPONSABILETECNICO->isEnabled());
    }
    {
        Banco b;
        b.programma.VERSIONE_FIRMWARE = 100;
        testutil::writeFile(b.programma.MCTC_DIR_IN_PFR + "/B0000002.ACC",
                            prenotazione("Targa=MO123\r\nTipoVeicolo=LEGGERO\r\nAnnoPrimaImm=1995\r\n"
                                         "DescrizioneVeicolo=MOTOCICLO\r\n"));
        TFORMINSERIMENTO f(b.contesto);
        f.protocollo = "B0000002";
        f.TIPOVEICOLO = "A";
        f.show();
        EXPECT_EQ(f.EDDATAPRIMAIMM->text(), "01/01/1995");
        EXPECT_EQ(f.CBCATEGORIA->text(), "L3e");
        EXPECT_TRUE(f.Panel1->isEnabled());
    }
    {
        // A motorcycle booking found only in the car folder: loaded from there, and the
        // motorcycle folders point at the car folders from then on.
        Banco b;
        testutil::writeFile(b.programma.MCTC_DIR_IN_PFR + "/B0000003.AC2",
                            prenotazione("Targa=MOTO3\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=L3e\r\n"));
        b.programma.MCTC_DIR_OUT_PFR = b.home + "/out";
        TFORMINSERIMENTO f(b.contesto);
        f.protocollo = "B0000003";
        f.TIPOVEICOLO = "M";
        f.show();
        EXPECT_EQ(f.EDTARGA->text(), "MOTO3");
        EXPECT_EQ(b.programma.MOTO_DIR_IN_PFR, b.programma.MCTC_DIR_IN_PFR);
        EXPECT_EQ(b.programma.MOTO_DIR_OUT_PFR, b.home + "/out");
    }
    {
        // The same motorcycle chosen in the pending list, which hands over its file; one
        // that lies in the motorcycle folder keeps the motorcycle folders.
        struct Caso {
            bool inCartellaMoto;
            bool cartelleAuto;
        };
        for (const Caso c : {Caso{false, true}, Caso{true, false}}) {
            SCOPED_TRACE(c.inCartellaMoto);
            Banco b;
            const QString cartella = c.inCartellaMoto ? b.programma.MOTO_DIR_IN_PFR : b.programma.MCTC_DIR_IN_PFR;
            testutil::writeFile(cartella + "/B0000004.AC2",
                                prenotazione("Targa=MOTO4\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=L3e\r\n"));
            b.programma.MCTC_DIR_OUT_PFR = b.home + "/out";
            b.programma.MOTO_DIR_OUT_PFR = b.home + "/outmoto";
            TFORMINSERIMENTO f(b.contesto);
            f.protocollo = "B0000004";
            f.TIPOVEICOLO = "M";
            f.FILEPRENOTAZIONE = cartella + "/B0000004.AC2";
            f.show();
            EXPECT_EQ(f.EDTARGA->text(), "MOTO4");
            EXPECT_EQ(b.programma.MOTO_DIR_OUT_PFR, c.cartelleAuto ? b.home + "/out" : b.home + "/outmoto");
            EXPECT_EQ(b.programma.MOTO_DIR_IN_PFR == b.programma.MCTC_DIR_IN_PFR, c.cartelleAuto);
        }
    }
    {
        // A motorcycle chosen in the pending list whose file has gone from both folders
        // before the form shows: nothing is loaded, the form keeps its defaults (unlocked)
        // and the motorcycle folders stay.
        Banco b;
        const QString motoIn = b.programma.MOTO_DIR_IN_PFR;
        b.programma.MOTO_DIR_OUT_PFR = b.home + "/outmoto";
        TFORMINSERIMENTO f(b.contesto);
        f.protocollo = "B0000005";
        f.TIPOVEICOLO = "M";
        f.FILEPRENOTAZIONE = b.programma.MCTC_DIR_IN_PFR + "/B0000005.AC2";
        f.show();
        EXPECT_TRUE(f.EDTARGA->text().isEmpty());
        EXPECT_TRUE(f.Panel1->isEnabled());
        EXPECT_TRUE(f.CBRESPONSABILETECNICO->isEnabled());
        EXPECT_EQ(b.programma.MOTO_DIR_IN_PFR, motoIn);
        EXPECT_EQ(b.programma.MOTO_DIR_OUT_PFR, b.home + "/outmoto");
    }
}

// An official booking's secondary-brake layout, through both loaders (the booking file,
// and the vehicle record the French edition loads), in protocols 200 and 100: the entry
// form shows it, the confirmation hands it to the test, judges the axle count by it, takes
// the parking imbalance threshold by it, and writes it into the vehicle copy. A protocol-200
// booking locks the panel, so what the booking says is what the test gets.
TEST(FormInserimento, TheBookingsSecondaryLayoutReachesTheTest)
{
    struct Caso {
        const char* nome;
        int versione;          // network protocol
        int paese;             // 3: the vehicle record's loader
        const char* schema;    // FrenoSoccorso of the booking
        int assi;
        int sogliaDissStaz;    // the parking imbalance threshold the test judges by
    };
    // The row's parking imbalance is 30, its secondary imbalance 45: the parking brake that
    // is the secondary brake is judged by the latter.
    const Caso casi[] = {
        {"protocol 200, three axles, per-axle circuits", 200, 0, "TT", 3, 30},
        {"protocol 200, the parking brake as secondary brake", 200, 0, "STAZIONAMENTO", 2, 45},
        {"protocol 100", 100, 0, "HH", 2, 30},
        {"alternate source's loader, protocol 200, three axles", 200, 3, "TT", 3, 30},
        {"alternate source's loader, protocol 100", 100, 3, "STAZIONAMENTO", 2, 45},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.config({{"PAESE", c.paese}});
        b.programma.VERSIONE_FIRMWARE = c.versione;
        {
            TDBTable& t = b.dm.LIMITI;
            ASSERT_TRUE(t.active() || t.open());
            t.setFiltered(false);
            ASSERT_TRUE(t.append());
            t.fieldByName("CATEGORIA").setAsString("M1");
            t.fieldByName("PAESE").setAsInteger(c.paese);
            t.fieldByName("PESANTE").setAsBoolean(false);
            t.fieldByName("DESCRIZIONE").setAsString("AUTOVETTURA");
            t.fieldByName("DETTAGLIO").setAsString("AUTOVETTURA");
            t.fieldByName("SOGLIAEFFSERVIZIO").setAsInteger(50);
            t.fieldByName("SOGLIADISSFRENOSTAZ").setAsInteger(30);
            t.fieldByName("SOGLIADISSSOCCORSO").setAsInteger(45);
            ASSERT_TRUE(t.post()) << t.lastError().toStdString();
        }
        const bool p200 = c.versione == 200;
        const QString file = b.programma.MCTC_DIR_IN_PFR + (p200 ? "/B0000001.AC2" : "/B0000001.ACC");
        QByteArray libretto = "Targa=AB123CD\r\nTipoVeicolo=LEGGERO\r\nFrenoSoccorso=" + QByteArray(c.schema) + "\r\n";
        libretto += p200 ? "CategoriaInternazionale=M1\r\nDataPrimaImm=01012015\r\nAzionamentoFrenoStazionamento=MANO\r\n"
                           "PosAssiStaz=NSNNNNNNN\r\nNumTotaleAssi=" + QByteArray::number(c.assi) + "\r\n"
                         : "DescrizioneVeicolo=AUTOVETTURA\r\nAnnoPrimaImm=2015\r\nFrenoStazionamento=MANO\r\n";
        testutil::writeFile(file, prenotazione(libretto));
        // As TEST UFFICIALE opens the form: the booking in the vehicle under test, then the
        // form with its booking number.
        b.programma.PROVAUFFICIALE = true;
        b.programma.PROTOCOLLO = "B0000001";
        PRELIEVO_DATI_VEICOLO(file, b.programma.VEICOLOINESAME);
        TFORMINSERIMENTO f(b.contesto);
        f.protocollo = "B0000001";
        f.TIPOVEICOLO = "A";
        f.show();
        EXPECT_EQ(f.CBTIPOSOCCORSO->text(), c.schema);
        EXPECT_EQ(f.Panel1->isEnabled(), !p200 || c.paese == 3);
        f.OKBTN->click();
        ASSERT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase}) << b.dialogs.texts().join("|").toStdString();
        EXPECT_EQ(b.veicoloAllaProva.FRENOSOCCORSO, c.schema);
        EXPECT_EQ(b.veicoloAllaProva.NUMASSI, c.assi);
        EXPECT_EQ(b.programma.SOGLIADISSFRENOSTAZ, c.sogliaDissStaz);
        const QByteArray copia = testutil::readFile(b.home + "/AB123CD.ac2");
        EXPECT_TRUE(copia.contains("FrenoSoccorso=" + QByteArray(c.schema) + "\r\n")) << copia.toStdString();
    }
}

// A vehicle file of the alternate source that names no secondary-brake layout (its file
// has none): the entry form keeps the layout it shows, and the test gets that layout
// rather than none.
TEST(FormInserimento, AnAlternateSourceVehicleKeepsTheSecondaryLayoutShown)
{
    Banco b;
    b.config({{"PAESE", 3}});
    {
        TDBTable& t = b.dm.LIMITI;
        ASSERT_TRUE(t.active() || t.open());
        t.setFiltered(false);
        ASSERT_TRUE(t.append());
        t.fieldByName("CATEGORIA").setAsString("M1");
        t.fieldByName("PAESE").setAsInteger(3);
        t.fieldByName("PESANTE").setAsBoolean(false);
        t.fieldByName("DESCRIZIONE").setAsString("AUTOVETTURA");
        t.fieldByName("DETTAGLIO").setAsString("AUTOVETTURA");
        t.fieldByName("SOGLIAEFFSERVIZIO").setAsInteger(50);
        ASSERT_TRUE(t.post()) << t.lastError().toStdString();
    }
    const QString cg = b.programma.MCTC_DIR_IN_PFR + "/B0000001.cg";
    testutil::writeFile(cg, "[CARTEGRISE]\r\n0200=AB123CD\r\n0202=ZFA12300000123456\r\n0203=01012015\r\n"
                            "0215=M1\r\n0216=0\r\n");
    ASSERT_TRUE(LEGGI_VEICOLO_NORDIVA(cg, b.programma.VEICOLOINESAME));
    ASSERT_TRUE(b.programma.VEICOLOINESAME.FRENOSOCCORSO.isEmpty());
    TFORMINSERIMENTO f(b.contesto);
    f.protocollo = "B0000001";
    f.show();
    EXPECT_EQ(f.EDTARGA->text(), "AB123CD");
    EXPECT_EQ(f.CBTIPOSOCCORSO->text(), "XX");
    f.CBAZSTAZ->setItemIndex(1);
    f.ASSE[1]->setChecked(true);
    f.OKBTN->click();
    ASSERT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase}) << b.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(b.veicoloAllaProva.FRENOSOCCORSO, "XX");
}

// A free test of a vehicle with neither plate nor chassis number is refused: its files
// would have no name. The chassis number alone names them.
TEST(FormInserimento, AVehicleWithNeitherPlateNorChassisIsRefused)
{
    Banco b;
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    ASSERT_TRUE(f.EDTARGA->text().isEmpty());
    ASSERT_TRUE(f.EDTELAIO->text().isEmpty());
    f.EDDATAPRIMAIMM->setText("01/01/2010");
    f.CBAZSTAZ->setItemIndex(0);
    f.OKBTN->click();
    EXPECT_EQ(b.dialogs.texts(), QStringList{"Nome non valido: vuoto"});
    EXPECT_EQ(f.focusWidget(), f.EDTARGA);
    EXPECT_TRUE(b.avviate.isEmpty());
    EXPECT_EQ(QDir(b.home).entryList({"*.ac2"}, QDir::Files | QDir::Hidden), QStringList());

    b.dialogs.clear();
    f.EDTELAIO->setText("ZFA12300000123456");
    f.OKBTN->click();
    EXPECT_TRUE(b.dialogs.texts().isEmpty()) << b.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase});
    EXPECT_TRUE(QFileInfo::exists(b.home + "/ZFA12300000123456.ac2"));
}

// The weather values shown by the entry form take their formats when the operator leaves
// a text box, halves away from zero; the confirmation writes them so into METEO.MET.
TEST(FormInserimento, WeatherValuesRoundHalvesAwayFromZero)
{
    Banco b;
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    testutil::writeFile(b.programma.DIR_METEO + "/METEO.MET",
                        "[DatiAmbientali]\r\nTempAmbiente=22.5\r\nUmiditaRelativa=54.5\r\nPressAtmosferica=101.25\r\n"
                        "VelocitaVento=2\r\n");
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.EDTARGA, Qt::LeftButton);
    QTest::keyClicks(f.EDTARGA, "AB123CD");
    QTest::mouseClick(f.EDKM, Qt::LeftButton);   // the plate box loses the focus
    EXPECT_EQ(f.EDTEMPERATURA->text(), "23");
    EXPECT_EQ(f.EDUMIDITA->text(), "55");
    EXPECT_EQ(f.EDPRESSIONE->text(), "101.3");
    f.EDDATAPRIMAIMM->setText("01/01/2010");
    f.CBAZSTAZ->setItemIndex(0);
    f.OKBTN->click();
    ASSERT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase}) << b.dialogs.texts().join("|").toStdString();
    platform::IniFile meteo(b.programma.EXE_DIR + "/METEO.MET");
    EXPECT_EQ(meteo.readString("DatiAmbientali", "TempAmbiente"), "23");
    EXPECT_EQ(meteo.readString("DatiAmbientali", "UmiditaRelativa"), "55");
    EXPECT_EQ(meteo.readString("DatiAmbientali", "PressAtmosferica"), "101.3");
}

// A heavy vehicle on a truck bench: the Italian category box lists the bare codes, its
// English twin the codes with their English detail, entry for entry.
TEST(FormInserimento, HeavyVehicleCategoriesInBothLanguages)
{
    Banco b;
    b.config({{"LINGUA", 2057}});
    b.programma.TIPOIMPIANTO = "AUTOCARRO";
    {
        TDBTable& t = b.dm.LIMITI;
        ASSERT_TRUE(t.active() || t.open());
        t.setFiltered(false);
        const std::pair<const char*, const char*> righe[] = {{"N3", "Lorry"}, {"O4", "Semi-trailer"}};
        for (const auto& [categoria, inglese] : righe) {
            ASSERT_TRUE(t.append());
            t.fieldByName("CATEGORIA").setAsString(categoria);
            t.fieldByName("PAESE").setAsInteger(0);
            t.fieldByName("PESANTE").setAsBoolean(true);
            t.fieldByName("DESCRIZIONE").setAsString("AUTOCARRO");
            t.fieldByName("DESCRIZIONEENG").setAsString("Truck");
            t.fieldByName("DETTAGLIO").setAsString("Pesante");
            t.fieldByName("DETTAGLIOENG").setAsString(inglese);
            ASSERT_TRUE(t.post()) << t.lastError().toStdString();
        }
    }
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    ASSERT_EQ(f.CBTIPOVEICOLO->text(), "PESANTE");
    QStringList it, en;
    for (int i = 0; i < f.CBCATEGORIA->count(); ++i)
        it << f.CBCATEGORIA->itemText(i);
    for (int i = 0; i < f.CBCATEGORIAENG->count(); ++i)
        en << f.CBCATEGORIAENG->itemText(i);
    EXPECT_EQ(it, QStringList({"N3", "O4"}));
    EXPECT_EQ(en, QStringList({"N3 - Lorry", "O4 - Semi-trailer"}));
    EXPECT_TRUE(f.CBCATEGORIAENG->isVisible());
    EXPECT_FALSE(f.CBCATEGORIA->isVisible());
    // A choice in the English box picks the same entry of the Italian one.
    f.CBCATEGORIAENG->setCurrentIndex(1);
    emit f.CBCATEGORIAENG->activated(1);
    EXPECT_EQ(f.CBCATEGORIA->text(), "O4");
}

TEST(FormInserimento, ConfirmationStartsTheTestFormOfTheBench)
{
    Banco b;
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    ASSERT_EQ(f.CBCATEGORIA->text(), "M1");
    EXPECT_EQ(f.CBDESCRIZIONEVEICOLO->text(), "AUTOVETTURA");
    f.EDTARGA->setText("AB123CD");
    f.EDDATAPRIMAIMM->setText("01/01/2010");
    f.CBAZSTAZ->setItemIndex(0);   // a foot-operated parking brake
    f.OKBTNClick();
    EXPECT_TRUE(b.dialogs.calls().isEmpty()) << b.dialogs.texts().join("|").toStdString();
    ASSERT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase});
    EXPECT_EQ(b.veicoloAllaProva.TARGA, "AB123CD");
    EXPECT_EQ(b.veicoloAllaProva.CATEGORIA, "AUTO");
    EXPECT_EQ(b.veicoloAllaProva.AZIONAMENTOFRENOSTAZ, "PEDALE");
    EXPECT_EQ(b.programma.SOGLIAEFFSERVIZIO, 50);
    EXPECT_EQ(b.programma.SOGLIAFORZASTAZ, 500);
    EXPECT_TRUE(QFileInfo::exists(b.home + "/AB123CD.ac2"));
    EXPECT_TRUE(QFileInfo::exists(b.home + "/METEO.MET"));
    // A test without results leaves the form open; one with results closes it.
    EXPECT_TRUE(f.isVisible());
    b.terminata = true;
    f.OKBTNClick();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);

    // A plate bench runs the plate test, with the trailer's axle count for an O4.
    Banco p;
    p.programma.TIPOPFR = 0;
    p.programma.TIPOIMPIANTO = "AUTOCARRO";
    p.limite("O4", true, "SEMIRIMORCHIO", 40, 0);
    TFORMINSERIMENTO g(p.contesto);
    g.show();
    ASSERT_EQ(CODICE_CATEGORIA(g.CBCATEGORIA->text()), "O4");
    g.EDTARGA->setText("XA123BB");
    g.ASSE[1]->setChecked(true);
    g.OKBTNClick();
    EXPECT_EQ(p.avviate, QList<FORMPROVA>{FORMPROVA::Piastre}) << p.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(p.piastre.ASSIMOTRICE, 2);
    EXPECT_EQ(p.piastre.GRUPPOASSI1, 1);
    EXPECT_EQ(p.piastre.GRUPPOASSI2, 2);
    // An axle group that is no number: the conversion error of the first such box is logged
    // as a test form's error, and no test form starts.
    struct Gruppi {
        const char* primo;
        const char* secondo;
        const char* riga;
    };
    for (const Gruppi& k : {Gruppi{"1", "2a", "[std::invalid_argument] - '2a' is not a valid integer value"},
                            Gruppi{"x", "", "[std::invalid_argument] - 'x' is not a valid integer value"},
                            Gruppi{"", "2", "[std::invalid_argument] - '' is not a valid integer value"}}) {
        SCOPED_TRACE(k.riga);
        QFile::remove(p.home + "/TARVISK.LOG");
        g.EDGRUPPOASSE1->setText(k.primo);
        g.EDGRUPPOASSE2->setText(k.secondo);
        g.OKBTNClick();
        EXPECT_EQ(p.avviate.size(), 1);
        EXPECT_TRUE(testutil::readFile(p.home + "/TARVISK.LOG").contains(k.riga))
            << testutil::readFile(p.home + "/TARVISK.LOG").toStdString();
        EXPECT_TRUE(g.isVisible());
    }
    // Groups that are whole numbers reach the plate form as typed, whatever their sign or
    // size: its plan judges whether they make up the vehicle.
    struct Numeri {
        const char* primo;
        const char* secondo;
        int gruppo1, gruppo2;
    };
    for (const Numeri& k : {Numeri{"-1", "4", -1, 4}, Numeri{"100", "2", 100, 2},
                            Numeri{" 1", "2147483647", 1, 2147483647}, Numeri{"+2", "-0", 2, 0}}) {
        SCOPED_TRACE(std::string(k.primo) + "," + k.secondo);
        p.avviate.clear();
        g.EDGRUPPOASSE1->setText(k.primo);
        g.EDGRUPPOASSE2->setText(k.secondo);
        g.OKBTNClick();
        EXPECT_EQ(p.avviate, QList<FORMPROVA>{FORMPROVA::Piastre});
        EXPECT_EQ(p.piastre.GRUPPOASSI1, k.gruppo1);
        EXPECT_EQ(p.piastre.GRUPPOASSI2, k.gruppo2);
    }
}

// An exception that escapes the test form is logged with its own class and the test counts
// as not ended: the entry form stays open with the vehicle entered.
TEST(FormInserimento, AnExceptionOfTheTestFormIsLoggedWithItsClass)
{
    struct Caso {
        std::function<void()> lancia;
        const char* riga;
    };
    const Caso casi[] = {
        {[] { throw std::runtime_error("porta chiusa"); }, "[std::runtime_error] - porta chiusa"},
        {[] { throw std::out_of_range("asse 6"); }, "[std::out_of_range] - asse 6"},
    };
    for (const Caso& k : casi) {
        Banco b;
        b.limite("M1", false, "AUTOVETTURA", 50, 400);
        b.contesto.avviaProva = [&k](FORMPROVA, const PARAMETRIPIASTRE&, QWidget*) -> bool {
            k.lancia();
            return true;
        };
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        f.EDTARGA->setText("AB123CD");
        f.EDDATAPRIMAIMM->setText("01/01/2010");
        f.OKBTNClick();
        EXPECT_TRUE(b.dialogs.calls().isEmpty()) << b.dialogs.texts().join("|").toStdString();
        EXPECT_TRUE(testutil::readFile(b.home + "/TARVISK.LOG").contains(k.riga)) << k.riga;
        EXPECT_TRUE(f.isVisible()) << k.riga;
        EXPECT_EQ(f.EDTARGA->text(), "AB123CD");
    }
}

// The confirmation on a plate bench sets the plate clients for the vehicle it confirms:
// the controller board's channels that take part, the blocks an acquisition waits for and
// the bench's plate count, and whether the analysis takes the plates' speed. Each
// confirmation starts from the bench: a sidecar's channels do not outlive its test.
TEST(FormInserimento, ConfirmationSetsThePlateClientsForTheVehicle)
{
    struct Caso {
        const char* nome;
        const char* impianto;          // TIPOIMPIANTO
        int piastre;                   // NUMPIASTRETOT
        const char* categoria;
        int assi;
        bool monoasse, anteriori;      // the single-axle box and the front plates
        int maxCanali;
        std::vector<int> accesi;       // channels 1..20 that take part
        bool velocitaPiastre;
    };
    const std::vector<int> quattro{1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<int> venti(20);
    std::iota(venti.begin(), venti.end(), 1);
    const Caso casi[] = {
        {"car", "AUTO", 4, "M1", 2, false, false, 8, quattro, true},
        {"sidecar", "AUTO", 4, "L4e", 2, false, false, 4, {1, 2, 5, 6}, true},
        {"car after the sidecar", "AUTO", 4, "M1", 2, false, false, 8, quattro, true},
        {"single front axle", "AUTO", 4, "M1", 2, true, true, 4, {1, 2, 3, 4}, false},
        {"single rear axle", "AUTO", 4, "M1", 2, true, false, 4, {5, 6, 7, 8}, false},
        {"three-axle truck on the multi-plate bench", "AUTOCARRO", 10, "N3", 3, false, false, 20, venti, true},
    };
    TconnectScheda cypress;
    TConnectPIASTRE piastre;
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Banco b;
        b.programma.TIPOPFR = 0;
        b.programma.TIPOSCHEDA = 1;
        b.programma.TIPOIMPIANTO = c.impianto;
        b.programma.NUMPIASTRETOT = c.piastre;
        b.programma.impiantoMultivuvived = c.piastre >= 10;
        b.programma.cypress = &cypress;
        b.programma.ConnectPiatsre = &piastre;
        b.limite(c.categoria, c.assi > 2, "AUTOVETTURA", 50, 400);
        b.contesto.getLista = [](const QString&) { return QStringLiteral("AUTOVETTURA\r\n"); };
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        f.CBCATEGORIA->setText(c.categoria);
        f.EDTARGA->setText("AB123CD");
        f.EDDATAPRIMAIMM->setText("01/01/2015");
        f.EDTOTASSI->setText(QString::number(c.assi));
        f.CBAZSTAZ->setItemIndex(0);
        f.ASSE[1]->setChecked(true);
        f.UTILIZZOMONOASSE->setChecked(c.monoasse);
        f.SELZINEPIASTRE->setItemIndex(c.anteriori ? 0 : 1);
        f.OKBTNClick();
        ASSERT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::Piastre}) << b.dialogs.texts().join("|").toStdString();
        EXPECT_EQ(cypress.maxCanali, c.maxCanali);
        EXPECT_EQ(cypress.numpiastre, c.piastre);
        std::vector<int> accesi;
        for (int ch = 1; ch <= 2 * c.piastre; ++ch)
            if (cypress.canali[ch])
                accesi.push_back(ch);
        EXPECT_EQ(accesi, c.accesi);
        EXPECT_EQ(piastre.USAVELOCITAPIASTRE, c.velocitaPiastre);
    }
}

// The plate options on a plate bench only: the plate choice under its caption "Utilizzo
// Piastre", with the front and rear plates to choose from, the rear ones chosen.
TEST(FormInserimento, PlateOptionsShowOnAPlateBenchOnly)
{
    for (const int tipopfr : {0, 1}) {
        SCOPED_TRACE(tipopfr);
        Banco b;
        b.programma.TIPOPFR = static_cast<quint8>(tipopfr);
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        const bool piastre = tipopfr != 1;
        QLabel* titolo = nullptr;
        for (QLabel* l : f.findChildren<QLabel*>())
            if (l->text() == "Utilizzo Piastre")
                titolo = l;
        ASSERT_NE(titolo, nullptr);
        EXPECT_EQ(titolo->isVisible(), piastre);
        EXPECT_EQ(f.SELZINEPIASTRE->isVisible(), piastre);
        EXPECT_EQ(f.UTILIZZOMONOASSE->isVisible(), piastre);
        ASSERT_EQ(f.SELZINEPIASTRE->count(), 2);
        EXPECT_EQ(f.SELZINEPIASTRE->itemText(0), "Piastre anteriore");
        EXPECT_EQ(f.SELZINEPIASTRE->itemText(1), "Piastre posteriore");
        EXPECT_EQ(f.SELZINEPIASTRE->currentIndex(), 1);
    }
}

// The parking-brake axles follow the parking-brake control: choosing "NON PRESENTE" unticks
// them, an axle ticked while it reads so is refused with the message, unticking the last
// one chooses it. A truck confirmed so has no parking axle, and the plate test it starts
// has no parking test: no parking run, and the parking flag that the summaries and the
// files read is cleared. A booking with that control leaves no axle ticked whatever it
// lists.
TEST(FormInserimento, TheParkingAxlesFollowTheParkingControl)
{
    Banco b;
    b.programma.TIPOPFR = 0;
    b.programma.TIPOIMPIANTO = "AUTOCARRO";
    b.programma.NUMPIASTRETOT = 10;
    b.programma.impiantoMultivuvived = true;
    b.limite("N3", true, "AUTOCARRO", 40, 0);
    b.contesto.getLista = [](const QString&) { return QStringLiteral("AUTOCARRO\r\n"); };
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    ASSERT_EQ(CODICE_CATEGORIA(f.CBCATEGORIA->text()), "N3");
    f.EDTARGA->setText("EF456GH");
    f.EDDATAPRIMAIMM->setText("15/03/2015");
    f.EDTOTASSI->setText("3");
    auto spuntati = [&f] {
        QString s;
        for (int i = 0; i < 7; ++i)
            if (f.ASSE[static_cast<size_t>(i)]->isChecked())
                s += QString::number(i + 1);
        return s;
    };
    auto scegli = [&f](int indice) {
        f.CBAZSTAZ->setItemIndex(indice);
        emit f.CBAZSTAZ->activated(indice);
    };
    scegli(1);   // MANO
    QTest::mouseClick(f.ASSE[2], Qt::LeftButton);
    ASSERT_EQ(spuntati(), "23");
    scegli(3);
    EXPECT_EQ(spuntati(), "");
    QTest::mouseClick(f.ASSE[2], Qt::LeftButton);
    EXPECT_EQ(spuntati(), "");
    EXPECT_EQ(b.dialogs.texts(), QStringList{"ATTENZIONE. Selezionare prima il tipo di azionamento del freno di stazionamento"});
    scegli(1);
    QTest::mouseClick(f.ASSE[2], Qt::LeftButton);
    EXPECT_EQ(spuntati(), "3");
    QTest::mouseClick(f.ASSE[2], Qt::LeftButton);
    EXPECT_EQ(spuntati(), "");
    EXPECT_EQ(f.CBAZSTAZ->text(), "NON PRESENTE");

    b.dialogs.clear();
    f.OKBTNClick();
    ASSERT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::Piastre}) << b.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(b.veicoloAllaProva.FRENOSTAZ, "");
    EXPECT_EQ(b.veicoloAllaProva.AZIONAMENTOFRENOSTAZ, "NON PRESENTE");
    EXPECT_EQ(b.veicoloAllaProva.NUMASSI, 3);
    EXPECT_TRUE(b.programma.STAZIONAMENTO) << "the confirmation asks for the parking test of every vehicle";
    TPIANOPIASTRE piano;
    ASSERT_TRUE(costruisciPianoPiastre(piano, b.programma).valido);
    EXPECT_EQ(piano.TOTPROVEDAFARE, 1);
    EXPECT_FALSE(piano.prova(1, 1).STAZIONAMENTO);
    EXPECT_FALSE(b.programma.STAZIONAMENTO);

    Banco c;
    testutil::writeFile(c.programma.MCTC_DIR_IN_PFR + "/B0000009.AC2",
                        prenotazione("Targa=AB123CD\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"
                                     "PosAssiStaz=NSSNNNNNN\r\nNumTotaleAssi=3\r\n"
                                     "AzionamentoFrenoStazionamento=NON PRESENTE\r\n"));
    TFORMINSERIMENTO g(c.contesto);
    g.protocollo = "B0000009";
    g.TIPOVEICOLO = "A";
    g.show();
    for (size_t i = 0; i < 7; ++i)
        EXPECT_FALSE(g.ASSE[i]->isChecked()) << i;
}

TEST(FormInserimento, RefusalsShowTheirMessageAndFocus)
{
    Banco b;
    b.config({{"LINGUA", 2057}});
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    f.EDTARGA->clear();
    f.OKBTNClick();
    EXPECT_EQ(b.dialogs.texts(), QStringList{"Type license plate"});
    EXPECT_EQ(f.focusWidget(), f.EDTARGA);

    b.dialogs.clear();
    f.EDTARGA->setText("../X");
    f.EDDATAPRIMAIMM->setText("01/01/2010");
    f.OKBTNClick();
    ASSERT_EQ(b.dialogs.texts().size(), 1);
    EXPECT_TRUE(b.dialogs.texts().first().contains("Nome non valido"));
    EXPECT_TRUE(b.avviate.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(b.home + "/X.ac2"));

    // A date that cannot be read ends the confirmation where the vehicle copy reads it:
    // after the checks of the towable mass and the axles, with the conversion error in the
    // application's error report, nothing written, the date stored before kept, and the
    // form open with the focus where F3 was pressed.
    b.dialogs.clear();
    f.EDTARGA->setText("AB123CD");
    f.EDDATAPRIMAIMM->setText("31/02/2010");
    f.TRAINOSI->setChecked(true);
    f.OKBTNClick();
    EXPECT_EQ(b.dialogs.texts(), QStringList{"Inserire la massa rimorchiabile"});
    EXPECT_EQ(f.focusWidget(), f.EDMASSARIMO);
    f.EDMASSARIMO->setText("1200");
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    for (const char* data : {"31/02/2010", "2010-01-15", "ieri"}) {
        SCOPED_TRACE(data);
        b.dialogs.clear();
        f.EDDATAPRIMAIMM->setText(data);
        f.EDMASSARIMO->setFocus();
        QTest::keyClick(f.EDMASSARIMO, Qt::Key_F3);
        ASSERT_EQ(b.dialogs.calls().size(), 1);
        const platform::DialogCall& rapporto = b.dialogs.calls().first();
        EXPECT_EQ(rapporto.text, QString("'%1' is not a valid date").arg(data));
        EXPECT_EQ(rapporto.caption, QApplication::applicationDisplayName());
        EXPECT_EQ(rapporto.icon, QMessageBox::Critical);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.focusWidget(), f.EDMASSARIMO);
        EXPECT_TRUE(b.avviate.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(b.home + "/AB123CD.ac2"));
        EXPECT_DOUBLE_EQ(b.programma.VEICOLOINESAME.PORTRIMO, 1200);
        EXPECT_EQ(b.programma.VEICOLOINESAME.DATAPRIMAIMM, NUMERO_DA_DATA(QDate(2010, 1, 1)));
        EXPECT_EQ(b.programma.VEICOLOINESAME.ANNOPRIMAIMM, "2010");
    }
    // Typed as a date, the same confirmation starts the test.
    b.dialogs.clear();
    f.EDDATAPRIMAIMM->setText("15/01/2010");
    QTest::keyClick(f.EDMASSARIMO, Qt::Key_F3);
    EXPECT_TRUE(b.dialogs.calls().isEmpty());
    EXPECT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase});
    EXPECT_TRUE(QFileInfo::exists(b.home + "/AB123CD.ac2"));
}

// The test options the confirmation stores in the configuration row, over a row the database
// refuses to save or that is missing: the database's error is shown in the application's
// error report, the confirmation ends there (no weather file, no vehicle copy, no test) and
// the row keeps what it stored. Once the database takes the row again, the same
// confirmation stores the options and starts the test.
TEST(FormInserimento, TestOptionsTheDatabaseCannotSaveEndTheConfirmation)
{
    struct Caso {
        const char* come;
        const char* sql;      // makes the row refused or missing
        const char* errore;   // in the report
        const char* ripristino;
        bool riletta;         // the table read again after the row was put back
    } casi[] = {
        {"refused", "CREATE TRIGGER rifiuta BEFORE UPDATE ON \"%1\" BEGIN SELECT RAISE(ABORT, 'scrittura rifiutata'); END",
         "scrittura rifiutata", "DROP TRIGGER rifiuta", false},
        {"missing", "DELETE FROM \"%1\"", "no row to edit", "INSERT INTO \"%1\" (LINGUA, PAESE) VALUES (1040, 0)", true},
    };
    for (const Caso& k : casi) {
        SCOPED_TRACE(k.come);
        Banco b;
        b.config({{"AVANZAMENTOMANUALE", false}});
        b.limite("M1", false, "AUTOVETTURA", 50, 400);
        const QString tabella = b.dm.CONFIGURAZIONE.tableName();
        QSqlQuery q(b.dm.database());
        ASSERT_TRUE(q.exec(QString::fromLatin1(k.sql).arg(tabella)));
        b.dm.CONFIGURAZIONE.close();
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        f.EDTARGA->setText("AB123CD");
        f.EDDATAPRIMAIMM->setText("01/01/2010");
        f.AVANZAMENTOMANUALE->setChecked(true);
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.EDTARGA->setFocus();
        QTest::keyClick(f.EDTARGA, Qt::Key_F3);
        ASSERT_EQ(b.dialogs.calls().size(), 1) << b.dialogs.texts().join("|").toStdString();
        const platform::DialogCall& rapporto = b.dialogs.calls().first();
        EXPECT_TRUE(rapporto.text.contains(QLatin1String(k.errore))) << rapporto.text.toStdString();
        EXPECT_EQ(rapporto.caption, QApplication::applicationDisplayName());
        EXPECT_EQ(rapporto.icon, QMessageBox::Critical);
        EXPECT_TRUE(b.avviate.isEmpty());
        EXPECT_TRUE(f.isVisible());
        EXPECT_FALSE(QFileInfo::exists(b.home + "/METEO.MET"));
        EXPECT_FALSE(QFileInfo::exists(b.home + "/AB123CD.ac2"));
        ASSERT_TRUE(q.exec(QString("SELECT COUNT(*) FROM \"%1\" WHERE AVANZAMENTOMANUALE").arg(tabella)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 0);

        // The database takes the row again: the next F3 stores the options and starts the test.
        const QString ripristino = QString::fromLatin1(k.ripristino);
        ASSERT_TRUE(q.exec(ripristino.contains("%1") ? ripristino.arg(tabella) : ripristino));
        if (k.riletta)
            b.dm.CONFIGURAZIONE.close();
        b.dialogs.clear();
        QTest::keyClick(f.EDTARGA, Qt::Key_F3);
        EXPECT_TRUE(b.dialogs.calls().isEmpty()) << b.dialogs.texts().join("|").toStdString();
        EXPECT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase});
        ASSERT_TRUE(q.exec(QString("SELECT COUNT(*) FROM \"%1\" WHERE AVANZAMENTOMANUALE").arg(tabella)));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
    }
}

// A Serbian bench on the limits of a new installation: a car first registered from 2017 is
// judged by the rows of the newer vehicles, an older one by the others; the heavy type lists
// every row of the edition, so each category twice, and either entry of a category judges
// the vehicle by the row of its registration. A category whose row the table lacks is
// refused at the entry with a message, and no test starts on thresholds left from before.
TEST(FormInserimento, SerbianLimitsByRegistrationAndACategoryWithoutLimits)
{
    Banco b(true);
    b.config({{"PAESE", 2}});
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    f.CBCATEGORIA->setItemIndex(f.CBCATEGORIA->findText("M1"));
    f.CBCATEGORIAChange();
    f.EDTARGA->setText("BG123AA");
    f.CBAZSTAZ->setItemIndex(1);   // a hand lever
    f.ASSE[1]->setChecked(true);
    const struct {
        const char* data;
        int servizio;
        double soccorso;
    } casi[] = {{"15/03/2018", 58, 29.0}, {"01/01/2017", 58, 29.0}, {"31/12/2016", 50, 25.0}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.data);
        b.avviate.clear();
        b.programma.SOGLIAEFFSERVIZIO = 0;
        f.EDDATAPRIMAIMM->setText(c.data);
        // The limits dialog shows them before the test.
        QStringList letti;
        {
            ChiudiModali modali([&](QWidget* w) {
                if (auto* l = qobject_cast<TLimiti*>(w))
                    letti << l->EDEFFSERVIZIO->text() << l->EDEFFSOCCORSO->text();
            });
            f.limitiBtnClick();
        }
        EXPECT_EQ(letti, QStringList({QString(">=%1%").arg(c.servizio), QString(">=%1%").arg(c.soccorso, 0, 'f', 1)}));
        f.OKBTNClick();
        EXPECT_TRUE(b.dialogs.texts().isEmpty()) << b.dialogs.texts().join("|").toStdString();
        EXPECT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliSerbia});
        EXPECT_EQ(b.programma.SOGLIAEFFSERVIZIO, c.servizio);
        EXPECT_DOUBLE_EQ(b.programma.SOGLIAEFFSOCCORSO, c.soccorso);
        EXPECT_EQ(b.programma.SOGLIAEFFFRENOSTAZ, 16);
        EXPECT_EQ(b.programma.SOGLIADISSSERVIZIO, 30);
    }

    // The centre's table lacks the newer cars' row: told, and nothing starts.
    ASSERT_TRUE(QSqlQuery(b.dm.database())
                    .exec("DELETE FROM LIMITI WHERE CATEGORIA = 'M1' AND PAESE = 2 AND IMMDOPO2012 = 1"));
    b.avviate.clear();
    b.programma.SOGLIAEFFSERVIZIO = 0;
    f.EDDATAPRIMAIMM->setText("15/03/2018");
    f.OKBTNClick();
    EXPECT_EQ(b.dialogs.texts(), QStringList{"Limiti di riferimento non presenti per la categoria selezionata"});
    EXPECT_EQ(f.focusWidget(), f.CBCATEGORIA);
    EXPECT_TRUE(b.avviate.isEmpty());
    EXPECT_EQ(b.programma.SOGLIAEFFSERVIZIO, 0);
    EXPECT_TRUE(f.isVisible());
    b.dialogs.clear();
    f.EDDATAPRIMAIMM->setText("15/03/2016");
    f.OKBTNClick();
    EXPECT_TRUE(b.dialogs.texts().isEmpty()) << b.dialogs.texts().join("|").toStdString();
    EXPECT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliSerbia});

    // A truck bench: the heavy categories, one entry per row (before 2017, then from 2017
    // on), as the showing and as the type rules list them.
    Banco camion(true);
    camion.config({{"PAESE", 2}});
    camion.programma.TIPOIMPIANTO = "AUTOCARRO";
    // The newer lorries' row made stricter, so that the row taken shows.
    ASSERT_TRUE(QSqlQuery(camion.dm.database())
                    .exec("UPDATE LIMITI SET SOGLIAEFFSERVIZIO = 48 WHERE CATEGORIA = 'N3' AND PAESE = 2 "
                          "AND IMMDOPO2012 = 1"));
    TFORMINSERIMENTO g(camion.contesto);
    g.show();
    ASSERT_EQ(g.CBTIPOVEICOLO->text(), "PESANTE");
    const auto voci = [](const TComboBox* c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i).section(" - ", 0, 0);
        return out;
    };
    const QStringList pesanti{"M2", "M3", "N2", "N3", "O3", "O4", "M2", "M3", "N2", "N3", "O3", "O4"};
    EXPECT_EQ(voci(g.CBCATEGORIA), pesanti);
    EXPECT_EQ(g.CBCATEGORIAENG->count(), g.CBCATEGORIA->count());
    g.CBTIPOVEICOLOChange();
    EXPECT_EQ(voci(g.CBCATEGORIA), pesanti);
    EXPECT_EQ(voci(g.CBCATEGORIAENG), pesanti);
    g.EDTARGA->setText("BG456BB");
    g.CBAZSTAZ->setItemIndex(1);
    g.ASSE[1]->setChecked(true);
    const struct {
        int voce;   // which of the two "N3" entries is picked
        const char* data;
        int servizio;
    } scelte[] = {{3, "15/03/2018", 48}, {9, "15/03/2018", 48}, {3, "31/12/2016", 45}, {9, "31/12/2016", 45}};
    for (const auto& c : scelte) {
        SCOPED_TRACE(QString("%1 %2").arg(c.voce).arg(c.data).toStdString());
        camion.avviate.clear();
        camion.programma.SOGLIAEFFSERVIZIO = 0;
        g.EDDATAPRIMAIMM->setText(c.data);
        g.CBCATEGORIA->setCurrentIndex(c.voce);
        emit g.CBCATEGORIA->activated(c.voce);
        g.CBDESCRIZIONEVEICOLO->setItemIndex(0);   // the operator picks a description
        g.OKBTNClick();
        EXPECT_TRUE(camion.dialogs.texts().isEmpty()) << camion.dialogs.texts().join("|").toStdString();
        EXPECT_EQ(camion.avviate, QList<FORMPROVA>{FORMPROVA::RulliSerbia});
        EXPECT_EQ(camion.programma.VEICOLOINESAME.CATEGORIAINT, "N3");
        EXPECT_EQ(camion.programma.SOGLIAEFFSERVIZIO, c.servizio);
    }
}

// A copy of the same vehicle already in the program folder, named ".AC2" by another
// writer, is the file the confirmation writes: one file, with nothing of the earlier one.
TEST(FormInserimento, TheVehicleCopyReplacesAnEarlierOneWhateverItsCase)
{
    Banco b;
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    testutil::writeFile(b.home + "/AB123CD.AC2", "[DatiLibrettoVeicolo]\r\nDataPrimaImm=04052001\r\n"
                                                 "PressioneRiferimento=650\r\n");
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    f.EDTARGA->setText("AB123CD");
    f.CBAZSTAZ->setItemIndex(0);
    f.OKBTNClick();
    ASSERT_EQ(b.avviate, QList<FORMPROVA>{FORMPROVA::RulliBase}) << b.dialogs.texts().join("|").toStdString();
    const QStringList copie = QDir(b.home).entryList({"AB123CD.*"}, QDir::Files);
    ASSERT_EQ(copie, QStringList{"AB123CD.AC2"});
    platform::IniFile copia(b.home + "/AB123CD.AC2");
    EXPECT_EQ(copia.readString("DatiLibrettoVeicolo", "Targa"), "AB123CD");
    EXPECT_EQ(copia.readString("DatiLibrettoVeicolo", "DataPrimaImm"), "");
    EXPECT_EQ(copia.readString("DatiLibrettoVeicolo", "PressioneRiferimento"), "");
}

// Escape cancels the entry form from any of its boxes, also while a drop-down list is
// open; Escape in a dialog opened over the form closes only that dialog.
TEST(FormInserimento, EscapeCancelsTheForm)
{
    Banco b;
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    {
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        f.EDDATAPRIMAIMM->setText("01/01/2010");
        bool chiusoSoloLimiti = false;
        ChiudiModali modali([&](QWidget* w) {
            if (qobject_cast<TLimiti*>(w)) {
                QTest::keyClick(w, Qt::Key_Escape);
                chiusoSoloLimiti = !w->isVisible() && f.isVisible();
            }
        });
        f.limitiBtnClick();
        EXPECT_TRUE(chiusoSoloLimiti);
        EXPECT_TRUE(f.isVisible());
        QTest::keyClick(f.EDKM, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
    {
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        f.activateWindow();
        QApplication::processEvents();
        f.CBCATEGORIA->showPopup();
        QApplication::processEvents();
        ASSERT_TRUE(f.CBCATEGORIA->view()->isVisible());
        QTest::keyClick(f.CBCATEGORIA->view(), Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.result(), QDialog::Rejected);
        EXPECT_FALSE(f.CBCATEGORIA->view()->isVisible());
    }
}

// The digit keys of the entry form: in a text box they type digits; elsewhere "3"
// confirms and "4" cancels, unless the remote-control program is the pedal-force device.
TEST(FormInserimento, DigitKeysConfirmAndCancelOutsideTheTextBoxes)
{
    enum class Esito { Digitato, Confermato, Annullato, Niente };
    struct Caso {
        int pedometro;
        bool inCasellaTesto;   // the focus on EDKM, else on the category box
        Qt::Key tasto;
        Esito esito;
    };
    const Caso casi[] = {
        {0, true, Qt::Key_3, Esito::Digitato},    {0, true, Qt::Key_4, Esito::Digitato},
        {0, false, Qt::Key_3, Esito::Confermato}, {0, false, Qt::Key_4, Esito::Annullato},
        {2, false, Qt::Key_3, Esito::Niente},     {2, false, Qt::Key_4, Esito::Niente},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << "pedometro " << c.pedometro << (c.inCasellaTesto ? " EDKM" : " CBCATEGORIA")
                                        << " key " << QKeySequence(c.tasto).toString().toStdString());
        Banco b;
        b.config({{"TIPOPEDOMETRO", c.pedometro}});
        b.limite("M1", false, "AUTOVETTURA", 50, 400);
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        QWidget* w = c.inCasellaTesto ? static_cast<QWidget*>(f.EDKM) : f.CBCATEGORIA;
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(w, c.tasto);
        QApplication::processEvents();
        EXPECT_EQ(f.EDKM->text(), c.esito == Esito::Digitato ? QKeySequence(c.tasto).toString() : QString());
        // The empty plate names no vehicle copy: a confirmation ends with that message.
        EXPECT_EQ(b.dialogs.texts(),
                  c.esito == Esito::Confermato ? QStringList{"Nome non valido: vuoto"} : QStringList{});
        EXPECT_EQ(f.isVisible(), c.esito != Esito::Annullato);
    }
}

// The axle count takes digits, backspace and tab as characters; keys that type no
// character (the arrows, Delete) edit it.
TEST(FormInserimento, AxleCountKeys)
{
    Banco b;
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    f.EDTOTASSI->setText("23");
    f.EDTOTASSI->setCursorPosition(0);
    QKeyEvent canc(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7f)));
    QApplication::sendEvent(f.EDTOTASSI, &canc);
    EXPECT_EQ(f.EDTOTASSI->text(), "3");
    f.EDTOTASSI->clear();
    QTest::keyClicks(f.EDTOTASSI, "a-4.");
    EXPECT_EQ(f.EDTOTASSI->text(), "4");
    EXPECT_TRUE(f.ASSE[3]->isEnabled());
    EXPECT_FALSE(f.ASSE[4]->isEnabled());
}

// On a truck bench, choosing the heavy type with a first-registration date that cannot be
// read gives its conversion error in the application's error report, once the heavy
// vehicles' categories and brake boxes are set (the date does not choose the rows); the
// form stays open. The light type does not read the date.
TEST(FormInserimento, HeavyTypeWithAnUnreadableDate)
{
    Banco b;
    b.programma.TIPOIMPIANTO = "AUTOCARRO";
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    b.limite("N3", true, "AUTOCARRO", 50, 400);
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    ASSERT_EQ(f.CBTIPOVEICOLO->text(), "PESANTE");
    f.EDDATAPRIMAIMM->setText("31/02/2010");
    QTest::keyClick(f.CBTIPOVEICOLO, Qt::Key_Up);
    ASSERT_EQ(f.CBTIPOVEICOLO->text(), "LEGGERO");
    EXPECT_EQ(f.CBCATEGORIA->text(), "M1 - AUTOVETTURA");
    EXPECT_TRUE(b.dialogs.calls().isEmpty()) << b.dialogs.texts().join("|").toStdString();
    QTest::keyClick(f.CBTIPOVEICOLO, Qt::Key_Down);
    ASSERT_EQ(f.CBTIPOVEICOLO->text(), "PESANTE");
    ASSERT_EQ(b.dialogs.calls().size(), 1);
    const platform::DialogCall& rapporto = b.dialogs.calls().first();
    EXPECT_EQ(rapporto.text, "'31/02/2010' is not a valid date");
    EXPECT_EQ(rapporto.caption, QApplication::applicationDisplayName());
    EXPECT_EQ(rapporto.icon, QMessageBox::Critical);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.CBCATEGORIA->text(), "N3 - AUTOCARRO");
    EXPECT_EQ(f.CBCATEGORIA->count(), 1);
    EXPECT_EQ(f.CBIMPIANTOSOCCORSO->currentIndex(), 1);
    // The category's rules ran too: a heavy N3 has no secondary-brake layout.
    EXPECT_EQ(f.CBTIPOSOCCORSO->text(), "NESSUNO");
    EXPECT_FALSE(f.CBAZFRENOSERVIZIO->isEnabled());
    // A date typed as a date: the heavy type is chosen without a word.
    b.dialogs.clear();
    f.EDDATAPRIMAIMM->setText("28/02/2010");
    QTest::keyClick(f.CBTIPOVEICOLO, Qt::Key_Up);
    QTest::keyClick(f.CBTIPOVEICOLO, Qt::Key_Down);
    ASSERT_EQ(f.CBTIPOVEICOLO->text(), "PESANTE");
    EXPECT_TRUE(b.dialogs.calls().isEmpty()) << b.dialogs.texts().join("|").toStdString();
}

TEST(FormInserimento, LimitsDialog)
{
    Banco b;
    b.limite("M2", false, "AUTOBUS", 50, 400);
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    f.CBCATEGORIA->setText("M2");
    f.EDNUMTOTPOSTI->setText("12");
    f.ABSNO->setChecked(true);
    f.limitiBtnClick();
    EXPECT_EQ(b.dialogs.texts(), QStringList{"Immettere la data di prima immatricolazione"});
    f.EDDATAPRIMAIMM->setText("15/09/1991");
    QStringList letti;
    ChiudiModali modali([&](QWidget* w) {
        if (auto* l = qobject_cast<TLimiti*>(w))
            letti << l->EDEFFSERVIZIO->text() << l->EDEFFSOCCORSO->text() << l->EDSOGLIALEVASTAZIONAMENTO->text();
    });
    f.limitiBtnClick();
    EXPECT_EQ(letti, QStringList({">=48%", ">=24%", "<=400 N"}));
}

TEST(FormInserimento, TechniciansList)
{
    Banco b;
    TFORMRESPONSABILETECNICO t(b.contesto);
    t.edresponsabiletecnico->setText("Mario Rossi");
    t.W7SpeedButton2Click();
    t.W7SpeedButton2Click();   // already there: nothing added, nothing shown
    t.edresponsabiletecnico->setText("mario rossi");
    t.W7SpeedButton2Click();
    t.edresponsabiletecnico->setText("Anna Neri'); DROP TABLE responsabilitecnici; --");
    t.W7SpeedButton2Click();
    EXPECT_TRUE(b.dialogs.calls().isEmpty());
    ASSERT_EQ(t.DBGrid1->rowCount(), 3);
    t.edresponsabiletecnico->clear();
    t.W7SpeedButton2Click();
    EXPECT_EQ(b.dialogs.texts(), QStringList{"Inserire il nome ed il cognome del responsabile tecnio."});

    b.dialogs.answer(QMessageBox::Yes);
    t.DBGrid1->selectRow(1);
    t.W7SpeedButton1Click();
    ASSERT_EQ(t.DBGrid1->rowCount(), 2);

    TFORMINSERIMENTO f(b.contesto);
    f.riempiTecnici();
    ASSERT_EQ(f.CBRESPONSABILETECNICO->count(), 2);
    EXPECT_EQ(f.CBRESPONSABILETECNICO->itemText(0), "Mario Rossi");
    EXPECT_EQ(f.CBRESPONSABILETECNICO->itemText(1), "Anna Neri'); DROP TABLE responsabilitecnici; --");

    // An operator with a control character: refused as it is typed or pasted, and refused
    // when it reaches the list some other way.
    b.dialogs.clear();
    t.edresponsabiletecnico->clear();
    t.edresponsabiletecnico->insert("Ver\tdi");
    EXPECT_EQ(t.edresponsabiletecnico->text(), "");
    t.edresponsabiletecnico->setText("Ver\tdi");
    t.W7SpeedButton2Click();
    EXPECT_EQ(b.dialogs.texts(), QStringList{"Il nome contiene caratteri non ammessi."});
    f.riempiTecnici();
    EXPECT_EQ(f.CBRESPONSABILETECNICO->count(), 2);
    // The entry form's typed boxes refuse them too.
    for (QLineEdit* e : {f.EDTARGA, f.EDTELAIO, f.EDDENOMINAZIONE, f.EDKM}) {
        e->clear();
        e->insert("A\tB");
        EXPECT_FALSE(e->text().contains('\t')) << e->objectName().toStdString();
    }
}

TEST(FormDirVeicoli, FindingsKeepTheListOpenACleanBookingClosesIt)
{
    Banco b;
    testutil::writeFile(b.programma.MCTC_DIR_IN_PFR + "/B0000001.AC2",
                        prenotazione("Targa=PULITA\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"));
    testutil::writeFile(b.programma.MCTC_DIR_IN_PFR + "/B0000002.AC2",
                        prenotazione("Targa=ERRATA\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"));
    b.contesto.verifica = [](const VEICOLO& v, const QString&, QString& errori) {
        if (v.TARGA == "ERRATA")
            errori = "AC2;DatiLibrettoVeicolo;Targa;ERRATA;Valore non valido;5;;9\r\n";
        return errori.isEmpty();
    };
    TFORMDIRVEICOLI d(b.contesto);
    d.show();
    ASSERT_EQ(d.TABACC->rowCount(), 2);
    EXPECT_EQ(d.TABACC->horizontalHeaderItem(1)->text(), "Targa");
    int righeErrori = 0;
    ChiudiModali modali([&](QWidget* w) {
        if (auto* e = qobject_cast<TFORMERRORIFORMALI*>(w))
            righeErrori = e->TABERRORI->rowCount();
    });
    d.TABACC->selectRow(1);
    d.OKBTN->click();
    QTest::qWait(30);
    EXPECT_EQ(modali.classi, QStringList{"TFORMERRORIFORMALI"});
    EXPECT_EQ(righeErrori, 1);
    EXPECT_TRUE(d.isVisible());

    // A double click only selects its row: the list confirms on its keys and its button.
    d.TABACC->selectRow(0);
    const QRect cella = d.TABACC->visualItemRect(d.TABACC->item(0, 1));
    QTest::mouseClick(d.TABACC->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::mouseDClick(d.TABACC->viewport(), Qt::LeftButton, {}, cella.center());
    QTest::qWait(30);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(b.programma.VEICOLOINESAME.TARGA, "PULITA");
    d.setFocus();
    QTest::keyClick(&d, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.PROTOCOLLO, "B0000001");
    EXPECT_EQ(d.TIPOVEICOLO, "A");
    EXPECT_EQ(b.programma.VEICOLOINESAME.TARGA, "PULITA");
}

namespace {

// The archive or the pending list (one clean booking waiting), shown and made active.
std::unique_ptr<QDialog> elencoAttivo(Banco& b, bool archivio)
{
    testutil::writeFile(b.programma.MCTC_DIR_IN_PFR + "/B0000001.AC2",
                        prenotazione("Targa=PULITA\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"));
    b.contesto.verifica = [](const VEICOLO&, const QString&, QString&) { return true; };
    std::unique_ptr<QDialog> d;
    if (archivio)
        d = std::make_unique<TFORMARCHIVIOVEICOLI>(b.contesto);
    else
        d = std::make_unique<TFORMDIRVEICOLI>(b.contesto);
    d->show();
    d->activateWindow();
    return d;
}

} // namespace

// The digit keys of the two lists: the pending bookings always answer to "3" and "4"; the
// archive drops them when the remote-control program is the pedal-force device.
TEST(FormeElenco, DigitKeysByPedalDevice)
{
    struct Caso {
        bool archivio;
        int pedometro;
        Qt::Key tasto;
        bool chiude;
        QDialog::DialogCode esito;
    };
    const Caso casi[] = {
        {false, 0, Qt::Key_3, true, QDialog::Accepted},  {false, 2, Qt::Key_3, true, QDialog::Accepted},
        {false, 2, Qt::Key_4, true, QDialog::Rejected},  {true, 0, Qt::Key_3, true, QDialog::Accepted},
        {true, 2, Qt::Key_3, false, QDialog::Rejected},  {true, 2, Qt::Key_4, false, QDialog::Rejected},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << (c.archivio ? "archive" : "pending") << " pedometro " << c.pedometro
                                        << " key " << QKeySequence(c.tasto).toString().toStdString());
        Banco b;
        b.config({{"TIPOPEDOMETRO", c.pedometro}});
        const std::unique_ptr<QDialog> d = elencoAttivo(b, c.archivio);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        d->setFocus();
        QTest::keyClick(d.get(), c.tasto);
        EXPECT_EQ(d->isVisible(), !c.chiude);
        if (c.chiude) {
            EXPECT_EQ(d->result(), c.esito);
        }
    }
}

// Enter confirms and Esc cancels both lists wherever the focus is on the form: in the grid,
// on another button, in the archive's search box or date pickers.
TEST(FormeElenco, EnterAndEscapeWhateverHasTheFocus)
{
    struct Caso {
        bool archivio;
        const char* fuoco;
        Qt::Key tasto;
        QDialog::DialogCode esito;
    };
    const Caso casi[] = {
        {false, "TABACC", Qt::Key_Return, QDialog::Accepted},     {false, "TABACC", Qt::Key_Escape, QDialog::Rejected},
        {false, "AGGIORNABTN", Qt::Key_Enter, QDialog::Accepted}, {false, "ANNULLABTN", Qt::Key_Return, QDialog::Accepted},
        {true, "TABACC", Qt::Key_Return, QDialog::Accepted},      {true, "ricercaText", Qt::Key_Return, QDialog::Accepted},
        {true, "CalendarPicker1", Qt::Key_Return, QDialog::Accepted},
        {true, "ricercaText", Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << (c.archivio ? "archive " : "pending ") << c.fuoco << " key "
                                        << QKeySequence(c.tasto).toString().toStdString());
        Banco b;
        const std::unique_ptr<QDialog> d = elencoAttivo(b, c.archivio);
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        auto* w = d->findChild<QWidget*>(c.fuoco);
        ASSERT_NE(w, nullptr);
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        QTest::keyClick(w, c.tasto);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), c.esito);
        if (!c.archivio && c.esito == QDialog::Accepted) {
            EXPECT_EQ(static_cast<TFORMDIRVEICOLI*>(d.get())->PROTOCOLLO, "B0000001");
        }
    }
}

// The two vehicle lists grow their texts and rows with the form, by the factor of the side
// that grew less; a resize that keeps the height or the width scales nothing.
TEST(FormeElenco, TextsAndRowsGrowWithTheForm)
{
    struct Passo {
        QSize dimensione;
        double fattore;   // of the row height, from the size before
    };
    // From 1200 x 900, each step from the one before.
    const Passo passi[] = {
        {{1600, 1200}, 1600 / 1200.0},   // both sides by a third: the width's factor
        {{1600, 900}, 1.0},              // the width kept: nothing
        {{2400, 1200}, 1200 / 900.0},    // the height grew less: its factor
        {{1200, 1200}, 1.0},             // the height kept: nothing
        {{900, 600}, 0.5},               // the height shrank more (grew less): its factor
    };
    for (const bool archivio : {false, true}) {
        SCOPED_TRACE(archivio ? "archive" : "pending bookings");
        Banco b;
        std::unique_ptr<TFORMELENCO> d;
        if (archivio)
            d = std::make_unique<TFORMARCHIVIOVEICOLI>(b.contesto);
        else
            d = std::make_unique<TFORMDIRVEICOLI>(b.contesto);
        d->setWindowState(Qt::WindowNoState);
        d->resize(1200, 900);
        d->show();
        ASSERT_TRUE(testutil::portaA(*d, QSize(1200, 900)));
        QTableWidget* tabella = d->findChild<QTableWidget*>("TABACC");
        QLabel* titolo = d->findChildren<QLabel*>().value(0);
        ASSERT_TRUE(tabella && titolo);
        double riga = tabella->verticalHeader()->defaultSectionSize();
        double testo = QFontInfo(tabella->font()).pixelSize();
        double etichetta = QFontInfo(titolo->font()).pixelSize();
        for (const Passo& p : passi) {
            SCOPED_TRACE(testing::Message() << p.dimensione.width() << "x" << p.dimensione.height());
            ASSERT_TRUE(testutil::portaA(*d, p.dimensione));
            riga = std::lround(riga * p.fattore);
            testo = std::lround(testo * p.fattore);
            etichetta = std::lround(etichetta * p.fattore);
            EXPECT_EQ(tabella->verticalHeader()->defaultSectionSize(), riga);
            EXPECT_EQ(QFontInfo(tabella->font()).pixelSize(), testo);
            EXPECT_EQ(QFontInfo(titolo->font()).pixelSize(), etichetta);
        }
    }
}

// The columns of the pending list and of the archive are thirtieths of the form's width,
// the last one less 5 pixels.
TEST(FormeElenco, ColumnsAreThirtiethsOfTheForm)
{
    struct Caso {
        bool archivio;
        std::vector<int> larghezze;   // at 50 pixels a thirtieth
    };
    for (const Caso& c : {Caso{false, {150, 350, 350, 645}}, Caso{true, {100, 300, 150, 750, 195}}}) {
        SCOPED_TRACE(c.archivio ? "archive" : "pending bookings");
        Banco b;
        std::unique_ptr<TFORMELENCO> d;
        if (c.archivio)
            d = std::make_unique<TFORMARCHIVIOVEICOLI>(b.contesto);
        else
            d = std::make_unique<TFORMDIRVEICOLI>(b.contesto);
        d->setWindowState(Qt::WindowNoState);
        d->show();
        ASSERT_TRUE(testutil::portaA(*d, QSize(1500, 900)));
        QTableWidget* tabella = d->findChild<QTableWidget*>("TABACC");
        ASSERT_TRUE(tabella);
        std::vector<int> viste;
        for (int col = 0; col < tabella->columnCount(); ++col)
            viste.push_back(tabella->columnWidth(col));
        EXPECT_EQ(viste, c.larghezze);
    }
}

// The pending list with no booking shows one empty row, which names no booking; a booking's
// kind is drawn as its picture over the whole cell, without the kind's letters beside it.
TEST(FormDirVeicoli, EmptyRowAndKindPicture)
{
    Banco b;
    b.contesto.verifica = [](const VEICOLO&, const QString&, QString&) { return true; };
    {
        TFORMDIRVEICOLI d(b.contesto);
        d.show();
        EXPECT_EQ(d.TABACC->rowCount(), 1);
        d.OKBTN->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(b.dialogs.texts(), QStringList{"Nome non valido: vuoto"});
    }
    testutil::writeFile(b.programma.MCTC_DIR_IN_PFR + "/B0000001.AC2",
                        prenotazione("Targa=PULITA\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"));
    TFORMDIRVEICOLI d(b.contesto);
    d.setWindowState(Qt::WindowNoState);
    d.show();
    ASSERT_TRUE(testutil::portaA(d, QSize(1600, 600)));
    ASSERT_EQ(d.TABACC->rowCount(), 1);
    const QRect cella = d.TABACC->visualRect(d.TABACC->model()->index(0, 0));
    ASSERT_GT(cella.width(), 150);   // wider than the picture's own 128 pixels
    const QImage immagine = d.TABACC->viewport()->grab().toImage();
    // Near the cell's right edge the stretched picture's green band, not the selection.
    const QColor verde(40, 160, 60);
    EXPECT_EQ(immagine.pixelColor(cella.right() - 8, cella.center().y()), verde);
    EXPECT_EQ(immagine.pixelColor(cella.left() + 8, cella.center().y()), verde);
}

TEST(FormErroriFormali, PlacementAndDetails)
{
    Banco b;
    TFORMERRORIFORMALI e(b.contesto);
    e.ELENCOERRORI = "PFR;ProvaFreni;Targa;AB;Dimensione non valida;12;Targa corta;9\r\n"
                     "DatiLibrettoVeicolo;Km;;Dato obbligatorio mancante;4\r\n";
    e.show();
    ASSERT_EQ(e.TABERRORI->rowCount(), 2);
    // No fixed column: "File Misura" is the grid's first column, at its left edge.
    EXPECT_EQ(e.TABERRORI->viewport()->x(), e.TABERRORI->frameWidth());
    EXPECT_EQ(e.TABERRORI->item(0, 0)->text(), "PFR");
    EXPECT_EQ(e.TABERRORI->item(1, 0)->text(), "");
    EXPECT_EQ(e.TABERRORI->item(1, 1)->text(), "DatiLibrettoVeicolo");
    e.TABERRORI->selectRow(1);
    EXPECT_EQ(e.EDSEZIONE->text(), "DatiLibrettoVeicolo");
    EXPECT_EQ(e.MEMOERRORE->toPlainText(), "Dato obbligatorio mancante");
    EXPECT_EQ(e.EDNUMRIGA->text(), "4");
}

// The findings show in the order the check wrote them until the operator sorts by a header;
// after a sort the details are those of the row clicked.
TEST(FormErroriFormali, CheckOrderUntilSortedThenTheClickedRowsDetails)
{
    Banco b;
    TFORMERRORIFORMALI e(b.contesto);
    e.ELENCOERRORI = "AC2;DatiLibrettoVeicolo;Targa;X;Valore non valido;7;Causa b;9\r\n"
                     "PFR;ProvaFreni;Km;;Dato obbligatorio mancante;12;Causa a;9\r\n"
                     "ACC;Prenotazione;Nome;Y;Dimensione non valida;3;Causa c;9\r\n";
    e.show();
    auto colonna = [&e](int c) {
        QStringList out;
        for (int r = 0; r < e.TABERRORI->rowCount(); ++r)
            out << e.TABERRORI->item(r, c)->text();
        return out;
    };
    EXPECT_EQ(colonna(0), QStringList({"AC2", "PFR", "ACC"}));
    // A click on "Riga errore" sorts by the column's text.
    QTest::mouseClick(e.TABERRORI->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(e.TABERRORI->horizontalHeader()->sectionViewportPosition(5) + 5, 5));
    ASSERT_EQ(colonna(5), QStringList({"12", "3", "7"}));
    e.TABERRORI->selectRow(0);
    EXPECT_EQ(e.EDFILEMISURA->text(), "PFR");
    EXPECT_EQ(e.EDENTRY->text(), "Km");
    EXPECT_EQ(e.MEMOCAUSA->toPlainText(), "Causa a");
}

// The formal errors report closes with its button or Esc, wherever the focus is; the list
// forms' keys (F3, "3", Enter, F4, "4") are not its own and leave it open. Its rows and
// texts grow with it.
TEST(FormErroriFormali, EscapeClosesItEnterDoesNotAndItGrowsWithTheForm)
{
    struct Caso {
        const char* fuoco;
        Qt::Key tasto;
        std::optional<QDialog::DialogCode> esito;   // none: still open
    };
    const Caso casi[] = {
        {"TABERRORI", Qt::Key_F3, std::nullopt},     {"TABERRORI", Qt::Key_3, std::nullopt},
        {"TABERRORI", Qt::Key_Return, std::nullopt}, {"EDSEZIONE", Qt::Key_Enter, std::nullopt},
        {"MEMOCAUSA", Qt::Key_Return, std::nullopt}, {"OKBTN", Qt::Key_Return, std::nullopt},
        {"TABERRORI", Qt::Key_F4, std::nullopt},     {"TABERRORI", Qt::Key_4, std::nullopt},
        {"MEMOCAUSA", Qt::Key_Escape, QDialog::Rejected},
        {"OKBTN", Qt::Key_Space, QDialog::Accepted},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.fuoco << " key " << QKeySequence(c.tasto).toString().toStdString());
        Banco b;
        TFORMERRORIFORMALI e(b.contesto);
        e.ELENCOERRORI = "AC2;DatiLibrettoVeicolo;Targa;X;Valore non valido;7;Causa b;9\r\n";
        e.show();
        e.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
        auto* w = e.findChild<QWidget*>(c.fuoco);
        ASSERT_NE(w, nullptr);
        w->setFocus();
        QTest::keyClick(w, c.tasto);
        EXPECT_EQ(e.isVisible(), !c.esito.has_value());
        if (c.esito) {
            EXPECT_EQ(e.result(), *c.esito);
        }
    }

    Banco b;
    TFORMERRORIFORMALI e(b.contesto);
    e.setWindowState(Qt::WindowNoState);
    e.resize(1200, 900);
    e.show();
    ASSERT_TRUE(testutil::portaA(e, QSize(1200, 900)));
    const int riga = e.TABERRORI->verticalHeader()->defaultSectionSize();
    ASSERT_TRUE(testutil::portaA(e, QSize(1600, 1200)));
    EXPECT_EQ(e.TABERRORI->verticalHeader()->defaultSectionSize(), std::lround(riga * 1600 / 1200.0));
}

TEST(FormArchivioVeicoli, ListsFiltersAndOpensOnlyTheCheckedReport)
{
    Banco b;
    const QString arch = b.home + "/ARCHIVIO";
    testutil::writeFile(arch + "/AB123CD.AC2",
                        prenotazione("Targa=AB123CD\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"));
    testutil::writeFile(arch + "/AB123CD.PFR", "[ProvaFreni]\r\nDataMisura=05032024\r\n");
    testutil::writeFile(arch + "/AB123CD.PDF", "%PDF-1.4");
    testutil::writeFile(arch + "/ZFA9.AC2",
                        prenotazione("Targa=Estero\r\nTelaio=ZFA9\r\nTipoVeicolo=PESANTE\r\nCategoriaInternazionale=N3\r\n"));
    TFORMARCHIVIOVEICOLI a(b.contesto);
    // Pending events are let through while the archive is read, before its first file.
    int righeAllEvento = -1;
    QTimer::singleShot(0, &a, [&] { righeAllEvento = a.TABACC->rowCount(); });
    a.show();
    EXPECT_EQ(righeAllEvento, 0);
    ASSERT_EQ(a.TABACC->rowCount(), 2);
    QStringList nomi;
    for (int r = 0; r < 2; ++r)
        nomi << a.TABACC->item(r, 1)->text() + " " + a.TABACC->item(r, 4)->text();
    EXPECT_EQ(nomi, QStringList({"ZFA9 30/12/1899", "AB123CD 05/03/2024"}));   // by date

    a.TABACC->selectRow(0);
    EXPECT_FALSE(a.BTNSTAMPAPFR->isEnabled());
    a.TABACC->selectRow(1);
    ASSERT_TRUE(a.BTNSTAMPAPFR->isEnabled());
    a.BTNSTAMPAPFR->click();
    EXPECT_EQ(b.aperti, QStringList{arch + "/AB123CD.PDF"});

    // Every cell's hint is its whole text.
    EXPECT_EQ(a.TABACC->item(1, 4)->toolTip(), "05/03/2024");
    EXPECT_EQ(a.TABACC->item(1, 1)->toolTip(), "AB123CD");

    // The search box takes the digits 3 and 4: they are typed, not "Conferma" or "Annulla".
    a.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&a));
    a.ricercaText->setFocus();
    QTest::keyClicks(a.ricercaText, "123");
    EXPECT_EQ(a.ricercaText->text(), "123");
    EXPECT_TRUE(a.isVisible());
    EXPECT_FALSE(a.TABACC->isRowHidden(1));
    EXPECT_TRUE(a.TABACC->isRowHidden(0));
    QTest::keyClick(a.ricercaText, Qt::Key_4);
    EXPECT_EQ(a.ricercaText->text(), "1234");
    EXPECT_TRUE(a.isVisible());
    a.ricercaText->clear();

    QTest::keyClicks(a.ricercaText, "zfa");
    EXPECT_FALSE(a.TABACC->isRowHidden(0));
    EXPECT_TRUE(a.TABACC->isRowHidden(1));
    a.ricercaText->clear();
    EXPECT_FALSE(a.TABACC->isRowHidden(1));
    a.CalendarPicker1->setDate(QDate(2024, 1, 1));
    a.cercaBtnClick();
    EXPECT_TRUE(a.TABACC->isRowHidden(0));
    EXPECT_FALSE(a.TABACC->isRowHidden(1));

    // A vehicle whose report was never saved as PDF: the click does nothing.
    QFile::rename(arch + "/AB123CD.PDF", arch + "/AB123CD.tmp");
    b.dialogs.clear();
    b.aperti.clear();
    a.BTNSTAMPAPFR->click();
    EXPECT_TRUE(b.aperti.isEmpty());
    EXPECT_TRUE(b.dialogs.calls().isEmpty()) << b.dialogs.texts().join("|").toStdString();
    QFile::rename(arch + "/AB123CD.tmp", arch + "/AB123CD.PDF");

    // No program for PDF files on this desktop: the operator is told, and the report stays.
    b.contesto.apriDocumento = [](const QString&) { return false; };
    TFORMARCHIVIOVEICOLI senzaVisualizzatore(b.contesto);
    senzaVisualizzatore.show();
    senzaVisualizzatore.TABACC->selectRow(1);
    b.dialogs.clear();
    senzaVisualizzatore.BTNSTAMPAPFR->click();
    ASSERT_EQ(b.dialogs.texts().size(), 1);
    EXPECT_TRUE(b.dialogs.texts()[0].startsWith("Impossibile aprire il referto")) << b.dialogs.texts()[0].toStdString();
    EXPECT_TRUE(QFile::exists(arch + "/AB123CD.PDF"));
}

// Every drop-down of the entry form opens its list and closes it again, with the focus
// moving between the boxes as a click would move it.
TEST(FormInserimento, EveryDropDownOpens)
{
    Banco b;
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    TFORMINSERIMENTO f(b.contesto);
    f.show();
    f.activateWindow();
    QApplication::processEvents();
    const QList<TComboBox*> caselle = f.findChildren<TComboBox*>();
    ASSERT_FALSE(caselle.isEmpty());
    for (TComboBox* c : caselle) {
        if (!c->isVisibleTo(&f) || !c->isEnabled() || c->count() == 0)
            continue;
        SCOPED_TRACE(c->objectName().toStdString());
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() - 5, c->height() / 2));
        QApplication::processEvents();
        if (!c->view()->isVisible())
            c->showPopup();
        QApplication::processEvents();
        EXPECT_TRUE(c->view()->isVisible());
        c->hidePopup();
        QApplication::processEvents();
        EXPECT_FALSE(c->view()->isVisible());
    }
}

// At the forms' design size of 1024 x 720 every caption, button and column header shows
// its whole text.
TEST(FormeVeicolo, EveryTextFitsAtTheDesignSize)
{
    Banco b;
    b.limite("M1", false, "AUTOVETTURA", 50, 400);
    {
        // The form takes the screen: a 1024 x 720 one here.
        // On an X server the window is first mapped at the screen's size: the design size
        // is set once that is done, or the server's late answer to the mapping takes it back.
        TFORMINSERIMENTO f(b.contesto);
        f.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
        f.ridimensiona_controlli(QSize(1024, 720));
        EXPECT_TRUE(QTest::qWaitFor([&] { return f.size() == QSize(1024, 720); }, 5000))
            << f.width() << "x" << f.height();
        EXPECT_EQ(testutil::testiTagliati(&f), QStringList{});
        testutil::salvaSchermata(&f, "inserimento");
    }
    {
        const QString arch = b.home + "/ARCHIVIO";
        testutil::writeFile(arch + "/AB123CD.AC2",
                            prenotazione("Targa=AB123CD\r\nTipoVeicolo=LEGGERO\r\nCategoriaInternazionale=M1\r\n"));
        testutil::writeFile(arch + "/AB123CD.PFR", "[ProvaFreni]\r\nDataMisura=05032024\r\n");
        TFORMARCHIVIOVEICOLI a(b.contesto);
        a.show();
        EXPECT_TRUE(testutil::portaA(a, QSize(1024, 720))) << a.width() << "x" << a.height();
        EXPECT_EQ(testutil::testiTagliati(&a), QStringList{});
        testutil::salvaSchermata(&a, "archivio");
    }
}
