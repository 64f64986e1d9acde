#pragma once
// The controller boards of the bench on their shared serial line, as the workstation sees
// them from the wire. Written from the board's side of the protocol, apart from the
// workstation's client.
//
// Request (workstation -> boards): 10 02, address, letter, data with every 10 doubled,
// XOR of address, letter and data (doubled when 10), 10 03. Address and letter are never
// doubled. Address 255 reaches every board and none answers.
// Reply (board -> workstation): 10 02, data and XOR of the data with every 10 doubled,
// 10 03. Numbers are big-endian.
//
//   letter  request data            reply data
//   V v J   -                       text (version, velo, inverter state)
//   R       input                   raw count of the input in the group shown (16 bit)
//   P       pesi, freni             potentiometer (16 bit)
//   C       "A" | "B"               outcome word; shows the weight or the brake group
//   O       output byte             outcome word; the byte is kept
//   T       input, threshold (16)   outcome word; the input's trigger
//   A       new address             outcome word; the board answers to it afterwards
//   S       -, to 255               none: every board starts recording (synchronisation)
//   S       percent, vehicle        outcome word; the X stream starts, "STOP" at the slip
//   s       "S" | "D"               outcome word; records input 1 or 2 for K
//   U G F D H Y f                   outcome word (Y keeps a counter for L)
//   L       counter                 counter byte, then its value as text
//   I       -                       inputs byte, f1 f2 f3 f4 (16 bit each)
//   X       -                       kind 'P'/'F', left, right, inputs, f1..f4; or "STOP" after
//                                   the slip, until the next motor start
//   M N K   input                   delay (32), end (32), samples (16 each) once recorded;
//                                   delay 0 and end 0 before that
//   E       -                       six signed words
//   B, any other                    empty
//
// Frequencies are in tenths of hertz: f1 right sensing roll, f2 left roll, f3 right
// roller, f4 left roller. Inputs byte: 1 right presence, 2 left presence.
//
// Outputs byte (O): 1 left motor forward, 2 left backward, 4 right forward, 8 right
// backward, 16 double speed, 32 electric brake released (benches with one), 128 ejector.
// The rollers follow the motors unless the scenario gives their speed. A suspension
// board reads 16 and 32 as the left and right panel and 64 as "run the selected panel";
// the running panel's vibration reaches the weighing cell of its side.

#include "benchsim/scenario.h"
#include "benchsim/serialdevice.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace benchsim {

// What a board does wrong, switched on per board and per letter.
struct BoardFault {
    bool silent = false;           // no reply at all
    int replyDelayMs = -1;         // reply latency instead of the board's own
    bool badChecksum = false;      // the reply's XOR byte is wrong
    QList<int> splitAt;            // the reply frame is cut before these byte offsets
    int chunkGapMs = 0;            // time between the chunks
    std::optional<int> esito;      // outcome word other than 0
    int truncateTo = -1;           // only this many data bytes (checksum over them)
    int times = -1;                // replies it applies to; -1 = every reply
    qint64 fromMs = -1;            // applies from this time of the program clock on; -1 = always

    static BoardFault silence() { BoardFault f; f.silent = true; return f; }
    static BoardFault delay(int ms) { BoardFault f; f.replyDelayMs = ms; return f; }
    static BoardFault damagedChecksum() { BoardFault f; f.badChecksum = true; return f; }
    static BoardFault split(QList<int> at, int gapMs = 0) { BoardFault f; f.splitAt = std::move(at); f.chunkGapMs = gapMs; return f; }
    static BoardFault outcome(int value) { BoardFault f; f.esito = value; return f; }
    static BoardFault shortPacket(int dataBytes) { BoardFault f; f.truncateTo = dataBytes; return f; }
    // The board goes silent at a time of the program clock and stays so.
    static BoardFault silentFrom(qint64 clockMs) { BoardFault f; f.silent = true; f.fromMs = clockMs; return f; }
    // The same fault for the next n replies only.
    BoardFault volte(int n) const { BoardFault f = *this; f.times = n; return f; }
    // Parses "silent", "silent:MS" (silent from MS of the program clock on), "delay:MS",
    // "checksum", "split:N[,N..]", "esito:N", "short:N", optionally followed by "*TIMES".
    static bool parse(const QString& text, BoardFault& out);
};

