// The small rules of the step phases: EUSAMA and its classes, the spike filter, the block
// smoothing, the parasitic midpoint, the drift conversion and extremes, the too-fast rule
// and the dynamic masses.
#include "rollertest/deriva.h"
#include "rollertest/eusama.h"
#include "rollertest/kernelcorsa.h"

#include "instruments/risultatiasse.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A plate trace at the static load with one-sample dips (sample number, lowest value).
std::vector<int32_t> traccia(int32_t P, const std::vector<std::pair<int, int32_t>>& buche, int lunghezza = 1199)
{
    std::vector<int32_t> t(static_cast<std::size_t>(lunghezza), P);
    for (const auto& [n, m] : buche)
        t[static_cast<std::size_t>(n - 1)] = m;
    return t;
}

} // namespace

TEST(Eusama, Valori)
{
    struct Caso {
        const char* descrizione;
        int32_t P;
        std::vector<std::pair<int, int32_t>> buche;
        bool valido;
        int valore;
        int minimo;
    };
    std::vector<std::pair<int, int32_t>> lunghe;
    for (int i = 0; i < 45; ++i)
        lunghe.push_back({210 + i * 20, 1500});
    const Caso casi[] = {
        {"no dip: a failed acquisition", 4000, {}, false, 0, 0},
        {"one dip: its minimum is the left-out last one", 4000, {{300, 2000}}, false, 0, 0},
        {"two dips: mean of the minimum that exists, never above 100", 4000, {{300, 2000}, {500, 2500}}, true, 81, 1250},
        {"a dip before sample 200 does not count", 4000, {{150, 100}, {300, 2000}, {500, 2500}}, true, 81, 1250},
        {"minima 20 to 50 give the mean", 4000, lunghe, true, 81, 750},
        {"static load 0", 0, {{300, 2000}}, true, 99, 0},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.descrizione);
        const std::vector<int32_t> t = traccia(c.P, c.buche);
        const TRISULTATOEUSAMA r = calcoloEUSAMA(t, c.P);
        EXPECT_EQ(r.valido, c.valido);
        EXPECT_EQ(r.valore, c.valore);
        EXPECT_EQ(r.minimo, c.minimo);
        EXPECT_LE(r.valore, 100);
    }
    // A trace shorter than the window is read as far as it goes.
    const std::vector<int32_t> corta = traccia(4000, {{300, 2000}, {350, 2500}}, 400);
    EXPECT_TRUE(calcoloEUSAMA(corta, 4000).valido);
    EXPECT_FALSE(calcoloEUSAMA(std::span<const int32_t>(), 4000).valido);
}

TEST(Eusama, FrequenzeClassiSbilanciamento)
{
    EXPECT_EQ(frequenzaMinimo(200), 1);    // 1 / 1.6 s
    EXPECT_EQ(frequenzaMinimo(10), 12);    // 12.5 half to even
    EXPECT_EQ(frequenzaMinimo(0), 0);

    struct Classe {
        int valore;
        TCLASSECOLORE eusama, sbilanciamento;
    };
    const Classe classi[] = {
        {-1, TCLASSECOLORE::Invariato, TCLASSECOLORE::Invariato},
        {0, TCLASSECOLORE::Rosso, TCLASSECOLORE::Verde},
        {20, TCLASSECOLORE::Rosso, TCLASSECOLORE::Verde},
        {21, TCLASSECOLORE::Giallo, TCLASSECOLORE::Verde},
        {30, TCLASSECOLORE::Giallo, TCLASSECOLORE::Verde},
        {31, TCLASSECOLORE::Giallo, TCLASSECOLORE::Rosso},
        {40, TCLASSECOLORE::Giallo, TCLASSECOLORE::Rosso},
        {41, TCLASSECOLORE::Lime, TCLASSECOLORE::Rosso},
        {60, TCLASSECOLORE::Lime, TCLASSECOLORE::Rosso},
        {61, TCLASSECOLORE::Verde, TCLASSECOLORE::Rosso},
        {100, TCLASSECOLORE::Verde, TCLASSECOLORE::Rosso},
        {101, TCLASSECOLORE::Invariato, TCLASSECOLORE::Rosso},
    };
    for (const Classe& c : classi) {
        EXPECT_EQ(assegna_esito_eusama(c.valore), c.eusama) << c.valore;
        EXPECT_EQ(assegna_esito_sbilanciamento_eusama(c.valore), c.sbilanciamento) << c.valore;
    }

    EXPECT_EQ(sbilanciamentoEusama(50, 40), 20);
    EXPECT_EQ(sbilanciamentoEusama(40, 50), 20);
    EXPECT_EQ(sbilanciamentoEusama(50, 0), 100);
    EXPECT_EQ(sbilanciamentoEusama(0, 0), std::nullopt);

    TRISULTATISOSPENSIONI s;
    EXPECT_TRUE(s.registraEusama(4, 55));
    EXPECT_FALSE(s.registraEusama(5, 55));
    EXPECT_FALSE(s.registraSbilanciamento(3, 10));
    EXPECT_EQ(s.valoriEusama[4], 55);

    TRISULTATOEUSAMA r;
    r.valore = 81;
    r.frequenza = 12;
    r.minimo = 750;
    r.oscillazione = 2500;
    EXPECT_EQ(rigaEusama(2, 4000, r), QStringLiteral("Lato sx: PDX: 4000; OSCDX: 2500; FDX: 12; EDX:81; MDX: 750"));
}

