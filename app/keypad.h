#pragma once
// The pedal-meter keypad program reports readings to the main form with two messages,
// "TASTIERAORVANEPEDOMETRO" and "TASTIERAORVANEPEDOMETRO2". Each arrives on a local
// (Unix-domain) socket named after the message, in the user's runtime folder
// ($XDG_RUNTIME_DIR, see socketPath()), readable and writable only by the same user.
//
// Wire format: a client connects and sends any number of fixed 16-byte records, then may
// disconnect. Nothing is ever sent back.
//
//   offset  length  meaning
//   0       8       wParam, signed 64-bit little-endian: the pedal (1 or 2)
//   8       8       lParam, signed 64-bit little-endian: the reading, a signed 32-bit value
//
// A record is well-formed when both values lie in the signed 32-bit range; any other
// record, and the incomplete bytes left when a client disconnects, are dropped and
// reported through `scartato`.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class TKeypadServer : public QObject {
    Q_OBJECT
public:
    static constexpr int dimensioneRecord = 16;

    // `nome` is the registered message name; `numero` the message number reported with
    // each record.
    TKeypadServer(const QString& nome, int numero, QObject* parent = nullptr);
    ~TKeypadServer() override;

    // Starts listening, replacing a socket file left by an earlier run. False (with the
    // reason in errore()) when the socket cannot be opened.
    bool apri();
    QString errore() const { return m_errore; }
    QString nome() const { return m_nome; }

    // The path of the socket of message `nome`.
    static QString socketPath(const QString& nome);
    // One record of the wire format.
    static QByteArray record(qint64 wParam, qint64 lParam);

signals:
    void messaggio(int numero, qint64 wParam, qint64 lParam);
    void scartato(const QString& motivo);

private:
    void nuovaConnessione();
    void leggi(QLocalSocket* socket);
    void chiusa(QLocalSocket* socket);

    QString m_nome;
    int m_numero;
    QLocalServer* m_server = nullptr;
    QString m_errore;
};
