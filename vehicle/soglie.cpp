/*
 * Derives a vehicle's species and wheel count from its category texts, and fills in its brake
 * thresholds and its gas, headlight and noise limits. The text functions work on plain strings,
 * while the calculations read and write the VEICOLO they are given. Category, class, species,
 * first registration and directives must therefore be set before the calculations run. None of the
 * four calculations reads what another one writes, so their order among themselves is free.
 */
#include "vehicle/soglie.h"

#include "vehicle/conversioni.h"

namespace {

QString primeTre(const QString& s)
{
    // Cutting to three capitals drops any suffix and the letter case: "L3e-A1" becomes "L3E".
    // Lists compared with the result must be in capitals.
    return s.left(3).toUpper();
}

bool in(const QString& s, std::initializer_list<const char*> list)
{
    for (const char* x : list)
        if (s == QLatin1String(x))
            return true;
    return false;
}

// The first-registration conditions the brake thresholds depend on.
enum class Periodo { Nuovo, Vecchio, Speciale };

// One row of the brake-threshold table. The efficiencies are given for a vehicle
// registered from 1 January 2012 on (NEW), before it, and for the older vehicles a row
// names (registered on or before 1 October 1991 without ABS, or before 1 January 1985).
struct RigaSoglie {
    const char* categoria;
    const char* tipoVeicolo;      // nullptr: any class
    // Selects the date test that opens the effSpeciale and soccSpeciale columns. In rows with
    // NESSUNA those columns are not reached and repeat the older values.
    enum { NESSUNA, OLD_NOABS, PRE85 } speciale;
    qint32 forzaPedale, forzaLeva;
    qint32 effNuovo, effVecchio, effSpeciale;
    // Dissymmetry has no special column; vehicles of the special period take dissVecchio.
    qint32 dissNuovo, dissVecchio;
    double soccNuovo, soccVecchio, soccSpeciale;
    qint32 effStaz, dissStaz, forzaStaz;
};

// Each category has a single row, and the search stops at the first match. M2 is listed for the
// class LEGGERO alone, so an M2 of another class finds no row and its thresholds stay 0.
constexpr RigaSoglie kSoglie[] = {
    // cat   class      special                  ped  lev  effN effO effS dissN dissO socN  socO  socS  staz dissS forzaS
    {"M1",  nullptr,   RigaSoglie::OLD_NOABS,    500, 0,   58,  50,  48,  30,   30,   29.0, 25.0, 24.0, 16,  50,   400},
    {"M2",  "LEGGERO", RigaSoglie::OLD_NOABS,    700, 0,   50,  50,  48,  30,   30,   25.0, 25.0, 24.0, 16,  50,   600},
    {"N1",  nullptr,   RigaSoglie::NESSUNA,      700, 0,   50,  45,  45,  30,   30,   25.0, 22.5, 22.5, 16,  50,   600},
    {"L1e", nullptr,   RigaSoglie::NESSUNA,      350, 200, 42,  40,  40,  0,    0,    0,    0,    0,    0,   0,    0},
    {"L2e", nullptr,   RigaSoglie::NESSUNA,      350, 200, 40,  40,  40,  0,    0,    0,    0,    0,    16,  50,   400},
    {"L3e", nullptr,   RigaSoglie::PRE85,        350, 200, 50,  50,  40,  0,    0,    0,    0,    0,    0,   0,    0},
    {"L4e", nullptr,   RigaSoglie::PRE85,        350, 200, 46,  50,  40,  30,   0,    0,    0,    0,    0,   0,    0},
    {"L5e", nullptr,   RigaSoglie::PRE85,        350, 200, 44,  50,  40,  0,    0,    0,    0,    0,    16,  50,   400},
    {"L6e", nullptr,   RigaSoglie::NESSUNA,      350, 200, 40,  40,  40,  0,    0,    0,    0,    0,    16,  50,   400},
    {"L7e", nullptr,   RigaSoglie::PRE85,        350, 200, 44,  50,  40,  0,    0,    0,    0,    0,    16,  50,   400},
};

} // namespace

// Descriptions are compared exactly, in capitals; one that is not listed empties `categoria`
// instead of leaving the earlier text.
void CATEGORIA_DA_DESCRIZIONE(const QString& descrizione, QString& categoria)
{
    if (descrizione == QLatin1String("AUTOVETTURA"))
        categoria = QStringLiteral("AUTO");
    else if (in(descrizione, {"AUTOCARRO", "SEMIRIMORCHIO"}))
        categoria = QStringLiteral("AUTOCARRO");
    else if (in(descrizione, {"CICLOMOTORE", "MOTOCICLO"}))
        categoria = QStringLiteral("MOTO");
    else
        categoria.clear();
}

