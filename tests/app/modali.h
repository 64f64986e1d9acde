#pragma once
// Closes every modal window that opens while it lives and records its class name, so a
// command that shows a form modally returns in a test. `prima`, when given, sees each
// window before it is closed (to read or press something on it). quandoModale runs an
// action once on the next modal window of one class.

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

class ChiudiModali {
public:
    explicit ChiudiModali(std::function<void(QWidget*)> prima = {}) : m_prima(std::move(prima))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            classi << w->metaObject()->className();
            if (m_prima)
                m_prima(w);
            if (QPointer<QWidget> ancora = w; ancora && ancora->isVisible()) {
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    w->close();
            }
        });
        m_timer.start();
    }
    QStringList classi;

private:
    std::function<void(QWidget*)> m_prima;
    QTimer m_timer;
};

// Runs `azione` once on the modal widget of type W as soon as it is up and shown, its
// showing over (and `pronto` holds); the action closes it. The showing is over once the
// window's event loop has waited for events: a form's showing may run pending events
// itself (the translation does, between the rows of the language table), this timer's
// among them.
template <typename W>
void quandoModale(std::function<void(W*)> azione, std::function<bool(W*)> pronto = {})
{
    auto* t = new QTimer;
    t->setInterval(5);
    auto inAttesa = std::make_shared<QPointer<QWidget>>();
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, t,
                     [inAttesa] { *inAttesa = QApplication::activeModalWidget(); });
    QObject::connect(t, &QTimer::timeout, [t, azione, pronto, inAttesa] {
        auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!w || !w->isVisible() || *inAttesa != w || (pronto && !pronto(w)))
            return;
        t->stop();
        t->deleteLater();
        azione(w);
    });
    t->start();
}
