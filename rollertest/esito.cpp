/*
 * Turns the results of a finished test step into show, hide, caption and verdict instructions for
 * the summary labels. CONTROLLO_ESITO first has the efficiencies recomputed into the shared
 * program state, then hands the step's result entry to the service or the parking judge. Both
 * judges fill a fresh record, in which one failed figure makes the whole step fail. Fields they
 * leave unset keep what the panel showed before, so labels of the other kind of step are hidden
 * explicitly. Ovality is judged by a separate call that works on a record already filled.
 */
#include "rollertest/esito.h"

#include "instruments/risultatiasse.h"
#include "rollertest/efficienza.h"
#include "stato/programma.h"

#include <algorithm>

namespace {

// 1 January 2012 as a date number.
constexpr double PRIMO_GENNAIO_2012 = 40909;

QString tr(const TTRADUCI& traduci, const QString& testo)
{
    // Without a translator the key itself is the caption, so callers may pass an empty one.
    return traduci ? traduci(testo) : testo;
}

QString decimale(double x) { return QString::number(x, 'f', 1); }

void mostra(TETICHETTA& e, bool si) { e.visibile = si; }

// Gives a value label its verdict and the summary its result.
void giudica(TRIEPILOGOPASSO& r, TETICHETTA& e, bool superato)
{
    // The summary result only ever goes from true to false here: a later passed figure cannot
    // cancel an earlier failure.
    e.aspetto = superato ? TASPETTO::Superato : TASPETTO::NonSuperato;
    if (!superato)
        r.esito = false;
}

void nonGiudicato(TETICHETTA& e)
{
    // Leaves the step's result alone, and drops a number that may already have been written to the
    // label.
    e.aspetto = TASPETTO::NonGiudicato;
    e.testo = QString();
}

bool leve(const QString& comando)
{
    return comando == QLatin1String("LEVA1_LEVA2") || comando == QLatin1String("LEVA1_PEDALE1");
}

// Judges a service step. R is an entry of RV, not a copy, so the limiting that CALCOLO_PEDOMETRO
// applies to RV further down also changes the command forces read through R.
void passoServizio(TRIEPILOGOPASSO& r, const TPIANOPROVE& piano, const TRISULTATIASSE& R, const TAVANZAMENTO& a,
                   TPROGRAMMA& pr, TRISULTATIASSETOTALE& RV, const TTRADUCI& traduci)
{
    const VEICOLO& v = pr.VEICOLOINESAME;
    // With a declared mass the visibility stays unset rather than false, so the panel keeps its
    // state; text and verdict are still written below.
    if (v.PORTCOMP == 0 || a.efficienzeSempreVisibili) {
        mostra(r.RIEPILOGO_EFFICIENZA, true);
        mostra(r.EFFICIENZA_SERV, true);
    }
    mostra(r.RIEPILOGO_DISSIMMETRIA, true);
    mostra(r.DISSIMMETRIA_ASSE, true);
    r.RIEPILOGO_SOCCORSO.testo = tr(traduci, QStringLiteral("EFFICIENZA SOCCORSO:"));
    // The panel may still show a parking step's figures. The secondary-brake pair is hidden too,
    // and comes back below only when it is judged.
    for (TETICHETTA* e : {&r.RIEPILOGO_SOCCORSO, &r.EFFICIENZA_SOCCORSO, &r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO,
                          &r.EFFICIENZA_STAZ, &r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB, &r.EFFICIENZA_STAZ_COMB,
                          &r.RIEPILOGO_DISSIMMETRIA_STAZ, &r.DISSIMMETRIA_STAZ})
        mostra(*e, false);

    r.EFFICIENZA_SERV.testo = valoreSoglia(pr.EFFTOTSERVIZIO, pr.SOGLIAEFFSERVIZIO);
    // The count excludes the step being judged, hence the + 1. With NUMASSI 2, the first step has
    // 0 + 1 < 2 and shows its running total without a verdict; the second has 1 + 1 >= 2 and is
    // judged on the whole vehicle.
    if (a.NUMASSIESEGUITI + 1 >= v.NUMASSI) {
        giudica(r, r.EFFICIENZA_SERV, pr.EFFTOTSERVIZIO >= pr.SOGLIAEFFSERVIZIO);
        const QString& fs = v.FRENOSOCCORSO;
        // No layout at all is judged as "NESSUNO" in every edition. Mends a plainly wrong result: an empty
        // layout has no secondary efficiency computed, and its line would judge whatever an
        // earlier vehicle left there.
        if (v.NRUOTE == 4 && v.CATEGORIA == QLatin1String("AUTO") && fs != QLatin1String("NESSUNO")
            && fs != QLatin1String("STAZIONAMENTO") && !fs.isEmpty()) {
            r.RIEPILOGO_SOCCORSO.testo = tr(traduci, QStringLiteral("EFFICIENZA SOCCORSO:"));
            mostra(r.RIEPILOGO_SOCCORSO, true);
            mostra(r.EFFICIENZA_SOCCORSO, true);
            r.EFFICIENZA_SOCCORSO.testo = decimale(pr.EFFTOTSOCCORSO) + QLatin1Char('(') + decimale(pr.SOGLIAEFFSOCCORSO)
                                        + QLatin1Char(')');
            giudica(r, r.EFFICIENZA_SOCCORSO, pr.EFFTOTSOCCORSO >= pr.SOGLIAEFFSOCCORSO);
        } else if (v.CATEGORIA == QLatin1String("MOTO") && v.DATAPRIMAIMM >= PRIMO_GENNAIO_2012) {
            // Motorcycles reuse the secondary-brake labels for the rear axle, which is why the
            // usual caption is set again at the start of each service step.
            r.RIEPILOGO_SOCCORSO.testo = tr(traduci, QStringLiteral("EFFICIENZA ASSE POSTERIORE:"));
            mostra(r.RIEPILOGO_SOCCORSO, true);
            mostra(r.EFFICIENZA_SOCCORSO, true);
            r.EFFICIENZA_SOCCORSO.testo = valoreSoglia(pr.EFFASSEPOSTERIORE, pr.SOGLIAASSEPOSTERIORE);
            giudica(r, r.EFFICIENZA_SOCCORSO, pr.EFFASSEPOSTERIORE >= pr.SOGLIAASSEPOSTERIORE);
        }
    }

    // An imbalance needs two wheels. Without a right one, the labels switched on above are hidden
    // again and nothing is judged; a value equal to the threshold passes.
    if (a.latoDX) {
        r.DISSIMMETRIA_ASSE.testo = valoreSoglia(R.FRENODISS, pr.SOGLIADISSSERVIZIO);
        giudica(r, r.DISSIMMETRIA_ASSE, R.FRENODISS <= pr.SOGLIADISSSERVIZIO);
    } else {
        mostra(r.DISSIMMETRIA_ASSE, false);
        mostra(r.RIEPILOGO_DISSIMMETRIA, false);
    }

    if (a.TIPOPEDOMETRO == 0 && !a.giudicaComandiSempre)
        return;
    // Must run before the forces are read through R below, otherwise the labels would show values
    // above the command's threshold.
    CALCOLO_PEDOMETRO(RV, a.elementi ? a.elementi->ultimo : piano.TOTPROVEDAFARE, pr);
    const QString& comando = v.FRENOSERVIZIO;
    for (TETICHETTA* e : {&r.SFORZO1LABEL, &r.SFORZO1, &r.SFORZO2LABEL, &r.SFORZO2})
        mostra(*e, true);
    r.SFORZO1.testo = r.SFORZO2.testo = QStringLiteral("-");
    if (comando == QLatin1String("LEVA1_LEVA2")) {
        r.SFORZO1LABEL.testo = tr(traduci, QStringLiteral("LEVA 1"));
        r.SFORZO2LABEL.testo = tr(traduci, QStringLiteral("LEVA 2"));
    } else if (comando == QLatin1String("LEVA1_PEDALE1")) {
        r.SFORZO1LABEL.testo = tr(traduci, QStringLiteral("LEVA"));
        r.SFORZO2LABEL.testo = tr(traduci, QStringLiteral("PEDALE"));
    } else if (comando == QLatin1String("PEDALE")) {
        r.SFORZO1LABEL.testo = tr(traduci, QStringLiteral("PEDALE"));
        mostra(r.SFORZO2LABEL, false);
        mostra(r.SFORZO2, false);
    }
    const bool auto_ = v.CATEGORIA == QLatin1String("AUTO");
    // Which meter feeds which label depends on the vehicle and the meter type. With PED1 = 120 and
    // PED2 = 80, a lever-braked vehicle that is not a car shows 120 and 80 with type 2, but 80 and
    // 120 with another type. A car shows PED1 in both.
    const int f1 = !auto_ && comando != QLatin1String("PEDALE") && a.TIPOPEDOMETRO != 2 ? R.PED2 : R.PED1;
    const int f2 = a.TIPOPEDOMETRO == 2 && !auto_ ? R.PED2 : R.PED1;
    r.SFORZO1.testo = QString::number(f1);
    r.SFORZO2.testo = QString::number(f2);

    // Which command values are judged: the lever(s) of a two-wheeler by axle and coupling.
    const QString& accoppiamento = v.IMPIANTOFRENOMOTO;
    // By default only the first value is judged, which suits a single pedal. With levers, step 1
    // judges the first value and adds the second for "IC" or "CC"; later steps judge the second
    // and add the first only for "CC".
    bool primo = true, secondo = false;
    if (leve(comando)) {
        if (piano.PROVAINCORSO == 1) {
            secondo = accoppiamento == QLatin1String("IC") || accoppiamento == QLatin1String("CC");
        } else {
            primo = accoppiamento == QLatin1String("CC");
            secondo = true;
        }
    }
    // Only a minimum is checked: 9 fails the step, 10 passes. Too high a force cannot fail here. A
    // value that is not judged loses the number written just above.
    auto comandoGiudicato = [&](TETICHETTA& e, bool giudicato, int valore) {
        if (giudicato)
            giudica(r, e, valore >= 10);
        else
            nonGiudicato(e);
    };
    comandoGiudicato(r.SFORZO1, primo, f1);
    comandoGiudicato(r.SFORZO2, secondo, f2);
}

// Judges a parking step. As in the service judge, R refers into RV and sees the limited command
// forces.
void passoStazionamento(TRIEPILOGOPASSO& r, const TPIANOPROVE& piano, const TRISULTATIASSE& R, const TAVANZAMENTO& a,
                        TPROGRAMMA& pr, TRISULTATIASSETOTALE& RV, const TTRADUCI& traduci)
{
    const VEICOLO& v = pr.VEICOLOINESAME;
    for (TETICHETTA* e : {&r.RIEPILOGO_EFFICIENZA, &r.EFFICIENZA_SERV, &r.RIEPILOGO_DISSIMMETRIA, &r.DISSIMMETRIA_ASSE,
                          &r.RIEPILOGO_SOCCORSO, &r.EFFICIENZA_SOCCORSO})
        mostra(*e, false);
    if (v.PORTCOMP == 0 || a.efficienzeSempreVisibili) {
        mostra(r.EFFICIENZA_STAZ, true);
        mostra(r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO, true);
        if (v.AUTORIZZATOALTRAINO) {
            mostra(r.EFFICIENZA_STAZ_COMB, true);
            mostra(r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO_COMB, true);
        }
    }
    mostra(r.RIEPILOGO_DISSIMMETRIA_STAZ, true);
    mostra(r.DISSIMMETRIA_STAZ, true);

    // FRENOSTAZ holds one element per parking-braked axle, so its size tells how many parking
    // steps to expect. With two, the first step gives 2 <= 1, false, and writes no efficiency; the
    // second gives 2 <= 2 and judges the total.
    if (v.FRENOSTAZ.size() <= a.NUMASSISTAZESEGUITI + 1) {
        if (v.FRENOSOCCORSO != QLatin1String("STAZIONAMENTO")) {
            r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO.testo = tr(traduci, QStringLiteral("EFFICIENZA STAZIONAMENTO:"));
            r.EFFICIENZA_STAZ.testo = valoreSoglia(pr.EFFTOTSTAZIONAMENTO, pr.SOGLIAEFFFRENOSTAZ);
            giudica(r, r.EFFICIENZA_STAZ, pr.EFFTOTSTAZIONAMENTO >= pr.SOGLIAEFFFRENOSTAZ);
        } else {
            // Here the parking brake is also the secondary brake, so one figure must reach both
            // thresholds: 20 against 16 and 25 reads "20(16) / (25.0)" and fails.
            r.RIEPILOGO_EFFICIENZA_STAZIONAMENTO.testo = QStringLiteral("EFFICIENZA STAZ. / SOCCORSO:");
            r.EFFICIENZA_STAZ.testo = valoreSoglia(pr.EFFTOTSTAZIONAMENTO, pr.SOGLIAEFFFRENOSTAZ) + QStringLiteral(" / (")
                                    + decimale(pr.SOGLIAEFFSOCCORSO) + QLatin1Char(')');
            giudica(r, r.EFFICIENZA_STAZ,
                    pr.EFFTOTSTAZIONAMENTO >= pr.SOGLIAEFFFRENOSTAZ && pr.EFFTOTSTAZIONAMENTO >= pr.SOGLIAEFFSOCCORSO);
        }
        // The combination's efficiency is computed only for vehicles authorised to tow; for others
        // the program state could hold an older value.
        if (v.AUTORIZZATOALTRAINO) {
            r.EFFICIENZA_STAZ_COMB.testo = valoreSoglia(pr.EFFTOTSTAZIONAMENTOCOMB, pr.SOGLIAEFFFRENOSTAZCOMB);
            giudica(r, r.EFFICIENZA_STAZ_COMB, pr.EFFTOTSTAZIONAMENTOCOMB >= pr.SOGLIAEFFFRENOSTAZCOMB);
        }
    }

    if (a.latoDX) {
        r.DISSIMMETRIA_STAZ.testo = valoreSoglia(R.FRENODISS, pr.SOGLIADISSFRENOSTAZ);
        giudica(r, r.DISSIMMETRIA_STAZ, R.FRENODISS <= pr.SOGLIADISSFRENOSTAZ);
    } else {
        mostra(r.RIEPILOGO_DISSIMMETRIA_STAZ, false);
        mostra(r.DISSIMMETRIA_STAZ, false);
    }

    if (a.TIPOPEDOMETRO == 0 && !a.giudicaComandiSempre)
        return;
    CALCOLO_PEDOMETRO(RV, a.elementi ? a.elementi->ultimo : piano.TOTPROVEDAFARE, pr);
    // All four are hidden first because a preceding service step may have shown two commands; a
    // parking brake has at most one.
    for (TETICHETTA* e : {&r.SFORZO1LABEL, &r.SFORZO1, &r.SFORZO2LABEL, &r.SFORZO2})
        mostra(*e, false);
    r.SFORZO1.testo = r.SFORZO2.testo = QStringLiteral("-");
    if (v.AZIONAMENTOFRENOSTAZ == QLatin1String("PEDALE") || v.AZIONAMENTOFRENOSTAZ == QLatin1String("MANO")) {
        mostra(r.SFORZO1LABEL, true);
        mostra(r.SFORZO1, true);
        r.SFORZO1LABEL.testo = tr(traduci, v.AZIONAMENTOFRENOSTAZ == QLatin1String("PEDALE") ? QStringLiteral("PEDALE")
                                                                                            : QStringLiteral("LEVA"));
    }
    // Shown for information only: no verdict is given, so the command force cannot fail a parking
    // step.
    r.SFORZO1.testo = QString::number(a.TIPOPEDOMETRO == 2 ? R.PED2 : R.PED1);
}

} // namespace

