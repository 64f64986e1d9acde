/*
 * Exchanges data with the French edition's alternate vehicle source in two independent directions.
 * Outgoing, an instrument's identification becomes an INI file in which each value has its
 * checksum under the same key in a second section. Incoming, a vehicle file is read from a single
 * section into a fresh VEICOLO, with the thresholds first, then the vehicle's data and the classes
 * derived from them, then the limits. The caller's record is replaced only in the last step, so a
 * refused file leaves it untouched.
 */
#include "vehicle/nordiva.h"

#include "common/helpers.h"
#include "common/numeritesto.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "vehicle/conversioni.h"
#include "vehicle/filemisura.h"

#include <QDir>
#include <QFileInfo>

#include <utility>

namespace {

QString senzaSpazi(QString s)
{
    // Only the blank character goes, wherever it stands in the text; tabs and other white space
    // stay.
    return s.remove(' ');
}

const QString kIdent = QStringLiteral("IDENTIFICATION");
const QString kCrc = QStringLiteral("CRC");
const QString kCarta = QStringLiteral("CARTEGRISE");

struct Carburante {
    const char* codici[3];
    const char* alimentazione;
    const char* aliment1;
    const char* aliment2;
};

// A row gives the fuel class and the two fuels for its codes, with nullptr filling unused places.
// For example "ER" gives GAS, BENZINA and GPL. A code must appear in one row only, since the
// search stops at the first match.
constexpr Carburante kCarburanti[] = {
    {{"ES", "EE", nullptr}, "GAS", "BENZINA", "NESSUNA"},
    {{"EG", "ER", nullptr}, "GAS", "BENZINA", "GPL"},
    {{"EN", "EM", nullptr}, "GAS", "BENZINA", "METANO"},
    {{"GP", nullptr, nullptr}, "GAS", "GPL", "NESSUNA"},
    {{"GN", nullptr, nullptr}, "GAS", "METANO", "NESSUNA"},
    {{"GO", "GL", "GH"}, "OPA", "DIESEL", "NESSUNA"},
};

} // namespace

qint32 CRC_NORDIVA(const QString& text)
{
    quint32 sum = 0;   // unsigned: wraps like the 32-bit sum the source computes
    // The weight restarts every five characters: "AAAAAA" gives 65 * (1+2+3+4+5+1) = 1040.
    for (qsizetype i = 0; i < text.size(); ++i)
        sum += static_cast<quint32>(text[i].unicode()) * static_cast<quint32>(i % 5 + 1);
    return static_cast<qint32>(sum);
}

QString NOME_FILE_IDENTIFICAZIONE(const tidfile& d)
{
    // Blanks are removed after joining, so those inside each part go too: "AB C", "X 1", "7" and
    // "F" give "ABCX17.F".
    return senzaSpazi(d.MARCA + d.MODELLO + d.NUMSERIE + '.' + d.TIPOAPPA);
}

EsitoIdentificazione SCRIVI_IDENTIFICAZIONE(const QString& CARTELLA, const tidfile& DATI)
{
    if (CARTELLA.isEmpty() || !QFileInfo(CARTELLA).isDir())
        return EsitoIdentificazione::CartellaAssente;
    const QString nome = NOME_FILE_IDENTIFICAZIONE(DATI);
    // The name is made of configuration texts: one holding a folder separator or ".." would
    // write outside the identification folder, over another file. This mends that fault
    // (unsafe input): such a name is not written.
    if (!platform::isSafeOutsideName(nome))
        return EsitoIdentificazione::NomeRifiutato;
    // The path is built only after the name check above; moving it earlier would be harmless, but
    // using it earlier would not.
    const QString path = QDir(CARTELLA).filePath(nome);

    // The pairs hold the values exactly as they are written, because the checksum below is taken
    // from the same text. Make and model lose their blanks here, so "AB C" is stored as "ABC" with
    // checksum 65 + 132 + 201 = 398; the serial number keeps its blanks, although the file name
    // drops them.
    const std::pair<const char*, QString> valori[] = {
        {"0300", senzaSpazi(DATI.MARCA)},
        {"0301", senzaSpazi(DATI.MODELLO)},
        {"0302", DATI.NUMSERIE},
        {"0303", DATI.VERSIONE},
        {"0304", DATI.DATA_MESSA_IN_SERVIZIO},
        {"0305", DATI.DATA_ULTIMO_INTERVENTO},
        {"0306", QStringLiteral("1.05")},
        {"0307", QStringLiteral("1.09")},
        {"0308", QStringLiteral("1.13")},
        {"0309", QStringLiteral("1.06")},
        {"0310", DATI.DATA_ULTIMA_VERIFICA},
        {"0311", DATI.DATA_PENULTIMA_MANUTENZIONE},
        {"0312", DATI.DATA_ULTIMA_MANUTENZIONE},
        {"0313", DATI.VERSIONE + DATI.VERSIONE},
        {"0314", QString()},
    };
    platform::IniFile ini(path);
    for (const auto& [chiave, valore] : valori) {
        ini.writeString(kIdent, QLatin1String(chiave), valore);
        ini.writeString(kCrc, QLatin1String(chiave), QString::number(CRC_NORDIVA(valore)));
    }
    return ini.save(path) ? EsitoIdentificazione::Scritto : EsitoIdentificazione::ErroreScrittura;
}

