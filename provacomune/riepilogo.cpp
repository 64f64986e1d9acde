/*
 * Turns the per-step results of a finished brake test into the summary record the panels paint:
 * texts, visibility, judgements and the final verdict. The car and truck builders first find which
 * test step belongs to which axle, then copy that step's figures into cells, fill the totals from
 * the programme state, and only then judge. The order matters, because judging looks at which
 * cells were left filled or visible. Each judgement is gathered into one running result, which
 * esitoFinaleRiepilogo writes last. The car builder also writes to the caller's results, zeroing
 * the side that carried no wheel.
 */
#include "provacomune/riepilogo.h"

#include "stato/programma.h"

#include <QDate>

#include <cmath>

namespace {

QString n(long long v)
{
    return QString::number(v);
}

QString tr(const TTRADUCI& traduci, const QString& s)
{
    // An unset translator is not called; the text then stays as written.
    return traduci ? traduci(s) : s;
}

// A verdict cell: "Regolare" or "Irregolare" with its look.
void verdetto(TCELLA& c, bool superato, const TTRADUCI& traduci, bool& esito)
{
    c.visibile = true;
    c.testo = tr(traduci, superato ? QStringLiteral("Regolare") : QStringLiteral("Irregolare"));
    c.giudizio = superato ? TGIUDIZIO::Superato : TGIUDIZIO::NonSuperato;
    // The running result only goes down: one failed total makes the final verdict negative and no
    // later pass restores it. The cell itself keeps its own judgement, so later cells are still
    // judged one by one after a failure.
    esito = esito && superato;
}

// A value cell judged in place.
void giudica(TCELLA& c, bool superato, bool& esito)
{
    // Unlike verdetto, this leaves the text and the visibility alone: the cell goes on showing its
    // number and only its judgement changes.
    c.giudizio = superato ? TGIUDIZIO::Superato : TGIUDIZIO::NonSuperato;
    esito = esito && superato;
}

void esitoFinale(TCELLA& c, bool esito, const TTRADUCI& traduci)
{
    c.visibile = true;
    c.testo = tr(traduci, esito ? QStringLiteral("TEST POSITIVO") : QStringLiteral("TEST NEGATIVO"));
    c.giudizio = esito ? TGIUDIZIO::Superato : TGIUDIZIO::NonSuperato;
}

// Takes pointers because the elements of an initializer list are const copies; passing the cells
// themselves would not reach the record. Only the text goes: visibility and judgement stay as they
// were.
void svuota(std::initializer_list<TCELLA*> celle)
{
    for (TCELLA* c : celle)
        c->testo.clear();
}

const TRISULTATIASSE& passo(const TRISULTATIASSETOTALE& R, int k)
{
    // Static, so that the reference returned for a step outside 1..10 stays valid after the call.
    // Such a step reads as an empty result instead of indexing outside the results.
    static const TRISULTATIASSE vuoto{};
    return k >= 1 && k <= 10 ? R[k] : vuoto;
}

bool idraulico(const VEICOLO& v)
{
    return v.IMPIANTOFRENOSERVIZIO == QLatin1String("IDRAULICO");
}

} // namespace

// Finds the steps of a car test: q for the second axle's service braking, p for the first parking
// row, t for the third axle. A parking test on axle 1 comes right after that axle's service step,
// so it takes step 2 and pushes the second axle to step 3. Otherwise q and p keep the defaults of
// TPASSIRIEPILOGO.
TPASSIRIEPILOGO passiRiepilogoAuto(const QString& FRENOSTAZ, bool STAZIONAMENTO)
{
    TPASSIRIEPILOGO s;
    if (FRENOSTAZ.contains(QLatin1Char('1')) && STAZIONAMENTO) {
        s.q = 3;
        s.p = 2;
    }
    // Each parking axle, one character of FRENOSTAZ, moves the third axle one step on. With "12"
    // the steps are 1 service, 2 parking, 3 service, 4 parking, so the third axle is step 5; with
    // one parking axle it is step 4.
    s.t = FRENOSTAZ.size() == 1 ? 4 : FRENOSTAZ.size() == 2 ? 5 : 3;
    return s;
}

void esitoFinaleRiepilogo(TRIEPILOGOFINALE& r, bool esito, const TTRADUCI& traduci)
{
    r.esito = esito;
    // The flag r.autocarro chooses the cell, so it must be set before this call.
    esitoFinale(r.autocarro ? r.ESITOFINALEAUTOCARRO : r.ESITOFINALE, esito, traduci);
}

