// The keys of the plate test over the run's flags: F3 on an invalid run, the digits as
// F1..F4, the advance through the plan, F4 on an unofficial test, Esc; and every wait of
// the test on the form against the simulated boards, each key the form listens to pressed
// in it.
#include "provacompletafixture.h"
#include "operatoreform.h"
#include "rigaconfigurazione.h"

#include "platetest/formprovapiastre.h"
#include "platetest/graficopiastre.h"
#include "platform/dialogs.h"
#include "provacomune/grafico.h"

#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

#include "instruments/connectped.h"

TEST_F(ProvaPiastre, F3OnAnInvalidRunDoesNothingAndDigitsActAsKeys)
{
    programma.VEICOLOINESAME.FRENOSTAZ = "2";
    programma.STAZIONAMENTO = true;
    auto p = provaConPiano(programma, servizi, vista);
    p->PROVAVALIDA = false;
    p->PULSANTE3Click();
    EXPECT_EQ(p->piano.PROVATOTINCORSO, 1);
    EXPECT_TRUE(p->PROVAATTIVA);

    p->PROVAVALIDA = true;
    p->tastoCifra(3);
    EXPECT_EQ(p->piano.PROVATOTINCORSO, 2);
    EXPECT_FALSE(p->PROVAATTIVA);
    EXPECT_EQ(p->TASTOPREMUTO, 3);
    p->tastoCifra(3);
    EXPECT_EQ(p->piano.PROVATOTINCORSO, 2) << "a second F3 after the step was left skips nothing";

    // While a confirmation is open the keys only record themselves.
    p->PROVAATTIVA = true;
    p->ATTESARISPOSTA = true;
    p->tastoCifra(1);
    EXPECT_TRUE(p->PROVAATTIVA);
    EXPECT_EQ(p->TASTOPREMUTO, 1);
    p->ATTESARISPOSTA = false;
    p->tastoCifra(1);
    EXPECT_FALSE(p->PROVAATTIVA) << "F1 repeats the step";
    EXPECT_EQ(p->piano.PROVATOTINCORSO, 2);

    // Through the rest of the plan: the test is finished after its last run.
    for (int n = p->piano.PROVATOTINCORSO; n <= p->piano.TOTPROVEDAFARE; ++n) {
        p->PROVAATTIVA = true;
        p->PULSANTE3Click();
    }
    EXPECT_TRUE(p->PROVATERMINATA);
}

TEST_F(ProvaPiastre, F3SkipsThePedalMeterCheckWhileItRuns)
{
    auto p = provaConPiano(programma, servizi, vista);
    p->VERIFICAPEDOMETRO = true;
    p->PROVAVALIDA = true;
    p->tastoCifra(3);
    EXPECT_TRUE(p->SALTAVERIFICAPEDOMETRO);
    EXPECT_EQ(p->piano.PROVATOTINCORSO, 1);
}

TEST_F(ProvaPiastre, F4OnAnUnofficialFinishedTestWritesNothingAndClearsTheBooking)
{
    programma.PROTOCOLLO = "200123";
    programma.PROVAUFFICIALE = false;
    auto p = provaConPiano(programma, servizi, vista);
    p->PROVATERMINATA = true;
    p->tastoCifra(4);
    EXPECT_TRUE(programma.PROTOCOLLO.isEmpty());
    EXPECT_EQ(vista.chiusure, 1);
    EXPECT_FALSE(p->PROVAPFRATTIVA);
    EXPECT_TRUE(QDir(home).entryList({"*.PFR", "*.PES", "*.bkt"}, QDir::Files).isEmpty());
    EXPECT_FALSE(QDir(home + "/ARCHIVIO").exists());
}

TEST_F(ProvaPiastre, F4DuringAStepClosesWithoutFilesAndKeepsTheBooking)
{
    programma.PROTOCOLLO = "200123";
    programma.PROVAUFFICIALE = true;
    auto p = provaConPiano(programma, servizi, vista);
    int consegne = 0;
    p->fileUscita = [&] { ++consegne; return true; };
    p->PULSANTE4Click();
    EXPECT_EQ(consegne, 0);
    EXPECT_EQ(programma.PROTOCOLLO, QStringLiteral("200123"));
    EXPECT_EQ(vista.chiusure, 1);
}

// A result file that could not be written keeps the form open, with the results and the
// booking, for another attempt.
TEST_F(ProvaPiastre, AnExitWhoseFilesWereNotWrittenKeepsTheFormOpen)
{
    programma.PROTOCOLLO = "200123";
    programma.PROVAUFFICIALE = true;
    auto p = provaConPiano(programma, servizi, vista);
    p->PROVATERMINATA = true;
    p->fileUscita = [] { return false; };
    p->PULSANTE4Click();
    EXPECT_EQ(vista.chiusure, 0);
    EXPECT_EQ(programma.PROTOCOLLO, QStringLiteral("200123"));
}

// F4 on a finished official test: the note of a parking test not done is asked for only
// where the file has a place for it (layout 200, not protocol 100), and the signing key is
// that of the three/four-wheel approval for any vehicle on three wheels.
namespace {

struct ServiziTreRuote : ServiziFilePiastre {
    void datiReferto(TDATIREFERTO& d) override
    {
        ServiziFilePiastre::datiReferto(d);
        d.OMOLOGAZIONE34R = "OM34R";
    }
};

} // namespace

