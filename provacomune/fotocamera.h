#pragma once
// The plate-recognition camera program, reached through files in its exchange folder.
// Every file is named after the test identifier: <id>.CLK is the request the workstation
// writes, <id>.FOT the camera's answer (an INI text, section "FotoTarga"), <id>.IMM the
// image that may accompany it. The camera program takes the request away when it starts,
// then writes the answer.
//
// The identifier comes from outside (the booking): it is checked before it becomes part of
// a path, and a refused one writes and deletes nothing.

#include <QString>

#include <functional>
#include <optional>

// What the request tells the camera.
struct TRICHIESTAFOTO {
    int forza1 = 0;                    // ForzaFrenanteSingolaSx
    std::optional<int> forza2;         // ForzaFrenanteDx; empty: written empty, 0 expected back
    std::optional<QString> asseRuotaSingola;   // AsseRuotaSingola, motorcycles only
    QString targa;                     // TargaNominale
    QString dataPrimaImm;              // DataPrimaImm, "ddmmyyyy" or empty
    QString categoriaInt;              // CategoriaInternazionale
    QString codiceCic;                 // CodiceCIC
    // AsseRuotaSingola as the last key (the roller tests' request) rather than after the
    // forces (the plate test's).
    bool asseRuotaSingolaInFondo = false;
    // The force 2 the answer must carry.
    int forza2Attesa() const { return forza2.value_or(0); }
};

// The request file's text (CR LF lines).
QByteArray testoRichiestaFoto(const TRICHIESTAFOTO& r);

// The camera's answer as read.
struct TRISPOSTAFOTO {
    // The two forces read back; empty reads as 0, a text that is not a whole number as
    // nothing (never equal to a force sent).
    std::optional<int> forzaSx, forzaDx;
    QString targaRiconosciuta;
    bool conImmagine = false;          // GenerazioneFileIMM "S"
    QString esito;                     // EsitoRiconoscimento
    // "R" or "N": the plate counts as recognised.
    bool riconosciuta() const { return esito == QLatin1String("R") || esito == QLatin1String("N"); }
    bool forzeCoincidono(const TRICHIESTAFOTO& r) const
    {
        return forzaSx == r.forza1 && forzaDx == r.forza2Attesa();
    }
};

TRISPOSTAFOTO leggiRispostaFoto(const QByteArray& testo);

// The photo of an answer: the values of the keys "1", "2", ... of section "FotoTarga"
// (up to 20,000, stopping at the first missing one) joined, stripped of blanks and line
// ends and decoded as base64. Empty when there is none, when the text is not valid base64
// (padded to whole groups of four) or when the photo would exceed kFotoMassimaByte.
constexpr qsizetype kFotoMassimaByte = 16 * 1024 * 1024;
QByteArray fotoDaRisposta(const QByteArray& testo);
// The text of the camera's answer file, read up to the size an answer with a photo within
// the cap can have (a larger file is read that far only); empty when it cannot be read.
QByteArray testoRisposta(const QString& fileRisposta);
// The photo of the answer file `fileRisposta` written to `fileFoto` (whole or not at all).
// A picture left there earlier is removed first, so the result is true only when this
// answer held a photo. An answer file too large to hold a photo within the cap has none.
bool scriviFotoDaRisposta(const QString& fileRisposta, const QString& fileFoto);

// The files of one identifier in one folder.
struct TFILEFOTO {
    QString clk, fot, imm;
};
// Empty names when the identifier is refused (a path separator, "..", a control
// character, empty).
TFILEFOTO fileFoto(const QString& cartella, const QString& protocollo);
// The answer file (<id>.FOT) and the image file (<id>.IMM) of the identifier in the folder,
// whatever the case of their names; empty when there is none.
QString rispostaPresente(const QString& cartella, const QString& protocollo);
QString immaginePresente(const QString& cartella, const QString& protocollo);

// How the photo procedure ended.
enum class TESITOFOTO {
    Acquisita,          // an answer with matching forces (recognised or not: see risposta)
    ForzeDiverse,       // the answer's forces differ from those sent
    ErroreTimeout,      // the camera did not take the request, or no answer after it did
    VeicoloUscito,      // the vehicle left the plates while the photo was awaited
    Interrotta,         // the test stopped
    NonAcquisita,       // no answer file where one was expected (request or answer gone)
    NomeRifiutato,      // the identifier cannot name a file
    ScritturaFallita,   // the request could not be written or handed over
};

struct TRISULTATOFOTO {
    TESITOFOTO esito = TESITOFOTO::Interrotta;
    TRISPOSTAFOTO risposta;
    bool richiestaPresente = false;    // the request still lay in the camera folder at the end
    bool rispostaLetta = false;        // the camera's answer was read (risposta holds it)
};

// The photo procedure: clears the camera folder, hands the request over, waits for the
// camera to take it (limit `attesaMs`) and for its answer (3 s more). Every wait is a
// wait on the program clock ending on its event, on `attiva` turning false or on
// `veicoloUscito` (asked once per 100 ms).
struct TPROCEDURAFOTO {
    QString cartellaCamera;            // the camera's exchange folder
    QString cartellaProgramma;         // where the request is written first
    QString cartellaUscita;            // where answers of earlier attempts are cleared too
    QString protocollo;
    qint64 attesaMs = 15000;
    // The request's own traces besides its start and its hand-over: its writing done, and
    // the wait for the camera to take it begun.
    bool tracceRichiesta = false;
    // Once the camera took the request its answer is awaited, between its own two traces,
    // also when the vehicle left in the same pass (that wait then ends at once); without
    // this, only while the vehicle is there.
    bool attesaRispostaDopoUscita = false;
    std::function<bool()> attiva;
    // Called once the request lies in the camera folder, before the wait for the camera.
    std::function<void()> dopoConsegna;
    std::function<bool()> veicoloUscito;
    std::function<void(const QString&)> avanzamento;   // the third centre line while waiting
    std::function<void(const QString&)> traccia;

    TRISULTATOFOTO esegui(const TRICHIESTAFOTO& richiesta);
};

// Moves the answer and the image of the identifier from the camera folder to `cartella`
// (copy with overwrite, delete after a good copy), or deletes them when `cartella` is empty.
void spostaFileFoto(const QString& cartellaCamera, const QString& protocollo, const QString& cartella);
