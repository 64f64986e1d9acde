#pragma once
// The maker's update service: its SOAP calls (GetFtpServer, GetUpdate2, SetMessage on the
// main endpoint, GetVersioneModulo on the library endpoint), the reader of the XML reply
// every call returns, and the download of a package.
//
// Transport: HTTPS with certificate verification (an extra CA may be named by the setting
// "Aggiornamento/CA"); plain HTTP is accepted only towards the loopback address. Every
// request has one deadline on the program clock; a reply document is read in memory with
// a size cap. No request body is ever logged: the module information text carries the
// whole parameter store.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>

// ---- the reply record ----

struct Tesitorichiesta {
    QString codiceesito;
    QString descrizioneesito;
};

struct Tftpserver {
    QString ftpserver;
    QString username;
    QString password;
    QString DIRECTORYFILE;
};

struct tfileupdate {
    QString directoryfile;
    QString descrizionefile;
    QString nomefile;
    QString dimensionefile;
    QString versionefile;
    QString Release;
    QString build;
    QString programma;
};

struct trispostaserviceupdate {
    Tesitorichiesta esitorichiesta;
    Tftpserver ftpserver;
    QList<tfileupdate> TabellaUpdate;
};

// The largest reply document read (bytes); a longer one counts as no reply.
inline constexpr qsizetype kMaxRispostaUpdate = 1 << 20;

// Reads a reply document into ESITO. Returns false (ESITO untouched) when the text is not
// a document with a root element or is longer than the cap. A result code other than
// "00" and "99" updates only the result fields: server and file list keep their values.
bool LEGGI_RISPOSTA_UPDATE(const QString& RISPOSTA, trispostaserviceupdate& ESITO);

// The offered version of a file entry: versionefile.Release.build, each empty part "0".
QString versioneOfferta(const tfileupdate& f);

// ---- transport ----

// Settings of the update service (installation settings, read at each use).
struct ImpostazioniServizio {
    QString servizio;        // base URL of the service host ("Aggiornamento/Servizio"); none: no check
    QString download;        // default download site ("Aggiornamento/Download"), ends in "/DOWNLOAD/"
    QStringList hostConsentiti;   // extra hosts a package may come from ("Aggiornamento/HostConsentiti")
    QString fileCA;          // extra trusted CA, PEM ("Aggiornamento/CA")
    int timeoutMs = 5000;    // deadline of each request ("Aggiornamento/TimeoutMs")
    int timeoutDownloadMs = 120000;   // deadline of a package download ("Aggiornamento/TimeoutDownloadMs")
    QString programmaUpdater;   // the updater's file name ("Aggiornamento/Programma")
    QString codiceUpdater;      // the updater's access code ("Aggiornamento/Codice")
    static ImpostazioniServizio leggi();
};

// True when a URL may be used: https, or http towards the loopback address.
bool urlConsentito(const QUrl& url);

// One HTTP exchange: the body and whether it succeeded (status 2xx, complete, in time,
// not above the cap).
struct RispostaHttp {
    bool ok = false;
    int status = 0;
    QByteArray body;
    QString errore;   // a short text for the logs (never the request's content)
    bool scaduto = false;   // no complete answer before the deadline
};

// POSTs `body` with the given headers; waits at most `timeoutMs` on the program clock.
RispostaHttp httpPost(const QUrl& url, const QByteArray& body, const QList<std::pair<QByteArray, QByteArray>>& headers,
                      int timeoutMs, qsizetype maxBytes, const QString& fileCA);
// GETs a URL; the body is refused when it grows beyond `maxBytes`.
RispostaHttp httpGet(const QUrl& url, int timeoutMs, qsizetype maxBytes, const QString& fileCA);

// ---- the SOAP client of IServiceUpdate ----

class TServiceUpdate {
public:
    static constexpr const char* kPathPrincipale = "/SERVICEAGGIORNAMENTO/ServiceUpdate.exe/soap/IServiceUpdate";
    static constexpr const char* kPathLibreria = "/SERVICEAGGIORNAMENTO/ServiceUpdateLib.dll/soap/IServiceUpdate";
    static constexpr const char* kNamespace = "urn:ServiceUpdateIntf-IServiceUpdate";

    enum class Endpoint { Principale, Libreria };

    TServiceUpdate(const ImpostazioniServizio& imp, Endpoint endpoint);

    QUrl url() const { return m_url; }

    // Each call returns the reply text (the string the operation returns); false with
    // errore() set on any failure (transport, time-out, SOAP fault, unreadable envelope).
    bool GetFtpServer(const QString& PARTIVA, const QString& CODICEIMPRESA, const QString& TIPOPROG, QString& risposta);
    bool GetUpdate2(const QString& INFORMAZIONE, const QString& PARTIVA, const QString& CODICEIMPRESA,
                    const QString& TIPOPROG, const QString& VERSIONE, const QString& RELEASE, const QString& BUILD,
                    QString& risposta);
    bool GetVersioneModulo(const QString& MODULO, QString& risposta);
    bool SetMessage(const QString& PARTIVA, const QString& CODICEIMPRESA, const QString& TESTO, const QString& TIPOPROG,
                    const QString& VERSIONE, const QString& RELEASE, const QString& BUILD, const QString& MESSAGGIO,
                    const QString& NUMSERIE, qint32 CODERRORE, QString& risposta);

    QString errore() const { return m_errore; }

    // The envelope of one call (arguments as name, xsd type, value), and the returned
    // string of a response envelope (false on a fault or an unreadable document).
    static QByteArray envelope(const QString& operation, const QList<std::pair<QString, QString>>& stringArgs,
                               const QList<std::pair<QString, qint32>>& intArgs = {});
    static bool leggiRitorno(const QByteArray& envelope, QString& ritorno, QString* errore = nullptr);

private:
    bool chiama(const QString& operation, const QByteArray& body, QString& risposta);

    ImpostazioniServizio m_imp;
    QUrl m_url;
    QString m_errore;
};
