#include "vehicle/ambiente.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/fileutil.h"
#include "platform/inifile.h"
#include "vehicle/conversioni.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {


// The file as named, or the one on disk whose name differs only in case.
QString trovaFile(const QString& fileMeteo)
{
    const QFileInfo fi(fileMeteo);
    return platform::findFileNoCase(fi.path(), fi.fileName());
}

void leggiValori(const platform::IniFile& ini, const char* sezione, const char* temperatura, const char* umidita,
                 const char* pressione, const char* vento, TDATIAMBIENTALI& dati)
{
    dati.TEMPERATURA = ini.readString(sezione, temperatura, "0");
    dati.UMIDITA = ini.readString(sezione, umidita, "0");
    dati.PRESSIONE = ini.readString(sezione, pressione, "0");
    dati.VENTO = ini.readString(sezione, vento, "0");
}

// "#" in front: entered by hand.
bool manuale(QString& valore)
{
    if (!valore.startsWith('#'))
        return false;
    valore.remove(0, 1);
    return true;
}

// A whole number, halves away from zero (never "-0").
QString interoArrotondato(double v)
{
    const double r = std::round(v);
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}

// "ddmmyyyy" and "hhmmss" of a station file through the exchange-file conversions; a
// malformed text gives 0 (no date, midnight).
QDate dataMisura(const QString& testo)
{
    const double d = DATA_DA_STRINGA(testo);
    return d == 0 ? QDate() : DATA_DA_NUMERO(d);
}

QTime oraMisura(const QString& testo)
{
    const qint64 ms = std::llround(ORA_DA_STRINGA(testo) * 86400000.0);
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(std::clamp<qint64>(ms, 0, 86399999)));
}

} // namespace

bool leggiDatiAmbientali(const QString& fileMeteo, TDATIAMBIENTALI& dati)
{
    const QString path = trovaFile(fileMeteo);
    const bool esiste = QFileInfo(path).isFile();
    if (esiste) {
        const QString nome = QFileInfo(fileMeteo).fileName().toUpper();
        if (nome == "METEO.MET" || nome == "METEO.INI") {
            const platform::IniFile ini(path);
            if (ini.sectionExists("DatiAmbientali"))
                leggiValori(ini, "DatiAmbientali", "TempAmbiente", "UmiditaRelativa", "PressAtmosferica", "VelocitaVento", dati);
            else if (ini.sectionExists("ValoriAmbientali"))
                leggiValori(ini, "ValoriAmbientali", "TempAmbiente", "UmiditaRelativa", "PressAtmosferica", "VelocitaVento", dati);
            else {
                dati.TEMPERATURA = ini.readString("IN", "Temp", "0");
                dati.UMIDITA = ini.readString("IN", "Hum", "0");
                dati.PRESSIONE = ini.readString("IN", "Pressure", "0");
                dati.VENTO = ini.readString("WIND", "AverageSpeed", "0");
            }
        } else if (nome == "AMBIENTE.DAT") {
            const platform::IniFile ini(path);
            if (ini.sectionExists("AMBIENTE"))
                leggiValori(ini, "AMBIENTE", "Temperatura", "Umidita", "Pressione", "Vento", dati);
        }
    }

    for (QString* v : {&dati.TEMPERATURA, &dati.UMIDITA, &dati.PRESSIONE, &dati.VENTO})
        if (const qsizetype i = v->indexOf(','); i >= 0)
            (*v)[i] = '.';
    dati.TEMPERATURA_MANUALE = manuale(dati.TEMPERATURA);
    dati.UMIDITA_MANUALE = manuale(dati.UMIDITA);
    dati.PRESSIONE_MANUALE = manuale(dati.PRESSIONE);
    dati.VENTO_MANUALE = manuale(dati.VENTO);
    dati.TEMPERATURA = interoArrotondato(ConvertiInFloat(dati.TEMPERATURA));
    return esiste;
}

// The result says whether the file was written: a weather file that could not be saved is
// not reported as written.
bool scriviDatiAmbientali(const QString& fileMeteo, const TDATIAMBIENTALI& dati)
{
    const QString path = trovaFile(fileMeteo);
    platform::IniFile ini(path);
    ini.writeString("DatiAmbientali", "TempAmbiente", dati.TEMPERATURA);
    ini.writeString("DatiAmbientali", "UmiditaRelativa", dati.UMIDITA);
    ini.writeString("DatiAmbientali", "PressAtmosferica", dati.PRESSIONE);
    ini.writeString("DatiAmbientali", "VelocitaVento", dati.VENTO);
    return ini.save(path);
}

bool datiAmbientaliValidi(const QString& fileMeteo, const QDateTime& adesso, QString* motivo)
{
    auto rifiuta = [motivo](const QString& testo) {
        if (motivo)
            *motivo = testo;
        return false;
    };
    const QString path = trovaFile(fileMeteo);
    if (!QFileInfo(path).isFile())
        return rifiuta("File meteo non trovato: " + fileMeteo);
    platform::IniFile ini;
    if (!ini.load(path))
        return rifiuta("File meteo non leggibile: " + fileMeteo);

    const char* const chiavi[] = {"TempAmbiente", "UmiditaRelativa", "PressAtmosferica", "VelocitaVento"};
    int manuali = 0;
    for (const char* k : chiavi) {
        const QString v = ini.readString("ValoriAmbientali", k, "0");
        // A value that is there but empty cannot be judged: the file is not used. Taken as
        // a reading error that ends the check, it would count the file valid whenever the
        // temperature was already read, whatever its date and time (a failure taken for
        // success); an empty temperature is refused either way.
        if (v.isEmpty())
            return rifiuta(QString("File meteo non valido: %1 vuoto in %2").arg(k, fileMeteo));
        if (v.startsWith('#'))
            ++manuali;
    }
    const QDate data = dataMisura(ini.readString("ValoriAmbientali", "DataMisura", "0"));
    const QTime fine = oraMisura(ini.readString("ValoriAmbientali", "FineMisura", "0"));
    const QTime& fineConfronto = fine;
    const qint64 minuti = qAbs(adesso.time().msecsTo(fineConfronto)) / 60000;
    // The regional short date and time of the Italian workstation, fixed so that the log
    // reads the same whatever the machine's locale.
    const QString quando = "[" + QLocale::c().toString(data, "dd/MM/yyyy") + "-"
                           + QLocale::c().toString(fineConfronto, "hh:mm:ss") + "]";
    const bool oggi = data.isValid() && data == adesso.date();

    if (manuali == 4) {
        if (oggi && minuti < 60)
            return true;
        return rifiuta("Dati Ambientali superiore a 1 ora." + quando);
    }
    if (oggi && minuti < 5 && manuali == 0)
        return true;
    return rifiuta("Dati Ambientali superiore a 5 minuti." + quando);
}