TEST(Kernel, PicchiVelocita)
{
    struct Caso {
        const char* tipo;
        double sx, dx, attesoSX, attesoDX;
    };
    const Caso casi[] = {
        {"LEGGERO", 5.0, 7.0, 5.0, 5.0},   // right spike takes the left speed
        {"LEGGERO", 7.0, 7.0, 7.0, 0.0},   // both high: right 0, left stays
        {"leggero", 7.0, 5.0, 5.0, 5.0},   // left spike; case does not matter
        {"PESANTE", 3.5, 3.5, 3.5, 0.0},
        {"PESANTE", 2.0, 3.5, 2.0, 2.0},
        {"PESANTE", 1.5, 3.5, 1.5, 3.5},   // the other side is below the low limit
        {"LEGGERO", 4.5, 6.5, 4.5, 6.5},   // 4.5 is not above the low limit
    };
    for (const Caso& c : casi) {
        double sx = c.sx, dx = c.dx;
        eliminazionePicchiAnomaliVelocita(QString::fromLatin1(c.tipo), sx, dx);
        EXPECT_EQ(sx, c.attesoSX) << c.tipo << " " << c.sx << " " << c.dx;
        EXPECT_EQ(dx, c.attesoDX) << c.tipo << " " << c.sx << " " << c.dx;
    }
}

TEST(Kernel, MediaEParassita)
{
    TMEDIABLOCCHI m(2);
    const double letture[] = {100, 120, 130, 150, 0, 0, 0, 40};
    const double attese[] = {0, 110, 110, 125, 125, 70, 70, 20};
    for (std::size_t i = 0; i < std::size(letture); ++i)
        EXPECT_EQ(m.aggiungi(letture[i]), attese[i]) << i;

    // Left readings 120, 135, 128: (135 + 120) / 2; readings the board gave as 0 do not count.
    TFORZAPARASSITA p;
    EXPECT_EQ(p.forza(), 0);   // no reading: 0, not a phantom force
    p.lettura(0, 0);
    EXPECT_FALSE(p.haLetture());
    for (double f : {120.0, 135.0, 128.0})
        p.lettura(f, f);
    EXPECT_EQ(p.forza(), 127.5);
    // A force that never goes below 499 N keeps its own minimum.
    TFORZAPARASSITA alta;
    for (double f : {600.0, 550.0, 700.0})
        alta.lettura(f, f);
    EXPECT_EQ(alta.minimo(), 550);
    EXPECT_EQ(alta.forza(), 625);
}