QString valoreSoglia(int valore, int soglia)
{
    return QString::number(valore) + QLatin1Char('(') + QString::number(soglia) + QLatin1Char(')');
}

TRIEPILOGOPASSO CONTROLLO_ESITO(const TPIANOPROVE& piano, TRISULTATIASSETOTALE& RV, const TAVANZAMENTO& a,
                                TPROGRAMMA& pr, const TTRADUCI& traduci)
{
    TRIEPILOGOPASSO r;
    // The range test comes first so that the plan is not asked for a step outside it. An axle
    // braked in several runs is judged only after its last; until then the returned record has
    // aggiornato false.
    if (piano.PROVAINCORSO < 1 || piano.PROVAINCORSO > MAXPROVEDAFARE
        || piano.passo(piano.PROVAINCORSO).NUMPROVE != piano.PROVAPERASSE)
        return r;
    r.aggiornato = true;
    if (a.elementi)
        CALCOLO_EFFICIENZA(RV, *a.elementi, pr);
    else
        CALCOLO_EFFICIENZA(RV, piano.TOTPROVEPERASSE, pr);
    // An element outside 1 to 10, including the default 0, falls back to the plan step.
    const int elemento = a.elemento >= 1 && a.elemento <= 10 ? a.elemento : piano.PROVAINCORSO;
    const TRISULTATIASSE& R = RV[elemento];
    if (piano.provaCorrente().STAZIONAMENTO)
        passoStazionamento(r, piano, R, a, pr, RV, traduci);
    else
        passoServizio(r, piano, R, a, pr, RV, traduci);
    return r;
}