TEST_F(ProvaPiastre, F4AsksTheParkingNoteInLayout200AndTheThreeWheelApprovalOfAnyThreeWheeler)
{
    programma.MCTC_DIR_OUT_PFR = home + "/uscita";   // not there: nothing is delivered
    for (const int protocollo : {100, 200}) {
        SCOPED_TRACE(protocollo);
        ServiziTreRuote sf;
        sf.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
        sf.CARTELLALAVORO = home;
        programma.PROTOCOLLO = "200123";
        programma.PROVAUFFICIALE = true;
        programma.VERSIONE_FIRMWARE = protocollo;
        programma.ESENZIONE_PROVA_STAZIONAMENTO = true;
        programma.NOTAOPERATORE.clear();
        programma.OMOLOGAZIONE.clear();
        programma.VEICOLOINESAME.NRUOTE = 3;   // a three-wheeled car
        vista.note.clear();
        auto p = std::make_unique<TPROVAPIASTRE>(programma, sf, vista);
        EXPECT_TRUE(costruisciPianoPiastre(p->piano, programma).valido);
        p->PROVATERMINATA = true;
        const qint64 t0 = clk.nowMs();
        p->tastoCifra(4);
        EXPECT_GE(clk.nowMs() - t0, 500) << "the written files settle before they are archived";
        EXPECT_EQ(vista.note.size(), protocollo == 100 ? 0 : 1);
        if (protocollo == 200) {
            EXPECT_EQ(programma.NOTAOPERATORE, "nota");
            EXPECT_EQ(programma.OMOLOGAZIONE, "OM34R");
            EXPECT_TRUE(referti::comePython(home + "/REFERTO.PFR").contains("ProvaFreni/Note=nota"));
        }
    }
}

TEST_F(ProvaPiastre, TruckResultsAreLaidOutAxleByAxleWithTheirParkingRecords)
{
    programma.impiantoMultivuvived = true;
    programma.TIPOIMPIANTO = "AUTOCARRO";
    programma.STAZIONAMENTO = true;
    VEICOLO& v = programma.VEICOLOINESAME;
    v.CATEGORIA = "AUTOCARRO";
    v.NUMASSI = 3;
    v.FRENOSTAZ = "13";
    auto p = provaConPiano(programma, servizi, vista);
    for (int a = 1; a <= 3; ++a)
        p->RISULTATIVEICOLO2[a].FRENOSX = 1000 * a;
    p->MAXVALOREPED1 = 400;
    // The service entry, then (once the plan reaches it) the parking entry.
    p->piano.PROVAINCORSO = 1;
    ASSERT_FALSE(p->piano.prova(1, 1).STAZIONAMENTO);
    p->copiaRisultatiAutocarro();
    int parcheggio = 0;
    for (int n = 2; n <= p->piano.numeroPassi; ++n)
        if (p->piano.prova(n, 1).STAZIONAMENTO)
            parcheggio = n;
    ASSERT_GT(parcheggio, 0);
    p->piano.PROVAINCORSO = parcheggio;
    p->copiaRisultatiAutocarro();
    // service 1, parking 1, service 2, service 3, parking 3
    const std::array<std::pair<int, bool>, 5> atteso{{{1000, false}, {1000, true}, {2000, false}, {3000, false}, {3000, true}}};
    for (std::size_t i = 0; i < atteso.size(); ++i) {
        EXPECT_EQ(p->RISULTATIVEICOLO[static_cast<int>(i) + 1].FRENOSX, atteso[i].first) << i + 1;
        EXPECT_EQ(p->RISULTATIVEICOLO[static_cast<int>(i) + 1].STAZIONAMENTO, atteso[i].second) << i + 1;
        EXPECT_EQ(p->RISULTATIVEICOLO[static_cast<int>(i) + 1].PED1, 400) << i + 1;
    }
}

TEST_F(ProvaPiastre, PedalMeterCheckOnAnOfficialTest)
{
    TconnectPed ped;
    programma.ConnectPed = &ped;
    programma.PROVAUFFICIALE = true;
    struct Caso {
        const char* nome;
        bool azk;
        const char* servizio;
        std::vector<std::pair<int, int>> valori;   // ped1, ped2 every 200 ms
        qint64 f3Ms;                               // F3 pressed then; 0: never
        bool controllato;
        bool rilascio;                             // the release is asked for
        qint64 fineMs;                             // the check ends no sooner
    };
    // F3 skips the check while the pedal is to be pressed; once it is pressed, only its
    // release ends the check.
    const Caso casi[] = {
        {"pedal pressed and released", false, "PEDALE", {{50, 0}, {10, 0}}, 0, true, true, 400},
        {"two levers need both", false, "LEVA1_LEVA2", {{50, 0}, {50, 50}, {10, 50}, {10, 10}}, 0, true, true, 800},
        {"F3 skips it", false, "PEDALE", {}, 300, true, false, 300},
        {"F3 with the pedal down", false, "PEDALE", {{50, 0}, {50, 0}, {50, 0}, {50, 0}, {10, 0}}, 500, true, true, 1000},
        {"azk.dat: no check", true, "PEDALE", {}, 0, false, false, 0},
    };
    for (const auto& c : casi) {
        QFile::remove(home + "/azk.dat");
        if (c.azk)
            testutil::writeFile(home + "/azk.dat", "");
        programma.VEICOLOINESAME.FRENOSERVIZIO = c.servizio;
        ped.ped1 = ped.ped2 = 0;
        vista.testi.clear();
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, vista);
        p->PROVAPFRATTIVA = true;
        qint64 t = 200;
        for (const auto& v : c.valori) {
            clk.scheduleIn(t, [&ped, v] {
                ped.ped1 = v.first;
                ped.ped2 = v.second;
            });
            t += 200;
        }
        const quint64 f3 = c.f3Ms > 0 ? clk.scheduleIn(c.f3Ms, [&] { p->BTNPULSANT3Execute(); }) : 0;
        const quint64 guardia = clk.scheduleIn(5000, [&] { p->ESC(); });
        const qint64 t0 = clk.nowMs();
        p->verificaPedometro();
        const qint64 durata = clk.nowMs() - t0;
        clk.cancel(guardia);
        if (f3)
            clk.cancel(f3);
        EXPECT_TRUE(p->PROVAPFRATTIVA) << c.nome << ": the check ended by itself";
        EXPECT_FALSE(p->VERIFICAPEDOMETRO) << c.nome;
        EXPECT_GE(durata, c.fineMs) << c.nome;
        EXPECT_LT(durata, c.fineMs + 400) << c.nome;
        EXPECT_EQ(vista.mostrato("Verifica pedometro|PREMERE PEDOMETRO|[F3 - SALTA VERIFICA]"), c.controllato) << c.nome;
        // F3 no longer skips the check once the pedal is down: it is not offered then.
        EXPECT_EQ(vista.mostrato("Verifica pedometro|RILASCIARE PEDOMETRO| "), c.rilascio) << c.nome;
        EXPECT_EQ(p->piano.PROVATOTINCORSO, 1) << c.nome << ": F3 skipped the check only";
    }
}

