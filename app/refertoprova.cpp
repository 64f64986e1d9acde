#include "app/refertoprova.h"

#include "reports/refertocamion.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "stato/programma.h"

#include <QApplication>
#include <QCursor>

namespace {

// The hourglass while a report is made, restored whatever happens.
class CursoreAttesa {
public:
    CursoreAttesa()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~CursoreAttesa()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            QApplication::restoreOverrideCursor();
    }
    CursoreAttesa(const CursoreAttesa&) = delete;
    CursoreAttesa& operator=(const CursoreAttesa&) = delete;
};

} // namespace

TREFERTOPROVARULLI::TREFERTOPROVARULLI(referto::Edizione edizione, referto::TCENTRO centro,
                                       referto::Traduttore traduci)
    : m_edizione(edizione), m_centro(std::move(centro)), m_traduci(std::move(traduci))
{
}

referto::Documento TREFERTOPROVARULLI::documento(const TPROVAREFERTO& prova) const
{
    const TPROGRAMMA& p = prova.programma;
    const QDateTime adesso = platform::clock().now();
    const referto::Traduttore traduci = referto::linguaDelReferto(m_centro.LINGUA) ? m_traduci : referto::Traduttore{};
    if (p.VEICOLOINESAME.CATEGORIA == QLatin1String("AUTOCARRO")) {
        referto::TDATIREFERTOCAMION d;
        d.centro = m_centro;
        referto::caricaStato(d, p);
        d.RISULTATIPROVAFRENI = prova.risultati;
        d.TESTPOSITIVO = prova.dati.TESTPOSITIVO;
        d.derivaFinale = prova.dati.derivaFinale;
        d.derivaFinaleMKM = prova.dati.derivaFinaleMKM;
        d.stampato = adesso;
        d.traduci = traduci;
        return referto::RefertoCamion(d).crea();
    }
    referto::TDATIREFERTOFRENI d;
    d.centro = m_centro;
    referto::caricaStato(d, p);
    referto::caricaFileVeicolo(d, prova.cartellaLavoro, p.VEICOLOINESAME.TARGA, prova.cartellaLavoro);
    d.TESTPOSITIVO = prova.dati.TESTPOSITIVO;
    d.ATTIVAGRAFICI = false;
    d.valoriEusama = prova.dati.valoriEusama;
    d.sbilanciamento = prova.dati.sbilanciamento;
    d.derivaFinale = prova.dati.derivaFinale;
    d.derivaFinaleMKM = prova.dati.derivaFinaleMKM;
    d.forzeFinali = referto::forzeFinali(prova.risultati);
    d.stampato = adesso;
    d.traduci = traduci;
    return referto::nuovoRefertoFreni(m_edizione, std::move(d))->crea();
}

bool TREFERTOPROVARULLI::esportaPdf(const TPROVAREFERTO& prova, const QString& pdf)
{
    CursoreAttesa attesa;
    m_errore = referto::scriviPdf(documento(prova), pdf);
    if (!m_errore.isEmpty())
        ScriviLog(prova.programma.EXE_DIR, QStringLiteral("error.log"), "Referto PDF non creato: " + m_errore);
    return m_errore.isEmpty();
}

bool TREFERTOPROVARULLI::stampa(const TPROVAREFERTO& prova)
{
    CursoreAttesa attesa;
    m_errore = referto::stampa(documento(prova), prova.programma.IDSTAMPANTE);
    if (!m_errore.isEmpty())
        ScriviLog(prova.programma.EXE_DIR, QStringLiteral("error.log"), "Referto non stampato: " + m_errore);
    return m_errore.isEmpty();
}
