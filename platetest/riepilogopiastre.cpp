/*
 * Turns the stored records of a plate brake test into display cells with texts, visibility and
 * pass or fail colours. VISUALIZZA_RIEPILOGO handles the run just made: it fills the step panel,
 * then decides whether the run is valid, whether it is regular, and what message goes with it. The
 * two final functions build the closing table and one overall outcome, one for ordinary vehicles
 * and one for trucks. Efficiencies and thresholds are read from TPROGRAMMA and the records, so
 * they must be computed before any of these calls. The step summary and the ordinary final summary
 * also write to the shared records, zeroing the load and force of a side that carries no wheel.
 */
#include "platetest/riepilogopiastre.h"

#include "common/helpers.h"
#include "instruments/risultatiasse.h"
#include "platetest/calcolipiastre.h"
#include "platetest/pianopiastre.h"
#include "provacomune/scrittorereferti.h"
#include "stato/programma.h"

#include <QDate>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// An unset translator leaves the text as written, so callers may pass none. The whole string is
// the lookup key, which matters where a sentence is put together before it is translated.
QString tr(const TTRADUCI& t, const QString& s)
{
    return t ? t(s) : s;
}

// DATAPRIMAIMM is compared as a count of days from 30 December 1899. 1 January 2012 is day 40909
// and is already included; 40908 is not.
bool dal2012(const VEICOLO& v)
{
    return v.DATAPRIMAIMM >= QDate(1899, 12, 30).daysTo(QDate(2012, 1, 1));
}

// Only the first three characters count, in either case, so "l4e-A2" matches too. Such vehicles
// get no right wheel or imbalance value even with three wheels.
bool l4e(const VEICOLO& v)
{
    return v.CATEGORIAINT.toUpper().left(3) == QLatin1String("L4E");
}

// Touches visibility alone: a hidden cell keeps its text and its colour, and some later checks
// look at the text rather than at the visibility.
void mostra(TCELLA& c, bool visibile)
{
    c.visibile = visibile;
}

// Sets text and visibility together but leaves the verdict colour as it was, so a caller reusing a
// judged cell has to reset that itself.
void didascalia(TCELLA& c, const TTRADUCI& t, const QString& testo, bool visibile = true)
{
    c.testo = tr(t, testo);
    c.visibile = visibile;
}

void giudica(TCELLA& c, bool superato)
{
    c.giudizio = superato ? TGIUDIZIO::Superato : TGIUDIZIO::NonSuperato;
}

// A command-force value: red when its number is 10 N or less.
void comando(TCELLA& c, bool colora)
{
    // The cell is reused from step to step, so a red left by an earlier run has to be cleared even
    // when this one is not to be coloured.
    c.giudizio = TGIUDIZIO::NonGiudicato;
    // Hidden and empty cells are left unjudged, since an empty text says nothing about the force.
    // "10" turns red, "11" does not.
    if (colora && c.visibile && !c.testo.isEmpty() && ConvertiInFloat(c.testo) <= 10)
        c.giudizio = TGIUDIZIO::NonSuperato;
}

// Same condition as comando, without the colouring: the verdict section uses it to learn whether a
// shown force was too low. Keep both limits equal, or a cell could be red in a run that passes.
bool comandoBasso(const TCELLA& c)
{
    return c.visibile && !c.testo.isEmpty() && ConvertiInFloat(c.testo) <= 10;
}

// Clears the dynamic load and the brake force but not the static weight, efficiency or imbalance,
// so values derived earlier stay as they were computed.
void azzeraSinistra(TRISULTATIASSE& r)
{
    r.PESODINSX = 0;
    r.FRENOSX = 0;
}

void azzeraDestra(TRISULTATIASSE& r)
{
    r.PESODINDX = 0;
    r.FRENODX = 0;
}

// The step summary's wheel-less side: two-wheelers the first side found empty, over the
// front record and the second axle's; three-wheelers the front record only.
void latiSenzaRuota(const VEICOLO& v, TRISULTATIASSE& a, TRISULTATIASSE& b)
{
    // At most one side of one record is emptied per call, the first found at 100 or less in this
    // order. Calling it again takes the same branch, because the emptied side now reads 0, so
    // repeated summaries of the same records change nothing more.
    if (v.NRUOTE == 2) {
        if (a.PESODINSX <= 100)
            azzeraSinistra(a);
        else if (b.PESODINSX <= 100)
            azzeraSinistra(b);
        else if (a.PESODINDX <= 100)
            azzeraDestra(a);
        else if (b.PESODINDX <= 100)
            azzeraDestra(b);
    } else if (v.NRUOTE == 3) {
        // Here the second axle's record is left alone; with 40 on the left and 900 on the right,
        // the front left side is emptied.
        if (a.PESODINSX <= 100)
            azzeraSinistra(a);
        else if (a.PESODINDX <= 100)
            azzeraDestra(a);
    }
}

// The static loads a single-axle or wheel-by-wheel run is checked on, and the mode's line.
void pesoStaticoLog(const TCONTESTORIEPILOGO& ctx, const TRISULTATIASSE& r, const QString& modo)
{
    // The log callback is optional; without it the weight check runs the same way and leaves no
    // trace.
    if (!ctx.scriviLog)
        return;
    ctx.scriviLog(QStringLiteral("Peso Statico SX ") + QString::number(r.PESOSX));
    ctx.scriviLog(QStringLiteral("Peso Statico DX ") + QString::number(r.PESODX));
    ctx.scriviLog(modo);
}

// Only the label goes through the translator; the numbers are appended afterwards. A service
// efficiency of 48 against a threshold of 50 reads "Eff. Freno Servizio: 48(50)".
QString riga(const TTRADUCI& t, const QString& testo, const QString& valore, const QString& soglia)
{
    return tr(t, testo) + valore + QLatin1Char('(') + soglia + QLatin1Char(')');
}

// The records of the second axle's service run and of the parking run, as the summaries
// read them. The multi-plate truck bench lays its records out axle by axle and keeps axle
// 1's parking place right after its service record whether or not the parking test runs:
// there the second axle is record 3 and axle 1's parking record is record 2. Read with the
// single-row roles (second axle 2, parking 3), the service run of such a truck would be
// judged on the empty parking place ("Peso statico non rilevato", so the truck could never
// finish) and its parking run on the second axle's service record: this mends that plainly
// wrong result.
TRUOLIRECORD ruoliRiepilogo(const TPROGRAMMA& p)
{
    // The pair is the second axle's record followed by the parking record. It holds only when axle
    // 1 keeps a parking place, which pushes the second axle from record 2 to record 3.
    if (p.impiantoMultivuvived && !p.MONOASSE && stazionamentoDopoServizio(p, 1))
        return {3, 2};
    return ruoliRecord(p);
}

// The records the step summary reads for the run just made.
struct TRECORDPASSO {
    int secondoAsse = 2;            // the second axle's service record
    int stazionamento = 3;          // the parking record the summary shows
    int corsa = 1;                  // the record of the run: its forces and, by group, its imbalance
    std::vector<int> servizio;      // the whole vehicle's service records
};

