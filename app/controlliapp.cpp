// The main form's services for the roller controls and diagnostics: configuration
// columns, translation, parameter store, bench parameters and the calibration copy; the
// controls' results go to the configuration row.

#include "app/controlliapp.h"
#include "platform/applicazione.h"

#include "app/forminiziale.h"
#include "app/servizimaschera.h"

#include "provacomune/serviziprova.h"
#include "service/formcontrolli.h"
#include "service/formdiagnosirulli.h"

#include "common/helpers.h"
#include "store/dm.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

class ServiziControlli final : public ServiziMaschera<TSERVIZIPROVA> {
public:
    explicit ServiziControlli(TFORMINIZIALE& f) : ServiziMaschera(f) {}

    // Writes columns of the configuration row; true once the row holds them. A row the
    // database cannot edit or save is logged and shown in the application's error report,
    // never taken as stored (nor logged as stored), and the refused edit is dropped so that
    // the row's next save does not carry it. The run then takes its closing steps as usual
    // (its motors are already stopped here): an error left to end the key's handler would
    // skip them, and the form would keep the run's screen and keys with no run behind them
    // (a plainly wrong result).
    bool salva(const std::vector<std::pair<const char*, double>>& colonne)
    {
        if (!DM)
            return false;
        TDBTable& conf = DM->CONFIGURAZIONE;
        bool salvata = (conf.active() || conf.open()) && conf.edit();
        for (const auto& [nome, valore] : colonne)
            salvata = salvata && conf.fieldByName(nome).setAsFloat(valore);
        if (salvata && conf.post())
            return true;
        const QString errore = conf.lastError();
        conf.cancel();
        ScriviLog(m_f.EXE_DIR, QStringLiteral("error.log"), QStringLiteral("Configurazione non salvata: ") + errore);
        platform::Applicazione::rapportoErrore(errore);
        return false;
    }
    double colonna(const char* nome) const
    {
        return DM && DM->CONFIGURAZIONE.active() ? DM->CONFIGURAZIONE.fieldByName(nome).asFloat() : 0.0;
    }
};

} // namespace

void apriControlli(TFORMINIZIALE& f, int modo)
{
    if (!f.cypress)
        return;
    ServiziControlli servizi(f);
    TFORMCONTROLLI form(f, servizi, *f.cypress, modo, &f);
    // The homologation references as the row holds them at the start of each run: one
    // stored by a run is the reference of the next.
    form.controlli().leggiRiferimenti = [&servizi] {
        return std::pair{servizi.colonna("RPM_OMOLOGAZIONE_SX"), servizi.colonna("RPM_OMOLOGAZIONE_DX")};
    };
    form.controlli().salvaAderenza = [&servizi](int slittamento, double sx, double dx) {
        return servizi.salva({{"SLITTAMENTO", slittamento}, {"COEFF_ADERENZA_RULLO_SX", sx}, {"COEFF_ADERENZA_RULLO_DX", dx}});
    };
    form.controlli().salvaRiferimenti = [&servizi](std::optional<double> sx, std::optional<double> dx) {
        std::vector<std::pair<const char*, double>> colonne;
        if (sx)
            colonne.emplace_back("RPM_OMOLOGAZIONE_SX", *sx);
        if (dx)
            colonne.emplace_back("RPM_OMOLOGAZIONE_DX", *dx);
        servizi.salva(colonne);
    };
    // It opens maximised by itself (over the screen, whether or not a window manager
    // maximises it), shown modal.
    platform::eseguiModale(form);
}

void apriDiagnosiRulli(TFORMINIZIALE& f)
{
    if (!f.cypress)
        return;
    ServiziControlli servizi(f);
    TFORMDIAGNOSIRULLI form(f, servizi, *f.cypress, &f);
    // It opens maximised by itself (over the screen, whether or not a window manager
    // maximises it), shown modal.
    platform::eseguiModale(form);
}
