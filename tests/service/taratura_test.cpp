// The calculations of the calibration tools: calibration points, means and rounding of
// the live readings, cell millivolts, zero means, the drift ratio, the form's modes, the
// converter resolution and the values of the live plate view.

#include "service/taratura.h"

#include "provacomune/numerobit.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a channel from the slot 1 upwards, leaving slot 0 alone. Each V is a tenth of its P, so a
// test can tell an untouched point from one it has written. P must not hold more values than there
// are slots.
TPUNTITARATURA conPunti(const std::vector<double>& P)
{
    TPUNTITARATURA t;
    for (std::size_t i = 0; i < P.size(); ++i) {
        t.P[i + 1] = P[i];
        t.V[i + 1] = P[i] / 10;
    }
    return t;
}

// Reads back the filled points. The first slot whose P is not above zero ends the list, so a point
// behind a gap would not appear.
std::vector<double> pieni(const TPUNTITARATURA& t)
{
    std::vector<double> out;
    for (int k = 1; k <= TPUNTITARATURA::kSlot && t.P[static_cast<std::size_t>(k)] > 0; ++k)
        out.push_back(t.P[static_cast<std::size_t>(k)]);
    return out;
}

} // namespace

TEST(PuntiTaratura, KeptInAscendingOrder)
{
    TPUNTITARATURA t;
    int domande = 0;
    const auto chiedi = [&] { ++domande; return true; };
    // Inserted out of order on purpose: 50 has to push 100 up one slot, and each V must move with
    // its P, which the check on V[1] proves.
    for (double P : {100.0, 50.0, 200.0})
        EXPECT_EQ(inserisciPunto(t, P, P / 9, chiedi), EsitoPunto::Inserito);
    EXPECT_EQ(pieni(t), (std::vector<double>{50, 100, 200}));
    EXPECT_DOUBLE_EQ(t.V[1], 50.0 / 9);
    EXPECT_EQ(domande, 0);
    EXPECT_EQ(elencoPunti(t), "50 | 100 | 200");
}

