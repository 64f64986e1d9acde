// The judgement of a step: captions "value(threshold)", pass, fail and not-judged looks,
// and which lines the partial summary shows.
#include "rollertest/esito.h"

#include "instruments/risultatiasse.h"
#include "stato/programma.h"
#include "stampa.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two-character code for a label's look, so that one string comparison covers it. Every value not
// listed falls to "=", which the tests below read as a look the judgement did not set.
const char* aspetto(const TETICHETTA& e)
{
    switch (e.aspetto) {
    case TASPETTO::Superato: return "ok";
    case TASPETTO::NonSuperato: return "KO";
    case TASPETTO::NonGiudicato: return "--";
    default: return "=";
    }
}

// Packs a label into visibility, text and look. An unset visibility prints nothing, which differs
// from "-" for hidden, and an unset text prints "~", which differs from an empty one. So "-~ =" is
// a line hidden with no text written, while "+ --" is shown, empty and not judged.
QString mostra(const TETICHETTA& e)
{
    return QStringLiteral("%1%2%3")
        .arg(e.visibile ? (*e.visibile ? "+" : "-") : "")
        .arg(e.testo ? *e.testo : QStringLiteral("~"))
        .arg(QLatin1String(" ") + QLatin1String(aspetto(e)));
}

// A car (or motorcycle) of two axles whose service step 2 (or parking step 3) was just done.
struct Esito {
    std::unique_ptr<TPIANOPROVE> piano = std::make_unique<TPIANOPROVE>();
    std::unique_ptr<TRISULTATIASSETOTALE> R = std::make_unique<TRISULTATIASSETOTALE>();
    TPROGRAMMA p;
    TAVANZAMENTO a;

    Esito(const char* categoria = "AUTO", int nRuote = 4)
    {
        VEICOLO& v = p.VEICOLOINESAME;
        v.CATEGORIA = QString::fromLatin1(categoria);
        v.NUMASSI = 2;
        v.NRUOTE = static_cast<quint8>(nRuote);
        v.FRENOSTAZ = QStringLiteral("2");
        v.FRENOSOCCORSO = QStringLiteral("NESSUNO");
        v.FRENOSERVIZIO = QStringLiteral("PEDALE");
        p.STAZIONAMENTO = true;
        // The plan is built from the vehicle fields and the parking flag, so these must be set
        // first; a test that changes one which shapes the plan has to call this again. A fatal
        // ASSERT cannot be used in a constructor, hence EXPECT.
        EXPECT_TRUE(SettaggioTESTI(*piano, p, false).valido);
        p.SOGLIAEFFSERVIZIO = 50;
        p.SOGLIADISSSERVIZIO = 30;
        p.SOGLIAEFFFRENOSTAZ = 18;
        p.SOGLIADISSFRENOSTAZ = 50;
        p.SOGLIAEFFSOCCORSO = 15;
        p.SOGLIAASSEPOSTERIORE = 20;
        // Service steps 1 and 2 weigh 4 x 2500 = 10000 N and brake 4 x 1500 = 6000 N, which gives
        // 60 %. Step 3 gets the same weights, but its parking flag keeps them out of the total:
        // 1200 N of parking force gives 12 %, not 8 %.
        for (int k = 1; k <= 3; ++k) {
            (*R)[k].PESODINSX = (*R)[k].PESODINDX = 2500;
            (*R)[k].FRENOSX = (*R)[k].FRENODX = 1500;
        }
        (*R)[3].STAZIONAMENTO = true;
        (*R)[3].FRENOSX = (*R)[3].FRENODX = 600;
        // Cursor on the second service step with one axle already done, so this step completes the
        // service brake and its efficiency is judged.
        piano->PROVAINCORSO = 2;
        a.NUMASSIESEGUITI = 1;
    }
    // Recomputes the efficiencies from the step records at each call and stores them in the
    // program, so a test can alter a record and simply judge again.
    TRIEPILOGOPASSO giudica() { return CONTROLLO_ESITO(*piano, *R, a, p); }
};

} // namespace

