// The test plan: steps, texts, command kinds, wheels and counters for the vehicles the
// bench meets, and the refusal of plans the form could not hold.
#include "rollertest/piano.h"

#include "stato/programma.h"
#include "stampa.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Vehicle description from which the cases build a programme. The case tables initialise it by
// position, so the order of the fields is part of every row: {2, "2", true} sets numAssi,
// frenoStaz and staz. Fields left off the end keep the defaults here, which give two axles, four
// wheels, a pedal service brake and no parking test. Inserting a field in the middle would shift
// the values of existing rows.
struct Veicolo {
    int numAssi = 2;
    const char* frenoStaz = "";
    bool staz = false;
    bool q4wd = false;
    const char* frenoServizio = "PEDALE";
    const char* impiantoMoto = "";
    const char* azionamentoStaz = "";
    int nRuote = 4;
    int asseRuotaSingola = 0;
};

// Copies the description into a fresh TPROGRAMMA; fields not assigned here stay as its
// construction leaves them. The three counts narrow to quint8, so a value above 255 would wrap
// before the planner saw it.
TPROGRAMMA programma(const Veicolo& v)
{
    TPROGRAMMA p;
    p.VEICOLOINESAME.NUMASSI = static_cast<quint8>(v.numAssi);
    p.VEICOLOINESAME.FRENOSTAZ = QString::fromLatin1(v.frenoStaz);
    p.STAZIONAMENTO = v.staz;
    p.VEICOLOINESAME.VEICOLO4WD = v.q4wd;
    p.VEICOLOINESAME.FRENOSERVIZIO = QString::fromLatin1(v.frenoServizio);
    p.VEICOLOINESAME.IMPIANTOFRENOMOTO = QString::fromLatin1(v.impiantoMoto);
    p.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QString::fromLatin1(v.azionamentoStaz);
    p.VEICOLOINESAME.NRUOTE = static_cast<quint8>(v.nRuote);
    p.VEICOLOINESAME.ASSERUOTASINGOLA = static_cast<quint8>(v.asseRuotaSingola);
    return p;
}

// One line per test: step.test, parking flag, command, wheels, reference axle, plate, TESTO3.
QStringList righe(const TPIANOPROVE& piano)
{
    QStringList out;
    // Steps and tests are both numbered from 1, hence the <= bounds. A step with two tests yields
    // two lines with the same step number, such as 1.1 and 1.2.
    for (int n = 1; n <= piano.numeroPassi; ++n) {
        const TPROVEDAFARE& s = piano.passo(n);
        for (int k = 1; k <= s.NUMPROVE; ++k) {
            const TPROVEPERASSE& t = piano.prova(n, k);
            // The plate marker brings its own leading space, so %6 and %7 touch and a line without
            // it has no double space. A second axle's service test reads "2.1 SERV PEDALE r2 a2
            // TARGA USARE IL PEDALE".
            out << QStringLiteral("%1.%2 %3 %4 r%5 a%6%7 %8")
                       .arg(n)
                       .arg(k)
                       .arg(t.STAZIONAMENTO ? "STAZ" : "SERV")
                       .arg(t.TIPOCOMANDO)
                       .arg(s.NUMRUOTE)
                       .arg(s.ASSERIFERIMENTO)
                       .arg(t.ACQUISIZIONETARGA ? " TARGA" : "")
                       .arg(t.TESTO3);
        }
    }
    return out;
}

} // namespace