TEST(PuntiTaratura, ADuplicateAsksAndNoChangesNothing)
{
    // The answer decides only about V: the points stay 50, 100, 200 in both rounds, and V[2]
    // becomes 99 on yes or keeps 100 / 10 = 10 on no.
    for (bool si : {false, true}) {
        TPUNTITARATURA t = conPunti({50, 100, 200});
        int domande = 0;
        const EsitoPunto e = inserisciPunto(t, 100, 99, [&] { ++domande; return si; });
        EXPECT_EQ(domande, 1);
        EXPECT_EQ(e, si ? EsitoPunto::Sostituito : EsitoPunto::Invariato);
        EXPECT_EQ(pieni(t), (std::vector<double>{50, 100, 200}));
        EXPECT_DOUBLE_EQ(t.V[2], si ? 99 : 10);
    }
    // The largest slot of a full channel asks too.
    TPUNTITARATURA pieno = conPunti({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
    // With all ten slots filled, an equal P must be recognised as a duplicate before the rule that
    // drops the largest point applies.
    EXPECT_EQ(inserisciPunto(pieno, 100, 1, [] { return false; }), EsitoPunto::Invariato);
    EXPECT_DOUBLE_EQ(pieno.V[10], 10);
}

// Inserting into ten filled slots drops the 100 without asking, whatever the new value. 55 shifts
// 60 to 90 up by one slot, while 120 simply takes the last slot although it is larger than the
// point it replaces.
TEST(PuntiTaratura, AFullChannelGivesUpItsLargestPoint)
{
    struct Caso {
        double P;
        std::vector<double> atteso;
    };
    const Caso casi[] = {
        {55, {10, 20, 30, 40, 50, 55, 60, 70, 80, 90}},
        {120, {10, 20, 30, 40, 50, 60, 70, 80, 90, 120}},
        {95, {10, 20, 30, 40, 50, 60, 70, 80, 90, 95}},
        {5, {5, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
    };
    for (const Caso& c : casi) {
        TPUNTITARATURA t = conPunti({10, 20, 30, 40, 50, 60, 70, 80, 90, 100});
        bool chiesto = false;
        inserisciPunto(t, c.P, 1, [&] { chiesto = true; return true; });
        EXPECT_FALSE(chiesto) << c.P;
        EXPECT_EQ(pieni(t), c.atteso) << c.P;
    }
}

TEST(PuntiTaratura, ListingStopsAtAnEmptyFirstSlot)
{
    // An empty slot 1 gives an empty text even though slot 2 holds 50.
    EXPECT_EQ(elencoPunti(conPunti({0, 50})), "");
    EXPECT_EQ(elencoPunti(conPunti({12.5, 50})), "12.5 | 50");
}

TEST(PuntiTaratura, RollerReferenceUnits)
{
    // Newtons become kilograms, 981 / 9.81 = 100, only for some models and only with the flag set;
    // otherwise the value passes through unchanged.
    EXPECT_DOUBLE_EQ(riferimentoRulli(981, "K2358", true), 100);
    EXPECT_DOUBLE_EQ(riferimentoRulli(981, "K2369", true), 100);
    EXPECT_DOUBLE_EQ(riferimentoRulli(981, "K2340 LD", true), 981);
    EXPECT_DOUBLE_EQ(riferimentoRulli(981, "K2358", false), 981);
    EXPECT_EQ(valoreVassoio("10", "10,2"), 102);
    // The multiplier is a text with a decimal comma: 100 x 1.1876 = 118.76, rounded to 119. A
    // weight that is empty or not a number gives no value.
    EXPECT_EQ(valoreVassoio("100", "1,1876"), 119);
    EXPECT_FALSE(valoreVassoio("", "10,2"));
    EXPECT_FALSE(valoreVassoio("x", "10,2"));
    EXPECT_EQ(vassoioModello("K2358")->moltiplicatore, "10,2");
    EXPECT_EQ(vassoioModello("K2369 JU")->etichetta, "Vassoio (Kg)");
    EXPECT_EQ(vassoioModello("K3369 JU")->moltiplicatore, "1,1876");
    EXPECT_FALSE(vassoioModello("K2340 LD"));
}

TEST(LettureDiTaratura, MeansNeedTheirReadings)
{
    TMEDIA rulli(kLettureRulli);
    // The first fourteen readings give no mean; the fifteenth does.
    for (int i = 1; i < 15; ++i)
        EXPECT_FALSE(rulli.aggiungi(10)) << i;
    ASSERT_TRUE(rulli.aggiungi(25));
    TMEDIA piattaforma(kLetturePiattaforma);
    for (int i = 1; i < 5; ++i)
        EXPECT_FALSE(piattaforma.aggiungi(1000));
    // (4 x 1000 + 1010) / 5 = 1002. Handing out the mean also empties the accumulator, so the next
    // one starts from a count of zero.
    const std::optional<double> m = piattaforma.aggiungi(1010);
    ASSERT_TRUE(m);
    EXPECT_DOUBLE_EQ(*m, 1002);
    EXPECT_EQ(piattaforma.conteggio(), 0);
}

TEST(LettureDiTaratura, Rounding)
{
    // Small and negative loads are shown as 0: 5.9 does not become 6, while 6.4 does.
    EXPECT_EQ(chiliRulliMostrati(5.9), 0);
    EXPECT_EQ(chiliRulliMostrati(-3), 0);
    EXPECT_EQ(chiliRulliMostrati(6.4), 6);
    // Platform newtons go to the nearest multiple of 5, so 1002 falls to 1000 and 1003 rises to
    // 1005.
    EXPECT_EQ(newtonPiattaformaMostrati(1002), 1000);
    EXPECT_EQ(newtonPiattaformaMostrati(1003), 1005);
    // 1005 / 9.81 = 102.4, rounded to whole kilograms.
    EXPECT_EQ(chiliDaNewton(1005), 102);
}

TEST(LettureDiTaratura, CellMillivolts)
{
    // 16384 counts over 5000 mV, mid-scale at 0.
    const struct {
        double mv;
        bool rosso;
    } casi[] = {{499, true}, {500, false}, {3500, false}, {3500.5, true}};
    // Both limits belong to the good range: 500 and 3500 are accepted, 499 and 3500.5 are not.
    for (const auto& c : casi)
        EXPECT_EQ(cellaFuoriScala(c.mv), c.rosso) << c.mv;
    EXPECT_DOUBLE_EQ(millivoltCella(0, 16384), 2500);
    // Half the range is added before scaling: (-6554 + 8192) x 5000 / 16384 = 499.88 mV, just
    // under the lower limit.
    EXPECT_DOUBLE_EQ(millivoltCella(-8192 + 1638, 16384), 499.8779296875);
    EXPECT_DOUBLE_EQ(millivoltTotale(0, 16384), 2500);
    EXPECT_DOUBLE_EQ(millivoltCella(100, 0), 0);   // no resolution configured: no division
}

TEST(LettureDiTaratura, FourDigitMillivolts)
{
    // Zeros pad to four digits without counting the minus sign, and a longer number is never cut.
    const struct {
        int mv;
        const char* testo;
    } casi[] = {{0, "0000"}, {499, "0499"}, {3500, "3500"}, {12345, "12345"}, {-12, "-0012"}};
    for (const auto& c : casi)
        EXPECT_EQ(testoQuattroCifre(c.mv), c.testo) << c.mv;
}

TEST(Azzeramento, MeanOfTheGoodReadingsOnly)
{
    TZEROMEDIO z;
    EXPECT_EQ(z.zero(17), 17);   // none succeeded: the old zero stays
    // From the first good reading on, the old zero 17 no longer plays a part: (100 + 103) / 2 =
    // 101.5.
    z.aggiungi(100);
    z.aggiungi(103);
    EXPECT_EQ(z.zero(17), 102);  // 101.5 to the even neighbour
}

TEST(Deriva, MillimetresAndRatios)
{
    // The expected texts use the system's own separator, so the test holds whatever the locale of
    // the machine.
    const QString virgola = QLocale::system().decimalPoint();
    // The sign of the difference chooses the ratio: 40 x 0.05 = 2.0 mm on the positive side, while
    // -40 below takes 0.07 and keeps its sign.
    EXPECT_EQ(testoMillimetri(derivaMillimetri(40, 0.05, 0.07)), "2" + virgola + "0");
    EXPECT_DOUBLE_EQ(derivaMillimetri(-40, 0.05, 0.07), -40 * 0.07);
    EXPECT_DOUBLE_EQ(derivaMillimetri(0, 0.05, 0.07), 0);

    const EsitoRapporto r = rapportoDeriva("10", 200);
    ASSERT_TRUE(r.rapporto);
    // 10 mm over a difference of 200 gives 0.05 mm for each unit.
    EXPECT_DOUBLE_EQ(*r.rapporto, 0.05);
    EXPECT_EQ(testoRapporto(*r.rapporto), "0" + virgola + "0500");
    // Patterns "#0.0", "#0.000", "#0.0000": never a thousands separator.
    EXPECT_EQ(testoMillimetri(12345.24), "12345" + virgola + "2");
    EXPECT_EQ(testoDecimaliLocali(-1234.5, 3), "-1234" + virgola + "500");
    EXPECT_EQ(testoRapporto(1000), "1000" + virgola + "0000");
    // A ratio's box read back with either separator; empty or no number: none.
    EXPECT_DOUBLE_EQ(rapportoDaTesto(" 0,0500").value_or(-1), 0.05);
    // The -1 stands in for a missing value, so a failed conversion fails the comparison instead of
    // reading an empty optional.
    EXPECT_DOUBLE_EQ(rapportoDaTesto("0.07").value_or(-1), 0.07);
    for (const char* t : {"", "  ", "abc"})
        EXPECT_FALSE(rapportoDaTesto(QString::fromLatin1(t))) << t;
    // A zero difference would be a division by zero, and an empty or non-numeric length has no
    // value; each refusal must carry a message for the operator.
    for (const auto& [mm, diff] : {std::pair<QString, int>{"10", 0}, {"", 40}, {"dieci", 40}}) {
        const EsitoRapporto rifiuto = rapportoDeriva(mm, diff);
        EXPECT_FALSE(rifiuto.rapporto) << mm.toStdString() << diff;
        EXPECT_FALSE(rifiuto.messaggio.isEmpty());
    }
}

TEST(FormTaratura, ModesAndBrakePosition)
{
    // A first argument of 1 selects the rollers; when it is 0 the second argument separates the
    // plate boards (0) from the platform (1).
    EXPECT_EQ(modoTaratura(1, 0), ModoTaratura::Rulli);
    EXPECT_EQ(modoTaratura(0, 0), ModoTaratura::SchedePiastre);
    EXPECT_EQ(modoTaratura(0, 1), ModoTaratura::Piattaforma);
    EXPECT_EQ(posizioneFreno("K2353"), "RULLO");
    EXPECT_EQ(posizioneFreno("K2369"), "RULLO");
    // The model is told apart by its whole number: K2369 above has its brake on the roller, K3369
    // on the cell.
    EXPECT_EQ(posizioneFreno("K3369 JU"), "CELLA");
    EXPECT_EQ(posizioneFreno("K2340 LD"), "CELLA");

    // Truck roller bench with the plate-board setting still takes the controller board.
    EXPECT_EQ(percorsoSchedaCentrale(0, 1, "AUTOCARRO"), true);
    EXPECT_EQ(percorsoSchedaCentrale(0, 1, "AUTO"), false);
    EXPECT_EQ(percorsoSchedaCentrale(1, 0, "AUTO"), true);
    EXPECT_FALSE(percorsoSchedaCentrale(2, 0, "AUTO"));
    EXPECT_EQ(insiemeParametri(1, "AUTOCARRO"), "RULLIAUTOCARRO");
    EXPECT_EQ(insiemeParametri(1, "AUTO"), "RULLI");
    EXPECT_EQ(insiemeParametri(0, "AUTO"), "PIASTRE");

    EXPECT_EQ(canaleRulli(0, false, 2), 2);
    EXPECT_EQ(canaleRulli(2, false, 1), 4);
    EXPECT_EQ(canaleRulli(1, true, 1), 2);
    // The same kind of number is named by row or by front and rear, depending on the flag; a
    // number without a plate, such as 7 in the second form, gives an empty name.
    EXPECT_EQ(nomePiattaforma(9, true), "PIATTAFORMA FILA 5 SINISTRA");
    EXPECT_EQ(nomePiattaforma(4, false), "PIATTAFORMA POSTERIORE DESTRA");
    EXPECT_EQ(nomePiattaforma(7, false), "");
    EXPECT_EQ(nomeZoom(6, false), "FRENO POSTERIORE CENTRALE");
}

TEST(FormTaratura, ConverterResolution)
{
    struct Caso {
        const char* versione;
        const char* modello;
        int atteso;
    };
    // For the TRU versions the model decides: K2340 LD gets 16384, the others here 65536. With any
    // other version text, the error text included, the 4096 passed in comes back.
    const Caso casi[] = {
        {"TRU rev4.2", "K2358", 65536},   {"TRU rev4", "K2340 LD", 16384}, {"TRU rev5", "K3369 JU", 65536},
        {"TRU rev5", "K2340 LD", 16384},  {"TRU rev3", "K3358", 65536},    {"SCHEDA 1.0", "K2358", 4096},
        {"ERRORE", "K2358", 4096},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(numeroBitScheda(c.versione, c.modello, 4096, true), c.atteso) << c.versione << " " << c.modello;
    // Another form deciding again from the same board keeps what the first stored.
    EXPECT_EQ(numeroBitScheda("TRU rev4", "K2358", numeroBitScheda("TRU rev4", "K2358", 16384)), 65536);
}

TEST(VistaPiastre, ChannelRounding)
{
    struct Caso {
        double n;
        bool debug;
        int piastre;
        int atteso;
    };
    // Values go to the nearest 5, but small ones are hidden. With four plates 24 shows as 0, and
    // debug lifts that, so 23 shows as 25. With six plates 149 shows as 0 even in debug, and 152
    // as 150.
    const Caso casi[] = {
        {24, false, 4, 0}, {22, true, 4, 20}, {23, true, 4, 25}, {1002, false, 4, 1000},
        {149, false, 6, 0}, {149, true, 6, 0}, {152, false, 6, 150},
    };
    for (const Caso& c : casi) {
        // Thirteen entries let the channels 1 to 12 be used directly as indexes.
        std::array<double, 13> dati{};
        dati[1] = c.n;
        EXPECT_EQ(valoriCanaliPiastre(dati, c.debug, c.piastre).canale[1], c.atteso) << c.n << c.debug << c.piastre;
    }
    std::array<double, 13> sei{};
    for (int i = 1; i <= 12; ++i)
        sei[static_cast<std::size_t>(i)] = 1000;
    const TVALORIVISTA v = valoriCanaliPiastre(sei, false, 6);
    // Only the weight channels are added: three front plates of 1000 make 3000, although the brake
    // channels hold 1000 too.
    EXPECT_EQ(v.anteriorN, 3000);
    EXPECT_EQ(v.totaleN, 6000);
    // 6000 / 9.81 = 611.6, rounded to 612.
    EXPECT_EQ(v.totaleKg, 612);
    // The plate count limits the sum: the same data with four plates leaves out the last two
    // weights.
    EXPECT_EQ(valoriCanaliPiastre(sei, false, 4).totaleN, 4000);
}

TEST(VistaPiastre, PlateBoardsKeepTheLastWeightOfAFailingPlate)
{
    TVISTASCHEDEPIASTRE vista;
    vista.aggiorna(1, true, 600, 10);
    vista.aggiorna(2, true, 400, 0);
    // The kilograms are rounded before the factor of ten: 1000 / 9.81 = 101.9 becomes 102, then
    // 1020. Rounding last would give 1019.
    EXPECT_EQ(vista.totali(true).anteriorKg, 1020);   // 1000 daN
    EXPECT_EQ(vista.totali(false).anteriorKg, 102);
    // A failed reading changes only what the plate shows, the marker -10000; neither the marker
    // nor the zeros passed in may reach the totals, which go on using 600.
    const TPIASTRAMOSTRATA guasta = vista.aggiorna(1, false, 0, 0);
    EXPECT_EQ(guasta.peso, "-10000");
    EXPECT_EQ(guasta.freno, "-10000");
    EXPECT_EQ(vista.totali(false).anteriorN, 1000);
    EXPECT_EQ(vista.aggiorna(3, true, 700, 30).freno, "30");
    // 600 kept from the failing plate 1, 400 from plate 2 and 700 from plate 3.
    EXPECT_EQ(vista.totali(false).totaleN, 1700);
}

TEST(DisegnoPiattaforma, ColumnsAndRowsByPlateCount)
{
    struct Caso {
        int piastre;
        int larghezza;
        std::array<bool, 7> visibile;
        int xDestra;
    };
    // Base width 300: a plate is 100 wide.
    const Caso casi[] = {
        {2, 102, {false, false, false, false, false, false, false}, 2},
        {4, 230, {false, true, true, true, true, false, false}, 130},
        {6, 302, {false, true, true, true, true, true, true}, 202},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.piastre);
        // A height of 220 less the strip of 20 leaves two rows of 100, so the rear row starts at
        // 100 + 20 = 120.
        const TDISEGNOPIATTAFORMA d = disegnoPiattaforma(c.piastre, 300, 220, 20);
        // The width ends at the right edge of the right column: 130 + 100 = 230 for four plates,
        // 202 + 100 = 302 for six.
        EXPECT_EQ(d.larghezza, c.larghezza);
        EXPECT_EQ(d.visibile, c.visibile);
        EXPECT_EQ(d.piastra[1], (TRETTANGOLO{0, 0, 100, 100}));     // front left
        EXPECT_EQ(d.piastra[3], (TRETTANGOLO{0, 120, 100, 100}));   // rear left, below the strip
        EXPECT_EQ(d.piastra[2].x, c.xDestra);
        EXPECT_EQ(d.piastra[4].y, 120);
    }
    const TDISEGNOPIATTAFORMA d = disegnoPiattaforma(6, 300, 220, 20);
    // One pixel separates the columns when there are three: they start at 0, 101 and 202.
    EXPECT_EQ(d.piastra[5], (TRETTANGOLO{101, 0, 100, 100}));   // the centre plates
    EXPECT_EQ(d.piastra[6], (TRETTANGOLO{101, 120, 100, 100}));
    // Weight above brake; each label 2 inside its shape.
    EXPECT_EQ(d.forma[9], (TRETTANGOLO{0, 0, 100, 50}));
    // Shapes are placed relative to their own plate: channels 9 and 10 lie on plate 5, which
    // starts at x 101, yet their x is 0. Each takes half the plate's height.
    EXPECT_EQ(d.forma[10], (TRETTANGOLO{0, 50, 100, 50}));
    EXPECT_EQ(d.etichetta[10], (TRETTANGOLO{2, 52, 96, 46}));
    // A size smaller than the strip gives empty rows, never negative ones.
    const TDISEGNOPIATTAFORMA piccolo = disegnoPiattaforma(4, -5, 10, 20);
    // 10 - 20 is negative and must end as 0; the same holds for the label width when the base
    // width is -5.
    EXPECT_EQ(piccolo.piastra[3].altezza, 0);
    EXPECT_EQ(piccolo.etichetta[1].larghezza, 0);
}

TEST(DisegnoPiattaforma, OnlyTheSelectedChannelIsGreen)
{
    // Reduces a channel's colours to whether its background marks it as selected, for the given
    // plate and mode.
    const auto verde = [](int canale, int piastra, const char* modo) {
        return QString::fromLatin1(coloreCanale(canale, piastra, modo).sfondo) == "green";
    };
    // Plate 3 owns the channels 5 (weight) and 6 (brake), so the mode alone decides which of the
    // two is green.
    EXPECT_TRUE(verde(5, 3, "P"));
    EXPECT_FALSE(verde(6, 3, "P"));
    EXPECT_TRUE(verde(6, 3, "F"));
    EXPECT_FALSE(verde(5, 3, "F"));
    EXPECT_FALSE(verde(1, 0, "P"));   // no plate: nothing selected
    EXPECT_EQ(QString::fromLatin1(coloreCanale(2, 3, "P").testo), "black");
    // The text colour follows the selection: white on the selected channel, black on the others.
    EXPECT_EQ(QString::fromLatin1(coloreCanale(6, 3, "F").testo), "white");
}

TEST(VistaPiastre, ALiveBlockOfTheLibraryAsShown)
{
    LetturaCelle l{};
    const int pesi[] = {3000, 2000, 1500, 1400};
    // Cell k, counted from 0, feeds channel 2k + 1 with its weight and 2k + 2 with its brake, so
    // the last cell lands on 7 and 8.
    for (std::size_t k = 0; k < 4; ++k) {
        l.cella[k].peso = pesi[k];
        l.cella[k].freno = 100 * static_cast<int>(k + 1);
    }
    l.pdl1 = 0x1FFF6;   // 16-bit -10
    l.pdl2 = 250;
    const TVALORIVISTA v = valoriCampione(campioneDaLettura(l));
    EXPECT_EQ(v.canale[1], 3000);
    EXPECT_EQ(v.canale[2], 100);
    EXPECT_EQ(v.canale[7], 1400);
    EXPECT_EQ(v.canale[8], 400);
    // Only the low 16 bits count, taken as signed: 0xFFF6 is -10, and the bit above them is
    // dropped.
    EXPECT_EQ(v.ped1, -10);
    EXPECT_EQ(v.ped2, 250);
    EXPECT_EQ(v.anteriorN, 5000);
    EXPECT_EQ(v.anteriorKg, 510);   // Round(5000 / 9.81)
    EXPECT_EQ(v.posteriorKg, 296);   // Round(2900 / 9.81)
    EXPECT_EQ(v.totaleN, 7900);
    // Rounded from the total in newtons, 7900 / 9.81 = 805.3. Adding the two rounded axle values
    // would give 510 + 296 = 806.
    EXPECT_EQ(v.totaleKg, 805);

    EXPECT_EQ(azioneNotifica(PSTRMSG_LETTURA, 0), AzioneNotifica::Mostra);
    // The second argument matters for a reading, which is shown with 0 and ignored with 1, while a
    // zeroing error stops the view even with 1.
    EXPECT_EQ(azioneNotifica(PSTRMSG_LETTURA, 1), AzioneNotifica::Nessuna);
    EXPECT_EQ(azioneNotifica(PSTRMSG_ERRORE_AZZERAMENTO, 1), AzioneNotifica::Ferma);
    EXPECT_EQ(azioneNotifica(PSTRMSG_FRENATA_COMPLETATA, 0), AzioneNotifica::Nessuna);
}

TEST(Ridimensiona, ProportionalRules)
{
    EXPECT_FALSE(ridimensionamento({800, 600}, {800, 600}));
    EXPECT_FALSE(ridimensionamento({800, 600}, {1000, 600}));   // the width alone: nothing
    const auto d = ridimensionamento({800, 600}, {1000, 900});
    ASSERT_TRUE(d);
    // Changes are percentages of the old size: 200 / 800 = 25 in width and 300 / 600 = 50 in
    // height.
    EXPECT_DOUBLE_EQ(d->w, 25);
    EXPECT_DOUBLE_EQ(d->h, 50);
    EXPECT_DOUBLE_EQ(d->fattoreFont, 1.25);   // the smaller change

    EXPECT_EQ(altezzaFontVista(false, {100, 20}, {120, 30}), 18);
    EXPECT_EQ(altezzaFontVista(true, {100, 20}, {120, 30}), 12);
    EXPECT_EQ(altezzaFontVista(true, {20, 100}, {30, 120}), 9);

    // A caption as wide as its pixel height times 4: in 100 x 40 it fits at 22 (55 %).
    const auto misura = [](int pixel) { return QSize(pixel * 4, pixel); };
    // At 22 pixels the caption is 88 wide, which still fits in 100.
    EXPECT_EQ(altezzaFontEtichetta({100, 40}, misura), 22);
    EXPECT_EQ(altezzaFontEtichetta({500, 40}, misura), 30);   // the height's spare
    // Even where nothing fits the result stays at least 1, since Qt requires a font's pixel size
    // to be above zero.
    EXPECT_GE(altezzaFontEtichetta({5, 5}, misura), 1);
}
