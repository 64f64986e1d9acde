// The Serbian edition of the roller test against the simulated bench under the manual
// clock: board start-up, weighing on the rollers and on the external scales, motor start,
// periodic checks, drift of both axles, suspension repeat, keys and form.

#include "rollertest/formprovarulliserbia.h"
#include "rollertest/provarulliserbia.h"

#include "provafixtures.h"

#include "benchsim/fotocamera.h"
#include "rollertest/fotoserbia.h"

#include <QBuffer>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

using benchsim::BoardFault;

namespace {

// The services of the tests, with the parameter store's writes kept.
class ServiziRegistro final : public TSERVIZIPROVA {
public:
    QStringList scritture;   // "section/entry=value"
    void writeEntryValue(const QString& s, const QString& e, const QString& v) override
    {
        scritture << s + "/" + e + "=" + v;
    }
};

} // namespace

class ProvaSerbia : public ProvaRulli {
protected:
    ServiziRegistro registro;
    TPROVARULLISERBIA* serbia = nullptr;

    void SetUp() override
    {
        ProvaRulli::SetUp();
        nuovaSerbia();
    }
    // A new Serbian run in place of the fixture's base run.
    void nuovaSerbia()
    {
        registro.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        registro.CARTELLALAVORO = servizi.CARTELLALAVORO;
        auto p = std::make_unique<TPROVARULLISERBIA>(programma, registro, operatore);
        serbia = p.get();
        prova = std::move(p);
        prova->pedalometroClient = nullptr;
        operatore.prova = prova.get();
    }
    // One axle of `kg` per wheel on the rollers now.
    void asse(double kg)
    {
        benchsim::VeicoloConfig c;
        c.assi = {{kg, kg}};
        veicolo = std::make_unique<benchsim::VeicoloSuiRulli>(line, board1, c);
        veicolo->arriva();
    }
    // The first time a prompt line holds `testo`, on the program clock; -1 when never.
    qint64 quando(const QString& testo)
    {
        return tempi.value(testo, -1);
    }
    QHash<QString, qint64> tempi;
    void registraTempi()
    {
        operatore.suTesto = [this](const QString& a, const QString& b, const QString& c) {
            for (const QString& t : {a + "|" + b + "|" + c, a, b})
                if (!tempi.contains(t))
                    tempi.insert(t, clk.nowMs());
        };
    }
    QStringList fileRisultato() const
    {
        return QDir(cartella).entryList({"REFERTO*", "*.PFR", "*.PES", "*.SOS", "*.DER", "*.pdf"}, QDir::Files);
    }
};

// ---- start-up ----

TEST_F(ProvaSerbia, BoardsAreTriedThreeTimesAndTheBenchRevisionSetsTheResolution)
{
    struct Caso {
        const char* nome;
        QString indirizzoMotori;   // "3": no board answers there
        QString versioneBanco;
        bool connessa;
        int erroriMotori;
        QStringList scritture;
        int numeroBit;
    };
    const QString parametro = "CaratteristicheCelleRulli/NUMEROBIT=16384";
    const Caso casi[] = {
        {"silent motor board", "3", "V2", true, 3, {}, 4096},
        {"TRU rev3", "1", "TRU rev3 2.1", true, 0, {parametro}, 16384},
        {"TRU rev4", "1", "TRU rev4", true, 0, {parametro}, 16384},
        {"TRU rev2", "1", "TRU rev2", true, 0, {}, 4096},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        QFile::remove(cartella + "/error.log");
        board1.config().versione = c.versioneBanco;
        programma.INDIRIZZOMOTORI = c.indirizzoMotori;
        registro.scritture.clear();
        nuovaSerbia();
        scheda->NUMEROBIT = 4096;
        EXPECT_EQ(prova->avvioProva(), c.connessa);
        EXPECT_EQ(righe("error.log", "ERRORE COMUNICAZIONE SCHEDA MOTORI"), c.erroriMotori);
        EXPECT_EQ(registro.scritture, c.scritture);
        EXPECT_EQ(scheda->NUMEROBIT, c.numeroBit);
        scheda->disconnettiSeriale();
    }
    // A closed port: nothing to try.
    programma.INDIRIZZOMOTORI = "1";
    registro.CONFIGURAZIONE.NUMPORTA = 7;
    prova->esegui();
    EXPECT_EQ(operatore.testi.last(), "PROVAFRENI NON CONNESSO|VERIFICARE IMPOSTAZIONI|PREMI ESC PER USCIRE");
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
}

TEST_F(ProvaSerbia, VersionRules)
{
    EXPECT_EQ(numeroBitDaVersioneBanco("TRU rev3"), 16384);
    EXPECT_EQ(numeroBitDaVersioneBanco("TRU rev41"), 16384);
    EXPECT_EQ(numeroBitDaVersioneBanco("TRU rev"), 0);
    EXPECT_EQ(numeroBitDaVersioneBanco("tru rev3"), 0);
    EXPECT_TRUE(gestioneFrenoElettricoDaVersione("QM rev5.3"));
    EXPECT_TRUE(gestioneFrenoElettricoDaVersione("TRU rev5c2"));
    EXPECT_FALSE(gestioneFrenoElettricoDaVersione("QM rev6"));
    EXPECT_EQ(serbia->fondoScala(), 7000);
    programma.TIPOIMPIANTO = "AUTOCARRO";
    EXPECT_EQ(serbia->fondoScala(), 4550);
}

