// The end of a Serbian roller test: its file writers and its end-of-test files.

#include "rollertest/tastiserbia.h"

#include "rollertest/fileserbia.h"
#include "rollertest/provarulliserbia.h"

#include "platform/fileutil.h"
#include "stato/programma.h"

#include <QFile>
#include <QFileInfo>

void TCONSEGNASERBIA::primaDeiFile200()
{
    TPROGRAMMA& p = programmaProva();
    if (p.ESENZIONE_PROVA_STAZIONAMENTO && chiediNota)
        p.NOTAOPERATORE =
            chiediNota(QStringLiteral("Inserire la motivazione per non aver eseguito la prova di stazionamento"),
                       p.NOTAOPERATORE);
}

QString TCONSEGNASERBIA::cartellaCopiaVeicolo() const
{
    // Every vehicle's file, a car's too, is taken from the motorcycle output folder; where
    // that folder holds none for the vehicle (or is not configured) the copy is not made
    // and the report reads the work copy the entry form wrote.
    return programmaProva().MOTO_DIR_OUT_PFR;
}

QString TCONSEGNASERBIA::cartellaPrenotazione(bool moto, bool pes) const
{
    const TPROGRAMMA& p = programmaProva();
    if (moto)
        return pes ? p.MOTO_DIR_OUT_PES : p.MOTO_DIR_OUT_PFR;
    return TCONSEGNA::cartellaPrenotazione(moto, pes);
}

void TCONSEGNASERBIA::dopoConsegna()
{
    const QString targa = programmaProva().VEICOLOINESAME.TARGA;
    const QString acc = platform::findFileNoCase(imp.CARTELLALAVORO, targa + QStringLiteral(".ACC"));
    if (QFileInfo(acc).isFile())
        QFile::remove(acc);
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
