#pragma once
// A program folder prepared by the demonstration tool (tools/demo) and the simulated car
// bench on COM1 under the manual clock, as the demonstration bench runs: the program's
// windows started in the test find their configuration, reference data and board there.
// The folder is the program's (TARVISK_HOME) and the current folder while it lives.

#include "benchsim/autodimostrativa.h"
#include "benchsim/controllerboard.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "testutil.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QStringList>

#include <memory>

class BancoDimostrativo {
public:
    platform::ManualClock clk;
    platform::ScopedClock usaOrologio{clk};
    benchsim::ControllerBoardLine linea;
    benchsim::InProcessLine collegata{QStringLiteral("COM1"), linea};
    benchsim::ControllerBoard& scheda = linea.addBoard(1);
    std::unique_ptr<benchsim::AutoDimostrativa> automobile;
    QString home;

    // Prepares the folder `nome` (the demonstration tool's `opzioni` before it); an
    // empty result is success, otherwise what went wrong.
    QString prepara(const QString& nome, const QStringList& opzioni = {})
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // The demonstration key is registered today: the bench's day is today.
        clk.setWallTime(QDateTime::currentDateTime());
        home = testutil::freshDir(nome);
        QDir(home).removeRecursively();
        QProcess prep;
        prep.start(QStringLiteral(TARVISK_BINARY_DIR "/tools/demo/preparademo"), QStringList(opzioni) << home);
        if (!prep.waitForFinished(60000) || prep.exitStatus() != QProcess::NormalExit || prep.exitCode() != 0)
            return QStringLiteral("preparademo: ") + QString::fromLocal8Bit(prep.readAllStandardError());
        qputenv("TARVISK_HOME", home.toLocal8Bit());
        QDir::setCurrent(home);
        automobile = std::make_unique<benchsim::AutoDimostrativa>(linea, scheda);
        return {};
    }

    ~BancoDimostrativo()
    {
        automobile.reset();
        QDir::setCurrent(m_corrente);
        qputenv("TARVISK_HOME", m_home);
    }

private:
    const QByteArray m_home = qgetenv("TARVISK_HOME");
    const QString m_corrente = QDir::currentPath();
};