// ---- weighing ----

TEST_F(ProvaSerbia, CarAxleStandingStillIsConfirmedAfterFiveSeconds)
{
    collega();
    asse(500);   // 1000 kg: 9810 N on the one weighing input
    clk.advance(3000);
    const qint64 t0 = clk.nowMs();
    prova->pesaturaVeicolo();
    ASSERT_EQ(righe("error.log", "PESATURA COMPLETATA"), 1);
    // The mass stays on the screen 3 s after the confirmation.
    EXPECT_TRUE(operatore.testi.last().startsWith("MASSA ASSE VEICOLO|"));
    const qint64 confermata = clk.nowMs() - 3000 - t0;
    // The 15 readings of the mean fill after the first second, one a pass.
    EXPECT_GE(confermata, 5000);
    EXPECT_LT(confermata, 6000);
    EXPECT_NEAR(prova->RISULTATIVEICOLO[1].PESOSX, 9810 / 2.0, 6);
    EXPECT_NEAR(prova->sogliaAcquisizioneFreno, scheda->pesoSX / 6, 1e-9);
}

TEST_F(ProvaSerbia, LightAxlesByBench)
{
    struct Caso {
        const char* nome;
        double kg;           // whole axle on the one input
        const char* banco;
        bool accettato;
    };
    // 17 and 18 counts of the input: about 188 N (under 196 N) and 199.6 N (under 200 N, so
    // it never enters the mean, which stays 0).
    const Caso casi[] = {
        {"195 N class, truck", 19.2, "AUTOCARRO", false},
        {"199 N, truck", 20.3, "AUTOCARRO", true},
        {"199 N, car", 20.3, "AUTO", false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        programma.TIPOIMPIANTO = c.banco;
        nuovaSerbia();
        collega();
        line.scenario().set(benchsim::quantity::pesoAsse, c.kg);
        const qint64 t0 = clk.nowMs();
        const auto esc = clk.scheduleIn(60000, [this] { prova->ESC(); });
        const bool stabile = prova->pesaturaVeicolo();
        clk.cancel(esc);
        if (c.kg > 20) {
            EXPECT_TRUE(scheda->pesoTOT > 196 && scheda->pesoTOT < 200) << scheda->pesoTOT;
        } else {
            EXPECT_LT(scheda->pesoTOT, 196);
        }
        EXPECT_EQ(stabile, c.accettato);
        if (c.accettato) {
            EXPECT_LT(clk.nowMs() - t0, 60000);
        }
    }
}

TEST_F(ProvaSerbia, TruckAxleOverTheBenchClassStopsTheRun)
{
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.PESE_SEPARATE = true;
    board1.config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
    board1.config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
    struct Caso {
        double kgLato;
        bool ferma;
    };
    // 2 x 6100 kg: 119682 N; 2 x 6170 kg: 121055 N (class 1 allows 120000 N).
    for (const Caso& c : {Caso{6100, false}, Caso{6170, true}}) {
        SCOPED_TRACE(c.kgLato);
        line.scenario().set(benchsim::quantity::pesoSX, c.kgLato);
        line.scenario().set(benchsim::quantity::pesoDX, c.kgLato);
        nuovaSerbia();
        collega();
        operatore.testi.clear();
        prova->pesaturaVeicolo();
        EXPECT_EQ(prova->PROVAPFRATTIVA, !c.ferma);
        EXPECT_EQ(operatore.conta("PESO OLTRE LIMITI CONSENTITI PER LA CLASSE DEL BANCO") > 0, c.ferma);
    }
}

TEST_F(ProvaSerbia, ExternalScalesTakeNoWeightBeforeFifteenSeconds)
{
    programma.FLAG_PESE_ESTERNE = true;
    board1.config().gruppoA[1].quantity = benchsim::quantity::pesoSX;
    board1.config().gruppoA[2].quantity = benchsim::quantity::pesoDX;
    struct Caso {
        double kgLato;
        bool pesato;
    };
    // 400 kg a side; 10 kg a side is under 200 N in all.
    for (const Caso& c : {Caso{400, true}, Caso{10, false}}) {
        SCOPED_TRACE(c.kgLato);
        line.scenario().set(benchsim::quantity::pesoSX, c.kgLato);
        line.scenario().set(benchsim::quantity::pesoDX, c.kgLato);
        nuovaSerbia();
        collega();
        const qint64 t0 = clk.nowMs();
        const auto esc = clk.scheduleIn(40000, [this] { prova->ESC(); });
        EXPECT_EQ(serbia->pesaturaPeseEsterne(), c.pesato);
        clk.cancel(esc);
        EXPECT_TRUE(operatore.mostrato("AVVIO PROVA|SALIRE SULLE PESE|"));
        if (c.pesato) {
            const qint64 pesato = clk.nowMs() - 3000 - t0;
            EXPECT_GE(pesato, 15000);
            EXPECT_LT(pesato, 15100);
            EXPECT_NEAR(prova->RISULTATIVEICOLO[1].PESOSX, 400 * 9.81, 12);
            EXPECT_NEAR(prova->RISULTATIVEICOLO[1].PESODX, 400 * 9.81, 12);
        }
    }
}

// ---- motor start and periodic checks ----

TEST_F(ProvaSerbia, MotorsAreJudgedAfterTheirDelay)
{
    struct Caso {
        const char* nome;
        QString descrizione;
        int ritardo;
        qint64 giudizio;   // from the accepted start command
    };
    const Caso casi[] = {
        {"car", "", 1300, 1300},
        {"quad", "QUAD", 10, 2500},
        // A delay of 10 ms or less is judged after the default delay, never waited on forever.
        {"car with a 5 ms delay", "", 5, 1300},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        nuovaSerbia();
        collega();
        auto2Assi();
        clk.advance(2000);
        programma.VEICOLOINESAME.DESCRIZIONEVEICOLO = c.descrizione;
        prova->ritardoMotoreDestro = c.ritardo;
        tempi.clear();
        registraTempi();
        const qint64 inizio = clk.nowMs();
        ASSERT_TRUE(prova->partenzaMotori(1));
        qint64 sinistro = -1, destro = -1;
        for (const auto& e : board1.storiaUscite()) {
            if (e.atMs < inizio)
                continue;
            if ((e.byte & 1) && sinistro < 0)
                sinistro = e.atMs;
            if ((e.byte & 4) && destro < 0)
                destro = e.atMs;
        }
        ASSERT_GE(sinistro, 0);
        ASSERT_GE(destro, 0);
        const qint64 avvio = quando("ATTENDERE|AVVIO MISURA|");
        ASSERT_GE(avvio, 0);
        if (c.descrizione == "QUAD") {
            // Both at once; the run-up is judged 2500 ms after the 500 ms that follow the command.
            EXPECT_EQ(destro, sinistro);
            EXPECT_GE(avvio - sinistro, c.giudizio + 500);
            EXPECT_LT(avvio - sinistro, c.giudizio + 700);
        } else {
            const qint64 sx = quando("ATTENZIONE|PARTENZA MOTORE DESTRO|");
            if (c.ritardo > 10) {
                ASSERT_GE(sx, 0);
                EXPECT_GE(sx - sinistro, c.giudizio);
                EXPECT_LT(sx - sinistro, c.giudizio + 200);
                EXPECT_GE(destro - sx, 150);
            }
            EXPECT_GE(avvio - destro, c.giudizio);
            EXPECT_LT(avvio - destro, c.giudizio + 200);
        }
        scheda->fermaMotori("1");
        veicolo.reset();
        operatore.suTesto = {};
    }
}

TEST_F(ProvaSerbia, BlockedWheelOrLostConnectionEndsTheRunForItsRepeat)
{
    // A follower roll standing still for four checks: motors stopped, the run ends, no key row.
    rullinoSinistroFermo();
    for (int i = 0; i < 4; ++i)
        prova->controlliPeriodici(false, true);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|RUOTA SX BLOCCATA|"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_TRUE(operatore.pulsanti.isEmpty());
    EXPECT_EQ(ultimaUscita(), 0);

    // Four failed readings lengthen the wait and nothing else; the fifth asks; F1 ends the run.
    nuovaSerbia();
    collega();
    prova->limiteFault = 5;
    scheda->TIMEOUT = 250;
    board1.setFault('X', BoardFault::silentFrom(clk.nowMs()));
    operatore.tasti = {1};
    for (int i = 1; i <= 4; ++i)
        prova->controlliPeriodici(true, false);
    EXPECT_EQ(prova->tempoAttesaComando, 10 + 4 * 20);
    EXPECT_EQ(operatore.conta("CONNESSIONE INTERROTTA"), 0);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
    prova->controlliPeriodici(true, false);
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|CONNESSIONE INTERROTTA|"));
    EXPECT_FALSE(prova->PROVAPFRATTIVA);
    EXPECT_TRUE(prova->PROVAATTIVA);
    EXPECT_EQ(prova->contatoreFault, 0);
}

// ---- drift ----

TEST_F(ProvaSerbia, DriftOfBothAxlesWithARepeat)
{
    collega();
    programma.rapportoMillivoltMillimetri = 2;
    // The plate at rest reads 2000; 46 counts off once the first axle is on it: 23 mm.
    const qint64 t = clk.nowMs() - line.scenario().startMs() + 100;
    line.scenario().set(benchsim::quantity::potenziometro, benchsim::Curve{{0, 2000}, {t, 2000}, {t + 1, 1954}});
    // F3 stops each reading; at the first question F1 repeats the axle, then F3 accepts.
    operatore.tasti = {3, 1, 3, 3, 3, 3};
    operatore.suPulsanti = [](const std::array<QString, 4>& d) {
        // The drift summary's own key row (only F4) is not a question.
        return d[0].isEmpty() && d[2].isEmpty() && d[3] == QLatin1String("F4 - USCITA");
    };
    serbia->PROVA_DERIVA_ASSI();
    EXPECT_EQ(operatore.conta("23 mm ( 50 m/Km)|CONFERMI RISULTATO?|"), 2);
    EXPECT_EQ(prova->deriva.derivaFinale[1], 23);
    EXPECT_EQ(prova->deriva.derivaFinaleMKM[1], 50);
    // The rest value is read again after the first axle: the rear axle reads 0.
    EXPECT_EQ(prova->deriva.derivaFinale[2], 0);
    EXPECT_TRUE(prova->derivaPosteriore);
    EXPECT_TRUE(prova->PROVAPFRATTIVA);
}

TEST_F(ProvaSerbia, DriftRules)
{
    EXPECT_EQ(derivaMillimetriSerbia(2000, 1954, 2), 23);
    EXPECT_EQ(derivaMillimetriSerbia(2000, 2000, 2), 0);
    EXPECT_EQ(derivaMillimetriSerbia(2000, 2005, 2), -2);   // -2.5 to even
    EXPECT_FALSE(derivaMillimetriSerbia(2000, 1954, 0));
    TESTREMIDERIVASERBIA e;
    e.lettura(3);
    EXPECT_EQ(e.lettura(-5), -5);
    e.azzera();
    e.lettura(4);
    EXPECT_EQ(e.lettura(-4), -4);

    // A ratio of 0 is a configuration error: said, and no drift is measured.
    collega();
    programma.rapportoMillivoltMillimetri = 0;
    line.clearRequests();
    serbia->PROVA_DERIVA_ASSI();
    EXPECT_TRUE(operatore.mostrato("ATTENZIONE|PROVA DERIVA: RAPPORTO mV/mm NON CONFIGURATO|"));
    EXPECT_EQ(operatore.messaggi.size(), 1);
    EXPECT_EQ(prova->deriva.derivaFinale[1], 0);
}

// ---- keys ----

TEST_F(ProvaSerbia, EscInEveryPhaseStopsTheMotorsAndWritesNothing)
{
    const QStringList fasi = {"NON SALIRE SUI RULLI", "SALIRE SUI RULLI", "MASSA ASSE VEICOLO",
                              "PREMERE AVANTI PER CONTINUARE", "VERIFICA MOTORE SX", "PARTENZA MOTORE DESTRO",
                              "MISURA VELOCITA' A VUOTO", "MISURA FORZE PARASSITE"};
    for (const QString& fase : fasi) {
        SCOPED_TRACE(fase.toStdString());
        escNellaFase(fase, [this] { nuovaSerbia(); });
        EXPECT_TRUE(fileRisultato().isEmpty()) << qPrintable(fileRisultato().join(' '));
        veicolo.reset();
    }
}

// F5 is the base edition's key, kept as it is (its test stands for both editions).
TEST_F(ProvaSerbia, KeyRowsKeepARepeatRequest)
{
    prova->FLAG_RIPETI_PROVA = true;
    prova->VISUALIZZA_PULSANTI("F1 - RIPETI", "", "", "F4 - USCITA");
    EXPECT_TRUE(prova->FLAG_RIPETI_PROVA);
}

class FormSerbia : public ProvaSerbia {};

TEST_F(FormSerbia, ShowingSetsTheDecimalPointAndThePhotoButton)
{
    struct Caso {
        bool webcam;
        int protocollo;
        bool foto;
    } casi[] = {{false, 100, false}, {true, 100, true}, {false, 200, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.webcam << " " << c.protocollo);
        registro.CONFIGURAZIONE.ABILITAWEBCAM = c.webcam;
        programma.VERSIONE_FIRMWARE = c.protocollo;
        QLocale::setDefault(QLocale(QLocale::German));
        TFORMPROVARULLISERBIA form(programma, registro);
        form.FormShow();
        EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
        EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1.5"));
        EXPECT_EQ(!form.fotoButton->isHidden(), c.foto);
    }
    QLocale::setDefault(QLocale::system());
}

TEST_F(FormSerbia, PlatePhotoPanelShowsBothPlatesThePhotoAndTheColours)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    QImage immagine(64, 32, QImage::Format_RGB32);
    immagine.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(immagine.save(&b, "JPG"));
    struct Caso {
        QByteArray foto;
        bool conFoto;
    };
    for (const Caso& c : {Caso{jpeg, true}, Caso{QByteArray("not a picture"), false}, Caso{QByteArray(), false}}) {
        form.mostraFotoTarga("AB123CD", "AB123CE", Qt::yellow, Qt::black, c.foto);
        auto* inserita = form.findChild<QLabel*>("TARGAINSERITA");
        auto* riconosciuta = form.findChild<QLabel*>("TARGARICONOSCIUTA");
        auto* foto = form.findChild<QLabel*>("IMMAGINETARGA");
        ASSERT_TRUE(inserita && riconosciuta && foto);
        EXPECT_EQ(inserita->text(), "AB123CD");
        EXPECT_EQ(riconosciuta->text(), "AB123CE");
        EXPECT_EQ(riconosciuta->styleSheet(), "background: #ffff00; color: #000000");
        EXPECT_EQ(!foto->pixmap().isNull(), c.conFoto);
    }
    form.mostraPannello(TVISTAPROVARULLI::Pannello::IMMAGINETARGA, true);
    EXPECT_TRUE(form.immagineTargaVisibile());
    form.nascondiImmagineTarga();
    EXPECT_FALSE(form.immagineTargaVisibile());
}

