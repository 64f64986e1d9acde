/*
 * Turns the vehicle's axle count, parking axles and command codes into numbered steps of a plan
 * the caller owns. SettaggioTESTI first goes through the grounds for refusal, then empties the
 * plan, then walks the axles once, writing a service step and, where the parking text names that
 * axle, a parking step. One running number serves both kinds of step and ends equal to the count
 * computed beforehand. The cursor is set last. The free single-axle plan takes a short path of its
 * own, ahead of those checks.
 */
#include "rollertest/piano.h"

#include "stato/programma.h"

namespace {

QString tr(const TTRADUCI& traduci, const QString& testo)
{
    return traduci ? traduci(testo) : testo;
}

const QString GRADO_ASSE = QString::fromUtf8("° ASSE");

// Wheels on the rollers of axle d and its reference axle (ordinary vehicles only).
void regolaRuote(TPROVEDAFARE& passo, const VEICOLO& v, int d)
{
    passo.ASSERIFERIMENTO = d == 1 ? 1 : 2;
    if (v.NRUOTE == 2)
        passo.NUMRUOTE = 1;
    else if (v.NRUOTE == 3) {
        // With ASSERUOTASINGOLA at 2, axle 1 counts 2 wheels and axle 2 counts 1. With any other
        // value axle 1 counts 1 and axle 2 counts 2.
        const bool singolaDietro = v.ASSERUOTASINGOLA == 2;
        passo.NUMRUOTE = d == 1 ? (singolaDietro ? 2 : 1) : (singolaDietro ? 1 : 2);
    } else
        passo.NUMRUOTE = 2;
}

TCOMANDO comandoStazionamento(const VEICOLO& v, const TTRADUCI& traduci)
{
    // Only the exact text "PEDALE" selects the pedal; an empty or unknown value falls to the
    // lever.
    if (v.AZIONAMENTOFRENOSTAZ == QLatin1String("PEDALE"))
        return {tr(traduci, QStringLiteral("USARE IL PEDALE")), QStringLiteral("PEDALE")};
    return {tr(traduci, QStringLiteral("USARE LA LEVA")), QStringLiteral("LEVA")};
}

// The axles with a parking step, checked against the vehicle: one digit per axle, each an
// axle the vehicle has, none twice. Empty message when the text is sound.
QString controllaFrenoStaz(const VEICOLO& v)
{
    QString visti;
    for (const QChar c : v.FRENOSTAZ) {
        if (!c.isDigit() || c == QLatin1Char('0'))
            return QStringLiteral("ASSI FRENO DI STAZIONAMENTO NON VALIDI: \"%1\"").arg(v.FRENOSTAZ);
        // Each character is a whole axle number: "12" means axles 1 and 2, and on a two-axle
        // vehicle "13" is refused at the 3.
        if (c.digitValue() > v.NUMASSI)
            return QStringLiteral("ASSE FRENO DI STAZIONAMENTO %1 OLTRE IL NUMERO DI ASSI (%2)")
                .arg(c)
                .arg(v.NUMASSI);
        // The caller counts characters as steps, while the axle loop builds at most one parking
        // step per axle: "22" would count two steps and build one.
        if (visti.contains(c))
            return QStringLiteral("ASSE FRENO DI STAZIONAMENTO %1 RIPETUTO").arg(c);
        visti.append(c);
    }
    return {};
}

void svuota(TPIANOPROVE& piano)
{
    // One static blank step is assigned over each entry, index 0 included, so no second large plan
    // is built on the stack.
    static const TPROVEDAFARE vuoto{};
    for (TPROVEDAFARE& passo : piano.provedafare)
        passo = vuoto;
    piano.TOTPROVEDAFARE = piano.TOTPROVEPERASSE = piano.PROVAINCORSO = piano.PROVAPERASSE = 0;
    piano.PROVATOTINCORSO = piano.NUMASSEINCORSO = piano.numeroPassi = 0;
}

bool haStazionamento(const VEICOLO& v, bool stazionamento, int d)
{
    return stazionamento && v.FRENOSTAZ.contains(QString::number(d));
}

} // namespace