// Call it after CONTROLLO_ESITO, which returns a new record: this adds its verdicts to the result
// already there.
void giudicaOvalizzazione(TRIEPILOGOPASSO& r, bool ultimoPasso, bool servizio, bool latoDX, int OVALIZZAZIONESX,
                          int OVALIZZAZIONEDX, int SOGLIAOVALIZZAZIONE)
{
    for (TETICHETTA* e : {&r.LB_OVALIZZAZIONE_SX, &r.OVALIZZAZIONE_SX, &r.LB_OVALIZZAZIONE_DX, &r.OVALIZZAZIONE_DX})
        e->visibile = false;
    if (!ultimoPasso || !servizio)
        return;
    for (TETICHETTA* e : {&r.LB_OVALIZZAZIONE_SX, &r.OVALIZZAZIONE_SX, &r.LB_OVALIZZAZIONE_DX, &r.OVALIZZAZIONE_DX})
        e->visibile = true;
    const auto giudica = [&](TETICHETTA& e, int valore) {
        e.testo = QString::number(valore);
        const bool superato = valore <= SOGLIAOVALIZZAZIONE;
        e.aspetto = superato ? TASPETTO::Superato : TASPETTO::NonSuperato;
        // Combined with the earlier result, so a good wheel cannot hide a failure found before.
        r.esito = r.esito && superato;
    };
    giudica(r.OVALIZZAZIONE_SX, OVALIZZAZIONESX);
    if (latoDX)
        giudica(r.OVALIZZAZIONE_DX, OVALIZZAZIONEDX);
}
