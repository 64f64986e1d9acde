/*
 * Turns the byte stream of each local-socket connection into Qt signals. Once apri is listening,
 * every accepted socket gets its own handlers, and both new data and a disconnect lead to leggi,
 * which cuts the stream into records. Unfinished bytes stay in their own socket, so clients
 * sending at once do not mix.
 */
#include "app/keypad.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

#include <limits>

namespace {

bool inRange32(qint64 v)
{
    return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
}

} // namespace

TKeypadServer::TKeypadServer(const QString& nome, int numero, QObject* parent)
    : QObject(parent), m_nome(nome), m_numero(numero)
{
}

TKeypadServer::~TKeypadServer()
{
    if (m_server)
        m_server->close();
}

QString TKeypadServer::socketPath(const QString& nome)
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + "/" + nome;
}

QByteArray TKeypadServer::record(qint64 wParam, qint64 lParam)
{
    QByteArray out(dimensioneRecord, '\0');
    // Fixed byte order, matching leggi on any host: a wParam of 300 starts with bytes 2C 01.
    qToLittleEndian<qint64>(wParam, out.data());
    qToLittleEndian<qint64>(lParam, out.data() + 8);
    return out;
}

bool TKeypadServer::apri()
{
    if (m_server && m_server->isListening())
        return true;
    delete m_server;
    m_server = new QLocalServer(this);
    // Owner only: the socket is created in a private folder and given mode 0700 before
    // it takes its name, so no other user can connect or read it.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    const QString path = socketPath(m_nome);
    // Must precede listen, which fails while a leftover socket file holds the name.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        m_errore = m_server->errorString();
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &TKeypadServer::nuovaConnessione);
    m_errore.clear();
    return true;
}

void TKeypadServer::nuovaConnessione()
{
    // One signal may stand for several waiting clients, so the queue is drained.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { leggi(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { chiusa(socket); });
        // Bytes that arrived before the connect above raise no new readyRead by themselves.
        leggi(socket);
    }
}

void TKeypadServer::leggi(QLocalSocket* socket)
{
    // Whole records only; a partial one waits in the socket's buffer for its rest.
    while (socket->bytesAvailable() >= dimensioneRecord) {
        const QByteArray r = socket->read(dimensioneRecord);
        if (r.size() != dimensioneRecord)
            break;
        const qint64 wParam = qFromLittleEndian<qint64>(r.constData());
        const qint64 lParam = qFromLittleEndian<qint64>(r.constData() + 8);
        if (!inRange32(wParam) || !inRange32(lParam)) {
            emit scartato(QString("Messaggio %1 scartato: valori fuori campo (%2, %3)")
                              .arg(m_nome).arg(wParam).arg(lParam));
            // The 16 bytes are already consumed, so the next record stays aligned.
            continue;
        }
        emit messaggio(m_numero, wParam, lParam);
    }
}

void TKeypadServer::chiusa(QLocalSocket* socket)
{
    // Takes out the whole records first: with 20 bytes left, one is reported and 4 count as
    // incomplete.
    leggi(socket);
    if (const qint64 resto = socket->bytesAvailable(); resto > 0)
        emit scartato(QString("Messaggio %1 scartato: %2 byte incompleti").arg(m_nome).arg(resto));
    // Deferred, because the socket is still emitting the signal that led here.
    socket->deleteLater();
}