// On the multi-plate truck bench (records axle by axle, every axle recorded in one run) the
// run's records are those of its axles: the first axle's service record for a service run,
// the first parking axle's parking record for a parking run, every axle's service record
// for the whole vehicle. Read by the plan entry's number (record PROVAINCORSO) and the
// single-row roles (parking record 3), a parking run of a 2+2 truck with its parking brake
// on axle 4 showed axle 3's service forces and pedal force, and judged axle 3's service
// imbalance as the parking imbalance ("Dissimetria Staz."), so a good parking brake was
// irregular and the test stopped its automatic advance; with the parking brake on axle 2
// (group 1's parking run, or the plain mode's) it showed axle 2's service forces. This
// mends that plainly wrong result. Any other bench keeps its records as the plan's modes
// store them: the parking run of the plain and side-by-side modes fills the parking record (not record
// PROVAINCORSO), which its forces now show as well, and a single-axle run its own record
// (PROVATOTINCORSO): read by the entry's number, a truck bench showed the forces of another
// run than the one just made.
TRECORDPASSO recordPasso(const TPIANOPIASTRE& piano, const TPROGRAMMA& p, int GRUPPOASSI1)
{
    TRECORDPASSO r;
    // The plan's counters are clamped before they are used as indexes, so a counter still at 0 or
    // past the end reads the first or the last entry.
    const int entrata = std::clamp(piano.PROVAINCORSO, 1, MAXPROVEDAFARE);
    const bool staz = piano.prova(entrata, std::clamp(piano.PROVAPERASSE, 1, 5)).STAZIONAMENTO;
    const int numAssi = p.VEICOLOINESAME.NUMASSI;
    if (p.impiantoMultivuvived && !p.MONOASSE) {
        // Collects one service record per axle, in axle order. An axle for which no positive
        // record number comes back is skipped, so the list can be shorter than NUMASSI.
        for (int a = 1; a <= numAssi; ++a)
            if (const int k = recordAsseAutocarro(p, a, false); k > 0)
                r.servizio.push_back(k);
        // The list counts from 0, so element 1 is the second service record found. With fewer than
        // two, the single-row number 2 is used.
        r.secondoAsse = r.servizio.size() > 1 ? r.servizio[1] : 2;
        const auto [primo, ultimo] = piano.assiDelPasso(entrata, numAssi, GRUPPOASSI1);
        // Returns the record of the first axle in the range that has a parking place, or 0 if none
        // has. The lower bound is raised to 1 because axles are numbered from 1.
        auto primoParcheggio = [&p](int da, int a) {
            for (int n = std::max(da, 1); n <= a; ++n)
                if (const int k = recordAsseAutocarro(p, n, true); k > 0)
                    return k;
            return 0;
        };
        const int parcheggio = primoParcheggio(primo, ultimo);
        // The axles of this step are tried first, then the whole vehicle, then record 3. For a
        // step over axles 3 and 4 with the parking brake on axle 4, axle 3 yields nothing and axle
        // 4's record is taken.
        r.stazionamento = parcheggio > 0 ? parcheggio : primoParcheggio(1, numAssi);
        if (r.stazionamento == 0)
            r.stazionamento = 3;
        const int servizioPrimo = recordAsseAutocarro(p, primo, false);
        // A parking run shows the parking record chosen above; a service run shows the first axle
        // of the step, or record 1 if that axle has no record.
        r.corsa = staz ? r.stazionamento : (servizioPrimo > 0 ? servizioPrimo : 1);
        return r;
    }
    const TRUOLIRECORD ruoli = ruoliRecord(p);
    r.secondoAsse = ruoli.secondoAsse;
    r.stazionamento = ruoli.stazionamento;
    // On these benches the whole vehicle is taken as two service records, axle 1's and the second
    // axle's, whatever NUMASSI says.
    r.servizio = {1, r.secondoAsse};
    // A single-axle run is found by its running number over the whole test, not by its plan entry,
    // and the clamp keeps it within records 1 to 10. A wheel-by-wheel parking run falls through to
    // the plan entry's own record.
    if (p.MONOASSE)
        r.corsa = std::clamp(piano.PROVATOTINCORSO, 1, 10);
    else if (staz && !p.RUOTAPERUOTA)
        r.corsa = r.stazionamento;
    else
        r.corsa = entrata;
    return r;
}

} // namespace

// A value that is not finite is printed as zero, so the cell does not show "nan". The result has
// two decimals and a point whatever the locale: 13 gives "13.00 km/h".
QString testoVelocita(double kmh)
{
    return QString::number(std::isfinite(kmh) ? kmh : 0.0, 'f', 2) + QStringLiteral(" km/h");
}

// Integer division drops the remainder: 1259 N gives 125 daN. Adding converted values can
// therefore give less than converting the sum.
int daN(int newton)
{
    return newton / 10;
}

