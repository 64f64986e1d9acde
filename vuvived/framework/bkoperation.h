#pragma once
// A background operation: a Threadkvr whose thread runs one member function of its
// target object with three int arguments (the plate engine's loops, the pedal meter's
// readers).
//
// The target is told to stop through a member function of its own (its stop flag set,
// its pending reads interrupted), which Kill calls before it joins the thread: that is
// what ends a loop that checks its target's flag rather than this object's safe points.

#include "framework/threadkvr.h"

#include <memory>
#include <string>

template <class T>
class BKOperation : public Threadkvr {
public:
    using Funzione = int (T::*)(int, int, int);
    using Ferma = void (T::*)();

    // The target, the member function that tells it to stop, and the thread's name.
    BKOperation(T* oggetto, Ferma ferma, const std::string& nome) : oggetto_(oggetto), ferma_(ferma)
    {
        SetNome(nome);
    }

    // A running thread is ended with Kill(0) (its safe form, see Threadkvr::Kill) and
    // joined; the further event is closed when set; then the Threadkvr destructor finds
    // no thread. "Running" is asked and the kill done in one step (KillSeAttivo): a thread
    // that ends between the two gets no "already ended" box from a destructor.
    ~BKOperation() override
    {
        KillSeAttivo(0);
        evento_.reset();
        StopAndJoin();
    }

    // Stores the member function and its arguments and starts the thread: its handle, 0
    // after StartTread's error box. While a thread runs it keeps what it runs.
    Handle Avvia(Funzione funzione, int a, int b, int c)
    {
        if (!IsRunning()) {
            funzione_ = funzione;
            a_ = a;
            b_ = b;
            c_ = c;
        }
        return StartTread();
    }

    int Run() override { return funzione_ ? (oggetto_->*funzione_)(a_, b_, c_) : 0; }

    T* GetOggetto() const { return oggetto_; }
    // A further event of the owner's, closed with the operation (its deleter closes it).
    void SetEvento(std::shared_ptr<void> evento) { evento_ = std::move(evento); }
    bool HaEvento() const { return evento_ != nullptr; }

protected:
    void Interrompi() override
    {
        if (oggetto_ && ferma_)
            (oggetto_->*ferma_)();
    }

private:
    T* oggetto_;
    Ferma ferma_;
    Funzione funzione_ = nullptr;
    int a_ = 0;
    int b_ = 0;
    int c_ = 0;
    std::shared_ptr<void> evento_;
};