TEST_F(FormSerbia, StepSummaryShowsTheOvalityOfEachWheel)
{
    // The limit passes, one percent more fails; a parking step hides the labels.
    struct Caso {
        bool servizio;
        int sx, dx;
        bool esito;
    } casi[] = {{true, 10, 11, true}, {true, 10, 12, false}, {false, 50, 50, true}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(testing::Message() << c.sx << "/" << c.dx);
        TRIEPILOGOPASSO r;
        r.aggiornato = true;
        giudicaOvalizzazione(r, true, c.servizio, true, c.sx, c.dx, 11);
        EXPECT_EQ(r.esito, c.esito);
        TFORMPROVARULLISERBIA form(programma, registro);
        form.mostraRiepilogoPasso(r);
        EXPECT_EQ(!form.OVALIZZAZIONE_DX->isHidden(), c.servizio);
        if (c.servizio) {
            EXPECT_EQ(form.OVALIZZAZIONE_DX->text(), QString::number(c.dx));
        }
    }
    // Not the entry's last step (the left run of a four-wheel-drive axle): hidden.
    TRIEPILOGOPASSO r;
    giudicaOvalizzazione(r, false, true, true, 50, 50, 11);
    EXPECT_FALSE(r.OVALIZZAZIONE_SX.visibile.value_or(true));
    EXPECT_TRUE(r.esito);
}

