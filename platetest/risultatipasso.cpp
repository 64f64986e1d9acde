/*
 * Copies the figures of one analysed plate run into the axle records. Values pass from the
 * analysis through cella, which rounds and bounds them, to sinistra or destra, or to asse when one
 * run gives both sides. memorizzaRisultatiPasso takes the first mode that applies: wheel by wheel,
 * single axle, then plan entry 1 as service braking and entry 2 as parking. Records are updated in
 * place, so a run that covers one side leaves the other as it was. The plan's counters must still
 * point at the analysed run.
 */
#include "platetest/risultatipasso.h"

#include "platetest/pianopiastre.h"
#include "stato/programma.h"

#include <algorithm>
#include <cmath>

namespace {

struct Cella {
    int Ws = 0, Wd = 0, F = 0, E = 0, T = 0;
};

int tondo(float x)
{
    return std::isfinite(x) ? static_cast<int>(std::clamp<double>(std::nearbyint(x), -1e9, 1e9)) : 0;
}

// Holds references only, so it must not outlive the call that builds it.
struct Analisi {
    const TrisultatiAnalisiFrenata& r;
    const std::array<int32_t, 4>& tempi;
};

Cella cella(const Analisi& a, int c)
{
    // The index is bounded so that a wrong cell number cannot read past the four-element arrays.
    const auto i = static_cast<std::size_t>(std::clamp(c, 0, 3));
    return {a.r.pesoStatico[i], std::max(a.r.pesoDinamico[i], 0), std::max(a.r.forzaFreno[i], 0),
            std::max(tondo(a.r.efficienza[i]), 0), a.tempi[i]};
}

// Writes the left fields and nothing else, which lets two separate runs fill the two sides of one
// record.
void sinistra(TRISULTATIASSE& r, const Cella& c)
{
    r.PESOSX = c.Ws;
    r.PESODINSX = c.Wd;
    r.FRENOSX = c.F;
    r.EFFSX = c.E;
    r.TEMPOAZIONAMENTOSX = c.T;
}

void destra(TRISULTATIASSE& r, const Cella& c)
{
    r.PESODX = c.Ws;
    r.PESODINDX = c.Wd;
    r.FRENODX = c.F;
    r.EFFDX = c.E;
    r.TEMPOAZIONAMENTODX = c.T;
}

void asse(TRISULTATIASSE& r, const Cella& sx, const Cella& dx, float diss)
{
    sinistra(r, sx);
    destra(r, dx);
    // An imbalance the analysis could not compute comes as -1, its mark of "none": stored
    // as 0. Mends a plainly wrong result: stored as it came, the summaries and the result files
    // gave an imbalance of -1 %.
    r.FRENODISS = std::max(tondo(diss), 0);
}

} // namespace