bool LEGGI_VEICOLO_NORDIVA(const QString& FILE, VEICOLO& v, QString* errore)
{
    const QString path = TROVA_FILE(FILE);
    if (path.isEmpty())
        return false;
    // The real numbers are read with "," or "." as decimal mark and every number the
    // program writes uses "."; there is no program-wide decimal separator to set here.
    const platform::IniFile ini(path);
    auto testo = [&ini](const char* chiave, const QString& def = {}) {
        return ini.readString(kCarta, QLatin1String(chiave), def);
    };
    // Filled in place of v, so that an early return changes nothing for the caller.
    VEICOLO r;

    // The thresholds come first: a value that is not an integer refuses the whole file.
    struct Intera {
        const char* chiave;
        qint32* campo;
    };
    // The table points into r, so r must be declared before it and outlive the loop.
    const Intera intere[] = {
        {"0251", &r.SogliaDissServizio},
        {"0253", &r.SogliaEffServizio},
        {"0254", &r.SogliaEffFrenoStaz},
    };
    for (const Intera& k : intere) {
        // A missing key is read as "0" and so does not refuse the file; the first value that fails
        // ends the reading.
        if (!leggiIntero(testo(k.chiave, QStringLiteral("0")), k.campo, errore))
            return false;
    }

    r.TARGA = testo("0200");
    r.KM = testo("0201");
    r.TELAIO = testo("0202");

    r.DATAPRIMAIMMORIG = testo("0203");
    // The original text is kept even when it gives no date; date and year are then left at the
    // record's defaults.
    const double data = r.DATAPRIMAIMMORIG.isEmpty() ? 0 : DATA_DA_STRINGA(r.DATAPRIMAIMMORIG);
    if (data > 0) {
        r.DATAPRIMAIMM = data;
        r.ANNOPRIMAIMM = QString::number(DATA_DA_NUMERO(data).year());
    }

    r.TIPOALIMENTNORDIVA = testo("0204");
    for (const Carburante& c : kCarburanti) {
        bool trovato = false;
        // The test for null comes first because unused code places hold nullptr. A code found in
        // no row leaves the fuel fields at their defaults.
        for (const char* codice : c.codici)
            trovato = trovato || (codice && r.TIPOALIMENTNORDIVA == QLatin1String(codice));
        if (trovato) {
            r.TIPOALIMENTAZIONE = QLatin1String(c.alimentazione);
            r.TIPOALIMENT1 = QLatin1String(c.aliment1);
            r.TIPOALIMENT2 = QLatin1String(c.aliment2);
            break;
        }
    }

    r.TURBO = testo("0205") == QLatin1String("1");
    r.VEICOLOCATALITICO = r.CONFORME = testo("0206") == QLatin1String("1");
    r.INTESTATARIO = r.COGNOME = testo("0207");
    r.INDIRIZZO = testo("0208") + ' ' + testo("0209");
    r.CAP = testo("0210");
    r.CITTA = testo("0211");
    r.FABBRICA = testo("0213");
    r.TIPO = testo("0214");
    // Anything but "1", a missing key included, means a light vehicle. This must be set before the
    // class below, which depends on it for "TM": with "1" it becomes AUTOCARRO, otherwise AUTO.
    r.TIPOVEICOLO = testo("0216") == QLatin1String("1") ? QStringLiteral("PESANTE") : QStringLiteral("LEGGERO");
    r.CATEGORIAINT = testo("0215");
    if (r.CATEGORIAINT == QLatin1String("TCP"))
        r.CATEGORIA = QStringLiteral("AUTOCARRO");
    else if (r.CATEGORIAINT == QLatin1String("TM"))
        r.CATEGORIA = r.TIPOVEICOLO == QLatin1String("LEGGERO") ? QStringLiteral("AUTO") : QStringLiteral("AUTOCARRO");
    else
        r.CATEGORIA = QStringLiteral("AUTO");

    r.SogliaEffSoccorso = ConvertiInFloat(testo("0255", QStringLiteral("0")));
    r.LimiteDeriva = ConvertiInFloat(testo("0256", QStringLiteral("0.0")));
    r.LIMITEK = ConvertiInFloat(testo("0261"));
    r.LimiteCO2 = ConvertiInFloat(testo("0262", QStringLiteral("0")));
    r.LimiteCOMin = ConvertiInFloat(testo("0263", QStringLiteral("0")));
    r.LimiteCOMinAcc = ConvertiInFloat(testo("0264", QStringLiteral("0")));
    r.LimiteMinLambdaMinAcc = ConvertiInFloat(testo("0265", QStringLiteral("0.0")));
    r.LimiteMaxLambdaMinAcc = ConvertiInFloat(testo("0266", QStringLiteral("0.0")));

    r.NUMASSI = 2;
    r.NUMALIM = 1;
    r.NSCARICHI = 1;
    const QString nome = QFileInfo(path).fileName();
    // The name ends at the first dot, so "AB123CD.cg" gives "AB123CD"; a name without a dot is
    // kept whole.
    r.NOMEFILE = nome.left(nome.indexOf('.') < 0 ? nome.size() : nome.indexOf('.'));
    r.NOMEFILEACC = path;   // the path as found: file names compare without regard to case

    v = r;
    return true;
}
