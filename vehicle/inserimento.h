#pragma once
// The vehicle entry as plain data and the rules that turn it into the vehicle under test:
// the category code, the default brake boxes of a category, the checks of the
// confirmation, the filling of the shared vehicle record, the limits of the category, the
// test-mode flags of the plate bench and the vehicle copy written before each test.
// The entry form collects its boxes into DATIINSERIMENTO and calls these functions; a test
// drives them without a window.

#include "vehicle/veicolo.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <functional>
#include <optional>

class TDBTable;

// The translation of an Italian word into the configured language; an empty function
// leaves the word as it is.
using TRADUTTORE = std::function<QString(const QString&)>;
QString tradotto(const TRADUTTORE& traduci, const QString& parola);

// The category code: the first three characters of the category box, trimmed ("M1",
// "L3e", "O4"; "M1 - Autovettura" gives "M1").
QString CODICE_CATEGORIA(const QString& testoCategoria);

// A plate that names no vehicle: empty, or "EST", "ESTERA", "ESTERO" in any case.
bool TARGA_NON_UTILIZZABILE(const QString& targa);
// The name of the vehicle's files: the plate, or the chassis number for a plate that
// names no vehicle.
QString NOME_VEICOLO(const QString& targa, const QString& telaio);

// The first-registration date of a booking ("ddmmyyyy") as the entry form shows it
// ("dd/mm/yyyy"): a day or month "00" becomes "01", a part that is not a number becomes
// empty; any other length gives an empty text.
QString DATA_PRENOTAZIONE_A_TESTO(const QString& ddmmyyyy);
// The date typed in the entry form ("dd/mm/yyyy", one-digit day and month allowed);
// nullopt when it is not a date.
std::optional<QDate> LEGGI_DATA_INSERIMENTO(const QString& testo);

// ---- the limits table ----

// The filter of LIMITI by edition: "PAESE=3" for the French edition; for the Serbian
// edition (2) the rows for vehicles registered from 1 January 2017 on, or before; "PAESE=0"
// for every other edition. Values are bound, never pasted into the text.
struct FILTROLIMITI {
    QString where;
    QVariantList binds;
};
FILTROLIMITI FILTRO_LIMITI_EDIZIONE(int paese, const QDate& primaImmatricolazione);
// The rows of one kind (heavy or not) of an edition, for the category lists.
FILTROLIMITI FILTRO_LIMITI_TIPO(bool pesante, int paese);

struct RIGALIMITI {
    QString CATEGORIA, DESCRIZIONE, DESCRIZIONEENG, DETTAGLIO, DETTAGLIOENG;
    int SOGLIAEFFSERVIZIO = 0, SOGLIAASSEPOSTERIORE = 0, SOGLIAEFFFRENOSTAZ = 0, SOGLIAEFFFRENOSTAZCOMB = 0;
    int SOGLIADISSSERVIZIO = 0, SOGLIADISSSOCCORSO = 0, SOGLIADISSFRENOSTAZ = 0;
    int SOGLIAFORZAPEDALE = 0, SOGLIAFORZALEVA = 0, SOGLIAFORZASTAZ = 0;
    double SOGLIAEFFSOCCORSO = 0;
};
// Filters LIMITI by edition (the filter stays on) and reads the row of the category code
// (exact comparison); nullopt when there is none.
std::optional<RIGALIMITI> CERCA_LIMITI(TDBTable& limiti, int paese, const QDate& primaImmatricolazione,
                                       const QString& codice);

// ---- default brake boxes of a category (a vehicle typed by hand) ----

// One box: its list (when `lista` is set), the entry selected (-1 none; nullopt keeps the
// selection) and whether it can be changed (nullopt keeps it).
struct CASELLA {
    std::optional<QStringList> lista;
    std::optional<int> indice;
    std::optional<bool> abilitata;
    bool svuota = false;   // the box shows no text
};
struct DEFAULTFRENI {
    CASELLA AZFRENOSERVIZIO, SCHEMAFRENOSERVIZIO, IMPIANTOSOCCORSO, IMPIANTOSTAZ, AZSTAZ, TIPOSOCCORSO,
        POSRUOTASINGOLA;
    bool ruoteL = false;         // an L code: the service-brake layout replaces the secondary layout
    QString listaDescrizioni;    // the description list of MCTC.INI, empty to keep
    QStringList aggiuntaDescrizioni;   // entries added after it
};
// The defaults by the first character of the code ("M", "N", "O", "L"); nullopt for a
// code that has none. Lists of words are Italian; the form translates those it shows
// translated (every one but the layouts "II", "IC", "CC", "XX", "TT" and "QUAD").
std::optional<DEFAULTFRENI> DEFAULT_FRENI(const QString& codice, bool pesante);