void memorizzaRisultatiPasso(const TrisultatiAnalisiFrenata& analisi, const std::array<int32_t, 4>& tempoFrenata,
                             const TPIANOPIASTRE& piano, const TPROGRAMMA& p, int ped1, int ped2,
                             TRISULTATIASSETOTALE& RV, const std::function<void(const QString&)>& traccia)
{
    // Calling an empty std::function throws, and the trace argument is empty by default.
    const auto tr = [&traccia](const QString& riga) {
        if (traccia)
            traccia(riga);
    };
    const Analisi a{analisi, tempoFrenata};
    const VEICOLO& v = p.VEICOLOINESAME;
    const int entrata = std::clamp(piano.PROVAINCORSO, 1, 10);
    const int run = std::clamp(piano.PROVAPERASSE, 1, 5);
    const TPROVEPERASSE& prova = piano.prova(entrata, run);
    auto comandi = [&](TRISULTATIASSE& r) {
        r.PED1 = ped1;
        r.PED2 = ped2;
    };

    if (p.RUOTAPERUOTA) {
        // The tested wheel is read from the left plate of its axle in both runs; the run number
        // alone decides which side of the record it fills.
        const Cella c = cella(a, p.ASSEANTERIORE ? 0 : 2);
        TRISULTATIASSE& r = RV[entrata];
        if (run == 1)
            sinistra(r, c);
        else if (run == 2)
            destra(r, c);
        else
            return;
        comandi(r);
        r.STAZIONAMENTO = prova.STAZIONAMENTO;
        r.ACQUISIZIONETARGA = prova.ACQUISIZIONETARGA;
        return;
    }
    if (p.MONOASSE) {
        tr(QStringLiteral("MONOASSE"));
        // The record follows the overall run counter here, not the plan entry used by the other
        // modes.
        const int k = std::clamp(piano.PROVATOTINCORSO, 1, 10);
        TRISULTATIASSE& r = RV[k];
        const int c0 = p.ASSEANTERIORE ? 0 : 2;
        r.VELOCITAINGRESSO = analisi.velocita;
        // Must come before the efficiencies below, which divide the forces by the dynamic weights
        // it stores.
        asse(r, cella(a, c0), cella(a, c0 + 1), p.ASSEANTERIORE ? analisi.dissimmetriaAnt : analisi.dissimmetriaPost);
        // Without a dynamic weight the wheel keeps the analysis' own efficiency. Mends a
        // plainly wrong result: the record kept the efficiency an earlier run left in it (the run
        // repeated), shown and filed for this run's wheel.
        r.EFFSX = r.PESODINSX > 0 ? tondo(float(double(r.FRENOSX) / r.PESODINSX * 100)) : r.EFFSX;
        // A force of 1800 on a dynamic weight of 3000 gives 60.
        r.EFFDX = r.PESODINDX > 0 ? tondo(float(double(r.FRENODX) / r.PESODINDX * 100)) : r.EFFDX;
        comandi(r);
        const TPROVEPERASSE& pk = piano.prova(k, run);
        r.STAZIONAMENTO = pk.STAZIONAMENTO;
        r.ACQUISIZIONETARGA = pk.ACQUISIZIONETARGA;
        return;
    }
    const auto Wd = [&](int c) { return analisi.pesoDinamico[static_cast<std::size_t>(c)]; };
    if (entrata == 1) {
        if (p.LATOPERLATO) {
            int ant = 0, pos = 0;
            // A front plate under the threshold means the vehicle stands on one side only, so the
            // loaded side is read whichever run this is. With 20 on cell 0 and 3000 on cell 1, ant
            // is 1 and pos is 3. With both plates loaded, the run number picks the side.
            if (Wd(0) < PESOPRESENZALATO || Wd(1) < PESOPRESENZALATO) {
                ant = Wd(0) < PESOPRESENZALATO ? 1 : 0;
                pos = ant + 2;
            } else {
                ant = run == 1 ? 0 : 1;
                pos = run == 1 ? 2 : 3;
            }
            tr(QStringLiteral("LATO PER LATO (SX)"));
            tr(QStringLiteral("Prova per asse %1 ").arg(run));
            // The side written depends on the run, not on the plates the wheels stood on.
            auto lato = run == 1 ? sinistra : destra;
            lato(RV[1], cella(a, ant));
            lato(RV[2], cella(a, pos));
            for (int k : {1, 2}) {
                comandi(RV[k]);
                RV[k].STAZIONAMENTO = false;
            }
            if (run == 2)
                RV[2].ACQUISIZIONETARGA = true;
            return;
        }
        asse(RV[1], cella(a, 0), cella(a, 1), analisi.dissimmetriaAnt);
        asse(RV[2], cella(a, 2), cella(a, 3), analisi.dissimmetriaPost);
        for (int k : {1, 2}) {
            comandi(RV[k]);
            RV[k].STAZIONAMENTO = false;
        }
        RV[1].ACQUISIZIONETARGA = true;
        RV[2].ACQUISIZIONETARGA = false;
        return;
    }
    if (entrata != 2)
        return;
    const QString& fs = v.FRENOSTAZ;
    if (p.LATOPERLATO) {
        int pa = 0, pb = 0;
        if (fs.size() == 1 && fs.contains(QLatin1Char('1')))
            pa = 0, pb = 1;
        else if (fs.size() == 1)
            pa = 2, pb = 3;
        int pos = 0;
        if (Wd(2) < PESOPRESENZALATO)
            pos = 3;
        else if (Wd(3) < PESOPRESENZALATO)
            pos = pa;
        else
            pos = run == 1 ? pa : pb;
        tr(QStringLiteral("STAZIONAMENTO - LATO PER LATO"));
        tr(QStringLiteral("STAZIONAMENTO - LATO PER LATO - PROVA IN CORSO %1").arg(piano.PROVAINCORSO));
        tr(QStringLiteral("STAZIONAMENTO - LATO PER LATO - PROVA PER ASSE %1").arg(piano.PROVAPERASSE));
        tr(run == 1 ? QStringLiteral("STAZIONAMENTO - LATO PER LATO - LATO SINISTRO ********")
                    : QStringLiteral("STAZIONAMENTO - LATO PER LATO - LATO DESTRO ********"));
        (run == 1 ? sinistra : destra)(RV[3], cella(a, pos));
        comandi(RV[3]);
        RV[3].STAZIONAMENTO = true;
        return;
    }
    tr(QStringLiteral("STAZIONAMENTO"));
    if (fs.isEmpty())
        return;
    // One parking axle uses record 3 even when it is the rear one: "2" stores cells 2 and 3 there,
    // with the rear imbalance.
    if (fs.size() == 1) {
        const bool ant = fs.contains(QLatin1Char('1'));
        asse(RV[3], cella(a, ant ? 0 : 2), cella(a, ant ? 1 : 3), ant ? analisi.dissimmetriaAnt : analisi.dissimmetriaPost);
        comandi(RV[3]);
        RV[3].STAZIONAMENTO = true;
        RV[3].ACQUISIZIONETARGA = false;
        return;
    }
    // With more than one parking axle, front and rear take records 3 and 4, after the service
    // records 1 and 2.
    asse(RV[3], cella(a, 0), cella(a, 1), analisi.dissimmetriaAnt);
    asse(RV[4], cella(a, 2), cella(a, 3), analisi.dissimmetriaPost);
    for (int k : {3, 4}) {
        comandi(RV[k]);
        RV[k].STAZIONAMENTO = true;
        RV[k].ACQUISIZIONETARGA = false;
    }
}