TRIEPILOGOFINALE riepilogoFinaleAuto(TRISULTATIASSETOTALE& R, const TPROGRAMMA& programma, bool celleComando,
                                     const TTRADUCI& traduci)
{
    // Works the steps out from the vehicle's parking axles; the other overload serves callers that
    // know their own steps.
    return riepilogoFinaleAuto(R, programma, celleComando,
                               passiRiepilogoAuto(programma.VEICOLOINESAME.FRENOSTAZ, programma.provaStazionamento()),
                               traduci);
}

TRIEPILOGOFINALE riepilogoFinaleAuto(TRISULTATIASSETOTALE& R, const TPROGRAMMA& programma, bool celleComando,
                                     const TPASSIRIEPILOGO& ps, const TTRADUCI& traduci)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    // No parking-brake axle, no parking test: no parking rows, total or verdict (see
    // TPROGRAMMA::provaStazionamento).
    const bool staz = programma.provaStazionamento();
    TRIEPILOGOFINALE r;
    r.compilato = true;
    const int q = ps.q, p = ps.p, t = ps.t;
    const TRISULTATIASSE& s1 = passo(R, 1);
    // s1 and sq refer into R rather than copying it, so the zeroing of an empty side further down
    // is also seen by the arrows and verdicts that read them later.
    const TRISULTATIASSE& sq = passo(R, q);

    // Vehicle picture.
    if (v.NRUOTE == 4 && v.CATEGORIA == QLatin1String("AUTO"))
        r.immagineVeicolo = QStringLiteral("AUTOALTO.BMP");
    else if (v.NRUOTE == 3)
        r.immagineVeicolo = QStringLiteral("APEALTO.BMP");
    else if (v.NRUOTE == 2 && v.CATEGORIA == QLatin1String("MOTO"))
        r.immagineVeicolo = QStringLiteral("MOTOALTO.BMP");
    else if (v.NRUOTE == 4 && v.CATEGORIA == QLatin1String("MOTO"))
        r.immagineVeicolo = QStringLiteral("QUADALTO.BMP");

    // Axle table.
    const bool quattro = v.NRUOTE == 4;
    // Whether a row gets right-hand cells. The argument is the other axle: row 1 passes 2, since a
    // three-wheeler with its single wheel on axle 2 has a pair on axle 1. Two-wheelers get none,
    // nor do three-wheelers whose category starts with L4E.
    const auto destro = [&](int singola) {
        return v.NRUOTE >= 4
               || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA == singola
                   && !v.CATEGORIAINT.toUpper().startsWith(QLatin1String("L4E")));
    };
    // The load shown in a row, with the same "other axle" argument as destro. A two-wheeler uses
    // the dynamic loads, the others the static ones. For a three-wheeler with its single wheel on
    // axle 2, row 1 adds left and right, while row 2 shows the left load alone.
    const auto peso = [&](const TRISULTATIASSE& s, int singola) {
        if (v.NRUOTE == 2)
            return v.ASSERUOTASINGOLA == singola ? s.PESODINSX + s.PESODINDX : s.PESODINSX;
        return v.ASSERUOTASINGOLA == singola || quattro ? s.PESOSX + s.PESODX : s.PESOSX;
    };
    r.PESO_SX1.testo = n(peso(s1, 2));
    r.FRENO_SX1.testo = n(s1.FRENOSX);
    r.EFF_SX1.testo = n(s1.EFFSX);
    if (destro(2)) {
        r.FRENO_DISS1.testo = n(s1.FRENODISS);
        r.FRENO_DX1.testo = n(s1.FRENODX);
        r.EFF_DX1.testo = n(s1.EFFDX);
    }
    r.PESO_SX2.testo = n(peso(sq, 1));
    r.FRENO_SX2.testo = n(sq.FRENOSX);
    r.EFF_SX2.testo = n(sq.EFFSX);
    if (destro(1)) {
        r.FRENO_DISS2.testo = n(sq.FRENODISS);
        r.FRENO_DX2.testo = n(sq.FRENODX);
        r.EFF_DX2.testo = n(sq.EFFDX);
    }
    // The total is built from the static loads even for a two-wheeler, whose rows show dynamic
    // ones, so it need not equal the sum of the rows.
    long long totale = s1.PESOSX + ((v.ASSERUOTASINGOLA == 2 || quattro) ? s1.PESODX : 0) + sq.PESOSX
                       + ((v.ASSERUOTASINGOLA == 1 || quattro) ? sq.PESODX : 0);
    if (v.NUMASSI > 2)
        totale += passo(R, t).PESOSX + passo(R, t).PESODX;
    r.PESOTOTALEN.testo = n(totale);
    // Newtons to kilograms, rounded to the nearest whole: 14715 N gives 1500 kg.
    r.PESOTOTALEKG.testo = n(std::llround(double(totale) / 9.81));
    r.EFFTOTALESERVIZIO.testo = n(programma.EFFTOTSERVIZIO);

    // Command forces.
    if (celleComando) {
        const bool moto = v.CATEGORIA == QLatin1String("MOTO");
        const bool pedale = v.FRENOSERVIZIO == QLatin1String("PEDALE");
        const QString& accoppiato = v.IMPIANTOFRENOMOTO;
        // "CC" counts as "IC" too: with either, row 1 shows two forces, while row 2 shows two only
        // with "CC".
        const bool ic = accoppiato == QLatin1String("IC") || accoppiato == QLatin1String("CC");
        const bool cc = accoppiato == QLatin1String("CC");
        const QString comando = v.FRENOSERVIZIO;
        QString t1, v1, t2, v2;
        if (!moto || pedale) {
            t1 = QStringLiteral("Pedale");
            v1 = n(s1.PED1);
        } else if (ic) {
            t1 = comando == QLatin1String("LEVA1_LEVA2") ? QStringLiteral("Leva 1/Leva 2") : QStringLiteral("Leva 1/Pedale");
            v1 = n(s1.PED1) + QLatin1Char('/') + n(s1.PED2);
        } else {
            t1 = QStringLiteral("Leva 1");
            v1 = n(s1.PED1);
        }
        if (!moto) {
            t2 = QStringLiteral("Pedale");
            v2 = n(sq.PED1);
        } else if (pedale) {
            t2 = QStringLiteral("Pedale");
            v2 = n(sq.PED2);
        } else if (comando == QLatin1String("LEVA1_LEVA2")) {
            t2 = cc ? QStringLiteral("Leva 2/Leva 1") : QStringLiteral("Leva 2");
            // With "CC" the row's own command comes first, so the order is the reverse of row 1:
            // PED1 = 80 and PED2 = 60 read "80/60" in row 1 and "60/80" here. The caption above
            // follows the same order.
            v2 = cc ? n(sq.PED2) + QLatin1Char('/') + n(sq.PED1) : n(sq.PED2);
        } else {
            t2 = cc ? QStringLiteral("Pedale/Leva 1") : QStringLiteral("Pedale");
            v2 = cc ? n(sq.PED2) + QLatin1Char('/') + n(sq.PED1) : n(sq.PED2);
        }
        r.TipoPed1.testo = tr(traduci, t1);
        r.TipoPed2.testo = tr(traduci, t2);
        r.PED1.testo = v1;
        r.PED2.testo = v2;
        // A command force of 10 N or less is marked; it does not change the verdict.
        if (s1.PED1 <= 10 || (ic && s1.PED2 <= 10))
            r.PED1.giudizio = TGIUDIZIO::NonSuperato;
        if (sq.PED2 <= 10 || (cc && sq.PED1 <= 10))
            r.PED2.giudizio = TGIUDIZIO::NonSuperato;
    } else {
        r.TipoPed1.visibile = r.TipoPed2.visibile = r.PED1.visibile = r.PED2.visibile = false;
    }

    // Parking rows.
    r.PANELSTAZ = staz;
    if (staz) {
        const TRISULTATIASSE& sp = passo(R, p);
        // The second parking row is read from step 4 whatever steps the caller passed; that is
        // where the second parking test falls when axles 1 and 2 both have one.
        const TRISULTATIASSE& s4 = passo(R, 4);
        r.FRENO_SXSTAZ.testo = n(sp.FRENOSX);
        r.EFF_SXSTAZ.testo = n(sp.EFFSX);
        r.FRENO_SXSTAZ2.testo = n(s4.FRENOSX);
        r.EFF_SXSTAZ2.testo = n(s4.EFFSX);
        // A three-wheeler has right-hand parking figures only if its single-wheel axle is not
        // among the parking axles: with FRENOSTAZ "2" and the single wheel on axle 2, just the
        // left cells are filled.
        const bool destri = v.NRUOTE >= 4
                            || (v.NRUOTE == 3 && !v.FRENOSTAZ.contains(QString::number(v.ASSERUOTASINGOLA)));
        if (destri) {
            r.FRENO_DXSTAZ.testo = n(sp.FRENODX);
            r.EFF_DXSTAZ.testo = n(sp.EFFDX);
            r.FRENO_DISSSTAZ.testo = n(sp.FRENODISS);
            r.FRENO_DXSTAZ2.testo = n(s4.FRENODX);
            r.EFF_DXSTAZ2.testo = n(s4.EFFDX);
            r.FRENO_DISSSTAZ2.testo = n(s4.FRENODISS);
        }
        r.LABSTAZ.testo = tr(traduci, QStringLiteral("ASSE STAZ ")) + v.FRENOSTAZ.left(1);
        // Shows how many parking axles there are, and nothing for a single one. For "12" the title
        // ends in 1, the first axle, and this cell reads 2.
        r.LbStaticText26.testo = v.FRENOSTAZ.size() >= 2 ? n(v.FRENOSTAZ.size()) : QString();
    } else {
        svuota({&r.FRENO_SXSTAZ, &r.EFF_SXSTAZ, &r.FRENO_DXSTAZ, &r.EFF_DXSTAZ, &r.FRENO_DISSSTAZ, &r.FRENO_SXSTAZ2,
                &r.EFF_SXSTAZ2, &r.FRENO_DXSTAZ2, &r.EFF_DXSTAZ2, &r.FRENO_DISSSTAZ2});
        r.LABSTAZ.visibile = r.LbStaticText26.visibile = false;
    }

    // The side of a two- or three-wheeler that carried no wheel.
    if (v.NRUOTE == 2 || v.NRUOTE == 3) {
        const bool due = v.NRUOTE == 2;
        // A dynamic load of 100 or less on the first step means no wheel stood on that side. The
        // first step decides for both rows of a two-wheeler, while a three-wheeler has only row 1
        // cleared. The left side is tested first, so if both are that low only the left is
        // emptied.
        if (s1.PESODINSX <= 100) {
            svuota({&r.PESO_SX1, &r.FRENO_SX1, &r.EFF_SX1});
            R[1].PESODINSX = R[1].FRENOSX = 0;
            if (due) {
                svuota({&r.PESO_SX2, &r.FRENO_SX2, &r.EFF_SX2});
                R[q].PESODINSX = R[q].FRENOSX = 0;
            }
        } else if (s1.PESODINDX <= 100) {
            svuota({&r.FRENO_DX1, &r.EFF_DX1});
            R[1].PESODINDX = R[1].FRENODX = 0;
            if (due) {
                svuota({&r.FRENO_DX2, &r.EFF_DX2});
                R[q].PESODINDX = R[q].FRENODX = 0;
            }
        }
        if (due)
            svuota({&r.FRENO_DISS1, &r.FRENO_DISS2});
    }

    // Side arrows: the weaker side.
    if (v.NRUOTE == 3) {
        r.FRECCIASX = sq.FRENODX < sq.FRENOSX;
        r.FRECCIADX = sq.FRENOSX < sq.FRENODX;
    } else if (quattro) {
        // Both axles are summed, so opposite differences cancel out: 2100 + 1400 on the left
        // against 1400 + 2100 on the right is 3500 each, and neither arrow is set.
        const long long sx = R[1].FRENOSX + R[q].FRENOSX, dx = R[1].FRENODX + R[q].FRENODX;
        r.FRECCIASX = dx < sx;
        r.FRECCIADX = sx < dx;
    }

    // Totals.
    r.EFFTOTALESOCCORSO.visibile = r.ESITOEFFSOCCORSO.visibile = false;
    // Optional totals start hidden and are switched on below when they apply. The verdicts for
    // parking then test that visibility, so a total that is not shown cannot fail the vehicle.
    r.EFFTOTALESTAZ.visibile = r.ESITOEFFSTAZ.visibile = false;
    r.EFFTOTALESTAZCOMB.visibile = r.ESITOEFFSTAZCOMB.visibile = false;
    // This caption and the rear-axle one below are set as they are, untranslated.
    r.LABEFFTOTALESOCCORSO.testo = QStringLiteral("Eff. Freno Soccorso");
    // First registration is compared as a day number counted from 30 December 1899, day zero of
    // OLE dates. 1 January 2012 is day 40909, and a motorcycle registered on that very day is
    // already judged on its rear axle.
    const double dal2012 = QDate(1899, 12, 30).daysTo(QDate(2012, 1, 1));
    const bool assePosteriore = v.CATEGORIA == QLatin1String("MOTO") && v.DATAPRIMAIMM >= dal2012;
    if (assePosteriore) {
        r.EFFTOTALESOCCORSO.visibile = true;
        r.EFFTOTALESOCCORSO.testo = n(programma.EFFASSEPOSTERIORE);
        r.LABEFFTOTALESOCCORSO.testo = QStringLiteral("Eff.Asse Posteriore");
    }
    if (staz) {
        r.EFFTOTALESTAZ.visibile = true;
        r.EFFTOTALESTAZ.testo = n(programma.EFFTOTSTAZIONAMENTO);
        if (v.AUTORIZZATOALTRAINO) {
            r.EFFTOTALESTAZCOMB.visibile = true;
            r.EFFTOTALESTAZCOMB.testo = n(programma.EFFTOTSTAZIONAMENTOCOMB);
        }
    }

    // Verdicts.
    bool esito = true;
    // Efficiencies pass at the threshold or above, imbalances at the threshold or below; a value
    // equal to its limit is regular.
    verdetto(r.ESITOEFFSERVIZIO, programma.EFFTOTSERVIZIO >= programma.SOGLIAEFFSERVIZIO, traduci, esito);
    // An imbalance cell left empty is not judged, so an axle with a single wheel does not affect
    // the verdict.
    if (!r.FRENO_DISS1.vuota())
        giudica(r.FRENO_DISS1, s1.FRENODISS <= programma.SOGLIADISSSERVIZIO, esito);
    if (!r.FRENO_DISS2.vuota())
        giudica(r.FRENO_DISS2, sq.FRENODISS <= programma.SOGLIADISSSERVIZIO, esito);
    if (!r.FRENO_DISSSTAZ.vuota())
        giudica(r.FRENO_DISSSTAZ, passo(R, p).FRENODISS <= programma.SOGLIADISSFRENOSTAZ, esito);
    if (assePosteriore)
        verdetto(r.ESITOEFFSOCCORSO, programma.EFFASSEPOSTERIORE >= programma.SOGLIAASSEPOSTERIORE, traduci, esito);
    if (r.EFFTOTALESTAZ.visibile)
        verdetto(r.ESITOEFFSTAZ, programma.EFFTOTSTAZIONAMENTO >= programma.SOGLIAEFFFRENOSTAZ, traduci, esito);
    if (r.EFFTOTALESTAZCOMB.visibile)
        verdetto(r.ESITOEFFSTAZCOMB, programma.EFFTOTSTAZIONAMENTOCOMB >= programma.SOGLIAEFFFRENOSTAZCOMB, traduci,
                 esito);
    esitoFinaleRiepilogo(r, esito, traduci);
    return r;
}

