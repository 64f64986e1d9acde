#include "vehicle/firmafile.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/fileutil.h"
#include "platform/paths.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QXmlStreamReader>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <map>
#include <memory>

namespace {

void logFirma(const QString& path, const QString& motivo)
{
    // The reason only: the key never reaches a log.
    ScriviLog(platform::dataFolder(), "error.log", "FIRMA_FILE " + QFileInfo(path).fileName() + ": " + motivo);
}

struct LiberaBN { void operator()(BIGNUM* b) const { BN_clear_free(b); } };
struct LiberaBld { void operator()(OSSL_PARAM_BLD* b) const { OSSL_PARAM_BLD_free(b); } };
struct LiberaParam { void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); } };
struct LiberaPkey { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct LiberaPkeyCtx { void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); } };
struct LiberaMdCtx { void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); } };
using BN = std::unique_ptr<BIGNUM, LiberaBN>;

// The elements of an RSAKeyValue text, base64-decoded; empty when the text is not one.
std::map<QString, QByteArray> leggiChiaveXml(const QString& xml, QString* errore)
{
    std::map<QString, QByteArray> parti;
    QXmlStreamReader r(xml);
    bool radice = false;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        const QString nome = r.name().toString();
        if (!radice) {
            if (nome != QLatin1String("RSAKeyValue")) {
                *errore = "chiave non in forma RSAKeyValue";
                return {};
            }
            radice = true;
            continue;
        }
        const QString testo = r.readElementText().trimmed();
        const auto dec = QByteArray::fromBase64Encoding(testo.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!dec) {
            *errore = "elemento " + nome + " della chiave non in base64";
            return {};
        }
        parti[nome] = *dec;
    }
    if (r.hasError()) {
        *errore = "chiave XML non leggibile";
        return {};
    }
    return parti;
}

std::unique_ptr<EVP_PKEY, LiberaPkey> importaChiave(const QString& xml, QString* errore)
{
    const auto parti = leggiChiaveXml(xml, errore);
    if (parti.empty()) {
        if (errore->isEmpty())
            *errore = "chiave privata assente";
        return nullptr;
    }
    static const std::pair<const char*, const char*> campi[] = {
        {"Modulus", OSSL_PKEY_PARAM_RSA_N},          {"Exponent", OSSL_PKEY_PARAM_RSA_E},
        {"D", OSSL_PKEY_PARAM_RSA_D},                {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},
        {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},          {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1},
        {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},       {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1},
    };
    std::unique_ptr<OSSL_PARAM_BLD, LiberaBld> bld(OSSL_PARAM_BLD_new());
    std::vector<BN> numeri;
    for (const auto& [nome, param] : campi) {
        const auto it = parti.find(QString::fromLatin1(nome));
        if (it == parti.end() || it->second.isEmpty()) {
            *errore = QString("elemento %1 della chiave mancante").arg(QLatin1String(nome));
            return nullptr;
        }
        const QByteArray& b = it->second;
        numeri.emplace_back(BN_bin2bn(reinterpret_cast<const unsigned char*>(b.constData()), static_cast<int>(b.size()), nullptr));
        if (!numeri.back() || !OSSL_PARAM_BLD_push_BN(bld.get(), param, numeri.back().get())) {
            *errore = "chiave non importabile";
            return nullptr;
        }
    }
    std::unique_ptr<OSSL_PARAM, LiberaParam> params(OSSL_PARAM_BLD_to_param(bld.get()));
    std::unique_ptr<EVP_PKEY_CTX, LiberaPkeyCtx> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* chiave = nullptr;
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0
        || EVP_PKEY_fromdata(ctx.get(), &chiave, EVP_PKEY_KEYPAIR, params.get()) <= 0 || !chiave) {
        *errore = "chiave non importabile";
        return nullptr;
    }
    std::unique_ptr<EVP_PKEY, LiberaPkey> k(chiave);
    // A key whose parts do not belong together signs garbage: check the pair.
    std::unique_ptr<EVP_PKEY_CTX, LiberaPkeyCtx> verifica(EVP_PKEY_CTX_new_from_pkey(nullptr, k.get(), nullptr));
    if (!verifica || EVP_PKEY_pairwise_check(verifica.get()) <= 0) {
        *errore = "chiave non coerente";
        return nullptr;
    }
    return k;
}

QList<QByteArray> righe(const QByteArray& contenuto)
{
    QList<QByteArray> out;
    QByteArray corrente;
    bool aperta = false;
    for (qsizetype i = 0; i < contenuto.size(); ++i) {
        const char c = contenuto[i];
        if (c == '\r' || c == '\n') {
            out << corrente;
            corrente.clear();
            aperta = false;
            if (c == '\r' && i + 1 < contenuto.size() && contenuto[i + 1] == '\n')
                ++i;
        } else {
            corrente += c;
            aperta = true;
        }
    }
    if (aperta)
        out << corrente;
    return out;
}

