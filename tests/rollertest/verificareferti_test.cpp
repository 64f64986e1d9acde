// Round trip: the result files the roller test writes (brake test in layout 200, weighing,
// suspension and drift) pass the whole formal check with no finding, for a car, a
// four-wheel-drive car and a motorcycle tested against the simulated bench, and for a
// three-axle truck with air brakes whose results are built by hand. Each file is named
// after the booking, lies next to the booking's acceptance file, and the brake-test file
// is signed as the end-of-test keys sign it.
//
// The weighing file belongs to protocol 100 (it is written beside the brake-test file of
// layout 100), and the network refuses protocol-100 files of motorcycles; so it is checked
// for the car, the four-wheel drive and the truck only. The suspension and drift files
// always carry two axle sections, so they are not checked for the three-axle truck, whose
// check asks for one section per axle.

#include "../vehicle/dativerifica.h"
#include "firmachiave.h"
#include "provafixtures.h"
#include "provaukfixture.h"
#include "referti_fixture.h"

#include "rollertest/dissimetria.h"
#include "rollertest/fileserbia.h"
#include "rollertest/fileuk.h"
#include "vehicle/firmafile.h"
#include "vehicle/prelievodativeicolo.h"
#include "vehicle/verificafile.h"

#include <gtest/gtest.h>

namespace {

const QString kDati = QStringLiteral(TARVISK_TEST_DATA "/verifica");
const QString kNumero = QStringLiteral("P0000001");

using Cambia = std::function<QByteArray(const QByteArray&)>;

// Replaces the value of an entry of the booking, or adds the entry after `dopo` when the
// booking has none.
Cambia poni(const QByteArray& chiave, const QByteArray& valore, const QByteArray& dopo = {})
{
    return [=](const QByteArray& r) {
        if (r.startsWith(chiave + '='))
            return chiave + '=' + valore;
        if (!dopo.isEmpty() && r.startsWith(dopo + '='))
            return r + '\n' + chiave + '=' + valore;
        return r;
    };
}

Cambia insieme(std::initializer_list<Cambia> cambi)
{
    const std::vector<Cambia> tutti(cambi);
    return [=](const QByteArray& r) {
        QByteArray out = r;
        for (const Cambia& c : tutti)
            out = c(out);
        return out;
    };
}

// The rule data of the test rows, with the weighing, suspension and drift files laid out
// as the writers write them (referti.txt) in place of the simplified weighing rows.
bool regoleReferti(const QString& cartella)
{
    return dativerifica::costruisci(cartella, kDati, [](QList<QStringList>& regole, QList<QStringList>&) {
        regole.removeIf([](const QStringList& r) { return r.value(0) == QLatin1String("PES"); });
        regole << dativerifica::righe(kDati + QStringLiteral("/referti.txt"));
    });
}

// What the configuration and the form give the writers, for every vehicle.
TDATIREFERTO datiConfigurazione()
{
    TDATIREFERTO d;
    d.TIPOPFR = "RB4000";
    d.MODELLOSTAMPA = "RB 4000 T";
    d.OMOLOGAZIONE = "OM0001";
    d.NUMSERIE = "0042";
    d.DATASCADENZA = QDate(2026, 12, 31);
    d.MODALITAMCTC = "dir";
    d.LIMITI_SOGLIADISSFRENOSTAZ = 30;
    d.LIMITI_SOGLIADISSSOCCORSO = 30;
    d.valoriEusama = {71, 69, 58, 61};
    d.sbilanciamento = {3, 5};
    d.derivaFinaleMKM = {2, -3};
    return d;
}

// The files a test writes: each kind with its writer.
struct File {
    const char* tipo;
    bool (TSCRITTOREREFERTI::*scrivi)(const QString&);
};
const File kPfr{"PFR", &TSCRITTOREREFERTI::SALVA_FILE_PFR_200};
const File kSos{"SOS", &TSCRITTOREREFERTI::SALVA_FILE_SOS_200};
const File kDer{"DER", &TSCRITTOREREFERTI::SALVA_FILE_DER_200};
const File kPes{"PES", &TSCRITTOREREFERTI::SALVA_FILE_PES};

// Writes the files, names them after the booking, signs the brake-test file and checks
// each with the rule data built in `cartella`. Returns "KIND: findings" and the file for
// every file that did not pass.
// The writers of an edition (none: the base edition's).
using CreaScrittore = std::function<std::unique_ptr<TSCRITTOREREFERTI>(TPROGRAMMA&, const TRISULTATIASSETOTALE&,
                                                                        const TDATIREFERTO&)>;

// The writers of one edition.
template <class SCRITTORE>
std::unique_ptr<TSCRITTOREREFERTI> scrittoreEdizione(TPROGRAMMA& p, const TRISULTATIASSETOTALE& r, const TDATIREFERTO& d)
{
    return std::make_unique<SCRITTORE>(p, r, d);
}

QStringList scriviEVerifica(const QString& cartella, TPROGRAMMA& programma, const TRISULTATIASSETOTALE& risultati,
                            const TDATIREFERTO& dati, const std::vector<File>& files, const CreaScrittore& crea = {})
{
    const std::unique_ptr<TSCRITTOREREFERTI> scrivente =
        crea ? crea(programma, risultati, dati) : std::make_unique<TSCRITTOREREFERTI>(programma, risultati, dati);
    TSCRITTOREREFERTI& scrittore = *scrivente;
    QStringList esito;
    for (const File& f : files) {
        const QString tipo = QLatin1String(f.tipo);
        if (!(scrittore.*f.scrivi)(cartella)) {
            esito << tipo + ": not written";
            continue;
        }
        const QString path = cartella + "/" + kNumero + "." + tipo;
        QFile::remove(path);
        if (!QFile::rename(cartella + "/REFERTO." + tipo, path)) {
            esito << tipo + ": not renamed";
            continue;
        }
        if (tipo == "PFR" && !FIRMA_FILE(path, firmatest::chiave().xml, "00001", "01012026", "3", dati.OMOLOGAZIONE)) {
            esito << tipo + ": not signed";
            continue;
        }
        CONTESTO_VERIFICA contesto;
        contesto.CARTELLALAVORO = cartella;
        QString errori;
        bool visuale = false;
        if (!VERIFICA_FILE(contesto, programma.VEICOLOINESAME, path, visuale, errori) || !errori.isEmpty())
            esito << tipo + ":\n" + errori + "\n" + QString::fromLatin1(testutil::readFile(path));
    }
    return esito;
}

} // namespace

