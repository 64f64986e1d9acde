#pragma once

// What every service set opened from the main form shares: the working folder, the whole
// configuration record read from the configuration row, and translation, parameter store,
// bench parameters, calibration copy and language passed on to the main form.

#include "app/forminiziale.h"

#include "provacomune/serviziprova.h"

class TDBTable;

// The configuration row when the database holds an open one, otherwise null.
const TDBTable* rigaConfigurazione();

template <class Base>
class ServiziMaschera : public Base {
public:
    explicit ServiziMaschera(TFORMINIZIALE& f) : m_f(f)
    {
        this->CARTELLALAVORO = f.EXE_DIR;
        if (const TDBTable* riga = rigaConfigurazione())
            leggiConfigurazioneProva(*riga, this->CONFIGURAZIONE);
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

protected:
    TFORMINIZIALE& m_f;
};
