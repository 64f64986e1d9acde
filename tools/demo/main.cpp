// preparademo: prepares the program folder of the demonstration bench.
//
//   preparademo [--paese N] [--piastre | --multipiastre | --vecchiepiastre] FOLDER
//
// The folder gets what a centre would set up on its own bench: a database with the
// reference data, a roller bench for cars (model K2353 RM, one controller board at address
// 1 on COM1, as the bench simulator's --car serves it) with its factory parameters, the
// exchange folders of the network in direct mode, the centre's header, and a signing key
// generated here with its identity. The key is a demonstration key: the network does not
// know it, its file says so by its name (chiave-dimostrazione.xml), its identity is 00000
// for the homologation number "DIMOSTRAZIONE", and its public half lies beside it
// (chiave-dimostrazione.pem) for `openssl dgst -sha256 -verify`. The folder, the settings
// and the key are readable by the owner only.
//
// --piastre sets up a four-plate car bench (model K2240 LD, its plate boards at their
// factory addresses on COM1) instead of the roller bench; --multipiastre the multi-plate
// truck bench (model K3258, ten plate boards at 2 to 11 on COM1); --vecchiepiastre a car
// bench of the older plate boards (model K2240 RM installed with those boards: one board
// a plate, addresses 1 to 4, on COM1). --paese N sets up the bench for
// another country edition (0 the base edition, 1 the UK, 2 Serbia, ...). The end-to-end
// tests drive every edition from such a folder.
//
// A folder that already holds a database is left as it is, when it was prepared for the
// same bench; a folder prepared for another bench (model or country) is refused.

#include "stato/programma.h"
#include "stato/valoridefault.h"
#include "store/database.h"
#include "store/datiriferimento.h"
#include "store/dm.h"
#include "store/parameterstore.h"

#include "platform/paths.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

constexpr auto kModello = "K2353 RM";

// The benches the tool prepares.
enum class Banco { Rulli, Piastre, Multipiastre, VecchiePiastre };

struct DatiBanco {
    const char* modello;
    const char* impianto;     // the model's plant class
    int tipoScheda;           // of the model's row: 0 the older plate boards
};

DatiBanco datiBanco(Banco b)
{
    switch (b) {
    case Banco::Rulli: return {kModello, "AUTO", 1};
    // Four plates, their boards at the factory addresses (2 and 8).
    case Banco::Piastre: return {"K2240 LD", "AUTO", 1};
    // Ten plates, one board each at 2 to 11.
    case Banco::Multipiastre: return {"K3258", "AUTOCARRO", 1};
    // Four plates on the older plate boards, each at its plate number.
    case Banco::VecchiePiastre: return {"K2240 RM", "AUTO", 0};
    }
    return {kModello, "AUTO", 1};
}
constexpr auto kOmologazione = "DIMOSTRAZIONE";
constexpr auto kIdentita = "00000";
constexpr QFileDevice::Permissions kSoloProprietario = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

bool scrivi(const QString& path, const QByteArray& dati)
{
    QFile f(path);
    // Created owner-only before anything is written into it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || !f.setPermissions(kSoloProprietario)
        || f.write(dati) != dati.size()) {
        err() << "preparademo: cannot write " << path << '\n';
        return false;
    }
    return true;
}

