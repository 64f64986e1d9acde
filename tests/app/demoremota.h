#pragma once
// The demonstration bench as a newcomer runs it, on the real clock: scripts/demo.sh (what
// scripts/run.sh --demo runs once it has built) starts the built program offscreen and the
// bench simulator with its vehicle on pseudo-terminals; the remote operator
// (tools/operatore, an input plugin the program loads from the test's environment) reads
// the window on top and does what an operator does: keys, text typed, an item picked, a
// box ticked. The program under test is the built program, unchanged.

#include "platform/clock.h"
#include "testutil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <functional>
#include <memory>
#include <string>

// The test's end of the remote operator: one request a line, one JSON answer a line.
class OperatoreRemoto {
public:
    explicit OperatoreRemoto(const QString& percorso)
    {
        QFile::remove(percorso);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        m_ascolta = m_server.listen(percorso);
    }
    bool inAscolto() const { return m_ascolta; }
    QString errore() const { return m_server.errorString(); }

    bool attendiCollegamento(qint64 ms)
    {
        platform::RealClock orologio;
        orologio.wait(ms, [this] { return m_server.hasPendingConnections(); });
        m_socket = m_server.nextPendingConnection();
        return m_socket != nullptr;
    }

    // The answer, or an empty object when the program did not answer within 10 s.
    QJsonObject chiedi(const QString& richiesta)
    {
        if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
            return {};
        m_socket->write(richiesta.toUtf8() + '\n');
        m_socket->flush();
        platform::RealClock orologio;
        orologio.wait(10000, [this] {
            m_ricevuto += m_socket->readAll();
            return m_ricevuto.contains('\n') || m_socket->state() != QLocalSocket::ConnectedState;
        });
        const qsizetype fine = m_ricevuto.indexOf('\n');
        if (fine < 0)
            return {};
        const QJsonObject risposta = QJsonDocument::fromJson(m_ricevuto.left(fine)).object();
        m_ricevuto.remove(0, fine + 1);
        return risposta;
    }

private:
    QLocalServer m_server;
    QPointer<QLocalSocket> m_socket;
    QByteArray m_ricevuto;
    bool m_ascolta = false;
};

// The text of a window's button that is shown and enabled (the test forms' F1 to F4 are
// PULSANTE1 to PULSANTE4), and the visible label texts.
inline QString testoPulsante(const QJsonObject& stato, const QString& nome)
{
    for (const QJsonValue& v : stato["pulsanti"].toArray()) {
        const QJsonObject p = v.toObject();
        if (p["nome"].toString() == nome && p["attivo"].toBool())
            return p["testo"].toString().trimmed();
    }
    return {};
}

inline QStringList testi(const QJsonObject& stato)
{
    QStringList t;
    for (const QJsonValue& v : stato["testi"].toArray())
        t << v.toString();
    return t;
}

// scripts/demo.sh with its options on a folder of its own (the program folder is its
// "home"), the operator's socket beside it; stopped on every way out.
class DemoRemota {
public:
    QString cartella;
    QString home;
    QProcess demo;
    std::unique_ptr<OperatoreRemoto> operatore;
    qint64 pidProgramma = 0;
    platform::RealClock orologio;

    // Empty when the script started, else why not.
    QString avvia(const QString& nome, const QStringList& opzioni)
    {
        cartella = testutil::freshDir(nome);
        home = cartella + "/home";
        // A short socket path: the operator's socket lives beside the program folder.
        operatore = std::make_unique<OperatoreRemoto>(cartella + "/op");
        if (!operatore->inAscolto())
            return operatore->errore();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVISK_DEMO_HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", TARVISK_BINARY_DIR "/tools/operatore");
        env.insert("QT_QPA_GENERIC_PLUGINS", "tarviskoperatore:" + cartella + "/op");
        env.remove("TARVISK_PORTS");
        demo.setProcessEnvironment(env);
        demo.setProcessChannelMode(QProcess::MergedChannels);
        demo.start(TARVISK_SOURCE_DIR "/scripts/demo.sh", QStringList{TARVISK_BINARY_DIR} + opzioni);
        return demo.waitForStarted(10000) ? QString() : QStringLiteral("scripts/demo.sh did not start");
    }

    // Whatever happened, the program and the simulator do not outlive the test: the
    // script ends the program (which stops the motors) and then the simulator.
    void ferma()
    {
        if (demo.state() == QProcess::NotRunning)
            return;
        demo.terminate();
        if (!demo.waitForFinished(30000)) {
            if (pidProgramma > 0)
                ::kill(static_cast<pid_t>(pidProgramma), SIGKILL);
            demo.kill();
            demo.waitForFinished(5000);
        }
    }

    // What the script printed and the program's logs, for a failure's message.
    std::string diagnosi()
    {
        QString s = QString::fromLocal8Bit(demo.readAll());
        for (const char* log : {"/tarvisk.log", "/TARVISK.LOG", "/error.log"})
            s += "\n--- " + QString(log) + "\n" + QString::fromLatin1(testutil::readFile(home + log)).right(3000);
        return s.toStdString();
    }

    // Asks for the window on top until `condizione` holds or `ms` pass; the last answer.
    QJsonObject attendiFinestra(qint64 ms, const std::function<bool(const QJsonObject&)>& condizione)
    {
        QJsonObject stato;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            stato = operatore->chiedi("stato");
            if (condizione(stato))
                break;
            orologio.wait(200);
        }
        return stato;
    }
};
