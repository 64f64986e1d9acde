/*
 * Turns bytes arriving on loopback sockets into recorded requests and answers them from tables the
 * test fills beforehand. nuovaConnessione collects one request per buffer and hands its head and
 * body to gestisci, which records it, looks up a fault and then sends either a file or a SOAP
 * reply. Replies and faults are looked up when the request arrives, so a test may change them
 * between requests. The work is driven by signals, so the thread that owns the object must run its
 * event loop.
 */
#include "fakeupdateservice.h"

#include "testutil.h"

#include <QDomDocument>
#include <QFile>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

QString FakeUpdateService::Richiesta::operazione() const
{
    // "urn:X#Foo" gives "Foo"; without a '#', as for a GET with no SOAPAction, the result is
    // empty.
    const qsizetype h = soapAction.indexOf('#');
    return h < 0 ? QString() : QString::fromLatin1(soapAction.mid(h + 1));
}

QString FakeUpdateService::Richiesta::argomento(const QString& nome) const
{
    // An unparsable body, a missing element and an empty element all give an empty string. With
    // several matches the first one counts.
    QDomDocument doc;
    if (!doc.setContent(corpo))
        return {};
    const QDomNodeList l = doc.elementsByTagName(nome);
    return l.isEmpty() ? QString() : l.at(0).toElement().text();
}

FakeUpdateService::FakeUpdateService(bool https, const QString& cartellaCert, QObject* parent)
    : QObject(parent), m_https(https)
{
    if (https) {
        const QString key = cartellaCert + "/key.pem";
        m_ca = cartellaCert + "/cert.pem";
        const int rc = testutil::run(QStringLiteral("openssl"),
                                     {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", m_ca,
                                      "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                      "subjectAltName=IP:127.0.0.1,DNS:localhost"});
        auto ssl = std::make_unique<QSslServer>();
        if (rc == 0) {
            QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
            QFile kf(key), cf(m_ca);
            kf.open(QIODevice::ReadOnly);
            cf.open(QIODevice::ReadOnly);
            conf.setPrivateKey(QSslKey(kf.readAll(), QSsl::Rsa));
            conf.setLocalCertificate(QSslCertificate(cf.readAll()));
            conf.setPeerVerifyMode(QSslSocket::VerifyNone);
            ssl->setSslConfiguration(conf);
        }
        // A failed handshake drops just that connection; the server goes on listening.
        connect(ssl.get(), &QSslServer::errorOccurred, this, [](QSslSocket* s, QAbstractSocket::SocketError) { s->abort(); });
        m_server = std::move(ssl);
        // Without a certificate the server exists but does not listen, so the test learns of the
        // failure from isListening().
        if (rc != 0)
            return;
    } else {
        m_server = std::make_unique<QTcpServer>();
    }
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket* s = m_server->nextPendingConnection())
            nuovaConnessione(s);
    });
    // No port is given, so the system picks a free one; baseUrl() is usable only after this.
    m_server->listen(QHostAddress::LocalHost);
}

FakeUpdateService::~FakeUpdateService() = default;

bool FakeUpdateService::isListening() const
{
    return m_server && m_server->isListening();
}

QString FakeUpdateService::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(m_https ? "https" : "http").arg(m_server->serverPort());
}

QList<FakeUpdateService::Richiesta> FakeUpdateService::richieste(const QString& operazione) const
{
    QList<Richiesta> out;
    for (const Richiesta& r : m_richieste)
        if (r.operazione() == operazione)
            out << r;
    return out;
}

void FakeUpdateService::nuovaConnessione(QTcpSocket* s)
{
    // Sockets start out as children of the server; from here the service owns them until they
    // disconnect.
    s->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    // TCP may split a request anywhere, so each arrival is appended and the whole buffer examined
    // again. With a 100-byte head and Content-Length 20, nothing is handled before 124 bytes are
    // there: head, 4-byte separator and body.
    connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
        *buffer += s->readAll();
        const qsizetype fine = buffer->indexOf("\r\n\r\n");
        if (fine < 0)
            return;
        const QByteArray testa = buffer->left(fine);
        // Stays 0 without a Content-Length header, so a GET is complete at the blank line.
        qsizetype lunghezza = 0;
        for (const QByteArray& riga : testa.split('\n'))
            if (riga.toLower().startsWith("content-length:"))
                lunghezza = riga.mid(15).trimmed().toLongLong();
        if (buffer->size() < fine + 4 + lunghezza)
            return;
        const QByteArray corpo = buffer->mid(fine + 4, lunghezza);
        // Emptied before handling, so that later data on this socket starts a new request.
        buffer->clear();
        gestisci(s, testa, corpo);
    });
    connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
}