TEST_F(FormSerbia, TheDriftSummaryIsNotBroughtToTheFront)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    // The suspension summary lies in front; the drift summary is shown behind it.
    form.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS, true);
    form.prova().derLinkClick();
    EXPECT_FALSE(form.RIEPILOGO_FINALE_DERIVA->isHidden());
    const QObjectList figli = form.RIEPILOGO_FINALE_DERIVA->parent()->children();
    EXPECT_LT(figli.indexOf(form.RIEPILOGO_FINALE_DERIVA), figli.indexOf(form.RIEPILOGO_FINALE_SOS));
    // The base form brings it in front.
    TFORMPROVARULLIBASE base(programma, registro);
    base.mostraPannello(TVISTAPROVARULLI::Pannello::RIEPILOGO_FINALE_SOS, true);
    base.prova().derLinkClick();
    const QObjectList figliBase = base.RIEPILOGO_FINALE_DERIVA->parent()->children();
    EXPECT_GT(figliBase.indexOf(base.RIEPILOGO_FINALE_DERIVA), figliBase.indexOf(base.RIEPILOGO_FINALE_SOS));
}

TEST_F(FormSerbia, ButtonsAndForceLabels)
{
    TFORMPROVARULLISERBIA form(programma, registro);
    form.resize(1000, 720);
    form.prova().VISUALIZZA_PULSANTI("F1 - RIPETI", "F2 - ARCHIVIA", "   ", "F4 - USCITA");
    for (int i = 0; i < 4; ++i) {
        const QPushButton* b = form.PULSANTE[static_cast<std::size_t>(i)];
        EXPECT_EQ(b->width(), 250);
        EXPECT_EQ(b->height(), 48);
        EXPECT_EQ(b->font().pixelSize(), 24);
        EXPECT_EQ(b->isEnabled(), i != 2);
    }
    EXPECT_EQ(form.PULSANTE[2]->text(), "   ");

    // A declared mass does not turn the force labels grey: the bands apply.
    programma.VEICOLOINESAME.PORTCOMP = 1200;
    form.sogliaRossaGraficoSX = 100;
    form.sogliaGiallaGraficoSX = 200;
    form.PROGRESSFRENOSX->setMaximum(7000);
    form.PROGRESSFRENOSX->setValue(200);
    form.LabelFrenoSXChange();
    EXPECT_TRUE(form.LabelFrenoSX->styleSheet().contains("#008000")) << qPrintable(form.LabelFrenoSX->styleSheet());
    // The Serbian form runs the Serbian test, also for the free single-axle test.
    TFORMPROVARULLISERBIA libero(programma, registro, true);
    EXPECT_TRUE(libero.provaSerbia().FLAG_TEST_LIBERO_ASSE);
    EXPECT_NE(dynamic_cast<TPROVARULLISERBIA*>(&form.prova()), nullptr);
}