TCOMANDO comandoServizio(const QString& FRENOSERVIZIO, const QString& IMPIANTOFRENOMOTO, int d,
                         bool quattroRuoteMotrici, const TTRADUCI& traduci)
{
    // "IC" combines the brakes on axle 1 only, "CC" on each axle. The flag changes the text of the
    // two lever layouts and leaves TIPOCOMANDO alone: LEVA1_PEDALE1 with "CC" on axle 2 asks for
    // right lever and pedal, yet its kind stays PEDALE. Any other service code means the pedal and
    // ignores the flag.
    const bool combinato = (IMPIANTOFRENOMOTO == QLatin1String("IC") && d == 1)
                        || IMPIANTOFRENOMOTO == QLatin1String("CC");
    TCOMANDO c;
    if (FRENOSERVIZIO == QLatin1String("LEVA1_LEVA2")) {
        c.TESTO3 = tr(traduci, d == 1 || quattroRuoteMotrici ? QStringLiteral("USARE LA LEVA DX")
                                                             : QStringLiteral("USARE LA LEVA SX"));
        c.TIPOCOMANDO = QStringLiteral("LEVA");
        if (combinato)
            c.TESTO3 = tr(traduci, QStringLiteral("USARE LA LEVA DX E LA LEVA SX"));
    } else if (FRENOSERVIZIO == QLatin1String("LEVA1_PEDALE1")) {
        if (d == 1)
            c = {tr(traduci, QStringLiteral("USARE LA LEVA DX")), QStringLiteral("LEVA")};
        else
            c = {tr(traduci, QStringLiteral("USARE IL PEDALE")), QStringLiteral("PEDALE")};
        if (combinato)
            c.TESTO3 = tr(traduci, QStringLiteral("USARE LA LEVA DX E IL PEDALE"));
    } else
        c = {tr(traduci, QStringLiteral("USARE IL PEDALE")), QStringLiteral("PEDALE")};
    return c;
}

