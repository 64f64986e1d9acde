// The main form's services for the calibration tools: configuration columns, translation,
// parameter store, bench parameters, the calibration table and the drift ratios.

#include "app/taraturaapp.h"
#include "platform/applicazione.h"

#include "app/forminiziale.h"
#include "app/servizimaschera.h"

#include "service/formcalibrazionepiastre.h"
#include "service/formtaratura.h"
#include "service/servizitaratura.h"

#include "common/helpers.h"
#include "store/dm.h"

namespace {

// Adds the calibration table and the saving of the drift ratios to the shared services.
class ServiziTaratura final : public ServiziMaschera<TSERVIZITARATURA> {
public:
    explicit ServiziTaratura(TFORMINIZIALE& f) : ServiziMaschera(f) {}

    TDBTable* tabellaTaratura() override { return DM ? &DM->TARATURA : nullptr; }
    // Passes resetTuttiValori as false; a write the store refuses leaves here as an
    // ErroreParametri exception.
    void carica_valori_default(const QString& modello) override { m_f.carica_valori_default(modello, false); }
    // Stores both ratios in the configuration row first and in the memory copy only after the post
    // succeeds, so a failed save leaves the copy's old values.
    bool salvaRapportiDeriva(double sx, double dx) override
    {
        // A missing module, a closed table or a refused edit returns false without a log line.
        if (!DM || !DM->CONFIGURAZIONE.active() || !DM->CONFIGURAZIONE.edit())
            return false;
        DM->CONFIGURAZIONE.fieldByName("RAPPORTOVOLTMM").setAsFloat(sx);
        DM->CONFIGURAZIONE.fieldByName("RAPPORTOVOLTMM2").setAsFloat(dx);
        if (!DM->CONFIGURAZIONE.post()) {
            DM->CONFIGURAZIONE.cancel();
            ScriviLog(m_f.EXE_DIR, QStringLiteral("error.log"),
                      QStringLiteral("Rapporto deriva non salvato: ") + DM->CONFIGURAZIONE.lastError());
            return false;
        }
        // The copy was filled once, in the ServiziMaschera constructor, so it must follow the row
        // by hand.
        CONFIGURAZIONE.RAPPORTOVOLTMM = sx;
        CONFIGURAZIONE.RAPPORTOVOLTMM2 = dx;
        return true;
    }
};

} // namespace

void apriTaratura(TFORMINIZIALE& f)
{
    // Declared before the form, so it is destroyed after it; each opening reads the configuration
    // row afresh.
    ServiziTaratura servizi(f);
    TFORMTARATURAPIASTRE form(f, servizi, &f);
    form.tecnicoAbilitatoOrvane = true;
    // It opens maximised by itself, shown modal.
    platform::eseguiModale(form);
}

void apriVistaPiastre(TFORMINIZIALE& f)
{
    // As in apriTaratura, the services must be declared before the form that receives them.
    ServiziTaratura servizi(f);
    TFORMCALIBRAZIONEPIASTRE form(f, servizi);
    platform::eseguiModale(form);
}