TEST(Piano, Passi)
{
    // totProve counts tests, not steps: two four-wheel-drive steps of two tests each make 4.
    // attese holds one line per test in the format of righe().
    struct Caso {
        const char* descrizione;
        Veicolo v;
        int totProve;
        QStringList attese;
    };
    // The rows expect one service step per axle, followed directly by a parking step when
    // FRENOSTAZ names that axle and parking is tested. The plate flag sits on the last service
    // test, even when a parking step follows it. In the nine-axle row the parking step takes place
    // 2, so axle 9 lands on step 10, and the reference axle stays at 2 from the second axle on.
    // Four-wheel-drive rows expect 0 for both wheels and reference axle.
    const Caso casi[] = {
        {"car, parking on axle 2: service 1, service 2, parking 2",
         {2, "2", true},
         3,
         {"1.1 SERV PEDALE r2 a1 USARE IL PEDALE", "2.1 SERV PEDALE r2 a2 TARGA USARE IL PEDALE",
          "3.1 STAZ LEVA r2 a2 USARE LA LEVA"}},
        {"parking not tested: service steps only whatever FRENOSTAZ says",
         {2, "12", false},
         2,
         {"1.1 SERV PEDALE r2 a1 USARE IL PEDALE", "2.1 SERV PEDALE r2 a2 TARGA USARE IL PEDALE"}},
        {"parking on both axles, each after its service step, pedal-operated",
         {2, "12", true, false, "PEDALE", "", "PEDALE"},
         4,
         {"1.1 SERV PEDALE r2 a1 USARE IL PEDALE", "2.1 STAZ PEDALE r2 a1 USARE IL PEDALE",
          "3.1 SERV PEDALE r2 a2 TARGA USARE IL PEDALE", "4.1 STAZ PEDALE r2 a2 USARE IL PEDALE"}},
        {"two-wheeler, lever and pedal, combined brake CC",
         {2, "", false, false, "LEVA1_PEDALE1", "CC", "", 2},
         2,
         {"1.1 SERV LEVA r1 a1 USARE LA LEVA DX E IL PEDALE", "2.1 SERV PEDALE r1 a2 TARGA USARE LA LEVA DX E IL PEDALE"}},
        {"two-wheeler, two levers, combined brake IC only on axle 1",
         {2, "", false, false, "LEVA1_LEVA2", "IC", "", 2},
         2,
         {"1.1 SERV LEVA r1 a1 USARE LA LEVA DX E LA LEVA SX", "2.1 SERV LEVA r1 a2 TARGA USARE LA LEVA SX"}},
        {"two-wheeler, lever and pedal, no coupling",
         {2, "", false, false, "LEVA1_PEDALE1", "II", "", 2},
         2,
         {"1.1 SERV LEVA r1 a1 USARE LA LEVA DX", "2.1 SERV PEDALE r1 a2 TARGA USARE IL PEDALE"}},
        {"three-wheeler with its single wheel on axle 2",
         {2, "", false, false, "PEDALE", "", "", 3, 2},
         2,
         {"1.1 SERV PEDALE r2 a1 USARE IL PEDALE", "2.1 SERV PEDALE r1 a2 TARGA USARE IL PEDALE"}},
        {"three-wheeler with its single wheel on axle 1",
         {2, "", false, false, "PEDALE", "", "", 3, 1},
         2,
         {"1.1 SERV PEDALE r1 a1 USARE IL PEDALE", "2.1 SERV PEDALE r2 a2 TARGA USARE IL PEDALE"}},
        {"four-wheel drive, two axles, no parking: two tests per step",
         {2, "", false, true},
         4,
         {"1.1 SERV PEDALE r0 a0 USARE IL PEDALE", "1.2 SERV PEDALE r0 a0 USARE IL PEDALE",
          "2.1 SERV PEDALE r0 a0 USARE IL PEDALE", "2.2 SERV PEDALE r0 a0 TARGA USARE IL PEDALE"}},
        {"four-wheel drive with two levers reads the right lever on every axle",
         {2, "2", true, true, "LEVA1_LEVA2"},
         6,
         {"1.1 SERV LEVA r0 a0 USARE LA LEVA DX", "1.2 SERV LEVA r0 a0 USARE LA LEVA DX",
          "2.1 SERV LEVA r0 a0 USARE LA LEVA DX", "2.2 SERV LEVA r0 a0 TARGA USARE LA LEVA DX",
          "3.1 STAZ LEVA r0 a0 USARE LA LEVA", "3.2 STAZ LEVA r0 a0 USARE LA LEVA"}},
        {"ten steps: nine axles and one parking axle",
         {9, "1", true},
         10,
         {"1.1 SERV PEDALE r2 a1 USARE IL PEDALE", "2.1 STAZ LEVA r2 a1 USARE LA LEVA",
          "3.1 SERV PEDALE r2 a2 USARE IL PEDALE", "4.1 SERV PEDALE r2 a2 USARE IL PEDALE",
          "5.1 SERV PEDALE r2 a2 USARE IL PEDALE", "6.1 SERV PEDALE r2 a2 USARE IL PEDALE",
          "7.1 SERV PEDALE r2 a2 USARE IL PEDALE", "8.1 SERV PEDALE r2 a2 USARE IL PEDALE",
          "9.1 SERV PEDALE r2 a2 USARE IL PEDALE", "10.1 SERV PEDALE r2 a2 TARGA USARE IL PEDALE"}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        TPROGRAMMA prog = programma(c.v);
        // Each row gets its own plan, so nothing left by an earlier row can make a later one pass.
        auto pianoPtr = std::make_unique<TPIANOPROVE>();
        TPIANOPROVE& piano = *pianoPtr;
        const TESITOPIANO esito = SettaggioTESTI(piano, prog, false);
        // The assertion leaves the whole test on a refusal, so the rows after it do not run and
        // righe() never reads a plan that was not filled.
        ASSERT_TRUE(esito.valido) << esito.messaggio.toStdString();
        EXPECT_EQ(piano.TOTPROVEDAFARE, c.totProve);
        EXPECT_EQ(piano.TOTPROVEPERASSE, c.totProve);
        EXPECT_EQ(righe(piano), c.attese);
        // A new plan starts at its first step and test, and these counters are 1-based like
        // passo() and prova().
        EXPECT_EQ(piano.PROVAINCORSO, 1);
        EXPECT_EQ(piano.PROVAPERASSE, 1);
        EXPECT_EQ(piano.PROVATOTINCORSO, 1);
        EXPECT_EQ(piano.NUMASSEINCORSO, 1);
    }
}

TEST(Piano, PianiRifiutati)
{
    struct Caso {
        const char* descrizione;
        Veicolo v;
        const char* messaggio;
    };
    // The limit of ten applies to steps, not axles: nine service steps plus two parking steps give
    // 11, the same total as eleven axles without parking. The messages are compared whole,
    // including the offending digit, count or quoted text.
    const Caso casi[] = {
        {"parking digit above the axles", {2, "3", true}, "ASSE FRENO DI STAZIONAMENTO 3 OLTRE IL NUMERO DI ASSI (2)"},
        {"eleven steps", {9, "12", true}, "PIANO DI PROVA DI 11 PASSI: AL MASSIMO 10"},
        {"eleven axles", {11, "", false}, "PIANO DI PROVA DI 11 PASSI: AL MASSIMO 10"},
        {"a parking axle named twice", {2, "22", true}, "ASSE FRENO DI STAZIONAMENTO 2 RIPETUTO"},
        {"a parking axle that is not a digit", {2, "2A", true}, "ASSI FRENO DI STAZIONAMENTO NON VALIDI: \"2A\""},
        {"no axles", {0, "", false}, "NUMERO DI ASSI DEL VEICOLO NON VALIDO (0)"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        TPROGRAMMA prog = programma(c.v);
        auto pianoPtr = std::make_unique<TPIANOPROVE>();
    TPIANOPROVE& piano = *pianoPtr;
        // 77 matches no total these vehicles could produce, so finding it afterwards shows the
        // refusal came before any write to the total.
        piano.TOTPROVEDAFARE = 77;   // a refused plan leaves what was there
        const TESITOPIANO esito = SettaggioTESTI(piano, prog, false);
        EXPECT_FALSE(esito.valido);
        EXPECT_EQ(esito.messaggio, QString::fromLatin1(c.messaggio));
        EXPECT_EQ(piano.TOTPROVEDAFARE, 77);
        EXPECT_EQ(piano.numeroPassi, 0);
    }
    // A parking digit above the axles does not matter when the parking brake is not tested.
    TPROGRAMMA prog = programma({2, "3", false});
    auto pianoPtr = std::make_unique<TPIANOPROVE>();
    TPIANOPROVE& piano = *pianoPtr;
    // Same axles and parking digit as the first refused row, but with the parking test off; only
    // the two service steps remain.
    EXPECT_TRUE(SettaggioTESTI(piano, prog, false).valido);
    EXPECT_EQ(piano.TOTPROVEDAFARE, 2);
}

TEST(Piano, TestiTradotti)
{
    // Every translated text is marked; the rest shows what stays as written.
    const TTRADUCI traduci = [](const QString& t) { return QStringLiteral("<") + t + QStringLiteral(">"); };
    // Two axles with four-wheel drive and parking on axle 2 give steps 1 and 2 for service and
    // step 3 for parking, each with a left test and then a right one.
    TPROGRAMMA prog = programma({2, "2", true, true});
    auto pianoPtr = std::make_unique<TPIANOPROVE>();
    TPIANOPROVE& piano = *pianoPtr;
    ASSERT_TRUE(SettaggioTESTI(piano, prog, false, traduci).valido);
    const TPROVEPERASSE& s = piano.prova(1, 2);
    // The degree sign is not ASCII, so these literals are decoded as UTF-8; fromLatin1 would turn
    // it into two characters.
    EXPECT_EQ(s.TESTO1, QString::fromUtf8("<ESECUZIONE FRENO DI SERVIZIO 1° ASSE> - <LATO DX>"));
    // The brackets show which pieces go to the translator as separate keys. The key here ends with
    // a space, and the axle number and the words after it stay untranslated, so moving a space or
    // joining pieces changes the lookup.
    EXPECT_EQ(s.TESTO2, QString::fromUtf8("<PROVA FRENO DI SERVIZIO >1° ASSE ESEGUITA"));
    EXPECT_EQ(s.DESCRIZIONE, QString::fromUtf8("<SERVIZIO > 1<° ASSE> - <LATO DX>"));
    EXPECT_EQ(s.TESTO3, QStringLiteral("<USARE IL PEDALE>"));
    const TPROVEPERASSE& staz = piano.prova(3, 1);
    EXPECT_EQ(staz.TESTO1, QStringLiteral("<ESECUZIONE FRENO DI STAZIONAMENTO 2 ASSE> - <LATO SX>"));
    EXPECT_EQ(staz.TESTO2, QStringLiteral("<PROVA FRENO DI STAZIONAMENTO ESEGUITA>"));
    EXPECT_EQ(staz.DESCRIZIONE, QStringLiteral("<STAZIONAMENTO>"));

    TPROGRAMMA ord = programma({2, "2", true});
    // Refills the plan used above. Without four-wheel drive each step has one test and the texts
    // carry no side, so a leftover from the first plan would show.
    ASSERT_TRUE(SettaggioTESTI(piano, ord, false, traduci).valido);
    EXPECT_EQ(piano.prova(2, 1).TESTO1, QString::fromUtf8("<ESECUZIONE FRENO DI SERVIZIO 2° ASSE>"));
    EXPECT_EQ(piano.prova(3, 1).TESTO1, QStringLiteral("<ESECUZIONE FRENO DI STAZIONAMENTO 2 ASSE>"));
}

TEST(Piano, TestLiberoAsse)
{
    TPROGRAMMA prog = programma({3, "12", true, true});
    // Set beforehand so that the check at the end proves the call cleared it.
    prog.PROVAUFFICIALE = true;
    auto pianoPtr = std::make_unique<TPIANOPROVE>();
    TPIANOPROVE& piano = *pianoPtr;
    // With the third argument true the axles, parking digits and four-wheel drive no longer shape
    // the plan, which is a single service test. The translator answers X to everything, so the
    // plain texts expected below show that it is not applied to them.
    ASSERT_TRUE(SettaggioTESTI(piano, prog, true, [](const QString&) { return QStringLiteral("X"); }).valido);
    EXPECT_EQ(piano.TOTPROVEDAFARE, 1);
    EXPECT_EQ(piano.numeroPassi, 1);
    EXPECT_EQ(righe(piano), QStringList{"1.1 SERV PEDALE r2 a1 FRENARE CON IL PEDALE"});
    EXPECT_EQ(piano.prova(1, 1).TESTO1, QStringLiteral("ESECUZIONE PROVA FRENO"));
    EXPECT_EQ(piano.prova(1, 1).TESTO2, QStringLiteral("PROVA FRENO ESEGUITA"));
    EXPECT_TRUE(piano.prova(1, 1).DESCRIZIONE.isEmpty());
    // The call also changes the programme passed in: the official flag is dropped and the three
    // axles become 1. A caller that needs the original values afterwards has to keep a copy.
    EXPECT_FALSE(prog.PROVAUFFICIALE);
    EXPECT_EQ(prog.VEICOLOINESAME.NUMASSI, 1);
}