TEST_F(ProvaPiastre, APedalMeterCheckEndedByAFailureLeavesTheKeysFree)
{
    TconnectPed ped;
    programma.ConnectPed = &ped;
    programma.PROVAUFFICIALE = true;
    auto p = provaConPiano(programma, servizi, vista);
    p->PROVAVALIDA = true;
    vista.suValoriPedometri = [](int, int) { throw std::runtime_error("gauge"); };
    EXPECT_THROW(p->verificaPedometro(), std::runtime_error);
    vista.suValoriPedometri = nullptr;
    EXPECT_FALSE(p->VERIFICAPEDOMETRO);
    EXPECT_FALSE(p->SALTAVERIFICAPEDOMETRO);
    p->tastoCifra(3);
    EXPECT_EQ(p->piano.PROVATOTINCORSO, 2) << "F3 advances the test again";
}

TEST_F(ProvaPiastre, TriggerCodesOfTheBoards)
{
    struct Caso {
        const char* categoria;
        std::vector<char> codici;
        bool trigger;      // FLAGTRIGGER afterwards
        bool avvio;        // the start-of-trigger hook ran
        bool terminata;    // "FRENATA TERMINATA" shown
    };
    const Caso casi[] = {
        {"N3", {'K'}, true, false, false},
        {"N3", {'K', 'O'}, true, true, false},
        {"O4", {'P'}, false, false, false},
        {"O4", {'L', 'G'}, false, true, true},
        {"N3", {'H'}, false, false, true},
        {"N3", {'Z'}, false, false, false},
    };
    for (const Caso& c : casi) {
        programma.VEICOLOINESAME.CATEGORIAINT = c.categoria;
        vista.testi.clear();
        auto p = provaConPiano(programma, servizi, vista);
        for (const char k : c.codici)
            p->RICEVUTITRIGGERVUVIVED(static_cast<quint8>(k));
        EXPECT_EQ(p->FLAGTRIGGER, c.trigger) << c.categoria << c.codici.back();
        EXPECT_EQ(p->flag_start_memo, c.avvio) << c.categoria << c.codici.back();
        EXPECT_EQ(vista.mostrato("FRENATA TERMINATA|ATTESA ACQUISIZIONE DATI IN CORSO|ATTENDERE"), c.terminata)
            << c.categoria << c.codici.back();
    }
    // The start of a trigger run lets what is pending through (a key pressed meanwhile).
    auto p = provaConPiano(programma, servizi, vista);
    bool preso = false;
    clk.scheduleIn(0, [&preso] { preso = true; });
    p->RICEVUTITRIGGERVUVIVED(static_cast<quint8>('K'));
    EXPECT_TRUE(preso);
}

// The centre lines go through the translation table unless they carry digits; the second
// line's speed message and the third line's board texts are translated all the same.
TEST_F(ProvaPiastre, CentreLinesWithDigitsAreShownAsWritten)
{
    class Tradotti : public ServiziPiastre {
    public:
        QString TRADUCI(const QString& t) override { return "<" + t + ">"; }
    } tradotti;
    tradotti.CONFIGURAZIONE = servizi.CONFIGURAZIONE;
    tradotti.parametri = servizi.parametri;
    struct Caso {
        QString t1, t2, t3, atteso;
    };
    const QList<Caso> casi{
        {"Errore Lettura", "Errore di acquisizione", "ATTENDERE", "<Errore Lettura>|<Errore di acquisizione>|<ATTENDERE>"},
        {"PESO 1200", "7.50 km/h", "5/20", "PESO 1200|7.50 km/h|5/20"},
        {"VELOCITA' BASSA", "Velocit\u00e0 inferiore a 10 Km/h", " ",
         "<VELOCITA' BASSA>|<Velocit\u00e0 inferiore a 10 Km/h>|< >"},
        {"Velocit\u00e0 10", "VUVIVED 3", "VUVIVED 3 NON RISPONDE", "Velocit\u00e0 10|VUVIVED 3|<VUVIVED 3 NON RISPONDE>"},
    };
    auto p = provaConPiano(programma, tradotti, vista);
    for (const Caso& c : casi) {
        vista.testi.clear();
        p->VISUALIZZA_AVVIOPROVA(c.t1, c.t2, c.t3);
        EXPECT_EQ(vista.testi.join("\n"), c.atteso);
    }
}