// One fixture goes through successive states, so each block depends on what the earlier ones left.
// The imbalance is taken as recorded in FRENODISS: the wheel forces are equal, yet 30 is what
// appears.
TEST(Esito, Servizio)
{
    Esito e;
    (*e.R)[2].FRENODISS = 30;
    TRIEPILOGOPASSO r = e.giudica();
    EXPECT_TRUE(r.aggiornato);
    EXPECT_TRUE(r.esito);
    EXPECT_EQ(e.p.EFFTOTSERVIZIO, 60);
    EXPECT_EQ(mostra(r.EFFICIENZA_SERV), QStringLiteral("+60(50) ok"));
    EXPECT_EQ(mostra(r.DISSIMMETRIA_ASSE), QStringLiteral("+30(30) ok"));   // equal passes
    EXPECT_EQ(mostra(r.EFFICIENZA_SOCCORSO), QStringLiteral("-~ ="));       // "NESSUNO": no line
    EXPECT_EQ(mostra(r.EFFICIENZA_STAZ), QStringLiteral("-~ ="));
    EXPECT_EQ(mostra(r.SFORZO1), QStringLiteral("~ ="));                    // no meter: untouched

    (*e.R)[2].FRENODISS = 31;
    r = e.giudica();
    EXPECT_FALSE(r.esito);
    EXPECT_EQ(mostra(r.DISSIMMETRIA_ASSE), QStringLiteral("+31(30) KO"));

    // Before the last axle only the imbalance is judged.
    (*e.R)[2].FRENODISS = 0;
    // With no axle done before it, the efficiency caption is still written, but its look stays
    // unset.
    e.a.NUMASSIESEGUITI = 0;
    r = e.giudica();
    EXPECT_EQ(mostra(r.EFFICIENZA_SERV), QStringLiteral("+60(50) ="));

    // A secondary layout on a four-wheeled car is judged with one decimal.
    e.a.NUMASSIESEGUITI = 1;
    e.p.VEICOLOINESAME.FRENOSOCCORSO = QStringLiteral("TT");
    r = e.giudica();
    EXPECT_EQ(mostra(r.RIEPILOGO_SOCCORSO), QStringLiteral("+EFFICIENZA SOCCORSO: ="));
    // The front and rear circuits brake 3000 N each, so the weaker one gives 3000 / 10000 = 30.0
    // %.
    EXPECT_EQ(mostra(r.EFFICIENZA_SOCCORSO), QStringLiteral("+30.0(15.0) ok"));

    // The first test of a two-test step: nothing changes, the result is True.
    e.p.VEICOLOINESAME.VEICOLO4WD = true;
    EXPECT_TRUE(SettaggioTESTI(*e.piano, e.p, false).valido);
    e.piano->PROVAINCORSO = 1;
    // A marker value: a recomputation would bring back 60, so a 0 after the call proves that the
    // totals were not touched.
    e.p.EFFTOTSERVIZIO = 0;
    r = e.giudica();
    EXPECT_FALSE(r.aggiornato);
    EXPECT_TRUE(r.esito);
    EXPECT_EQ(e.p.EFFTOTSERVIZIO, 0);
}