TEST_F(ProvaSerbia, SuspensionSummaryKeepsTheLabelColours)
{
    prova->sospensioni.dimensiona(2);
    prova->sospensioni.registraEusama(1, 80);
    prova->sospensioni.registraEusama(2, 20);
    const TRIEPILOGOSOSPENSIONI base = prova->TPROVARULLIBASE::riepilogoSospensioniVeicolo();
    const TRIEPILOGOSOSPENSIONI r = prova->riepilogoSospensioniVeicolo();
    EXPECT_NE(base.antSX.classe, TCLASSECOLORE::Invariato);
    EXPECT_EQ(r.antSX.testo, base.antSX.testo);
    for (const TVALORESOSPENSIONE* v : {&r.antSX, &r.antDX, &r.posSX, &r.posDX, &r.sbilanciamentoAnteriore,
                                        &r.sbilanciamentoPosteriore})
        EXPECT_EQ(v->classe, TCLASSECOLORE::Invariato);
}

TEST_F(ProvaSerbia, SimpleEusamaIsTheLowestLoadOverTheStaticLoad)
{
    // Left 4000 N with a lowest load of 1500 N: 38 % (37.5 to even); right 4000 N, lowest
    // 1000 N: 25 %, imbalance (38 - 25) / 38 = 34 %. A static load of 0: not measured.
    struct Caso {
        int32_t pesoSX, pesoDX;
        int eusamaSX, eusamaDX, sbilanciamento;
    } casi[] = {{4000, 4000, 38, 25, 34}, {0, 4000, 0, 25, 100}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.pesoSX);
        nuovaSerbia();
        prova->sospensioni.dimensiona(1);
        std::vector<int32_t> sx(1199, 4000), dx(1199, 4000);
        sx[100] = 1500;
        dx[200] = 1000;
        prova->sospensioni.registraTraccia(1, sx);
        prova->sospensioni.registraTraccia(2, dx);
        prova->RISULTATIVEICOLO[1].PESOSX = c.pesoSX;
        prova->RISULTATIVEICOLO[1].PESODX = c.pesoDX;
        prova->calcoloEUSAMA(1);
        prova->calcoloEUSAMA(2);
        EXPECT_EQ(prova->sospensioni.eusama(1), c.eusamaSX);
        EXPECT_EQ(prova->sospensioni.eusama(2), c.eusamaDX);
        EXPECT_EQ(prova->sospensioni.sbilanciamento(1), c.sbilanciamento);
        // Shown without a colour verdict.
        EXPECT_EQ(prova->pannelloEusama.sx.classe, TCLASSECOLORE::Invariato);
        EXPECT_EQ(prova->pannelloEusama.dx.classe, TCLASSECOLORE::Invariato);
    }
}

