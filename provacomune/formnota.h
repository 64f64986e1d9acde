#pragma once
// TFormnota: the note the operator adds to the result file at the end of a test, for
// example why the parking brake was not tested. The caller sets the kind of file
// (`tipoappa`), the reason shown (`MOTIVONOTA`), whether it concerns the parking brake,
// and the note so far; after the dialog closes, `nota` holds the text to write.
//
// On OK the note is rebuilt from the edit's lines joined with "-"; it becomes one value of
// an INI file, which refuses a value holding a control character and trims the blanks
// around it: other control characters (a pasted tab, say) become spaces and the text is
// trimmed; the blanks inside it stay as typed.
// OK is refused with "Inserire una nota di almeno 10 caratteri" (in the program's language)
// while fewer than 10 characters were added to the note given.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The text as the result file can hold it.
QString testoNota(const QString& scritto);

// The parking-brake note of a brake-test file, asked with the dialog over `padre`: the
// reason shown, the note so far, the translation of the window and of its message into
// the program's language; the note to write.
QString notaStazionamento(QWidget* padre, const QString& motivo, const QString& nota,
                          std::function<void(QWidget*)> traduciFinestra = {},
                          std::function<QString(const QString&)> traduci = {});

class TFormnota : public QDialog {
public:
    explicit TFormnota(QWidget* parent = nullptr);

    QString tipoappa;
    bool STAZIONAMENTO = false;
    QString nota;
    QLabel* MOTIVONOTA = nullptr;
    QPlainTextEdit* TESTONOTA = nullptr;
    QLabel* IMMAGINESTAZIONAMENTO = nullptr;   // the parking-brake picture, shown when STAZIONAMENTO
    QPushButton* BTNOK = nullptr;
    // Translates the window's captions when it is shown (the program's form translation).
    std::function<void(QWidget*)> traduciFinestra;
    // The program's translation of its message; none: shown as written.
    std::function<QString(const QString&)> traduci;

    int exec() override;
    // OK: the note from the edit's lines; the dialog closes, unless fewer than 10
    // characters were added (then it says so and stays open). Whether it closed.
    bool conferma();
};