TEST(Esito, AssePosterioreMoto)
{
    struct Caso {
        const char* descrizione;
        // Registration date as a day count; the rear axle is judged from 40909 on, and one day
        // less hides the line.
        double primaImm;
        const char* attesa;
    };
    const Caso casi[] = {
        {"registered 31/12/2011: no rear-axle line", 40908, "-~ ="},
        {"registered 01/01/2012: judged", 40909, "+15(20) KO"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        Esito e("MOTO", 2);
        e.a.latoDX = false;
        e.p.VEICOLOINESAME.DATAPRIMAIMM = c.primaImm;
        (*e.R)[1].FRENODX = (*e.R)[2].FRENODX = 0;
        (*e.R)[2].FRENOSX = 1500;   // rear 1500 over 10000
        (*e.R)[1].FRENOSX = 4500;
        // Rear 1500 / 10000 = 15 %, below the threshold of 20. The front's 4500 N keeps the total
        // at 60 %, so the service efficiency still passes. The rear-axle result uses the secondary
        // brake's label.
        const TRIEPILOGOPASSO r = e.giudica();
        EXPECT_EQ(mostra(r.EFFICIENZA_SOCCORSO), QString::fromUtf8(c.attesa));
        EXPECT_EQ(mostra(r.DISSIMMETRIA_ASSE), QStringLiteral("-~ ="));   // single wheel: no imbalance
    }
}

// The values cross over: with two commands SFORZO1 shows PED2 and SFORZO2 shows PED1, so 50/60
// reads "+60" and "+50". The pedal rows use equal values and do not depend on this.
TEST(Esito, ForzeDiComando)
{
    // A motorcycle with a meter: which values are shown and judged, by command and coupling.
    struct Caso {
        const char* descrizione;
        const char* comando;
        const char* accoppiamento;
        int passo;
        int ped1, ped2;
        const char* sforzo1;
        const char* sforzo2;
    };
    const Caso casi[] = {
        {"pedal of 9 N fails", "PEDALE", "", 2, 9, 9, "+9 KO", "- --"},
        {"pedal of 10 N passes", "PEDALE", "", 2, 10, 10, "+10 ok", "- --"},
        {"two levers, first axle, no coupling: only the first", "LEVA1_LEVA2", "II", 1, 50, 60, "+60 ok", "+ --"},
        {"two levers, second axle, CC: both", "LEVA1_LEVA2", "CC", 2, 50, 60, "+60 ok", "+50 ok"},
        {"lever and pedal, second axle, IC: only the second", "LEVA1_PEDALE1", "IC", 2, 5, 60, "+ --", "+5 KO"},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        Esito e("MOTO", 2);
        e.a.latoDX = false;
        e.a.TIPOPEDOMETRO = 1;
        e.p.VEICOLOINESAME.FRENOSERVIZIO = QString::fromLatin1(c.comando);
        e.p.VEICOLOINESAME.IMPIANTOFRENOMOTO = QString::fromLatin1(c.accoppiamento);
        // Limits well above the recorded forces, so that the bounding of command forces does not
        // change the values under test.
        e.p.SOGLIAFORZAPEDALE = e.p.SOGLIAFORZALEVA = 1000;
        e.piano->PROVAINCORSO = c.passo;
        e.a.NUMASSIESEGUITI = c.passo - 1;
        (*e.R)[c.passo].PED1 = c.ped1;
        (*e.R)[c.passo].PED2 = c.ped2;
        const TRIEPILOGOPASSO r = e.giudica();
        EXPECT_EQ(mostra(r.SFORZO1), QString::fromLatin1(c.sforzo1));
        EXPECT_EQ(mostra(r.SFORZO2), QString::fromLatin1(c.sforzo2));
        const bool fallito = mostra(r.SFORZO1).endsWith(QLatin1String("KO")) || mostra(r.SFORZO2).endsWith(QLatin1String("KO"));
        // A failed command force must fail the whole step. The service efficiency is the other
        // condition; the imbalance is not judged on a single wheel, and the rear axle's 30 % is
        // above its threshold of 20.
        EXPECT_EQ(r.esito, !fallito && r.EFFICIENZA_SERV.aspetto != TASPETTO::NonSuperato);
    }
    // An edition that judges the command forces without a meter.
    Esito s;
    // The recorded force is 0, under the minimum of 10 that the pedal cases establish, so the
    // label fails instead of staying untouched.
    s.a.giudicaComandiSempre = true;
    const TRIEPILOGOPASSO r = s.giudica();
    EXPECT_EQ(mostra(r.SFORZO1), QStringLiteral("+0 KO"));
}

TEST(Esito, Stazionamento)
{
    Esito e;
    // The cursor moves to the parking step, where the parking lines are filled and the service
    // efficiency line is hidden.
    e.piano->PROVAINCORSO = 3;
    (*e.R)[3].FRENODISS = 10;
    TRIEPILOGOPASSO r = e.giudica();
    EXPECT_EQ(e.p.EFFTOTSTAZIONAMENTO, 12);   // 1200 / 10000
    EXPECT_EQ(mostra(r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO), QStringLiteral("+EFFICIENZA STAZIONAMENTO: ="));
    EXPECT_EQ(mostra(r.EFFICIENZA_STAZ), QStringLiteral("+12(18) KO"));
    EXPECT_EQ(mostra(r.DISSIMMETRIA_STAZ), QStringLiteral("+10(50) ok"));
    EXPECT_EQ(mostra(r.EFFICIENZA_SERV), QStringLiteral("-~ ="));
    EXPECT_FALSE(r.esito);

    // The parking brake as secondary brake: both thresholds, the caption not translated.
    e.p.VEICOLOINESAME.FRENOSOCCORSO = QStringLiteral("STAZIONAMENTO");
    e.p.SOGLIAEFFFRENOSTAZ = 10;
    (*e.R)[3].FRENOSX = (*e.R)[3].FRENODX = 1250;
    // The translator marks whatever passes through it with "T:", so a caption without the mark
    // shows that it was bypassed. Here 2500 / 10000 = 25 % clears both 10 and 15.0; the secondary
    // threshold is printed with one decimal.
    r = CONTROLLO_ESITO(*e.piano, *e.R, e.a, e.p, [](const QString& t) { return QStringLiteral("T:") + t; });
    EXPECT_EQ(mostra(r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO), QStringLiteral("+EFFICIENZA STAZ. / SOCCORSO: ="));
    EXPECT_EQ(mostra(r.EFFICIENZA_STAZ), QStringLiteral("+25(10) / (15.0) ok"));
    EXPECT_TRUE(r.esito);

    // The parking command force is shown, never judged.
    e.a.TIPOPEDOMETRO = 2;
    e.p.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ = QStringLiteral("MANO");
    e.p.SOGLIAFORZASTAZ = 400;
    (*e.R)[3].PED1 = 3;
    (*e.R)[3].PED2 = 500;
    r = e.giudica();
    EXPECT_EQ(mostra(r.SFORZO1LABEL), QStringLiteral("+LEVA ="));
    // PED2's 500 is cut to the parking limit of 400 before it is shown. PED1's 3 would fail a
    // service command, but here it leaves no failed look.
    EXPECT_EQ(mostra(r.SFORZO1), QStringLiteral("+400 ="));
    EXPECT_EQ(mostra(r.SFORZO2), QStringLiteral("-- ="));
}