// ---- whole tests ----

TEST_F(ProvaSerbia, WholeCarTestAndFreeSingleAxleTest)
{
    struct Caso {
        const char* nome;
        bool libero;
        int passi;
    };
    for (const Caso& c : {Caso{"car with parking brake", false, 3}, Caso{"free single-axle test", true, 1}}) {
        SCOPED_TRACE(c.nome);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = !c.libero;
        programma.VEICOLOINESAME.NUMASSI = 2;
        programma.VEICOLOINESAME.FRENOSTAZ = QStringLiteral("2");
        programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("LEVA");
        programma.PROVAUFFICIALE = true;
        testutil::writeFile(cartella + "/azk.dat", "");   // no pedal-meter check
        auto2Assi(5000);
        // 133 kg (with the rolling resistance about 1420 N) lies in the ovality band of both
        // axles: 0.45 of the lock forces (about 3000 N and 2230 N, where the slip stops the
        // lock run) with 500 N above.
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        nuovaSerbia();
        prova->FLAG_TEST_LIBERO_ASSE = c.libero;
        esceQuandoChiesto();
        prova->esegui();
        EXPECT_TRUE(prova->PROVATERMINATA);
        EXPECT_TRUE(prova->riepilogoFinale.compilato);
        EXPECT_EQ(prova->TOTPROVEDAFARE, c.passi);
        EXPECT_GT(prova->RISULTATIVEICOLO[1].FRENOSX, 2900);
        EXPECT_GT(prova->RISULTATIVEICOLO[1].PESOSX, 0);
        // A steady hold: no ovality.
        EXPECT_EQ(prova->RISULTATIVEICOLO[1].OVALIZZAZIONESX, 0);
        EXPECT_EQ(programma.PROVAUFFICIALE, !c.libero);   // the free test is never official
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
        QFile::remove(cartella + "/azk.dat");
    }
}

namespace {

// The driver's pedal of a Serbian service step: the lock run ramps to `picco` N from 5 s
// after the motors start; the second run holds `tenutaN` (from 12 s to 24 s, after the
// motor start, the idle speed and the parasitic forces) and then brakes to `picco`.
std::pair<benchsim::PedaleSim, benchsim::PedaleSim> pedaleServizio(double tenutaN, double picco, double ovalita)
{
    benchsim::PedaleSim bloccaggio, tenuta;
    bloccaggio.pedaleN = benchsim::Curve{{0, 0}, {5000, 0}, {8000, picco}};
    tenuta.pedaleN = tenutaERampa(tenutaN, picco);
    tenuta.ovalita = ovalita;
    return {bloccaggio, tenuta};
}

} // namespace

TEST_F(ProvaSerbia, OvalityOfTheSimulatedRippleInTheFreeAxleTest)
{
    // The lock run stops on slip near 3000 N: band [1350, 1850] N. A hold of 151 kg (with
    // the rolling resistance about 1600 N) rippling by 8 % stays inside it.
    struct Caso {
        double ovalita;
    } casi[] = {{0.0}, {0.08}};
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.ovalita);
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.SOGLIAOVALIZZAZIONE = 20;
        auto2Assi(5000);
        const auto [bloccaggio, tenuta] = pedaleServizio(151, 400, c.ovalita);
        veicolo->pedale(1, {bloccaggio, tenuta});
        nuovaSerbia();
        prova->FLAG_TEST_LIBERO_ASSE = true;
        esceQuandoChiesto();
        prova->esegui();
        const TRISULTATIASSE& r = prova->RISULTATIVEICOLO[1];
        ASSERT_GT(r.FRENOSX, 2500);
        EXPECT_GT(serbia->maxFrenataSX, 2500);
        EXPECT_GE(serbia->iovasx, 1);
        EXPECT_GT(serbia->iovasx_f, serbia->iovasx);
        // The ripple swings 2 x 8 % of 151 kg peak to peak; the three smoothing passes of a
        // 0.75 Hz swing keep about 85 % of it.
        const double piccoPicco = 2 * c.ovalita * 151 * 9.81;
        const int atteso = static_cast<int>(std::nearbyint(piccoPicco / r.FRENOSX * 100));
        EXPECT_LE(r.OVALIZZAZIONESX, atteso);
        EXPECT_GE(r.OVALIZZAZIONESX, static_cast<int>(std::floor(0.75 * piccoPicco / r.FRENOSX * 100)));
        EXPECT_LE(r.OVALIZZAZIONEDX, atteso);
        EXPECT_GE(r.OVALIZZAZIONEDX, static_cast<int>(std::floor(0.75 * piccoPicco / r.FRENODX * 100)));
        EXPECT_TRUE(prova->riepilogoPasso.OVALIZZAZIONE_SX.visibile.value_or(false));
        EXPECT_EQ(prova->riepilogoPasso.OVALIZZAZIONE_SX.testo.value_or(QString()), QString::number(r.OVALIZZAZIONESX));
        operatore.suTesto = {};
        veicolo.reset();
    }
}

