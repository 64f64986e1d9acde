// The roller diagnostics' measuring pages against the simulated bench: which board and
// input each page and side reads on a truck bench, a car bench with one common scale and
// one with separate scales; the pedal meter and the brake-line pressure sensor on their
// own simulated lines.

#include "diagnosifixture.h"

#include "instruments/connectped.h"
#include "instruments/connectpressuresensor.h"

#include "benchsim/pedalmeter.h"
#include "benchsim/pressuresensor.h"

namespace {

struct CasoPagina {
    const char* nome;
    bool camion;
    bool peseSeparate;
    const char* canalePesoTOT;
    TDIAGNOSIRULLI::Pagina pagina;
    bool destro;
    int indirizzo;   // the board asked
    int ingresso;    // its input (1 left cell, 2 right cell)
    int indice;      // where the value lands in `dati`
};

class PagineDiagnosi : public DiagnosiBanco, public ::testing::WithParamInterface<CasoPagina> {};

TEST_P(PagineDiagnosi, LeggeLaCellaDelLatoSullaSchedaGiusta)
{
    const CasoPagina& c = GetParam();
    if (c.camion) {
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.TIPOSCHEDA = 1;
    }
    programma.PESE_SEPARATE = c.peseSeparate;
    autoSuiRulli();
    crea();
    diag->attiva();
    // The parameters loaded at activation keep the fixture's weight channel.
    scheda->canalePesoTOT = QString::fromLatin1(c.canalePesoTOT);
    ASSERT_EQ(diag->RISP, 1);
    if (c.pagina == TDIAGNOSIRULLI::Pagina::Peso)
        diag->paginaPeso();
    else
        diag->paginaFreno();
    c.destro ? diag->latoDestro() : diag->latoSinistro();
    for (int i = 1; i <= 4; ++i)
        diag->dati[i] = -1;
    const qint64 t0 = clk.nowMs();
    cicli(300);

    int giuste = 0, altre = 0;
    for (const benchsim::ReceivedRequest& r : line.requests()) {
        if (r.atMs < t0 || r.letter != 'R')
            continue;
        const bool giusta = r.address == c.indirizzo && !r.data.isEmpty() && r.data.at(0) == c.ingresso;
        (giusta ? giuste : altre) += 1;
    }
    EXPECT_GT(giuste, 3);
    EXPECT_EQ(altre, 0);
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        if (i == c.indice)
            EXPECT_NE(diag->dati[i], -1);
        else
            EXPECT_EQ(diag->dati[i], -1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Banchi, PagineDiagnosi,
    ::testing::Values(
        CasoPagina{"CamionPesoSX", true, false, "1", TDIAGNOSIRULLI::Pagina::Peso, false, 1, 1, 1},
        CasoPagina{"CamionPesoDX", true, false, "1", TDIAGNOSIRULLI::Pagina::Peso, true, 2, 2, 2},
        CasoPagina{"CamionFrenoSX", true, false, "1", TDIAGNOSIRULLI::Pagina::Freno, false, 1, 1, 3},
        CasoPagina{"CamionFrenoDX", true, false, "1", TDIAGNOSIRULLI::Pagina::Freno, true, 2, 2, 4},
        // One common scale: its channel whatever side is chosen.
        CasoPagina{"AutoPesoComuneSX", false, false, "1", TDIAGNOSIRULLI::Pagina::Peso, false, 1, 1, 1},
        CasoPagina{"AutoPesoComuneDXCanale2", false, false, "2", TDIAGNOSIRULLI::Pagina::Peso, true, 1, 2, 1},
        CasoPagina{"AutoPeseSeparateSX", false, true, "1", TDIAGNOSIRULLI::Pagina::Peso, false, 1, 1, 1},
        CasoPagina{"AutoPeseSeparateDX", false, true, "1", TDIAGNOSIRULLI::Pagina::Peso, true, 1, 2, 2},
        CasoPagina{"AutoFrenoSX", false, false, "1", TDIAGNOSIRULLI::Pagina::Freno, false, 1, 1, 3},
        CasoPagina{"AutoFrenoDX", false, true, "1", TDIAGNOSIRULLI::Pagina::Freno, true, 1, 2, 4}),
    [](const ::testing::TestParamInfo<CasoPagina>& i) { return std::string(i.param.nome); });

// The page switches the second board's inputs only on a two-board truck.
TEST_F(DiagnosiBanco, LePagineCommutanoLaSecondaSchedaSoloSulCamion)
{
    for (const bool camion : {false, true}) {
        SCOPED_TRACE(camion);
        programma.TIPOIMPIANTO = camion ? QStringLiteral("AUTOCARRO") : QStringLiteral("AUTO");
        programma.TIPOSCHEDA = 1;
        programma.PESE_SEPARATE = !camion;
        crea();
        diag->attiva();
        const qint64 t0 = clk.nowMs();
        diag->paginaPeso();
        diag->paginaFreno();
        QStringList commutazioni;
        for (const benchsim::ReceivedRequest& r : line.requests())
            if (r.atMs >= t0 && r.letter == 'C')
                commutazioni << QString::number(r.address);
        EXPECT_EQ(commutazioni, camion ? QStringList({"1", "2", "1", "2"}) : QStringList({"1", "1"}));
    }
}

// A board that refuses to switch its inputs: the errors are written with or without the
// debug option, the attempts and successes only with it.
TEST_F(DiagnosiBanco, TracceDelleCommutazioni)
{
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        programma.FLAGDEBUG = debug;
        board1.setFault('C', benchsim::BoardFault::outcome(1));
        crea();
        QStringList righe;
        diag->traccia.scrivi = [&](const QString& file, const QString& riga) { righe << file + "|" + riga; };
        diag->attiva();
        diag->paginaPeso();
        const QStringList errori{"error.log|ERRORE Commutazione canale FRENO SINISTRO",
                                 "error.log|ERRORE Commutazione canale PESO eseguita",
                                 "error.log|ERRORE Commutazione canale PESO SINISTRO"};
        for (const QString& e : errori)
            EXPECT_TRUE(righe.contains(e)) << e.toStdString();
        EXPECT_EQ(righe.contains("error.log|Tentativo commutazione canale FRENO SINISTRO"), debug);
        EXPECT_EQ(righe.contains("error.log|Tentativo commutazione canale PESO SINISTRO"), debug);
        EXPECT_EQ(righe.contains("error.log|Azzeramento celle in corso..."), debug);
    }
}

class PedalometroDiagnosi : public DiagnosiBanco {
protected:
    benchsim::PedalMeter meter;
    benchsim::InProcessLine lineaPedali{QStringLiteral("COM6"), meter};
    TconnectPed ped;

