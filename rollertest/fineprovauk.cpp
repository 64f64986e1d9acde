// The UK roller test's outcome, summaries, charts, keys and end-of-test files: the shared
// ones read through the curve vectors.

#include "rollertest/provarulliuk.h"

#include "rollertest/consegnauk.h"
#include "rollertest/esitouk.h"
#include "rollertest/fileuk.h"
#include "rollertest/tastiuk.h"

// The current vector is clamped to 1..4 before the judgement, so an entry of 0 would be judged as
// vector 1.
TRIEPILOGOPASSO TPROVARULLIUK::esitoPassoCorrente(const TAVANZAMENTO& avanzamento)
{
    // No ovality in this edition: the base judgement on the entry's vector.
    return CONTROLLO_ESITO_UK(piano, RISULTATIVEICOLO, avanzamento, programma, elementoCorrente(),
                              [this](const QString& t) { return TRADUCI(t); });
}

// Results are only read here and the totals go into programma; CALCOLO_PEDOMETRO works the other
// way round, reading programma and updating the results.
void TPROVARULLIUK::CALCOLO_EFFICIENZA()
{
    CALCOLO_EFFICIENZA_UK(RISULTATIVEICOLO, programma);
}

void TPROVARULLIUK::CALCOLO_PEDOMETRO()
{
    CALCOLO_PEDOMETRO_UK(RISULTATIVEICOLO, programma);
}

TRIEPILOGOFINALE TPROVARULLIUK::compilaRiepilogoFinale(bool autocarro)
{
    const TTRADUCI traduci = [this](const QString& t) { return TRADUCI(t); };
    // The car summary takes the results by mutable reference, the truck one as const.
    return autocarro ? riepilogoFinaleAutocarroUK(RISULTATIVEICOLO, programma, traduci)
                     : riepilogoFinaleAutoUK(RISULTATIVEICOLO, programma, traduci);
}

bool TPROVARULLIUK::disegnaGrafico(TGRAFICOPASSO grafico) const
{
    const bool forzeODissimmetria = grafico == TGRAFICOPASSO::graficoFreno1 || grafico == TGRAFICOPASSO::graficoFreno2
                                    || grafico == TGRAFICOPASSO::graficoFrenoFinale1
                                    || grafico == TGRAFICOPASSO::graficoFrenoFinale2;
    const int v = elementoCorrente();
    // Vectors 2 and 4 are the parking ones: graficoFreno1 is drawn at vector 3 but not at 4, while
    // graficoFreno3 is drawn at both.
    return !forzeODissimmetria || (v != 2 && v != 4);
}

int TPROVARULLIUK::asseDopoAvanzamento(const TPIANOPROVE& p, int passoFinito) const
{
    return asseDopoAvanzamentoUK(p, passoFinito, programma.VEICOLOINESAME.FRENOSTAZ);
}

// tastiFineProva calls this before datiReferto has filled dati, so its fields must not be read
// here.
std::unique_ptr<TSCRITTOREREFERTI> TPROVARULLIUK::creaScrittore(const TDATIREFERTO& dati)
{
    return std::make_unique<TSCRITTOREREFERTIUK>(programma, RISULTATIVEICOLO, dati);
}

std::unique_ptr<TCONSEGNA> TPROVARULLIUK::creaConsegna(TSCRITTOREREFERTI& scrittore,
                                                       const TIMPOSTAZIONICONSEGNA& impostazioni, IREFERTOPROVA& referto,
                                                       TCERCACHIAVE cercaChiave)
{
    auto c = std::make_unique<TCONSEGNAUK>(programma, scrittore, impostazioni, referto, std::move(cercaChiave));
    // Done while c still has its concrete type, since the caller receives only a TCONSEGNA.
    collegaConsegna(*c);
    return c;
}
