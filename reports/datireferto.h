#pragma once
// The plain inputs of the reports: what each report prints, read from the result files,
// the booking copy, the configuration and the program state. A report never reads a form.
//
// Values of the result files are kept as the text stored in the file (empty when the key
// is absent); the report converts them where it computes or compares, and prints an empty
// or non-numeric value as absent.

#include "stato/records.h"
#include "vehicle/ambiente.h"
#include "vehicle/veicolo.h"

#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class TDBTable;
namespace platform {
class IniFile;
}
struct TPROGRAMMA;

namespace referto {

using Traduttore = std::function<QString(const QString&)>;

// The configuration row values the reports print (centre, tester, tests switched on).
struct TCENTRO {
    QString RAGIONESOCIALE, INDIRIZZO, CAP, CITTA, PROV, TELEFONO, FAX;
    int LINGUA = 0;
    bool PROVASOSATTIVA = false;
    bool PROVADERATTIVA = false;
    bool AVANZAMENTOMANUALE = false;
    QString PAESE;
    QString TIPOPFR;           // the tester's model code
    QString MODELLOSTAMPA;     // printed model name of TIPOPFR in the models table (empty: none)
    bool MODELLOPRESENTE = false;   // the models table has a row of TIPOPFR for PAESE
    QString OMOLOGAZIONE, OMOLOGAZIONE2R, OMOLOGAZIONE34R, NUMSERIE;
    QDate DATASCADENZA;
    QString SLITTAMENTO;
    double COEFF_ADERENZA_RULLO_SX = 0;
    double COEFF_ADERENZA_RULLO_DX = 0;
};

// Reads the configuration row (CONFIGURAZIONE, on its row) and the printed model name of
// the tester from the models table for the row's country (TABELLA may be null; its filter
// and position are left as they were).
TCENTRO leggiCentro(TDBTable& configurazione, TDBTable* tabella);
// The printed model name of `modello` among the models table's rows of country `paese`;
// none when that country has no such row (a row may hold an empty name). Read through a
// table of its own: the filter and position of `tabella` stay as they were.
std::optional<QString> rigaModelloStampaPaese(const TDBTable& tabella, int paese, const QString& modello);
// The same read on the shared models table itself, as the brake-test file of the Serbian
// and UK editions reads it: the table is filtered on country `paese` and the filter stays
// set and on afterwards, so its later readers see only that country's rows. None when that
// country has no such row (a row may hold an empty name).
std::optional<QString> modelloStampaPaeseFiltrando(TDBTable& tabella, int paese, const QString& modello);

// The booking copy of the vehicle (".AC2"/".ACC"): the keys the brake report prints.
struct TACCETTAZIONE {
    bool letta = false;
    QString Fabbrica, Tipo, Telaio, MassaComplessiva, Km, DataPrimaImm, Targa;
    QString Nome, CognomeDenominazione, Indirizzo, Citta, Provincia;
};
TACCETTAZIONE leggiAccettazione(const QString& percorso);

// The brake-test result file (PFR layout 200), as text.
struct TPROVAFRENI {
    QString Marca, Tipo, NumOmologa, NumSerie, DataScadenza, Targa, CategoriaInternazionale;
    QString AzionamentoFrenoServizio, ImpiantoFrenoMoto, AzionamentoFrenoStazionamento;
    QString SogliaEffServizio, SogliaEffFrenoStaz, SogliaDissServizio, SogliaDissFrenoStaz;
    QString FrenoSoccorso, EffFrenoServizio, EffFrenoStazionamento;
    QString EsitoEffFrenoAssePosteriore, EsitoEffFrenoServizio, EsitoEffFrenoSoccorso;
    QString EsitoEffFrenoStazionamento, EsitoEffFrenoStazionamentoComb;
    QString DataMisura, InizioMisura, FineMisura, Operatore, NumTotaleAssi;
    QString SogliaForzaPedale, SogliaForzaStaz;
};

struct TASSEPFR {
    bool presente = false;
    QString PesoStaticoAsse, PesoStaticoSx, PesoStaticoDx, PesoDinamicoSx, PesoDinamicoDx;
    QString PesoStaticoRuotaSingola;
    QString ForzaFrenanteSX, ForzaParrSX, ForzaFrenanteRuotaSingola, ForzaParrRuotaSingola;
    QString ForzaFrenanteDX, ForzaParrDX;
    QString SforzoPedale, SforzoLeva;
    QString DissimmetriaDinamica, EsitoDissimmetriaDinamica;
    QString IrregMaxSx, IrregMaxDx, IrregMaxRuotaSingola;
};

struct TSTAZPFR {
    bool presente = false;
    QString ForzaFrenanteSx, ForzaFrenanteDx, SforzoPedale, SforzoStaz;
    QString DissimmetriaDinamica, EsitoDissimmetriaDinamica;
};

constexpr int kAssiReferto = 4;   // the brake report's axle loop runs at most four passes

struct TRISULTATOFRENI {
    bool letto = false;        // the result file was found
    bool provaFreni = false;   // it has the section "ProvaFreni"
    TPROVAFRENI prova;
    std::array<TASSEPFR, kAssiReferto> assi;    // axle n at index n-1
    std::array<TSTAZPFR, kAssiReferto> staz;
};
TRISULTATOFRENI leggiRisultatoFreni(const QString& percorso);
TRISULTATOFRENI leggiRisultatoFreni(const platform::IniFile& file);

// The curves a roller test recorded, with their point counts (heap-sized: 8.6 MB).
struct TCURVEFRENI {
    telencodatigrafico datigraficofreno{};
    tindicielencodatigrafico indicielencodatigrafico{};
};

// Everything the brake-test report prints (base, UK, Serbian and plate editions).
struct TDATIREFERTOFRENI {
    TCENTRO centro;
    // vehicle under test and plant (program state)
    bool VEICOLO4WD = false;
    double PORTCOMP = 0;
    QString CATEGORIA;
    int NRUOTE = 0;
    int ASSERUOTASINGOLA = 0;
    QString TIPOIMPIANTO;
    bool PROGRAMMABRENVIK = false;
    QString VERSIONESOFTWARE;
    int SOGLIADISSSERVIZIO = 0;
    int SOGLIADISSFRENOSTAZ = 0;
    // set by the test form
    bool TESTPOSITIVO = false;
    bool PROVALIBERA = false;
    bool ATTIVAGRAFICI = false;
    // files of the vehicle
    TACCETTAZIONE accettazione;
    TRISULTATOFRENI risultato;
    QImage foto;               // null: no photo
    // suspension and side-slip results of the running test
    std::array<int, 4> valoriEusama{};
    std::array<int, 2> sbilanciamento{};
    std::array<int, 2> derivaFinale{};
    std::array<int, 2> derivaFinaleMKM{};
    // per-step final forces (left, right) of the results, and the curves (null: none)
    std::array<std::array<int, 2>, 10> forzeFinali{};
    std::shared_ptr<const TCURVEFRENI> curve;
    QDateTime stampato;        // date and time printed in the title
    // Texts the report writes; identity when empty. The fixed captions pass through it too
    // when the configured language is one the report knows (linguaDelReferto).
    Traduttore traduci;
};

// Whether the brake-test report translates its fixed captions for the configured language
// (LINGUA 1036, 1040, 2057, 2070 or 2074); with any other it keeps its Italian captions.
bool linguaDelReferto(int lingua);

// The final forces of RISULTATIVEICOLO (entries 1..10) as the charts read them.
std::array<std::array<int, 2>, 10> forzeFinali(const TRISULTATIASSETOTALE& risultati);

// Fills the brake report's input the way the test forms hand it over: the vehicle files of
// folder `dirAcc` named `nomeFile` (booking copy, result file, photo; "referto" when no
// result file of that stem exists), the booking copy in <cartellaLavoro>/ARCHIVIO as a
// last resort, the program state and the configuration. The stem is a name from outside:
// a bad one reads no file.
void caricaFileVeicolo(TDATIREFERTOFRENI& dati, const QString& dirAcc, const QString& nomeFile,
                       const QString& cartellaLavoro);
void caricaStato(TDATIREFERTOFRENI& dati, const TPROGRAMMA& programma);

// The suspension report's input.
struct TDATIREFERTOSOSPENSIONI {
    TCENTRO centro;
    QString FABBRICA, TIPO, DESCRIZIONEVEICOLO, TELAIO, TARGA, ANNOPRIMAIMM, OPERATORE;
    std::array<int, 4> valoriEusama{};   // front left, front right, rear left, rear right
    std::array<int, 2> sbilanciamento{}; // front, rear
    double INIZIOMISURA = 0;             // day fraction, of the first step
    QDateTime stampato;                  // today's date and the end time
    Traduttore traduci;        // captions and texts; identity when empty
};

// The truck report's input.
struct TDATIREFERTOCAMION {
    TCENTRO centro;
    VEICOLO veicolo;
    int SOGLIAEFFSERVIZIO = 0, SOGLIAEFFFRENOSTAZ = 0, SOGLIAEFFFRENOSTAZCOMB = 0;
    double SOGLIAEFFSOCCORSO = 0;
    int SOGLIADISSSERVIZIO = 0, SOGLIADISSFRENOSTAZ = 0, SOGLIAFORZAPEDALE = 0, SOGLIAFORZASTAZ = 0;
    int EFFTOTSERVIZIO = 0, EFFTOTSERVIZIOESTRAPOLATE = 0, EFFTOTSTAZIONAMENTO = 0, EFFTOTSTAZIONAMENTOCOMB = 0;
    double EFFTOTSOCCORSO = 0;
    double pressioneMaxCircuito = 0;
    bool FLAG_FORZE_ESTRAPOLATE = false;
    int VERSIONE_FIRMWARE = 200;
    TDATIAMBIENTALI DATIAMBIENTALIINS;
    std::array<int, 2> derivaFinale{};
    std::array<int, 2> derivaFinaleMKM{};
    bool TESTPOSITIVO = false;
    TRISULTATIASSETOTALE RISULTATIPROVAFRENI;   // entries 1..10 in test-plan order
    // The records hold a roller bench's own measurements (ovality, rolling resistance, with
    // the set slip, the rollers' adhesion and the side slip). A plate bench measures none of
    // them: its report shows "-" there and no side-slip band.
    bool MISURERULLI = true;
    // The extrapolated forces stand on a measured line pressure. A plate test that measured
    // none has no extrapolated forces or efficiency to print or judge.
    bool ESTRAPOLATEMISURATE = true;
    QDateTime stampato;
    Traduttore traduci;        // captions and texts; identity when empty
};
void caricaStato(TDATIREFERTOCAMION& dati, const TPROGRAMMA& programma);
void caricaStato(TDATIREFERTOSOSPENSIONI& dati, const TPROGRAMMA& programma);

} // namespace referto
