// The alternate vehicle source: the checksum, the identification files (read back with
// Python's configparser, which also recomputes every checksum on its own) and the reader
// of the vehicle file ".cg".
#include "vehicle/nordiva.h"

#include "platform/cp1252.h"
#include "stampa.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Reads an INI file as Windows-1252 with configparser and prints its two sections and,
// for every [IDENTIFICATION] value, the checksum computed here in Python.
const char* kLettorePython = R"PY(
import configparser, json, sys
cp = configparser.ConfigParser(interpolation=None)
with open(sys.argv[1], encoding='cp1252', newline='') as f:
    cp.read_file(f)
def crc(text):
    b = text.encode('utf-16-le')
    s = 0
    for i in range(len(b) // 2):
        s += (b[2 * i] | b[2 * i + 1] << 8) * (i % 5 + 1)
    s &= 0xFFFFFFFF
    return s - (1 << 32) if s >= (1 << 31) else s
ident = dict(cp['IDENTIFICATION'])
print(json.dumps({'sections': cp.sections(), 'IDENTIFICATION': ident,
                  'CRC': dict(cp['CRC']), 'python': {k: str(crc(v)) for k, v in ident.items()}}))
)PY";

// Returns the sections, the values and the two sets of checksums as one object. A function with a
// return value cannot use ASSERT, so after a failed run it goes on and hands back whatever parses,
// possibly an empty object; the checks of the caller then fail as well.
QJsonObject leggiConPython(const QString& path)
{
    QByteArray out;
    const int rc = testutil::run("python3", {"-c", kLettorePython, path}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    // The JSON is the last line; a wrapper script may have warned on the lines before it.
    const QList<QByteArray> righe = out.trimmed().split('\n');
    return QJsonDocument::fromJson(righe.last()).object();
}

tidfile datiBanco()
{
    // The dates all differ, so a value written under the wrong key shows up. Maker and model
    // contain a blank to show where blanks are removed.
    tidfile d;
    d.MARCA = "Orvane Srl";
    d.MODELLO = "RB 3000";
    d.NUMSERIE = "SN1234";
    d.VERSIONE = QString::fromUtf8("2.1 é");   // a Windows-1252 character in a value
    d.DATA_MESSA_IN_SERVIZIO = "01022020";
    d.DATA_ULTIMO_INTERVENTO = "03042021";
    d.DATA_ULTIMA_VERIFICA = "05062022";
    d.DATA_PENULTIMA_MANUTENZIONE = "07082022";
    d.DATA_ULTIMA_MANUTENZIONE = "09102023";
    d.TIPOAPPA = "F";
    return d;
}

} // namespace

TEST(Nordiva, CrcCalcolatoAMano)
{
    // The checksum adds the character codes, each multiplied by its place in a cycle of 1 to 5. In
    // "1234567" the sixth character therefore weighs 1 again and the seventh 2.
    EXPECT_EQ(CRC_NORDIVA(""), 0);
    EXPECT_EQ(CRC_NORDIVA("abc"), 97 * 1 + 98 * 2 + 99 * 3);   // 590
    EXPECT_EQ(CRC_NORDIVA("abcdef"), 97 + 98 * 2 + 99 * 3 + 100 * 4 + 101 * 5 + 102 * 1);   // the 6th weighs 1
    EXPECT_EQ(CRC_NORDIVA("1234567"), 49 + 50 * 2 + 51 * 3 + 52 * 4 + 53 * 5 + 54 + 55 * 2);
    EXPECT_EQ(CRC_NORDIVA(QString::fromUtf8("€")), 0x20AC);   // the character code, not its byte
    // A long text wraps as a 32-bit sum does.
    const QString lungo(10000, QChar(0xFFFF));
    const qint64 somma = 0xFFFFLL * (2000 * (1 + 2 + 3 + 4 + 5));
    EXPECT_EQ(CRC_NORDIVA(lungo), static_cast<qint32>(static_cast<quint32>(somma & 0xFFFFFFFF)));
}

