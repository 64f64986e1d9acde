#include "platform/applicazione.h"
#include "platform/dialogs.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace platform {

// One modal run of eseguiModale: the form, the loop that waits for its end, and the first
// exception a handler threw while it was the innermost run.
class EsecuzioneModale : public QObject {
public:
    EsecuzioneModale(Applicazione& app, QDialog& form) : m_app(app), form(&form)
    {
        m_app.m_esecuzioni.push_back(this);
        form.installEventFilter(this);
        connect(&form, &QDialog::finished, &ciclo, &QEventLoop::quit);
    }
    ~EsecuzioneModale() override
    {
        std::erase(m_app.m_esecuzioni, this);
        if (form)
            form->removeEventFilter(this);
    }
    EsecuzioneModale(const EsecuzioneModale&) = delete;
    EsecuzioneModale& operator=(const EsecuzioneModale&) = delete;

    // Keeps the first exception and closes the form, from the event loop: the handler that
    // threw has unwound by then, and a form still being shown is not closed under its show.
    void eccezione(std::exception_ptr e)
    {
        if (!eccezionePresa)
            eccezionePresa = std::move(e);
        if (m_chiusuraChiesta)
            return;
        m_chiusuraChiesta = true;
        QMetaObject::invokeMethod(this, [this] { chiudi(); }, Qt::QueuedConnection);
    }

    Applicazione& m_app;
    QPointer<QDialog> form;
    QEventLoop ciclo;
    std::exception_ptr eccezionePresa;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Hidden in any way, not only by done(): the run is over.
        if (watched == form && event->type() == QEvent::Hide)
            ciclo.quit();
        return false;
    }

private:
    void chiudi()
    {
        if (!form)
            return;
        // The modal windows opened over the form (a message box it asked) close first, so
        // that their own loops give the control back; at most a few, and never one that
        // stays open when asked to close.
        for (int i = 0; i < 16; ++i) {
            QWidget* sopra = QApplication::activeModalWidget();
            if (!sopra || sopra == form || !sopra->isVisible())
                break;
            sopra->close();
            if (sopra == QApplication::activeModalWidget() && sopra->isVisible())
                break;
        }
        // The form's own way out: a form whose work is running stops it as on Esc and closes
        // once it has returned.
        if (form->isVisible())
            form->close();
    }

    bool m_chiusuraChiesta = false;
};

Applicazione::Applicazione(int& argc, char** argv) : QApplication(argc, argv) {}

Applicazione::~Applicazione() = default;

Applicazione* Applicazione::istanza() { return dynamic_cast<Applicazione*>(QCoreApplication::instance()); }

bool Applicazione::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Never past this point: the dispatcher below cannot unwind it.
        eccezioneConsegnata(std::current_exception());
    }
    return false;
}

void Applicazione::eccezioneConsegnata(std::exception_ptr e)
{
    if (!m_esecuzioni.empty()) {
        m_esecuzioni.back()->eccezione(std::move(e));
        return;
    }
    rapportoErrore(e);
}

void Applicazione::segnala(std::exception_ptr e)
{
    if (Applicazione* app = istanza())
        app->eccezioneConsegnata(std::move(e));
    else
        rapportoErrore(e);
}

void Applicazione::rapportoErrore(const std::exception_ptr& e)
{
    // The application's error report: the message, with the program's title; the operator
    // closes it and goes on.
    rapportoErrore(testoEccezione(e));
}

void Applicazione::rapportoErrore(const QString& testo, QWidget* parent)
{
    messageBox(testo, applicationDisplayName(), QMessageBox::Ok, QMessageBox::Critical, parent);
}

QString Applicazione::testoEccezione(const std::exception_ptr& e)
{
    if (!e)
        return {};
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromLocal8Bit(x.what());
    } catch (...) {
        const std::type_info* tipo = abi::__cxa_current_exception_type();
        const char* grezzo = tipo ? tipo->name() : "";
        int stato = 0;
        const std::unique_ptr<char, decltype(&std::free)> leggibile(abi::__cxa_demangle(grezzo, nullptr, nullptr, &stato),
                                                                   &std::free);
        return QStringLiteral("[") + QString::fromLatin1(stato == 0 && leggibile ? leggibile.get() : grezzo)
               + QStringLiteral("]");
    }
}

int eseguiModale(QDialog& form)
{
    Applicazione* app = Applicazione::istanza();
    if (!app)
        return form.exec();
    // As QDialog::exec: modal for the whole application, not deleted by its own closing
    // while it runs, its result reset.
    const bool cancellaAllaChiusura = form.testAttribute(Qt::WA_DeleteOnClose);
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    const bool eraModale = form.testAttribute(Qt::WA_ShowModal);
    form.setAttribute(Qt::WA_ShowModal, true);
    form.setResult(0);
    std::exception_ptr eccezione;
    {
        EsecuzioneModale esecuzione(*app, form);
        form.show();
        // A form that closed, or threw, while it was being shown has no run to wait for.
        if (!esecuzione.eccezionePresa && form.isVisible())
            esecuzione.ciclo.exec(QEventLoop::DialogExec);
        eccezione = esecuzione.eccezionePresa;
    }
    if (eccezione && form.isVisible())
        form.hide();
    form.setAttribute(Qt::WA_ShowModal, eraModale);
    const int esito = form.result();
    if (cancellaAllaChiusura)
        delete &form;
    if (eccezione)
        std::rethrow_exception(eccezione);
    return esito;
}

} // namespace platform
