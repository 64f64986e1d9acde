// The plate library's notifications to the plate test, the extrapolated forces of the
// plate test and the replay of a recorded run.
#include "provapiastrefixture.h"

#include "platetest/notifichepiastre.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace {

// A file that cannot be opened gives an empty string, so a missing log fails the contains() checks
// instead of stopping the test. The file is read again at each call and so includes the lines
// added since.
QString leggi(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The text before the first dash is dropped, and characters other than digits are skipped without
// ending the number: "x3" gives 3 and "12a3" gives 123. The blank line gives no row at all,
// whereas "abc" gives an empty one, hence four rows from five lines.
TEST(ProvaRegistrata, NumbersStartAfterTheFirstDashAndEachDashClosesOne)
{
    const auto righe = leggiProvaRegistrata("zero-1-22-x3-\r\n\nabc\n7-4-5\n-12a3-");
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[0], (std::vector<int>{1, 22, 3}));
    EXPECT_TRUE(righe[1].empty()) << "a line without a dash gives no numbers";
    EXPECT_EQ(righe[2], (std::vector<int>{4})) << "digits after the last dash are not a number";
    EXPECT_EQ(righe[3], (std::vector<int>{123}));
    // Huge digit runs are bounded, never overflow.
    const auto grandi = leggiProvaRegistrata("-99999999999999999999999-");
    ASSERT_EQ(grandi.size(), 1u);
    EXPECT_GT(grandi[0][0], 0);
    // Scaled by 2.5 such a number stays inside the sample's range.
    const auto c = campioniProvaRegistrata(leggiProvaRegistrata("-0-0-0-\n-0-0-99999999999999-\n"), 1);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].p[0], std::numeric_limits<int32_t>::max());
}

// A cell is (reading - zero) * 2.5, rounded: channel 2 gives (14 - 10) * 2.5 = 10 and channel 5
// gives (21 - 10) * 2.5 = 27.5, stored as 28. Channels 2 and 3 go to p[0] and p[1], 4 to 7 to a[0]
// to a[3], 8 and 9 to p[2] and p[3].
TEST(ProvaRegistrata, SamplesAreZeroedScaledAndTimedTenMsApart)
{
    // Channel i at index i; the zero line offsets channels 1..10.
    std::vector<std::vector<int>> righe{{0, 1, 10, 10, 10, 10, 10, 10, 10, 10, 1},
                                        {0, 1, 14, 18, 20, 21, 30, 40, 50, 60, 1},
                                        {0, 1, 10}};
    const auto c = campioniProvaRegistrata(righe, 2);
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].p, (std::array<int32_t, 4>{10, 20, 100, 125}));
    EXPECT_EQ(c[0].a, (std::array<int32_t, 4>{25, 28, 50, 75}));
    EXPECT_EQ(c[0].pdl1, 100);
    EXPECT_EQ(c[0].pdl2, 100);
    EXPECT_EQ(c[1].t, 10u);
    // The zero is still subtracted from the missing reading: (0 - 10) * 2.5 = -25.
    EXPECT_EQ(c[1].a[3], -25) << "a channel missing on a line counts 0";
    // The zero line is not a sample, so three samples would need four lines and there are three.
    EXPECT_TRUE(campioniProvaRegistrata(righe, 3).empty()) << "too few sample lines";
    EXPECT_TRUE(campioniProvaRegistrata({}, 1).empty());
}