TEST_F(ProvaPiastre, ChannelEventsOnAMultiPlateBenchCountThePlates)
{
    programma.impiantoMultivuvived = true;
    programma.TIPOIMPIANTO = "AUTOCARRO";
    auto p = provaConPiano(programma, servizi, vista);
    p->RICEVUTIDATIVUVIVED(3, 0);
    EXPECT_EQ(vista.testi.last().section('|', 0, 0), QStringLiteral("LANCIARE IL VEICOLO SULLE PIATTAFORME"));
    EXPECT_TRUE(vista.testi.last().endsWith("|..."));
    for (int k = 1; k <= 5; ++k)
        p->RICEVUTIDATIVUVIVED(static_cast<quint8>(k), 1);
    EXPECT_EQ(vista.testi.last(), QStringLiteral("FRENATA TERMINATA|ACQUISIZIONE DATI IN CORSO|5/20"));
    const qsizetype prima = vista.testi.size();
    p->RICEVUTIDATIVUVIVED(6, 0);
    EXPECT_EQ(vista.testi.size(), prima) << "after the first plate the reading goes on silently";
    // A running trigger keeps the count as it is.
    p->FLAGTRIGGER = true;
    p->RICEVUTIDATIVUVIVED(7, 1);
    EXPECT_EQ(p->PIASTREACQUISITE, 5);
    // A truck bench of single plates shows nothing.
    programma.impiantoMultivuvived = false;
    p->RICEVUTIDATIVUVIVED(1, 1);
    EXPECT_EQ(vista.testi.size(), prima);
}

// Timerchiudi: the final summary of a test that ended on an error, or of any finished test
// on a bench that closes its tests at their end, presses F4 one second later (the files of
// an official test go out, the form closes); otherwise, or when the test was started again
// in that second, nothing happens.
TEST_F(ProvaPiastre, TimerchiudiEndsAFinishedTestByItself)
{
    struct Caso {
        const char* nome;
        QString codiceErrore;
        bool CHIUDIFINEPROVA;
        bool ripresa;   // F1 started the test again before the timer fired
        bool chiude;
    };
    const QList<Caso> casi{
        {"error code", "Errata conduzione della prova freni", false, false, true},
        {"close at the end", "", true, false, true},
        {"neither", "", false, false, false},
        {"started again", "", true, true, false},
    };
    // The close at the end as the configuration row holds it.
    std::array<TCONFIGPROVA, 2> righe;
    {
        ProgrammaDb db(QStringLiteral("rigaconfigurazione"));
        for (const bool chiude : {false, true})
            righe[chiude] = configurazioneDallaRiga(db.dm, {{"NUMPORTA", 5}, {"TIPOPEDOMETRO", 2}, {"SLITTAMENTO", 15},
                                                            {"TIPOPFR", "K2240 RMZ"}, {"CHIUDIFINEPROVA", chiude}});
    }
    for (const Caso& c : casi) {
        OperatorePiastre v;
        programma.PROVAUFFICIALE = true;
        programma.PROTOCOLLO = "200123";
        servizi.CONFIGURAZIONE = righe[c.CHIUDIFINEPROVA];
        auto p = std::make_unique<TPROVAPIASTRE>(programma, servizi, v);
        ASSERT_TRUE(costruisciPianoPiastre(p->piano, programma).valido);
        int consegne = 0;
        p->fileUscita = [&consegne] {
            ++consegne;
            return true;
        };
        v.suChiusuraAutomatica = [&] { clk.scheduleIn(1000, [&p] { p->TimerchiudiTimer(); }); };
        // Ended on an error: the step loop left with the reason; finished: after the last run.
        p->codiceErrore = c.codiceErrore;
        p->PROVAPFRATTIVA = c.codiceErrore.isEmpty();
        p->PROVATERMINATA = c.codiceErrore.isEmpty();
        p->chiusura();
        EXPECT_TRUE(v.finale.compilato) << c.nome;
        EXPECT_TRUE(p->PROVATERMINATA) << c.nome;
        EXPECT_EQ(v.chiusureAutomatiche, c.chiude || c.ripresa ? 1 : 0) << c.nome;
        if (c.ripresa)
            p->PROVATERMINATA = false;
        clk.advance(999);
        EXPECT_EQ(v.chiusure, 0) << c.nome;
        clk.advance(1);
        EXPECT_EQ(v.chiusure, c.chiude ? 1 : 0) << c.nome;
        EXPECT_EQ(consegne, c.chiude ? 1 : 0) << c.nome;
        EXPECT_EQ(programma.PROTOCOLLO.isEmpty(), c.chiude) << c.nome;
        clk.advance(2000);
    }
}

// ---- every wait of the plate test and its keys ----

