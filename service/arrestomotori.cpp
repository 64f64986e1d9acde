#include "service/arrestomotori.h"

#include "instruments/connectscheda.h"

#include <utility>

TARRESTOMOTORI::TARRESTOMOTORI(TconnectScheda& scheda, QString indirizzoMotori)
    : m_scheda(scheda), m_indirizzo(std::move(indirizzoMotori))
{
}

bool TARRESTOMOTORI::richiesta(const std::function<bool()>& domanda)
{
    bool esito = false;
    richiestaTesto([&] {
        esito = domanda();
        return QString();
    });
    return esito;
}

QString TARRESTOMOTORI::richiestaTesto(const std::function<QString()>& domanda)
{
    // A request made while a stop waits to go out would only delay it: the stop first.
    if (m_inCoda && m_richieste == 0)
        invia();
    ++m_richieste;
    // With a motor running, in a tool whose run ends at its first lost read (the roller
    // diagnostics, the motor/reducer test, the R2 control), a cell read is given up after
    // one round (still three sends of the request) instead of three, by the decision that
    // motors never run unwatched:
    // a board that no longer answers would be asked two rounds more (4 s) while the rollers
    // turn under the wheel with no slip, no blocked wheel and no vehicle leaving seen, the
    // stop sent only afterwards. The adhesion and friction controls count their lost reads
    // and keep the client's rounds.
    const int tentativi = m_scheda.MAXTENTATIVI;
    if (m_giroUnico && m_accesi && m_richieste == 1)
        m_scheda.MAXTENTATIVI = 1;
    QString esito;
    try {
        esito = domanda();
    } catch (...) {
        m_scheda.MAXTENTATIVI = tentativi;
        --m_richieste;
        ferma();
        throw;
    }
    m_scheda.MAXTENTATIVI = tentativi;
    --m_richieste;
    if (m_inCoda && m_richieste == 0)
        invia();
    return esito;
}

void TARRESTOMOTORI::ferma()
{
    m_bloccato = true;
    if (m_richieste > 0 || m_invio) {
        // The pending wait ends at once; the stop follows when it has returned.
        m_inCoda = true;
        m_scheda.stopFlag = true;
        return;
    }
    invia();
}

void TARRESTOMOTORI::invia()
{
    m_inCoda = false;
    m_invio = true;
    m_scheda.stopFlag = false;
    ++m_inviate;
    const bool ok = m_scheda.fermaMotori(m_indirizzo);
    m_invio = false;
    if (ok && !m_inCoda)
        m_accesi = false;
    // A stop asked for while this one was on its way goes out again.
    if (m_inCoda)
        invia();
}

bool TARRESTOMOTORI::avvia(const std::function<bool()>& comando)
{
    if (m_bloccato)
        return false;
    const bool ok = richiesta(comando);
    // A stop that came in during the start has been sent after it: the motor is off.
    // Otherwise the motor counts as running whatever the reply said: a start the board
    // carried out but whose reply was lost or refused would leave a turning motor that no
    // safety stop looks after.
    if (!m_bloccato)
        m_accesi = true;
    return ok && !m_bloccato;
}