// Whole roller tests against the simulated bench, on the morning of the booking's
// acceptance, followed by the writers and the formal check.
class GiroReferti : public ProvaRulli {
protected:
    void SetUp() override
    {
        clk.setWallTime(QDateTime(QDate(2026, 3, 31), QTime(9, 0, 0)));
        ProvaRulli::SetUp();
        programma.SOGLIAEFFSERVIZIO = 50;
        programma.SOGLIADISSSERVIZIO = 30;
        programma.SOGLIAEFFFRENOSTAZ = 16;
        programma.SOGLIADISSFRENOSTAZ = 30;
        programma.SOGLIAEFFSOCCORSO = 25;
        programma.SOGLIAEFFFRENOSTAZCOMB = 12;
        programma.SOGLIAASSEPOSTERIORE = 30;
        programma.SOGLIAFORZAPEDALE = 500;
        programma.SOGLIAFORZASTAZ = 400;
        programma.SOGLIAFORZALEVA = 400;
        programma.VERSIONESOFTWARE = "1.0.0.1";
        programma.DATIAMBIENTALIINS.PRESSIONE = "1013";
        programma.DATIAMBIENTALIINS.TEMPERATURA = "18";
        programma.DATIAMBIENTALIINS.UMIDITA = "55";
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 0;
        operatore.suTesto = [this](const QString& a, const QString&, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
        };
        ASSERT_TRUE(regoleReferti(cartella));
    }

    // The booking of the test, and the vehicle read from it as the vehicle entry reads it.
    void prenota(const char* fixture, const Cambia& cambia)
    {
        const QString ac2 = dativerifica::prenotazione(kDati, QLatin1String(fixture), cartella, kNumero, cambia);
        ASSERT_FALSE(ac2.isEmpty());
        VEICOLO& v = programma.VEICOLOINESAME;
        PRELIEVO_DATI_VEICOLO(ac2, v);
        v.NOMEFILE = kNumero;
        v.OPERATORE = "ROSSI";
        programma.PROTOCOLLO = kNumero;
    }

    // The command forces of every step as a pedal meter gives them: the simulated line
    // carries no pedal meter, and a file without them reports "Sforzo comando non rilevato".
    void comandi(int pedale, int leva)
    {
        for (int k = 1; k <= MAXPROVEDAFARE; ++k) {
            prova->RISULTATIVEICOLO[k].PED1 = pedale;
            prova->RISULTATIVEICOLO[k].PED2 = leva;
        }
    }

    QStringList verifica(const std::vector<File>& files, const CreaScrittore& crea = {})
    {
        TDATIREFERTO dati = datiConfigurazione();
        dati.finemisura = clk.now().time();
        return scriviEVerifica(cartella, programma, prova->RISULTATIVEICOLO, dati, files, crea);
    }
};

