#pragma once
// What the calibration tools do on the controller board: the paced reading loop, the
// roller and platform readings with their means, the cells of one plate board, the
// zeroings, the drift potentiometer and the taking of a calibration point. Plain code
// over the board client; the forms show what it returns.

#include "service/taratura.h"

#include "provacomune/numerobit.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

class TconnectScheda;
class TCADENZA;
class TTABELLATARATURA;

// Runs `giro` once per period of `cadenza` while `continua` holds; the wait between two
// rounds is idle on the program clock and ends as soon as `continua` fails.
void cicloLettura(TCADENZA& cadenza, const std::function<bool()>& continua, const std::function<void()>& giro);

// What the bench is, for the roller operations.
struct TBANCORULLI {
    QString indirizzo1, indirizzo2;
    bool autocarro = false;
    int tipoScheda = 1;
    bool peseSeparate = false;
    bool debug = false;
    QString logFolder;   // "error.log" and "utility.log" of the zeroings and switches
    // The form's reading flag: the zeroings ask a board again (up to their number of
    // attempts) only while it holds. Unset: one attempt.
    std::function<bool()> letturaPeso;
    // The board of a roller channel: the second board for channels 2 and 4 of a truck bench
    // with the controller-board path, else the first.
    QString indirizzoCanale(int canale) const;
};

// ---- readings ----

struct TLETTURARULLI {
    bool errore = false;
    bool pronta = false;      // a mean of 15 readings is ready
    int kg = 0, newton = 0, millivolt = 0;
    bool cella = false;       // a brake channel: the values at the cell
    int cellaKg = 0, cellaN = 0;
};

class TLETTORERULLI {
public:
    TLETTORERULLI(TconnectScheda& scheda, QString indirizzo, int canale);
    // Switches the board to the channel's inputs ("A" weights, "B" brakes); true on "OK".
    bool commuta();
    // One reading.
    TLETTURARULLI leggi();

private:
    TconnectScheda& m_scheda;
    QString m_indirizzo;
    int m_canale;
    TMEDIA m_media{kLettureRulli};
};

struct TLETTURAPIATTAFORMA {
    bool errore = false;
    bool pronta = false;      // a mean of 5 readings is ready
    int kg = 0, newton = 0, millivolt = 0;
};

class TLETTOREPIATTAFORMA {
public:
    // `canale`: 1..40, weight 2p-1 or brake 2p of plate p.
    TLETTOREPIATTAFORMA(TconnectScheda& scheda, int canale);
    TLETTURAPIATTAFORMA leggi();

private:
    TconnectScheda& m_scheda;
    int m_canale;
    TMEDIA m_media{kLetturePiattaforma};
};

// The channel of a platform plate in a mode ("P" weight, else brake); 0 outside 1..20.
int canalePiattaforma(int piastra, const QString& modo);

// ---- the cells of one plate board (detail view) ----

struct TCELLA {
    bool letta = false;
    int valore = 0;
    double millivolt = 0;
    bool fuoriScala = false;
    int kg = 0;
};
// The board channels shown in the front-left, front-right, rear-left, rear-right, single
// brake and total places; 0: not shown.
std::array<int, 6> canaliDettaglio(bool celleSingole, bool peso);
// Reads the six places at `indirizzo` with the zeros `zeri` (1..12).
std::array<TCELLA, 6> leggiDettaglio(TconnectScheda& scheda, const QString& indirizzo, bool celleSingole, bool peso,
                                     const std::array<int, 13>& zeri);
// The zeros of channels 1..8 (10 readings, 50 ms apart) and 11, 12 (5 readings): the mean
// of the good readings; a channel with none keeps its zero.
void zeroDettaglio(TconnectScheda& scheda, const QString& indirizzo, std::array<int, 13>& zeri);

// Switches the board of roller channel 1..4 to its inputs ("A" weights for 1 and 2, "B"
// brakes for 3 and 4): a refusal goes to "error.log", a success to "utility.log" when the
// client logs its traffic. True on "OK"; what follows goes on either way.
bool commutaCanaleRulli(TconnectScheda& scheda, const TBANCORULLI& banco, int canale);

// ---- zeroings of a roller bench ----

struct TESITO {
    bool ok = false;
    QString messaggio;   // to show; empty: nothing
};
// A board that does not switch its inputs is only logged: the cells are zeroed all the same.
TESITO azzeramentoPesoRulli(TconnectScheda& scheda, const TBANCORULLI& banco);
TESITO azzeramentoFrenoRulli(TconnectScheda& scheda, const TBANCORULLI& banco);
// One roller channel 1..4: kind "P" or "F", side 1 or 2, on the inputs as they are; only
// logged.
bool azzeramentoCanaleRulli(TconnectScheda& scheda, const TBANCORULLI& banco, int canale, const QString& nome);
// One platform channel.
TESITO azzeramentoCanalePiattaforma(TconnectScheda& scheda, int canale);

// ---- calibration points ----

// The load typed for a roller point: the box's whole number and text, whether a brake
// reference refers to the cell ("CELLA"), the model code and the unit shown ("N").
struct TVALORERULLI {
    int valore = 0;
    QString testo;
    bool cella = false;
    QString modello;
    bool newton = false;
};
// Switches the channel's board (a refusal is only logged), forms the reference P
// (kilograms) with its trace lines, reads the channel without calibration and inserts the
// point into its row. A failed reading stores nothing. `conferma` answers for a P already
// held.
TESITO scriviPuntoRulli(TconnectScheda& scheda, TTABELLATARATURA& tabella, const TBANCORULLI& banco, int canale,
                        const QString& nome, const TVALORERULLI& valore, const std::function<bool()>& conferma);
TESITO scriviPuntoPiattaforma(TconnectScheda& scheda, TTABELLATARATURA& tabella, int canale, double P,
                              const std::function<bool()>& conferma);

// ---- drift plate ----

struct TLETTURADERIVA {
    int millivolt = 0;      // the potentiometer
    int differenza = 0;     // zero minus reading
    double millimetri = 0;
};
// The potentiometer of the board at `indirizzo`; none when it did not answer.
std::optional<int> leggiPotenziometro(TconnectScheda& scheda, const QString& indirizzo);
std::optional<TLETTURADERIVA> leggiDeriva(TconnectScheda& scheda, const QString& indirizzo, int zero, double rapportoSX,
                                          double rapportoDX);

// ---- the board's version ----

// Reads the version of the board at `indirizzo` ("ERRORE" when it did not answer) and
// decides the client's NUMEROBIT from it (numeroBitScheda, "TRU rev5" boards of every
// model included); `salva` hears the number when the version decided it.
QString versioneERisoluzione(TconnectScheda& scheda, const QString& indirizzo, const QString& modello,
                             const std::function<void(int)>& salva);
