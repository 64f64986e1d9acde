#include "rollertest/efficienza.h"

#include "instruments/risultatiasse.h"
#include "rollertest/numeri.h"
#include "stato/programma.h"
#include "vehicle/conversioni.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double G = 9.81;
constexpr int PASSIMAX = 10;

const TRISULTATIASSE& passo(const TRISULTATIASSETOTALE& r, int k)
{
    static const TRISULTATIASSE vuoto{};
    return k >= 1 && k <= PASSIMAX ? r[k] : vuoto;
}

// Whole percent, half down.
int percento(double forza, double peso)
{
    return troncaInt(ARROTONDA_DECIMALI(0, forza / peso * 100));
}

int limitato99(int x) { return std::min(x, 99); }

// One-decimal circuit value of trucks and motorcycles: force / weight × 1000, rounded, / 10.
double circuitoDecimi(double forza, double peso)
{
    return ARROTONDA_DECIMALI(0, forza / peso * 1000) / 10;
}

bool conEstrapolate(const TPROGRAMMA& pr)
{
    return pr.VEICOLOINESAME.IMPIANTOFRENOSERVIZIO != QLatin1String("IDRAULICO") && pr.FLAG_FORZE_ESTRAPOLATE;
}

double estrapolate(const TRISULTATIASSE& r) { return std::nearbyint(r.FRENOESTRAPOLATOSX) + std::nearbyint(r.FRENOESTRAPOLATODX); }
double forze(const TRISULTATIASSE& r) { return static_cast<double>(r.FRENOSX) + r.FRENODX; }
double pesi(const TRISULTATIASSE& r) { return static_cast<double>(r.PESODINSX) + r.PESODINDX; }

// The weaker of two circuits: the first stored, the second when smaller.
double piuDebole(double primo, double secondo) { return secondo < primo ? secondo : primo; }

// Circuits of the "XX", "TT", "LL", "HT" layouts over the front step and the second axle's
// step, as percent of Wa rounded to `cifre`; 0 when Wa < 1.
double dueCircuiti(const QString& schema, const TRISULTATIASSE& a, const TRISULTATIASSE& b, int cifre)
{
    const double Wa = pesi(a) + pesi(b);
    if (Wa < 1)
        return 0;
    double c1 = 0, c2 = 0;
    if (schema == QLatin1String("XX")) {
        c1 = static_cast<double>(a.FRENOSX) + b.FRENODX;
        c2 = static_cast<double>(a.FRENODX) + b.FRENOSX;
    } else if (schema == QLatin1String("TT")) {
        c1 = forze(a);
        c2 = forze(b);
    } else if (schema == QLatin1String("LL")) {
        c1 = forze(a) + b.FRENOSX;
        c2 = forze(a) + b.FRENODX;
    } else {   // "HT"
        c1 = forze(a);
        c2 = forze(a) + forze(b);
    }
    return piuDebole(ARROTONDA_DECIMALI(cifre, c1 / Wa * 100), ARROTONDA_DECIMALI(cifre, c2 / Wa * 100));
}

} // namespace

int passoServizioAsse(const VEICOLO& v, bool STAZIONAMENTO, int asse)
{
    int passo = 0;
    for (int d = 1; d <= asse; ++d) {
        ++passo;
        if (d < asse && STAZIONAMENTO && v.FRENOSTAZ.contains(QString::number(d)))
            ++passo;
    }
    return passo;
}

int cifreSoccorso(double SOGLIAEFFSOCCORSO)
{
    return QString::number(SOGLIAEFFSOCCORSO, 'f', 1).endsWith(QLatin1Char('0')) ? 0 : -1;
}

TELEMENTIEFFICIENZA elementiEfficienzaPiano(const TPROGRAMMA& pr, int TOTPROVEPERASSE)
{
    return {TOTPROVEPERASSE, [&v = pr.VEICOLOINESAME, staz = pr.STAZIONAMENTO](int asse) {
                return passoServizioAsse(v, staz, asse);
            }};
}

void CALCOLO_EFFICIENZA(const TRISULTATIASSETOTALE& R, int TOTPROVEPERASSE, TPROGRAMMA& pr)
{
    CALCOLO_EFFICIENZA(R, elementiEfficienzaPiano(pr, TOTPROVEPERASSE), pr);
}