TRIEPILOGOFINALE riepilogoFinaleAutocarro(const TRISULTATIASSETOTALE& R, const TPROGRAMMA& programma,
                                          const TTRADUCI& traduci, const TELEMENTIAUTOCARRO& elementi)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    // No parking-brake axle, no parking test: no parking rows, total or verdict (see
    // TPROGRAMMA::provaStazionamento).
    const bool conStaz = programma.provaStazionamento();
    TRIEPILOGOFINALE r;
    r.compilato = true;
    // Set early because esitoFinaleRiepilogo relies on it to write the truck's verdict cell
    // instead of the car's.
    r.autocarro = true;
    // Extrapolated forces are left out for a hydraulic service brake even when the programme flag
    // asks for them.
    const bool estrapolate = !idraulico(v) && programma.FLAG_FORZE_ESTRAPOLATE;
    const auto cellaRR = [](int perc) {
        TCELLA c;
        c.testo = n(perc);
        // A rolling resistance of 5 % or more is marked; it is not part of the verdict.
        c.giudizio = perc >= 5 ? TGIUDIZIO::NonSuperato : TGIUDIZIO::NonGiudicato;
        return c;
    };
    // Fills the cells that service and parking rows share. Loads and brake forces are shown in
    // tenths, cut and not rounded: 12349 reads 1234. Imbalance, efficiencies and pedal force are
    // shown undivided.
    const auto riempi = [&](TRIGAAUTOCARRO& riga, const TRISULTATIASSE& s) {
        riga.massaSx.testo = n(s.PESODINSX / 10);
        riga.massaDx.testo = n(s.PESODINDX / 10);
        riga.massaTot.testo = n(s.PESODINSX / 10 + s.PESODINDX / 10);
        riga.frenoSx.testo = n(s.FRENOSX / 10);
        riga.frenoDx.testo = n(s.FRENODX / 10);
        riga.diss.testo = n(s.FRENODISS);
        riga.effSx.testo = n(s.EFFSX);
        riga.effDx.testo = n(s.EFFDX);
        riga.ped.testo = n(s.PED1);
    };

    // The number of steps in a full test, one per axle plus one per parking axle, capped at the
    // size of the results: three axles with FRENOSTAZ "23" make 5.
    const int ultimo = std::min<int>(int(v.FRENOSTAZ.size()) + v.NUMASSI, MAXPROVEDAFARE);
    long long totale = 0;
    int s = 1;
    // Walks the axles while s follows the steps. With three axles and FRENOSTAZ "2", axle 1 is
    // step 1, axle 2 is step 2 with parking at 3, and axle 3 is step 4. When elementi.servizio is
    // set it gives each axle's step and the counter no longer matters.
    for (int l = 1; l <= v.NUMASSI && (elementi.servizio || s <= ultimo); ++l) {
        if (elementi.servizio)
            s = elementi.servizio(l);
        // A step out of range ends the walk for the remaining axles too, before R is indexed with
        // it; the totals then cover the axles met so far.
        if (s < 1 || s > MAXPROVEDAFARE)
            break;
        TRIGAAUTOCARRO riga;
        riga.asse = l;
        // The step is kept in the row because the imbalances are judged after the walk, when s has
        // moved on.
        riga.passo = s;
        riga.lblAsse.testo = n(l);
        const TRISULTATIASSE& rs = R[s];
        riempi(riga, rs);
        riga.rrSX = cellaRR(rs.FORZAPARASSITAPERCSX);
        riga.rrDX = cellaRR(rs.FORZAPARASSITAPERCDX);
        if (estrapolate) {
            // "#0": the whole kPa with halves away from zero, as every formatted value.
            riga.press.testo = n(std::llround(rs.PRESSIONEMASSIMA));
            // Replaces the pedal force that riempi wrote, so it must come after that call. A row
            // shows either the pressure or the pedal force, with a dash for the other.
            riga.ped.testo = QStringLiteral("-");
        } else {
            riga.press.testo = QStringLiteral("-");
        }
        totale += rs.PESOSX + rs.PESODX;
        r.righe.push_back(riga);
        if (conStaz && v.FRENOSTAZ.contains(QString::number(l))
            && (elementi.stazionamento || s < ultimo)) {
            const int sp = elementi.stazionamento ? elementi.stazionamento(l) : s + 1;
            // The counter moves onto the parking step even if no row is stored for it below;
            // otherwise the next axle would read this parking step as its service braking.
            if (!elementi.servizio)
                s = sp;
            // The truck panel has five parking rows, so further parking axles are not stored and
            // not judged.
            if (r.righeStaz.size() < 5 && sp >= 1 && sp <= MAXPROVEDAFARE) {
                TRIGAAUTOCARRO staz;
                staz.asse = l;
                staz.passo = sp;
                staz.stazionamento = true;
                staz.lblAsse.testo = QStringLiteral("ASSE STAZ ") + n(l);
                riempi(staz, R[sp]);
                r.righeStaz.push_back(staz);
            }
        }
        ++s;
    }
    // The totals are filled whatever step the walk stopped at. Mends a plainly wrong result: filled only
    // once the walk reached step len(FRENOSTAZ) + NUMASSI, a truck whose parking brake was
    // not tested (no parking steps) never got there, and its summary showed no mass and no
    // efficiency while still judging them.
    r.massaTotaleN.testo = n(totale / 10);
    // Computed from the full newtons, not from the cut figure above: 98109 N reads 9810 there and
    // 10001 kg here.
    r.massaTotaleKg.testo = n(std::llround(double(totale) / 9.81));

    TCELLA nascosta;
    nascosta.visibile = false;
    // Optional totals start as copies of one hidden cell. Those made visible below are the ones
    // judged at the end.
    r.EFFTOTALESERVIZIOESTRAUTOCARRO = r.EFFTOTALESOCCORSOAUTOCARRO = r.EFFTOTALESOCCORSOESTRAUTOCARRO = nascosta;
    r.EFFTOTALESTAZAUTOCARRO = r.EFFTOTALESTAZCOMBAUTOCARRO = nascosta;
    r.EFFTOTALESERVIZIOAUTOCARRO.testo = n(programma.EFFTOTSERVIZIO);
    if (estrapolate) {
        r.EFFTOTALESERVIZIOESTRAUTOCARRO.visibile = true;
        r.EFFTOTALESERVIZIOESTRAUTOCARRO.testo = n(programma.EFFTOTSERVIZIOESTRAPOLATE);
    }
    if (v.FRENOSOCCORSO != QLatin1String("NESSUNO")) {
        r.EFFTOTALESOCCORSOAUTOCARRO.visibile = true;
        // The secondary brake's efficiency, with one decimal.
        r.EFFTOTALESOCCORSOAUTOCARRO.testo = QString::number(programma.EFFTOTSOCCORSO, 'f', 1);
        if (estrapolate) {
            r.EFFTOTALESOCCORSOESTRAUTOCARRO.visibile = true;
            r.EFFTOTALESOCCORSOESTRAUTOCARRO.testo = QString::number(programma.EFFTOTSOCCORSOESTRAPOLATE, 'f', 1);
        }
    }
    if (conStaz) {
        r.EFFTOTALESTAZAUTOCARRO.visibile = true;
        r.EFFTOTALESTAZAUTOCARRO.testo = n(programma.EFFTOTSTAZIONAMENTO);
        if (v.AUTORIZZATOALTRAINO) {
            r.EFFTOTALESTAZCOMBAUTOCARRO.visibile = true;
            r.EFFTOTALESTAZCOMBAUTOCARRO.testo = n(programma.EFFTOTSTAZIONAMENTOCOMB);
        }
    }

    bool esito = true;
    // Each row is judged in its own imbalance cell against the step it came from: service rows on
    // the service limit, parking rows on the parking one. The walk stored only steps within range,
    // so they can index R directly.
    for (TRIGAAUTOCARRO& riga : r.righe)
        giudica(riga.diss, R[riga.passo].FRENODISS <= programma.SOGLIADISSSERVIZIO, esito);
    for (TRIGAAUTOCARRO& riga : r.righeStaz)
        giudica(riga.diss, R[riga.passo].FRENODISS <= programma.SOGLIADISSFRENOSTAZ, esito);
    giudica(r.EFFTOTALESERVIZIOAUTOCARRO, programma.EFFTOTSERVIZIO >= programma.SOGLIAEFFSERVIZIO, esito);
    // The extrapolated efficiency is judged besides the measured one and on the same threshold.
    // With a threshold of 50, a measured 48 and an extrapolated 55 still give a negative verdict.
    if (r.EFFTOTALESERVIZIOESTRAUTOCARRO.visibile)
        giudica(r.EFFTOTALESERVIZIOESTRAUTOCARRO, programma.EFFTOTSERVIZIOESTRAPOLATE >= programma.SOGLIAEFFSERVIZIO,
                esito);
    if (r.EFFTOTALESOCCORSOAUTOCARRO.visibile)
        giudica(r.EFFTOTALESOCCORSOAUTOCARRO, programma.EFFTOTSOCCORSO >= programma.SOGLIAEFFSOCCORSO, esito);
    if (r.EFFTOTALESOCCORSOESTRAUTOCARRO.visibile)
        giudica(r.EFFTOTALESOCCORSOESTRAUTOCARRO, programma.EFFTOTSOCCORSOESTRAPOLATE >= programma.SOGLIAEFFSOCCORSO,
                esito);
    if (r.EFFTOTALESTAZAUTOCARRO.visibile)
        giudica(r.EFFTOTALESTAZAUTOCARRO, programma.EFFTOTSTAZIONAMENTO >= programma.SOGLIAEFFFRENOSTAZ, esito);
    if (r.EFFTOTALESTAZCOMBAUTOCARRO.visibile)
        giudica(r.EFFTOTALESTAZCOMBAUTOCARRO, programma.EFFTOTSTAZIONAMENTOCOMB >= programma.SOGLIAEFFFRENOSTAZCOMB,
                esito);
    esitoFinaleRiepilogo(r, esito, traduci);
    return r;
}
