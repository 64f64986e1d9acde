/*
 * Builds serial lines on demand and joins each to a pseudo-terminal or to an in-process port,
 * according to the mode fixed at construction. Asking for a line or adding a board creates the
 * line on first use, so the lists of names and ports cover just the lines asked for so far.
 */
#include "benchsim/lineeschede.h"

namespace benchsim {

LineeSchede::~LineeSchede()
{
    // The joins go before the lines they serve.
    for (auto& [n, l] : m_linee) {
        l.pty.reset();
        l.interna.reset();
    }
}

ControllerBoardLine& LineeSchede::linea(const QString& com)
{
    const QString nome = com.toUpper();
    auto it = m_numeri.find(nome);
    if (it == m_numeri.end()) {
        // "com3" has become "COM3" by now; the 3 behind the three letters is the key that orders
        // the lines.
        const int numero = nome.mid(3).toInt();
        it = m_numeri.emplace(nome, numero).first;
        Linea& l = m_linee[numero];
        l.linea = std::make_unique<ControllerBoardLine>();
        if (m_modo == Modo::Pty)
            l.pty = std::make_unique<PtyLine>(*l.linea);
        else
            l.interna = std::make_unique<InProcessLine>(nome, *l.linea);
    }
    return *m_linee[it->second].linea;
}

ControllerBoard& LineeSchede::scheda(const QString& com, int address, const QString& versione)
{
    ControllerBoardConfig c = ControllerBoardConfig::roller(address);
    c.versione = versione;
    return linea(com).addBoard(c);
}

QStringList LineeSchede::nomi() const
{
    QStringList out;
    for (const auto& [n, l] : m_linee)
        out << "COM" + QString::number(n);
    return out;
}

QString LineeSchede::variabilePorte() const
{
    QStringList out;
    for (const auto& [n, l] : m_linee) {
        const QString path = l.pty ? l.pty->devicePath() : "/dev/null/tarvisk-sim-" + QString::number(n);
        out << "COM" + QString::number(n) + "=" + path;
    }
    return out.join(QLatin1Char(','));
}

// Lines in process have no pseudo-terminal that could fail, so they count as valid, as does a
// bench without lines.
bool LineeSchede::valida() const
{
    for (const auto& [n, l] : m_linee)
        if (l.pty && !l.pty->isValid())
            return false;
    return true;
}

} // namespace benchsim
