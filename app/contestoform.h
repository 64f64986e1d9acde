#pragma once
// What the vehicle forms (entry form, limits, technicians, pending bookings, formal errors,
// archive) borrow from the main window: the program state, the data module, the
// translation services, the formal check of a booking, the test forms and the desktop's
// open action. The main window fills one; a test fills its own. No form includes the main
// window's header.

#include "stato/programma.h"
#include "vehicle/elenchi.h"
#include "vehicle/inserimento.h"

#include <exception>

#include <QComboBox>
#include <QString>

#include <functional>

class QWidget;
class TDM;

// The plate-test fields set before a plate test form runs.
struct PARAMETRIPIASTRE {
    int ASSIMOTRICE = 0;   // 2 for the trailers O3 and O4
    int GRUPPOASSI1 = 0;
    int GRUPPOASSI2 = 0;
};

// Runs the test form chosen for the bench and edition, modally, and returns its
// PROVATERMINATA. A form that is not part of this version answers with a message and
// returns false.
using AVVIAPROVA = std::function<bool(FORMPROVA form, const PARAMETRIPIASTRE& piastre, QWidget* parent)>;

struct TCONTESTOFORM {
    TPROGRAMMA* programma = nullptr;
    TDM* dm = nullptr;
    TRADUTTORE traduci;                                          // Italian -> configured language
    TRADUTTORE inItaliano;                                       // configured language -> Italian
    std::function<void(QWidget*)> traduciForm;                   // the form in the configured language
    std::function<void(QWidget*, const QString&)> linguaForm;    // the form in a language ("ITA", "ENG" ...)
    std::function<QString(const QString&)> getLista;             // a list of MCTC.INI, entries CR LF
    VERIFICAPRENOTAZIONE verifica;                               // formal check of a booking
    AVVIAPROVA avviaProva;
    std::function<bool(const QString& path)> apriDocumento;      // the desktop's open action on a file

    QString tr(const QString& testo) const { return tradotto(traduci, testo); }
    // A column of the configuration row (empty when there is none).
    QVariant configurazione(const char* colonna) const;
};

// Every text box below `form` that has no validator of its own refuses control characters
// (TAB, CR, LF ...) as they are typed or pasted: the files its values reach cannot hold them.
void senzaCaratteriControllo(QWidget* form);
// Whether `testo` holds a control character (a value a text file line cannot hold).
bool haCaratteriControllo(const QString& testo);

// The log line of an exception that escaped a test form or a form's work: "[" + the
// exception's class, by its readable name (std::runtime_error) + "] - " + its message.
QString RIGA_ECCEZIONE(const std::exception& e);

// The message of a form that is not part of this version.
void funzioneNonDisponibile(const TCONTESTOFORM& c, QWidget* parent);

// The runner of the test forms that are not part of this version: each one answers
// "Funzione non disponibile in questa versione.".
AVVIAPROVA avviaProvaPredefinita(const TCONTESTOFORM& c);

// A drop-down box that shows any text, as the booking gives it, and is chosen from its
// list only: typing is refused. setText selects the entry of that text when there is one,
// else no entry.
class TComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TComboBox(QWidget* parent = nullptr);
    QString text() const { return currentText(); }
    void setText(const QString& testo);
    void setItems(const QStringList& voci);   // replaces the list; no entry selected
    void setItemIndex(int indice);            // -1 or out of range: no entry, no text
};
