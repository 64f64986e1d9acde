#pragma once
// Closes every modal window that opens while it lives and records its class name, so a
// command that shows a form modally returns in a test. `prima`, when given, sees each
// window before it is closed (to read or press something on it).

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>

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
