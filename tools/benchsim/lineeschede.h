#pragma once
// Controller boards on several serial lines at once, each line under its COM name: the
// bench a connection test searches. A line may carry no board at all (a silent port), a
// board may sit on one line only, each board answers its own version text.

#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace benchsim {

class LineeSchede {
public:
    // Pty: each line on a pseudo-terminal of its own; InProcess: each COM name joined to
    // its line inside the process (tests under the manual clock).
    enum class Modo { Pty, InProcess };
    explicit LineeSchede(Modo modo) : m_modo(modo) {}
    ~LineeSchede();
    LineeSchede(const LineeSchede&) = delete;
    LineeSchede& operator=(const LineeSchede&) = delete;

    // The line of a COM name ("COM3"), created without boards on first use.
    ControllerBoardLine& linea(const QString& com);
    // A board at `address` on the line of `com`, answering V with `versione`.
    ControllerBoard& scheda(const QString& com, int address, const QString& versione);

    QStringList nomi() const;
    // "COM1=/dev/pts/7,COM2=..." for TARVISK_PORTS: the pseudo-terminals, or for lines in
    // process a stand-in path, so that the port list names them.
    QString variabilePorte() const;
    bool valida() const;

private:
    struct Linea {
        std::unique_ptr<ControllerBoardLine> linea;
        std::unique_ptr<PtyLine> pty;
        std::unique_ptr<InProcessLine> interna;
    };
    Modo m_modo;
    std::map<int, Linea> m_linee;   // by COM number, so the names come in port order
    std::map<QString, int> m_numeri;
};

} // namespace benchsim
