#pragma once
// A program folder prepared by the demonstration tool (tools/demo) and the simulated car
// bench on COM1 under the manual clock, as the demonstration bench runs: the program's
// windows started in the test find their configuration, reference data and board there.
// The roller bench of an edition (the configuration's country, the car driving as that
// edition's test asks), or the four-plate car bench (the car crossing the plates whenever
// the program synchronises the plate boards).
// The folder is the program's (TARVISK_HOME) and the current folder while it lives.

#include "benchsim/autodimostrativa.h"
#include "benchsim/autopiastre.h"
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
#include <optional>

class BancoDimostrativo {
public:
    // The configuration's country, and the plate bench instead of rollers.
    explicit BancoDimostrativo(int paeseBanco = 0, bool bancoPiastre = false) : paese(paeseBanco), piastre(bancoPiastre) {}

    const int paese;
    const bool piastre;
    platform::ManualClock clk;
    platform::ScopedClock usaOrologio{clk};
    benchsim::ControllerBoardLine linea;
    benchsim::InProcessLine collegata{QStringLiteral("COM1"), linea};
    // The roller bench's one board at 1; the plate bench's boards at their factory
    // addresses 2 and 8, both added before either is looked up (adding may move them).
    benchsim::ControllerBoard& scheda =
        piastre ? (linea.addBoard(benchsim::AutoSullePiastre::kIndirizzoPiastre),
                     linea.addBoard(benchsim::AutoSullePiastre::kIndirizzoSecondaScheda),
                     *linea.board(benchsim::AutoSullePiastre::kIndirizzoPiastre))
                  : linea.addBoard(1);
    std::unique_ptr<benchsim::AutoDimostrativa> automobile;
    std::unique_ptr<benchsim::AutoSullePiastre> autoPiastre;
    QString home;
    // The test the roller bench's car drives for, set before `prepara`: by default the one
    // of the configuration's country.
    std::optional<benchsim::EdizioneProva> edizioneGuida;

    // Prepares the folder `nome` (the demonstration tool's `opzioni` before it, with the
    // bench's country and kind); an empty result is success, otherwise what went wrong.
    QString prepara(const QString& nome, QStringList opzioni = {})
    {
        if (paese != 0)
            opzioni << QStringLiteral("--paese") << QString::number(paese);
        if (piastre)
            opzioni << QStringLiteral("--piastre");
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
        if (piastre)
            autoPiastre = std::make_unique<benchsim::AutoSullePiastre>(linea);
        else
            automobile = std::make_unique<benchsim::AutoDimostrativa>(
                linea, scheda, edizioneGuida.value_or(benchsim::edizioneDaPaese(paese)));
        return {};
    }

    ~BancoDimostrativo()
    {
        automobile.reset();
        autoPiastre.reset();
        QDir::setCurrent(m_corrente);
        qputenv("TARVISK_HOME", m_home);
    }

private:
    const QByteArray m_home = qgetenv("TARVISK_HOME");
    const QString m_corrente = QDir::currentPath();
};
