#pragma once
// The application object of the program (and of its tests), and the modal run of a form
// whose opener handles what goes wrong in it.
//
// An exception thrown by a handler that Qt's event loop called (a slot, a timer, a key or
// a paint of an open form) never reaches the code that opened the form: it would unwind
// through the event dispatcher, which cannot carry it, and end the program. The
// application catches it where it delivers the event. When a form shown through
// eseguiModale is open, the innermost one takes the exception: it is closed by its own
// way out (a running test stops as on Esc and closes once its run has returned, its motors
// stopped), and eseguiModale throws the exception again to its opener, which logs it and
// goes back to its menu. Without such a form the exception goes to the application's
// error report: a message box with its message, after which the program goes on. A
// command that lets an exception pass, and still has its own work to do once the report
// is closed, hands it over with segnala.

#include <QApplication>
#include <QString>

#include <exception>
#include <vector>

class QDialog;
class QWidget;

namespace platform {

class EsecuzioneModale;

class Applicazione : public QApplication {
public:
    Applicazione(int& argc, char** argv);
    ~Applicazione() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The application object, when it is one of these.
    static Applicazione* istanza();

    // The text of an exception for the operator: its message, or its class in brackets
    // when it has no message of its own (not derived from std::exception).
    static QString testoEccezione(const std::exception_ptr& e);

    // An exception that a command lets pass, taken as one a handler threw where the
    // application delivers an event: by the innermost form of eseguiModale that is open,
    // else by the error report, which returns once the operator has closed it.
    static void segnala(std::exception_ptr e);

    // The error report of a conversion or I/O error that a command meets and stops at, with
    // the form that ran it staying open: the message, with the program's title, as the
    // report shows an exception that reached it.
    static void rapportoErrore(const QString& testo, QWidget* parent = nullptr);

private:
    friend class EsecuzioneModale;
    void eccezioneConsegnata(std::exception_ptr e);
    // The error report: the message, with the program's title.
    static void rapportoErrore(const std::exception_ptr& e);

    std::vector<EsecuzioneModale*> m_esecuzioni;   // the modal runs open, innermost last
};

// Shows `form` modally, as QDialog::exec does, and returns its result. An exception that
// a handler throws while the form is open (or while it is being shown) closes the form and
// is thrown again from here once the form's run has ended. Without an Applicazione it is
// QDialog::exec.
int eseguiModale(QDialog& form);

} // namespace platform