TEST(Nordiva, FileDiIdentificazioneLettiDaConfigparser)
{
    // A missing Python fails this test instead of skipping it, since nearly all its checks rest on
    // the independent reading.
    ASSERT_TRUE(testutil::haveProgram("python3")) << "python3 is missing (scripts/install-deps.sh installs it)";
    const QString cartella = testutil::freshDir("id folder");   // blanks in the folder stay
    const tidfile d = datiBanco();
    ASSERT_EQ(SCRIVI_IDENTIFICAZIONE(cartella, d), EsitoIdentificazione::Scritto);
    // The name joins maker, model and serial number without their blanks, and the extension is
    // TIPOAPPA: "Orvane Srl", "RB 3000" and "SN1234" with "F" give OrvaneSrlRB3000SN1234.F.
    const QString path = cartella + "/OrvaneSrlRB3000SN1234.F";
    ASSERT_TRUE(QFileInfo::exists(path)) << QDir(cartella).entryList().join(',').toStdString();

    const QJsonObject ini = leggiConPython(path);
    EXPECT_EQ(ini["sections"].toVariant().toStringList(), QStringList({"IDENTIFICATION", "CRC"}));
    const QJsonObject ident = ini["IDENTIFICATION"].toObject();
    // Maker and model lose their blanks in the values too, while the version under 0303 keeps its
    // own. The values from 0306 to 0309 are not in datiBanco() and come from the writer; 0313
    // holds the version twice in a row.
    const std::pair<const char*, QString> attesi[] = {
        {"0300", "OrvaneSrl"}, {"0301", "RB3000"}, {"0302", "SN1234"},
        {"0303", QString::fromUtf8("2.1 é")},       {"0304", "01022020"},  {"0305", "03042021"},
        {"0306", "1.05"},      {"0307", "1.09"},      {"0308", "1.13"},
        {"0309", "1.06"},      {"0310", "05062022"},  {"0311", "07082022"},
        {"0312", "09102023"},  {"0313", QString::fromUtf8("2.1 é2.1 é")},    {"0314", ""},
    };
    // Together with the fifteen pairs above, this shows that the section has no further key.
    EXPECT_EQ(ident.size(), 15);
    const QJsonObject crc = ini["CRC"].toObject();
    const QJsonObject python = ini["python"].toObject();
    for (const auto& [chiave, valore] : attesi) {
        EXPECT_EQ(ident[chiave].toString(), valore) << chiave;
        // Compared with the sum Python works out from the value it read back, not with
        // CRC_NORDIVA, so a mistake in that function cannot confirm itself.
        EXPECT_EQ(crc[chiave].toString(), python[chiave].toString()) << chiave;
    }
    EXPECT_EQ(crc["0314"].toString(), "0");
    // The file is Windows-1252 with CR LF line ends.
    const QByteArray bytes = testutil::readFile(path);
    // The accented letter is the single byte E9 in Windows-1252, where UTF-8 would write the two
    // bytes C3 A9.
    EXPECT_TRUE(bytes.contains("0303=2.1 \xE9\r\n"));
}

TEST(Nordiva, AggiornamentoCartellaMancanteENomeRifiutato)
{
    const QString cartella = testutil::freshDir("id-update");
    tidfile d = datiBanco();
    d.MARCA = "ACME";
    d.MODELLO = "X";
    d.NUMSERIE = "1";
    d.TIPOAPPA = "S";
    const QString path = cartella + "/ACMEX1.S";
    // A file already there under the name these data give. It holds an old value, a key the writer
    // does not use and a foreign section, to show that writing replaces its own keys and keeps the
    // rest.
    testutil::writeFile(path, "[IDENTIFICATION]\r\n0300=VECCHIO\r\n0399=resta\r\n[ALTRO]\r\nk=v\r\n");
    ASSERT_EQ(SCRIVI_IDENTIFICAZIONE(cartella, d), EsitoIdentificazione::Scritto);
    const QByteArray bytes = testutil::readFile(path);
    EXPECT_TRUE(bytes.contains("0300=ACME\r\n"));
    EXPECT_FALSE(bytes.contains("VECCHIO"));
    EXPECT_TRUE(bytes.contains("0399=resta\r\n"));
    EXPECT_TRUE(bytes.contains("[ALTRO]\r\nk=v\r\n"));
    // The old file had no checksum section, so the update has to add it, with the checksum of the
    // new value and not of "VECCHIO".
    EXPECT_TRUE(bytes.contains("[CRC]\r\n0300=" + QByteArray::number(CRC_NORDIVA("ACME")) + "\r\n"));

    EXPECT_EQ(SCRIVI_IDENTIFICAZIONE(cartella + "/manca", d), EsitoIdentificazione::CartellaAssente);
    // A missing folder is reported and not created.
    EXPECT_FALSE(QFileInfo::exists(cartella + "/manca"));

    // The model becomes part of the file name, so a separator in it could lead to another folder.
    // The listing at the end shows that the refused calls left no file behind.
    d.MODELLO = "../../X";
    EXPECT_EQ(SCRIVI_IDENTIFICAZIONE(cartella, d), EsitoIdentificazione::NomeRifiutato);
    d.MODELLO = "A/B";
    EXPECT_EQ(SCRIVI_IDENTIFICAZIONE(cartella, d), EsitoIdentificazione::NomeRifiutato);
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files), QStringList({"ACMEX1.S"}));
}