namespace {

// What a key does to a wait, as the screen and the run show it.
enum class Effetto {
    Nulla,           // the wait stays as it was; the test then goes on as without the key
    Ripete,          // the step is left and run again
    Avanza,          // the next step
    Interrompe,      // the test stops, the form closes, no file, the booking kept
    Salta,           // the pedal-meter check is skipped: the first step starts
    Si,              // the question answered yes: the step runs again
    No,              // the question answered no: the keys F1, F3, F4 offered
    NascondeFoto,    // the plate photo taken away, the step waits for its decision
    Tutta,           // the whole test again
    Archivia,        // the test archived
    Stampa,          // the report made, nothing archived
    Esce,            // the finished test ends and the form closes; the booking is done
    Grafico1,        // the graph view shows the service run
    Grafico2,        // the graph view shows the parking run
    Ritorno,         // back to the final summary from the graph view
    ChiudeDopoFile,  // the form closes once the files being written are out
};

const char* nomeEffetto(Effetto e)
{
    static const char* const nomi[] = {"Nulla", "Ripete", "Avanza", "Interrompe", "Salta", "Si", "No", "NascondeFoto", "Tutta",
                                       "Archivia", "Stampa", "Esce", "Grafico1", "Grafico2", "Ritorno", "ChiudeDopoFile"};
    return nomi[static_cast<int>(e)];
}

// The keys the form listens to, and Enter.
constexpr std::array<Qt::Key, 10> kTasti{Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_Escape,
                                         Qt::Key_Return, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};

QString nomeTasto(Qt::Key k)
{
    return k == Qt::Key_Return ? QStringLiteral("Enter") : QKeySequence(k).toString();
}

// The screen and the run at one moment.
struct Stato {
    bool attiva = false, terminata = false, chiusura = false, provaAttiva = false, verifica = false;
    bool domanda = false, foto = false, finale = false, vistaGrafico = false;
    int tot = 0, grafico = 0;
    QString f3, protocollo;
    bool referto = false, archiviato = false;
};

class TastiPiastre : public ProvaCompletaPiastre {
protected:
    TconnectPed ped;
    std::unique_ptr<CameraAlBanco> camera;

    // One wait of the test: the bench and vehicle for it, when it is on screen, what a run
    // needs to reach it after the test (final summary, graph view, delivery), and what lets
    // it go on when the key left it as it was.
    struct Attesa {
        const char* nome;
        std::function<void()> prepara;
        std::function<bool(TFORMPROVAPIASTRE&)> raggiunta;
        std::function<void(TFORMPROVAPIASTRE&)> dopoLaProva;
        std::function<void(TFORMPROVAPIASTRE&)> prosegui;
        QList<int> corse;   // the runs (PROVATOTINCORSO at each passage) of the test as it goes on
        // How the test ends when the key changed nothing, the form closed or not; by default
        // the whole test, its runs as `corse`, to its final summary.
        std::function<bool(const Stato& fine, bool chiusa)> fineNormale;
        // Going on repeats the step (its continuation is F1): a repeat by the key adds no run.
        bool ripetendo = false;
        // The form shown and active, as the question's own keys (its shortcuts) need it;
        // otherwise the test is run straight from its activation, as quicker.
        bool mostrata = false;
    };

    // The car over the plates, standing on them `sosta` ms: its service run brakes every
    // wheel, its parking run the rear wheels alone; with `brusca` its first passage brakes
    // the front left wheel harder than the wheel weighs.
    bool brusca = false;
    qint64 sosta = 8000;
    void passaggioRiga(qint64 t0, int n, bool parcheggio)
    {
        auto& s = line.scenario();
        for (int k = 1; k <= 4; ++k) {
            double freno = k <= 2 ? (parcheggio ? 0.0 : 300.0) : (parcheggio ? 250.0 : 200.0);
            if (k == 1 && brusca && n == 1)
                freno = 600;
            benchsim::ruotaSuPiastra(s, {k, k <= 2 ? 450.0 : 350.0, t0 + 1000, t0 + sosta, freno, t0 + 3000, 2000});
        }
    }

    Stato stato(TFORMPROVAPIASTRE& f) const
    {
        TPROVAPIASTRE& p = f.prova();
        Stato s;
        s.attiva = p.PROVAPFRATTIVA;
        s.terminata = p.PROVATERMINATA;
        s.chiusura = p.chiusuraRichiesta;
        s.provaAttiva = p.PROVAATTIVA;
        s.verifica = p.VERIFICAPEDOMETRO;
        s.domanda = f.PANELMESSAGGICONFERMA->isVisibleTo(&f);
        s.foto = f.PANELIMMAGINETARGA->isVisibleTo(&f);
        s.finale = f.RIEPILOGOFINALE->isVisibleTo(&f);
        s.vistaGrafico = p.RIEPILOGOGRAFICO;
        s.tot = p.piano.PROVATOTINCORSO;
        // The run whose curves the graph shows (the service run brakes the front wheels, the
        // parking run does not).
        for (int n = 1; n <= 2 && static_cast<std::size_t>(n) <= p.DATIGRAFICIASSE.size(); ++n) {
            const TGRAFICOPIASTRE copia = copiaSmorzata(p.DATIGRAFICIASSE[static_cast<std::size_t>(n - 1)]);
            bool uguale = f.Grafico1->isVisibleTo(&f);
            for (std::size_t c = 2; c <= 9 && uguale; ++c)
                for (std::size_t k = 1; k < 400 && uguale; ++k)
                    uguale = f.Grafico1->ValoriXOrig()[static_cast<int>(c)][static_cast<int>(k)] == copia.valori[c][k];
            if (uguale)
                s.grafico = n;
        }
        s.f3 = f.PULSANTI->isVisibleTo(&f) ? f.PULSANTE[2]->text() : QString();
        s.protocollo = p.programma.PROTOCOLLO;
        s.referto = QFile::exists(home + "/REFERTO.PFR");
        s.archiviato = QFile::exists(home + "/ARCHIVIO/AB123CD.PFR");
        return s;
    }

