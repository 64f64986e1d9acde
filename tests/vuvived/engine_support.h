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

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// Runs the simulated devices on their own thread and event loop.
class SimHost {
public:
    SimHost()
    {
        thread_.start();
        context_ = new QObject;
        context_->moveToThread(&thread_);
        run([this] {
            plates_ = new benchsim::PlateElectronics;
            pedal_ = new benchsim::VuvivedPedal;
            platesLine_ = new benchsim::PtyLine(*plates_);
            pedalLine_ = new benchsim::PtyLine(*pedal_);
        });
        platePath_ = platesLine_->devicePath();
        pedalPath_ = pedalLine_->devicePath();
    }
    ~SimHost()
    {
        run([this] {
            delete platesLine_;
            delete pedalLine_;
            delete plates_;
            delete pedal_;
        });
        QMetaObject::invokeMethod(context_, [this] { context_->deleteLater(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    SimHost(const SimHost&) = delete;
    SimHost& operator=(const SimHost&) = delete;

    // Runs f on the devices' thread and waits for it.
    void run(const std::function<void()>& f) { QMetaObject::invokeMethod(context_, f, Qt::BlockingQueuedConnection); }

    benchsim::PlateElectronics& plates() { return *plates_; }
    benchsim::VuvivedPedal& pedal() { return *pedal_; }
    QString platePath() const { return platePath_; }
    QString pedalPath() const { return pedalPath_; }
    // The library's port map: COM3 the plates, COM4 the pedal meter.
    QByteArray portMap() const { return ("COM3=" + platePath_ + ",COM4=" + pedalPath_).toLocal8Bit(); }

private:
    QThread thread_;
    QObject* context_ = nullptr;
    benchsim::PlateElectronics* plates_ = nullptr;
    benchsim::VuvivedPedal* pedal_ = nullptr;
    benchsim::PtyLine* platesLine_ = nullptr;
    benchsim::PtyLine* pedalLine_ = nullptr;
    QString platePath_;
    QString pedalPath_;
};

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
        _Inizializza_PstrFreniKvr(nullptr);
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
