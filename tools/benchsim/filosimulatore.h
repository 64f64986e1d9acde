#pragma once
// The simulator's own thread for the tools that drive the program against it on the real
// clock: a context object living in that thread, work run there and waited for, and the
// thread stopped at the end (after the bench living in it has been released there).

#include <QObject>
#include <QThread>

#include <utility>

namespace benchsim {

class FiloSimulatore {
public:
    FiloSimulatore()
    {
        m_filo.start();
        m_contesto.moveToThread(&m_filo);
    }
    ~FiloSimulatore() { ferma(); }
    FiloSimulatore(const FiloSimulatore&) = delete;
    FiloSimulatore& operator=(const FiloSimulatore&) = delete;

    // The object whose thread is the simulator's: parent of its timers, target of queued calls.
    QObject* contesto() { return &m_contesto; }

    // Runs `f` in the simulator's thread and waits for it.
    template <typename F>
    void esegui(F&& f)
    {
        QMetaObject::invokeMethod(&m_contesto, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    void ferma()
    {
        m_filo.quit();
        m_filo.wait();
    }

private:
    QThread m_filo;
    QObject m_contesto;
};

} // namespace benchsim
