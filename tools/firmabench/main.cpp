// CPU of signing an exchange file, and the CPU the signing's waits cost.
//   firmabench [signatures]   (default 200)
// A 1024-bit key is made at start (the network's size) and given in its XML form, as the
// program reads it from the key file; the file signed is a brake-test file of about 3 KB.
// Then FIRMA_FILE on the real clock signs a file that appears 2.5 s after the call: the
// 1 s waits before the load attempts show as wall time with next to no CPU.
#include "vehicle/firmafile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <ctime>

static double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static QString chiaveXml()
{
    EVP_PKEY* k = EVP_RSA_gen(1024);
    const std::pair<const char*, const char*> campi[] = {
        {"Modulus", OSSL_PKEY_PARAM_RSA_N}, {"Exponent", OSSL_PKEY_PARAM_RSA_E}, {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},
        {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2}, {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1},
        {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2}, {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1},
        {"D", OSSL_PKEY_PARAM_RSA_D}};
    QString xml = "<RSAKeyValue>";
    for (const auto& [nome, param] : campi) {
        BIGNUM* b = nullptr;
        EVP_PKEY_get_bn_param(k, param, &b);
        QByteArray bytes(BN_num_bytes(b), '\0');
        BN_bn2bin(b, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_clear_free(b);
        xml += QString("<%1>%2</%1>").arg(QLatin1String(nome), QString::fromLatin1(bytes.toBase64()));
    }
    EVP_PKEY_free(k);
    return xml + "</RSAKeyValue>";
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const QString xml = chiaveXml();
    QByteArray testo = "[ProvaFreni]\r\n";
    for (int i = 0; testo.size() < 3000; ++i)
        testo += "Chiave" + QByteArray::number(i) + "=" + QByteArray::number(i * 37) + "\r\n";

    const double c0 = cpuSeconds();
    for (int i = 0; i < n; ++i)
        if (firmaRsaSha256(testo, xml).size() != FIRMA_LUNGHEZZA)
            return 1;
    const double perFirma = (cpuSeconds() - c0) / n;
    std::printf("signing %lld bytes (key import + SHA-256 + RSA-1024): %.3f ms CPU per signature (%d runs)\n",
                static_cast<long long>(testo.size()), perFirma * 1000, n);

    QTemporaryDir dir;
    const QString path = dir.path() + "/REFERTO.PFR";
    QTimer::singleShot(2500, [&] {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(testo);
    });
    QElapsedTimer wall;
    wall.start();
    const double c1 = cpuSeconds();
    const bool ok = FIRMA_FILE(path, xml, "12345", "01012020", "3", "OM1234");
    const double cpu = cpuSeconds() - c1;
    const double secondi = wall.nsecsElapsed() / 1e9;
    std::printf("FIRMA_FILE on a file that appears after 2.5 s: %s, wall %.3f s, cpu %.4f s (%.2f %% of a core)\n",
                ok ? "signed" : "FAILED", secondi, cpu, 100.0 * cpu / secondi);
    return ok ? 0 : 1;
}
