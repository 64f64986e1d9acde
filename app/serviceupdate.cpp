// The update service's SOAP client, its reply reader and the HTTP transport under it.
#include "app/serviceupdate.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <QDomDocument>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

// Searches the whole document, at any depth, and takes the first match; a missing tag reads the
// same as an empty one.
QString testoPrimo(const QDomDocument& doc, const QString& tag)
{
    const QDomNodeList l = doc.elementsByTagName(tag);
    return l.isEmpty() ? QString() : l.at(0).toElement().text();
}

// The child elements of an element, in order.
QList<QDomElement> figli(const QDomElement& e)
{
    // Text and comment nodes between the elements are skipped, so line breaks or indentation in
    // the reply do not shift the positions by which the callers read the fields.
    QList<QDomElement> out;
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out << c;
    return out;
}

QString zeroSeVuoto(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("0") : s;
}

} // namespace

// The reply is parsed in memory by QDomDocument, which stands in for the platform's XML
// DOM that loaded it from "TEMP.XML" in the user's temporary folder; so no such file is
// written, and none is left to delete.
bool LEGGI_RISPOSTA_UPDATE(const QString& RISPOSTA, trispostaserviceupdate& ESITO)
{
    if (RISPOSTA.size() > kMaxRispostaUpdate)
        return false;
    QDomDocument doc;
    // Parsed without namespace processing, so the tags looked up below must match as they are
    // written in the reply, prefix included.
    if (!doc.setContent(RISPOSTA) || doc.documentElement().isNull())
        return false;
    ESITO.esitorichiesta.descrizioneesito = testoPrimo(doc, QStringLiteral("descrizioneesito"));
    ESITO.esitorichiesta.codiceesito = testoPrimo(doc, QStringLiteral("codiceesito"));
    const QString& codice = ESITO.esitorichiesta.codiceesito;
    // True here means only that the reply was read. The caller has to look at codiceesito before
    // using the server and the file list, which may still hold the values of an earlier reply.
    if (codice != QLatin1String("00") && codice != QLatin1String("99"))
        return true;

    const QDomNodeList server = doc.elementsByTagName(QStringLiteral("datiserverftp"));
    // With more than one such element the last one wins; with none the earlier server data stay.
    // The fields are read by position, not by tag name, and a missing child gives an empty text,
    // because value() returns a null element beyond the end of the list.
    for (int i = 0; i < server.size(); ++i) {
        const QList<QDomElement> c = figli(server.at(i).toElement());
        ESITO.ftpserver.ftpserver = c.value(0).text();
        ESITO.ftpserver.username = c.value(1).text();
        ESITO.ftpserver.password = c.value(2).text();
        ESITO.ftpserver.DIRECTORYFILE = c.value(3).text();
    }
    // Unlike the server data, the file list is emptied first, so a reply without file entries
    // leaves it empty and repeated reads do not pile up.
    ESITO.TabellaUpdate.clear();
    const QDomNodeList files = doc.elementsByTagName(QStringLiteral("fileupdate"));
    for (int i = 0; i < files.size(); ++i) {
        const QList<QDomElement> c = figli(files.at(i).toElement());
        tfileupdate f;
        f.directoryfile = c.value(0).text();
        f.descrizionefile = c.value(1).text();
        f.nomefile = c.value(2).text();
        f.dimensionefile = c.value(3).text();
        f.versionefile = c.value(4).text();
        // The reply carries build before Release, the reverse of the order in which
        // versioneOfferta writes them. Keep these two positions as they are: swapping them would
        // still give a plausible version, but a wrong one.
        f.build = zeroSeVuoto(c.value(5).text());
        f.Release = zeroSeVuoto(c.value(6).text());
        ESITO.TabellaUpdate << f;
    }
    return true;
}

QString versioneOfferta(const tfileupdate& f)
{
    // The parts are checked again because a record may be filled by other means than the reply
    // reader, which leaves versionefile as it came. For example versionefile 3, an empty Release
    // and build 12 give 3.0.12.
    return zeroSeVuoto(f.versionefile) + "." + zeroSeVuoto(f.Release) + "." + zeroSeVuoto(f.build);
}

// ---- settings ----

