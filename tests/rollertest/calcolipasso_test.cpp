// The computations of a measured step: tail hold and largest difference, imbalance rules,
// the four-wheel-drive cut, command forces, single-wheel axles and the validity code.
#include "rollertest/calcolipasso.h"

#include "provacomune/freniaria.h"
#include "rollertest/letturefreno.h"
#include "rollertest/piano.h"
#include "provacomune/valoricorsa.h"
#include "stato/programma.h"
#include "stampa.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One step of a test with everything the computations borrow.
struct Banco {
    TPROGRAMMA programma;
    TPIANOPROVE piano;
    TVALORICORSA corsa;
    TLETTUREFRENO letture, temp4wd, letture2;
    TANELLOFRENATA anello;
    TRISULTATIASSE R;

    explicit Banco(bool q4wd = false, const char* categoria = "AUTO", const char* frenoServizio = "PEDALE", int nRuote = 4)
    {
        VEICOLO& v = programma.VEICOLOINESAME;
        v.NUMASSI = 2;
        v.VEICOLO4WD = q4wd;
        v.CATEGORIA = QString::fromLatin1(categoria);
        v.FRENOSERVIZIO = QString::fromLatin1(frenoServizio);
        v.NRUOTE = static_cast<quint8>(nRuote);
        programma.TIPOIMPIANTO = QStringLiteral("AUTO");
        EXPECT_TRUE(SettaggioTESTI(piano, programma, false).valido);
        R.PESODINSX = R.PESODINDX = 5000;
    }
    TPASSO passo(bool latoDX = true)
    {
        TPASSO p{programma, piano, corsa, letture, temp4wd, letture2, anello, R};
        p.latoDX = latoDX;
        return p;
    }
};

} // namespace

TEST(CalcoliPasso, CodaEDifferenza)
{
    // A curve that peaks at 5000 N and falls to 4000 N before the run stops: after the tail
    // hold every sample after the peak reads 5000; without it (the recorded curve) the curve
    // keeps its recorded release. The difference uses the samples as they then stand.
    struct Caso {
        bool coda;
        const char* campioni;
        double delta;
    };
    // Held: samples above a third of 5000 (1666) on both sides: 3000/2600, 5000/4400,
    // 5000/4800 x2. Recorded: 3000/2600, 5000/4400, 4500/4800, 4000/4700.
    const Caso casi[] = {
        {true, "100/100 1000/1200 3000/2600 5000/4400 5000/4800 5000/4800", 600},
        {false, "100/100 1000/1200 3000/2600 5000/4400 4500/4800 4000/4700", 700},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.coda ? "tail hold" : "recorded release");
        auto bPtr = std::make_unique<Banco>();
        Banco& b = *bPtr;
        const double sx[] = {100, 1000, 3000, 5000, 4500, 4000};
        const double dx[] = {100, 1200, 2600, 4400, 4800, 4700};
        for (int i = 0; i < 6; ++i)
            b.letture.aggiungi(1, sx[i], dx[i], 0, 0, i * 20);
        b.corsa.maxFrenoSX = 5000;
        b.corsa.maxFrenoDX = 4800;
        TPASSO p = b.passo();
        p.curvaOrdinaria = c.coda ? TCURVAORDINARIA::TenutaAlPicco : TCURVAORDINARIA::Registrata;
        codaEDifferenza(p);
        QStringList tenuti;
        for (int i = 1; i <= 6; ++i)
            tenuti << QStringLiteral("%1/%2").arg(b.letture.valore(1, 1, i)).arg(b.letture.valore(1, 2, i));
        EXPECT_EQ(tenuti.join(QLatin1Char(' ')), QString::fromLatin1(c.campioni));
        EXPECT_EQ(b.corsa.deltaFrenoMAX, c.delta);
    }
}

