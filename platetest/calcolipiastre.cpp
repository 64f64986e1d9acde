#include "platetest/calcolipiastre.h"

#include "instruments/risultatiasse.h"
#include "stato/programma.h"
#include "vehicle/conversioni.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double G = 9.81;

const TRISULTATIASSE& rec(const TRISULTATIASSETOTALE& r, int k)
{
    static const TRISULTATIASSE vuoto{};
    return k >= 1 && k <= 10 ? r[k] : vuoto;
}

int intero(double x)
{
    if (!std::isfinite(x))
        return 0;
    x = std::trunc(x);
    return static_cast<int>(std::clamp(x, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

double forze(const TRISULTATIASSE& r) { return double(r.FRENOSX) + r.FRENODX; }
double pesiDin(const TRISULTATIASSE& r) { return double(r.PESODINSX) + r.PESODINDX; }
double estrapolate(const TRISULTATIASSE& r)
{
    return std::nearbyint(r.FRENOESTRAPOLATOSX) + std::nearbyint(r.FRENOESTRAPOLATODX);
}

// Caps x at l; true when it applied.
bool limita(int32_t& x, int l)
{
    if (x >= l) {
        x = l;
        return true;
    }
    return false;
}

double soccorso(double forza, double peso, int cifre)
{
    return peso <= 0 ? 0 : ARROTONDA_DECIMALI(cifre, forza / peso * 100);
}

// One decimal of an extrapolated efficiency: ROUND(f / (9.81 x PORTCOMP) x 1000) / 10.
double estrapolataDecimi(double forza, double PORTCOMP)
{
    return PORTCOMP <= 0 ? 0 : std::nearbyint(forza / (G * PORTCOMP) * 1000) / 10;
}

} // namespace

int dissimmetriaPiastre(int FRENOSX, int FRENODX)
{
    if (FRENOSX <= 0 && FRENODX <= 0)
        return 100;
    const double M = std::max(FRENOSX, FRENODX);
    return intero(std::nearbyint(ARROTONDA_DECIMALI(0, std::fabs(double(FRENOSX) - FRENODX) / M * 100)));
}

int efficienzaPiastre(double forza, double peso)
{
    if (peso <= 0)
        return 0;
    return std::min(intero(ARROTONDA_DECIMALI(0, forza / peso * 100)), 99);
}

int decimaliSoccorso(double SOGLIAEFFSOCCORSO)
{
    return QString::number(SOGLIAEFFSOCCORSO, 'f', 1).endsWith(QLatin1Char('0')) ? 0 : -1;
}

bool estrapolateDisponibili(const TPROGRAMMA& p, const TRISULTATIASSETOTALE& R)
{
    // A mixed system is left out as a hydraulic one is: its extrapolated force needs the
    // force/pressure slope of the rising pressure, and the plates record no such points
    // (only each axle's peak and the highest line pressure), so the test stores 0 for it.
    // Mends a plainly wrong result, a false verdict: the summary, the files and the report
    // judged an extrapolated efficiency of 0 against the service limit, failing every
    // truck with a mixed system.
    const QString& s = p.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO;
    if (s == QLatin1String("IDRAULICO") || s == QLatin1String("MISTO") || !p.FLAG_FORZE_ESTRAPOLATE)
        return false;
    // So is an air brake whose line pressure the test did not measure. Mends a plainly wrong
    // result, a false verdict: extrapolated from no pressure reached, every force is 0, and the
    // summary, the files and the report judged an extrapolated efficiency of 0 against the
    // service limit, failing every air-braked truck however well it braked.
    for (int k = 1; k <= 10; ++k)
        if (R[k].PRESSIONEMASSIMA > 0)
            return true;
    return false;
}

int recordSecondoAsse(const TPROGRAMMA& p)
{
    return p.VEICOLOINESAME.FRENOSTAZ.contains(QLatin1Char('1')) && p.MONOASSE ? 3 : 2;
}

TRUOLIRECORD ruoliRecord(const TPROGRAMMA& p)
{
    if (p.VEICOLOINESAME.FRENOSTAZ.contains(QLatin1Char('1')) && p.STAZIONAMENTO && (p.MONOASSE || p.RUOTAPERUOTA))
        return {3, 2};
    return {};
}

bool stazionamentoDopoServizio(const TPROGRAMMA& p, int asse)
{
    if (!p.VEICOLOINESAME.FRENOSTAZ.contains(QString::number(asse)))
        return false;
    return p.STAZIONAMENTO || (p.impiantoMultivuvived && !p.MONOASSE);
}

int recordAsseAutocarro(const TPROGRAMMA& p, int asse, bool stazionamento)
{
    if (asse < 1 || asse > p.VEICOLOINESAME.NUMASSI)
        return 0;
    int k = 1;
    for (int n = 1; n < asse; ++n)
        k += stazionamentoDopoServizio(p, n) ? 2 : 1;
    if (stazionamento)
        k = stazionamentoDopoServizio(p, asse) ? k + 1 : 0;
    return k <= 10 ? k : 0;
}

void CALCOLA_PEDOMETRO(TRISULTATIASSETOTALE& R, const TPROGRAMMA& p, int TIPOPEDOMETRO)
{
    const QString& servizio = p.VEICOLOINESAME.FRENOSERVIZIO;
    for (int i = 1; i <= 3; ++i) {
        TRISULTATIASSE& r = R[i];
        if (r.STAZIONAMENTO) {
            const int L = p.SOGLIAFORZASTAZ;
            if (p.MONOASSE) {
                limita(r.PED1, L);
                limita(r.PED2, L);
            } else {
                if (limita(r.PED1, L) && TIPOPEDOMETRO != 3)
                    r.PED2 = r.PED1;
                if (limita(r.PED2, L) && TIPOPEDOMETRO != 3)
                    r.PED1 = r.PED2;
            }
        } else if (servizio == QLatin1String("PEDALE")) {
            if (limita(r.PED1, p.SOGLIAFORZAPEDALE) && !p.MONOASSE)
                r.PED2 = r.PED1;
        } else if (servizio == QLatin1String("LEVA1_LEVA2")) {
            limita(r.PED1, p.SOGLIAFORZALEVA);
            limita(r.PED2, p.SOGLIAFORZALEVA);
        } else if (servizio == QLatin1String("LEVA1_PEDALE1")) {
            limita(r.PED1, p.SOGLIAFORZALEVA);
            limita(r.PED2, p.SOGLIAFORZAPEDALE);
        }
    }
}

void CALCOLO_DISSIMMETRIA(TRISULTATIASSETOTALE& R, const TPROGRAMMA& p)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    const TRUOLIRECORD ruoli = ruoliRecord(p);
    auto asse = [&](TRISULTATIASSE& r, int ruotaSingolaAltrove) {
        if (r.FRENOSX <= 0 && r.FRENODX <= 0)
            r.FRENODISS = 100;
        else if (v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA == ruotaSingolaAltrove))
            r.FRENODISS = dissimmetriaPiastre(r.FRENOSX, r.FRENODX);
        else
            r.FRENODISS = 0;
    };
    asse(R[1], 2);
    asse(R[ruoli.secondoAsse], 1);
    R[ruoli.stazionamento].FRENODISS = dissimmetriaPiastre(R[ruoli.stazionamento].FRENOSX, R[ruoli.stazionamento].FRENODX);
}