TESITOPIANO SettaggioTESTI(TPIANOPROVE& piano, TPROGRAMMA& programma, bool FLAG_TEST_LIBERO_ASSE,
                           const TTRADUCI& traduci)
{
    const VEICOLO& v = programma.VEICOLOINESAME;

    if (FLAG_TEST_LIBERO_ASSE) {
        // The lines below fill only part of step 1. Without emptying it first, fields they do not
        // set, such as ACQUISIZIONETARGA, would keep the previous plan's values.
        svuota(piano);
        TPIANOPROVE& p = piano;
        p.numeroPassi = 1;
        p.TOTPROVEDAFARE = 1;
        p.TOTPROVEPERASSE = 1;
        TPROVEDAFARE& passo = p.passo(1);
        passo.NUMPROVE = 1;
        passo.ASSERIFERIMENTO = 1;
        passo.NUMRUOTE = 2;
        TPROVEPERASSE& prova = p.prova(1, 1);
        prova.TESTO1 = QStringLiteral("ESECUZIONE PROVA FRENO");
        prova.TESTO2 = QStringLiteral("PROVA FRENO ESEGUITA");
        prova.TESTO3 = QStringLiteral("FRENARE CON IL PEDALE");
        prova.TIPOCOMANDO = QStringLiteral("PEDALE");
        p.PROVATOTINCORSO = p.PROVAINCORSO = p.PROVAPERASSE = p.NUMASSEINCORSO = 1;
        programma.PROVAUFFICIALE = false;
        // This writes to the program's own vehicle record, not to a copy, so code reading the axle
        // count afterwards sees 1.
        programma.VEICOLOINESAME.NUMASSI = 1;
        return {};
    }

    const bool staz = programma.STAZIONAMENTO;
    // Mends a plainly wrong result: the builder counts its steps up to the number of tests, so a vehicle
    // without axles still got a service step of axle 1, and a parking axle the vehicle does
    // not have (or one named twice) made it add service steps for axles that do not exist,
    // each then waited for on the rollers. Such a vehicle is refused with the reason.
    if (v.NUMASSI < 1)
        return {false, QStringLiteral("NUMERO DI ASSI DEL VEICOLO NON VALIDO (%1)").arg(v.NUMASSI)};
    if (staz) {
        const QString errore = controllaFrenoStaz(v);
        if (!errore.isEmpty())
            return {false, errore};
    }
    // One step per parking digit holds because controllaFrenoStaz let through only distinct axles
    // of the vehicle. Two axles with "2" give 3 steps: service 1, service 2, parking 2. The limit
    // below keeps passo(c) inside the array during the loop.
    const int passi = v.NUMASSI + (staz ? static_cast<int>(v.FRENOSTAZ.size()) : 0);
    if (passi > MAXPROVEDAFARE)
        return {false, QStringLiteral("PIANO DI PROVA DI %1 PASSI: AL MASSIMO %2").arg(passi).arg(MAXPROVEDAFARE)};

    // Checked: from here on the plan is rebuilt in place (it is large: no copy on the stack).
    svuota(piano);
    TPIANOPROVE& p = piano;
    const bool q4wd = v.VEICOLO4WD;
    p.numeroPassi = passi;
    // A four-wheel-drive step holds a left and a right test, so 3 steps make 6 tests.
    p.TOTPROVEDAFARE = q4wd ? 2 * passi : passi;
    p.TOTPROVEPERASSE = p.TOTPROVEDAFARE;

    // c numbers the steps and d the axles; they part after the first parking step. With parking on
    // axle 1, the service step of axle 2 is step 3.
    int c = 0;
    for (int d = 1; d <= v.NUMASSI; ++d) {
        const QString asse = QString::number(d);
        const TCOMANDO comando = comandoServizio(v.FRENOSERVIZIO, v.IMPIANTOFRENOMOTO, d, q4wd, traduci);
        ++c;
        TPROVEDAFARE& servizio = p.passo(c);
        if (!q4wd) {
            servizio.NUMPROVE = 1;
            TPROVEPERASSE& t = p.prova(c, 1);
            // The translator receives the phrase with the axle already joined on, while for TESTO2
            // it receives the leading phrase alone. Moving a bracket changes the text it is asked
            // for.
            t.TESTO1 = tr(traduci, QStringLiteral("ESECUZIONE FRENO DI SERVIZIO ") + asse + GRADO_ASSE);
            t.TESTO2 = tr(traduci, QStringLiteral("PROVA FRENO DI SERVIZIO ")) + asse + GRADO_ASSE + QStringLiteral(" ESEGUITA");
            t.TESTO3 = comando.TESTO3;
            t.TIPOCOMANDO = comando.TIPOCOMANDO;
            t.DESCRIZIONE = tr(traduci, QStringLiteral("SERVIZIO ")) + QLatin1Char(' ') + asse + tr(traduci, GRADO_ASSE);
            t.STAZIONAMENTO = false;
            // The last axle's service test carries this flag, even when a parking step follows it.
            t.ACQUISIZIONETARGA = d == v.NUMASSI;
            regolaRuote(servizio, v, d);
        } else {
            // regolaRuote is not called for four-wheel drive, so ASSERIFERIMENTO and NUMRUOTE keep
            // the values of a blank step.
            servizio.NUMPROVE = 2;
            for (int k = 1; k <= 2; ++k) {
                const QString lato = tr(traduci, k == 1 ? QStringLiteral("LATO SX") : QStringLiteral("LATO DX"));
                TPROVEPERASSE& t = p.prova(c, k);
                t.TESTO1 = tr(traduci, QStringLiteral("ESECUZIONE FRENO DI SERVIZIO ") + asse + GRADO_ASSE)
                         + QStringLiteral(" - ") + lato;
                t.TESTO2 = tr(traduci, QStringLiteral("PROVA FRENO DI SERVIZIO ")) + asse + GRADO_ASSE + QStringLiteral(" ESEGUITA");
                t.TESTO3 = comando.TESTO3;
                t.TIPOCOMANDO = comando.TIPOCOMANDO;
                t.DESCRIZIONE = tr(traduci, QStringLiteral("SERVIZIO ")) + QLatin1Char(' ') + asse
                              + tr(traduci, GRADO_ASSE) + QStringLiteral(" - ") + lato;
                t.STAZIONAMENTO = false;
            }
            // Only the right run of axle 2 can get true here; the left runs are not written and
            // keep the blank step's value.
            p.prova(c, 2).ACQUISIZIONETARGA = d == 2;
        }

        if (!haStazionamento(v, staz, d))
            continue;
        // Taking the next number here puts the parking step right behind its axle's service step.
        // SettaggioTESTI_UK relies on this order when it gives each step its axle.
        ++c;
        TPROVEDAFARE& parcheggio = p.passo(c);
        const TCOMANDO cs = comandoStazionamento(v, traduci);
        const int prove = q4wd ? 2 : 1;
        parcheggio.NUMPROVE = static_cast<quint8>(prove);
        for (int k = 1; k <= prove; ++k) {
            TPROVEPERASSE& t = p.prova(c, k);
            if (q4wd) {
                const QString lato = tr(traduci, k == 1 ? QStringLiteral("LATO SX") : QStringLiteral("LATO DX"));
                t.TESTO1 = tr(traduci, QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO ") + asse + QStringLiteral(" ASSE"))
                         + QStringLiteral(" - ") + lato;
            } else
                t.TESTO1 = tr(traduci, QStringLiteral("ESECUZIONE FRENO DI STAZIONAMENTO ") + asse + QStringLiteral(" ASSE"));
            t.TESTO2 = tr(traduci, QStringLiteral("PROVA FRENO DI STAZIONAMENTO ESEGUITA"));
            t.TESTO3 = cs.TESTO3;
            t.TIPOCOMANDO = cs.TIPOCOMANDO;
            // Set on each test of the step: passoStazionamento reads only the first, but
            // provaCorrente can return the second.
            t.STAZIONAMENTO = true;
            t.DESCRIZIONE = tr(traduci, QStringLiteral("STAZIONAMENTO"));
        }
        if (!q4wd)
            regolaRuote(parcheggio, v, d);
    }

    // Step 1 exists because NUMASSI is at least 1, and it is the service step of axle 1, so all
    // four cursor values start at 1.
    p.PROVATOTINCORSO = p.PROVAINCORSO = p.PROVAPERASSE = p.NUMASSEINCORSO = 1;
    return {};
}