bool soloCifre(const QString& s, int n)
{
    if (s.size() != n)
        return false;
    for (const QChar c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

QByteArray testoDaFirmare(const QByteArray& contenuto, bool tieniFirma)
{
    QList<QByteArray> l = righe(contenuto);
    // Only a line that begins with the marker is a signature: a value that merely holds the
    // text is data, and dropping it would sign (and rewrite) the file without it.
    if (!tieniFirma)
        for (qsizetype i = 0; i < l.size(); ++i)
            if (l[i].startsWith("Checksum=")) {
                l.removeAt(i);
                break;
            }
    QByteArray out;
    for (const QByteArray& r : l)
        out += r + "\r\n";
    return out;
}

QString controllaCampiChiave(const QString& IDChiave, const QString& DATAREGCHIAVE, const QString& TIPOCOLLEGAMENTO,
                             const QString& OMOLOGAZIONE)
{
    if (!soloCifre(IDChiave, 5))
        return "identificativo della chiave non di 5 cifre";
    const QDate data = soloCifre(DATAREGCHIAVE, 8) ? QDate::fromString(DATAREGCHIAVE, "ddMMyyyy") : QDate();
    if (!data.isValid())
        return "data di registrazione della chiave non valida";
    if (data > platform::clock().now().date())
        return "data di registrazione della chiave successiva a oggi";
    if (TIPOCOLLEGAMENTO != "3" && TIPOCOLLEGAMENTO != "4")
        return "tipo collegamento non valido";
    for (const QChar c : OMOLOGAZIONE)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || platform::cp1252::encodeChar(c) == '?')
            return "omologazione con caratteri non validi";
    return {};
}

QByteArray firmaRsaSha256(const QByteArray& dati, const QString& privateKeyXml, QString* errore)
{
    QString motivo;
    const auto chiave = importaChiave(privateKeyXml, &motivo);
    if (!chiave) {
        if (errore)
            *errore = motivo;
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, LiberaMdCtx> md(EVP_MD_CTX_new());
    size_t lunghezza = 0;
    if (!md || EVP_DigestSignInit(md.get(), nullptr, EVP_sha256(), nullptr, chiave.get()) <= 0
        || EVP_DigestSign(md.get(), nullptr, &lunghezza, reinterpret_cast<const unsigned char*>(dati.constData()),
                          static_cast<size_t>(dati.size())) <= 0) {
        if (errore)
            *errore = "firma non riuscita";
        return {};
    }
    QByteArray firma(static_cast<qsizetype>(lunghezza), '\0');
    if (EVP_DigestSign(md.get(), reinterpret_cast<unsigned char*>(firma.data()), &lunghezza,
                       reinterpret_cast<const unsigned char*>(dati.constData()), static_cast<size_t>(dati.size())) <= 0) {
        if (errore)
            *errore = "firma non riuscita";
        return {};
    }
    firma.resize(static_cast<qsizetype>(lunghezza));
    return firma.toBase64();
}

bool FIRMA_FILE(const QString& path, const QString& privateKeyXml, const QString& IDChiave,
                const QString& DATAREGCHIAVE, const QString& TIPOCOLLEGAMENTO, const QString& OMOLOGAZIONE)
{
    // Never sign under an identity the network would refuse: its verifier reads the key id,
    // registration date and link type by position, so a file signed with another width or
    // a date after today would be delivered as signed and then refused. This mends that
    // fault (a failure reported as success).
    const QString campi = controllaCampiChiave(IDChiave, DATAREGCHIAVE, TIPOCOLLEGAMENTO, OMOLOGAZIONE);
    if (!campi.isEmpty()) {
        logFirma(path, campi);
        return false;
    }
    const QString estensione = QFileInfo(path).suffix().toUpper();
    const bool senzaPausa = estensione == "FOT" || estensione == "IMM";
    const bool tieniFirma = estensione == "SAV" || estensione == "REV";

    // The writer may still hold the file: try for the whole window, one second apart, on the
    // monotonic clock. The picture files are tried as soon as the events pending are
    // handled; a short idle pause stands for that here, since attempts with no wait at all
    // would keep the processor busy for the whole window.
    const platform::Deadline finestra(FIRMA_FINESTRA_MS);
    QByteArray testo;
    do {
        platform::clock().wait(senzaPausa ? 50 : 1000);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray contenuto = f.readAll();
        if (f.error() != QFileDevice::NoError)
            continue;
        testo = testoDaFirmare(contenuto, tieniFirma);
    } while (testo.isEmpty() && !finestra.expired());
    if (testo.isEmpty()) {
        logFirma(path, "file mancante, illeggibile o vuoto");
        return false;
    }

    QString motivo;
    const QByteArray firma = firmaRsaSha256(testo, privateKeyXml, &motivo);
    if (firma.isEmpty()) {
        logFirma(path, motivo);
        return false;
    }
    // The verifier reads the signature as the first 172 characters after "Checksum=": a key
    // of another size would give a line whose key id, date and link type it reads from the
    // wrong places, a file delivered as signed and then refused. This mends that fault (a
    // failure reported as success): such a signature is not written.
    if (firma.size() != FIRMA_LUNGHEZZA) {
        logFirma(path, QString("firma di %1 caratteri invece di %2").arg(firma.size()).arg(FIRMA_LUNGHEZZA));
        return false;
    }
    const QByteArray riga = "Checksum=" + firma + platform::cp1252::encode(IDChiave + DATAREGCHIAVE + TIPOCOLLEGAMENTO + OMOLOGAZIONE)
                            + "\r\n";
    // Two attempts, each failed one followed by a one-second pause.
    for (int tentativo = 0; tentativo < 2; ++tentativo) {
        if (platform::writeFileAtomic(path, testo + riga))
            return true;
        platform::clock().wait(1000);
    }
    logFirma(path, "salvataggio non riuscito");
    return false;
}
