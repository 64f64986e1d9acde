#pragma once
// A fresh RSA key for the signing tests: the private key in XML RSAKeyValue form (the form
// the program reads from its key file) and the public key as PEM for `openssl dgst`.
// Generated at test time, never committed.

#include "testutil.h"
#include "vehicle/firmafile.h"

#include <QByteArray>
#include <QString>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/pem.h>

namespace firmatest {

struct ChiaveProva {
    QString xml;
    QByteArray pemPubblica;
};

inline ChiaveProva generaChiave(unsigned bits = 1024)
{
    ChiaveProva out;
    EVP_PKEY* k = EVP_RSA_gen(bits);
    if (!k)
        return out;
    const std::pair<const char*, const char*> campi[] = {
        {"Modulus", OSSL_PKEY_PARAM_RSA_N}, {"Exponent", OSSL_PKEY_PARAM_RSA_E},
        {"P", OSSL_PKEY_PARAM_RSA_FACTOR1}, {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},
        {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1}, {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},
        {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1}, {"D", OSSL_PKEY_PARAM_RSA_D},
    };
    out.xml = "<RSAKeyValue>";
    for (const auto& [nome, param] : campi) {
        BIGNUM* b = nullptr;
        EVP_PKEY_get_bn_param(k, param, &b);
        QByteArray bytes(BN_num_bytes(b), '\0');
        BN_bn2bin(b, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_clear_free(b);
        out.xml += QString("<%1>%2</%1>").arg(QLatin1String(nome), QString::fromLatin1(bytes.toBase64()));
    }
    out.xml += "</RSAKeyValue>";
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, k);
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    out.pemPubblica = QByteArray(data, static_cast<qsizetype>(n));
    BIO_free(bio);
    EVP_PKEY_free(k);
    return out;
}

// One key per test process: generating is the slow part.
inline const ChiaveProva& chiave()
{
    static const ChiaveProva k = generaChiave();
    return k;
}

// Checks a signed exchange file with `openssl dgst -sha256 -verify` against the test key:
// the text before its "Checksum=" line against the signature that line carries. Empty
// when the signature verifies, else what went wrong (openssl's own words).
inline QString verificaConOpenssl(const QByteArray& file)
{
    const qsizetype riga = file.lastIndexOf("\r\nChecksum=") + 2;
    if (riga <= 2)
        return QStringLiteral("no Checksum= line");
    const QString d = testutil::freshDir(QStringLiteral("verifica"));
    testutil::writeFile(d + "/pub.pem", chiave().pemPubblica);
    testutil::writeFile(d + "/firma.bin", QByteArray::fromBase64(file.mid(riga + 9, FIRMA_LUNGHEZZA)));
    testutil::writeFile(d + "/dati.bin", file.left(riga));
    QByteArray out;
    const int rc = testutil::run(QStringLiteral("openssl"), {"dgst", "-sha256", "-verify", d + "/pub.pem",
                                                              "-signature", d + "/firma.bin", d + "/dati.bin"}, &out);
    return rc == 0 ? QString() : QString::fromLocal8Bit(out);
}

} // namespace firmatest