// The replay needs one zero line and 500 samples, 501 lines in all. It must check this before it
// calls either input function, or a short file would leave a run half fed.
TEST_F(ProvaPiastre, AReplayWithTooFewRowsShowsAMessageAndFeedsNothing)
{
    auto p = provaConPiano(programma, servizi, vista);
    int dati = 0;
    // Both functions raise the same counter, so one number shows whether anything was fed.
    p->ingresso.numeroCampioni = [&](int) { ++dati; };
    p->ingresso.campione = [&](int, const CellInfo_PstrFreniKvr&) { ++dati; };
    EXPECT_FALSE(p->carica_prova()) << "no file";
    QFile f(QDir(home).filePath("prova1.prv"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int k = 0; k < 300; ++k)
        f.write("-1-2-3-4-5-6-7-8-9-10-\r\n");
    // Closing writes out the buffered lines; carica_prova opens the file by itself and would
    // otherwise see fewer of them.
    f.close();
    EXPECT_FALSE(p->carica_prova());
    EXPECT_EQ(dati, 0);
    // Two refusals, two messages: the first for the missing file, the second for the 300 lines.
    ASSERT_EQ(vista.messaggi.size(), 2);
    EXPECT_EQ(vista.messaggi[1], "Campioni insufficienti nel file della prova");

    // Another 300 lines make 600, more than the 501 needed; the surplus is not fed.
    ASSERT_TRUE(f.open(QIODevice::Append));
    for (int k = 0; k < 300; ++k)
        f.write("-1-2-3-4-5-6-7-8-9-10-\r\n");
    f.close();
    EXPECT_TRUE(p->carica_prova());
    EXPECT_EQ(dati, 501) << "the count and 500 samples";
}

// These codes carry no data, so both pointers are null. An empty text or title in the table means
// that it is not checked for that code, not that nothing was shown.
TEST_F(ProvaPiastre, NotificationsShowTheirTextsAndAreLogged)
{
    auto p = provaConPiano(programma, servizi, vista);
    struct Caso {
        int codice;
        QString riga;
        QString testi;    // centre texts, when shown
        QString titolo;   // title, when set
    };
    const Caso casi[] = {
        {1002, "Azzeramento sensori", "AZZERAMENTO SENSORI|NON SALIRE SULLE PIATTAFORME| ", {}},
        {1003, "Inizio Analisi", "PROVA IN CORSO|INIZIO ACQUISIZIONE FRENATA|", {}},
        {1005, "Frenata TimeOut", {}, "Nessuna risposta dal provafreni"},
        {1006, "Frenata Interrotta", {}, "Prova interrotta"},
        {1007, "Errore Azzeramento celle", {}, "Azzeramento sensori non corretto"},
    };
    for (const Caso& c : casi) {
        // The view collects what it is shown, so it is emptied before each code to compare that
        // code's output alone.
        vista.testi.clear();
        vista.titoli.clear();
        p->notifica(c.codice, nullptr, nullptr);
        EXPECT_EQ(p->COMANDORICEVUTO, c.codice);
        if (!c.testi.isEmpty()) {
            EXPECT_EQ(vista.testi, QStringList{c.testi}) << c.codice;
        }
        if (!c.titolo.isEmpty()) {
            EXPECT_EQ(vista.titoli, QStringList{c.titolo}) << c.codice;
        }
        EXPECT_TRUE(leggi(QDir(home).filePath("error.log")).contains(c.riga)) << c.codice;
    }
    // 1008 waits 2 s on the clock, then shows the run's instruction.
    const qint64 prima = clk.now().toMSecsSinceEpoch();
    vista.testi.clear();
    p->notifica(1008, nullptr, nullptr);
    EXPECT_GE(clk.now().toMSecsSinceEpoch() - prima, 2000);
    ASSERT_EQ(vista.testi.size(), 1);
    EXPECT_TRUE(vista.testi[0].startsWith("AVVIO PROVA|FRENARE SULLE PIATTAFORME|"));
}

// A plan entry past the fifth (a three-axle truck axle by axle, each axle with its parking
// run: six entries): the notifications show its run's texts as any other's.
TEST_F(ProvaPiastre, NotificationsOfALaterPlanEntryShowItsRunsTexts)
{
    programma.MONOASSE = true;
    programma.STAZIONAMENTO = true;
    programma.TIPOIMPIANTO = "AUTOCARRO";
    VEICOLO& v = programma.VEICOLOINESAME;
    v.CATEGORIA = "AUTOCARRO";
    v.NUMASSI = 3;
    v.FRENOSTAZ = "123";
    v.AZIONAMENTOFRENOSTAZ = "MANO";
    auto p = provaConPiano(programma, servizi, vista);
    ASSERT_EQ(p->piano.numeroPassi, 6);
    // The test jumps straight to the last entry, so the counters that the plan would have advanced
    // are set by hand: entry and overall run 6, axle 3.
    p->piano.PROVAINCORSO = p->piano.PROVATOTINCORSO = 6;
    p->piano.NUMASSEINCORSO = 3;
    vista.testi.clear();
    p->notifica(1008, nullptr, nullptr);
    // The last line follows from the parking control "MANO", which asks for the lever.
    EXPECT_EQ(vista.testi, QStringList{"AVVIO PROVA|FRENARE SULLE PIATTAFORME|FRENARE CON LA LEVA"});
    vista.titoli.clear();
    FrenataRes r{};
    p->notifica(1004, nullptr, &r);
    ASSERT_FALSE(vista.titoli.isEmpty());
    EXPECT_EQ(vista.titoli.front(), "PROVA FRENO DI STAZIONAMENTO ESEGUITA");
    // The parking records come after those of the axles: 3 axles and the third parking axle give
    // record 6.
    EXPECT_TRUE(p->RISULTATIVEICOLO[6].STAZIONAMENTO) << "the run's own parking flag";
}

// The same code arrives with each block of readings, so VEICOLOUSCITO has to be remembered: the
// wait of at least 5 s belongs to the first block alone, while the pedal values are taken from
// each.
TEST_F(ProvaPiastre, TheVehicleLeavesOnceAndLaterBlocksOnlyUpdateThePedals)
{
    auto p = provaConPiano(programma, servizi, vista);
    LetturaCelle l{};
    for (auto& c : l.cella)
        c.peso = 99;
    l.pdl1 = 12;
    l.pdl2 = 34;
    const qint64 prima = clk.now().toMSecsSinceEpoch();
    p->notifica(1001, &l, nullptr);
    EXPECT_TRUE(p->VEICOLOUSCITO);
    EXPECT_GE(clk.now().toMSecsSinceEpoch() - prima, 5000);
    EXPECT_EQ(p->valoreped1, 12);
    const qint64 dopo = clk.now().toMSecsSinceEpoch();
    l.pdl1 = 56;
    p->notifica(1001, &l, nullptr);
    EXPECT_EQ(clk.now().toMSecsSinceEpoch(), dopo) << "no second wait";
    EXPECT_EQ(p->valoreped1, 56);
    // The second block still carries 34, as only pdl1 was changed in it.
    EXPECT_EQ(p->valoreped2, 34);
}

// Cells 0 and 1 are the left and right of axle 1, cells 2 and 3 those of axle 2. Percentages are
// rounded to whole numbers: 50.4 gives 50, 12.6 gives 13 and 3.2 gives 3.
TEST_F(ProvaPiastre, ACompletedRunFillsTheAxlesWithNegativesAsZero)
{
    // With manual advance the run ends on a key row that offers F3, checked further down.
    servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = true;
    programma.VEICOLOINESAME.FRENOSTAZ = "1";
    auto p = provaConPiano(programma, servizi, vista);
    FrenataRes r{};
    for (int i = 0; i < 4; ++i) {
        r.forzaMax[i] = 1000 * (i + 1);
        r.pesoSt[i] = 3000 + i;
        r.pesoDin[i] = 2000 + i;
        r.effDin[i] = 50.4f + static_cast<float>(i);
    }
    // One negative in each of three quantities, placed in different cells, so that every one must
    // be brought to zero on its own.
    r.forzaMax[1] = -5;
    r.pesoDin[2] = -7;
    r.effDin[3] = -1;
    r.dissAnt = 12.6f;
    r.dissPost = 3.2f;
    r.velocita = 12.0f;
    p->notifica(1004, nullptr, &r);
    const TRISULTATIASSE& a1 = p->RISULTATIVEICOLO[1];
    const TRISULTATIASSE& a2 = p->RISULTATIVEICOLO[2];
    EXPECT_EQ(a1.FRENOSX, 1000);
    EXPECT_EQ(a1.FRENODX, 0);
    EXPECT_EQ(a1.PESOSX, 3000);
    EXPECT_EQ(a1.EFFSX, 50);
    EXPECT_EQ(a1.FRENODISS, 13);
    EXPECT_EQ(a2.PESODINSX, 0);
    EXPECT_EQ(a2.EFFDX, 0);
    EXPECT_EQ(a2.FRENODISS, 3);
    EXPECT_FALSE(a2.STAZIONAMENTO);
    EXPECT_EQ(vista.pulsanti.back(), (std::array<QString, 4>{"F1 - RIPETI", " ", "F3 - AVANTI", "F4 - USCITA"}));
    // The run is computed and summarised as on every path: 8000 N over 6004 N is 99 at most.
    EXPECT_EQ(programma.EFFTOTSERVIZIO, 99);
    EXPECT_EQ(p->riepilogoPasso.EFFSERV.testo, "99");
    EXPECT_EQ(p->riepilogoPasso.VELOCITA.testo, "12.00 km/h");
    EXPECT_TRUE(p->PROVAVALIDA);
    const QString log = leggi(QDir(home).filePath("error.log"));
    EXPECT_TRUE(log.contains("Frenata Completata"));
    EXPECT_TRUE(log.contains("Frenata:0"));
    EXPECT_TRUE(log.contains("Eff. Statica Asse Pos:"));

    // The parking entry of a vehicle braked on axle 1 takes cells 1 and 2.
    p->piano.PROVAINCORSO = 2;
    p->notifica(1004, nullptr, &r);
    EXPECT_EQ(p->RISULTATIVEICOLO[3].FRENOSX, 1000);
    EXPECT_TRUE(p->RISULTATIVEICOLO[3].STAZIONAMENTO);
}

// The imbalances of a run the library recorded are the library's, in every test mode: the
// run computes the efficiencies and shows its summary, and computes no imbalance of its own.
TEST_F(ProvaPiastre, ACompletedRunKeepsTheLibrarysImbalances)
{
    servizi.CONFIGURAZIONE.AVANZAMENTOMANUALE = true;
    struct Caso {
        const char* nome;
        bool lati, ruote;
        const char* categoria;
    };
    const Caso casi[] = {
        {"side by side", true, false, "AUTO"},
        {"wheel by wheel", false, true, "AUTO"},
        {"truck", false, false, "AUTOCARRO"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Both mode flags are set in every case because programma is shared; one left on would
        // carry over to the next plan.
        programma.LATOPERLATO = c.lati;
        programma.RUOTAPERUOTA = c.ruote;
        programma.VEICOLOINESAME.CATEGORIA = c.categoria;
        auto p = provaConPiano(programma, servizi, vista);
        FrenataRes r{};
        for (int i = 0; i < 4; ++i) {
            r.forzaMax[i] = 1000;
            r.pesoSt[i] = r.pesoDin[i] = 3000;
            r.effDin[i] = 33.0f;
        }
        r.forzaMax[1] = 400;   // front: 60 % apart by the forces
        r.dissAnt = 12.6f;
        r.dissPost = 3.2f;
        r.velocita = 12.0f;
        p->notifica(1004, nullptr, &r);
        EXPECT_EQ(p->RISULTATIVEICOLO[1].FRENODISS, 13);
        EXPECT_EQ(p->RISULTATIVEICOLO[2].FRENODISS, 3);
        // 1000 + 400 + 1000 + 1000 = 3400 over 4 * 3000 = 12000 is 28.3 %, stored as 28.
        EXPECT_EQ(programma.EFFTOTSERVIZIO, 28) << "3400 N over 12000 N";
    }
}

// The force is scaled by (reference - 40) / (reached - 40), both pressures being counted from 40.
// With 650 and 345 this is 610 / 305 = 2, so 2000 becomes 4000 on the left and 3000 becomes 6000
// on the right.
TEST_F(ProvaPiastre, ExtrapolatedAirForcesNeedAPressureAboveForty)
{
    auto p = provaConPiano(programma, servizi, vista);
    programma.VEICOLOINESAME.PRESSIONEDISTRIBUTORE = 650;
    p->estremi.maxFrenoSX = 2000;
    p->estremi.maxFrenoDX = 3000;
    // At exactly 40 the divisor would be 0, so the result is 0 and no division takes place.
    p->estremi.pressioneMassimaRaggiunta = 40;
    EXPECT_EQ(p->FORZA_ESTRAPOLATA_PNEUMATICO("SX"), 0);
    p->estremi.pressioneMassimaRaggiunta = 345;
    EXPECT_DOUBLE_EQ(p->FORZA_ESTRAPOLATA_PNEUMATICO("SX"), 2000.0 * 610 / 305);
    EXPECT_DOUBLE_EQ(p->FORZA_ESTRAPOLATA_PNEUMATICO("DX"), 3000.0 * 610 / 305);
    // A side other than "SX" or "DX" gives 0 even when the pressures are valid.
    EXPECT_EQ(p->FORZA_ESTRAPOLATA_PNEUMATICO("XX"), 0);
    // The reference is the larger of the vehicle's and the circuit's pressure.
    programma.pressioneMaxCircuito = 955;
    EXPECT_DOUBLE_EQ(p->FORZA_ESTRAPOLATA_PNEUMATICO("SX"), 2000.0 * 915 / 305);
    EXPECT_EQ(p->FORZA_ESTRAPOLATA_MISTO("XX", true), 0);
}