// ---- the plate read by the camera program ----

class FotoSerbia : public ProvaSerbia {
protected:
    QString cam, uscita;
    std::unique_ptr<benchsim::Fotocamera> camera;
    bool camereInAscolto = false;
    // Done with the second axle's step: "when the plate is asked for".
    std::function<void()> allaRichiesta;

    void SetUp() override
    {
        ProvaSerbia::SetUp();
        cam = cartella + "/webcam";
        uscita = cartella + "/uscita";
        QDir().mkpath(cam);
        QDir().mkpath(uscita);
        camera = std::make_unique<benchsim::Fotocamera>(cam);
    }
    // The camera program looks at its folder every 100 ms while a plate is asked for.
    void guarda()
    {
        clk.scheduleIn(100, [this] {
            if (!camereInAscolto)
                return;
            camera->controlla(clk.nowMs());
            guarda();
        });
    }
    // A two-axle car without parking test, official in protocol 200: the plate is read
    // after the second axle's step.
    void esegui()
    {
        autoIdraulicaConSoglie();
        programma.STAZIONAMENTO = false;
        programma.VEICOLOINESAME.NUMASSI = 2;
        programma.VEICOLOINESAME.TARGA = QStringLiteral("AB123CD");
        programma.VEICOLOINESAME.CATEGORIAINT = QStringLiteral("M1");
        programma.PROVAUFFICIALE = true;
        programma.VERSIONE_FIRMWARE = 200;
        programma.PROTOCOLLO = QStringLiteral("200123");
        programma.MCTC_DIR_WEBCAM = cam;
        programma.MCTC_DIR_OUT_PFR = uscita;
        testutil::writeFile(cartella + "/azk.dat", "");
        auto2Assi(5000);
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 1, tenutaERampa(133, 400));
        veicolo->frenata(benchsim::EventoSim::MotoriAccesi, 2, tenutaERampa(133, 380));
        nuovaSerbia();
        operatore.suTesto = [this](const QString& a, const QString& b, const QString&) {
            if (a == QLatin1String("USCIRE DAI RULLI") && veicolo)
                clk.scheduleIn(500, [this] {
                    if (veicolo)
                        veicolo->lascia();
                });
            if (b == QLatin1String("Acquisizione Targa in corso...") && !camereInAscolto) {
                camereInAscolto = true;
                guarda();
                if (allaRichiesta)
                    allaRichiesta();
            }
            if (b == QLatin1String("Freni massimi ricevuti non coincidenti"))
                camera->script.guasto = benchsim::CameraScript::Guasto::Nessuno;
            // The passage ends with its lines cleared.
            if (a.isEmpty() && b.isEmpty())
                camereInAscolto = false;
        };
        prova->esegui();
    }
};

