#pragma once
// The plant as the connection test sees it: the program state's tester kind and board
// addresses, the configuration row's version and serial number, the parameter store.

#include "instruments/testconnessione.h"

#include <functional>

class ParameterStore;
class TDBTable;
struct TPROGRAMMA;

class ImpiantoProgramma final : public ImpiantoTestConnessione {
public:
    ImpiantoProgramma(TPROGRAMMA& programma, TDBTable& configurazione, ParameterStore& store);

    int tipoPfr() const override;
    void setTipoPfr(int tipo) override;
    bool multivuvived() const override;
    void setMultivuvived(bool on) override;
    QString tipoImpianto() const override;
    QString cartellaProgramma() const override;
    int numPiastreTot() const override;
    QString indirizzo(Indirizzo quale) const override;
    void setIndirizzo(Indirizzo quale, const QString& valore) override;
    QString verFirmware() const override;
    void setVerFirmware(const QString& testo) override;
    QString numeroSerie() const override;
    void setNumeroSerie(const QString& testo) override;
    void memorizzaPorta(const QString& porta) override;
    void writeEntryValue(const QString& sezione, const QString& entry, const QString& valore) override;
    void caricaValoriDefault(const QString& modello) override;

    // Hears each configuration column written (once it is posted), by its name.
    std::function<void(const QString& colonna)> colonnaScritta;
    // Hears each entry of the parameter store written through writeEntryValue (once it is
    // stored), and each board address of the program set.
    std::function<void(const QString& sezione, const QString& entry, const QString& valore)> voceScritta;
    std::function<void(Indirizzo quale)> indirizzoScritto;

private:
    QString& campo(Indirizzo quale) const;
    void scriviColonna(const char* colonna, const QString& testo);
    void logErrore(const QString& testo) const;

    TPROGRAMMA& m_programma;
    TDBTable& m_conf;
    ParameterStore& m_store;
};
