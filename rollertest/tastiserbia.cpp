// The end of a Serbian roller test: its file writers and its end-of-test files.

#include "rollertest/tastiserbia.h"

#include "rollertest/fileserbia.h"
#include "rollertest/provarulliserbia.h"

std::unique_ptr<TSCRITTOREREFERTI> TPROVARULLISERBIA::creaScrittore(const TDATIREFERTO& dati)
{
    return std::make_unique<TSCRITTOREREFERTISERBIA>(programma, RISULTATIVEICOLO, dati);
}

std::unique_ptr<TCONSEGNA> TPROVARULLISERBIA::creaConsegna(TSCRITTOREREFERTI& scrittore,
                                                           const TIMPOSTAZIONICONSEGNA& impostazioni,
                                                           IREFERTOPROVA& referto, TCERCACHIAVE cercaChiave)
{
    return std::make_unique<TCONSEGNASERBIA>(programma, scrittore, impostazioni, referto, std::move(cercaChiave));
}