TEST(Nordiva, LetturaDelFileVeicolo)
{
    const QString cartella = testutil::freshDir("cg");
    // Puts the given lines between the section header and a closing checksum section, in
    // Windows-1252. The lines must end with CR LF, otherwise the [CRC] header would be joined to
    // the last of them.
    auto scrivi = [&](const QString& nome, const QString& righe) {
        const QString path = cartella + '/' + nome;
        testutil::writeFile(path, platform::cp1252::encode("[CARTEGRISE]\r\n" + righe + "[CRC]\r\n0200=1\r\n"));
        return path;
    };
    const QString completo = scrivi(
        "prot1234.CG",
        QString::fromUtf8("0200=AB-123-CD\r\n0201=120000\r\n0202=VF1ABC\r\n0203=15062010\r\n0204=EG\r\n"
                          "0205=1\r\n0206=1\r\n0207=DUPONT JEAN\r\n0208=12\r\n0209=RUE DE LA GARE\r\n"
                          "0210=75001\r\n0211=PARÍS\r\n0213=RENAULT\r\n0214=CLIO\r\n0215=TM\r\n0216=1\r\n"
                          "0251=30\r\n0253=50\r\n0254=18\r\n0255=22,5\r\n0256=5.5\r\n0261=1.5\r\n"
                          "0262=3\r\n0263=0,3\r\n0264=0.2\r\n0265=0.97\r\n0266=1,03\r\n"));
    VEICOLO v;
    // The file on disk is prot1234.CG. NOMEFILE and NOMEFILEACC must later give the name as it is
    // on disk and not as it was asked for.
    ASSERT_TRUE(LEGGI_VEICOLO_NORDIVA(cartella + "/PROT1234.cg", v));   // found whatever the case
    EXPECT_EQ(v.TARGA, "AB-123-CD");
    EXPECT_EQ(v.KM, "120000");
    EXPECT_EQ(v.TELAIO, "VF1ABC");
    // A count of days from 30 December 1899: 1 January 2010 is 40179, and 165 days later, on 15
    // June, it is 40344. The original eight digits are kept as text beside it.
    EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 40344);
    EXPECT_EQ(v.ANNOPRIMAIMM, "2010");
    EXPECT_EQ(v.DATAPRIMAIMMORIG, "15062010");
    EXPECT_EQ(v.TIPOALIMENTNORDIVA, "EG");
    // The one code EG sets three fields: the kind of supply and the two fuels. The diesel code GH
    // further down fills the second fuel with "NESSUNA".
    EXPECT_EQ(v.TIPOALIMENTAZIONE, "GAS");
    EXPECT_EQ(v.TIPOALIMENT1, "BENZINA");
    EXPECT_EQ(v.TIPOALIMENT2, "GPL");
    EXPECT_TRUE(v.TURBO);
    EXPECT_TRUE(v.VEICOLOCATALITICO);
    EXPECT_TRUE(v.CONFORME);
    EXPECT_EQ(v.INTESTATARIO, "DUPONT JEAN");
    EXPECT_EQ(v.COGNOME, "DUPONT JEAN");
    // Street number and street, from 0208 and 0209, joined by a blank. The blank is added even
    // when both are absent, which is why the case without lines expects " ".
    EXPECT_EQ(v.INDIRIZZO, "12 RUE DE LA GARE");
    EXPECT_EQ(v.CITTA, QString::fromUtf8("PARÍS"));
    EXPECT_EQ(v.TIPOVEICOLO, "PESANTE");
    EXPECT_EQ(v.CATEGORIAINT, "TM");
    // TM is a truck here because 0216 is 1, which also makes the vehicle heavy. With 0 the same
    // code gives a light car, while TCP is a truck without that line.
    EXPECT_EQ(v.CATEGORIA, "AUTOCARRO");
    EXPECT_EQ(v.SogliaDissServizio, 30);
    EXPECT_EQ(v.SogliaEffServizio, 50);
    EXPECT_EQ(v.SogliaEffFrenoStaz, 18);
    // The file writes this value with a comma and the next one with a point; both are read as
    // decimals.
    EXPECT_DOUBLE_EQ(v.SogliaEffSoccorso, 22.5);
    EXPECT_DOUBLE_EQ(v.LimiteDeriva, 5.5);
    EXPECT_DOUBLE_EQ(v.LIMITEK, 1.5);
    EXPECT_DOUBLE_EQ(v.LimiteCOMin, 0.3);
    EXPECT_DOUBLE_EQ(v.LimiteMaxLambdaMinAcc, 1.03);
    // No line of the file holds the value 2, so the number of axles is a default and not something
    // read.
    EXPECT_EQ(v.NUMASSI, 2);
    EXPECT_EQ(v.NUMALIM, 1);
    EXPECT_EQ(v.NSCARICHI, 1);
    EXPECT_EQ(v.NOMEFILE, "prot1234");
    EXPECT_EQ(v.NOMEFILEACC, completo);

    struct Caso {
        const char* descrizione;
        QString righe;
        std::function<void(const VEICOLO&)> verifica;
    };
    const Caso casi[] = {
        {"TM light is a car", "0215=TM\r\n0216=0\r\n", [](const VEICOLO& v) {
             EXPECT_EQ(v.TIPOVEICOLO, "LEGGERO");
             EXPECT_EQ(v.CATEGORIA, "AUTO");
         }},
        {"TCP is a truck", "0215=TCP\r\n", [](const VEICOLO& v) { EXPECT_EQ(v.CATEGORIA, "AUTOCARRO"); }},
        {"eight zeros", "0203=00000000\r\n", [](const VEICOLO& v) {
             // Eight zeros mean no date: the result is the same as for a file without the line,
             // date 0 and an empty year.
             EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 0);
             EXPECT_EQ(v.ANNOPRIMAIMM, "");
         }},
        {"no date", "", [](const VEICOLO& v) {
             EXPECT_DOUBLE_EQ(v.DATAPRIMAIMM, 0);
             EXPECT_EQ(v.ANNOPRIMAIMM, "");
             EXPECT_EQ(v.SogliaEffServizio, 0);   // absent thresholds read as "0"
             EXPECT_DOUBLE_EQ(v.LimiteDeriva, 0);
             EXPECT_EQ(v.INDIRIZZO, " ");
         }},
        {"fuel code in lower case", "0204=es\r\n", [](const VEICOLO& v) {
             // The code is stored as it stands, but it is looked up with its case, so "es" finds
             // no fuel and the three descriptions stay empty.
             EXPECT_EQ(v.TIPOALIMENTNORDIVA, "es");
             EXPECT_EQ(v.TIPOALIMENTAZIONE, "");
             EXPECT_EQ(v.TIPOALIMENT1, "");
             EXPECT_EQ(v.TIPOALIMENT2, "");
         }},
        {"diesel", "0204=GH\r\n", [](const VEICOLO& v) {
             EXPECT_EQ(v.TIPOALIMENTAZIONE, "OPA");
             EXPECT_EQ(v.TIPOALIMENT1, "DIESEL");
             EXPECT_EQ(v.TIPOALIMENT2, "NESSUNA");
         }},
    };
    int n = 0;
    for (const Caso& c : casi) {
        VEICOLO r;
        // The counter gives each case a file of its own, and the fresh record keeps values of an
        // earlier case from passing a check.
        ASSERT_TRUE(LEGGI_VEICOLO_NORDIVA(scrivi(QStringLiteral("C%1.cg").arg(++n), c.righe), r)) << c.descrizione;
        SCOPED_TRACE(c.descrizione);
        c.verifica(r);
    }

    // A threshold that is not an integer refuses the file with its conversion error; a
    // missing file is refused with none.
    struct Rifiuto {
        const char* riga;
        const char* errore;
    };
    // An absent threshold reads as 0, but one that is present and empty is refused. "12.5" is
    // refused as well, because 0254 must be an integer, while 0255 above accepts decimals.
    for (const Rifiuto& k : {Rifiuto{"0251=abc\r\n", "'abc' is not a valid integer value"},
                             Rifiuto{"0253=\r\n", "'' is not a valid integer value"},
                             Rifiuto{"0254=12.5\r\n", "'12.5' is not a valid integer value"}}) {
        VEICOLO r;
        // The file also contains a readable plate, 0200=X. The plate put here must survive, so a
        // refused file does not get as far as changing it in the record.
        r.TARGA = "intatto";
        QString errore;
        EXPECT_FALSE(LEGGI_VEICOLO_NORDIVA(scrivi("RIF.cg", QString::fromLatin1(k.riga) + "0200=X\r\n"), r, &errore))
            << k.riga;
        EXPECT_EQ(r.TARGA, "intatto");
        EXPECT_EQ(errore, k.errore);
    }
    VEICOLO r;
    r.TARGA = "intatto";
    // A new, empty text, so the last check shows that a missing file leaves no message. The empty
    // text is how a caller can tell it from a file with a bad threshold.
    QString errore;
    EXPECT_FALSE(LEGGI_VEICOLO_NORDIVA(cartella + "/MANCA.cg", r, &errore));
    EXPECT_EQ(r.TARGA, "intatto");
    EXPECT_TRUE(errore.isEmpty());
}