struct LiberaChiave {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

// A 1024-bit RSA key (the network's signature length) as an XML RSAKeyValue text and its
// public half as PEM.
bool generaChiave(QByteArray& xml, QByteArray& pem)
{
    const std::unique_ptr<EVP_PKEY, LiberaChiave> k(EVP_RSA_gen(1024));
    if (!k)
        return false;
    const std::pair<const char*, const char*> campi[] = {
        {"Modulus", OSSL_PKEY_PARAM_RSA_N},        {"Exponent", OSSL_PKEY_PARAM_RSA_E},
        {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},        {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},
        {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1},     {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},
        {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1}, {"D", OSSL_PKEY_PARAM_RSA_D},
    };
    xml = "<RSAKeyValue>";
    for (const auto& [nome, param] : campi) {
        BIGNUM* b = nullptr;
        if (EVP_PKEY_get_bn_param(k.get(), param, &b) != 1)
            return false;
        QByteArray bytes(BN_num_bytes(b), '\0');
        BN_bn2bin(b, reinterpret_cast<unsigned char*>(bytes.data()));
        BN_clear_free(b);
        xml += "<" + QByteArray(nome) + ">" + bytes.toBase64() + "</" + QByteArray(nome) + ">";
    }
    xml += "</RSAKeyValue>";
    BIO* bio = BIO_new(BIO_s_mem());
    if (!bio || PEM_write_bio_PUBKEY(bio, k.get()) != 1) {
        BIO_free(bio);
        return false;
    }
    char* dati = nullptr;
    const long n = BIO_get_mem_data(bio, &dati);
    pem = QByteArray(dati, static_cast<qsizetype>(n));
    BIO_free(bio);
    return true;
}

bool esegui(QSqlDatabase db, const QString& sql, const QVariantList& valori = {})
{
    QSqlQuery q(db);
    bool ok = q.prepare(sql);
    for (const QVariant& v : valori)
        q.addBindValue(v);
    ok = ok && q.exec();
    if (!ok)
        err() << "preparademo: " << q.lastError().text() << '\n';
    return ok;
}

int prepara(const QString& cartella, int paese, Banco banco)
{
    const DatiBanco bancoScelto = datiBanco(banco);
    const char* modello = bancoScelto.modello;
    const bool rulli = banco == Banco::Rulli;
    const QString dati = cartella + "/DATABASX";
    if (QFile::exists(dati + "/" + kDatabaseFileName)) {
        TDM dm;
        dm.setDatabaseFolder(dati);
        QString errore;
        if (!dm.openDatabase(&errore)) {
            err() << "preparademo: " << errore << '\n';
            return 1;
        }
        QSqlQuery q(dm.database());
        if (!q.exec("SELECT TIPOPFR, PAESE FROM CONFIGURAZIONE") || !q.next()) {
            err() << "preparademo: " << cartella << " holds a database without a bench: remove the folder\n";
            return 1;
        }
        const QString altroModello = q.value(0).toString();
        const int altroPaese = q.value(1).toInt();
        q.finish();
        dm.closeDatabase();
        if (altroModello != QLatin1String(modello) || altroPaese != paese) {
            err() << "preparademo: " << cartella << " is prepared for another bench (model " << altroModello
                  << ", country " << altroPaese << "): remove it or choose another folder\n";
            return 1;
        }
        QTextStream(stdout) << "preparademo: " << cartella << " is already prepared\n";
        return 0;
    }
    if (!QDir().mkpath(dati))
        return 1;
    QFile::setPermissions(cartella, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The network's folders of the direct mode: bookings in IN/DIR_PFR, results delivered to
    // OUT/DIR_PFR, the instruments' identification files in OUT/ID, weather in DIR_MET.
    for (const char* sub : {"IN/DIR_PFR", "IN/DIR_PES", "OUT/DIR_PFR", "OUT/DIR_PES", "OUT/ID", "DIR_MET", "CLK"})
        QDir().mkpath(cartella + "/" + sub);
    qputenv("TARVISK_HOME", QFile::encodeName(cartella));

    // Settings: the parameter store's password (a random one) and the key file.
    QByteArray password(18, '\0');
    for (char& c : password)
        c = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray impostazioni = "[Database]\nPassword=" + password.toBase64(QByteArray::Base64UrlEncoding)
                                    + "\n\n[Signing]\nKeyFile=DATABASX/chiave-dimostrazione.xml\n";
    if (!scrivi(cartella + "/settings.ini", impostazioni))
        return 1;

    QByteArray xml, pem;
    if (!generaChiave(xml, pem)) {
        err() << "preparademo: cannot generate the key\n";
        return 1;
    }
    if (!scrivi(dati + "/chiave-dimostrazione.xml", xml) || !scrivi(dati + "/chiave-dimostrazione.pem", pem))
        return 1;

    TDM dm;
    dm.setDatabaseFolder(dati);
    QString errore;
    if (!AGGIORNA_STRUTTURA_DATABASE(dm, &errore)) {
        err() << "preparademo: " << errore << '\n';
        return 1;
    }
    QFile::setPermissions(dm.databaseFile(), kSoloProprietario);
    QSqlDatabase db = dm.database();

    // The bench and the centre.
    TDBTable& conf = dm.CONFIGURAZIONE;
    conf.first();
    conf.edit();
    const std::pair<const char*, QVariant> colonne[] = {
        {"PORTA", "COM1"},
        {"NUMPORTA", 1},
        {"BAUDRATE", 115200},
        {"TIPOPFR", modello},
        {"NUMSERIE", "90001"},
        {"DATASCADENZA", QDateTime(QDate::currentDate().addYears(1), QTime(0, 0))},
        {"TIPOPEDOMETRO", 0},
        {"MODALITAMCTC", "DIR"},
        {"VERSIONEMCTC", "200"},
        {"INPUTMCTC", cartella + "/IN"},
        {"OUTPUTMCTC", cartella + "/OUT"},
        {"INPUTMOTO", cartella + "/IN"},
        {"OUTPUTMOTO", cartella + "/OUT"},
        {"DIRMETEO", cartella + "/DIR_MET"},
        {"OUTPUTCLK", cartella + "/CLK"},
        {"RAGIONESOCIALE", "Centro revisioni dimostrativo"},
        {"INDIRIZZO", "Via della Prova 1"},
        {"CAP", "00100"},
        {"CITTA", "Roma"},
        {"PROV", "RM"},
        {"TELEFONO", "06 0000000"},
        {"RESPONSABILE", "Tecnico dimostrativo"},
        {"PARTITAIVA", "12345678903"},
        {"CODICEIMPRESA", "DEMO"},
        {"LINGUA", 1040},
        {"PAESE", paese},
    };
    for (const auto& [colonna, valore] : colonne)
        conf.fieldByName(colonna).setValue(valore);
    if (!conf.post()) {
        err() << "preparademo: " << conf.lastError() << '\n';
        return 1;
    }
    // The homologation number the demonstration key is registered for, and the board kind
    // this installation of the model has.
    if (!esegui(db,
                "UPDATE Tabella SET OMOLOGAZIONE = ?, OMOLOGAZIONE2R = ?, OMOLOGAZIONE34 = ?, TIPOSCHEDA = ?"
                " WHERE MODELLO = ?",
                {kOmologazione, kOmologazione, kOmologazione, bancoScelto.tipoScheda, modello}))
        return 1;

    // Factory parameters of the model; the roller bench's boards at the one address the
    // simulator's car bench serves, the plate boards at their factory addresses.
    TPROGRAMMA programma;
    programma.EXE_DIR = cartella;
    programma.TIPOIMPIANTO = bancoScelto.impianto;
    ParameterStore store(dm);
    if (const EsitoParametri e = carica_valori_default(programma, &conf, store, modello, true); !e) {
        err() << "preparademo: " << e.errore << '\n';
        return 1;
    }
    for (const char* entry : {"Indirizzomotori", "Indirizzobanco1", "Indirizzobanco2"})
        if (rulli && !store.writeEntryValue("Indirizzi", entry, "1", &errore)) {
            err() << "preparademo: " << errore << '\n';
            return 1;
        }

    // A truck bench tests heavy vehicles: the centre adds their categories to the limits of
    // its country (the reference limits are those of light vehicles).
    if (banco == Banco::Multipiastre) {
        struct Pesante {
            const char* categoria;
            const char* descrizione;
            const char* descrizioneEng;
            const char* dettaglio;
            const char* dettaglioEng;
        };
        const Pesante pesanti[] = {
            {"M3", "AUTOBUS", "BUS", "Autobus oltre 5 t", "Buses over 5 t"},
            {"N2", "AUTOCARRO", "LORRY", "Autocarri da 3,5 a 12 t", "Goods vehicles from 3.5 to 12 t"},
            {"N3", "AUTOCARRO", "LORRY", "Autocarri oltre 12 t", "Goods vehicles over 12 t"},
            {"O3", "RIMORCHIO", "TRAILER", "Rimorchi da 3,5 a 10 t", "Trailers from 3.5 to 10 t"},
            {"O4", "SEMIRIMORCHIO", "SEMI-TRAILER", "Rimorchi oltre 10 t", "Trailers over 10 t"},
        };
        for (const Pesante& p : pesanti)
            if (!esegui(db,
                        "INSERT INTO LIMITI (CATEGORIA, DETTAGLIO, DETTAGLIOENG, DESCRIZIONE, DESCRIZIONEENG, IMMDOPO2012,"
                        " PESANTE, PAESE, SOGLIAEFFSERVIZIO, SOGLIAEFFFRENOSTAZ, SOGLIAASSEPOSTERIORE, SOGLIADISSSERVIZIO,"
                        " SOGLIADISSFRENOSTAZ, SOGLIADISSSOCCORSO, SOGLIAEFFFRENOSTAZCOMB, SOGLIAFORZAPEDALE,"
                        " SOGLIAFORZASTAZ, SOGLIAFORZALEVA, SOGLIAEFFSOCCORSO)"
                        " VALUES (?, ?, ?, ?, ?, 0, 1, ?, 50, 16, 0, 30, 50, 0, 0, 700, 600, 0, 25.0)",
                        {p.categoria, p.dettaglio, p.dettaglioEng, p.descrizione, p.descrizioneEng, paese}))
                return 1;
    }

    // The identity of the demonstration key, current (no expiry), for both links.
    if (!esegui(db, "CREATE TABLE DATITARVISK (NUMOMOLOGAZIONE TEXT(50), COLLEGAMENTO TEXT(20), DATASCADENZA DATE,"
                    " CODICE TEXT(20), DATACREAZIONE DATE)"))
        return 1;
    for (const char* collegamento : {"DIR", "RETE"})
        if (!esegui(db, "INSERT INTO DATITARVISK VALUES (?, ?, NULL, ?, ?)",
                    {kOmologazione, collegamento, kIdentita, QDate::currentDate().toString(Qt::ISODate)}))
            return 1;
    dm.closeDatabase();
    QTextStream(stdout) << "preparademo: " << cartella << " prepared\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int paese = 0;
    Banco banco = Banco::Rulli;
    bool ok = true;
    const std::pair<const char*, Banco> banchi[] = {
        {"--piastre", Banco::Piastre}, {"--multipiastre", Banco::Multipiastre}, {"--vecchiepiastre", Banco::VecchiePiastre}};
    while (ok && args.size() > 1) {
        const auto scelto = std::find_if(std::begin(banchi), std::end(banchi), [&](const auto& b) { return args[0] == b.first; });
        if (scelto != std::end(banchi)) {
            ok = banco == Banco::Rulli;
            banco = scelto->second;
            args = args.mid(1);
        } else if (args[0] == "--paese" && args.size() > 2) {
            paese = args[1].toInt(&ok);
            ok = ok && paese >= 0 && paese < datiriferimento::kEdizioni;
            args = args.mid(2);
        } else {
            ok = false;
        }
    }
    if (!ok || args.size() != 1 || args[0].startsWith('-')) {
        err() << "usage: preparademo [--paese N] [--piastre | --multipiastre | --vecchiepiastre] FOLDER\n";
        return 2;
    }
    return prepara(QDir(args[0]).absolutePath(), paese, banco);
}
