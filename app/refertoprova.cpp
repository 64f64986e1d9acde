/*
 * Turns the data of a finished test into a report document and sends it to a PDF file or to the
 * printer. The two output paths share one pattern: show the hourglass, lay the document out from
 * the program state and the test's results, hand it to the reports library, and keep the text it
 * returns. An empty text means success; any other is stored in m_errore, logged and shown. The
 * edition and the plate-test flag decide the layout when the document is made, so they have to be
 * set before an export or print is asked for.
 */
#include "app/refertoprova.h"

#include "reports/refertocamion.h"
#include "reports/refertosospensioni.h"

#include "common/helpers.h"
#include "platform/dialogs.h"
#include "platform/clock.h"
#include "stato/programma.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>

namespace {

// The hourglass while a report is made, restored whatever happens.
class CursoreAttesa {
public:
    // Override cursors belong to QApplication and form a stack, so the constructor and the
    // destructor make the same check: each push has its pop, and a program running without a GUI
    // application object skips both.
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
    // A copy would pop the cursor a second time when it is destroyed.
    CursoreAttesa(const CursoreAttesa&) = delete;
    CursoreAttesa& operator=(const CursoreAttesa&) = delete;
};

// A report that could not be made is logged and shown: the operator must know that no
// PDF or no paper came out.
void segnala(const TPROVAREFERTO& prova, const QString& messaggio)
{
    ScriviLog(prova.programma.EXE_DIR, QStringLiteral("error.log"), messaggio);
    platform::showMessage(messaggio);
}

} // namespace

std::shared_ptr<const referto::TCURVEFRENI> curveReferto(const TPROVAREFERTO& prova)
{
    // Points and counts are useful only together, so a missing store of either kind gives no
    // curves at all.
    if (!prova.datigraficofreno || !prova.indicielencodatigrafico)
        return nullptr;
    auto curve = std::make_shared<referto::TCURVEFRENI>();
    for (std::size_t g = 0; g < curve->datigraficofreno.size(); ++g) {
        const tdatigrafico& da = (*prova.datigraficofreno)[g];
        tdatigrafico& a = curve->datigraficofreno[g];
        for (std::size_t c = 0; c < a.size(); ++c) {
            // The count is also the last index copied, so its upper limit is PUNTIGRAFICO - 1 and
            // a negative count becomes 0.
            const int n = std::clamp((*prova.indicielencodatigrafico)[g][c], 0, PUNTIGRAFICO - 1);
            curve->indicielencodatigrafico[g][c] = n;
            // n + 1 values because index 0 travels with the points: a count of 3 copies indexes 0
            // to 3, and a count of 0 copies index 0 alone.
            std::copy_n(da[c].begin(), n + 1, a[c].begin());
        }
    }
    return curve;
}

TREFERTOPROVARULLI::TREFERTOPROVARULLI(referto::Edizione edizione, referto::TCENTRO centro,
                                       referto::Traduttore traduci)
    : m_edizione(edizione), m_centro(std::move(centro)), m_traduci(std::move(traduci))
{
}

referto::Documento TREFERTOPROVARULLI::documento(const TPROVAREFERTO& prova) const
{
    const TPROGRAMMA& p = prova.programma;
    const QDateTime adesso = platform::clock().now();
    // The texts the report writes are translated in every configured language; which fixed
    // captions follow is the report's own choice.
    const referto::Traduttore& traduci = m_traduci;
    // Plate records handed over for the truck report win over the edition, so they give the truck
    // layout even in the Serbian one. Without them the vehicle must be an AUTOCARRO and the
    // edition another than the Serbian.
    if (prova.camionPiastre
        || (p.VEICOLOINESAME.CATEGORIA == QLatin1String("AUTOCARRO") && m_edizione != referto::Edizione::Serba)) {
        referto::TDATIREFERTOCAMION d;
        d.centro = m_centro;
        referto::caricaStato(d, p);
        d.RISULTATIPROVAFRENI = prova.risultati;
        // A plate test's records, laid out as the truck report walks them.
        if (prova.camionPiastre) {
            // Replaces the roller results assigned just above; these assignments follow
            // caricaStato so that the plate test's values are the ones that stand.
            d.RISULTATIPROVAFRENI = prova.camionPiastre->risultati;
            d.veicolo.FRENOSTAZ = prova.camionPiastre->FRENOSTAZ;
            d.MISURERULLI = false;
            d.ESTRAPOLATEMISURATE = prova.camionPiastre->estrapolate;
        }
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
    // Set after the state and the files are loaded, so that it overrides whatever they put there.
    if (m_piastre)
        d.PROVALIBERA = false;
    d.ATTIVAGRAFICI = false;
    d.valoriEusama = prova.dati.valoriEusama;
    d.sbilanciamento = prova.dati.sbilanciamento;
    d.derivaFinale = prova.dati.derivaFinale;
    d.derivaFinaleMKM = prova.dati.derivaFinaleMKM;
    // For a plate test both fields keep their defaults. For a roller test the curves may still be
    // null, when the run handed no store.
    if (!m_piastre) {
        d.forzeFinali = referto::forzeFinali(prova.risultati);
        d.curve = curveReferto(prova);
    }
    d.stampato = adesso;
    d.traduci = traduci;
    return referto::nuovoRefertoFreni(m_edizione, std::move(d))->crea();
}

bool TREFERTOPROVARULLI::esportaPdf(const TPROVAREFERTO& prova, const QString& pdf)
{
    CursoreAttesa attesa;
    m_errore = referto::scriviPdf(documento(prova), pdf);
    if (!m_errore.isEmpty())
        segnala(prova, "Referto PDF non creato: " + m_errore);
    return m_errore.isEmpty();
}

bool TREFERTOPROVARULLI::stampa(const TPROVAREFERTO& prova)
{
    // The document is passed as a function, not ready made, so that it is laid out inside
    // stampaDocumento, with the hourglass already showing.
    return stampaDocumento(prova, [&] { return documento(prova); }, "Referto non stampato: ");
}

bool TREFERTOPROVARULLI::stampaDocumento(const TPROVAREFERTO& prova,
                                         const std::function<referto::Documento()>& documento,
                                         const QString& messaggioErrore)
{
    CursoreAttesa attesa;
    // Replaces the message of the previous output, so errore() speaks of the latest one only.
    m_errore = referto::stampa(documento(), prova.programma.IDSTAMPANTE);
    if (!m_errore.isEmpty())
        segnala(prova, messaggioErrore + m_errore);
    return m_errore.isEmpty();
}

referto::Documento TREFERTOPROVARULLI::documentoSospensioni(const TPROVAREFERTO& prova) const
{
    referto::TDATIREFERTOSOSPENSIONI d;
    d.centro = m_centro;
    referto::caricaStato(d, prova.programma);
    d.valoriEusama = prova.dati.valoriEusama;
    d.sbilanciamento = prova.dati.sbilanciamento;
    d.INIZIOMISURA = prova.risultati[1].INIZIOMISURA;
    // Its measurement date and end time are the moment it is printed (the brake reports
    // take theirs from the test).
    d.stampato = platform::clock().now();
    d.traduci = m_traduci;
    return referto::RefertoSospensioni(d).crea();
}

bool TREFERTOPROVARULLI::stampaSospensioni(const TPROVAREFERTO& prova)
{
    return stampaDocumento(prova, [&] { return documentoSospensioni(prova); }, "Referto sospensioni non stampato: ");
}
