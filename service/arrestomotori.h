#pragma once
// The one way the service tools start and stop the roller motors.
//
// Every way out of a motor-running tool (a key, the form closing, a page change, a pause,
// a board that falls silent, an exception) calls ferma(). The board client refuses a
// request made while it waits for another reply, so a stop that arrives during such a
// wait ends the wait at once (the client's stop flag) and is sent the moment the wait has
// returned. The tools make every board request through richiesta(), which is how the
// guard knows that a wait is in progress.
//
// After a stop no motor starts until the operator asks again (consenti()): a phase
// machine that was in the middle of a start sequence finds its starts refused.

#include <QString>

#include <functional>

class TconnectScheda;

class TARRESTOMOTORI {
public:
    TARRESTOMOTORI(TconnectScheda& scheda, QString indirizzoMotori);
    TARRESTOMOTORI(const TARRESTOMOTORI&) = delete;
    TARRESTOMOTORI& operator=(const TARRESTOMOTORI&) = delete;

    // Runs one board request; a stop asked for meanwhile is sent when it returns.
    bool richiesta(const std::function<bool()>& domanda);
    QString richiestaTesto(const std::function<QString()>& domanda);

    // All motors off on the wire: now, or as soon as the pending request returns. Starts
    // are refused afterwards until consenti().
    void ferma();
    // The operator starts again: motor starts are allowed.
    void consenti() { m_bloccato = false; }
    bool bloccato() const { return m_bloccato; }

    // A motor start (normal or double speed first, then the start command), refused after a
    // stop; true when the board accepted it. `comando` is the client's start operation.
    bool avvia(const std::function<bool()>& comando);

    // A start command was sent since the last successful stop (accepted or not).
    bool motoriAccesi() const { return m_accesi; }
    // A stop is waiting for the pending request to return.
    bool fermataInCoda() const { return m_inCoda; }
    // A board request is waiting for its reply.
    bool richiestaInCorso() const { return m_richieste > 0; }
    // With a motor running, a cell read is given up after one round (true, the default: a
    // tool whose run ends at the first lost read) or after the client's rounds (false: a
    // tool that counts its lost reads and reads again in its next pass).
    void giroUnicoAMotoriAccesi(bool si) { m_giroUnico = si; }
    // Stops sent on the wire (successful or not).
    int fermateInviate() const { return m_inviate; }

    TconnectScheda& scheda() { return m_scheda; }
    const QString& indirizzo() const { return m_indirizzo; }

private:
    void invia();

    TconnectScheda& m_scheda;
    QString m_indirizzo;
    int m_richieste = 0;     // board requests in progress (nested through event handlers)
    bool m_inCoda = false;
    bool m_invio = false;    // a stop is being sent
    bool m_bloccato = false;
    bool m_accesi = false;
    bool m_giroUnico = true;
    int m_inviate = 0;
};