TEST(CalcoliPasso, DissimetriaPasso)
{
    struct Caso {
        const char* descrizione;
        bool autocarro, picco;
        int sx, dx;
        double delta;
        int attesa;
    };
    const Caso casi[] = {
        {"peak difference within the largest difference: from the difference", false, false, 4000, 3800, 300, 7},
        {"peak difference above the largest difference: from the peaks", false, false, 4000, 3800, 150, 5},
        {"peaks only", false, true, 4000, 3800, 300, 5},
        {"truck bench: from the peaks", true, false, 4000, 3800, 300, 5},
        {"difference not below the larger maximum", false, false, 100, 100, 100, 99},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(dissimetriaPasso(c.autocarro, c.picco, c.sx, c.dx, c.delta, c.sx, c.dx), c.attesa) << c.descrizione;
}

namespace {

// Samples "sx/dx" of an ordinary step, "sx/dxxN" repeated N times, into curve 1.
void riempi(TLETTUREFRENO& letture, const char* campioni)
{
    int t = 0;
    for (const QString& c : QString::fromLatin1(campioni).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList rip = c.split(QLatin1Char('x'));
        const QStringList lati = rip[0].split(QLatin1Char('/'));
        for (int k = 0; k < (rip.size() > 1 ? rip[1].toInt() : 1); ++k)
            letture.aggiungi(1, lati[0].toDouble(), lati[1].toDouble(), 0, 0, 20 * t++);
    }
}

// Curve 1 up to its last sample, as "sx/dx" pairs.
QString curva(const TLETTUREFRENO& letture)
{
    QStringList c;
    for (int i = 1; i < letture.indiciLetture(1); ++i)
        c << QStringLiteral("%1/%2").arg(letture.valore(1, 1, i)).arg(letture.valore(1, 2, i));
    return c.join(QLatin1Char(' '));
}

} // namespace

TEST(CalcoliPasso, TaglioAlPiccoEDissimetriaCorrente)
{
    // The peak cut and the running imbalance of an ordinary step, worked by hand from the
    // rule: the curve ends at the earlier of the two sides' last samples at their truncated
    // maxima (both sides held there); a copy is smoothed twice per side (x := trunc((previous
    // + x) / 2), a sample exactly at the side's maximum kept); the running imbalance is the
    // largest calcoloDissimetria of the smoothed pair where both exceed trunc(larger max / 3);
    // a car bench stores the larger of it and the peaks' imbalance, a truck bench the peaks'.
    struct Caso {
        const char* descrizione;
        const char* campioni;
        double maxSX, maxDX;
        const char* tagliata;   // the curve after the cut
        int auto_, autocarro;   // FRENODISS on a car and on a truck bench
    };
    const Caso casi[] = {
        // A hold of 1000 / 800 N: twice smoothed with truncation it settles at 998 / 798
        // (1000 -> 999 -> 998, 800 -> 799 -> 798), above 2390 / 3 = 796 on both sides:
        // (998 - 798) / 998 = 20.04 %, so 20; the peaks are equal (0 %). The release after the
        // peaks is cut off.
        {"a hold of 1000 / 800 N under peaks of 2390 N", "500/400 1000/800x12 1700/1600 2390/2390x3 2000/1900", 2390,
         2390, "500/400 1000/800x12 1700/1600 2390/2390x3", 20, 0},
        // Threshold trunc(3000 / 3) = 1000: a right hold of 1002 N settles at 1000 (not above
        // it, no sample counts); one of 1003 N settles at 1001 and counts with the left's
        // 1297: (1297 - 1001) / 1297 = 22.8 %, so 23.
        {"the right side settles at a third of the larger maximum", "500/400 1300/1002x12 3000/3000x3", 3000, 3000,
         "500/400 1300/1002x12 3000/3000x3", 0, 0},
        {"the right side settles just above it", "500/400 1300/1003x12 3000/3000x3", 3000, 3000,
         "500/400 1300/1003x12 3000/3000x3", 23, 0},
        // The left side is last at 4000 at sample 5, the right at 3800 at sample 7: the curve
        // ends at sample 5, which reads 4000 / 3800. Smoothed: left 1000 1250 1750 4000 4000
        // (the maxima kept), right 1000 1200 1600 2150 3800; threshold 1333: sample 3 gives
        // 9 %, sample 4 (1850 / 4000) 46 %, sample 5 5 %.
        {"the first side's last peak ends the curve",
         "1000/1000 2000/1800 3000/2600 4000/3400 4000/3600 3500/3800 3000/3800 2000/3000", 4000, 3800,
         "1000/1000 2000/1800 3000/2600 4000/3400 4000/3800", 46, 5},
        // No left sample reads 4100: the right side alone ends the curve at its last 3800
        // (sample 7), the left samples are left as they were. Smoothed sample 6: 3265 / 3800,
        // 14 %; peaks 4100 / 3800, 7 %.
        {"a maximum that is not among the samples takes no part",
         "1000/1000 2000/1800 3000/2600 4000/3400 4000/3600 3500/3800 3000/3800 2000/3000", 4100, 3800,
         "1000/1000 2000/1800 3000/2600 4000/3400 4000/3600 3500/3800 3000/3800", 14, 7},
        // Neither maximum is among the samples: nothing is cut. Smoothed sample 4: 2437 /
        // 2150, 12 %; peaks 4100 / 3900, 5 %.
        {"neither maximum among the samples: no cut",
         "1000/1000 2000/1800 3000/2600 4000/3400 4000/3600 3500/3800 3000/3800 2000/3000", 4100, 3900,
         "1000/1000 2000/1800 3000/2600 4000/3400 4000/3600 3500/3800 3000/3800 2000/3000", 12, 5},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        for (const bool autocarro : {false, true}) {
            auto bPtr = std::make_unique<Banco>();
            Banco& b = *bPtr;
            if (autocarro)
                b.programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
            riempi(b.letture, c.campioni);
            b.corsa.maxFrenoSX = c.maxSX;
            b.corsa.maxFrenoDX = c.maxDX;
            TPASSO p = b.passo();
            p.curvaOrdinaria = TCURVAORDINARIA::TaglioAlPicco;
            calcoliPasso(p);
            TLETTUREFRENO attesa;
            riempi(attesa, c.tagliata);
            EXPECT_EQ(curva(b.letture), curva(attesa));
            EXPECT_EQ(b.R.FRENODISS, autocarro ? c.autocarro : c.auto_) << (autocarro ? "truck bench" : "car bench");
        }
    }

    // The same hold judged by the largest difference (200 N over the 2390 N peaks, 8 %),
    // whether the tail is held at the peak or kept as recorded.
    for (const TCURVAORDINARIA regola : {TCURVAORDINARIA::TenutaAlPicco, TCURVAORDINARIA::Registrata}) {
        auto bPtr = std::make_unique<Banco>();
        Banco& b = *bPtr;
        riempi(b.letture, casi[0].campioni);
        b.corsa.maxFrenoSX = b.corsa.maxFrenoDX = 2390;
        TPASSO p = b.passo();
        p.curvaOrdinaria = regola;
        calcoliPasso(p);
        EXPECT_EQ(b.R.FRENODISS, 8);
    }
}

TEST(CalcoliPasso, RisultatiDelPasso)
{
    auto bPtr = std::make_unique<Banco>();
    Banco& b = *bPtr;
    for (int i = 0; i < 5; ++i)
        b.letture.aggiungi(1, 1000.0 * i, 950.0 * i, 100, 0, i * 20);
    b.corsa.maxFrenoSX = 4000.7;
    b.corsa.maxFrenoDX = 3800;
    b.corsa.forzaParassitaSx = 127.5;
    b.corsa.forzaParassitaDx = 100;
    b.corsa.maxPed = 250.5;
    b.corsa.maxPed2 = 90;
    TPASSO p = b.passo();
    const TESITOPASSO e = calcoliPasso(p);
    EXPECT_EQ(e.V, FRENATA_VALIDA);
    EXPECT_EQ(b.R.FRENOSX, 4000);
    EXPECT_EQ(b.R.FRENODX, 3800);
    EXPECT_EQ(b.R.EFFSX, 80);
    EXPECT_EQ(b.R.EFFDX, 76);
    EXPECT_EQ(b.R.FORZAPARASSITASX, 128);   // 127.5 to even
    EXPECT_EQ(b.R.FORZAPARASSITAPERCSX, 3);
    EXPECT_EQ(b.R.FORZAPARASSITAPERCDX, 2);
    EXPECT_EQ(b.R.FRENODISS, 5);            // peak difference 200 within the largest difference 200: 200 / 4000.7
    EXPECT_EQ(b.R.PED1, 250);
    EXPECT_EQ(b.R.PED2, 250);               // a car stores its one command force twice
    EXPECT_FALSE(b.R.STAZIONAMENTO);

    // A dynamic mass of 0 leaves the efficiencies as they were.
    auto zPtr = std::make_unique<Banco>();
    Banco& z = *zPtr;
    z.R.PESODINSX = z.R.PESODINDX = 0;
    z.R.EFFSX = z.R.EFFDX = 42;
    z.corsa.maxFrenoSX = z.corsa.maxFrenoDX = 1000;
    TPASSO pz = z.passo();
    calcoliPasso(pz);
    EXPECT_EQ(z.R.EFFSX, 42);
    EXPECT_EQ(z.R.EFFDX, 42);
}

TEST(CalcoliPasso, ComandiERuotaSingola)
{
    // A motorcycle with two levers keeps both command forces; its single-wheel axle stores 0
    // for every right-side value and for the imbalance.
    auto bPtr = std::make_unique<Banco>(false, "MOTO", "LEVA1_LEVA2", 2);
    Banco& b = *bPtr;
    b.R.PESODX = b.R.PESODINDX = 700;
    b.R.FRENODISS = 33;
    b.corsa.maxFrenoSX = 1500;
    b.corsa.maxFrenoDX = 1400;
    b.corsa.maxPed = 180.4;
    b.corsa.maxPed2 = 220.6;
    TPASSO p = b.passo(false);
    calcoliPasso(p);
    EXPECT_EQ(b.R.PED1, 180);
    EXPECT_EQ(b.R.PED2, 221);
    EXPECT_EQ(b.R.FRENODX, 0);
    EXPECT_EQ(b.R.PESODX, 0);
    EXPECT_EQ(b.R.PESODINDX, 0);
    EXPECT_EQ(b.R.FRENODISS, 0);
    EXPECT_EQ(b.R.FRENOSX, 1500);

    // A three-wheeler: the axle with the single wheel has no imbalance, the other has one.
    auto tPtr = std::make_unique<Banco>(false, "AUTO", "PEDALE", 3);
    Banco& t = *tPtr;
    t.programma.VEICOLOINESAME.ASSERUOTASINGOLA = 1;
    t.corsa.maxFrenoSX = 2000;
    t.corsa.maxFrenoDX = 1000;
    TPASSO pt = t.passo();
    calcoliPasso(pt);
    EXPECT_EQ(t.R.FRENODISS, 0);
    t.piano.NUMASSEINCORSO = 2;
    calcoliPasso(pt);
    EXPECT_EQ(t.R.FRENODISS, 50);
}

TEST(CalcoliPasso, Taglio4wd)
{
    // Left run reached 400 N of command force, right run 300 N: the left curve ends at its
    // first sample above 300 N; PED1 = PED2 = 300.
    auto bPtr = std::make_unique<Banco>(true);
    Banco& b = *bPtr;
    b.piano.PROVAPERASSE = 2;
    const double cmd[] = {100, 200, 300, 350, 400};
    for (int i = 0; i < 5; ++i) {
        b.letture.aggiungi4wd(1, true, 1000.0 * (i + 1), cmd[i], i * 20);
        b.letture.aggiungi4wd(1, false, 900.0 * (i + 1), cmd[i] * 0.75, i * 20);
    }
    b.corsa.ped4wd = 400;
    b.corsa.ped4wd_DX = 300;
    b.corsa.maxFrenoSX = 5000;
    b.corsa.maxFrenoDX = 4500;
    b.corsa.maxPed = 300;
    TPASSO p = b.passo();
    calcoliPasso(p);
    EXPECT_EQ(b.temp4wd.indiceLettureSX(1), 4);          // sample 4 (350 N) is the first above 300
    EXPECT_EQ(b.letture.indiceLettureSX(1), 4);
    EXPECT_EQ(b.temp4wd.valore(1, 1, 4), 0);
    EXPECT_EQ(b.letture.valore(1, 1, 4), 4000);          // the store itself keeps its samples
    EXPECT_EQ(b.corsa.maxFrenoSX, 3000);
    EXPECT_EQ(b.R.FRENOSX, 3000);
    EXPECT_EQ(b.R.EFFSX, 60);
    EXPECT_EQ(b.temp4wd.indiceLettureDX(1), 6);          // the right run never went above 300
    EXPECT_EQ(b.R.FRENODX, 4500);
    EXPECT_EQ(b.R.PED1, 300);
    EXPECT_EQ(b.R.PED2, 300);
    EXPECT_EQ(b.letture2, b.temp4wd);                    // the imbalance compared the cut copy
    EXPECT_GE(b.R.FRENODISS, 0);
    EXPECT_LE(b.R.FRENODISS, 99);

    // The right run reached the larger command force: nothing is cut.
    auto nPtr = std::make_unique<Banco>(true);
    Banco& n = *nPtr;
    n.piano.PROVAPERASSE = 2;
    for (int i = 0; i < 5; ++i)
        n.letture.aggiungi4wd(1, true, 1000.0 * (i + 1), cmd[i], i * 20);
    n.corsa.ped4wd = 300;
    n.corsa.ped4wd_DX = 400;
    n.corsa.maxFrenoSX = 5000;
    TPASSO pn = n.passo();
    calcoliPasso(pn);
    EXPECT_EQ(n.temp4wd.indiceLettureSX(1), 6);
    EXPECT_EQ(n.corsa.maxFrenoSX, 5000);

    // Without a command-force meter the peaks give the imbalance.
    auto sPtr = std::make_unique<Banco>(true);
    Banco& s = *sPtr;
    s.piano.PROVAPERASSE = 2;
    s.R.FRENOSX = 4000;
    s.corsa.maxFrenoDX = 3000;
    TPASSO ps = s.passo();
    ps.pedometroConfigurato = false;
    calcoliPasso(ps);
    EXPECT_EQ(s.R.FRENODISS, 25);
}

TEST(CalcoliPasso, CodiceValidita)
{
    struct Caso {
        const char* descrizione;
        double pressione;   // largest of the run, start-up maximum 1000
        bool completo;
        int indice;
        double r2SX, r2DX;
        int V;
    };
    const Caso casi[] = {
        {"29 % of the start-up maximum, good linearity", 290, true, 1, 0.99, 0.99, 0},
        {"30 % reached", 300, true, 1, 0.99, 0.99, -1},
        {"index 39, ring not wrapped", 800, false, 39, 0.99, 0.99, 1},
        {"index 40 passes to the linearity", 800, false, 40, 0.99, 0.99, -1},
        {"R² exactly 0.8", 800, true, 1, 0.8, 0.99, 2},
        {"R² exactly 1 on the right", 800, true, 1, 0.99, 1.0, -1},
        {"R² 0 (no variance)", 800, true, 1, 0.99, 0.0, 2},
    };
    for (const Caso& c : casi)
        EXPECT_EQ(codiceValidita(1000, c.pressione, c.completo, c.indice, c.r2SX, c.r2DX), c.V) << c.descrizione;
    EXPECT_EQ(messaggioValidita(0), QStringLiteral("30% PRESSIONE MASSIMA NON RAGGIUNTA"));
    EXPECT_EQ(messaggioValidita(2), QStringLiteral("COEFFICIENTE DI LINEARITA' NON CONFORME"));
    EXPECT_TRUE(messaggioValidita(-1).isEmpty());
}

TEST(CalcoliPasso, FreniAriaSuBancoAutocarro)
{
    // An air-braked truck: a linear run of 60 pairs is valid and stores the extrapolated
    // forces; hydraulic brakes and parking steps are always valid.
    auto bPtr = std::make_unique<Banco>();
    Banco& b = *bPtr;
    b.programma.TIPOIMPIANTO = QStringLiteral("AUTOCARRO");
    b.programma.FLAG_FORZE_ESTRAPOLATE = true;
    b.programma.maxPressione = 800;
    b.programma.pressioneMaxCircuito = 800;
    VEICOLO& v = b.programma.VEICOLOINESAME;
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("PNEUMATICO");
    v.PRESSIONEDISTRIBUTORE = 640;
    for (int k = 1; k <= 30; ++k)
        b.anello.MEMORIZZAZIONE_VALORI_FRENATA(100.0 * k, 90.0 * k, 20.0 * k, 20.0 * k, false);
    b.corsa.maxFrenoSX = 3000;
    b.corsa.maxFrenoDX = 2700;
    b.corsa.pressioneMassimaRaggiunta = 600;
    TPASSO p = b.passo();
    TESITOPASSO e = calcoliPasso(p);
    EXPECT_EQ(e.V, FRENATA_VALIDA);
    EXPECT_NEAR(e.r2SX, 1, 1e-12);
    EXPECT_NEAR(b.anello.m_SX, 5, 1e-9);
    EXPECT_DOUBLE_EQ(b.R.FRENOESTRAPOLATOSX, 3000.0 * 600 / 560);
    EXPECT_EQ(b.R.PRESSIONEMASSIMA, 600);
    EXPECT_EQ(b.R.FRENODISS, 10);   // truck bench: from the peaks

    b.corsa.pressioneMassimaRaggiunta = 200;   // below 30 % of 800
    EXPECT_EQ(calcoliPasso(p).V, PRESSIONE_NON_RAGGIUNTA);
    v.IMPIANTOFRENOSERVIZIO = QStringLiteral("IDRAULICO");
    EXPECT_EQ(calcoliPasso(p).V, FRENATA_VALIDA);
}

TEST(CalcoliPasso, Tracce)
{
    // With FLAGDEBUG the results go to error.log; a single-wheel step writes no right-side line.
    auto bPtr = std::make_unique<Banco>(false, "MOTO", "PEDALE", 2);
    Banco& b = *bPtr;
    b.corsa.maxFrenoSX = 1500;
    b.corsa.maxPed = 300;
    QStringList righe;
    TPASSO p = b.passo(false);
    p.traccia = TTRACCIA{[&](const QString& f, const QString& r) {
                             if (f == QLatin1String("error.log"))
                                 righe << r;
                         },
                         true};
    calcoliPasso(p);
    const QString stelle(52, QLatin1Char('*'));
    EXPECT_EQ(righe, (QStringList{stelle, "ASSE 1", "PesoSX 0", "PesoDinSX 5000", "FrenoSX 1500", "EffSX 30",
                                  "OvalizzazioneSX 0", "ForzeParassiteSX 0", "Pedalometro1 300", "Pedalometro2 300",
                                  stelle, "FRENATA VALIDA"}));

    // Without FLAGDEBUG the four-wheel-drive cut's lines are written all the same, all to the
    // braking log in one write, none to the program folder's trace files.
    auto qPtr = std::make_unique<Banco>(true);
    Banco& q = *qPtr;
    q.piano.PROVAPERASSE = 2;
    q.letture.aggiungi4wd(1, true, 1000, 150.5, 0);
    q.corsa.ped4wd = 150.5;
    q.corsa.ped4wd_DX = 120.25;
    QStringList tracce;
    QList<QStringList> scritture;
    TPASSO pq = q.passo();
    pq.traccia = TTRACCIA{[&](const QString& f, const QString& r) { tracce << f + QLatin1Char('|') + r; }, false};
    pq.logFrenata = [&](const QStringList& r) { scritture << r; };
    calcoliPasso(pq);
    EXPECT_EQ(tracce.filter(QStringLiteral("letturafrenata.log"), Qt::CaseInsensitive), QStringList{});
    ASSERT_EQ(scritture.size(), 1);
    const QStringList& tutte = scritture[0];
    ASSERT_GE(tutte.size(), 6);
    EXPECT_EQ(tutte[0], QStringLiteral("ped4wd_dx:120.25 - ped4wd:150.5"));
    EXPECT_EQ(tutte[1], QStringLiteral("indiceLettureSX:2"));
    EXPECT_EQ(tutte[4], QStringLiteral("frenosx:1000"));
    EXPECT_EQ(tutte[5], QStringLiteral("Pedsx:150"));
    EXPECT_EQ(tutte.last(), QStringLiteral("indiceLettureDX dopo:1"));
    EXPECT_TRUE(tutte.contains(QStringLiteral("indiceLettureSX dopo:1")));
}

TEST(CalcoliPasso, CorsaRegistrata)
{
    // A recorded braking fed back reading by reading into the sample store, then the step
    // computations as the form runs them.
    QFile file(QStringLiteral(TARVISK_TEST_DATA "/rollertest/frenata_auto.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    auto bPtr = std::make_unique<Banco>();
    Banco& b = *bPtr;
    while (!file.atEnd()) {
        const QString riga = QString::fromLatin1(file.readLine()).trimmed();
        if (riga.startsWith(QLatin1Char('#')) || riga.isEmpty())
            continue;
        const QStringList c = riga.split(QLatin1Char(';'));
        ASSERT_EQ(c.size(), 4) << riga.toStdString();
        const double sx = c[1].toDouble(), dx = c[2].toDouble(), ped = c[3].toDouble();
        ASSERT_TRUE(b.letture.aggiungi(1, sx, dx, ped, 0, c[0].toDouble()));
        if (sx >= b.corsa.maxFrenoSX) {
            b.corsa.maxFrenoSX = sx;
            b.corsa.maxPed = std::max(b.corsa.maxPed, ped);
        }
        if (dx >= b.corsa.maxFrenoDX) {
            b.corsa.maxFrenoDX = dx;
            b.corsa.maxPed = std::max(b.corsa.maxPed, ped);
        }
    }
    TPASSO p = b.passo();
    const TESITOPASSO e = calcoliPasso(p);
    EXPECT_EQ(e.V, FRENATA_VALIDA);
    // The left curve holds its 4000 N peak to the end; the largest difference over the held
    // samples above 1333 N is 100 N, which the peaks do not exceed: 100 / 4000 = 2.5 -> 2.
    for (int j = 31; j <= 40; ++j)
        EXPECT_EQ(b.letture.valore(1, 1, j), 4000) << j;
    EXPECT_EQ(b.letture.valore(1, 1, 29), 3800);
    EXPECT_EQ(b.corsa.deltaFrenoMAX, 100);
    EXPECT_EQ(b.R.FRENOSX, 4000);
    EXPECT_EQ(b.R.FRENODX, 3900);
    EXPECT_EQ(b.R.EFFSX, 80);
    EXPECT_EQ(b.R.EFFDX, 78);
    EXPECT_EQ(b.R.FRENODISS, 2);
    EXPECT_EQ(b.R.PED1, 400);
}
