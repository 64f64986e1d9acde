#pragma once
// A scriptable stand-in for the maker's update service, for tests: an HTTP server on the
// loopback address (or HTTPS with a certificate made at test time with openssl) that
// answers the SOAP operations of both endpoints by their SOAPAction with scripted reply
// documents, serves packages by path, plays faults (silence, HTTP 500, slow bodies) and
// records every request.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <memory>

class QSslServer;
class QTcpSocket;

class FakeUpdateService : public QObject {
    Q_OBJECT
public:
    struct Richiesta {
        QByteArray metodo;
        QByteArray percorso;
        QByteArray soapAction;   // without quotes
        QByteArray corpo;
        QString operazione() const;   // the part after '#'
        // The text of a SOAP argument of the request.
        QString argomento(const QString& nome) const;
    };

    enum class Guasto { Nessuno, Silenzio, Errore500, Lento };

    // https: serve TLS with a certificate generated into `cartellaCert` (the CA file to
    // trust is caFile()).
    explicit FakeUpdateService(bool https = false, const QString& cartellaCert = {}, QObject* parent = nullptr);
    ~FakeUpdateService() override;

    bool isListening() const;
    QString baseUrl() const;   // "http://127.0.0.1:port"
    QString caFile() const { return m_ca; }

    // The reply document an operation returns (wrapped in its SOAP response).
    void rispondi(const QString& operazione, const QString& documento) { m_risposte[operazione] = documento; }
    void guasto(const QString& operazione, Guasto g) { m_guasti[operazione] = g; }
    // A file served at that path with GET.
    void pacchetto(const QByteArray& percorso, const QByteArray& contenuto) { m_file[percorso] = contenuto; }

    const QList<Richiesta>& richieste() const { return m_richieste; }
    QList<Richiesta> richieste(const QString& operazione) const;

    // A reply document of the service: result code, server and files.
    struct File {
        QString nome;
        qint64 dimensione = 0;
        QString versione;   // versionefile
        QString build;
        QString release;
        bool conRelease = true;
    };
    static QString documento(const QString& codice, const QString& server = {}, const QList<File>& files = {},
                             const QString& descrizione = QStringLiteral("OK"));

private:
    void nuovaConnessione(QTcpSocket* s);
    void gestisci(QTcpSocket* s, const QByteArray& testa, const QByteArray& corpo);

    std::unique_ptr<QTcpServer> m_server;
    QString m_ca;
    bool m_https = false;
    QHash<QString, QString> m_risposte;
    QHash<QString, Guasto> m_guasti;
    QHash<QByteArray, QByteArray> m_file;
    QList<Richiesta> m_richieste;
};