TEST(Kernel, Deriva)
{
    struct Caso {
        int riferimento, lettura;
        int mm, mkm;
    };
    // 0.5 mm per unit to the right (d > 0), 2 mm per unit to the left; signs of the ratios ignored.
    const Caso casi[] = {
        {100, 90, 5, 11}, {100, 54, 23, 50}, {100, 103, -6, -13}, {100, 100, 0, 0}, {100, 95, 2, 4},   // 2.5 to even
    };
    for (const Caso& c : casi) {
        const int mm = derivaMillimetri(c.riferimento, c.lettura, -2.0, 0.5);
        EXPECT_EQ(mm, c.mm) << c.lettura;
        EXPECT_EQ(derivaMetriKm(mm), c.mkm) << c.lettura;
    }
    EXPECT_EQ(derivaMetriKm(-7), -15);

    TESTREMIDERIVA e;
    EXPECT_EQ(e.lettura(-3), -3);
    EXPECT_EQ(e.lettura(-5), -3);   // the largest reading is kept while it is not 0
    TESTREMIDERIVA f;
    EXPECT_EQ(f.lettura(-5), -5);
    EXPECT_EQ(f.lettura(0), -5);    // largest 0: the smallest
    TESTREMIDERIVA g;
    EXPECT_EQ(g.lettura(0), std::nullopt);
    f.azzera();
    EXPECT_EQ(f.massimo(), -500);
    EXPECT_EQ(f.minimo(), 500);
}

TEST(Kernel, FrenataPresente)
{
    struct Caso {
        double sx, dx, parassitaSX, parassitaDX;
        bool latoDX, attesa;
    };
    const Caso casi[] = {
        {160, 0, 100, 100, true, false},    // 1.5 x 100 + 10 exactly: no braking
        {160.5, 0, 100, 100, true, true},
        {0, 190, 100, 120, true, false},    // right side at its own threshold
        {0, 191, 100, 120, true, true},
        {0, 5000, 100, 120, false, false},  // no right side on the bench
        {10, 10, 0, 0, true, false},        // no parasitic force: above 10 N
    };
    for (const Caso& c : casi)
        EXPECT_EQ(frenataPresente(c.sx, c.dx, c.parassitaSX, c.parassitaDX, c.latoDX), c.attesa)
            << c.sx << " " << c.dx;
}

TEST(Kernel, FineFrenata)
{
    EXPECT_TRUE(frenataTroppoVeloce(5999, false));
    EXPECT_FALSE(frenataTroppoVeloce(6000, false));
    EXPECT_TRUE(frenataTroppoVeloce(2999, true));
    EXPECT_FALSE(frenataTroppoVeloce(3000, true));

    EXPECT_EQ(pesoDinamico(10000, 8000), 8000);    // 20 %: the reading is taken
    EXPECT_EQ(pesoDinamico(10000, 7999), 7999);    // 20.01 % rounds half down to 20
    EXPECT_EQ(pesoDinamico(10000, 7900), 10000);   // 21 %: the static mass stands
    EXPECT_EQ(pesoDinamico(10000, 12499.5), 12500);
    EXPECT_EQ(pesoDinamico(0, 0), 0);

    struct Caso {
        const char* descrizione;
        TPESIDINAMICI d;
        int sx, dx;
    };
    const Caso casi[] = {
        {"truck with dynamic masses", {true, true, false, false, true, 9000, 5200, 0}, 9000, 4000},
        {"truck without", {true, false, false, false, true, 9000, 5000, 0}, 111, 222},
        {"motorcycle in homologation, two wheels", {false, false, true, true, true, 0, 0, 3001}, 1500, 1500},
        {"motorcycle in homologation, one wheel", {false, false, true, true, false, 0, 0, 3001}, 3001, 222},
        {"motorcycle: static masses", {false, false, true, false, true, 0, 0, 3001}, 10000, 4000},
        {"car: untouched", {false, false, false, false, true, 1, 1, 1}, 111, 222},
    };
    for (const Caso& c : casi) {
        TRISULTATIASSE R;
        R.PESOSX = 10000;
        R.PESODX = 4000;
        R.PESODINSX = 111;
        R.PESODINDX = 222;
        calcolaPesiDinamici(c.d, R);
        EXPECT_EQ(R.PESODINSX, c.sx) << c.descrizione;
        EXPECT_EQ(R.PESODINDX, c.dx) << c.descrizione;
    }
    EXPECT_TRUE(servonoPesiDinamici({false, false, true, true}));
    EXPECT_FALSE(servonoPesiDinamici({true, false, false, true}));
}
