#pragma once
// The connection test: asks every board a tester model should have for its version,
// stores the version text and the instrument's serial number, and looks for the boards on
// the serial ports when they do not answer. It also reads the firmware versions stored
// when the configuration is confirmed.
//
// The test sees the configuration being edited through a small link (port, baud rate,
// model, serial number, the suspension and side-slip options, and the port written back)
// and the plant through another (tester kind, board addresses, the configuration row's
// version and serial number, the parameter store, the model's default parameters). What
// it shows is kept in plain fields, which a form mirrors after each step.

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class TconnectScheda;

// The configuration being edited, as the connection test and the firmware update see it.
class LinkConfigurazione {
public:
    virtual ~LinkConfigurazione() = default;
    virtual QString porta() const = 0;           // "COM3"
    virtual void setPorta(const QString& porta) = 0;
    virtual QString baudrate() const = 0;        // the text of the baud-rate list
    virtual QString modello() const = 0;
    virtual QString numeroSerie() const = 0;
    virtual bool sospensioni() const = 0;
    virtual bool deriva() const = 0;
};

// The board addresses of the plant, decimal texts.
enum class Indirizzo { Motori, Banco1, Banco2, Vuvived, PiastreSX, PiastreCX, PiastreDX };

// The plant the test reads and writes besides the configuration being edited.
class ImpiantoTestConnessione {
public:
    virtual ~ImpiantoTestConnessione() = default;
    virtual int tipoPfr() const = 0;              // 1 rollers, 0 plates
    virtual void setTipoPfr(int tipo) = 0;
    virtual bool multivuvived() const = 0;
    virtual void setMultivuvived(bool on) = 0;
    virtual QString tipoImpianto() const = 0;     // "MOTO", "AUTO", "AUTOCARRO"
    virtual QString cartellaProgramma() const = 0;
    virtual int numPiastreTot() const = 0;
    virtual QString indirizzo(Indirizzo quale) const = 0;
    virtual void setIndirizzo(Indirizzo quale, const QString& valore) = 0;
    // Columns VERFIRMWARE and NUMSERIE of the configuration row (each write posted).
    virtual QString verFirmware() const = 0;
    virtual void setVerFirmware(const QString& testo) = 0;
    virtual QString numeroSerie() const = 0;
    virtual void setNumeroSerie(const QString& testo) = 0;
    // Columns PORTA and NUMPORTA of the configuration row: the port a search found the
    // boards on ("COM3"), posted.
    virtual void memorizzaPorta(const QString& porta) = 0;
    virtual void writeEntryValue(const QString& sezione, const QString& entry, const QString& valore) = 0;
    // The model's default parameters, every value reset.
    virtual void caricaValoriDefault(const QString& modello) = 0;
};

namespace testconnessione {

// The version part of a board's reply: the text before its first "#", or all of it.
QString parteVersione(const QString& risposta);
// The serial number in a reply: between the first "#" and the first "@" after it; empty
// without "@".
QString numeroSerie(const QString& risposta);
// Not empty, no "X" or "x", not ending in "000".
bool numeroSerieUsabile(const QString& numero);
// The suspension ("S...") and side-slip ("D...") serial numbers of a single-board roller
// bench in a reply with a "#": "S" up to "D" (to the end without a "D"; empty when the "D"
// comes first) and "D" to the end, searched after the "@" (after the "#" without one).
struct SerieAccessorie {
    std::optional<QString> sospensioni;   // set when an "S" follows the "@"
    std::optional<QString> deriva;        // set when a "D" follows the "@"
};
SerieAccessorie serieAccessorie(const QString& risposta);
// The plate-board address cycle of the searches: "2" -> "71" -> "72" -> "2"; any other
// address stays.
QString indirizzoSuccessivo(const QString& indirizzo);
// "\\.\COM" followed by the port text without its first three characters.
QString nomePorta(const QString& porta);
// The baud-rate text as a number; 0 for a text that is not a positive integer.
quint32 baudDaTesto(const QString& testo);

// The firmware versions of the plant's boards as stored when the configuration is
// confirmed: nullopt when nothing is to be stored (board kind other than 1, or the motor
// or plate board silent).
std::optional<QString> versioniFirmware(TconnectScheda& scheda, const LinkConfigurazione& link,
                                        const ImpiantoTestConnessione& impianto, int tipoScheda);

} // namespace testconnessione

// One run of the connection test for a model (`MODELLOPFR`).
class TestConnessione {
public:
    TestConnessione(TconnectScheda& scheda, LinkConfigurazione& link, ImpiantoTestConnessione& impianto);

    QString MODELLOPFR;
    QString indirizzo;
    QString numSerie;
    bool schedaNuova = false;
    QString numeroSerieDB;
    bool memorizzaDB = false;
    QString NUMSERIESOS, NUMSERIEDER;

    // What the form shows: result lines 1 to 6 (index 0 unused), the title, the search
    // buttons and the serial-number panel.
    std::array<QString, 7> righe;
    QString titolo;
    QString captionRicerca2;
    bool ricercaVisibile = false, ricerca2Visibile = false;
    bool ricercaAbilitata = true, ricerca2Abilitata = true;
    bool pannelloNumeroSerie = false;
    // Openings run so far (the first one, and one after each search that found the
    // instrument): the form translates itself after each.
    int aperture = 0;

    // Called after each change the operator should see while the test runs.
    std::function<void()> aggiornato;
    // Translates a text for a message box; unchanged when not set.
    std::function<QString(const QString&)> traduci;

    // The test: opens the line, asks the boards, stores what they answered.
    void apri();
    // "RICERCA": every serial port of the machine (and, on plate benches, the other
    // usual addresses). `porte` empty: the machine's list.
    void ricerca(QStringList porte = {});
    // "RICERCA SU": the chosen port.
    void ricercaSu();
    // The OK button: false (with a message) when the serial number is asked and empty.
    bool ok(const QString& numeroSerieDigitato);
    // The form closes: stores the typed serial number when asked, closes the line.
    void chiudi(const QString& numeroSerieDigitato);

private:
    struct Scheda {
        QString indirizzo;
        QString prefisso;   // shown before the version
        QString errore;     // shown when silent
    };
    QString chiedi(const QString& indirizzo);
    void notifica();
    QString tr(const QString& s) const { return traduci ? traduci(s) : s; }
    bool trovata(const QString& risposta, const QString& porta);

    TconnectScheda& m_scheda;
    LinkConfigurazione& m_link;
    ImpiantoTestConnessione& m_impianto;
};