void FakeUpdateService::gestisci(QTcpSocket* s, const QByteArray& testa, const QByteArray& corpo)
{
    Richiesta r;
    const QList<QByteArray> righe = testa.split('\n');
    const QList<QByteArray> prima = righe.value(0).trimmed().split(' ');
    r.metodo = prima.value(0);
    r.percorso = prima.value(1);
    for (const QByteArray& riga : righe)
        if (riga.toLower().startsWith("soapaction:"))
            r.soapAction = riga.mid(11).trimmed().replace("\"", "");
    r.corpo = corpo;
    // Recorded before the fault is applied, so silenced and failed requests count too.
    m_richieste << r;

    // A fault set for the operation wins over one set for the path. A GET without SOAPAction has
    // no operation name, so its fault is set under its path, such as "/a.zip".
    const Guasto g = m_guasti.value(r.operazione(), m_guasti.value(QString::fromLatin1(r.percorso), Guasto::Nessuno));
    // The connection stays open without a reply, leaving the client to its own timeout.
    if (g == Guasto::Silenzio)
        return;
    const auto invia = [s](int stato, const QByteArray& tipo, const QByteArray& dati, bool lento) {
        QByteArray h = "HTTP/1.1 " + QByteArray::number(stato) + (stato == 200 ? " OK" : " Error")
                       + "\r\nContent-Type: " + tipo + "\r\nContent-Length: " + QByteArray::number(dati.size())
                       + "\r\nConnection: close\r\n\r\n";
        if (!lento) {
            s->write(h + dati);
            // Closes only after the pending bytes are written.
            s->disconnectFromHost();
            return;
        }
        // A byte every 100 ms: the client's deadline runs out first.
        s->write(h);
        // Child of the socket, so a client that hangs up early also ends the timer.
        auto* t = new QTimer(s);
        auto pos = std::make_shared<qsizetype>(0);
        QObject::connect(t, &QTimer::timeout, s, [s, t, dati, pos] {
            // Three bytes leave at about 100, 200 and 300 ms, and the tick at 400 ms closes.
            if (*pos >= dati.size()) {
                t->stop();
                s->disconnectFromHost();
                return;
            }
            s->write(dati.mid((*pos)++, 1));
        });
        t->start(100);
    };
    if (g == Guasto::Errore500) {
        invia(500, "text/plain", "errore", false);
        return;
    }
    if (r.metodo == "GET") {
        // Tested with contains() so that a registered empty file still answers 200.
        if (!m_file.contains(r.percorso)) {
            invia(404, "text/plain", "", false);
            return;
        }
        invia(200, "application/octet-stream", m_file.value(r.percorso), g == Guasto::Lento);
        return;
    }
    const QString op = r.operazione();
    QDomDocument doc;
    const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    QDomElement e = doc.createElementNS(env, QStringLiteral("SOAP-ENV:Envelope"));
    doc.appendChild(e);
    QDomElement b = doc.createElementNS(env, QStringLiteral("SOAP-ENV:Body"));
    e.appendChild(b);
    QDomElement resp = doc.createElementNS(QStringLiteral("urn:ServiceUpdateIntf-IServiceUpdate"),
                                           "NS1:" + op + "Response");
    b.appendChild(resp);
    QDomElement ret = doc.createElement(QStringLiteral("return"));
    // The document goes in as text, so its markup is escaped and the client must parse the
    // returned string a second time. An operation with no scripted reply gets an empty one.
    ret.appendChild(doc.createTextNode(m_risposte.value(op)));
    resp.appendChild(ret);
    // Indent -1 adds no whitespace between the elements.
    invia(200, "text/xml; charset=utf-8", doc.toByteArray(-1), g == Guasto::Lento);
}

QString FakeUpdateService::documento(const QString& codice, const QString& server, const QList<File>& files,
                                     const QString& descrizione)
{
    QString x = QStringLiteral("<?xml version=\"1.0\"?><risposta><esitorichiesta><codiceesito>%1</codiceesito>"
                               "<descrizioneesito>%2</descrizioneesito></esitorichiesta>")
                    .arg(codice, descrizione);
    if (!server.isEmpty())
        x += QStringLiteral("<datiserverftp><ftpserver>%1</ftpserver><username>u</username><password>p</password>"
                            "<directoryfile>d</directoryfile></datiserverftp>")
                 .arg(server.toHtmlEscaped());
    for (const File& f : files) {
        x += QStringLiteral("<fileupdate><directoryfile>/</directoryfile><descrizionefile>pacchetto</descrizionefile>"
                            "<nomefile>%1</nomefile><dimensionefile>%2</dimensionefile><versionefile>%3</versionefile>"
                            "<build>%4</build>")
                 .arg(f.nome.toHtmlEscaped())
                 .arg(f.dimensione)
                 .arg(f.versione, f.build);
        // Lets a test tell a missing Release element from an empty one.
        if (f.conRelease)
            x += "<Release>" + f.release + "</Release>";
        x += QStringLiteral("</fileupdate>");
    }
    return x + QStringLiteral("</risposta>");
}