    // The wait reached, the key pressed, the test run to its end; what the key did.
    QString esegui(const Attesa& a, Qt::Key tasto, Effetto e)
    {
        // The plates of the row before are free; nothing of its files is left.
        camera.reset();
        clk.advance(40000);
        QFile::remove(home + "/REFERTO.PFR");
        QFile::remove(home + "/REFERTO.PES");
        QDir(home + "/ARCHIVIO").removeRecursively();
        programma.PROVAUFFICIALE = false;
        programma.VERSIONE_FIRMWARE = 0;
        programma.PROTOCOLLO = "200123";
        programma.ConnectPed = nullptr;
        programma.TIPOSCHEDA = 1;
        servizi.CONFIGURAZIONE.NUMPORTA = 5;
        servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = true;
        servizi.CONFIGURAZIONE.ABILITAWEBCAM = false;
        brusca = false;
        sosta = 8000;
        ped.ped1 = ped.ped2 = 0;
        if (a.prepara)
            a.prepara();

        platform::DialogScript dialoghi;
        TFORMPROVAPIASTRE form(programma, servizi);
        QSignalSpy chiusa(&form, &QDialog::accepted);
        OperatoreForm operatore(clk, form);
        QList<int> corse;
        operatore.passaggio = [&](qint64 t0) {
            const TPIANOPIASTRE& piano = form.prova().piano;
            corse << piano.PROVATOTINCORSO;
            passaggioRiga(t0, static_cast<int>(corse.size()), piano.prova(piano.PROVAINCORSO, piano.PROVAPERASSE).STAZIONAMENTO);
        };
        bool premuto = false, proseguito = false, preso = false;
        Stato prima, dopo;
        int finaliPrima = 0;
        quint64 lettura = 0;
        auto premi = [&] {
            premuto = true;
            prima = stato(form);
            lettura = clk.scheduleIn(300, [&] {
                dopo = stato(form);
                preso = true;
                proseguito = true;
                if (a.prosegui && a.raggiunta(form))
                    a.prosegui(form);
            });
            QTest::keyClick(&form, tasto);
        };
        // Before the key the operator advances only where the wait is not; after it, once the
        // key's effect was read.
        operatore.avanza = [&] { return premuto ? proseguito : !a.raggiunta(form); };
        // Once the key's effect was read, the operator lets the wait go on each time it comes
        // back (a question asked again after the repeat).
        bool eraRaggiunta = true;
        operatore.guarda = [&] {
            const bool raggiunta = a.raggiunta(form);
            if (!premuto && raggiunta)
                premi();
            else if (proseguito && raggiunta && !eraRaggiunta && a.prosegui)
                a.prosegui(form);
            eraRaggiunta = raggiunta;
        };
        const quint64 guardia = clk.scheduleIn(1200000, [&] { form.prova().ESC(); });
        if (a.mostrata) {
            // Shown as exec() shows it: the test starts from the event loop.
            form.show();
            form.activateWindow();
            for (int i = 0; i < 2000 && !(form.prova().avviato && !form.prova().inEsecuzione); ++i)
                QTest::qWait(1);
        } else {
            form.FormActivate();
        }
        if (a.dopoLaProva && !premuto) {
            finaliPrima = static_cast<int>(chiusa.count());
            a.dopoLaProva(form);
            if (!premuto && a.raggiunta(form))
                premi();
            // The key's effect: after its own waits (a whole test again, the files).
            clk.advance(300);
        }
        clk.cancel(guardia);
        // Read after the test, if it ended first.
        if (lettura != 0)
            clk.cancel(lettura);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        const Stato fine = stato(form);
        const bool formChiusa = chiusa.count() > finaliPrima;
        form.hide();

        QStringList errori;
        auto attesa = [&](bool ok, const char* cosa) {
            if (!ok)
                errori << QString::fromLatin1(cosa);
        };
        if (!premuto)
            return QStringLiteral("the wait was never reached; runs ") + QString::number(corse.size());
        if (!preso)
            dopo = fine;
        // The test went on as without the key: its runs, its end.
        const bool normale = a.fineNormale ? a.fineNormale(fine, formChiusa) : corse == a.corse && fine.terminata && !formChiusa;
        switch (e) {
        case Effetto::Nulla:
            attesa(!dopo.chiusura && dopo.attiva == prima.attiva && dopo.tot == prima.tot && dopo.terminata == prima.terminata
                       && dopo.verifica == prima.verifica && dopo.domanda == prima.domanda && dopo.foto == prima.foto
                       && dopo.finale == prima.finale && dopo.vistaGrafico == prima.vistaGrafico && dopo.grafico == prima.grafico
                       && dopo.referto == prima.referto && dopo.archiviato == prima.archiviato,
                   "the wait changed");
            attesa(normale, "the test did not go on as without the key");
            break;
        case Effetto::Ripete: {
            attesa(!dopo.provaAttiva && dopo.tot == prima.tot && dopo.attiva, "the step was not left for a repeat");
            QList<int> atteso = a.corse;
            if (!a.ripetendo)
                atteso.insert(atteso.indexOf(prima.tot), prima.tot);
            attesa(corse == atteso && fine.terminata && !formChiusa, "the step was not run again");
            break;
        }
        case Effetto::Si: {
            attesa(prima.domanda && !dopo.domanda, "the question stayed");
            QList<int> atteso = a.corse;
            atteso.insert(atteso.indexOf(prima.tot), prima.tot);
            attesa(corse == atteso && fine.terminata, "the step was not run again");
            break;
        }
        case Effetto::Avanza:
            attesa(dopo.tot == prima.tot + 1 && dopo.attiva, "the test did not advance");
            attesa(normale, "the test did not go on");
            break;
        case Effetto::Interrompe:
            attesa(!dopo.attiva && dopo.chiusura, "the test did not stop");
            attesa(formChiusa && !fine.referto && !fine.archiviato && fine.protocollo == prima.protocollo,
                   "the form stayed, wrote a file or ended the booking");
            break;
        case Effetto::Salta:
            attesa(prima.verifica && !dopo.verifica && dopo.attiva, "the check was not skipped");
            attesa(normale, "the test did not go on");
            break;
        case Effetto::No:
            attesa(prima.domanda && !dopo.domanda && dopo.f3 == QStringLiteral("F3 - AVANTI"), "no answer no");
            attesa(normale, "the test did not go on");
            break;
        case Effetto::NascondeFoto:
            attesa(prima.foto && !dopo.foto && dopo.provaAttiva && dopo.tot == prima.tot, "the photo stayed or the step left");
            attesa(normale, "the test did not go on");
            break;
        case Effetto::Tutta: {
            QList<int> atteso = a.corse + a.corse;
            attesa(corse == atteso && fine.terminata && fine.finale, "the whole test did not run again");
            break;
        }
        case Effetto::Archivia:
            attesa(dopo.archiviato && !prima.archiviato && !formChiusa, "not archived");
            break;
        case Effetto::Stampa:
            attesa(dopo.referto && !dopo.archiviato && !formChiusa, "no report, or archived");
            break;
        case Effetto::Esce:
            attesa(formChiusa && fine.terminata && fine.protocollo.isEmpty() && !fine.referto, "the test did not end");
            break;
        case Effetto::Grafico1:
        case Effetto::Grafico2:
            attesa(dopo.vistaGrafico && dopo.grafico == (e == Effetto::Grafico1 ? 1 : 2) && !formChiusa, "another graph");
            break;
        case Effetto::Ritorno:
            attesa(!dopo.vistaGrafico && dopo.finale && !formChiusa, "the graph view stayed");
            break;
        case Effetto::ChiudeDopoFile:
            attesa(formChiusa && fine.archiviato, "the form did not close after the files");
            break;
        }
        if (errori.isEmpty())
            return {};
        return errori.join("; ") + QStringLiteral(" (runs %1; before: step %2; after: step %3%4%5%6%7%8)")
                                       .arg(QString::number(corse.size()))
                                       .arg(prima.tot)
                                       .arg(dopo.tot)
                                       .arg(dopo.attiva ? "" : ", stopped")
                                       .arg(dopo.chiusura ? ", closing" : "")
                                       .arg(formChiusa ? ", closed" : "")
                                       .arg(fine.referto ? ", report file" : "")
                                       .arg(fine.archiviato ? ", archived" : "");
    }
};

// The title the run gave last (untranslated).
bool titolo(TFORMPROVAPIASTRE& f, const char* t) { return f.prova().titolo == QLatin1String(t); }

} // namespace

