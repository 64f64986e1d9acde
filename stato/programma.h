#pragma once
// The program state: plant, model and boards, folders, the vehicle under test with its plan,
// results, thresholds and totals, the instruments and the signing identity. The main window
// owns one and lends it to the forms it opens; a test builds its own. Plain data: no widget.

#include "stato/records.h"
#include "vehicle/ambiente.h"
#include "vehicle/nordiva.h"
#include "vehicle/veicolo.h"

#include <QString>
#include <QTime>

class TconnectScheda;
class TConnectPIASTRE;
class TconnectPed;

struct TPROGRAMMA {
    // ---- program, version and folders ----
    QString EXE_DIR;
    QString DATA_DIR;
    QString SYS_DIR;
    QString VERSIONE, RELEASE, BUILD;
    QString VERSIONESOFTWARE;
    QString MCTC_DIR_IN_PFR, MCTC_DIR_OUT_PFR, MCTC_DIR_IN_PES, MCTC_DIR_OUT_PES;
    QString MOTO_DIR_IN_PFR, MOTO_DIR_OUT_PFR, MOTO_DIR_IN_PES, MOTO_DIR_OUT_PES;
    QString MCTC_DIR_WEBCAM;
    QString DIR_METEO;
    QString PROTOCOLLO;
    bool NUOVOAGGIORNAMENTO = false;
    bool VERIFICAAGGIORNAMENTO = false;
    QString FILEINFORMAZIONE, PARTITAIVA, CODICEIMPRESA;
    QString LINGUAPREC;

    // ---- plant, model and boards ----
    quint8 TIPOSCHEDA = 0;
    quint8 TIPOPFR = 0;
    quint8 CLASSE_BANCO = 0;
    QString TIPOIMPIANTO;
    int NUMPIASTRETOT = 0;
    bool impiantoMultivuvived = false;
    QString LATOLETTURA;
    QString INDIRIZZOBANCO1, INDIRIZZOBANCO2, INDIRIZZOMOTORI, INDIRIZZOVUVIVED;
    QString INDIRIZZOPIASTRESX, INDIRIZZOPIASTRECX, INDIRIZZOPIASTREDX;
    quint32 BAUDRATE = 0;
    int VERSIONE_FIRMWARE = 0;
    bool flagInvertiFreni = false;
    bool flagNuovaSchedaPiastre = false;
    bool flagSistemaRisultato = false;
    bool FLAG_ESPULSORE = false;
    bool FLAG_PESE_ESTERNE = false;
    bool PESE_SEPARATE = false;
    bool FLAG_RULLI_NO_BLOCK = false;
    bool FLAG_FORZE_ESTRAPOLATE = false;
    bool FLAG_OMOLOGAZIONE = false;   // type-approval bench: a motorcycle's masses are read after each run
    // The plate test's parking run records nothing: it is analysed on the samples of the
    // run before, the vehicle still standing on the plates.
    bool CalcoloFrenoStazDaFermo = false;
    // The plate test takes a run's entry speed from the plate-board client's measurement
    // (the plates' arrival times) instead of its analysis.
    bool CALCOLOVELPIASTRE = false;
    bool FLAGDEBUG = false;
    double rapportoMillivoltMillimetri = 0;
    double rapportoMillivoltMillimetri2 = 0;
    TconnectScheda* cypress = nullptr;          // owned by the main form
    TConnectPIASTRE* ConnectPiatsre = nullptr;  // owned by the main form
    TconnectPed* ConnectPed = nullptr;          // the pedal-force meter, owned by the main form
    int IDSTAMPANTE = 0;

    // ---- vehicle, plan and results of the current test ----
    VEICOLO VEICOLOINESAME;
    bool MONOASSE = false, ASSEANTERIORE = false, GRUPPOASSI = false, LATOPERLATO = false;
    bool RUOTAPERUOTA = false, LATODESTRO = false, STAZIONAMENTO = false, ESENZIONE_PROVA_STAZIONAMENTO = false;
    // The test has a parking test: asked for (STAZIONAMENTO) and the vehicle has a
    // parking-brake axle. The vehicle entry asks for the parking test of every vehicle, also
    // of one with no parking axle ticked (parking control "NON PRESENTE", FRENOSTAZ empty),
    // for which no plan makes a parking step: read by STAZIONAMENTO alone, the final
    // summaries showed and judged a parking brake never braked (0 %, "Irregolare", "TEST
    // NEGATIVO") that the brake-test file and the report, reading the vehicle, do not have.
    // The summaries, the verdict and the files read this instead, so all of them know a
    // vehicle without a parking brake and judge it by its other brakes.
    bool provaStazionamento() const { return STAZIONAMENTO && !VEICOLOINESAME.FRENOSTAZ.isEmpty(); }
    bool PROVAUFFICIALE = false;
    bool PROVATERMINATA = false;
    QString NOTAOPERATORE;
    int SOGLIAEFFSERVIZIO = 0, SOGLIAASSEPOSTERIORE = 0, SOGLIAEFFFRENOSTAZ = 0, SOGLIADISSSERVIZIO = 0;
    int SOGLIADISSSOCCORSO = 0, SOGLIADISSFRENOSTAZ = 0, SOGLIAEFFFRENOSTAZCOMB = 0, SOGLIAFORZAPEDALE = 0;
    int SOGLIAFORZASTAZ = 0, SOGLIAFORZALEVA = 0, SOGLIAOVALIZZAZIONE = 0, SOGLIADERIVA = 0;
    double SOGLIAEFFSOCCORSO = 0;
    int EFFTOTSERVIZIO = 0, EFFTOTSTAZIONAMENTO = 0, EFFTOTSTAZIONAMENTOCOMB = 0, EFFASSEPOSTERIORE = 0;
    int EFFTOTSERVIZIOPARZIALE = 0, EFFTOTSERVIZIOESTRAPOLATE = 0;
    double EFFTOTSOCCORSO = 0, EFFTOTSOCCORSOESTRAPOLATE = 0;
    double maxPressione = 0, pressioneMaxCircuito = 0;
    int TOTPROVEDAFARE = 0;

    // ---- instrument identification, filled before each identification file is written ----
    tidfile DATIIDENTIFICAZIONE;

    // ---- network signing ----
    QString OMOLOGAZIONE;
    QString TIPOCOLLEGAMENTO;
    QString IDChiave, DATAREGCHIAVE;
    QString PRIVATEKEY;   // read from the key file at start; never logged or shown
    bool PROGRAMMABRENVIK = false;

    // ---- instruments and user interface ----
    TDATIAPPA DATISOS, DATIDER;
    int VALPED1 = 0, VALPED2 = 0;
    QTime timepedalometro;
    int TheMsgVal = 0, TheMsgVal2 = 0;
    bool distaloFlag = false;
    quint8 TEXTPERMIN = 255;

    // ---- environmental data ----
    TDATIAMBIENTALI DATIAMBIENTALI;      // as read from the weather file
    TDATIAMBIENTALI DATIAMBIENTALIINS;   // as confirmed in the vehicle entry form
};