void CALCOLO_EFFICIENZA(const TRISULTATIASSETOTALE& R, const TELEMENTIEFFICIENZA& elementi, TPROGRAMMA& pr)
{
    const VEICOLO& v = pr.VEICOLOINESAME;
    const bool moto = v.CATEGORIA == QLatin1String("MOTO");
    const int ultimo = std::clamp(elementi.ultimo, 0, PASSIMAX);
    const auto servizioAsse = [&](int asse) { return elementi.servizioAsse ? elementi.servizioAsse(asse) : asse; };

    double W = 0, Fs = 0, Fp = 0, E = 0;
    for (int k = 1; k <= ultimo; ++k) {
        const TRISULTATIASSE& r = passo(R, k);
        if (r.STAZIONAMENTO) {
            Fp += forze(r);
            continue;
        }
        W += r.PESODINSX;
        if (!(k == v.ASSERUOTASINGOLA && moto))
            W += r.PESODINDX;
        Fs += forze(r);
        E += estrapolate(r);
    }
    const int rPasso = servizioAsse(2);
    const TRISULTATIASSE& posteriore = passo(R, rPasso);

    pr.EFFTOTSERVIZIO = W < 1 ? 0 : limitato99(percento(Fs, W));
    if (moto)
        pr.EFFASSEPOSTERIORE = W < 1 ? 0 : limitato99(percento(forze(posteriore), W));
    if (pr.TIPOIMPIANTO == QLatin1String("AUTOCARRO") && conEstrapolate(pr))
        pr.EFFTOTSERVIZIOESTRAPOLATE = v.PORTCOMP <= 0 ? 0 : percento(E, v.PORTCOMP * G);
    pr.EFFTOTSTAZIONAMENTO = W < 1 ? 0 : limitato99(percento(Fp, W));
    if (v.AUTORIZZATOALTRAINO) {
        const double Wc = arrotondaInt(v.PORTRIMO * G) + W;
        pr.EFFTOTSTAZIONAMENTOCOMB = Wc < 1 ? 0 : percento(Fp, Wc);
    }

    // Secondary brake: the weaker of its two circuits.
    const int cifre = cifreSoccorso(pr.SOGLIAEFFSOCCORSO);
    const QString& schema = v.FRENOSOCCORSO;
    const bool dueCircuitiSchema = schema == QLatin1String("XX") || schema == QLatin1String("TT")
                                || schema == QLatin1String("LL") || schema == QLatin1String("HT");
    if (schema == QLatin1String("STAZIONAMENTO")) {
        pr.EFFTOTSOCCORSO = pr.EFFTOTSTAZIONAMENTO;
        return;
    }
    if (schema == QLatin1String("HH")) {
        pr.EFFTOTSOCCORSO = pr.EFFTOTSERVIZIO;
        if (v.CATEGORIA != QLatin1String("AUTO"))
            pr.EFFTOTSOCCORSOESTRAPOLATE = conEstrapolate(pr) ? pr.EFFTOTSERVIZIOESTRAPOLATE : 0;
        return;
    }
    if (!dueCircuitiSchema)
        return;   // "NESSUNO" or no layout: the values stand

    const TRISULTATIASSE& anteriore = passo(R, 1);
    if (v.CATEGORIA == QLatin1String("AUTO") || schema == QLatin1String("LL") || schema == QLatin1String("HT")) {
        pr.EFFTOTSOCCORSO = dueCircuiti(schema, anteriore, posteriore, cifre);
        return;
    }

    // Trucks and motorcycles, "TT" and "XX": forces over the whole vehicle's weight. Each
    // axle's service step is found in the plan as it was built: a parking step lies between
    // two axles only when the parking brake is tested. Counting a parking step after every
    // axle named in FRENOSTAZ whether it was tested or not would read a test without parking
    // steps one axle off (the second axle's forces from the third axle, or from no step).
    const bool estr = conEstrapolate(pr) && v.PORTCOMP > 0;
    const double massa = v.PORTCOMP * G;
    double c1 = 0, c2 = 0, e1 = 0, e2 = 0, peso = 0;
    for (int d = 1; d <= v.NUMASSI; ++d) {
        const int k = servizioAsse(d);
        const TRISULTATIASSE& r = passo(R, k);
        peso += r.PESODINSX;
        if (schema == QLatin1String("XX") || k != v.ASSERUOTASINGOLA)
            peso += r.PESODINDX;
        if (schema == QLatin1String("TT")) {
            const bool primo = v.POSFRENOSOCCORSO.contains(QString::number(d));
            (primo ? c1 : c2) += forze(r);
            (primo ? e1 : e2) += estrapolate(r);
        }
    }
    if (schema == QLatin1String("XX")) {
        const TRISULTATIASSE& s = passo(R, rPasso);
        c1 = static_cast<double>(anteriore.FRENOSX) + s.FRENODX;
        c2 = static_cast<double>(anteriore.FRENODX) + s.FRENOSX;
        e1 = std::nearbyint(anteriore.FRENOESTRAPOLATOSX) + std::nearbyint(s.FRENOESTRAPOLATODX);
        e2 = std::nearbyint(anteriore.FRENOESTRAPOLATODX) + std::nearbyint(s.FRENOESTRAPOLATOSX);
    }
    pr.EFFTOTSOCCORSO = peso < 1 ? 0 : piuDebole(circuitoDecimi(c1, peso), circuitoDecimi(c2, peso));
    pr.EFFTOTSOCCORSOESTRAPOLATE = estr ? piuDebole(circuitoDecimi(e1, massa), circuitoDecimi(e2, massa)) : 0;
}

void CALCOLO_PEDOMETRO(TRISULTATIASSETOTALE& R, int TOTPROVEDAFARE, const TPROGRAMMA& pr)
{
    const QString& comando = pr.VEICOLOINESAME.FRENOSERVIZIO;
    const bool leve = comando == QLatin1String("LEVA1_LEVA2") || comando == QLatin1String("LEVA1_PEDALE1");
    int T = 0;
    for (int k = 1; k <= std::clamp(TOTPROVEDAFARE, 0, PASSIMAX); ++k) {
        TRISULTATIASSE& r = R[k];
        if (r.STAZIONAMENTO) {
            T = pr.SOGLIAFORZASTAZ;
            r.PED1 = std::min(r.PED1, T);
            r.PED2 = std::min(r.PED2, T);
            continue;
        }
        // Lever and pedal: the lever brakes the first axle, the pedal every other one. Mends
        // a plainly wrong result: keeping the previous step's threshold from step 3 on, an axle that
        // followed a parking step was limited to the parking threshold.
        if (comando == QLatin1String("PEDALE"))
            T = pr.SOGLIAFORZAPEDALE;
        else if (comando == QLatin1String("LEVA1_PEDALE1"))
            T = k == 1 ? pr.SOGLIAFORZALEVA : pr.SOGLIAFORZAPEDALE;
        else
            T = pr.SOGLIAFORZALEVA;
        if (comando == QLatin1String("PEDALE"))
            r.PED1 = std::min(r.PED1, T);
        else if (leve)
            (k == 1 ? r.PED1 : r.PED2) = std::min(k == 1 ? r.PED1 : r.PED2, T);
    }
}
