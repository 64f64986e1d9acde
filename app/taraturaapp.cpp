// The main form's services for the calibration tools: configuration columns, translation,
// parameter store, bench parameters, the calibration table and the drift ratios.

#include "app/taraturaapp.h"

#include "app/forminiziale.h"

#include "service/formcalibrazionepiastre.h"
#include "service/formtaratura.h"
#include "service/servizitaratura.h"

#include "common/helpers.h"
#include "store/dm.h"

namespace {

class ServiziTaratura final : public TSERVIZITARATURA {
public:
    explicit ServiziTaratura(TFORMINIZIALE& f) : m_f(f)
    {
        CARTELLALAVORO = f.EXE_DIR;
        if (!DM || !DM->CONFIGURAZIONE.active())
            return;
        const TDBTable& c = DM->CONFIGURAZIONE;
        CONFIGURAZIONE.NUMPORTA = c.fieldByName("NUMPORTA").asInteger();
        CONFIGURAZIONE.TIPOPEDOMETRO = c.fieldByName("TIPOPEDOMETRO").asInteger();
        CONFIGURAZIONE.NUMPORTAPED = c.fieldByName("NUMPORTAPED").asInteger();
        CONFIGURAZIONE.TIPOPFR = c.fieldByName("TIPOPFR").asString();
        CONFIGURAZIONE.VERFIRMWARE = c.fieldByName("VERFIRMWARE").asString();
        PORTA = c.fieldByName("PORTA").asString();
        RAPPORTOVOLTMM = c.fieldByName("RAPPORTOVOLTMM").asFloat();
        RAPPORTOVOLTMM2 = c.fieldByName("RAPPORTOVOLTMM2").asFloat();
    }

    QString TRADUCI(const QString& testo) override { return m_f.TRADUCI(testo); }
    QString readEntryValue(const QString& sezione, const QString& entry, const QString& valoreDefault) override
    {
        return m_f.readEntryValue(sezione, entry, valoreDefault);
    }
    void writeEntryValue(const QString& sezione, const QString& entry, const QString& valore) override
    {
        m_f.writeEntryValue(sezione, entry, valore);
    }
    bool importaParametri(const QString& tipo, QString* errore) override { return m_f.importaParametri(tipo, errore); }
    bool sincronizzaTaratura_Matrice_Tabella() override { return m_f.sincronizzaTaratura_Matrice_Tabella(); }
    void Imposta_lingua_programma(QWidget* w) override { m_f.Imposta_lingua_programma(w); }

    TDBTable* tabellaTaratura() override { return DM ? &DM->TARATURA : nullptr; }
    void carica_valori_default(const QString& modello) override { m_f.carica_valori_default(modello, false); }
    bool salvaRapportiDeriva(double sx, double dx) override
    {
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
        RAPPORTOVOLTMM = sx;
        RAPPORTOVOLTMM2 = dx;
        return true;
    }

private:
    TFORMINIZIALE& m_f;
};

} // namespace

void apriTaratura(TFORMINIZIALE& f)
{
    ServiziTaratura servizi(f);
    TFORMTARATURAPIASTRE form(f, servizi, &f);
    form.tecnicoAbilitatoOrvane = true;
    // Maximised before exec() shows it, so that it is shown as a modal window.
    form.setWindowState(Qt::WindowMaximized);
    form.exec();
}

void apriVistaPiastre(TFORMINIZIALE& f)
{
    ServiziTaratura servizi(f);
    TFORMCALIBRAZIONEPIASTRE form(f, servizi);
    form.exec();
}
