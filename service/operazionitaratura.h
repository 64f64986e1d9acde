#pragma once
// What the calibration tools do on the controller board: the paced reading loop, the
// roller and platform readings with their means, the cells of one plate board, the
// zeroings, the drift potentiometer and the taking of a calibration point. Plain code
// over the board client; the forms show what it returns.

#include "service/taratura.h"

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
    QString logFolder;   // "error.log" of the zeroings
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

// ---- zeroings of a roller bench ----

struct TESITO {
    bool ok = false;
    QString messaggio;   // to show; empty: nothing
};
TESITO azzeramentoPesoRulli(TconnectScheda& scheda, const TBANCORULLI& banco);
TESITO azzeramentoFrenoRulli(TconnectScheda& scheda, const TBANCORULLI& banco);
// One roller channel 1..4: kind "P" or "F", side 1 or 2.
TESITO azzeramentoCanaleRulli(TconnectScheda& scheda, const TBANCORULLI& banco, int canale, const QString& nome);
// One platform channel.
TESITO azzeramentoCanalePiattaforma(TconnectScheda& scheda, int canale);

// ---- calibration points ----

// Reads the channel without calibration and inserts the point (kilograms) into its row.
// A failed switch or reading stores nothing. `conferma` answers for a P already held.
TESITO scriviPuntoRulli(TconnectScheda& scheda, TTABELLATARATURA& tabella, const TBANCORULLI& banco, int canale,
                        const QString& nome, double P, const std::function<bool()>& conferma);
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
// decides the client's NUMEROBIT from it (numeroBitScheda); `salva` hears the number when
// the version decided it.
QString versioneERisoluzione(TconnectScheda& scheda, const QString& indirizzo, const QString& modello,
                             const std::function<void(int)>& salva);
// The parameter-store section of NUMEROBIT.
QString sezioneNumeroBit(bool autocarro);
