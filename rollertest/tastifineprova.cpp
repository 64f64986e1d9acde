/*
 * Turns the four function keys into flag changes, moves of the plan cursor and calls to the
 * screen, the test and the end-of-test files. Every key handler traces its key, offers it to a
 * waiting question through rispondi, then runs down its conditions and returns at the first match,
 * so their order is the priority between screens. State, plan and programme are held by reference,
 * so a change here is at once visible to the test sharing them. F3 moves the plan through
 * avanzaPiano; archive, print and exit go through consegna.
 */
#include "rollertest/tastifineprova.h"

#include "provacomune/consegna.h"
#include "stato/programma.h"

#include <algorithm>

namespace {

const std::array<QString, 4> kTastiRiepilogo{QStringLiteral("F1 - RIPETI"), QStringLiteral("F2 - ARCHIVIA"),
                                             QStringLiteral("F3 - STAMPA"), QStringLiteral("F4 - USCITA")};

} // namespace

int IPROVATASTI::asseDopoAvanzamento(const TPIANOPROVE& piano, int /*passoFinito*/) const
{
    // The range test must come first: avanzaPiano raises PROVAINCORSO before calling and limits it
    // only afterwards, so after the last step it can stand one past the plan. That case counts as
    // no parking step and gives the next axle.
    const bool prossimoStaz = piano.PROVAINCORSO <= MAXPROVEDAFARE && piano.passoStazionamento(piano.PROVAINCORSO);
    return prossimoStaz ? piano.NUMASSEINCORSO : piano.NUMASSEINCORSO + 1;
}

TTASTIFINEPROVA::TTASTIFINEPROVA(TSTATOTASTI& st, TPIANOPROVE& p, TPROGRAMMA& prog, IVISTATASTI& v, IPROVATASTI& pr,
                                 TCONSEGNA& c)
    : s(st), piano(p), programma(prog), vista(v), prova(pr), consegna(c)
{
}

// Returns true when a waiting question took the key, and the handler must then do nothing else.
// The value is stored before the flag drops, so a reader that sees the flag down finds the answer
// in place.
bool TTASTIFINEPROVA::rispondi(int valore)
{
    if (!s.FLAG_ATTESA_RISPOSTA)
        return false;
    s.valoreRisposta = valore;
    s.FLAG_ATTESA_RISPOSTA = false;
    return true;
}

void TTASTIFINEPROVA::tastiRiepilogo()
{
    prova.mostraTasti(kTastiRiepilogo);
}

void TTASTIFINEPROVA::vistaGrafico(int quale)
{
    // The plan step whose curves the view shows: when step 2 is the first axle's parking
    // step, the second axle's service step is step 3.
    const bool staz2 = piano.passoStazionamento(2);
    // With parking at step 2, view 2 moves the cursor to step 3 and view 3 to step 2; otherwise
    // they take steps 2 and 3. Any other number is treated as the parking view.
    if (quale == 1)
        piano.PROVAINCORSO = 1;
    else if (quale == 2)
        piano.PROVAINCORSO = staz2 ? 3 : 2;
    else
        piano.PROVAINCORSO = staz2 ? 2 : 3;
    vista.vistaGraficoFinale(quale);
}

void TTASTIFINEPROVA::PULSANTE1Click()
{
    prova.tracciaTasto(QStringLiteral("PREMUTO TASTO F1"));
    if (rispondi(1))
        return;
    if (s.RIEPILOGOGRAFICO) {
        vistaGrafico(1);
        return;
    }
    s.FLAG_RIPETI_PROVA = true;
    s.FLAG_STAMPA = false;
    if (vista.immagineTargaVisibile())
        vista.nascondiImmagineTarga();
    s.FLAG_RIEPILOGO_PARZIALE = false;
    if (s.PROVATERMINATA) {
        // A finished test starts over from the first step; the counters and flags must be reset
        // before riavviaProva runs.
        piano.PROVATOTINCORSO = piano.PROVAINCORSO = piano.PROVAPERASSE = 1;
        s.PROVAPFRATTIVA = true;
        s.PROVATERMINATA = false;
        vista.nascondiPulsanti();
        prova.riavviaProva();
        return;
    }
    // Mid-test the cursor stays put, so the same test remains current, and FLAG_RIPETI_PROVA stays
    // set.
    s.PROVAATTIVA = false;
    vista.nascondiPulsanti();
}