TEST_F(GiroReferti, CarWithParkingBrakeOnTheRearAxle)
{
    prenota("auto.AC2", insieme({poni("AzionamentoFrenoStazionamento", "MANO"),
                                 poni("ImpFrenanteServ", "IDRAULICO", "ImpFrenanteStaz")}));
    VEICOLO& v = programma.VEICOLOINESAME;
    v.CATEGORIA = "AUTO";
    v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
    v.IMPIANTOFRENOSTAZIONAMENTO = "MECCANICO";
    v.FRENOSOCCORSO = "NESSUNO";
    programma.STAZIONAMENTO = true;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    prova->esegui();
    ASSERT_TRUE(prova->PROVATERMINATA);
    ASSERT_EQ(prova->TOTPROVEDAFARE, 3);
    EXPECT_GT(prova->RISULTATIVEICOLO[1].PESOSX, 0);
    comandi(350, 250);
    EXPECT_EQ(verifica({kPfr, kSos, kDer, kPes}), QStringList());
    // The Serbian edition's brake-test file of the same test passes too.
    EXPECT_EQ(verifica({kPfr}, scrittoreEdizione<TSCRITTOREREFERTISERBIA>), QStringList());
    EXPECT_TRUE(referti::comeLoader(cartella + "/" + kNumero + ".PFR").contains("ProvaFreni/Marca=Brenvik s.r.l."));
}

TEST_F(GiroReferti, UkCarWithParkingBrakeOnTheRearAxle)
{
    // The UK plan: service of axle 1 (vector 1), parking of axle 2 (vector 4), service of
    // axle 2 (vector 3); the UK file reads its sections and masses from those vectors.
    prenota("auto.AC2", insieme({poni("AzionamentoFrenoStazionamento", "MANO"),
                                 poni("ImpFrenanteServ", "IDRAULICO", "ImpFrenanteStaz")}));
    VEICOLO& v = programma.VEICOLOINESAME;
    ASSERT_EQ(v.FRENOSTAZ, "2");
    v.CATEGORIA = "AUTO";
    v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
    v.IMPIANTOFRENOSTAZIONAMENTO = "MECCANICO";
    v.FRENOSOCCORSO = "NESSUNO";
    programma.STAZIONAMENTO = true;
    servizi.CONFIGURAZIONE.SLITTAMENTO = 30;
    benchsim::VeicoloConfig c;
    c.assi = {{400, 400}, {300, 300}};
    c.inizioSlittamento = 0.72;
    veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
    veicolo->arrivaAlle(clk.nowMs() + 5000);
    veicolo->pedale(1, corseUK(400, false));
    veicolo->pedale(2, corseUK(300, true));
    prova = std::make_unique<TPROVARULLIUK>(programma, servizi, operatore);
    prova->pedalometroClient = nullptr;
    operatore.prova = prova.get();
    prova->esegui();
    ASSERT_TRUE(prova->PROVATERMINATA);
    ASSERT_GT(prova->RISULTATIVEICOLO[4].FRENOSX, 0);
    comandi(350, 250);
    EXPECT_EQ(verifica({kPfr}, scrittoreEdizione<TSCRITTOREREFERTIUK>),
              QStringList());
    const QStringList righe = referti::comeLoader(cartella + "/" + kNumero + ".PFR");
    EXPECT_TRUE(righe.contains(QStringLiteral("DettagliFrenoStazionamentoAsse_2/ForzaFrenanteSx=%1")
                                   .arg(prova->RISULTATIVEICOLO[4].FRENOSX)));
}

TEST_F(GiroReferti, FourWheelDriveCarWithoutParkingTest)
{
    prenota("auto.AC2", insieme({poni("Veicolo4WD", "S"), poni("ImpFrenanteServ", "IDRAULICO", "ImpFrenanteStaz")}));
    VEICOLO& v = programma.VEICOLOINESAME;
    ASSERT_TRUE(v.VEICOLO4WD);
    v.CATEGORIA = "AUTO";
    v.IMPIANTOFRENOSERVIZIO = "IDRAULICO";
    v.IMPIANTOFRENOSTAZIONAMENTO = "MECCANICO";
    v.FRENOSOCCORSO = "NESSUNO";
    programma.STAZIONAMENTO = false;
    auto2Assi(5000);
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, rampa(kInizioFrenata, 400));
    veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, rampa(kInizioFrenata, 380));
    prova->esegui();
    ASSERT_TRUE(prova->PROVATERMINATA);
    ASSERT_EQ(prova->TOTPROVEDAFARE, 4);
    comandi(350, 350);
    EXPECT_EQ(verifica({kPfr, kSos, kDer, kPes}), QStringList());
    // The parking brake was not tested on the rollers: the file says why.
    EXPECT_TRUE(referti::comeLoader(cartella + "/" + kNumero + ".PFR").contains("ProvaFreni/Note=Freno Stazionamento non eseguito"));
}

