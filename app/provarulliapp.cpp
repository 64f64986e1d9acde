// The roller test opened from the main form: the main form's services for the test
// (configuration row, translation, parameter store, bench parameters, calibration copy,
// the report, the signing key and what the result files read) and the modal run of the
// base, UK or Serbian edition's form (the Serbian one also runs the free single-axle test).

#include "app/contestoform.h"
#include "platform/applicazione.h"
#include "app/forminiziale.h"
#include "app/provapiastreapp.h"
#include "app/provarulliapp.h"
#include "app/refertoprova.h"
#include "app/servizimaschera.h"

#include "rollertest/formprovarullibase.h"
#include "rollertest/formprovarulliserbia.h"
#include "rollertest/formprovarulliuk.h"
#include "provacomune/scrittorereferti.h"
#include "provacomune/serviziprova.h"

#include "common/helpers.h"
#include "store/dm.h"
#include "vehicle/conversioni.h"
#include "vehicle/inserimento.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>
#include <stdexcept>

namespace {

class ServiziFormIniziale final : public ServiziMaschera<TSERVIZIPROVA> {
public:
    explicit ServiziFormIniziale(TFORMINIZIALE& f)
        : ServiziMaschera(f),
          m_referto(referto::Edizione::Base,
                    DM && DM->CONFIGURAZIONE.active() ? referto::leggiCentro(DM->CONFIGURAZIONE, &DM->TABELLA)
                                                      : referto::TCENTRO{},
                    [&f](const QString& t) { return f.TRADUCI(t); })
    {
        REFERTO = &m_referto;
    }

    void APPLICA_CONFIGURAZIONE() override { m_f.APPLICA_CONFIGURAZIONE(); }
    void salvaVersioneFirmware(const QString& versione) override
    {
        CONFIGURAZIONE.VERFIRMWARE = versione;
        if (!DM)
            return;
        // A version the database cannot store throws its error out of the test: the test ends
        // (a roller test with its motors stopped), its form closes and the vehicle entry logs
        // the error; never taken as stored (a failure reported as success). The motor board's
        // version on the rollers, the first plate board's on the plates. The refused edit is
        // dropped so that the row's next save does not carry it.
        TDBTable& conf = DM->CONFIGURAZIONE;
        if ((conf.active() || conf.open()) && conf.edit() && conf.fieldByName("VERFIRMWARE").setAsString(versione)
            && conf.post())
            return;
        const QString errore = conf.lastError();
        conf.cancel();
        ScriviLog(m_f.EXE_DIR, QStringLiteral("error.log"),
                  QStringLiteral("Versione firmware della scheda non salvata: ") + errore);
        throw std::runtime_error(errore.toLocal8Bit().toStdString());
    }

