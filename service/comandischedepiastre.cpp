/*
 * Each service operation on a plate board becomes a short text command, which the shared client
 * frames and sends, and whose answer comes back in the client's own fields. The client holds one
 * set of these fields for all plates, so a value must be copied out before the next request.
 * Zeroing and reference writing first check that a reply came, then whether it reported an error,
 * and turn the result into an Italian message; an empty string means there is nothing to show.
 */
#include "service/comandischedepiastre.h"

#include "instruments/connectpiastre.h"

#include <cmath>

TCOMANDISCHEDEPIASTRE::TCOMANDISCHEDEPIASTRE(TConnectPIASTRE& client) : m_client(client) {}

bool TCOMANDISCHEDEPIASTRE::invia(int piastra, const QByteArray& comando)
{
    // Checked before the cast, which would wrap: 256 would become 0 and address another plate.
    if (piastra < 0 || piastra > 127)
        return false;
    return m_client.INVIA_COMANDO(m_client.CREA_DOMANDA(static_cast<quint8>(piastra), comando));
}

std::array<TSTATOPIASTRA, 5> TCOMANDISCHEDEPIASTRE::rileva(bool autocarro, const std::function<void(int)>& avanzamento,
                                                           const std::function<void(int, const TSTATOPIASTRA&)>& esito)
{
    // Indexed by plate number, so slot 0 stays at its defaults.
    std::array<TSTATOPIASTRA, 5> stato{};
    for (int b = 1; b <= 4; ++b) {
        if (avanzamento)
            avanzamento(b);
        TSTATOPIASTRA& s = stato[static_cast<std::size_t>(b)];
        if (!invia(b, "V")) {
            if (esito)
                esito(b, s);
            // A silent plate keeps its defaults and costs no further requests.
            continue;
        }
        s.attiva = true;
        // The plate shows as connected as soon as it answered, before its boxes are asked.
        if (esito)
            esito(b, s);
        // The assignment inside the condition is intended: it records whether a reply came, and
        // without one the client's field may still hold the previous plate's value.
        if ((s.divisioneLetta = invia(b, "D")))
            s.divisione = m_client.DIVISIONE;
        if ((s.diviso10Letto = invia(b, "B")))
            s.diviso10 = m_client.FLAGDIVISO10;
        if ((s.filtroLetto = invia(b, "F")))
            s.filtro = m_client.FILTROCONVERTITORE;
        if (!autocarro) {
            // Results are ignored here: a missing reply to these settings does not change what the
            // survey reports.
            invia(b, "f7B6");
            invia(b, "d5");
            invia(b, "b0");
        }
        if (esito)
            esito(b, s);
    }
    return stato;
}

QString TCOMANDISCHEDEPIASTRE::zero(int piastra, bool peso, bool messaggioSeAccettato)
{
    if (!invia(piastra, peso ? "Z1" : "Z2"))
        return {};
    if (m_client.ERRORRISP)
        return peso ? QStringLiteral("Errore durante l'azzeramento del peso")
                    : QStringLiteral("Errore durante l'azzeramento del freno");
    if (!messaggioSeAccettato)
        return {};
    return peso ? QStringLiteral("Azzeramento peso eseguito") : QStringLiteral("Azzeramento freno eseguito");
}

QString TCOMANDISCHEDEPIASTRE::zeroPeso(int piastra)
{
    return zero(piastra, true, true);
}

QString TCOMANDISCHEDEPIASTRE::zeroFreno(int piastra)
{
    return zero(piastra, false, true);
}

QStringList TCOMANDISCHEDEPIASTRE::zeroSensori(int piastra)
{
    QStringList messaggi;
    // The brake is zeroed even when the weight was refused, so up to two messages can come back.
    for (const bool peso : {true, false})
        if (const QString m = zero(piastra, peso, false); !m.isEmpty())
            messaggi << m;
    return messaggi;
}

int TCOMANDISCHEDEPIASTRE::newtonRiferimento(int chili)
{
    // Rounded, not truncated: 70 kg gives 686.7, written as 687.
    return static_cast<int>(std::nearbyint(chili * 9.81));
}

QString TCOMANDISCHEDEPIASTRE::scrivi(int piastra, int chili, bool peso)
{
    const int newton = newtonRiferimento(chili);
    const QByteArray comando = QByteArray(peso ? "K1" : "K2") + TConnectPIASTRE::MASSATOADC(newton);
    if (!invia(piastra, comando))
        return {};
    if (m_client.ERRORRISP)
        return peso ? QStringLiteral("Errore durante la scrittura del peso")
                    : QStringLiteral("Errore durante la scrittura del freno");
    return peso ? QStringLiteral("Scrittura peso eseguito") : QStringLiteral("Scrittura freno eseguito");
}

QString TCOMANDISCHEDEPIASTRE::cambiaIndirizzo(int vecchio, int nuovo)
{
    // An address that does not fit the command's one character (the new address + 128)
    // would reach another board, or give a board an address nobody asks: refused.
    if (vecchio < 0 || vecchio > 127 || nuovo < 0 || nuovo > 127)
        return QStringLiteral("Indirizzo non valido");
    if (!m_client.IMPOSTAINDIRIZZO(vecchio, nuovo))
        return {};
    return m_client.ERRORRISP ? QStringLiteral("Errore durante la configurazione dell'indirizzo")
                              : QStringLiteral("Indirizzo impostato");
}

std::optional<std::pair<int, int>> TCOMANDISCHEDEPIASTRE::leggi(int piastra)
{
    // Cleared first, so a reply that fills neither field cannot return an earlier plate's
    // readings.
    m_client.PESO = 0;
    m_client.FRENO = 0;
    if (!invia(piastra, "P"))
        return std::nullopt;
    return std::make_pair(m_client.PESO, m_client.FRENO);
}