// The electrical data of a set of load cells behind one converter input: a load of kg
// on the set gives kg / kgPerCount() counts above the input's zero.
struct Cella {
    int numeroBit = 4096;          // converter counts over 5000 mV
    double tensione = 5;           // supply, V
    double sensibilita = 1.49;     // mV/V
    double portata = 1000;         // capacity of one cell, kg
    double numero = 4;             // cells in the set
    double guadagno = 432;         // amplifier gain
    double fattore = 1;            // correction factor
    double moltiplicatore = 1;     // lever of a brake cell: the force is this times the cell's

    double kgPerCount() const;
};

// One analogue input of a board: which quantity it measures and its scale.
struct BoardInput {
    QString quantity;
    double kgPerCount = 1.0;
    int zero = 0;

    static BoardInput cella(const QString& quantity, const Cella& c, int zero = 0)
    {
        return {quantity, c.kgPerCount(), zero};
    }
};

// One output byte as the board took it.
struct UsciteEvento {
    qint64 atMs = 0;
    quint8 byte = 0;
};

struct ControllerBoardConfig {
    int address = 1;
    QString versione = QStringLiteral("SCHEDA SIM 1.0");
    QString velo = QStringLiteral("VELO SIM");
    QString statoInverter = QStringLiteral("INVERTER OK");
    int replyDelayMs = 5;
    // Inputs shown after C "A" (weights; also what M, N, K record) and after C "B".
    QMap<int, BoardInput> gruppoA;
    QMap<int, BoardInput> gruppoB;
    // Inputs byte from this quantity; empty: the presence quantities.
    QString ingressi;
    int foriRulli = 4;
    int foriRullini = 4;
    double diametroRulli = 200;
    double diametroRullini = 50;
    // Sample blocks.
    double periodoCampioniMs = 5;
    // Plate boards: an even input without a trigger of its own (a plate's brake cell)
    // records from the trigger of the odd input before it (the plate's weight cell), so
    // both channels of a plate start together.
    bool triggerPerPiastra = false;
    // Inputs that record from the trigger of another input of the board (a plate board
    // whose brake cell is on input 11 and weight cell on input 12: 11 -> 12).
    QMap<int, int> triggerDa;
    int campioniM = 798;
    int campioniN = 798;
    int campioniK = 1199;
    // The X stream after a slip percentage.
    bool streamDopoSlittamento = true;
    int periodoStreamMs = 100;
    std::array<int, 6> frequenzeE{};
    // Motors: roller speed at normal speed (double speed doubles it) and the time to
    // reach it from standstill.
    double velocitaRulliKmh = 5.0;
    int avviamentoMs = 1000;
    // Electric brake: the rollers turn only while its bit is set (brake released), and a
    // motor started less than ritardoFrenoMs after the release is counted as a fault.
    bool frenoElettrico = false;
    int ritardoFrenoMs = 1000;
    // Suspension panels on outputs 16, 32 and 64; with no pannello curve the running
    // panel adds this vibration (kg) at frequenzaPannelloHz to its weighing cell.
    bool pannelliSospensione = false;
    double ampiezzaPannelloKg = 100;
    double frequenzaPannelloHz = 25;
    // A stopped panel runs down this long (ms) after its run bit cleared, still moving the
    // wheel on it: the run-down through the wheel's resonance that an adhesion test records.
    int rallentamentoPannelloMs = 0;

    // A roller board with the weight and brake cells of a car bench.
    static ControllerBoardConfig roller(int address);
    // Weight cells on inputs 1 and 2 of group A, brake cells on group B.
    void setCelle(const Cella& peso, const Cella& freno);
};

// A sample block as the board sends it.
struct SampleBlock {
    qint32 delay = 0;
    qint32 fine = 0;
    std::vector<quint16> campioni;
};

// A request as a board received it.
struct ReceivedRequest {
    qint64 atMs = 0;
    int address = 0;
    char letter = 0;
    QByteArray data;
};

class ControllerBoardLine;

class ControllerBoard {
public:
    ControllerBoard(ControllerBoardLine& line, ControllerBoardConfig config);

    ControllerBoardConfig& config() { return m_config; }
    const ControllerBoardConfig& config() const { return m_config; }
    int address() const { return m_config.address; }

    // Faults: per letter, or for every letter with letter 0 (a letter's own wins).
    void setFault(char letter, BoardFault fault);
    void clearFaults() { m_faults.clear(); }

