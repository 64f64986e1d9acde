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
    // Decision: a car's vehicle file comes from the car output folder, as in the base flows:
    // a car's booking is there, not in the motorcycle folder, so the report reads its data.
    const TPROGRAMMA& p = programmaProva();
    return p.VEICOLOINESAME.CATEGORIA == QLatin1String("MOTO") ? p.MOTO_DIR_OUT_PFR : p.MCTC_DIR_OUT_PFR;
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
