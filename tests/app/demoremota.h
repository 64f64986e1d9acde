#pragma once
// The demonstration bench as a newcomer runs it, on the real clock: scripts/demo.sh (what
// scripts/run.sh --demo runs once it has built) starts the built program (offscreen, or on
// an X server) and the bench simulator with its vehicle on pseudo-terminals; the remote operator
// (tools/operatore, an input plugin the program loads from the test's environment) reads
// the window on top and does what an operator does: keys, text typed, an item picked, a
// box ticked. The program under test is the built program, unchanged.

#include "platform/clock.h"
#include "testutil.h"

#include <QDir>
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

    // The answer, or an empty object when the program did not answer within `ms`.
    QJsonObject chiedi(const QString& richiesta, qint64 ms = 10000)
    {
        if (!m_socket || m_socket->state() != QLocalSocket::ConnectedState)
            return {};
        m_socket->write(richiesta.toUtf8() + '\n');
        m_socket->flush();
        platform::RealClock orologio;
        orologio.wait(ms, [this] {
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

    // Empty when the script started, else why not. The program shows offscreen, or on the
    // X server `display` (":N") when one is named.
    QString avvia(const QString& nome, const QStringList& opzioni, const QString& display = {})
    {
        cartella = testutil::freshDir(nome);
        home = cartella + "/home";
        // A short socket path: the operator's socket lives beside the program folder.
        operatore = std::make_unique<OperatoreRemoto>(cartella + "/op");
        if (!operatore->inAscolto())
            return operatore->errore();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVISK_DEMO_HOME", home);
        if (display.isEmpty()) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", display);
            env.remove("XAUTHORITY");
        }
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
        for (const char* log : {"/TARVISK.LOG", "/error.log"})
            s += "\n--- " + QString(log) + "\n" + QString::fromLatin1(testutil::readFile(home + log)).right(3000);
        return s.toStdString();
    }

    // From the main menu: F1 (TEST FRENI), the vehicle entry with the plate, the date of
    // first registration, the category and the `altre` requests of the operator, F3. The
    // empty text when the entry was confirmed, else what went wrong.
    QString inserisciVeicolo(const QString& targa, const QString& categoria, const QStringList& altre = {})
    {
        if (!operatore->attendiCollegamento(120000))
            return QStringLiteral("the program did not start");
        QJsonObject stato = attendiFinestra(60000, [](const QJsonObject& s) { return s["finestra"] == "TFORMINIZIALE"; });
        if (stato["finestra"].toString() != "TFORMINIZIALE")
            return QStringLiteral("no main menu; last window ")
                   + QString::fromUtf8(QJsonDocument(stato).toJson(QJsonDocument::Compact));
        pidProgramma = stato["pid"].toInteger();
        if (!operatore->chiedi("tasto F1")["ok"].toBool())
            return QStringLiteral("F1 refused");
        stato = attendiFinestra(30000, [](const QJsonObject& s) { return s["finestra"] == "TFORMINSERIMENTO"; });
        if (stato["finestra"].toString() != "TFORMINSERIMENTO")
            return QStringLiteral("no vehicle entry");
        const QStringList richieste = QStringList{"scrivi EDTARGA " + targa, "scrivi EDDATAPRIMAIMM 15/03/2014",
                                                  "scegli CBCATEGORIA " + categoria}
                                      + altre << QStringLiteral("tasto F3");
        for (const QString& r : richieste) {
            const QJsonObject risposta = operatore->chiedi(r);
            if (!risposta["ok"].toBool())
                return r + ": " + risposta["errore"].toString();
        }
        return {};
    }

    // What the operator saw and did in a test.
    struct Corsa {
        QStringList tasti, messaggi;
        QStringList allarmi;          // the texts that told of a run gone wrong
        QJsonObject finale;           // the final summary's named labels
        QStringList velocita;         // the speeds the step summaries showed
        bool formVista = false, chiusa = false;
        QJsonObject ultimo;           // the last window seen
        qint64 secondi = 0;
    };

    // The test form `formProva` (class or object name) as an operator drives it: F3
    // wherever the form offers it, Return on a message, on the final summary F2 and then
    // F4; until the main menu is back, `durataMassimaMs` pass, or (with `fermaSuAllarme`)
    // a text with one of the `allarmi` words shows.
    Corsa conduciProva(const QString& formProva, qint64 durataMassimaMs, const QStringList& allarmi, bool fermaSuAllarme)
    {
        Corsa c;
        QString ultimaRiga;
        QElapsedTimer ultimoTasto, durata;
        ultimoTasto.start();
        durata.start();
        bool archiviato = false;
        const auto premi = [&](const char* tasto, const QString& riga) {
            ultimaRiga = riga;
            ultimoTasto.restart();
            c.tasti << tasto;
            operatore->chiedi(QStringLiteral("tasto ") + tasto);
        };
        while (!c.chiusa && durata.elapsed() < durataMassimaMs && (c.formVista || durata.elapsed() < 60000)) {
            const QJsonObject stato = operatore->chiedi("stato");
            if (stato.isEmpty())
                break;   // the program is gone
            c.ultimo = stato;
            const QString finestra = stato["finestra"].toString();
            if (finestra == "QMessageBox") {
                c.messaggi << testi(stato).join(" ");
                premi("Return", {});
            } else if (finestra == formProva || stato["nome"].toString() == formProva) {
                c.formVista = true;
                for (const QString& t : testi(stato))
                    for (const QString& a : allarmi)
                        if (t.contains(a) && !c.allarmi.contains(t))
                            c.allarmi << t;
                if (fermaSuAllarme && !c.allarmi.isEmpty())
                    break;
                const QJsonObject etichette = stato["etichette"].toObject();
                const QString v = etichette["VELOCITA"].toString();
                if (!v.isEmpty() && !c.velocita.contains(v))
                    c.velocita << v;
                const QString f2 = testoPulsante(stato, "PULSANTE2");
                const QString f3 = testoPulsante(stato, "PULSANTE3");
                const QString f4 = testoPulsante(stato, "PULSANTE4");
                const QString riga = f2 + "|" + f3 + "|" + f4;
                // A row answered once is answered again only once the program has had a
                // second to act on it.
                if (riga != ultimaRiga || ultimoTasto.elapsed() > 1000) {
                    if (f2.startsWith("F2") && f3 == "F3 - STAMPA" && f4 == "F4 - USCITA") {
                        if (!archiviato)
                            c.finale = etichette;
                        premi(archiviato ? "F4" : "F2", riga);
                        archiviato = true;
                    } else if (f3 == "F3 - AVANTI") {
                        premi("F3", riga);
                    }
                }
            } else if (c.formVista && finestra == "TFORMINIZIALE") {
                c.chiusa = true;
            }
            orologio.wait(250);
        }
        c.secondi = durata.elapsed() / 1000;
        return c;
    }

    // The logs that say a test start opened a port at a rate the port refuses, or a
    // pedal meter the bench does not have: "log: line" for each, none when the start
    // opened each port as it should.
    QStringList erroriPorte() const
    {
        QStringList errori;
        for (const QString& nome : QDir(home).entryList({"*.log", "*.LOG"}, QDir::Files))
            for (const QByteArray& riga : testutil::readFile(home + "/" + nome).split('\n'))
                if (riga.contains("Invalid baud rate") || riga.contains("ERRORE I/O PEDALOMETRO"))
                    errori << nome + ": " + QString::fromLatin1(riga.trimmed());
        return errori;
    }

    // SIGTERM ends the program as closing its windows does, and the script with it, with
    // status 0 and no lock left. The empty text when so.
    QString terminaConSegnale()
    {
        if (pidProgramma <= 0 || ::kill(static_cast<pid_t>(pidProgramma), SIGTERM) != 0)
            return QStringLiteral("no program to end");
        if (!demo.waitForFinished(30000))
            return QStringLiteral("the script did not end");
        if (demo.exitStatus() != QProcess::NormalExit || demo.exitCode() != 0)
            return QStringLiteral("the script ended with %1").arg(demo.exitCode());
        if (QFile::exists(home + "/TARVISKMUTEX.lock"))
            return QStringLiteral("the lock file stayed");
        return {};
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