// Every screen of the plate test that waits for the operator, and every key the form
// listens to (F1 to F4, their digits 1 to 4, Esc) and Enter: only the keys that screen
// names act, each as it says. The test runs on the form against the simulated boards; the
// operator presses the key once the wait is on screen, then lets the test go on.
TEST_F(TastiPiastre, EveryWaitTakesOnlyItsKeys)
{
    using E = Effetto;
    const QList<int> dueCorse{1, 2};
    const std::vector<std::pair<Attesa, std::array<Effetto, 10>>> tabella = {
        // keys:                                        F1   F2   F3   F4   Esc  Enter  1   2   3   4
        {{"pedal-meter check of an official test",
          [this] {
              programma.PROVAUFFICIALE = true;
              programma.ConnectPed = &ped;
          },
          [](TFORMPROVAPIASTRE& f) { return f.prova().VERIFICAPEDOMETRO; }, {},
          // The pedal pressed and released: the check ends by itself.
          [this](TFORMPROVAPIASTRE&) {
              clk.scheduleIn(300, [this] { ped.ped1 = 50; });
              clk.scheduleIn(600, [this] { ped.ped1 = 10; });
          },
          dueCorse, {}, false, false},
         {E::Nulla, E::Nulla, E::Salta, E::Interrompe, E::Interrompe, E::Nulla, E::Nulla, E::Nulla, E::Salta, E::Interrompe}},
        {{"old plate boards whose line did not open",
          [this] {
              programma.TIPOSCHEDA = 0;
              servizi.CONFIGURAZIONE.NUMPORTA = 9;
          },
          [](TFORMPROVAPIASTRE& f) { return f.prova().portaNonAperta && !f.prova().chiusuraRichiesta; },
          [](TFORMPROVAPIASTRE&) {}, {}, {},
          // The message stays up with the form.
          [](const Stato& fine, bool chiusa) { return !chiusa && fine.attiva; }, false, false},
         {E::Nulla, E::Nulla, E::Nulla, E::Interrompe, E::Interrompe, E::Nulla, E::Nulla, E::Nulla, E::Nulla, E::Interrompe}},
        {{"the vehicle awaited on the plates (second run, after a valid first one)", {},
          [](TFORMPROVAPIASTRE& f) { return titolo(f, "ESECUZIONE FRENO DI STAZIONAMENTO") && f.prova().PROVAATTIVA; }, {}, {},
          dueCorse, {}, false, false},
         {E::Ripete, E::Nulla, E::Nulla, E::Interrompe, E::Interrompe, E::Nulla, E::Ripete, E::Nulla, E::Nulla, E::Interrompe}},
        {{"the step summary of a valid run", {},
          [](TFORMPROVAPIASTRE& f) {
              return f.prova().piano.PROVATOTINCORSO == 1 && f.prova().PROVAATTIVA && f.PULSANTE[2]->isVisibleTo(&f)
                     && f.PULSANTE[2]->text() == QStringLiteral("F3 - AVANTI");
          },
          {}, {}, dueCorse, {}, false, false},
         {E::Ripete, E::Nulla, E::Avanza, E::Interrompe, E::Interrompe, E::Nulla, E::Ripete, E::Nulla, E::Avanza, E::Interrompe}},
        {{"an invalid run (\"Frenata non valida\")", [this] { brusca = true; },
          [](TFORMPROVAPIASTRE& f) { return f.prova().PROVAATTIVA && f.TESTOCENTRALE[0]->text() == QStringLiteral("Frenata non valida"); },
          {},
          // The operator repeats the run.
          [](TFORMPROVAPIASTRE& f) { QTest::keyClick(&f, Qt::Key_F1); }, QList<int>{1, 1, 2}, {}, true, false},
         {E::Ripete, E::Nulla, E::Nulla, E::Interrompe, E::Interrompe, E::Nulla, E::Ripete, E::Nulla, E::Nulla, E::Interrompe}},
        {{"the vehicle leaving the plates after a step", {},
          [](TFORMPROVAPIASTRE& f) {
              const QString& t = f.prova().titolo;
              return f.prova().piano.PROVATOTINCORSO == 2 && !f.prova().PROVAATTIVA && f.prova().inEsecuzione
                     && (t == QStringLiteral("SCENDERE DALLE PIATTAFORME") || t.isEmpty());
          },
          {}, {}, dueCorse, {}, false, false},
         {E::Nulla, E::Nulla, E::Nulla, E::Interrompe, E::Interrompe, E::Nulla, E::Nulla, E::Nulla, E::Nulla, E::Interrompe}},
        {{"the vehicle leaving the plates after the last step", {},
          [](TFORMPROVAPIASTRE& f) {
              const QString& t = f.prova().titolo;
              return f.prova().PROVATERMINATA && f.prova().inEsecuzione
                     && (t == QStringLiteral("SCENDERE DALLE PIATTAFORME") || t.isEmpty());
          },
          {}, {}, dueCorse, {}, false, false},
         {E::Nulla, E::Nulla, E::Nulla, E::Nulla, E::Interrompe, E::Nulla, E::Nulla, E::Nulla, E::Nulla, E::Nulla}},
        {{"the camera's time-out question",
          [this] {
              camera = cameraConGuasto(benchsim::CameraScript::Guasto::MaiPrende);
              sosta = 30000;
          },
          [](TFORMPROVAPIASTRE& f) { return f.PANELMESSAGGICONFERMA->isVisibleTo(&f); }, {},
          // The operator answers no.
          [](TFORMPROVAPIASTRE& f) { QTest::keyClick(&f, Qt::Key_F2); }, dueCorse, {}, false, true},
         {E::Si, E::No, E::No, E::Nulla, E::Interrompe, E::Nulla, E::Si, E::No, E::No, E::Nulla}},
        {{"the plate photo recognised",
          [this] {
              camera = cameraConGuasto(benchsim::CameraScript::Guasto::Nessuno);
              sosta = 20000;
          },
          [](TFORMPROVAPIASTRE& f) { return f.PANELIMMAGINETARGA->isVisibleTo(&f); }, {}, {}, dueCorse, {}, false, true},
         {E::Ripete, E::Nulla, E::NascondeFoto, E::Interrompe, E::Interrompe, E::Nulla, E::Ripete, E::Nulla, E::NascondeFoto,
          E::Interrompe}},
        {{"the final summary", {}, [](TFORMPROVAPIASTRE& f) { return f.RIEPILOGOFINALE->isVisibleTo(&f); },
          [](TFORMPROVAPIASTRE&) {}, {}, dueCorse,
          [](const Stato& fine, bool chiusa) { return !chiusa && fine.finale && fine.protocollo == QStringLiteral("200123"); },
          false, false},
         {E::Tutta, E::Archivia, E::Stampa, E::Esce, E::Interrompe, E::Nulla, E::Tutta, E::Archivia, E::Stampa, E::Esce}},
        {{"the graph view of the final summary, on the parking run", {},
          [](TFORMPROVAPIASTRE& f) { return f.prova().RIEPILOGOGRAFICO; },
          [](TFORMPROVAPIASTRE& f) {
              f.Image1->click();
              f.prova().VISUALIZZA_GRAFICO(2);
          },
          {}, dueCorse, [](const Stato& fine, bool chiusa) { return !chiusa && fine.vistaGrafico; }, false, false},
         {E::Grafico1, E::Grafico2, E::Nulla, E::Ritorno, E::Interrompe, E::Nulla, E::Grafico1, E::Grafico2, E::Nulla, E::Ritorno}},
        {{"the files of an official test being written (protocol 100)",
          [this] {
              programma.PROVAUFFICIALE = true;
              programma.VERSIONE_FIRMWARE = 100;
              programma.PROTOCOLLO = "100123";
          },
          [](TFORMPROVAPIASTRE& f) { return f.prova().uscitaInCorso; },
          [](TFORMPROVAPIASTRE& f) { QTest::keyClick(&f, Qt::Key_F4); }, {}, dueCorse,
          // F4 writes the files, archives them and closes the form.
          [](const Stato& fine, bool chiusa) { return chiusa && fine.archiviato && fine.protocollo.isEmpty(); }, false, false},
         {E::Nulla, E::Nulla, E::Nulla, E::Nulla, E::ChiudeDopoFile, E::Nulla, E::Nulla, E::Nulla, E::Nulla, E::Nulla}},
    };
    QStringList difetti;
    for (const auto& [attesa, effetti] : tabella)
        for (std::size_t k = 0; k < kTasti.size(); ++k) {
            const QString d = esegui(attesa, kTasti[k], effetti[k]);
            if (!d.isEmpty())
                difetti << QStringLiteral("%1 x %2 (%3): %4")
                               .arg(QString::fromLatin1(attesa.nome), nomeTasto(kTasti[k]),
                                    QString::fromLatin1(nomeEffetto(effetti[k])), d);
        }
    EXPECT_TRUE(difetti.isEmpty()) << difetti.join("\n").toStdString();
}
