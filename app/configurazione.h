#pragma once
// The configuration form's rules that need no window: the numbers it converts on saving,
// the language and country positions, the plate entries of a model, the company data in
// the registry, the state it restores when cancelled, the channel map of a confirmed
// model, the equipment dates and the access check of the reserved data.

#include <QDate>
#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "instruments/testconnessione.h"
#include "store/parameterstore.h"

#include <array>
#include <optional>

class IndirizziPiastre;
class TDM;
struct TPROGRAMMA;

namespace configurazione {

// A whole number, or nullopt for a text that is not one.
std::optional<int> intero(const QString& testo);
// The port number of a port text: the characters after the first three ("COM12" -> 12),
// -1 when nothing follows; nullopt when what follows is not a number.
std::optional<int> numeroPorta(const QString& porta);
// The numbers of the form, checked before anything is saved: the message of the first
// that is not valid, empty when all are.
QString erroreNumeri(const QString& baud, const QString& slittamento, const QString& porta,
                     const QString& portaPedometro);

// Languages by position in the form's list, and back (-1: none).
inline constexpr std::array<int, 5> kLingue{1040, 2057, 2074, 1036, 2070};
int posizioneLingua(int lingua);
int linguaDaPosizione(int posizione);

// The plate-presence entries of section "CaratteristicheImpianto" for a model code:
// (entry, value) in writing order; none for a model that is not a plate model.
QList<QPair<QString, QString>> vociPiastre(const QString& modello);

// The ten company values as they stand after reading the registry over the row's: the
// machine's key replaces them all when it exists, then the user's (a missing value reads
// empty). Order of kDatiAziendali.
std::array<QString, 10> datiAziendaliDaRegistro(const std::array<QString, 10>& dallaRiga);
// Writes the ten values under the machine's key, then under the user's.
void scriviDatiAziendaliRegistro(const std::array<QString, 10>& valori);

// What the configuration form may change before it is confirmed: the configuration row,
// the whole parameter store, and the program state's model, board kind and addresses.
// Captured when the form is shown, put back when it is cancelled.
class Istantanea {
public:
    bool cattura(TDM& dm, const TPROGRAMMA& programma);
    // The entries kept (conservaVoci) are written through `store` over the rows put back.
    bool ripristina(TDM& dm, TPROGRAMMA& programma, ParameterStore& store) const;
    // Takes the row's present values of `colonne` as those to put back: what was stored
    // at once and must outlive a cancel.
    void conserva(const TDM& dm, const QStringList& colonne);
    // The same for entries of the parameter store (section, entry, value as stored now)
    // and for board addresses of the program state (their present values).
    void conservaVoci(const QList<ParameterStore::Entry>& voci);
    void conservaIndirizzi(const TPROGRAMMA& programma, const QList<Indirizzo>& quali);
    bool valida() const { return m_valida; }

private:
    bool m_valida = false;
    QList<QPair<QString, QVariant>> m_riga;
    QList<QSqlRecord> m_parametri;
    QList<ParameterStore::Entry> m_vociConservate;
    quint8 m_tipoScheda = 0, m_tipoPfr = 0;
    QString m_tipoImpianto;
    bool m_multivuvived = false;
    int m_numPiastre = 0;
    std::array<QString, 7> m_indirizzi;
};

// The controller board's channel map after a confirmed configuration (the start-up map
// without its plate-side variants). Logical channels 1..12; nullopt leaves it unchanged.
// An address the map uses that is not a number is left in `a`'s error, and the map is not
// to be applied.
struct MappaSetup {
    int numPiastre = 0;
    std::array<int, 13> hardware{};
    std::array<int, 13> indirizzo{};
};
std::optional<MappaSetup> mappaCanaliSetup(const QString& tipoImpianto, const QString& modello, IndirizziPiastre& a);

// ---- equipment dates ----
struct DataAttrezzatura {
    const char* colonna;
    const char* edit;
    const char* didascalia;
    const char* messaggio;   // when the text is not a valid date
};
// In the order the dates are checked and stored.
inline constexpr std::array<DataAttrezzatura, 5> kDateAttrezzature{{
    {"DATAMESSAINSERVIZIO", "EDDATAMESSAINSERVIZIO", "Data messa in servizio", "Inserisci la data di messa in servizio"},
    {"DATAULTINTERVENTO", "EDDATAULTINTERVENTO", "Data ultimo intervento", "Inserisci la data di ultimo intervento"},
    {"DATAPENULTMANUTENZIONE", "EDDATAPENULTMANUTENZIONE", "Penultima data di manutenzione/calibrazione",
     "Inserisci la penultima data di manutenzione"},
    {"DATAULTMANUTENZIONE", "EDDATAULTMANUTENZIONE", "Ultima data di manutenzione/calibrazione",
     "Inserisci l'ultima data di manutenzione"},
    {"DATAULTVERIFICA", "EDDATAULTVERIFICA", "Data ultima verifica", "Inserisci l'ultima data di verifica"},
}};
// A date as the operator types it: "dd/mm/yyyy", or the system's short format.
std::optional<QDate> dataDaTesto(const QString& testo);
QString testoData(const QDate& data);
// The messages of the texts that are not valid dates, in table order.
QStringList erroriDate(const std::array<QString, 5>& testi);

// The reserved data's access code of a day: the access word of six lower-case letters
// (setting "Configurazione/ParolaDatiRiservati", a built-in word when that is not one)
// followed by the day and month, "ddmm".
QString codiceAccesso(const QDate& giorno);

// The user-check prompt's answer to a typed code.
enum class EsitoPassword { Vuota, Accettata, Errata };
EsitoPassword verificaPassword(const QString& testo, const QString& passwordTARATURA,
                               const QString& passwordCALIBRAZIONE);

} // namespace configurazione