// `descrizione` may hold a word or a category code: "TRICICLO" and "L5e" both give MOTOCICLO,
// "L6e" gives CICLOMOTORE. The class is consulted when neither form matches, and if that does not
// decide either, `specie` keeps the text it came in with.
void DESCRIZIONE_DA_CATEGORIA(const QString& tipoVeicolo, const QString& descrizione, QString& specie)
{
    const QString p = primeTre(descrizione);
    if (in(descrizione, {"QUADRICICLO", "TRICICLO", "MOTOCICLO"}) || in(p, {"L3E", "L4E", "L5E", "L7E"}))
        specie = QStringLiteral("MOTOCICLO");
    else if (descrizione == QLatin1String("CICLOMOTORE") || in(p, {"L1E", "L2E", "L6E"}))
        specie = QStringLiteral("CICLOMOTORE");
    else if (tipoVeicolo == QLatin1String("LEGGERO"))
        specie = QStringLiteral("AUTOVETTURA");
    else if (tipoVeicolo == QLatin1String("PESANTE"))
        specie = QStringLiteral("AUTOCARRO");
}

// The L codes are settled first, whatever the class; then the first letter decides. A class that
// is neither LEGGERO nor PESANTE makes M an AUTOVETTURA and N an AUTOCARRO, while N1 with LEGGERO
// gives AUTOVETTURA. Any other letter leaves `specie` unchanged.
void SPECIE_DA_CATEGORIA(const QString& tipoVeicolo, const QString& categoriaInt, QString& specie)
{
    const QString p = primeTre(categoriaInt);
    if (in(p, {"L3E", "L4E", "L5E", "L7E"})) {
        specie = QStringLiteral("MOTOCICLO");
        return;
    }
    if (in(p, {"L1E", "L2E", "L6E"})) {
        specie = QStringLiteral("CICLOMOTORE");
        return;
    }
    const QString primo = categoriaInt.left(1).toUpper();
    if (primo == QLatin1String("M"))
        specie = tipoVeicolo == QLatin1String("PESANTE") ? QStringLiteral("AUTOCARRO") : QStringLiteral("AUTOVETTURA");
    else if (primo == QLatin1String("N"))
        specie = tipoVeicolo == QLatin1String("LEGGERO") ? QStringLiteral("AUTOVETTURA") : QStringLiteral("AUTOCARRO");
    else if (primo == QLatin1String("O"))
        specie = QStringLiteral("SEMIRIMORCHIO");
}

// The first argument plays no part in the result. Codes match by their beginning in any case, so
// "L7e-A" gives false, whereas the two words must match whole.
bool NON_TRICICLO_QUADRICICLO(const QString&, const QString& descrizione)
{
    const QString d = descrizione.toUpper();
    if (d == QLatin1String("QUADRICICLO") || d == QLatin1String("TRICICLO"))
        return false;
    for (const char* p : {"L2E", "L5E", "L6E", "L7E"})
        if (d.startsWith(QLatin1String(p)))
            return false;
    return true;
}

quint8 NUMERO_RUOTE_DA_CATEGORIA(const QString& categoria)
{
    const QString p = primeTre(categoria);
    if (in(p, {"L1E", "L4E", "L3E"}))
        return 2;
    if (in(p, {"L2E", "L5E"}))
        return 3;
    // L6E and L7E end here together with the M, N and O categories and an empty text.
    return 4;
}