// The sections depend on their order: the panel texts and visibility come first, because the
// verdicts read them back, then validity, regularity, verdicts and outcome. r is kept between
// calls, so a cell that no branch touches still holds what the previous run put there. With
// RIEPILOGOGRAFICO set the panel section is skipped but all later checks still run on the cells as
// they stand.
void VISUALIZZA_RIEPILOGO(TRIEPILOGOPASSOPIASTRE& r, const TPIANOPIASTRE& piano, TRISULTATIASSETOTALE& RV,
                          const TPROGRAMMA& p, const TCONTESTORIEPILOGO& ctx, const TTRADUCI& t)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    const int entrata = std::clamp(piano.PROVAINCORSO, 1, MAXPROVEDAFARE);
    const TPROVEDAFARE& e = piano.passo(entrata);
    const int run = std::clamp(piano.PROVAPERASSE, 1, 5);
    // True on the last run of the plan entry. Only then is the complete outcome shown and compared
    // with the thresholds.
    const bool ultimo = e.NUMPROVE == piano.PROVAPERASSE;
    const bool staz = piano.prova(entrata, run).STAZIONAMENTO;
    const QString& cat = v.CATEGORIA;
    const bool autoCat = cat == QLatin1String("AUTO"), motoCat = cat == QLatin1String("MOTO");
    const bool carroCat = cat == QLatin1String("AUTOCARRO");
    const bool bancoCarro = p.TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    const TRECORDPASSO ruoli = recordPasso(piano, p, ctx.GRUPPOASSI1);
    const int asse = piano.NUMASSEINCORSO;
    const int ktot = std::clamp(piano.PROVATOTINCORSO, 1, 10);
    auto n = [](int x) { return QString::number(x); };

    // Both flags start true. PROVAVALIDA can only be lowered from here on; PROVAREGOLARE is set
    // once by the force count and can only be lowered after that.
    r.PROVAVALIDA = true;
    r.PROVAREGOLARE = true;
    r.fuoriLimite.clear();
    r.avvioTesto1.clear();
    r.avvioTesto2.clear();
    // The message cell is emptied and hidden, so a reason left by the previous run cannot reappear
    // with this one.
    r.MESSVELOCITA = {};
    r.MESSVELOCITA.visibile = false;
    r.LABVELOCITA.visibile = !RV[entrata].STAZIONAMENTO;
    // The entry speed as the acquisition flow gives it (one that is no number reads 0.00).
    if (!ctx.RIEPILOGOGRAFICO)
        r.VELOCITA.testo = testoVelocita(ctx.velocita);
    r.TITOLO_RIEPILOGO.visibile = true;
    // Starting visibility of the secondary brake cells: four wheels, a named secondary brake and
    // the second plan entry. The branches of the text panel may override it; in graphic mode it
    // stands until the verdict section.
    const bool soccVisibileBase = v.NRUOTE == 4 && !v.FRENOSOCCORSO.isEmpty()
                                  && v.FRENOSOCCORSO != QLatin1String("NESSUNO") && entrata == 2;
    mostra(r.LABEFFSOCC, soccVisibileBase);
    mostra(r.EFFSOCC, soccVisibileBase);
    r.panelForzeRuoteAutocarro = bancoCarro;

    if (!ctx.RIEPILOGOGRAFICO) {
        // Four cases follow: the last service run, the last parking run, an earlier parking run
        // and an earlier service run. Only the first two carry the title of a complete outcome.
        if (ultimo && !staz) {
            didascalia(r.TITOLO_RIEPILOGO, t, QStringLiteral("Esito Completo"));
            didascalia(r.LABEFFSERV, t, QStringLiteral("Eff. Freno Servizio"));
            mostra(r.EFFSERV, true);
            r.LABVELOCITA.visibile = carroCat;
            // A car without a secondary brake ("NESSUNO") is not judged on one. Mends a plainly wrong
            // result: the secondary efficiency is then not computed, and the value an earlier
            // computation left (another vehicle's) was shown and judged, and could make the
            // run irregular.
            const bool soccorsoPresente = !v.FRENOSOCCORSO.isEmpty() && v.FRENOSOCCORSO != QLatin1String("NESSUNO");
            // A car whose secondary brake is the parking brake is left out here, since that
            // efficiency is judged with the parking run instead.
            if (autoCat && soccorsoPresente && v.FRENOSOCCORSO != QLatin1String("STAZIONAMENTO")) {
                didascalia(r.LABEFFSOCC, t, QStringLiteral("Eff. Freno Soccorso"));
                mostra(r.EFFSOCC, true);
            } else if (motoCat && dal2012(v) && ((!p.MONOASSE && !p.RUOTAPERUOTA) || entrata > 1)) {
                // For motorcycles registered from 2012 the same cell carries the rear axle's
                // efficiency. In single-axle and wheel-by-wheel modes it waits for the second plan
                // entry, whereas a whole-vehicle run can show it at once.
                didascalia(r.LABEFFSOCC, t, QStringLiteral("Eff. Asse Posteriore"));
                mostra(r.EFFSOCC, true);
            } else {
                mostra(r.LABEFFSOCC, false);
                mostra(r.EFFSOCC, false);
            }
            // More than three wheels show both imbalances. A three-wheeler shows only that of the
            // axle under test, and only if that axle has two wheels: with the single wheel on axle
            // 1 and axle 2 under test, the front one is hidden and the rear one shown.
            const bool dissAnt = v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA != asse && asse == 1);
            const bool dissPos = v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA != asse && asse == 2);
            didascalia(r.LABDISSANT, t, QStringLiteral("Dissimetria Ant."), dissAnt);
            mostra(r.DISSANT, dissAnt);
            didascalia(r.LABDISSPOS, t, QStringLiteral("Dissimetria Pos."), dissPos);
            mostra(r.DISSPOS, dissPos);
            // The first command force is hidden only while axle 2 is under test on a vehicle that
            // is neither a car nor of brake type "CC".
            const bool c1 = asse != 2 || v.IMPIANTOFRENOMOTO == QLatin1String("CC") || autoCat;
            mostra(r.LABELPED1, c1);
            mostra(r.PED1PARZIALE, c1);
            mostra(r.LABELPED2, true);
            mostra(r.PED2PARZIALE, true);
            // A FRENOSERVIZIO other than these three leaves the label texts as the previous
            // summary set them.
            if (v.FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2")) {
                r.LABELPED1.testo = tr(t, QStringLiteral("Sforzo leva 1"));
                r.LABELPED2.testo = tr(t, QStringLiteral("Sforzo leva 2"));
            } else if (v.FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1")) {
                r.LABELPED1.testo = tr(t, QStringLiteral("Sforzo leva"));
                r.LABELPED2.testo = tr(t, QStringLiteral("Sforzo pedale"));
            } else if (v.FRENOSERVIZIO == QLatin1String("PEDALE")) {
                r.LABELPED1.testo = tr(t, QStringLiteral("Sforzo pedale"));
                mostra(r.LABELPED2, false);
                mostra(r.PED2PARZIALE, false);
            }
            // Axle 1's value is the starting point; the block below replaces it for a car on axle
            // 2, whose pedal force is in the second axle's record. Other vehicles keep it and take
            // the second force from the record of the axle under test.
            r.PED1PARZIALE.testo = n(RV[1].PED1);
            if (asse == 2 || motoCat) {
                if (autoCat)
                    r.PED1PARZIALE.testo = n(RV[ruoli.secondoAsse].PED1);
                else
                    r.PED2PARZIALE.testo = n(asse == 1 ? RV[1].PED2 : RV[ruoli.secondoAsse].PED2);
            }
            // These conditions follow the wheel layout, not the axle under test. An empty text is
            // what later tells the verdict section that an axle has no imbalance to judge, so it
            // must stay empty for a single-wheel axle and for L4E vehicles.
            const bool testoAnt = v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA == 2 && !l4e(v));
            const bool testoPos = v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA == 1 && !l4e(v));
            r.DISSANT.testo = testoAnt ? n(RV[1].FRENODISS) : QString();
            r.DISSPOS.testo = testoPos ? n(RV[ruoli.secondoAsse].FRENODISS) : QString();
            // Must come before the forces and the abrupt-braking check below read these records.
            // Load and force are zeroed together, so an emptied side compares 0 with 0 and raises
            // no error.
            latiSenzaRuota(v, RV[1], RV[ruoli.secondoAsse]);
            r.EFFSERV.testo = n(p.MONOASSE ? p.EFFTOTSERVIZIOPARZIALE : p.EFFTOTSERVIZIO);
            // Cars show the secondary efficiency with a possible decimal, other vehicles
            // registered from 2012 the rear axle's whole number, the rest nothing.
            r.EFFSOCC.testo = autoCat ? formatireferto::unDecimaleSenzaZero(p.EFFTOTSOCCORSO) : dal2012(v) ? n(p.EFFASSEPOSTERIORE) : QString();
            // Colours from an earlier run are removed here, because the verdict section further
            // down is reached only by a valid and regular run.
            r.EFFSERV.giudizio = r.EFFSOCC.giudizio = r.DISSANT.giudizio = r.DISSPOS.giudizio = TGIUDIZIO::NonGiudicato;
            if (bancoCarro) {
                // On the truck bench the panel shows the forces of the record just made, and the
                // command forces get no colour.
                r.forzaFrenoSXAutocarro.testo = n(RV[ruoli.corsa].FRENOSX);
                r.forzaFrenoDXAutocarro.testo = n(RV[ruoli.corsa].FRENODX);
            } else {
                comando(r.PED1PARZIALE, true);
                // Whole-vehicle runs colour the second command force straight away; in single-axle
                // and wheel-by-wheel modes it is coloured only from the second plan entry's run.
                comando(r.PED2PARZIALE, (!p.MONOASSE && !p.RUOTAPERUOTA) || (entrata == 2 && (p.MONOASSE || p.RUOTAPERUOTA)));
            }
        } else if (ultimo && staz) {
            didascalia(r.TITOLO_RIEPILOGO, t, QStringLiteral("Esito Completo"));
            // When the parking brake also serves as secondary brake one efficiency stands for
            // both, and the label says so.
            didascalia(r.LABEFFSERV, t, v.FRENOSOCCORSO == QLatin1String("STAZIONAMENTO") ? QStringLiteral("Eff. Freno Staz./Soccorso")
                                                                                       : QStringLiteral("Eff. Freno Stazionamento"));
            mostra(r.EFFSERV, true);
            didascalia(r.LABEFFSOCC, t, QStringLiteral("Eff. Freno Staz. Comb. "), v.AUTORIZZATOALTRAINO);
            mostra(r.EFFSOCC, v.AUTORIZZATOALTRAINO);
            // An imbalance needs two wheels on the braked axle, so a three-wheeler shows it only
            // when the axle under test is not the single-wheel one.
            const bool diss = v.NRUOTE > 3 || (v.NRUOTE == 3 && asse != v.ASSERUOTASINGOLA);
            didascalia(r.LABDISSANT, t, QStringLiteral("Dissimetria Staz."), diss);
            mostra(r.DISSANT, diss);
            mostra(r.LABDISSPOS, false);
            mostra(r.DISSPOS, false);
            r.LABVELOCITA.visibile = false;
            mostra(r.LABELPED2, false);
            mostra(r.PED2PARZIALE, false);
            mostra(r.LABELPED1, true);
            mostra(r.PED1PARZIALE, true);
            if (v.AZIONAMENTOFRENOSTAZ == QLatin1String("PEDALE"))
                r.LABELPED1.testo = tr(t, QStringLiteral("Sforzo pedale"));
            else if (v.AZIONAMENTOFRENOSTAZ == QLatin1String("MANO"))
                r.LABELPED1.testo = tr(t, QStringLiteral("Sforzo leva"));
            const TRISULTATIASSE& rs = RV[ruoli.stazionamento];
            // The pedal meter type decides which of the two channels holds the parking command
            // force: type 2 reads PED2, any other PED1.
            r.PED1PARZIALE.testo = n(ctx.TIPOPEDOMETRO == 2 ? rs.PED2 : rs.PED1);
            r.EFFSERV.giudizio = r.EFFSOCC.giudizio = r.DISSANT.giudizio = TGIUDIZIO::NonGiudicato;
            if (p.STAZIONAMENTO) {
                r.EFFSERV.testo = n(p.EFFTOTSTAZIONAMENTO);
                // Without towing authorisation the old text is left in place, which does no harm
                // to the display because the cell was hidden above.
                r.EFFSOCC.testo = v.AUTORIZZATOALTRAINO ? n(p.EFFTOTSTAZIONAMENTOCOMB) : r.EFFSOCC.testo;
                r.DISSANT.testo = n(p.MONOASSE ? RV[ktot].FRENODISS : rs.FRENODISS);
            } else {
                // Without a parking test the texts are emptied rather than left from another run;
                // the empty imbalance text also keeps that check from running later.
                r.EFFSERV.testo.clear();
                r.EFFSOCC.testo.clear();
                r.DISSANT.testo.clear();
            }
            if (bancoCarro) {
                r.forzaFrenoSXAutocarro.testo = n(RV[ruoli.corsa].FRENOSX);
                r.forzaFrenoDXAutocarro.testo = n(RV[ruoli.corsa].FRENODX);
                comando(r.PED1PARZIALE, false);
            } else {
                comando(r.PED1PARZIALE, true);
            }
        } else if (staz) {
            // An earlier parking run of the step has nothing conclusive to show, so the whole
            // panel is hidden until the last one.
            for (TCELLA* c : {&r.TITOLO_RIEPILOGO, &r.LABVELOCITA, &r.LABEFFSERV, &r.EFFSERV, &r.LABDISSANT, &r.DISSANT,
                              &r.LABEFFSOCC, &r.EFFSOCC, &r.LABDISSPOS, &r.DISSPOS, &r.LABELPED1, &r.PED1PARZIALE,
                              &r.LABELPED2, &r.PED2PARZIALE})
                c->visibile = false;
        } else {
            didascalia(r.TITOLO_RIEPILOGO, t, QStringLiteral("Esito Parziale"));
            // Imbalances and the secondary efficiency stay hidden in a partial result; only a car
            // on its second plan entry gets the latter back below.
            for (TCELLA* c : {&r.LABDISSANT, &r.DISSANT, &r.LABDISSPOS, &r.DISSPOS, &r.LABEFFSOCC, &r.EFFSOCC})
                c->visibile = false;
            didascalia(r.LABEFFSERV, t, QStringLiteral("Eff. Freno Servizio"));
            mostra(r.EFFSERV, true);
            r.LABVELOCITA.visibile = carroCat;
            if (entrata == 2 && autoCat) {
                didascalia(r.LABEFFSOCC, t, QStringLiteral("Eff. Freno Soccorso"));
                mostra(r.EFFSOCC, true);
            }
            // The second force is shown in a partial result only for brake types "IC" and "CC".
            // Both forces are read from record 1 here.
            const bool c2 = v.IMPIANTOFRENOMOTO == QLatin1String("IC") || v.IMPIANTOFRENOMOTO == QLatin1String("CC");
            mostra(r.LABELPED1, true);
            mostra(r.PED1PARZIALE, true);
            mostra(r.LABELPED2, c2);
            mostra(r.PED2PARZIALE, c2);
            if (v.FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2") || v.FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1"))
                r.LABELPED1.testo = tr(t, QStringLiteral("Sforzo leva"));
            else if (v.FRENOSERVIZIO == QLatin1String("PEDALE"))
                r.LABELPED1.testo = tr(t, QStringLiteral("Sforzo pedale"));
            r.PED1PARZIALE.testo = n(RV[1].PED1);
            r.PED2PARZIALE.testo = n(RV[1].PED2);
            if (p.LATOPERLATO && e.NUMPROVE == 1) {
                r.EFFSERV.testo = QStringLiteral("-");
                r.EFFSOCC.testo = QStringLiteral("-");
            }
            latiSenzaRuota(v, RV[1], RV[ruoli.secondoAsse]);
            comando(r.PED1PARZIALE, !bancoCarro);
            comando(r.PED2PARZIALE, !bancoCarro);
        }
    }

    // ---- validity ----
    const float velocita = p.impiantoMultivuvived ? 13.0f : ctx.velocita;
    // The entry speed is not checked for parking runs and single-axle runs, except with trucks,
    // nor when the rear plates are in use.
    const bool saltaVelocita = (staz && !carroCat) || ctx.USAPIASTREPOSTERIORI || (p.MONOASSE && !carroCat);
    // Each later check runs only while the test is still valid, so the first reason found is the
    // one that remains in the message.
    auto invalida = [&](const QString& motivo) {
        r.PROVAVALIDA = false;
        r.MESSVELOCITA.testo = tr(t, motivo);
    };
    if (saltaVelocita) {
        r.LABVELOCITA.visibile = false;
    } else if (motoCat) {
        // There is a margin of 1 below the stated limit: 6.5 passes, exactly 6 does not. Written
        // as a negated comparison, so a speed that is no number fails too.
        if (!(velocita + 1 > 7))
            invalida(QStringLiteral("Velocità inferiore a 7 Km/h"));
    } else if (autoCat) {
        // The margin is 2 for cars: 8.1 passes although the message speaks of 10, and exactly 8
        // does not.
        if (!(velocita + 2 > 10))
            invalida(QStringLiteral("Velocità inferiore a 10 Km/h"));
    } else if (carroCat) {
        // Trucks have a margin of 6 and the limit itself is accepted: 4 passes, 3.9 does not.
        // Their parking runs are exempt.
        if (!staz && !(velocita + 6 >= 10))
            invalida(QStringLiteral("Velocità inferiore al Limite minimo"));
    }
    // A wheel in record 1 that brakes with more force than its dynamic load marks the data as
    // unusable. Equal values pass. Motorcycles and the truck bench are not checked.
    if (r.PROVAVALIDA && !bancoCarro && !motoCat
        && (RV[1].PESODINSX < RV[1].FRENOSX || RV[1].PESODINDX < RV[1].FRENODX))
        invalida(QStringLiteral("Frenata brusca, dati non sufficienti."));

    // Side-by-side runs count as whole-vehicle runs here; they differ below only in the number of
    // wheels required.
    const bool interoVeicolo = !p.MONOASSE && !p.GRUPPOASSI && !p.RUOTAPERUOTA;
    // The whole vehicle's service run: axle 1 and the second axle's record, on the
    // multi-plate truck bench every axle's service record (the plates recorded them all).
    std::vector<int> campo = ruoli.servizio;
    // A parking run is checked on the record of the braked axle alone. With FRENOSTAZ "12" the
    // first test wins and only record 1 is counted; with neither digit the service records stay in
    // use.
    if (staz && !p.LATOPERLATO) {
        if (v.FRENOSTAZ.contains(QLatin1Char('1')))
            campo = {1};
        else if (v.FRENOSTAZ.contains(QLatin1Char('2')))
            campo = {2};
    }
    // The wheels required: at most those of the records counted. A vehicle with more wheels
    // than its counted records hold (a truck of four axles, NRUOTE 8) was counted on the
    // wheels of one or two axles and never reached its number: every service run read
    // "Peso statico non rilevato", and so did a parking run on axle 1 or 2. Mends that
    // plainly wrong result.
    const int ruoteRichieste = std::min<int>(!staz && !p.LATOPERLATO ? v.NRUOTE : v.NRUOTE / 2,
                                             2 * static_cast<int>(campo.size()));
    // Axle-group runs skip the static weight check altogether.
    if (r.PROVAVALIDA && !p.GRUPPOASSI) {
        bool ok = true;
        if (interoVeicolo) {
            int conteggio = 0;
            // Each comparison adds 1 or 0, so this counts the wheels with a static weight above
            // 50; exactly 50 does not count in this mode, unlike the two modes below.
            for (int k : campo)
                conteggio += (RV[k].PESOSX > 50) + (RV[k].PESODX > 50);
            ok = conteggio >= ruoteRichieste;
        } else if (p.MONOASSE && !p.RUOTAPERUOTA) {
            const TRISULTATIASSE& x = RV[ktot];
            pesoStaticoLog(ctx, x, QStringLiteral("N\u00b0 Ruote Veicolo: ") + n(v.NRUOTE));
            // The whole "or" is the condition of the choice: two-wheelers and the single-wheel
            // axle of a three-wheeler need weight on either side, any other axle on both.
            ok = v.NRUOTE == 2 || (v.NRUOTE == 3 && e.NUMRUOTE == 1) ? (x.PESOSX >= 50 || x.PESODX >= 50)
                                                                     : (x.PESOSX >= 50 && x.PESODX >= 50);
        } else if (p.RUOTAPERUOTA) {
            const TRISULTATIASSE& x = RV[entrata];
            pesoStaticoLog(ctx, x, QStringLiteral("MODALITA' RUOTAPERRUOTA"));
            // One side is enough because a wheel-by-wheel run loads one wheel at a time.
            ok = x.PESOSX >= 50 || x.PESODX >= 50;
        }
        if (!ok)
            invalida(QStringLiteral("Peso statico non rilevato"));
    }

    if (r.PROVAVALIDA) {
        if (interoVeicolo) {
            // Weight on the left in every service record means the left side has to brake; a side
            // without weight is not asked for a force.
            const auto tutti = [&](auto lato) {
                return std::all_of(ruoli.servizio.cbegin(), ruoli.servizio.cend(), [&](int k) { return lato(RV[k]) > 50; });
            };
            const auto uno = [&](auto lato) {
                return std::any_of(ruoli.servizio.cbegin(), ruoli.servizio.cend(), [&](int k) { return lato(RV[k]) > 50; });
            };
            const auto pesoSx = [](const TRISULTATIASSE& x) { return x.PESOSX; };
            const auto pesoDx = [](const TRISULTATIASSE& x) { return x.PESODX; };
            bool sx = tutti(pesoSx);
            // With 2 or 4 wheels the right side must be loaded in every record. With other counts
            // one loaded record is enough, since a three-wheeler has an axle with no right wheel.
            // A motorcycle weighing on the left only gives sx true and dx false.
            bool dx = v.NRUOTE == 2 || v.NRUOTE == 4 ? tutti(pesoDx) : uno(pesoDx);
            // A parking run on one axle looks at that axle's own weights, so an unloaded wheel
            // elsewhere does not switch a side off.
            if (staz && !p.LATOPERLATO && campo.size() == 1) {
                sx = RV[campo[0]].PESOSX > 50;
                dx = RV[campo[0]].PESODX > 50;
            }
            int conteggio = 0;
            for (int k : campo) {
                // The sentence is put together before translation, so the translator must know
                // each complete form, for example "Freno Anteriore SX non rilevato". Any record
                // other than 1 is called rear.
                const QString dove = v.NRUOTE == 3 ? QString() : k == 1 ? QStringLiteral("Anteriore ") : QStringLiteral("Posteriore ");
                if (sx) {
                    if (RV[k].FRENOSX >= 50)
                        ++conteggio;
                    else
                        r.fuoriLimite << tr(t, QStringLiteral("Freno ") + dove + QStringLiteral("SX non rilevato"));
                }
                if (dx) {
                    if (RV[k].FRENODX >= 50)
                        ++conteggio;
                    else
                        r.fuoriLimite << tr(t, QStringLiteral("Freno ") + dove + QStringLiteral("DX non rilevato"));
                }
            }
            // The count decides, not the list of messages: a three-wheeler's service run is
            // regular with 3 of its 4 sides braking, even though the wheel-less side has added a
            // line.
            r.PROVAREGOLARE = conteggio >= ruoteRichieste;
        } else if (p.RUOTAPERUOTA || (p.MONOASSE && !p.GRUPPOASSI)) {
            // With only one axle or wheel to look at, each loaded side must brake with at least
            // 50, and a single message makes the run irregular. Axle-group runs enter neither
            // branch and stay regular at this point.
            const TRISULTATIASSE& x = RV[p.RUOTAPERUOTA ? entrata : ktot];
            if (x.PESODX > 50 && x.FRENODX < 50)
                r.fuoriLimite << tr(t, QStringLiteral("Freno DX non rilevato"));
            if (x.PESOSX > 50 && x.FRENOSX < 50)
                r.fuoriLimite << tr(t, QStringLiteral("Freno SX non rilevato"));
            r.PROVAREGOLARE = r.fuoriLimite.isEmpty();
        }
    }

    // ---- verdicts of a valid, regular run that ends its step ----
    bool soppressa = false;
    // Thresholds are compared only if the run has passed everything above; otherwise the cells
    // stay without a colour and the earlier reason is the one reported.
    if (r.PROVAVALIDA && r.PROVAREGOLARE && ultimo) {
        // Colours the cell and, on failure, records the line. The checks do not stop at the first
        // failure, so the message lists every value that is out of range.
        auto prova = [&](TCELLA& c, bool superato, const QString& linea) {
            giudica(c, superato);
            if (!superato) {
                r.PROVAREGOLARE = false;
                r.fuoriLimite << linea;
            }
        };
        if (!staz) {
            // Reaching the threshold exactly is enough: 50 against 50 passes.
            prova(r.EFFSERV, p.EFFTOTSERVIZIO >= p.SOGLIAEFFSERVIZIO,
                  riga(t, QStringLiteral("Eff. Freno Servizio: "), n(p.EFFTOTSERVIZIO), n(p.SOGLIAEFFSERVIZIO)));
            if (r.EFFSOCC.visibile) {
                if (autoCat) {
                    // In single-axle mode a car's secondary efficiency is judged only when axle 2
                    // is under test.
                    if (!(p.MONOASSE && asse != 2))
                        prova(r.EFFSOCC, p.EFFTOTSOCCORSO >= p.SOGLIAEFFSOCCORSO,
                              riga(t, QStringLiteral("Eff. Freno Soccorso: "), formatireferto::unDecimaleSenzaZero(p.EFFTOTSOCCORSO),
                                   formatireferto::unDecimaleSenzaZero(p.SOGLIAEFFSOCCORSO)));
                } else {
                    const bool ok = p.EFFASSEPOSTERIORE >= p.SOGLIAASSEPOSTERIORE;
                    // The colour is set for every category, but only motorcycles add a line to the
                    // message; others become irregular without one.
                    giudica(r.EFFSOCC, ok);
                    if (!ok && motoCat)
                        prova(r.EFFSOCC, false, riga(t, QStringLiteral("Eff. Asse Posteriore: "), n(p.EFFASSEPOSTERIORE),
                                                     n(p.SOGLIAASSEPOSTERIORE)));
                    else if (!ok)
                        r.PROVAREGOLARE = false;
                }
            }
            // Whole-vehicle and wheel-by-wheel runs use the separate front and rear cells.
            // Single-axle and axle-group runs use one cell for the run just made, so the panel is
            // relabelled in the other branch.
            if (!p.MONOASSE && !p.GRUPPOASSI) {
                if (!r.DISSANT.testo.isEmpty())
                    prova(r.DISSANT, RV[1].FRENODISS <= p.SOGLIADISSSERVIZIO,
                          riga(t, QStringLiteral("Dissimetria. Ant.: "), n(RV[1].FRENODISS), n(p.SOGLIADISSSERVIZIO)));
                if (!r.DISSPOS.testo.isEmpty())
                    prova(r.DISSPOS, RV[ruoli.secondoAsse].FRENODISS <= p.SOGLIADISSSERVIZIO,
                          riga(t, QStringLiteral("Dissimetria Pos.: "), n(RV[ruoli.secondoAsse].FRENODISS),
                               n(p.SOGLIADISSSERVIZIO)));
            } else {
                didascalia(r.LABEFFSERV, t, QStringLiteral("Eff. Freno Servizio"));
                didascalia(r.TITOLO_RIEPILOGO, t, QStringLiteral("Esito Completo"));
                const bool diss = v.NRUOTE > 3 || (v.NRUOTE == 3 && e.NUMRUOTE == 2);
                didascalia(r.LABDISSANT, t, QStringLiteral("Dissimetria :"), diss);
                mostra(r.DISSANT, diss);
                const bool socc = entrata == 2 && (autoCat || (motoCat && dal2012(v)));
                if (socc)
                    didascalia(r.LABEFFSOCC, t, autoCat ? QStringLiteral("Eff. Freno Soccorso") : QStringLiteral("Eff. Asse Posteriore"));
                mostra(r.LABEFFSOCC, socc);
                mostra(r.EFFSOCC, socc);
                const bool testo = v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA != asse && !l4e(v));
                // The value comes from the record of this run, and the text is empty when the axle
                // has a single wheel, which also skips the verdict below.
                r.DISSANT.testo = testo ? n(RV[ruoli.corsa].FRENODISS) : QString();
                if (!r.DISSANT.testo.isEmpty())
                    prova(r.DISSANT, RV[ruoli.corsa].FRENODISS <= p.SOGLIADISSSERVIZIO,
                          riga(t, QStringLiteral("Dissimetria : "), n(RV[ruoli.corsa].FRENODISS), n(p.SOGLIADISSSERVIZIO)));
            }
        } else {
            const bool soccStaz = v.FRENOSOCCORSO == QLatin1String("STAZIONAMENTO");
            if (r.EFFSERV.visibile && (!p.MONOASSE || asse == 2)) {
                // A parking brake that is also the secondary brake must reach both thresholds.
                // With thresholds of 16 and 25, an efficiency of 20 meets the first but fails, and
                // the line reports 25.
                const bool ok = p.EFFTOTSTAZIONAMENTO >= p.SOGLIAEFFFRENOSTAZ
                                && (!soccStaz || p.EFFTOTSTAZIONAMENTO >= p.SOGLIAEFFSOCCORSO);
                prova(r.EFFSERV, ok,
                      soccStaz ? riga(t, QStringLiteral("Eff. Freno Staz./Soccorso : "), n(p.EFFTOTSTAZIONAMENTO),
                                      formatireferto::unDecimaleSenzaZero(p.SOGLIAEFFSOCCORSO))
                               : riga(t, QStringLiteral("Eff. Freno Stazionamento : "), n(p.EFFTOTSTAZIONAMENTO),
                                      n(p.SOGLIAEFFFRENOSTAZ)));
            } else {
                // In single-axle mode the parking efficiency waits for axle 2, so no colour is
                // given before that.
                r.EFFSERV.giudizio = TGIUDIZIO::NonGiudicato;
            }
            if (autoCat && v.AUTORIZZATOALTRAINO && r.EFFSOCC.visibile)
                prova(r.EFFSOCC, p.EFFTOTSTAZIONAMENTOCOMB >= p.SOGLIAEFFFRENOSTAZCOMB,
                      riga(t, QStringLiteral("Eff. Freno Staz.Comb.: "), formatireferto::unDecimaleSenzaZero(p.EFFTOTSTAZIONAMENTOCOMB),
                           formatireferto::unDecimaleSenzaZero(p.SOGLIAEFFFRENOSTAZCOMB)));
            if (!r.DISSANT.testo.isEmpty()) {
                // Must pick the same record as the panel did, so that the number judged is the
                // number shown.
                const int d = p.MONOASSE ? RV[ktot].FRENODISS : RV[ruoli.stazionamento].FRENODISS;
                prova(r.DISSANT, d <= p.SOGLIADISSFRENOSTAZ,
                      riga(t, QStringLiteral("Dissimetria Staz.: "), n(d), n(p.SOGLIADISSFRENOSTAZ)));
            }
        }
        // The command force is not judged on the truck bench, nor for an electric parking brake,
        // which nobody presses or pulls.
        if (!bancoCarro && !(staz && v.AZIONAMENTOFRENOSTAZ == QLatin1String("ELETTRICO"))) {
            const bool ped2 = staz || v.FRENOSERVIZIO != QLatin1String("PEDALE");
            if (comandoBasso(r.PED1PARZIALE) || (ped2 && comandoBasso(r.PED2PARZIALE))) {
                r.PROVAREGOLARE = false;
                // Marks an irregular run whose cause is the low command force; the outcome below
                // then shows no list of limits.
                soppressa = true;
            }
        }
    }

    // ---- outcome ----
    if (!r.PROVAVALIDA) {
        // An invalid run is also irregular. Its reason moves from the hidden message cell to the
        // second start text, so the message cell must not be emptied before the copy.
        r.PROVAREGOLARE = false;
        r.MESSVELOCITA.visibile = false;
        r.avvioTesto1 = tr(t, QStringLiteral("Frenata non valida"));
        r.avvioTesto2 = r.MESSVELOCITA.testo;
    } else if (!r.PROVAREGOLARE && !soppressa && !r.fuoriLimite.isEmpty()) {
        // One line per failed check; a regular run leaves the cell hidden even if lines were
        // collected.
        r.MESSVELOCITA.testo = r.fuoriLimite.join(QLatin1Char('\n'));
        r.MESSVELOCITA.visibile = true;
    } else if (soppressa) {
        // The red command force cell is the only sign given here: the collected lines are dropped
        // and the message cell stays hidden.
        r.fuoriLimite.clear();
    }
    // Kept last because several branches, the speed check included, still change the label's
    // visibility; the value simply follows it.
    r.VELOCITA.visibile = r.LABVELOCITA.visibile;
}