    void SetUp() override
    {
        DiagnosiBanco::SetUp();
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = 1;   // "GLT 57VX", on its serial line
        servizi.CONFIGURAZIONE.NUMPORTAPED = 6;
        ped.logFolder = cartella;
        programma.ConnectPed = &ped;
    }
};

TEST_F(PedalometroDiagnosi, IPedaliDelMisuratoreSullaPaginaSegnaliEChiusuraDellaLinea)
{
    meter.setPedals(350, 420);
    meter.startReadings(50);
    autoSuiRulli();
    crea();
    diag->attiva();
    EXPECT_EQ(diag->RISP, 3);
    EXPECT_TRUE(ped.pedometroBinario);
    EXPECT_TRUE(ped.FCommPortDriverPed->isOpen());
    diag->paginaSegnali();
    cicli(300);
    EXPECT_EQ(diag->dati[9], 350);
    EXPECT_EQ(diag->dati[10], 420);
    meter.setPedals(900, 15);
    cicli(300);
    EXPECT_EQ(diag->dati[9], 900);
    EXPECT_EQ(diag->dati[10], 15);
    diag->esci();
    EXPECT_FALSE(ped.FCommPortDriverPed->isOpen());
}

// The meter's line by the configured kind of pedal-force device, as every form opens it:
// the serial meters (1, 3) are connected on their port; without a device (0) no port is
// opened, and the pedal meter counts as not connected; the keypad program (2) opens none
// and counts by its readings.
TEST_F(PedalometroDiagnosi, LaLineaDelMisuratoreSecondoIlTipoConfigurato)
{
    const struct {
        int tipo;
        bool aperta;
        int risp;
    } casi[] = {{0, false, 1}, {1, true, 3}, {3, true, 3}, {2, false, 1}};
    for (const auto& k : casi) {
        SCOPED_TRACE(k.tipo);
        servizi.CONFIGURAZIONE.TIPOPEDOMETRO = k.tipo;
        crea();
        diag->attiva();
        EXPECT_EQ(ped.FCommPortDriverPed->isOpen(), k.aperta);
        EXPECT_EQ(diag->RISP, k.risp);
        diag->esci();
        EXPECT_FALSE(ped.FCommPortDriverPed->isOpen());
    }
}

TEST_F(PedalometroDiagnosi, SenzaProvafreniIlMisuratoreBasta)
{
    attivaSenzaSchede();
    EXPECT_EQ(diag->RISP, 2);
    EXPECT_TRUE(diag->menuAbilitato);
}

class PressioneDiagnosi : public DiagnosiBanco {
protected:
    benchsim::PressureSensor sensori;
    benchsim::InProcessLine lineaSensori{QStringLiteral("COM7"), sensori};

    void SetUp() override
    {
        DiagnosiBanco::SetUp();
        programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
        programma.TIPOSCHEDA = 1;
        programma.FLAG_FORZE_ESTRAPOLATE = true;
        servizi.CONFIGURAZIONE.PORTAPRESSSX = QStringLiteral("COM7");
        sensori.setValue("92", 310);
        sensori.setValue("91", 640);
        sensori.startReadings(100);
    }
};

TEST_F(PressioneDiagnosi, LeBarreSeguonoIlSensoreSullaPaginaSegnali)
{
    autoSuiRulli();
    crea();
    diag->attiva();
    ASSERT_TRUE(diag->pressioneVisibile);
    ASSERT_NE(diag->PressSX(), nullptr);
    EXPECT_TRUE(diag->PressSX()->IsConnected());
    // Other pages leave the bars alone.
    diag->paginaPeso();
    cicli(300);
    EXPECT_EQ(diag->PressioneSX, 0);
    diag->paginaSegnali();
    cicli(300);
    EXPECT_EQ(diag->PressioneSX, 310);
    EXPECT_EQ(diag->PressioneDX, 640);
    sensori.setValue("91", 700);
    cicli(300);
    EXPECT_EQ(diag->PressioneDX, 700);
    // One connection for the form, closed when it closes.
    diag->esci();
    EXPECT_FALSE(diag->PressSX()->IsConnected());
}

TEST_F(PressioneDiagnosi, SenzaForzeEstrapolateOSuUnBancoAutoNienteSensore)
{
    for (const auto& [impianto, estrapolate] : {std::pair{"AUTOCARRO", false}, std::pair{"AUTO", true}}) {
        SCOPED_TRACE(impianto);
        programma.TIPOIMPIANTO = QString::fromLatin1(impianto);
        programma.FLAG_FORZE_ESTRAPOLATE = estrapolate;
        crea();
        diag->attiva();
        EXPECT_FALSE(diag->pressioneVisibile);
        EXPECT_EQ(diag->PressSX(), nullptr);
    }
}

} // namespace
