#pragma once
// A stand-in for the plate-recognition camera program. It watches its exchange folder for
// a request <id>.CLK, takes it away, and writes the answer <id>.FOT (INI text, section
// "FotoTarga") with the recognition it was given and, when asked, the image <id>.IMM.
// Written from the camera's side of the file exchange, apart from the workstation.
//
// The forces of the answer are those of the request unless the script says otherwise.

#include <QByteArray>
#include <QString>

#include <optional>

namespace benchsim {

struct CameraScript {
    enum class Guasto {
        Nessuno,
        MaiPrende,         // never takes the request
        PrendeSenzaRisposta,   // takes it and never answers
        RispostaTardiva,   // answers `ritardoMs` after taking it
        ForzeErrate,       // answers with force 1 + 10
        EsitoX,            // outcome "X" (not recognised)
        Base64Errato,      // the photo lines are not Base64
        ForzaNonNumerica,  // force 1 reads "12a"
        ImmagineMancante,  // announces the image ("S") and writes none
    };
    Guasto guasto = Guasto::Nessuno;
    QString targaRiconosciuta;         // empty: the plate of the request
    QString esito = QStringLiteral("R");
    bool conImmagine = true;
    int ritardoMs = 500;               // from taking the request to the answer
    int presaDopoMs = 0;               // a request is taken only once it has waited this long
    bool nomiMinuscoli = false;        // the answer and image are written as <id>.fot, <id>.imm
    QByteArray foto = QByteArrayLiteral("\xff\xd8\xff\xe0JFIFstand-in\xff\xd9");
};

class Fotocamera {
public:
    explicit Fotocamera(QString cartella) : m_cartella(std::move(cartella)) {}
    CameraScript script;

    // One look at the folder at time `oraMs`: takes a waiting request, writes an answer
    // that is due. Returns true when it did something.
    bool controlla(qint64 oraMs);

    int richiestePrese() const { return m_prese; }
    int risposteScritte() const { return m_risposte; }
    // The last request taken, as written.
    QByteArray ultimaRichiesta() const { return m_ultima; }

private:
    QByteArray risposta(const QByteArray& richiesta) const;

    QString m_cartella;
    QString m_inAttesa;                // identifier whose answer is due
    qint64 m_dovutaMs = 0;
    qint64 m_vistaMs = -1;             // when the waiting request was first seen
    QByteArray m_ultima;
    int m_prese = 0;
    int m_risposte = 0;
};

} // namespace benchsim