namespace {

// The running outcome can only go from true to false: one failure is kept whatever passes
// afterwards, while each cell still gets its own colour.
void verdettoCella(TCELLA& c, bool superato, const TTRADUCI& t, bool& esito)
{
    c.testo = tr(t, superato ? QStringLiteral("Regolare") : QStringLiteral("Irregolare"));
    c.visibile = true;
    giudica(c, superato);
    esito = esito && superato;
}

void esitoFinale(TCELLA& c, bool esito, const TTRADUCI& t)
{
    c.testo = tr(t, esito ? QStringLiteral("TEST POSITIVO") : QStringLiteral("TEST NEGATIVO"));
    c.visibile = true;
    giudica(c, esito);
}

// Like verdettoCella but with the value as text. The same comparison is often passed to both,
// which does not alter the combined outcome.
void valoreGiudicato(TCELLA& c, const QString& testo, bool superato, bool& esito)
{
    c.testo = testo;
    c.visibile = true;
    giudica(c, superato);
    esito = esito && superato;
}

} // namespace

// The records are changed on the way: sides without a wheel are emptied after the total has been
// taken and before the table and the arrows read them. Imbalance texts written by the table rows
// later decide which imbalances are judged. A low command force turns its cell red but does not
// enter the final outcome.
TRIEPILOGOFINALE riepilogoFinalePiastre(TRISULTATIASSETOTALE& RV, const TPROGRAMMA& p, int TIPOPEDOMETRO,
                                        const TTRADUCI& t)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    auto n = [](long long x) { return QString::number(x); };
    TRIEPILOGOFINALE r;
    r.compilato = true;
    const TRUOLIRECORD ruoli = ruoliRiepilogo(p);
    const int q = ruoli.secondoAsse, s = ruoli.stazionamento;
    const bool motoCat = v.CATEGORIA == QLatin1String("MOTO"), autoCat = v.CATEGORIA == QLatin1String("AUTO");
    if (v.NRUOTE == 4 && autoCat)
        r.immagineVeicolo = QStringLiteral("AUTOALTO.BMP");
    else if (v.NRUOTE == 3)
        r.immagineVeicolo = QStringLiteral("APEALTO.BMP");
    else if (v.NRUOTE == 2 && motoCat)
        r.immagineVeicolo = QStringLiteral("MOTOALTO.BMP");
    else if (v.NRUOTE == 4 && motoCat)
        r.immagineVeicolo = QStringLiteral("QUADALTO.BMP");

    TRISULTATIASSE& a = RV[1];
    TRISULTATIASSE& b = RV[q];
    // The total mass: the four dynamic loads as the records hold them before a side without
    // a wheel is emptied.
    const long long totale = static_cast<long long>(a.PESODINSX) + a.PESODINDX + b.PESODINSX + b.PESODINDX;

    // Sides without a wheel, zeroed in the records first so the table shows what is kept;
    // their cells are emptied (row 1 and row 2, left and right).
    std::array<std::array<bool, 2>, 2> vuoto{};
    // A side is emptied only when the other one carries more than 100 in both records. With 900
    // and 800 on the right the left side goes; if neither side is loaded in both, nothing is
    // removed.
    if (v.NRUOTE == 2) {
        if (a.PESODINDX > 100 && b.PESODINDX > 100) {
            azzeraSinistra(a);
            azzeraSinistra(b);
            vuoto[0][0] = vuoto[1][0] = true;
        } else if (a.PESODINSX > 100 && b.PESODINSX > 100) {
            azzeraDestra(a);
            azzeraDestra(b);
            vuoto[0][1] = vuoto[1][1] = true;
        }
    } else if (v.NRUOTE == 3) {
        // Each axle is looked at on its own, since a three-wheeler's missing side concerns one
        // axle only.
        for (std::size_t i = 0; i < 2; ++i) {
            TRISULTATIASSE& x = i == 0 ? a : b;
            if (x.PESODINSX <= 100) {
                azzeraSinistra(x);
                vuoto[i][0] = true;
            } else if (x.PESODINDX <= 100) {
                azzeraDestra(x);
                vuoto[i][1] = true;
            }
        }
    }
    const bool l4 = l4e(v);
    // Each wheel's load: the left one's column and the right one's.
    r.colonnaPesoDestro = true;
    // Fills one axle's row. singola is the axle on which the single wheel must be for this row to
    // have two: row 1 passes 2, row 2 passes 1. This name hides the file-level riga inside the
    // function.
    auto riga = [&](const TRISULTATIASSE& x, int singola, const std::array<bool, 2>& vuota, TCELLA& peso, TCELLA& freno,
                    TCELLA& eff, TCELLA& diss, TCELLA& pesoDx, TCELLA& frenoDx, TCELLA& effDx) {
        peso.testo = n(x.PESODINSX);
        freno.testo = n(x.FRENOSX);
        eff.testo = n(x.EFFSX);
        if (v.NRUOTE > 3 || (v.NRUOTE == 3 && v.ASSERUOTASINGOLA == singola && !l4)) {
            pesoDx.testo = n(x.PESODINDX);
            frenoDx.testo = n(x.FRENODX);
            effDx.testo = n(x.EFFDX);
            diss.testo = n(x.FRENODISS);
        } else if (v.NRUOTE == 2 && x.PESODINDX > 100) {
            // A two-wheeler gets right-hand values only if that side is loaded, and no imbalance.
            pesoDx.testo = n(x.PESODINDX);
            frenoDx.testo = n(x.FRENODX);
            effDx.testo = n(x.EFFDX);
            diss.testo.clear();
        } else if (v.NRUOTE != 2) {
            for (TCELLA* c : {&pesoDx, &frenoDx, &effDx, &diss})
                c->testo.clear();
        }
        // Emptied after filling, otherwise the zeroed side would be printed as 0 instead of left
        // blank.
        if (vuota[0])
            for (TCELLA* c : {&peso, &freno, &eff})
                c->testo.clear();
        if (vuota[1])
            for (TCELLA* c : {&pesoDx, &frenoDx, &effDx})
                c->testo.clear();
    };
    riga(a, 2, vuoto[0], r.PESO_SX1, r.FRENO_SX1, r.EFF_SX1, r.FRENO_DISS1, r.PESO_DX1, r.FRENO_DX1, r.EFF_DX1);
    riga(b, 1, vuoto[1], r.PESO_SX2, r.FRENO_SX2, r.EFF_SX2, r.FRENO_DISS2, r.PESO_DX2, r.FRENO_DX2, r.EFF_DX2);
    // Leaves no imbalance where an axle has one wheel, so the verdicts further down skip it.
    if (v.NRUOTE == 2) {
        r.FRENO_DISS1.testo.clear();
        r.FRENO_DISS2.testo.clear();
    } else if (v.NRUOTE == 3) {
        (v.ASSERUOTASINGOLA == 1 ? r.FRENO_DISS1 : r.FRENO_DISS2).testo.clear();
    }

    // Command forces.
    const bool pedale = v.FRENOSERVIZIO == QLatin1String("PEDALE");
    const bool ic = v.IMPIANTOFRENOMOTO == QLatin1String("IC"), cc = v.IMPIANTOFRENOMOTO == QLatin1String("CC");
    // This choice gives the general labels; the motorcycle branches after it overwrite them, so
    // the order has to be kept.
    if (autoCat || pedale) {
        r.TipoPed1.testo = tr(t, QStringLiteral("PEDALE"));
        r.PED1.testo = n(a.PED1);
    } else {
        r.TipoPed1.testo = tr(t, QStringLiteral("LEVA"));
        r.PED1.testo = n(TIPOPEDOMETRO == 2 ? a.PED1 : a.PED2);
    }
    if (motoCat && !ic && !cc) {
        r.TipoPed1.testo = tr(t, QStringLiteral("Leva 1"));
        r.PED1.testo = n(a.PED1);
    } else if (motoCat) {
        r.TipoPed1.testo = tr(t, v.FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2") ? QStringLiteral("Leva 1/Leva 2")
                                                                                 : QStringLiteral("Leva 1/Pedale"));
        // With "IC" and "CC" brakes both forces act on the first axle's record and are shown as a
        // pair, such as "120/85".
        r.PED1.testo = n(a.PED1) + QLatin1Char('/') + n(a.PED2);
    }
    // The second force matters for the colour only with "IC" or "CC", the types for which it is
    // shown here.
    r.PED1.giudizio = a.PED1 <= 10 || (a.PED2 <= 10 && (ic || cc)) ? TGIUDIZIO::NonSuperato : TGIUDIZIO::NonGiudicato;
    if (autoCat || pedale) {
        r.TipoPed2.testo = tr(t, QStringLiteral("Pedale"));
        r.PED2.testo = n(b.PED1);
    } else if (v.FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1") || v.FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2")) {
        const bool lp = v.FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1");
        r.TipoPed2.testo = tr(t, cc ? (lp ? QStringLiteral("Pedale/Leva 1") : QStringLiteral("Leva 2/Leva 1"))
                                    : (lp ? QStringLiteral("Pedale") : QStringLiteral("Leva 2")));
        // For "CC" the order of the two numbers matches the label: the pedal or second lever
        // first, lever 1 after it.
        r.PED2.testo = cc ? n(b.PED2) + QLatin1Char('/') + n(b.PED1) : n(b.PED2);
    }
    // Follows the force shown: motorcycles without a single pedal use PED2, and PED1 as well for
    // "CC"; everything else uses PED1.
    const bool ped2Rosso = motoCat && !pedale ? (b.PED2 <= 10 || (b.PED1 <= 10 && cc)) : b.PED1 <= 10;
    r.PED2.giudizio = ped2Rosso ? TGIUDIZIO::NonSuperato : TGIUDIZIO::NonGiudicato;

    r.PESOTOTALEN.testo = n(totale);
    // Newtons divided by 9.81 and rounded to the nearest: 9810 gives 1000.
    r.PESOTOTALEKG.testo = n(std::llround(double(totale) / 9.81));

    // Parking panels.
    r.PANELSTAZ = p.STAZIONAMENTO;
    if (p.STAZIONAMENTO) {
        auto stazRiga = [&](const TRISULTATIASSE& x, TCELLA& f, TCELLA& e, TCELLA& fd, TCELLA& ed, TCELLA& d) {
            f.testo = n(x.FRENOSX);
            e.testo = n(x.EFFSX);
            // A three-wheeler has right-hand parking values unless the single-wheel axle is among
            // the braked ones: single wheel on axle 1 and FRENOSTAZ "2" shows both sides,
            // FRENOSTAZ "1" only the left.
            const bool destro = v.NRUOTE > 3 || (v.NRUOTE == 3 && !v.FRENOSTAZ.contains(QString::number(v.ASSERUOTASINGOLA)));
            fd.testo = destro ? n(x.FRENODX) : QString();
            ed.testo = destro ? n(x.EFFDX) : QString();
            d.testo = destro ? n(x.FRENODISS) : QString();
        };
        stazRiga(RV[s], r.FRENO_SXSTAZ, r.EFF_SXSTAZ, r.FRENO_DXSTAZ, r.EFF_DXSTAZ, r.FRENO_DISSSTAZ);
        if (v.FRENOSTAZ.size() > 1)
            stazRiga(RV[4], r.FRENO_SXSTAZ2, r.EFF_SXSTAZ2, r.FRENO_DXSTAZ2, r.EFF_DXSTAZ2, r.FRENO_DISSSTAZ2);
        r.TipoPedStaz.testo = tr(t, v.AZIONAMENTOFRENOSTAZ == QLatin1String("PEDALE") ? QStringLiteral("PEDALE")
                                                                                 : QStringLiteral("MANO"));
        // Same channel choice as in the step summary, so both show the same parking command force.
        const int pedStaz = TIPOPEDOMETRO == 2 ? RV[s].PED2 : RV[s].PED1;
        r.PEDSTAZ.testo = n(pedStaz);
        r.PEDSTAZ.giudizio = pedStaz <= 10 ? TGIUDIZIO::NonSuperato : TGIUDIZIO::NonGiudicato;
        r.TipoPedStaz.visibile = r.PEDSTAZ.visibile = true;
        r.LABSTAZ.testo = tr(t, QStringLiteral("ASSE STAZ ")) + v.FRENOSTAZ.left(1);
        r.LbStaticText26.testo = v.FRENOSTAZ.size() > 1 ? n(v.FRENOSTAZ.size()) : QString();
    }

    // Arrows.
    if (v.NRUOTE == 4) {
        // Sums both axles in 64 bits, then marks the side that brakes more; equal sums set neither
        // arrow.
        const long long sx = static_cast<long long>(a.FRENOSX) + b.FRENOSX, dx = static_cast<long long>(a.FRENODX) + b.FRENODX;
        r.FRECCIASX = dx < sx;
        r.FRECCIADX = sx < dx;
    } else if (v.NRUOTE == 3) {
        // Only the axle with two wheels is compared, as the single wheel has no opposite one.
        const TRISULTATIASSE& x = v.ASSERUOTASINGOLA == 1 ? b : a;
        r.FRECCIASX = x.FRENODX < x.FRENOSX;
        r.FRECCIADX = x.FRENOSX < x.FRENODX;
    }

    // Totals and verdicts.
    bool esito = true;
    valoreGiudicato(r.EFFTOTALESERVIZIO, n(p.EFFTOTSERVIZIO), p.EFFTOTSERVIZIO >= p.SOGLIAEFFSERVIZIO, esito);
    verdettoCella(r.ESITOEFFSERVIZIO, p.EFFTOTSERVIZIO >= p.SOGLIAEFFSERVIZIO, t, esito);
    // An empty text means the imbalance does not apply, so the value passed with it is ignored.
    // This is why record 4 can be handed over even when there is no second parking axle.
    auto diss = [&](TCELLA& c, int valore, int soglia) {
        if (!c.testo.isEmpty())
            valoreGiudicato(c, c.testo, valore <= soglia, esito);
    };
    diss(r.FRENO_DISS1, a.FRENODISS, p.SOGLIADISSSERVIZIO);
    diss(r.FRENO_DISS2, b.FRENODISS, p.SOGLIADISSSERVIZIO);
    diss(r.FRENO_DISSSTAZ, RV[s].FRENODISS, p.SOGLIADISSFRENOSTAZ);
    diss(r.FRENO_DISSSTAZ2, RV[4].FRENODISS, p.SOGLIADISSFRENOSTAZ);
    // Hidden first; the branches that judge a value make its cells visible again.
    r.LABEFFTOTALESOCCORSO.visibile = r.EFFTOTALESOCCORSO.visibile = r.ESITOEFFSOCCORSO.visibile = false;
    if (v.NRUOTE == 4 && autoCat && v.FRENOSOCCORSO != QLatin1String("NESSUNO")) {
        didascalia(r.LABEFFTOTALESOCCORSO, t, QStringLiteral("Eff. Freno Soccorso"));
        valoreGiudicato(r.EFFTOTALESOCCORSO, formatireferto::unDecimale(p.EFFTOTSOCCORSO),
                        p.EFFTOTSOCCORSO >= p.SOGLIAEFFSOCCORSO, esito);
        verdettoCella(r.ESITOEFFSOCCORSO, p.EFFTOTSOCCORSO >= p.SOGLIAEFFSOCCORSO, t, esito);
    } else if (motoCat && dal2012(v)) {
        didascalia(r.LABEFFTOTALESOCCORSO, t, QStringLiteral("Eff. Asse Posteriore"));
        valoreGiudicato(r.EFFTOTALESOCCORSO, n(p.EFFASSEPOSTERIORE), p.EFFASSEPOSTERIORE >= p.SOGLIAASSEPOSTERIORE, esito);
        verdettoCella(r.ESITOEFFSOCCORSO, p.EFFASSEPOSTERIORE >= p.SOGLIAASSEPOSTERIORE, t, esito);
    }
    r.EFFTOTALESTAZ.visibile = r.ESITOEFFSTAZ.visibile = r.EFFTOTALESTAZCOMB.visibile = r.ESITOEFFSTAZCOMB.visibile = false;
    // A parking efficiency takes part in the outcome only if the parking test belongs to this
    // programme.
    if (p.STAZIONAMENTO) {
        valoreGiudicato(r.EFFTOTALESTAZ, n(p.EFFTOTSTAZIONAMENTO), p.EFFTOTSTAZIONAMENTO >= p.SOGLIAEFFFRENOSTAZ, esito);
        verdettoCella(r.ESITOEFFSTAZ, p.EFFTOTSTAZIONAMENTO >= p.SOGLIAEFFFRENOSTAZ, t, esito);
        if (v.AUTORIZZATOALTRAINO) {
            valoreGiudicato(r.EFFTOTALESTAZCOMB, n(p.EFFTOTSTAZIONAMENTOCOMB),
                            p.EFFTOTSTAZIONAMENTOCOMB >= p.SOGLIAEFFFRENOSTAZCOMB, esito);
            verdettoCella(r.ESITOEFFSTAZCOMB, p.EFFTOTSTAZIONAMENTOCOMB >= p.SOGLIAEFFFRENOSTAZCOMB, t, esito);
        }
    }
    r.esito = esito;
    esitoFinale(r.ESITOFINALE, esito, t);
    return r;
}

