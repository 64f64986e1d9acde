// The keys of the plate test over the run's flags: F3 on an invalid run, the digits as
// F1..F4, the advance through the plan, F4 on an unofficial test, Esc.
#include "provapiastrefixture.h"
#include "rigaconfigurazione.h"

#include <QDir>
#include <QFile>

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
        EXPECT_EQ(vista.mostrato("Verifica pedometro|RILASCIARE PEDOMETRO|[F3 - SALTA VERIFICA]"), c.rilascio)
            << c.nome;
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