    // State the workstation set.
    quint8 uscite() const { return m_uscite; }
    // Every output byte taken, with its time; the byte in force at a time.
    const QList<UsciteEvento>& storiaUscite() const { return m_storiaUscite; }
    quint8 usciteAt(qint64 clockMs) const;
    // Motor starts while the electric brake held, or released too shortly before.
    int avviiControFreno() const { return m_avviiControFreno; }
    // Roller and sensing-roll speeds now (km/h; negative backward for the rollers);
    // lato 1 left, 2 right.
    double velocitaRullo(int lato) const;
    double velocitaRullino(int lato) const;
    // The speed the motor of a side gives its roller now (km/h, negative backward),
    // whatever the scenario says of the roller.
    double velocitaMotoreOra(int lato) const;
    // The suspension panel of input 1 (left) or 2 (right) runs at that time.
    bool pannelloInMoto(int input, qint64 clockMs) const;
    char gruppo() const { return m_gruppo; }
    std::optional<int> trigger(int input) const;
    bool streaming() const { return m_streaming; }
    int percentualeSlittamento() const { return m_percentuale; }

    // A block the next M/N/K for that input returns instead of a recording.
    void setBlock(char letter, int input, SampleBlock block);

    // Readings now, as the board would send them.
    quint16 conteggio(char gruppo, int input, qint64 clockMs) const;
    quint8 byteIngressi() const;
    std::array<quint16, 4> frequenze() const;

    // Handles one request for this board; returns the reply data, or nothing for no
    // reply. Used by the line.
    std::optional<QByteArray> handle(char letter, const QByteArray& data, bool broadcast, const BoardFault* fault);
    const BoardFault* takeFault(char letter);

private:
    QByteArray record() const;
    void impostaUscite(quint8 byte, qint64 t);
    double velocitaMotore(int lato, qint64 t) const;
    QByteArray block(char letter, int input) const;
    void streamTick();
    bool slipReached() const;

    ControllerBoardLine& m_line;
    ControllerBoardConfig m_config;
    QHash<char, BoardFault> m_faults;
    BoardFault m_takenFault;
    quint8 m_uscite = 0;
    QList<UsciteEvento> m_storiaUscite;
    int m_avviiControFreno = 0;
    std::optional<qint64> m_frenoRilasciatoMs;
    // Roller speed of each side since its last motor change: from `da` towards `verso`.
    struct Rullo {
        qint64 dalMs = 0;
        double da = 0;
        double verso = 0;
    };
    std::array<Rullo, 2> m_rulli{};
    char m_gruppo = 'A';
    QHash<int, int> m_trigger;
    std::optional<qint64> m_syncMs;
    // Per input, the program-clock ms up to which its trigger was found not crossed since
    // the synchronisation (M polls do not scan the same time twice).
    mutable QHash<int, qint64> m_triggerScan;
    QHash<int, qint64> m_latoStartMs;
    QHash<QString, SampleBlock> m_presetBlocks;
    QHash<char, QByteArray> m_contatori;
    bool m_streaming = false;
    bool m_stop = false;
    int m_percentuale = 0;
    quint64 m_streamGeneration = 0;
};

// The boards of one serial line.
class ControllerBoardLine : public SerialDevice {
    Q_OBJECT
public:
    explicit ControllerBoardLine(QObject* parent = nullptr);
    ~ControllerBoardLine() override;

    ControllerBoard& addBoard(ControllerBoardConfig config);
    ControllerBoard& addBoard(int address) { return addBoard(ControllerBoardConfig::roller(address)); }
    ControllerBoard* board(int address);

    // Every well-formed request received, in order.
    const QList<ReceivedRequest>& requests() const { return m_requests; }
    int count(char letter, int address = -1) const;
    void clearRequests() { m_requests.clear(); }
    int damagedRequests() const { return m_damaged; }

    void receive(const QByteArray& bytes) override;

    // Frames reply data and sends it after the board's latency, applying a fault.
    void reply(const ControllerBoard& board, QByteArray data, const BoardFault* fault);
    // Sends a frame of data at once (streamed records).
    void sendNow(const QByteArray& data);

    // The bytes of a reply frame for data (XOR appended, 10 doubled).
    static QByteArray frame(const QByteArray& data, bool damageChecksum = false);

private:
    void dispatch(quint8 address, char letter, const QByteArray& data);

    enum class State { Idle, Dle, Address, Letter, Body, BodyDle };
    State m_state = State::Idle;
    quint8 m_address = 0;
    char m_letter = 0;
    QByteArray m_body;

    std::vector<std::unique_ptr<ControllerBoard>> m_boards;
    QList<ReceivedRequest> m_requests;
    int m_damaged = 0;
};

} // namespace benchsim
