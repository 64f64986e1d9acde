#pragma once
// The notifications of the plate library's worker threads, as the host receives them: a
// posted Qt event on the QObject given as window handle to a start export, in place of a
// message posted to a window. Each event carries its message (WM_USER, 1024), its code
// (1001 .. 1008) and copies of the live block (1001) and of the result block (1004),
// never pointers into the library: the worker overwrites its live block with the next
// reading while the receiver reads it on its own thread, and a block read half before and
// half after that would show weights and forces of two different readings together (a
// plainly wrong result); the result block a pointer would name is the engine's, read by
// _GetFrenataRes_PstrFreniKvr as before.

#include "engine/pstrfrenikvr.h"

#include <QEvent>

#include <atomic>

class PstrNotifyEvent : public QEvent {
public:
    static constexpr int kMessage = 1024;  // WM_USER
    static QEvent::Type eventType() { return static_cast<QEvent::Type>(QEvent::User + kMessage); }

    PstrNotifyEvent(int code, const LetturaCelle* lettura, const FrenataRes* risultati)
        : QEvent(eventType()), code_(code)
    {
        if (lettura) {
            lettura_ = *lettura;
            hasLettura_ = true;
        }
        if (risultati) {
            risultati_ = *risultati;
            hasRisultati_ = true;
        }
        // The event is made on a worker thread and read and freed on the receiver's:
        // the hand-over is published here and taken up by every reader.
        published_.store(true, std::memory_order_release);
    }
    ~PstrNotifyEvent() override { published_.load(std::memory_order_acquire); }

    int message() const { return kMessage; }
    int code() const { return (acquire(), code_); }  // wParam
    bool hasLettura() const { return (acquire(), hasLettura_); }
    const LetturaCelle& lettura() const { return (acquire(), lettura_); }
    bool hasRisultati() const { return (acquire(), hasRisultati_); }
    const FrenataRes& risultati() const { return (acquire(), risultati_); }

private:
    void acquire() const { published_.load(std::memory_order_acquire); }

    std::atomic<bool> published_{false};
    int code_;
    bool hasLettura_ = false;
    bool hasRisultati_ = false;
    LetturaCelle lettura_{};
    FrenataRes risultati_{};
};