TEST_F(FotoSerbia, EachAnswerOfTheCameraAndTheOperatorsChoice)
{
    using G = benchsim::CameraScript::Guasto;
    struct Caso {
        const char* nome;
        G guasto;
        const char* esito;
        const char* targa;            // recognised plate; empty: the request's
        int risposta;                 // the operator's answer to a question
        QColor fondo;                 // of the recognised plate; invalid: no photo panel
        QStringList domande;
        bool finita;                  // the test reached its end
        int richieste;                // requests the camera took
        QStringList spostati;         // camera files moved to the output folder
        bool foto;                    // the photo decoded
    };
    const QString irregolare = QStringLiteral("Esito riconoscimento irregolare|Si vuole ripetere il test?");
    const QString timeout = QStringLiteral("ERRORE DI TIMEOUT|Si vuole ripetere il test?");
    const QStringList files{"200123.FOT", "200123.IMM"};
    const Caso casi[] = {
        {"forces differ: the step again", G::ForzeErrate, "R", "", 2, Qt::green, {}, true, 2, files, true},
        {"N with the same plate: green", G::Nessuno, "N", "", 2, Qt::green, {}, true, 1, files, true},
        {"N with another plate: yellow", G::Nessuno, "N", "AB123CE", 2, Qt::yellow, {}, true, 1, files, true},
        {"X answered no: red, files moved", G::EsitoX, "R", "", 2, Qt::red, {irregolare}, true, 1, files, true},
        {"corrupt photo: no photo", G::Base64Errato, "R", "", 2, Qt::green, {}, true, 1, {"200123.FOT"}, false},
        {"force not a number: the step again", G::ForzaNonNumerica, "R", "", 2, Qt::green, {}, true, 2, files, true},
        {"never taken, answered no", G::MaiPrende, "R", "", 2, QColor(), {timeout}, true, 0, {}, false},
        {"image missing, answered no", G::ImmagineMancante, "R", "", 2, QColor(), {timeout}, true, 1, {"200123.FOT"}, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        camereInAscolto = false;
        camera = std::make_unique<benchsim::Fotocamera>(cam);
        camera->script.guasto = c.guasto;
        camera->script.esito = QLatin1String(c.esito);
        camera->script.targaRiconosciuta = QLatin1String(c.targa);
        camera->script.conImmagine = c.guasto != G::Base64Errato;
        operatore.consensi.clear();
        operatore.fotoTarga.clear();
        operatore.suConsenso = [&c](const QString&, const QString&) { return c.risposta; };
        for (const QString& f : QDir(uscita).entryList(QDir::Files))
            QFile::remove(uscita + "/" + f);
        esegui();
        EXPECT_EQ(operatore.consensi, c.domande);
        EXPECT_EQ(prova->PROVATERMINATA, c.finita);
        EXPECT_EQ(camera->richiestePrese(), c.richieste);
        EXPECT_EQ(QDir(uscita).entryList(QDir::Files, QDir::Name), c.spostati);
        if (c.fondo.isValid()) {
            ASSERT_FALSE(operatore.fotoTarga.isEmpty());
            const auto& f = operatore.fotoTarga.back();
            EXPECT_EQ(f.fondo, c.fondo);
            EXPECT_EQ(f.inserita, QStringLiteral("AB123CD"));
            EXPECT_EQ(f.foto.isEmpty(), !c.foto);
            if (c.foto) {
                EXPECT_EQ(f.foto, camera->script.foto);
            }
        } else {
            EXPECT_TRUE(operatore.fotoTarga.isEmpty());
        }
        // The request the camera took: slot 2's forces, keys in their order.
        if (c.richieste > 0) {
            const QByteArray r = camera->ultimaRichiesta();
            EXPECT_TRUE(r.contains("ForzaFrenanteSingolaSx=" + QByteArray::number(prova->RISULTATIVEICOLO[2].FRENOSX)));
            EXPECT_TRUE(r.contains("TargaNominale=AB123CD"));
            EXPECT_FALSE(r.contains("AsseRuotaSingola"));
        }
        EXPECT_TRUE(prova->codiceErrore.isEmpty());
        EXPECT_EQ(ultimaUscita(), 0);
        operatore.suTesto = {};
        veicolo.reset();
    }
}

TEST_F(FotoSerbia, AVehicleThatLeftWithoutARepeatEndsTheTestWithItsError)
{
    camera->script.guasto = benchsim::CameraScript::Guasto::MaiPrende;
    operatore.suConsenso = [](const QString&, const QString&) { return 2; };
    allaRichiesta = [this] {
        clk.scheduleIn(2000, [this] {
            if (veicolo)
                veicolo->lascia();
        });
    };
    esegui();
    EXPECT_EQ(operatore.consensi, QStringList{"Veicolo uscito dai rulli|Ripetere la prova?"});
    EXPECT_EQ(prova->codiceErrore, QStringLiteral("Errata conduzione della prova freni"));
    EXPECT_FALSE(prova->PROVATERMINATA);
    EXPECT_TRUE(serbia->uscitaVeicoloFoto);
    EXPECT_EQ(ultimaUscita(), 0);
}

TEST(RichiestaFotoRulli, ForcesSlotRightForceAndSingleWheelAxle)
{
    TRISULTATIASSETOTALE r{};
    r[2].FRENOSX = 2100;
    r[2].FRENODX = 2200;
    r[3].FRENOSX = 3100;
    r[3].FRENODX = 3200;
    struct Caso {
        const char* nome;
        const char* categoria;
        const char* categoriaInt;
        quint8 asseRuotaSingola;
        const char* frenostaz;
        bool stazionamento;
        int forza1;
        std::optional<int> forza2;
        std::optional<QString> asse;
    };
    const Caso casi[] = {
        {"car", "AUTO", "M1", 0, "2", true, 2100, 2200, std::nullopt},
        {"parking on axle 1: slot 3", "AUTO", "M1", 0, "12", true, 3100, 3200, std::nullopt},
        {"parking on axle 1 not tested: slot 2", "AUTO", "M1", 0, "1", false, 2100, 2200, std::nullopt},
        {"two-wheeler: no right force", "MOTO", "L3e", 0, "", false, 2100, std::nullopt, QString()},
        {"three-wheeler, single wheel in front", "MOTO", "L5e", 1, "", false, 2100, 2200, QStringLiteral("1")},
        {"three-wheeler, single wheel behind", "MOTO", "L2e", 2, "", false, 2100, std::nullopt, QStringLiteral("2")},
        {"quad", "MOTO", "L7e", 0, "", false, 2100, 2200, QString()},
    };
    for (const Caso& c : casi) {
        VEICOLO v;
        v.CATEGORIA = QLatin1String(c.categoria);
        v.CATEGORIAINT = QLatin1String(c.categoriaInt);
        v.ASSERUOTASINGOLA = c.asseRuotaSingola;
        v.FRENOSTAZ = QLatin1String(c.frenostaz);
        v.TARGA = QStringLiteral("AB123CD");
        const TRICHIESTAFOTO q = richiestaFotoRulli(v, r, c.stazionamento);
        EXPECT_EQ(q.forza1, c.forza1) << c.nome;
        EXPECT_EQ(q.forza2, c.forza2) << c.nome;
        EXPECT_EQ(q.asseRuotaSingola, c.asse) << c.nome;
        EXPECT_TRUE(q.dataPrimaImm.isEmpty()) << c.nome;
        EXPECT_TRUE(q.asseRuotaSingolaInFondo) << c.nome;
    }
}