void TTASTIFINEPROVA::PULSANTE2Click()
{
    prova.tracciaTasto(QStringLiteral("PREMUTO TASTO F2"));
    if (rispondi(2))
        return;
    if (s.FLAG_USCITA_DAI_RULLI) {
        prova.uscitaRulli(false);
        s.FLAG_USCITA_DAI_RULLI = false;
        prova.tracciaTasto(QStringLiteral("USCITA RULLI INDIETRO"));
        return;
    }
    if (s.RIEPILOGOGRAFICO) {
        vistaGrafico(2);
        return;
    }
    // Archiving is reached only by a finished test; before that F2 serves the step charts.
    if (!s.PROVATERMINATA) {
        vista.graficiPasso();
        return;
    }
    consegna.archivia();
}

void TTASTIFINEPROVA::avanzaPiano()
{
    // Cleared before the finished check, so the request is used up even when there is nothing left
    // to advance.
    s.FLAG_AVANZA_PROVA = false;
    if (s.PROVATERMINATA)
        return;
    prova.tracciaTasto(QStringLiteral("AVANZAMENTO PROVA SUCCESSIVA O FINE PROVA"));
    if (programma.VEICOLOINESAME.VEICOLO4WD) {
        prova.tracciaTasto("PROVAINCORSO:" + QString::number(piano.PROVAINCORSO));
        prova.tracciaTasto("PROVATOTINCORSO:" + QString::number(piano.PROVATOTINCORSO));
        prova.tracciaTasto("PROVAPERASSE:" + QString::number(piano.PROVAPERASSE));
        prova.tracciaTasto("TOTPROVEDAFARE:" + QString::number(piano.TOTPROVEDAFARE));
        prova.tracciaTasto("NUMASSEINCORSO:" + QString::number(piano.NUMASSEINCORSO));
    }
    if (s.FLAG_TEST_LIBERO_ASSE) {
        piano.TOTPROVEPERASSE += 1;
    } else {
        piano.PROVATOTINCORSO += 1;
        piano.PROVAPERASSE += 1;
    }
    const int passo = std::clamp(piano.PROVAINCORSO, 1, MAXPROVEDAFARE);
    // With NUMPROVE 2, ending the first test makes PROVAPERASSE 2 and the step goes on; ending the
    // second makes it 3, so the step is complete, finita is 2 and the cursor moves on with
    // PROVAPERASSE back at 1.
    if (piano.passo(passo).NUMPROVE < piano.PROVAPERASSE) {
        const int finita = std::clamp(piano.PROVAPERASSE - 1, 1, 5);
        (piano.prova(passo, finita).STAZIONAMENTO ? s.NUMASSISTAZESEGUITI : s.NUMASSIESEGUITI) += 1;
        piano.PROVAINCORSO += 1;
        piano.PROVAPERASSE = 1;
        // Must follow the cursor's increment, because asseDopoAvanzamento reads PROVAINCORSO as
        // the next step.
        piano.NUMASSEINCORSO = prova.asseDopoAvanzamento(piano, passo);
    }
    // With 4 tests planned, the test ends when PROVATOTINCORSO reaches 5.
    if (!s.FLAG_TEST_LIBERO_ASSE)
        s.PROVATERMINATA = piano.PROVATOTINCORSO > piano.TOTPROVEDAFARE;
    // The plan never reaches past its last step.
    piano.PROVAINCORSO = std::min(piano.PROVAINCORSO, MAXPROVEDAFARE);
    s.PROVAATTIVA = false;
    vista.nascondiPulsanti();
}