ImpostazioniServizio ImpostazioniServizio::leggi()
{
    ImpostazioniServizio imp;
    // No built-in host: the module information carries the centre's data and the whole
    // parameter store, so it goes only where the installation says.
    imp.servizio = platform::setting(QStringLiteral("Aggiornamento/Servizio")).toString();
    imp.download = platform::setting(QStringLiteral("Aggiornamento/Download")).toString();
    // The setting may be stored as a list or as one text with commas; both end as the same list.
    const QVariant hosts = platform::setting(QStringLiteral("Aggiornamento/HostConsentiti"));
    QStringList lista = hosts.typeId() == QMetaType::QStringList ? hosts.toStringList()
                                                                  : hosts.toString().split(',', Qt::SkipEmptyParts);
    for (QString& h : lista)
        h = h.trimmed().toLower();
    // Done after the trimming, since SkipEmptyParts drops only parts with no characters at all:
    // "Uno, ,DUE" splits into three parts, the middle one becomes empty when trimmed, and "uno"
    // and "due" remain.
    lista.removeAll(QString());
    imp.hostConsentiti = lista;
    imp.fileCA = platform::setting(QStringLiteral("Aggiornamento/CA")).toString();
    bool ok = false;
    const int t = platform::setting(QStringLiteral("Aggiornamento/TimeoutMs"), 5000).toInt(&ok);
    // A text that is not a number, a zero or a negative value falls back to the default, so a
    // mistyped setting cannot make each request expire at once.
    imp.timeoutMs = ok && t > 0 ? t : 5000;
    const int td = platform::setting(QStringLiteral("Aggiornamento/TimeoutDownloadMs"), 120000).toInt(&ok);
    imp.timeoutDownloadMs = ok && td > 0 ? td : 120000;
    imp.programmaUpdater = platform::setting(QStringLiteral("Aggiornamento/Programma"),
                                             QStringLiteral("LiveUpdate.exe")).toString();
    imp.codiceUpdater = platform::setting(QStringLiteral("Aggiornamento/Codice"), QStringLiteral("PLWQZNUE7306")).toString();
    return imp;
}

bool urlConsentito(const QUrl& url)
{
    // Relative URLs and those without a host stop here. This is also where the calls end when no
    // service is configured, since the URL then holds only a path.
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    if (host == QLatin1String("localhost"))
        return true;
    // setAddress accepts only a numeric address and looks up no name, so over plain http a host
    // name other than localhost is refused even if it would resolve to this machine.
    QHostAddress a;
    return a.setAddress(host) && a.isLoopback();
}

// ---- transport ----

namespace {

// The one exchange under both httpPost and httpGet: a null body means GET, any other pointer POST,
// even with empty content. It blocks until the answer is complete, the cap is passed or the
// deadline expires, and reports each of these in the returned record.
RispostaHttp scambio(const QUrl& url, const QByteArray* body, const QList<std::pair<QByteArray, QByteArray>>& headers,
                     int timeoutMs, qsizetype maxBytes, const QString& fileCA)
{
    RispostaHttp out;
    if (!urlConsentito(url)) {
        // User name, password and query are cut from the URL, because this text ends up in
        // messages.
        out.errore = QStringLiteral("indirizzo non consentito: ") + url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        return out;
    }
    QNetworkAccessManager nam;
    // A redirect is not followed, as its target would not have passed urlConsentito. The 3xx
    // status then fails the 2xx check below and is reported as an HTTP status error.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest req(url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    for (const auto& h : headers)
        req.setRawHeader(h.first, h.second);
    if (url.scheme().toLower() == QLatin1String("https")) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!fileCA.isEmpty()) {
            // An extra CA that is configured but yields no certificate ends the exchange before
            // anything is sent, with an error that names the cause, instead of a later TLS failure
            // that is harder to trace.
            const QList<QSslCertificate> ca = QSslCertificate::fromPath(fileCA, QSsl::Pem);
            if (ca.isEmpty()) {
                out.errore = QStringLiteral("certificato CA non leggibile");
                return out;
            }
            // The extra certificates are added to the default ones, so hosts with a publicly
            // issued certificate keep working.
            QList<QSslCertificate> all = ssl.caCertificates();
            all << ca;
            ssl.setCaCertificates(all);
        }
        req.setSslConfiguration(ssl);
    }

    // A QPointer turns null if the reply is destroyed while the wait below is running, which that
    // wait's condition tests for.
    QPointer<QNetworkReply> reply = body ? nam.post(req, *body) : nam.get(req);
    QByteArray received;
    bool troppo = false;
    // The body is gathered as it arrives, so one that is too large is cut off when it passes the
    // cap and not after it has all been held in memory. The function refers to local variables of
    // this method, so the reply has to be deleted before they go out of scope, as both exits after
    // the wait do.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        received += reply->readAll();
        if (received.size() > maxBytes) {
            troppo = true;
            reply->abort();
        }
    });
    const bool finito = platform::clock().wait(timeoutMs, [&] { return !reply || reply->isFinished(); });
    if (!finito) {
        out.errore = QStringLiteral("nessuna risposta entro ") + QString::number(timeoutMs) + QStringLiteral(" ms");
        // Set on this path only, so a caller can tell an expired deadline from the other failures;
        // status stays 0 and the body empty, even if part of it had arrived.
        out.scaduto = true;
        if (reply)
            reply->abort();
        delete reply.data();
        return out;
    }
    // Takes what has arrived since the last readyRead. After an abort the reply is closed and
    // there is nothing more to read.
    if (!troppo)
        received += reply->readAll();
    // Set for failed exchanges too, so a caller can see a 404; it is 0 when no HTTP answer came,
    // for example when the connection was refused.
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the reply's own error, because abort() leaves a "cancelled" error that would
    // hide the real cause. A body of exactly maxBytes is still accepted.
    if (troppo || received.size() > maxBytes) {
        out.errore = QStringLiteral("risposta oltre il limite di ") + QString::number(maxBytes) + QStringLiteral(" byte");
    } else if (reply->error() != QNetworkReply::NoError) {
        out.errore = reply->errorString();
    } else if (out.status < 200 || out.status > 299) {
        out.errore = QStringLiteral("stato HTTP ") + QString::number(out.status);
    } else {
        // The body is handed over only here; on each failure it stays empty.
        out.ok = true;
        out.body = received;
    }
    delete reply.data();
    return out;
}

} // namespace

