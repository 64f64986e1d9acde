// The end of a Serbian roller test: its file writers and its end-of-test files.

#include "rollertest/tastiserbia.h"

#include "rollertest/fileserbia.h"
#include "rollertest/provarulliserbia.h"

#include "stato/programma.h"

void TCONSEGNASERBIA::primaDeiFile200()
{
    TPROGRAMMA& p = programmaProva();
    if (p.ESENZIONE_PROVA_STAZIONAMENTO && chiediNota)
        p.NOTAOPERATORE =
            chiediNota(QStringLiteral("Inserire la motivazione per non aver eseguito la prova di stazionamento"),
                       p.NOTAOPERATORE);
}

std::unique_ptr<TSCRITTOREREFERTI> TPROVARULLISERBIA::creaScrittore(const TDATIREFERTO& dati)
{
    return std::make_unique<TSCRITTOREREFERTISERBIA>(programma, RISULTATIVEICOLO, dati);
}

std::unique_ptr<TCONSEGNA> TPROVARULLISERBIA::creaConsegna(TSCRITTOREREFERTI& scrittore,
                                                           const TIMPOSTAZIONICONSEGNA& impostazioni,
                                                           IREFERTOPROVA& referto, TCERCACHIAVE cercaChiave)
{
    auto c = std::make_unique<TCONSEGNASERBIA>(programma, scrittore, impostazioni, referto, std::move(cercaChiave));
    collegaConsegna(*c);
    return c;
}

void TPROVARULLISERBIA::collegaConsegna(TCONSEGNASERBIA& c)
{
    c.chiediNota = [this](const QString& motivo, const QString& nota) { return vista.chiediNota(motivo, nota); };
}