void TTASTIFINEPROVA::PULSANTE3Click()
{
    prova.tracciaTasto(QStringLiteral("PREMUTO TASTO F3"));
    if (rispondi(3))
        return;
    if (vista.immagineTargaVisibile()) {
        vista.nascondiImmagineTarga();
        return;
    }
    if (s.FLAG_USCITA_DAI_RULLI) {
        prova.uscitaRulli(true);
        s.FLAG_USCITA_DAI_RULLI = false;
        prova.tracciaTasto(QStringLiteral("USCITA RULLI AVANTI"));
        return;
    }
    if (!s.Flag_PartenzaMotori) {
        s.Flag_PartenzaMotori = true;
        prova.tracciaTasto(QStringLiteral("Avvio procedura partenza motori"));
        return;
    }
    if (s.FLAG_RIEPILOGO_PARZIALE) {
        s.FLAG_RIEPILOGO_PARZIALE = false;
        prova.tracciaTasto(QStringLiteral("Riepilogo parziale visualizzato"));
        return;
    }
    if (s.FLAG_RIPETI_PROVA) {
        s.FLAG_RIPETI_PROVA = false;
        s.PROVAATTIVA = false;
        vista.nascondiPulsanti();
        prova.tracciaTasto(QStringLiteral("RIPETIZIONE ULTIMA PROVA"));
        return;
    }
    if (s.FLAG_AVANZA_PROVA) {
        avanzaPiano();
        return;
    }
    if (s.FLAG_STAMPA && s.PROVATERMINATA && !s.RIEPILOGOGRAFICO) {
        prova.tracciaTasto(QStringLiteral("PROVA TERMINATA: Stampa referto"));
        // The key is not disabled around the print: the reports are drawn onto the printer on
        // this thread without pumping events (a failure's message box is modal), so no second
        // F3 reaches this handler while a report prints; the wait cursor is the report's own.
        consegna.stampa();
        return;
    }
    // Without a parking brake F3 does nothing here, matching the empty caption set by
    // pulsanteGraficoFinaleClick.
    if (s.RIEPILOGOGRAFICO && programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ != QLatin1String("NON PRESENTE"))
        vistaGrafico(3);
}

bool TTASTIFINEPROVA::provaCompleta() const
{
    return s.PROVATERMINATA && (programma.PROVAUFFICIALE || programma.TIPOIMPIANTO == QLatin1String("AUTOCARRO"));
}

void TTASTIFINEPROVA::PULSANTE4Click()
{
    prova.tracciaTasto(QStringLiteral("PREMUTO TASTO F4"));
    if (rispondi(4))
        return;
    // Must precede the plain photo case below, which would also match and only return to the
    // summary.
    if (vista.immagineTargaVisibile() && s.FLAG_RICONOSCIMENTO_TARGA) {
        // A recognition on show: F4 stops the running test.
        vista.nascondiTitolo();
        vista.nascondiPulsanti();
        s.PROVAATTIVA = s.PROVAPFRATTIVA = false;
        return;
    }
    if (vista.immagineTargaVisibile()) {
        vista.nascondiImmagineTarga();
        prova.mostraRiepilogoFinale();
        tastiRiepilogo();
        return;
    }
    if (vista.riepilogoSosDerVisibile()) {
        vista.nascondiRiepilogoSosDer();
        prova.mostraRiepilogoFinale();
        tastiRiepilogo();
        return;
    }
    s.FLAG_RIEPILOGO_PARZIALE = false;
    if (s.RIEPILOGOGRAFICO) {
        s.RIEPILOGOGRAFICO = false;
        vista.chiudiGraficoFinale();
        tastiRiepilogo();
        return;
    }
    s.PROVAPFRATTIVA = s.PROVAATTIVA = s.FLAG_STAMPA = false;
    const VEICOLO& v = programma.VEICOLOINESAME;
    // Three-wheeler example: with ASSERUOTASINGOLA 2 the ejector is lowered when PROVATOTINCORSO
    // is 1, but not when it is 2.
    if (programma.FLAG_ESPULSORE
        && (v.NRUOTE == 4 || (v.NRUOTE == 3 && piano.PROVATOTINCORSO != v.ASSERUOTASINGOLA)))
        prova.abbassaEspulsore();
    // The exit files are made before chiudiProva closes the form.
    consegna.fileUscita(provaCompleta());
    prova.chiudiProva();
}

void TTASTIFINEPROVA::pulsanteGraficoFinaleClick()
{
    // From here F1 to F3 choose chart views, and F4 closes the charts instead of the test.
    s.RIEPILOGOGRAFICO = true;
    vista.apriGraficoFinale();
    const bool staz = programma.VEICOLOINESAME.AZIONAMENTOFRENOSTAZ != QLatin1String("NON PRESENTE");
    prova.mostraTasti({QStringLiteral("F1 - 1 ASSE"), QStringLiteral("F2 - 2 ASSE"),
                       staz ? QStringLiteral("F3 - STAZ.") : QString(), QStringLiteral("F4 - USCITA")});
    vistaGrafico(1);
}
