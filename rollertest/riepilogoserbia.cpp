/*
 * Adds the ovality cells to a finished car summary in two passes: the first writes the texts, the
 * second judges the cells that are not empty and gathers the overall outcome. The brake cells must
 * be filled beforehand, since they decide whether a right value appears.
 */
#include "rollertest/riepilogoserbia.h"

#include "stato/programma.h"

void colonnaOvalizzazione(TRIEPILOGOFINALE& r, const TRISULTATIASSETOTALE& R, const TPROGRAMMA& programma,
                          const TTRADUCI& traduci)
{
    const VEICOLO& v = programma.VEICOLOINESAME;
    const int q = passiRiepilogoAuto(v.FRENOSTAZ, programma.STAZIONAMENTO).q;
    r.colonnaOvalizzazione = true;
    const auto riga = [&](int passo, TCELLA& sx, TCELLA& dx, const TCELLA& frenoDX) {
        const TRISULTATIASSE& s = R[passo];
        sx = {};
        dx = {};
        sx.testo = QString::number(s.OVALIZZAZIONESX);
        if (!frenoDX.vuota())
            dx.testo = QString::number(s.OVALIZZAZIONEDX);
    };
    riga(1, r.OVAL_SX1, r.OVAL_DX1, r.FRENO_DX1);
    riga(q, r.OVAL_SX2, r.OVAL_DX2, r.FRENO_DX2);

    // Starting from the summary's own outcome means a good ovality cannot turn an earlier failure
    // into a pass.
    bool esito = r.esito;
    const auto giudica = [&](TCELLA& c, int valore) {
        if (c.vuota())
            return;
        const bool superato = valore <= programma.SOGLIAOVALIZZAZIONE;
        c.giudizio = superato ? TGIUDIZIO::Superato : TGIUDIZIO::NonSuperato;
        esito = esito && superato;
    };
    giudica(r.OVAL_SX1, R[1].OVALIZZAZIONESX);
    giudica(r.OVAL_DX1, R[1].OVALIZZAZIONEDX);
    giudica(r.OVAL_SX2, R[q].OVALIZZAZIONESX);
    giudica(r.OVAL_DX2, R[q].OVALIZZAZIONEDX);
    // The outcome can only have gone from passed to failed here, so the final result is rewritten
    // just in that case.
    if (esito != r.esito)
        esitoFinaleRiepilogo(r, esito, traduci);
}