void piastre::CALCOLO_EFFICIENZA(const TRISULTATIASSETOTALE& R, int TOTPROVEPERASSE, TPROGRAMMA& p)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    const int ultimo = std::clamp(TOTPROVEPERASSE, 0, 10);
    double Fs = 0, Ws = 0, Wstat = 0, Fp = 0, Es = 0;
    for (int k = 1; k <= ultimo; ++k) {
        const TRISULTATIASSE& r = rec(R, k);
        if (r.STAZIONAMENTO) {
            Fp += forze(r);
        } else {
            Fs += forze(r);
            Ws += pesiDin(r);
            Wstat += double(r.PESOSX) + r.PESODX;
            Es += estrapolate(r);
        }
    }
    p.EFFTOTSERVIZIO = efficienzaPiastre(Fs, Ws);
    p.EFFTOTSERVIZIOPARZIALE = p.EFFTOTSERVIZIO;
    p.EFFTOTSTAZIONAMENTO = efficienzaPiastre(Fp, Ws);
    const int secondo = recordSecondoAsse(p);
    p.EFFASSEPOSTERIORE = efficienzaPiastre(forze(rec(R, secondo)), Wstat);
    if (v.AUTORIZZATOALTRAINO) {
        const double T = std::trunc(ARROTONDA_DECIMALI(0, v.PORTRIMO * G));
        p.EFFTOTSTAZIONAMENTOCOMB = efficienzaPiastre(Fp, T + Ws);
    }
    const bool estrapolabili = estrapolateDisponibili(p, R) && v.PORTCOMP > 0;
    // The extrapolated service efficiency of this test: never a value left by another.
    // Mends a plainly wrong result: nothing else of the plate test writes it, so the truck summary,
    // the files and the report showed and judged the value an earlier test had left.
    p.EFFTOTSERVIZIOESTRAPOLATE = estrapolabili ? intero(ARROTONDA_DECIMALI(0, Es / (v.PORTCOMP * G) * 100)) : 0;

    const int d = decimaliSoccorso(p.SOGLIAEFFSOCCORSO);
    const QString& schema = v.FRENOSOCCORSO;
    const TRISULTATIASSE& a = rec(R, 1);
    const TRISULTATIASSE& b = rec(R, secondo);
    auto minore = [](double x, double y) { return y < x ? y : x; };

    if (v.CATEGORIA == QLatin1String("AUTO")) {
        const double W = pesiDin(a) + pesiDin(b);
        if (schema == QLatin1String("XX"))
            p.EFFTOTSOCCORSO = minore(soccorso(double(a.FRENOSX) + b.FRENODX, W, d), soccorso(double(a.FRENODX) + b.FRENOSX, W, d));
        else if (schema == QLatin1String("HH"))
            p.EFFTOTSOCCORSO = p.EFFTOTSERVIZIO;
        else if (schema == QLatin1String("TT"))
            p.EFFTOTSOCCORSO = minore(soccorso(forze(a), W, d), soccorso(forze(b), W, d));
        else if (schema == QLatin1String("LL"))
            p.EFFTOTSOCCORSO = minore(soccorso(forze(a) + b.FRENODX, W, d), soccorso(forze(a) + b.FRENOSX, W, d));
        else if (schema == QLatin1String("HT"))
            p.EFFTOTSOCCORSO = minore(soccorso(forze(a), W, d), soccorso(forze(a) + forze(b), W, d));
        else if (schema == QLatin1String("STAZIONAMENTO"))
            p.EFFTOTSOCCORSO = p.EFFTOTSTAZIONAMENTO;
        return;
    }

    // Trucks: the service record of every axle, each parking record's place skipped. A
    // bench tested axle by axle without the parking test has no such place. Mends a plainly wrong
    // result: skipping there left the last axle's load out of the secondary efficiency.
    double W = 0;
    std::vector<int> servizio;
    for (int n = 1, k = 1; n <= v.NUMASSI && k <= 10; ++n) {
        servizio.push_back(k);
        W += pesiDin(rec(R, k));
        k += stazionamentoDopoServizio(p, n) ? 2 : 1;
    }
    if (schema == QLatin1String("TT")) {
        double f1 = 0, f2 = 0, e = 0;
        for (std::size_t i = 0; i < servizio.size(); ++i) {
            const TRISULTATIASSE& r = rec(R, servizio[i]);
            (v.POSFRENOSOCCORSO.contains(QString::number(int(i) + 1)) ? f1 : f2) += forze(r);
            e += estrapolate(r);
        }
        p.EFFTOTSOCCORSO = minore(soccorso(f1, W, d), soccorso(f2, W, d));
        p.EFFTOTSOCCORSOESTRAPOLATE = estrapolabili ? estrapolataDecimi(e, v.PORTCOMP) : 0;
    } else if (schema == QLatin1String("HH")) {
        p.EFFTOTSOCCORSO = p.EFFTOTSERVIZIO;
    } else if (schema == QLatin1String("XX")) {
        // The rear of the diagonals is the second axle's own service record, found by the
        // walk. Mends a plainly wrong result: the record numbers of the car rule put axle 1's parking
        // run there when it sits in record 2 (the multi-plate bench's layout).
        const TRISULTATIASSE& bb = rec(R, servizio.size() > 1 ? servizio[1] : 0);
        p.EFFTOTSOCCORSO = minore(soccorso(double(a.FRENOSX) + bb.FRENODX, W, d), soccorso(double(a.FRENODX) + bb.FRENOSX, W, d));
        p.EFFTOTSOCCORSOESTRAPOLATE =
            estrapolabili ? minore(estrapolataDecimi(std::nearbyint(a.FRENOESTRAPOLATOSX) + std::nearbyint(bb.FRENOESTRAPOLATODX), v.PORTCOMP),
                                   estrapolataDecimi(std::nearbyint(a.FRENOESTRAPOLATODX) + std::nearbyint(bb.FRENOESTRAPOLATOSX), v.PORTCOMP))
                          : 0;
    } else if (schema == QLatin1String("STAZIONAMENTO")) {
        p.EFFTOTSOCCORSO = p.EFFTOTSTAZIONAMENTO;
        p.EFFTOTSOCCORSOESTRAPOLATE = estrapolabili ? p.EFFTOTSERVIZIOESTRAPOLATE : 0;
    }
}