// ---- the limits dialog ----

struct INGRESSOLIMITI {
    QString codice;
    bool abs = false;
    bool traino = false;
    bool leggeroOMoto = false;          // type box: light vehicle or motorcycle
    bool soccorsoStazionamento = false; // secondary layout: the parking brake
    bool servizioPedale = false;        // service control "PEDALE" or "LEVA1_PEDALE1"
    bool servizioLeva = false;          // service control "LEVA1_LEVA2" or "LEVA1_PEDALE1"
    QString azionamentoStaz;            // "PEDALE", "MANO" or other (Italian)
    QString descrizione;
    int posti = 0;
    QDate data;
};
// The eleven texts of the dialog, "-" where no value applies.
struct TESTILIMITI {
    QString EFFSERVIZIO = "-", EFFSOCCORSO = "-", EFFASSEPOSTERIORE = "-", EFFSTAZIONAMENTO = "-",
            EFFSTAZIONAMENTOCOMBINATO = "-", DISSIMETRIASERVIZIO = "-", DISSIMETRIASOCCORSO = "-",
            DISSIMETRIASTAZIONAMENTO = "-", SOGLIAPEDALE = "-", SOGLIALEVASERVIZIO = "-",
            SOGLIALEVASTAZIONAMENTO = "-";
};
// The texts for a row (none: every text "-"), with the older-vehicle overrides of the
// service and secondary efficiencies.
TESTILIMITI TESTI_LIMITI(const INGRESSOLIMITI& in, const std::optional<RIGALIMITI>& riga);

// ---- the confirmation ----

// The boxes of the entry form. Texts as shown; indices -1 when nothing is selected.
struct DATIINSERIMENTO {
    QString OPERATORE;
    QString DENOMINAZIONE, NOME, INDIRIZZO, CAP, CITTA, PROVINCIA;
    QString TARGA, TELAIO, FABBRICA, TIPO, KM, DATAPRIMAIMM, NUMTOTPOSTI;
    QString MASSAVEICOLO, MASSCOMP, MASSARIMO, TOTASSI;
    bool TRAINO = false, IMPIANTO4WD = false, ABS = false;
    QString TIPOVEICOLO;
    int TIPOVEICOLOINDICE = -1;
    QString CATEGORIA;   // the whole text of the category box
    QString DESCRIZIONE;
    QString AZFRENOSERVIZIO;
    int AZFRENOSERVIZIOINDICE = -1;
    QString IMPIANTOSERVIZIO;
    int IMPIANTOSERVIZIOINDICE = -1;
    QString SCHEMAFRENOSERVIZIO;
    QString IMPIANTOSOCCORSO;
    int IMPIANTOSOCCORSOINDICE = -1;
    QString TIPOSOCCORSO;
    int TIPOSOCCORSOINDICE = -1;
    int TIPOSOCCORSOVOCI = 0;   // entries of the secondary-layout list
    std::array<bool, 7> FSASSI{};
    QString IMPIANTOSTAZ;
    int IMPIANTOSTAZINDICE = -1;
    QString AZSTAZ;
    int AZSTAZINDICE = -1;
    std::array<bool, 7> ASSI{};
    int POSRUOTASINGOLAINDICE = -1;
    QString PRESSIONEDISTRIBUTORE, PNEUMOIDRAULICAANT, PNEUMOIDRAULICAPOST, REGOLATOREVUOTOCARICO;
    bool REGOLATOREVUOTOCARICOANT = false;
    // test options of the plate bench
    bool LATOPERLATO = false, MONOASSE = false, GRUPPOASSI = false, LATODESTRO = false, RUOTAPERUOTA = false;
    bool PIASTREANTERIORI = true;   // first entry of "Utilizzo Piastre"
};

struct CONTESTOCONFERMA {
    int LINGUA = 1040;
    int PAESE = 0;
    QString TIPOIMPIANTO;             // "AUTO", "MOTO", "AUTOCARRO"
    bool PROVAUFFICIALE = false;
    bool FLAG_FORZE_ESTRAPOLATE = false;   // as the previous confirmation left it
    TRADUTTORE traduci;               // Italian -> configured language
    TRADUTTORE inItaliano;            // configured language -> Italian
};

