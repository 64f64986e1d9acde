/*
 * Turns the text of the settings file into the records that a plate test works with. Each loader
 * opens the file again on its own call and passes every key through one of two strict parsers, one
 * for whole numbers and one for comma decimals, which fall back to the default given beside the
 * key. No loader reports a failure, so a mistyped value looks the same as an absent one. A last
 * step narrows the loaded records to the fields and integer types of the plate-board client.
 */
#include "platetest/impostazionifrenata.h"

#include "platform/inifile.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const QString kSezione = QStringLiteral("ImpostazioneFrenata");

// A whole number in decimal (optional sign); anything else gives the default.
int intero(const platform::IniFile& ini, const char* chiave, int predefinito)
{
    const QString t = ini.readString(kSezione, QString::fromLatin1(chiave)).trimmed();
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    if (!re.match(t).hasMatch())
        return predefinito;
    // Digits alone don't guarantee a fit: "3000000000" matches the pattern but overflows int, so
    // it gives the default too.
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : predefinito;
}

float decimale(const platform::IniFile& ini, const char* chiave, float predefinito)
{
    double v = 0;
    if (!leggiDecimaleVirgola(ini.readString(kSezione, QString::fromLatin1(chiave)), v))
        return predefinito;
    // A finite double can still exceed float: "1e39" parses, but converting it would be undefined,
    // so the default is used.
    if (std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
        return predefinito;
    return static_cast<float>(v);
}

platform::IniFile apri(const QString& EXE_DIR)
{
    return platform::IniFile(fileImpostazioneFrenata(EXE_DIR));
}

} // namespace

QString fileImpostazioneFrenata(const QString& EXE_DIR)
{
    return QDir(EXE_DIR).filePath(QStringLiteral("ImpostazioneFrenata.cfg"));
}

bool leggiDecimaleVirgola(const QString& testo, double& valore)
{
    static const QRegularExpression re(QStringLiteral("^[+-]?([0-9]+(,[0-9]*)?|,[0-9]+)([eE][+-]?[0-9]+)?$"));
    const QString t = testo.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    // The pattern has already refused any point, so this swap can't create a second one: "2,1"
    // becomes "2.1" and ",5" becomes ".5".
    QString c = t;
    c.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = c.toDouble(&ok);   // QString::toDouble is locale-independent ("C")
    if (!ok || !std::isfinite(v))
        return false;
    // Written only on success; after a false return the caller's variable keeps its old value.
    valore = v;
    return true;
}

ImpostazioniFrenata_PstrFreniKvr CARICA_PARAMETRI_IMPOSTAZIONI(const QString& EXE_DIR)
{
    const platform::IniFile ini = apri(EXE_DIR);
    ImpostazioniFrenata_PstrFreniKvr r{};
    // These float fields accept whole numbers only: "1,5" for CoeffForzaFreno fails the integer
    // pattern and gives 1.
    auto f = [&](const char* k, int d) { return static_cast<float>(intero(ini, k, d)); };
    r.frenominimo = intero(ini, "Frenominimo", 100);
    r.nLetturemin = intero(ini, "nLetturemin", 200);
    r.maxerrordt = intero(ini, "maxerrordt", 100);
    r.bCorreggi = intero(ini, "bCorreggi", 1);
    r.bWaitSalitaCompleta = intero(ini, "bWaitSalitaCompleta", 0);
    r.dt = intero(ini, "dt", 10);
    r.SogliaMinAttuazione = f("SogliaMinAttuazione", 300);
    r.SogliaStopIntegrazione = f("SogliaStopIntegrazione", 0);
    r.PesoMinimo = f("PesoMinimo", 100);
    r.CoeffForzaFreno = f("CoeffForzaFreno", 1);
    r.FattoreCorrettivoMassa = f("FattoreCorrettivoMassa", 1);
    r.MassaVeicolo = f("MassaVeicolo", 1000);
    r.bAutoMassa = intero(ini, "bAutoMassa", 1);
    r.dlmetri = decimale(ini, "dlmetri", 2.1f);
    r.nTentativiAzzeramento = intero(ini, "nTentativiAzzeramento", 10);
    r.tdelayAzzeramento = intero(ini, "tdelayAzzeramento", 1500);
    r.nLetturemax = intero(ini, "nLetturemax", 400);
    r.MinFrenoAmmissibile = intero(ini, "MinFrenoAmmissibile", 500);
    // The digit sits before "Newton" in the key but after it in the field. APPLICA_IMPOSTAZIONI
    // overwrites both limits with the vehicle's.
    r.maxPedalometroNewton1 = f("maxPedalometro1Newton", 500);
    r.maxPedalometroNewton2 = f("maxPedalometro2Newton", 500);
    r.bCorreggiDissimmPost = intero(ini, "bCorreggiDissimmPost", 1);
    r.gammaCorrezDSSPost = decimale(ini, "gammaCorrezDSSPost", 1.3f);
    r.CicliCorrezDSSPost = intero(ini, "CicliCorrezDSSPost", 10);
    r.lunghezzaVuvived = decimale(ini, "LunghezzaVuvived", 2.1f);
    // Set here and not read from the file, so no key can turn these two on.
    r.bScriviFrenataTXT = 0;
    r.blglog = 0;
    return r;
}

TImpostazioniFrenataLettura CARICA_PARAMETRI_IMPOSTAZIONI_LETTURA(const QString& EXE_DIR)
{
    const platform::IniFile ini = apri(EXE_DIR);
    TImpostazioniFrenataLettura r;
    r.PercentualeDeviazioneStd = intero(ini, "%DeviazioneStd", 10);
    r.TempoCalcoloStabilitaPeso = intero(ini, "TempoCalcoloStabilita", 25);
    r.Stabilita = intero(ini, "Stabilita", 1) != 0;
    r.TriggerFreno = intero(ini, "TriggerFrenoStabilita", 30);
    return r;
}

int TipoAnalisiFrenata(const QString& EXE_DIR)
{
    return intero(apri(EXE_DIR), "TipoAnalisiFrenata", 1);
}

void applicaAlRecord(const TImpostazioniFrenataLettura& lettura, const ImpostazioniFrenata_PstrFreniKvr& imp,
                     TLETTURAPIASTRE& r)
{
    r.TEMPOSTABILITA = lettura.TempoCalcoloStabilitaPeso;
    r.DEVSTANDARD = lettura.PercentualeDeviazioneStd;
    r.stabilita = lettura.Stabilita;
    r.TRIGGERFRENO = lettura.TriggerFreno;
    r.FrenoPercentuale = lettura.TriggerFreno;
    // Only the low byte is kept: 300 becomes 44.
    r.dt = static_cast<quint8>(static_cast<uint32_t>(imp.dt) & 0xFFu);
    r.TIMEOUTLETTURA = imp.maxerrordt;
    const double peso = std::nearbyint(static_cast<double>(imp.PesoMinimo));
    // The range test comes before the cast because float rounds large values up: 2147483647 is
    // held as 2147483648, which no longer fits int and gives 0.
    r.TRIGGERPESO = peso > std::numeric_limits<int>::max() || peso < std::numeric_limits<int>::min()
                        ? 0 : static_cast<int>(peso);
    r.MAXLETTURE = imp.nLetturemax;
    r.FrenoAmmissibile = imp.MinFrenoAmmissibile;
}