bool CALCOLA_SOGLIE(VEICOLO& v)
{
    // Everything is zeroed first because a category without a row, or a field the table does not
    // cover, must not keep a value from an earlier calculation.
    v.SogliaEffServizio = 0;
    v.SogliaEffFrenoStaz = 0;
    v.SogliaEffSoccorso = 0;
    v.SogliaDissServizio = 0;
    v.SogliaDissFrenoStaz = 0;
    v.SogliaDissSoccorso = 0;
    v.SogliaForzaServizio = 0;
    v.SogliaForzaPedale = 0;
    v.SogliaForzaLeva = 0;
    v.SogliaForzaStaz = 0;
    v.SogliaEffFrenoStazComb = 0;
    v.SogliaEffFrenoAssePosteriore = 0;

    // A first registration of 0 counts as the oldest date.
    const bool nuovo = v.DATAPRIMAIMM >= NUMERO_DA_DATA(2012, 1, 1);
    // The limit day itself is included here, while the 1985 test below excludes its day: 1 October
    // 1991 without ABS is special, 1 January 1985 is not.
    const bool vecchioNoAbs = v.DATAPRIMAIMM <= NUMERO_DA_DATA(1991, 10, 1) && !v.IMPIANTOABS;
    const bool pre85 = v.DATAPRIMAIMM < NUMERO_DA_DATA(1985, 1, 1);

    for (const RigaSoglie& r : kSoglie) {
        // The comparison is exact, with the small "e" of the L codes as written in the table.
        if (v.CATEGORIAINT != QLatin1String(r.categoria))
            continue;
        if (r.tipoVeicolo && v.TIPOVEICOLO != QLatin1String(r.tipoVeicolo))
            continue;
        const bool speciale = (r.speciale == RigaSoglie::OLD_NOABS && vecchioNoAbs)
                              || (r.speciale == RigaSoglie::PRE85 && pre85);
        // For example, an M1 first registered in 1990 without ABS is Speciale and gets service 48
        // and emergency 24.0; with ABS it is Vecchio, with 50 and 25.0; one from 2012 gets 58 and
        // 29.0.
        const Periodo periodo = nuovo ? Periodo::Nuovo : speciale ? Periodo::Speciale : Periodo::Vecchio;
        v.SogliaForzaPedale = r.forzaPedale;
        v.SogliaForzaLeva = r.forzaLeva;
        v.SogliaEffServizio = periodo == Periodo::Nuovo ? r.effNuovo : periodo == Periodo::Speciale ? r.effSpeciale : r.effVecchio;
        v.SogliaDissServizio = nuovo ? r.dissNuovo : r.dissVecchio;
        v.SogliaEffSoccorso = periodo == Periodo::Nuovo ? r.soccNuovo : periodo == Periodo::Speciale ? r.soccSpeciale : r.soccVecchio;
        v.SogliaEffFrenoStaz = r.effStaz;
        v.SogliaDissFrenoStaz = r.dissStaz;
        v.SogliaForzaStaz = r.forzaStaz;
        break;
    }
    // These corrections must follow the loop, which has just written 600 from the N1 row: a
    // parking brake worked by pedal raises it to 700.
    if (v.CATEGORIAINT == QLatin1String("N1")) {
        if (v.AZIONAMENTOFRENOSTAZ == QLatin1String("PEDALE"))
            v.SogliaForzaStaz = 700;
        v.SogliaEffFrenoStazComb = v.AUTORIZZATOALTRAINO ? 12 : 0;
    }
    if (v.CATEGORIAINT == QLatin1String("L4e") && nuovo)
        v.SogliaEffFrenoAssePosteriore = 25;
    // The result is true even when no row matched, so it does not tell whether thresholds were
    // found; they are then all 0.
    return true;
}

// Motorcycles get one of two limits, the other staying 0: corrected CO when CONFORME, otherwise
// CO2. For the other classes the emissions directive decides, and one that is not listed leaves
// the limits as they were.
void CALCOLA_LIMITI_GAS(VEICOLO& v)
{
    if (v.TIPOVEICOLO == QLatin1String("MOTOVEICOLO")) {
        v.LimiteCO2 = 0;
        v.LimiteCOCorrettoMin = 0;
        if (v.CONFORME) {
            // The date and wheel tests come before the strokes: a two-stroke of 1995 gets 7.0 on
            // two wheels but 6.0 on three. A stroke count other than 2 or 4 leaves both limits 0.
            v.LimiteCOCorrettoMin = 4.5;
        } else if (v.DATAPRIMAIMM < NUMERO_DA_DATA(1991, 1, 1) || v.NRUOTE == 3 || v.NRUOTE == 4) {
            v.LimiteCO2 = 6.0;
        } else if (v.NTEMPI == 2) {
            v.LimiteCO2 = 7.0;
        } else if (v.NTEMPI == 4) {
            v.LimiteCO2 = 10.0;
        }
        return;
    }
    auto imposta = [&v](double coMin, double coMinAcc, double lambdaMin, double lambdaMax) {
        v.LimiteCOCorrettoMin = coMin;
        v.LimiteCOCorrettoMinAcc = coMinAcc;
        v.LimiteMinLambdaMinAcc = lambdaMin;
        v.LimiteMaxLambdaMinAcc = lambdaMax;
    };
    if (v.DIRETTIVAEMISSIONI == QLatin1String("98/69/CE")) {
        imposta(0.3, 0.2, 0.97, 1.03);
    } else if (v.DIRETTIVAEMISSIONI == QLatin1String("91/441/CEE")) {
        // From 1 July 2002 on, this directive gets the same four limits as 98/69/CE.
        if (v.DATAPRIMAIMM < NUMERO_DA_DATA(2002, 7, 1))
            imposta(0.5, 0.3, 0.97, 1.03);
        else
            imposta(0.3, 0.2, 0.97, 1.03);
    } else if (v.DIRETTIVAEMISSIONI == QLatin1String("RT1902")) {
        // Here a single limit is set and the other three keep their values. A registration on 1
        // October 1986 still gets 4.5, the day after gets 3.5.
        v.LimiteCOCorrettoMin = v.DATAPRIMAIMM <= NUMERO_DA_DATA(1986, 10, 1) ? 4.5 : 3.5;
    }
}

