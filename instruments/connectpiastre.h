#pragma once
// TConnectPIASTRE: the client of the directly polled plate boards (one board under each
// of up to four plates, on one line at 460800 baud), with the braking read loop over
// them, the peak analyses of a run, and the state the forms share of the plate library.
//
// Every wait is on the program clock: the user interface keeps running, and
// STOPLETTURA, set from a key press, ends every wait at once.

#include "instruments/analisipiastre.h"
#include "instruments/piastrecodec.h"
#include "instruments/recordpiastre.h"
#include "instruments/statovuvived.h"

#include "engine/pstrfrenikvr.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <memory>
#include <set>

namespace platform {
class SerialPort;
}
class TconnectPed;

class TConnectPIASTRE : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 kBaudRate = 460800;
    static constexpr int kTentativi = 4;
    // A weight at or above this is a fault of the plate, not a vehicle.
    static constexpr int kPesoGuasto = 28000;

    // The plate-test settings start as the plate library's defaults, lunghezzaVuvived 0.
    explicit TConnectPIASTRE(QObject* owner = nullptr);
    ~TConnectPIASTRE() override;

    // ---- link and protocol ----
    bool OPENCOM(const QString& PORTA);
    bool CLOSECOM();
    // The request frame for the board at CANALE; also keeps COMANDO as the command sent.
    QByteArray CREA_DOMANDA(quint8 CANALE, const QByteArray& COMANDO);
    // Sends a frame built by CREA_DOMANDA and waits for a valid reply, four attempts.
    bool INVIA_COMANDO(const QByteArray& COMANDO);
    // A command waits for its reply: the caller is an event handler that runs inside that
    // wait, and a command of its own would take the pending command's reply for its own.
    bool richiestaInCorso() const { return m_attese > 0; }
    // Feeds received bytes to the reply parser.
    void ANALIZZA_DATO(const QByteArray& DATO);
    static QByteArray MASSATOADC(int MASSA) { return piastrecodec::massaToAdc(MASSA); }
    static int ADCTOMASSA(const QByteArray& ADC) { return piastrecodec::adcToMassa(ADC); }
    // Gives the board at `indirizzo` the address `nuovo`: "c" followed by the one character
    // whose code is the new address + 128. True when a reply came (ERRORRISP then says
    // whether the board refused it). An address outside 0..127 does not fit the frame's
    // byte (it would reach another board, or give one an address nobody asks): nothing is
    // sent, false.
    bool IMPOSTAINDIRIZZO(int indirizzo, int nuovo);

    std::unique_ptr<platform::SerialPort> com;
    QString PORTA;
    int BAUDERATE = 0;
    int TIMEOUTLETTURA = 30;
    QByteArray cominviato;
    QByteArray datarisp;       // content of the last reply (at most 32 bytes)
    int idch = 0;
    int dim = 0;
    bool risp = false;
    bool inizio = false;
    bool fine = false;
    bool ERRORRISP = false;
    quint8 ERRORTYPE = 0;      // 0 none, 1 the port refused to send, 2 no reply after four attempts
    bool STOPLETTURA = false;
    bool FLAGLOG = false;
    int PESO = 0;
    int FRENO = 0;
    int DIVISIONE = 0;
    quint8 FLAGDIVISO10 = 0;
    QByteArray FILTROCONVERTITORE;
    // Folder of COMPIASTRE.log and the read loop's logs; the program folder unless the
    // owner sets another.
    QString logFolder;

    // ---- braking read loop ----
    bool SALITA_VUVIVED(const QString& TIPO);
    bool AVVIO_LETTURA_FRENATA();
    // Reads every plate of LETTURAASSE once; false when stopped or a plate did not answer.
    bool AVVIO_LETTURA_PIASTRE();
    bool ATTESA_DISCESA_PIASTRE(int PESO_, int ATTESA);
    double CALCOLO_PESOTOTALE_PIASTRE(bool monoasse, bool monoasseAnteriore);
    // Zeroes the four plates; the mask of the plates whose both channels were zeroed.
    int AZZERAMENTOSENSORI();

    int TRIGGERPESO = 150;
    int MAXLETTURE = 0;
    int LETTUREPROVA = 0;
    bool MONOASSE = false;
    bool ASSEANTERIORE = false;
    quint8 dt = 0;
    std::set<int> ATTESAASSE;
    std::set<int> LETTURAASSE;
    CellInfo_PstrFreniKvr LETTURAPIASTRE{};
    int NUMLETTURAFRENATA = 0;
    std::array<std::array<int, 21>, 4> DATIPESOSTABILE{};   // [plate 0..3][sample 1..20]
    int DEVSTANDARD = 0;
    int TEMPOSTABILITA = 0;
    bool stabilita = false;
    int TRIGGERFRENO = 0;
    qint64 tempo1 = 0;   // ms of the program clock
    qint64 tempo2 = 0;
    double velocitaIngresso = -1;
    bool VUVIVED1DISABILITATA = false;
    bool VUVIVED2DISABILITATA = false;
    bool VUVIVED3DISABILITATA = false;
    bool VUVIVED4DISABILITATA = false;
    int FrenoAmmissibile = 100;
    int FrenoAmmissibile2 = 100;
    bool USAVELOCITAPIASTRE = false;
    // The longest wait for the plates to empty, ms.
    int ATTESAMASSIMADISCESA = 240000;
    // No plate answered in a whole round of the last wait, read loop or single read (every
    // exchange gave up after its attempts, or the port refused to send): the wait for the
    // vehicle and the read loop end with False. The wait for the plates to empty counts such
    // a read as no plate free and goes on to its end, leaving the flag as its last read left
    // it. Cleared when one of them begins.
    bool lineaMuta = false;

