// The roller test opened from the main form: the main form's services for the test
// (configuration row, translation, parameter store, bench parameters, calibration copy)
// and the modal run of the base edition's form.

#include "app/forminiziale.h"

#include "rollertest/formprovarullibase.h"
#include "rollertest/serviziprova.h"

#include "common/helpers.h"
#include "store/dm.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

class ServiziFormIniziale final : public TSERVIZIPROVA {
public:
    explicit ServiziFormIniziale(TFORMINIZIALE& f) : m_f(f)
    {
        CARTELLALAVORO = f.EXE_DIR;
        if (!DM || !DM->CONFIGURAZIONE.active())
            return;
        const TDBTable& c = DM->CONFIGURAZIONE;
        CONFIGURAZIONE.SLITTAMENTO = c.fieldByName("SLITTAMENTO").asInteger();
        CONFIGURAZIONE.PROVASOSATTIVA = c.fieldByName("PROVASOSATTIVA").asBoolean();
        CONFIGURAZIONE.PROVADERATTIVA = c.fieldByName("PROVADERATTIVA").asBoolean();
        CONFIGURAZIONE.NUMPORTA = c.fieldByName("NUMPORTA").asInteger();
        CONFIGURAZIONE.TIPOPEDOMETRO = c.fieldByName("TIPOPEDOMETRO").asInteger();
        CONFIGURAZIONE.NUMPORTAPED = c.fieldByName("NUMPORTAPED").asInteger();
        CONFIGURAZIONE.PORTAPRESSSX = c.fieldByName("PORTAPRESSSX").asString();
        CONFIGURAZIONE.PAESE = c.fieldByName("PAESE").asInteger();
        CONFIGURAZIONE.LINGUA = c.fieldByName("LINGUA").asInteger();
        CONFIGURAZIONE.TIPOPFR = c.fieldByName("TIPOPFR").asString();
        CONFIGURAZIONE.ABILITAWEBCAM = c.fieldByName("ABILITAWEBCAM").asBoolean();
        CONFIGURAZIONE.CHIUDIFINEPROVA = c.fieldByName("CHIUDIFINEPROVA").asBoolean();
        CONFIGURAZIONE.VERFIRMWARE = c.fieldByName("VERFIRMWARE").asString();
    }

    QString TRADUCI(const QString& testo) override { return m_f.TRADUCI(testo); }
    QString readEntryValue(const QString& sezione, const QString& entry, const QString& valoreDefault) override
    {
        return m_f.readEntryValue(sezione, entry, valoreDefault);
    }
    bool importaParametri(const QString& tipo) override { return m_f.importaParametri(tipo); }
    bool sincronizzaTaratura_Matrice_Tabella() override { return m_f.sincronizzaTaratura_Matrice_Tabella(); }
    void Imposta_lingua_programma(QWidget* w) override { m_f.Imposta_lingua_programma(w); }
    void salvaVersioneFirmware(const QString& versione) override
    {
        CONFIGURAZIONE.VERFIRMWARE = versione;
        if (!DM || !DM->CONFIGURAZIONE.active() || !DM->CONFIGURAZIONE.edit())
            return;
        DM->CONFIGURAZIONE.fieldByName("VERFIRMWARE").setAsString(versione);
        if (!DM->CONFIGURAZIONE.post())
            ScriviLog(m_f.EXE_DIR, QStringLiteral("error.log"),
                      QStringLiteral("Versione scheda motori non salvata: ") + DM->CONFIGURAZIONE.lastError());
    }

private:
    TFORMINIZIALE& m_f;
};

} // namespace

bool TFORMINIZIALE::apriProvaRulli()
{
    ServiziFormIniziale servizi(*this);
    // The Serbian (2) and UK (1) editions have forms of their own.
    if (TIPOPFR != 1 || servizi.CONFIGURAZIONE.PAESE == 1 || servizi.CONFIGURAZIONE.PAESE == 2
        || VEICOLOINESAME.NUMASSI == 0 || !cypress)
        return false;
    PROVATERMINATA = false;
    try {
        TFORMPROVARULLIBASE form(*this, servizi);
        form.showMaximized();
        form.exec();
        PROVATERMINATA = form.PROVATERMINATA();
    } catch (const std::exception& e) {
        const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
        ScriviLog(QStringLiteral("."), nome + QStringLiteral(".LOG"),
                  QStringLiteral("[") + QString::fromLatin1(typeid(e).name()) + QStringLiteral("] - ") + QString::fromLocal8Bit(e.what()));
    }
    return true;
}