// For motorcycles the species decides the Abb limits, so SPECIEVEICOLO must be final by now; each
// path writes all four fields, leaving nothing from an earlier call.
void CALCOLA_LIMITI_FARI(VEICOLO& v)
{
    if (v.TIPOVEICOLO != QLatin1String("MOTOVEICOLO")) {
        v.LimiteMinLuxAnab = 3750;
        v.LimiteMaxLuxAnab = 90000;
        v.LimiteMinLuxAbb = 20000;
        v.LimiteMaxLuxAbb = 150000;
        return;
    }
    v.LimiteMinLuxAnab = 0;
    v.LimiteMaxLuxAnab = 0;
    if (v.SPECIEVEICOLO == QLatin1String("CICLOMOTORE")) {
        v.LimiteMinLuxAbb = 5000;
        v.LimiteMaxLuxAbb = 0;
    } else {
        v.LimiteMinLuxAbb = 20000;
        v.LimiteMaxLuxAbb = 150000;
    }
}

// The acoustic directive decides which fields are filled: TU393/59 sets the 30 m threshold, while
// 70/157/CEE, 81/334/CEE and, for motorcycles, 93/30/CE set the 7 m one. Whatever does not apply
// stays 0.
void CALCOLA_LIMITI_RUMORE(VEICOLO& v)
{
    v.SogliaLivSonoroAvv7m = 0;
    v.SogliaLivSonoroAvv30m = 0;
    v.LimiteDecibel = 0;
    const QString& dir = v.DIRETTIVAACUSTICA;
    const bool elettrico = v.TIPOALIMENTAZIONE == QLatin1String("ELETTRICO");

    if (v.TIPOVEICOLO != QLatin1String("MOTOVEICOLO")) {
        if (dir == QLatin1String("TU393/59"))
            v.SogliaLivSonoroAvv30m = 80.0;
        else if (dir == QLatin1String("70/157/CEE") || dir == QLatin1String("81/334/CEE"))
            v.SogliaLivSonoroAvv7m = 93.0;
        // The limit is the vehicle's own DECIBEL figure, not a fixed one; an electric vehicle
        // keeps 0 but still has its threshold from above.
        if (!elettrico && in(dir, {"TU393/59", "70/157/CEE", "81/334/CEE"}))
            v.LimiteDecibel = v.DECIBEL;
        return;
    }

    const bool ciclomotore = v.SPECIEVEICOLO == QLatin1String("CICLOMOTORE");
    if (!elettrico) {
        if (dir == QLatin1String("97/24/CE"))
            v.LimiteDecibel = v.DECIBEL;
        else if (dir == QLatin1String("TU393/59")) {
            // The order matters: a moped gets 83 whatever its engine, and above 200 the strokes no
            // longer count. So 250 gives 92, while exactly 200 gives 87 with two strokes and 90
            // with four.
            if (ciclomotore)
                v.LimiteDecibel = 83;
            else if (v.CILINDRATA > 200)
                v.LimiteDecibel = 92;
            else if (v.NTEMPI == 2)
                v.LimiteDecibel = 87;
            else if (v.NTEMPI == 4)
                v.LimiteDecibel = 90;
        }
    }
    // This stands outside the electric test, so electric motorcycles get these thresholds too. The
    // bounds are strict: a CILINDRATA of 125 gives 75.0 and 126 gives 80.0; a POTMAXKW of 7.0
    // gives 80.0 and anything above gives 93.0.
    if (dir == QLatin1String("TU393/59"))
        v.SogliaLivSonoroAvv30m = ciclomotore ? 70.0 : (v.CILINDRATA > 125 ? 80.0 : 75.0);
    else if (dir == QLatin1String("93/30/CE"))
        v.SogliaLivSonoroAvv7m = ciclomotore ? 75.0 : (v.POTMAXKW > 7.0 ? 93.0 : 80.0);
}