private:
    struct Curve;
    std::unique_ptr<Curve> m_curve;

public:
    Tdatafrenata& DATAFRENATA;
    Tdatafrenata& DATAFRENATAtemp;
    Tdatafrenata& DATAFRENATAPROVA;

    // ---- analyses ----
    void RilevaPiccoFrenata(const QString& categoria, const tdatiVeicolo& DATIVEICOLO, quint8 TIPOFRENATA,
                            quint8 ordineAsse, bool ASSEDOPPIO);
    bool ElaborazioneCurvaAutocarro(bool LEGGERO, TRISULTATIASSETOTALE& RISULTATIVEICOLO, quint8 ASSIMOTRICE,
                                    quint8 ASSIVEICOLO);
    trisultatifrenata risultatifrenata{};
    tMultiPiattaforme& datifrenatamultivuvived;
    // The command channels of the multi-plate bench's last run, filled by the plate test.
    tComandi daticomandi{};

    // ---- what the forms share of the plate library ----
    StatoVuvived vuvived;
    ImpostazioniFrenata_PstrFreniKvr& ImpostazioniFrenata;
    // The pedal meter whose values each read cycle records; none: 0.
    TconnectPed* ConnectPed = nullptr;

private:
    void log(const QString& file, const QString& text) const;
    void logTraffico(const QString& text) const;
    void ricevuti(const QByteArray& data);
    // One "P" exchange with plate c; true with PESO and FRENO set.
    bool leggiPiastra(int c);
    bool inStop() const { return STOPLETTURA; }
    void ricampiona();
    // The plates polled in one round and those whose exchange gave up.
    struct GiroPiastre {
        int lette = 0;
        int mute = 0;
        QString elenco;
        // Counts the exchange with `piastra`; returns `risposta`.
        bool conta(int piastra, bool risposta, quint8 errore);
    };
    // One "P" exchange with plate c, counted in the round.
    bool leggiNelGiro(int c, GiroPiastre& giro);
    // After a round: when every plate polled gave up, sets lineaMuta, logs it and returns true.
    // Inside the wait for the plates to empty a silence is logged once, when it begins.
    bool fineGiro(const GiroPiastre& giro);

    piastrecodec::Assembler m_assembler;
    quint8 m_canale = 0;
    bool m_scartata = false;
    quint64 m_pezzi = 0;
    // The wait for the plates to empty runs, and the silence of its reads is in the log.
    bool m_attesaDiscesa = false;
    bool m_silenzioRegistrato = false;
    int m_attese = 0;   // INVIA_COMANDO calls waiting for their reply
};

// Start of the plate library for this program: its message boxes routed to the program's
// message helper on the GUI thread.
void iniziaLibreriaPiastre();