// A refused confirmation: the message (Italian, to be translated) and the control to focus.
struct ESITOCONFERMA {
    QString messaggio;
    QString controllo;
    bool ok() const { return messaggio.isEmpty(); }
};

// The parking-brake axles as digits ("2", "23").
QString ASSI_STAZIONAMENTO(const std::array<bool, 7>& assi);
// "S"/"N" per axle box, then "NN".
QString POSIZIONE_ASSI(const std::array<bool, 7>& assi);

// The checks made before anything is stored (category, plate, parking-brake axles, axle
// count, description, gross mass of a heavy vehicle). Writes FRENOSTAZ as the first check
// of the parking brake does.
ESITOCONFERMA CONTROLLI_CONFERMA(const DATIINSERIMENTO& d, const CONTESTOCONFERMA& c, VEICOLO& v);
// Fills the vehicle record from the boxes, with the checks of the towable mass and the
// secondary layout of vehicles with more than two axles. A first-registration date that
// cannot be read leaves the stored date as it was (the vehicle copy refuses it).
ESITOCONFERMA COMPILA_VEICOLO(const DATIINSERIMENTO& d, const CONTESTOCONFERMA& c, VEICOLO& v);

// The thresholds the test judges by.
struct SOGLIEPROVA {
    int SOGLIAEFFSERVIZIO = 0, SOGLIAASSEPOSTERIORE = 0, SOGLIAOVALIZZAZIONE = 0, SOGLIAEFFFRENOSTAZ = 0;
    int SOGLIADISSSERVIZIO = 0, SOGLIADISSFRENOSTAZ = 0, SOGLIADISSSOCCORSO = 0, SOGLIAEFFFRENOSTAZCOMB = 0;
    int SOGLIAFORZAPEDALE = 0, SOGLIAFORZASTAZ = 0, SOGLIAFORZALEVA = 0, SOGLIADERIVA = 0;
    double SOGLIAEFFSOCCORSO = 0;
};
// The thresholds of a located row for the vehicle as stored; without a row only the
// side-slip threshold changes.
void APPLICA_SOGLIE(const std::optional<RIGALIMITI>& riga, const VEICOLO& v, const TRADUTTORE& traduci,
                    SOGLIEPROVA& soglie);

// The test-mode flags of the plate bench.
struct MODIPROVA {
    bool LATOPERLATO = false, MONOASSE = false, GRUPPOASSI = false, LATODESTRO = false;
    bool RUOTAPERUOTA = false, ASSEANTERIORE = false, USAVELOCITAPIASTRE = false;
};
struct IMPIANTO {
    QString TIPOIMPIANTO;
    int NUMPIASTRETOT = 0;
    bool multiplePiastre = false;        // several plate rows
    bool usaPiastrePosteriori = false;   // marker file USAPIASTREPOSTERIORI.TXT in the work folder
};
MODIPROVA MODI_PROVA(const DATIINSERIMENTO& d, const QString& codice, const IMPIANTO& impianto, MODIPROVA attuali);

// The channels of the controller board that override its plate-test preparation for a
// sidecar or a three-wheeler; nullopt where the preparation stands.
struct CANALIPIASTRE {
    int maxCanali = 0;
    std::array<bool, 12> canali{};
};
std::optional<CANALIPIASTRE> CANALI_PIASTRE(const QString& codice, const MODIPROVA& m, quint8 asseRuotaSingola,
                                            int numPiastre);

// ---- the vehicle copy ----

// Writes the vehicle as entered into a fresh INI file in the acceptance layout (sections
// Prenotazione and DatiLibrettoVeicolo), so no value of an earlier test survives.
// `tipoVeicolo` is the word the confirmation stored. False with *errore when the date
// cannot be read (the conversion error's message) or the file cannot be written.
bool SALVA_VEICOLO(const QString& file, const DATIINSERIMENTO& d, const QString& tipoVeicolo,
                   const TRADUTTORE& traduci, QString* errore = nullptr);
// The vehicle copy of a confirmation: its name (plate or chassis number) is checked as a
// name from outside; empty with *errore when it is refused.
QString PERCORSO_COPIA_VEICOLO(const QString& cartella, const QString& targa, const QString& telaio,
                               QString* errore);

// ---- the test form ----

enum class FORMPROVA { Nessuna, RulliBase, RulliSerbia, RulliUK, Piastre };
// The test form of a bench (TIPOPFR 1 rollers, else plates) and edition.
FORMPROVA SCELTA_FORM_PROVA(int tipoPfr, int paese);
