#pragma once
// Support of the engine's tests: the simulated plate electronics and pedal meter served
// on pseudo-terminals from a thread of their own (the library's direct operations block
// the test's thread), a receiver of the engine's notifications, and the program folder.

#include "benchsim/plateelectronics.h"
#include "benchsim/serialdevice.h"
#include "benchsim/vuvivedpedal.h"
#include "engine/pstrfrenikvr.h"
#include "engine/pstrnotify.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <type_traits>
#include <memory>
#include <mutex>
#include <vector>

// The simulated devices, served on the test's thread and event loop (Qt stays on one
// thread, so ThreadSanitizer sees every hand-over). A call into the library that waits
// for a device runs in parallelo(): on a thread of its own while this one pumps events.
class SimHost {
public:
    SimHost() : platesLine_(plates_), pedalLine_(pedal_) {}

    benchsim::PlateElectronics& plates() { return plates_; }
    benchsim::VuvivedPedal& pedal() { return pedal_; }
    QString platePath() const { return platesLine_.devicePath(); }
    QString pedalPath() const { return pedalLine_.devicePath(); }
    // The library's port map: COM3 the plates, COM4 the pedal meter.
    QByteArray portMap() const { return ("COM3=" + platePath() + ",COM4=" + pedalPath()).toLocal8Bit(); }

private:
    benchsim::PlateElectronics plates_;
    benchsim::VuvivedPedal pedal_;
    benchsim::PtyLine platesLine_;
    benchsim::PtyLine pedalLine_;
};

// Runs f on a thread of its own while this thread pumps events (the simulated devices
// answer); its result.
template <class F>
auto parallelo(F f)
{
    std::atomic<bool> fatto{false};
    using R = decltype(f());
    if constexpr (std::is_void_v<R>) {
        std::thread t([&] {
            f();
            fatto = true;
        });
        while (!fatto) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        t.join();
    } else {
        R r{};
        std::thread t([&] {
            r = f();
            fatto = true;
        });
        while (!fatto) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        t.join();
        return r;
    }
}

// Pumps events until the condition holds or ms pass.
template <class F>
bool attendi(F f, int ms = 2000)
{
    QElapsedTimer t;
    t.start();
    while (!f() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return f();
}

// The window the engine posts its notifications to.
class Finestra : public QObject {
public:
    struct Nota {
        int code;
        LetturaCelle lettura;
        FrenataRes risultati;
        qint64 ms;  // since the receiver was made
    };

    Finestra() { clock_.start(); }

    bool event(QEvent* e) override
    {
        if (e->type() != PstrNotifyEvent::eventType())
            return QObject::event(e);
        auto* n = static_cast<PstrNotifyEvent*>(e);
        notes.push_back({n->code(), n->lettura(), n->risultati(), clock_.elapsed()});
        return true;
    }

    std::vector<int> codes() const
    {
        std::vector<int> c;
        for (const auto& n : notes)
            c.push_back(n.code);
        return c;
    }
    std::vector<int> codesWithout(int skip) const
    {
        std::vector<int> c;
        for (const auto& n : notes)
            if (n.code != skip)
                c.push_back(n.code);
        return c;
    }
    // Pumps events until a note with one of the codes arrives or ms pass.
    bool waitFor(std::initializer_list<int> ends, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            for (const auto& n : notes)
                for (int e : ends)
                    if (n.code == e)
                        return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return false;
    }
    void pump(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }
    const Nota* last(int code) const
    {
        for (auto it = notes.rbegin(); it != notes.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }

    std::vector<Nota> notes;

private:
    QElapsedTimer clock_;
};

// A fresh program folder made current, the library told of it, and a port map.
class CartellaProgramma {
public:
    CartellaProgramma()
    {
        previous_ = QDir::currentPath();
        folder_ = QDir::temp().filePath(QString("vuvived-%1").arg(++counter()));
        QDir().mkpath(folder_);
        QDir::setCurrent(folder_);
        _Inizializza_PstrFreniKvr(0);
    }
    ~CartellaProgramma()
    {
        QDir::setCurrent(previous_);
        QDir(folder_).removeRecursively();
        _SetPortMap_PstrFreniKvr(nullptr);
    }
    QString file(const QString& name) const { return folder_ + "/" + name; }
    QString path() const { return folder_; }

private:
    static int& counter()
    {
        static int c = 0;
        return c;
    }
    QString previous_;
    QString folder_;
};