    void datiReferto(TDATIREFERTO& d) override
    {
        if (!DM || !DM->CONFIGURAZIONE.active())
            return;
        const referto::TCENTRO c = referto::leggiCentro(DM->CONFIGURAZIONE, &DM->TABELLA);
        d.TIPOPFR = c.TIPOPFR;
        if (c.MODELLOPRESENTE)
            d.MODELLOSTAMPA = c.MODELLOSTAMPA;
        // The Serbian and UK brake-test files look the model up on the shared models table
        // filtered on the configured country, and leave that filter on for later readers.
        d.MODELLOSTAMPAPAESE =
            m_edizione == referto::Edizione::Base
                ? referto::rigaModelloStampaPaese(DM->TABELLA, CONFIGURAZIONE.PAESE, c.TIPOPFR)
                : referto::modelloStampaPaeseFiltrando(DM->TABELLA, CONFIGURAZIONE.PAESE, c.TIPOPFR);
        d.OMOLOGAZIONE = c.OMOLOGAZIONE;
        d.OMOLOGAZIONE2R = c.OMOLOGAZIONE2R;
        d.OMOLOGAZIONE34R = c.OMOLOGAZIONE34R;
        d.NUMSERIE = c.NUMSERIE;
        d.NUMSERIE2R = DM->CONFIGURAZIONE.fieldByName("NUMSERIE2R").asString();
        d.DATASCADENZA = c.DATASCADENZA;
        d.MODALITAMCTC = DM->CONFIGURAZIONE.fieldByName("MODALITAMCTC").asString();
        // The limits row of the vehicle's category; without one, the thresholds the vehicle
        // entry took from it.
        const VEICOLO& v = m_f.VEICOLOINESAME;
        const std::optional<RIGALIMITI> riga =
            CERCA_LIMITI(DM->LIMITI, CONFIGURAZIONE.PAESE, DATA_DA_NUMERO(v.DATAPRIMAIMM), v.CATEGORIAINT);
        d.LIMITI_SOGLIADISSFRENOSTAZ = riga ? riga->SOGLIADISSFRENOSTAZ : m_f.SOGLIADISSFRENOSTAZ;
        d.LIMITI_SOGLIADISSSOCCORSO = riga ? riga->SOGLIADISSSOCCORSO : m_f.SOGLIADISSSOCCORSO;
    }
    void edizioneReferto(referto::Edizione edizione)
    {
        m_edizione = edizione;
        m_referto.impostaEdizione(edizione);
    }
    void refertoPiastre() { m_referto.impostaProvaPiastre(); }
    bool GET_IDCHIAVE(const QString& omologazione, const QString& collegamento, QString& id,
                      QString& data) override
    {
        return m_f.GET_IDCHIAVE(omologazione, collegamento, id, data);
    }
    bool CREA_FOTO_DAFILE(const QString& NOMEFILE, const QString& NOMEFOTO) override
    {
        return m_f.CREA_FOTO_DAFILE(NOMEFILE, NOMEFOTO);
    }

private:
    referto::Edizione m_edizione = referto::Edizione::Base;
    TREFERTOPROVARULLI m_referto;
};

} // namespace

std::unique_ptr<TSERVIZIPROVA> serviziProvaRulli(TFORMINIZIALE& f, bool testLiberoAsse)
{
    auto servizi = std::make_unique<ServiziFormIniziale>(f);
    // The Serbian form prints the Serbian brake report, for a truck as well; the UK form
    // the UK brake report.
    const int paese = servizi->CONFIGURAZIONE.PAESE;
    if (testLiberoAsse || paese == 2)
        servizi->edizioneReferto(referto::Edizione::Serba);
    else if (paese == 1)
        servizi->edizioneReferto(referto::Edizione::UK);
    return servizi;
}

bool TFORMINIZIALE::apriProvaRulli(bool testLiberoAsse, bool* terminata)
{
    const std::unique_ptr<TSERVIZIPROVA> servizi = serviziProvaRulli(*this, testLiberoAsse);
    // The Serbian edition (2) and the free single-axle test run the Serbian form; the UK
    // edition (1) runs the UK form; the free test makes its own one-axle plan.
    const int paese = servizi->CONFIGURAZIONE.PAESE;
    if (TIPOPFR != 1 || (!testLiberoAsse && VEICOLOINESAME.NUMASSI == 0) || !cypress)
        return false;
    if (terminata)
        *terminata = false;
    // An exception that escapes the form goes to the opener: the vehicle entry logs it, the
    // free test's menu command lets the error report show it.
    const std::unique_ptr<TFORMPROVARULLIBASE> form = creaFormProvaRulli(*this, *servizi, paese, testLiberoAsse);
    // The form opens maximised by itself, never below its design size.
    platform::eseguiModale(*form);
    if (terminata)
        *terminata = form->PROVATERMINATA();
    return true;
}

std::unique_ptr<TFORMPROVARULLIBASE> creaFormProvaRulli(TPROGRAMMA& programma, TSERVIZIPROVA& servizi, int paese,
                                                       bool testLiberoAsse)
{
    if (testLiberoAsse || paese == 2)
        return std::make_unique<TFORMPROVARULLISERBIA>(programma, servizi, testLiberoAsse);
    if (paese == 1)
        return std::make_unique<TFORMPROVARULLIUK>(programma, servizi);
    return std::make_unique<TFORMPROVARULLIBASE>(programma, servizi);
}

std::unique_ptr<TSERVIZIPROVA> serviziProvaPiastre(TFORMINIZIALE& f)
{
    auto servizi = std::make_unique<ServiziFormIniziale>(f);
    servizi->refertoPiastre();
    return servizi;
}