// Leaves the records as they are. Two counters walk in parallel, one over axles and one over
// records, and rows show loads and forces in daN while the limits are compared with the records'
// own values.
TRIEPILOGOFINALE riepilogoFinalePiastreAutocarro(const TRISULTATIASSETOTALE& RV, const TPROGRAMMA& p, const TTRADUCI& t)
{
    const VEICOLO& v = p.VEICOLOINESAME;
    auto n = [](long long x) { return QString::number(x); };
    TRIEPILOGOFINALE r;
    r.compilato = true;
    r.autocarro = true;
    // Decides whether rows show the brake pressure or the pedal force; the other column gets a
    // dash.
    const bool pressioni = v.IMPIANTOFRENOSERVIZIO != QLatin1String("IDRAULICO") && p.FLAG_FORZE_ESTRAPOLATE;
    const bool estrapolate = estrapolateDisponibili(p, RV);
    bool esito = true;
    long long totale = 0;
    auto riempi = [&](TRIGAAUTOCARRO& g, const TRISULTATIASSE& x) {
        g.massaSx.testo = n(daN(x.PESODINSX));
        g.massaDx.testo = n(daN(x.PESODINDX));
        // Adds the two converted sides, so the total agrees with the numbers beside it: 1259 and
        // 1259 show 125, 125 and 250, not 251.
        g.massaTot.testo = n(daN(x.PESODINSX) + daN(x.PESODINDX));
        g.frenoSx.testo = n(daN(x.FRENOSX));
        g.frenoDx.testo = n(daN(x.FRENODX));
        g.diss.testo = n(x.FRENODISS);
        g.effSx.testo = n(x.EFFSX);
        g.effDx.testo = n(x.EFFDX);
        g.ped.testo = pressioni ? QStringLiteral("-") : n(x.PED1);
        g.press.testo = pressioni ? n(std::llround(x.PRESSIONEMASSIMA)) : QStringLiteral("-");
        // A plate bench measures no rolling resistance.
        g.rrSX.visibile = g.rrDX.visibile = false;
    };
    int k = 1;
    // Stops at the vehicle's axles, the table's rows or record 10, whichever comes first. With a
    // parking place after axle 1, record 1 is axle 1, record 2 its parking run and record 3 axle
    // 2.
    for (int a = 1; a <= v.NUMASSI && a <= MAXASSIRIEPILOGO && k <= 10; ++a) {
        TRIGAAUTOCARRO g;
        g.asse = a;
        g.passo = k;
        g.lblAsse.testo = n(a);
        const TRISULTATIASSE& x = RV[k];
        riempi(g, x);
        // The total is built from the static weights, whereas the rows show the dynamic loads, so
        // the two need not add up.
        totale += static_cast<long long>(x.PESOSX) + x.PESODX;
        giudica(g.diss, x.FRENODISS <= p.SOGLIADISSSERVIZIO);
        esito = esito && x.FRENODISS <= p.SOGLIADISSSERVIZIO;
        r.righe.push_back(g);
        ++k;
        // The next record is this axle's parking record only where the layout keeps its
        // place; without one the next record is the next axle's (shown and judged). Where
        // the layout keeps it, it is skipped also without the parking test (its row is then
        // not shown). Mends a plainly wrong result: counted as an axle, that place (empty,
        // or the axle groups' parking run) was shown and judged as the next axle, each later
        // axle moved a row down, and the walk showed one axle more than the vehicle has.
        if (stazionamentoDopoServizio(p, a)) {
            // k has already moved past the service record and may now be 11, hence the second
            // bound check. Only parking rows that are shown count towards the outcome.
            if (p.STAZIONAMENTO && k <= 10 && r.righeStaz.size() < MAXASSISTAZRIEPILOGO) {
                TRIGAAUTOCARRO s;
                s.asse = a;
                s.passo = k;
                s.stazionamento = true;
                s.lblAsse.testo = tr(t, QStringLiteral("ASSE STAZ ")) + n(a);
                riempi(s, RV[k]);
                giudica(s.diss, RV[k].FRENODISS <= p.SOGLIADISSFRENOSTAZ);
                esito = esito && RV[k].FRENODISS <= p.SOGLIADISSFRENOSTAZ;
                r.righeStaz.push_back(s);
            }
            ++k;
        }
    }
    // The sum is divided by ten for this cell and by 9.81 for the next: 98100 gives 9810 and
    // 10000.
    r.massaTotaleN.testo = n(totale / 10);
    r.massaTotaleKg.testo = n(std::llround(double(totale) / 9.81));
    valoreGiudicato(r.EFFTOTALESERVIZIOAUTOCARRO, n(p.EFFTOTSERVIZIO), p.EFFTOTSERVIZIO >= p.SOGLIAEFFSERVIZIO, esito);
    // Hidden beforehand because valoreGiudicato shows a cell as it judges it, so those left over
    // belong to checks that do not apply.
    for (TCELLA* c : {&r.EFFTOTALESERVIZIOESTRAUTOCARRO, &r.EFFTOTALESOCCORSOAUTOCARRO, &r.EFFTOTALESOCCORSOESTRAUTOCARRO,
                      &r.EFFTOTALESTAZAUTOCARRO, &r.EFFTOTALESTAZCOMBAUTOCARRO})
        c->visibile = false;
    // A mixed system's extrapolated value is not a force: not shown, not judged.
    if (estrapolate)
        valoreGiudicato(r.EFFTOTALESERVIZIOESTRAUTOCARRO, n(p.EFFTOTSERVIZIOESTRAPOLATE),
                        p.EFFTOTSERVIZIOESTRAPOLATE >= p.SOGLIAEFFSERVIZIO, esito);
    if (v.FRENOSOCCORSO != QLatin1String("NESSUNO")) {
        valoreGiudicato(r.EFFTOTALESOCCORSOAUTOCARRO, formatireferto::unDecimale(p.EFFTOTSOCCORSO),
                        p.EFFTOTSOCCORSO >= p.SOGLIAEFFSOCCORSO, esito);
        // The extrapolated secondary efficiency must meet the same threshold as the measured one,
        // and either can turn the outcome negative.
        if (estrapolate)
            valoreGiudicato(r.EFFTOTALESOCCORSOESTRAUTOCARRO, formatireferto::unDecimale(p.EFFTOTSOCCORSOESTRAPOLATE),
                            p.EFFTOTSOCCORSOESTRAPOLATE >= p.SOGLIAEFFSOCCORSO, esito);
    }
    if (p.STAZIONAMENTO) {
        valoreGiudicato(r.EFFTOTALESTAZAUTOCARRO, n(p.EFFTOTSTAZIONAMENTO), p.EFFTOTSTAZIONAMENTO >= p.SOGLIAEFFFRENOSTAZ, esito);
        if (v.AUTORIZZATOALTRAINO)
            valoreGiudicato(r.EFFTOTALESTAZCOMBAUTOCARRO, n(p.EFFTOTSTAZIONAMENTOCOMB),
                            p.EFFTOTSTAZIONAMENTOCOMB >= p.SOGLIAEFFFRENOSTAZCOMB, esito);
    }
    // Taken after the last check, since any of the calls above may still have lowered it.
    r.esito = esito;
    esitoFinale(r.ESITOFINALEAUTOCARRO, esito, t);
    return r;
}