RispostaHttp httpPost(const QUrl& url, const QByteArray& body, const QList<std::pair<QByteArray, QByteArray>>& headers,
                      int timeoutMs, qsizetype maxBytes, const QString& fileCA)
{
    return scambio(url, &body, headers, timeoutMs, maxBytes, fileCA);
}

RispostaHttp httpGet(const QUrl& url, int timeoutMs, qsizetype maxBytes, const QString& fileCA)
{
    return scambio(url, nullptr, {}, timeoutMs, maxBytes, fileCA);
}

// ---- SOAP ----

TServiceUpdate::TServiceUpdate(const ImpostazioniServizio& imp, Endpoint endpoint) : m_imp(imp)
{
    // Both paths begin with a slash, so those at the end of the base are removed to avoid a double
    // one. An empty base leaves a URL without a host, which urlConsentito refuses, so each call
    // then fails without touching the network.
    QString base = imp.servizio;
    while (base.endsWith('/'))
        base.chop(1);
    m_url = QUrl(base + QLatin1String(endpoint == Endpoint::Principale ? kPathPrincipale : kPathLibreria));
}

// Builds an RPC-style SOAP 1.1 request: Envelope, Body, one element named after the operation, and
// in it one typed element per argument. The string arguments come first and the integers after
// them, each group in the order given.
QByteArray TServiceUpdate::envelope(const QString& operation, const QList<std::pair<QString, QString>>& stringArgs,
                                    const QList<std::pair<QString, qint32>>& intArgs)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    const QString env = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    QDomElement e = doc.createElementNS(env, QStringLiteral("SOAP-ENV:Envelope"));
    // The xsd prefix is used only inside attribute values such as "xsd:string", where the DOM does
    // not see it as a namespace, so it would not declare it by itself.
    e.setAttribute(QStringLiteral("xmlns:xsd"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    e.setAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    e.setAttribute(QStringLiteral("xmlns:SOAP-ENC"), QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"));
    doc.appendChild(e);
    QDomElement b = doc.createElementNS(env, QStringLiteral("SOAP-ENV:Body"));
    b.setAttributeNS(env, QStringLiteral("SOAP-ENV:encodingStyle"), QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/"));
    e.appendChild(b);
    QDomElement op = doc.createElementNS(QString::fromLatin1(kNamespace), QStringLiteral("NS1:") + operation);
    b.appendChild(op);
    const auto add = [&](const QString& name, const QString& type, const QString& value) {
        QDomElement a = doc.createElement(name);
        a.setAttribute(QStringLiteral("xsi:type"), type);
        // As a text node the value is escaped when the document is written, so a company name with
        // an ampersand, or an argument that is itself XML, arrives unchanged.
        a.appendChild(doc.createTextNode(value));
        op.appendChild(a);
    };
    for (const auto& a : stringArgs)
        add(a.first, QStringLiteral("xsd:string"), a.second);
    for (const auto& a : intArgs)
        add(a.first, QStringLiteral("xsd:int"), QString::number(a.second));
    // -1 writes the document without indentation or line breaks; the bytes are UTF-8, as the XML
    // declaration says.
    return doc.toByteArray(-1);
}

// Takes the string out of a response envelope. That string is itself an XML document, the one
// LEGGI_RISPOSTA_UPDATE reads; here it is only unwrapped. On failure `ritorno` is left as it was.
bool TServiceUpdate::leggiRitorno(const QByteArray& envelope, QString& ritorno, QString* errore)
{
    QDomDocument doc;
    // Namespace processing is on so that elements are matched by their local name, whatever prefix
    // the server gives them; localName() below depends on it too. The size is checked again
    // because this method can also be called without the transport.
    if (envelope.size() > kMaxRispostaUpdate || !doc.setContent(envelope, true)) {
        if (errore)
            *errore = QStringLiteral("risposta SOAP non leggibile");
        return false;
    }
    const QDomElement body = doc.documentElement().firstChildElement(QStringLiteral("Body"));
    const QDomElement risposta = body.firstChildElement();
    if (body.isNull() || risposta.isNull()) {
        if (errore)
            *errore = QStringLiteral("risposta SOAP senza corpo");
        return false;
    }
    // Reached only by a fault sent with a 2xx status: with any other, the exchange has already
    // failed and its body was dropped.
    if (risposta.localName() == QLatin1String("Fault")) {
        if (errore)
            *errore = QStringLiteral("SOAP Fault: ") + risposta.firstChildElement(QStringLiteral("faultstring")).text();
        return false;
    }
    // The first child is taken whatever its name, so the name of the return element does not
    // matter. An operation that returns nothing gives an empty string and still counts as a
    // success.
    ritorno = risposta.firstChildElement().text();
    return true;
}

// The common path of the operations: POST the envelope, then unwrap the answer. `risposta` is
// written only on success, and m_errore always speaks of the last call, with the operation's name
// in front.
bool TServiceUpdate::chiama(const QString& operation, const QByteArray& body, QString& risposta)
{
    m_errore.clear();
    // The action is the namespace, a '#' and the operation name, for example
    // urn:ServiceUpdateIntf-IServiceUpdate#GetUpdate2; the header below carries it in double
    // quotes, as SOAP 1.1 wants it.
    const QByteArray action = QByteArray(kNamespace) + '#' + operation.toLatin1();
    const RispostaHttp r = httpPost(m_url, body,
                                    {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", '"' + action + '"'}},
                                    m_imp.timeoutMs, kMaxRispostaUpdate, m_imp.fileCA);
    if (!r.ok) {
        m_errore = operation + ": " + r.errore;
        return false;
    }
    QString err;
    if (!leggiRitorno(r.body, risposta, &err)) {
        m_errore = operation + ": " + err;
        return false;
    }
    return true;
}

bool TServiceUpdate::GetFtpServer(const QString& PARTIVA, const QString& CODICEIMPRESA, const QString& TIPOPROG,
                                  QString& risposta)
{
    return chiama(QStringLiteral("GetFtpServer"),
                  envelope(QStringLiteral("GetFtpServer"),
                           {{"PARTIVA", PARTIVA}, {"CODICEIMPRESA", CODICEIMPRESA}, {"TIPOPROG", TIPOPROG}}),
                  risposta);
}

// INFORMAZIONE can be long, as it carries the module information; the size cap applies to the
// reply only, not to what is sent.
bool TServiceUpdate::GetUpdate2(const QString& INFORMAZIONE, const QString& PARTIVA, const QString& CODICEIMPRESA,
                                const QString& TIPOPROG, const QString& VERSIONE, const QString& RELEASE,
                                const QString& BUILD, QString& risposta)
{
    return chiama(QStringLiteral("GetUpdate2"),
                  envelope(QStringLiteral("GetUpdate2"),
                           {{"INFORMAZIONE", INFORMAZIONE},
                            {"PARTIVA", PARTIVA},
                            {"CODICEIMPRESA", CODICEIMPRESA},
                            {"TIPOPROG", TIPOPROG},
                            {"VERSIONE", VERSIONE},
                            {"RELEASE", RELEASE},
                            {"BUILD", BUILD}}),
                  risposta);
}

// Goes to the endpoint chosen in the constructor, with no check here, so the object must have been
// made with Endpoint::Libreria.
bool TServiceUpdate::GetVersioneModulo(const QString& MODULO, QString& risposta)
{
    return chiama(QStringLiteral("GetVersioneModulo"),
                  envelope(QStringLiteral("GetVersioneModulo"), {{"MODULO", MODULO}}), risposta);
}

// The one operation with an integer argument: CODERRORE goes in the second list, so it is typed
// xsd:int and written after the strings.
bool TServiceUpdate::SetMessage(const QString& PARTIVA, const QString& CODICEIMPRESA, const QString& TESTO,
                                const QString& TIPOPROG, const QString& VERSIONE, const QString& RELEASE,
                                const QString& BUILD, const QString& MESSAGGIO, const QString& NUMSERIE,
                                qint32 CODERRORE, QString& risposta)
{
    return chiama(QStringLiteral("SetMessage"),
                  envelope(QStringLiteral("SetMessage"),
                           {{"PARTIVA", PARTIVA},
                            {"CODICEIMPRESA", CODICEIMPRESA},
                            {"TESTO", TESTO},
                            {"TIPOPROG", TIPOPROG},
                            {"VERSIONE", VERSIONE},
                            {"RELEASE", RELEASE},
                            {"BUILD", BUILD},
                            {"MESSAGGIO", MESSAGGIO},
                            {"NUMSERIE", NUMSERIE}},
                           {{"CODERRORE", CODERRORE}}),
                  risposta);
}