TEST_F(GiroReferti, MotorcycleOnTheLeftRollers)
{
    prenota("motociclo.AC2", {});
    VEICOLO& v = programma.VEICOLOINESAME;
    ASSERT_EQ(v.NRUOTE, 2);
    motoSuiRulli();
    prova->esegui();
    ASSERT_TRUE(prova->PROVATERMINATA);
    comandi(180, 220);
    EXPECT_EQ(verifica({kPfr, kSos, kDer}), QStringList());
}

TEST(VerificaReferti, ThreeAxleTruckWithAirBrakes)
{
    // Parking brake on axles 2 and 3, forces extrapolated from the line pressure.
    platform::ManualClock orologio(QDateTime(QDate(2026, 3, 31), QTime(9, 50, 0)));
    platform::ScopedClock usa(orologio);
    const QString cartella = testutil::freshDir("verificareferti_autocarro");
    ASSERT_TRUE(regoleReferti(cartella));
    const QString ac2 = dativerifica::prenotazione(kDati, "autocarro.AC2", cartella, kNumero,
                                                   poni("ImpFrenanteServ", "PNEUMATICO", "ImpFrenanteStaz"));
    ASSERT_FALSE(ac2.isEmpty());

    referti::Prova prova;
    TPROGRAMMA& p = *prova.programma;
    VEICOLO& v = p.VEICOLOINESAME;
    v = VEICOLO{};
    PRELIEVO_DATI_VEICOLO(ac2, v);
    ASSERT_EQ(v.NUMASSI, 3);
    ASSERT_EQ(v.FRENOSTAZ, "23");
    v.NOMEFILE = kNumero;
    v.OPERATORE = "ROSSI";
    v.CATEGORIA = "AUTOCARRO";
    v.IMPIANTOFRENOSERVIZIO = "PNEUMATICO";
    v.IMPIANTOFRENOSTAZIONAMENTO = "PNEUMATICO";
    p.TIPOIMPIANTO = "AUTOCARRO";
    p.PROTOCOLLO = kNumero;
    p.STAZIONAMENTO = true;
    p.TOTPROVEDAFARE = 5;
    p.EFFTOTSERVIZIO = 54;
    p.EFFTOTSTAZIONAMENTO = 19;
    *prova.risultati = TRISULTATIASSETOTALE{};
    // axle 1 service, axle 2 service and parking, axle 3 service and parking
    const struct {
        int peso, freno, ped;
        bool staz;
    } passi[] = {{36000, 21000, 0, false}, {52000, 27000, 0, false}, {52000, 12000, 0, true},
                 {50000, 26000, 0, false}, {50000, 11500, 0, true}};
    for (int k = 1; k <= 5; ++k) {
        TRISULTATIASSE& r = (*prova.risultati)[k];
        const auto& d = passi[k - 1];
        r.PESOSX = d.peso / 2;
        r.PESODX = d.peso / 2 + 200;
        r.PESODINSX = r.PESOSX + 1500;
        r.PESODINDX = r.PESODX + 1500;
        r.FRENOSX = d.freno / 2 + 300;
        r.FRENODX = d.freno / 2 - 300;
        r.FRENODISS = calcoloDissimetria(r.FRENOSX, r.FRENODX);
        r.PED1 = 450;
        r.PED2 = 450;
        r.FORZAPARASSITASX = 400 + k;
        r.FORZAPARASSITADX = 420 + k;
        r.OVALIZZAZIONESX = k;
        r.OVALIZZAZIONEDX = k + 1;
        r.FRENOESTRAPOLATOSX = r.FRENOSX * 1.4;
        r.FRENOESTRAPOLATODX = r.FRENODX * 1.4;
        r.PRESSIONEMASSIMA = 4.5;
        r.STAZIONAMENTO = d.staz;
        r.INIZIOMISURA = (9 * 3600 + 30 * 60 + 40 * k) / 86400.0;
        r.FINEMISURA = (9 * 3600 + 31 * 60 + 40 * k) / 86400.0;
    }
    TDATIREFERTO dati = datiConfigurazione();
    dati.finemisura = QTime(9, 45, 0);
    EXPECT_EQ(scriviEVerifica(cartella, p, *prova.risultati, dati, {kPfr, kPes}), QStringList());
}
