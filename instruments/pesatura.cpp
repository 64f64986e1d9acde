// Roller zeroing, weighing and brake-force reading of the controller-board client: single
// cell readings (R) turned into channel zeros, axle weights and brake forces. The caller
// selects the weight ("A") or brake ("B") input group of the board beforehand.
//
// Roller channels on the client's side: 1 left weight, 2 right weight, 3 left brake,
// 4 right brake; the board shows each pair on its inputs 1 (left) and 2 (right).

#include "instruments/connectscheda.h"

#include "common/helpers.h"
#include "platform/clock.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kUtilityLog = QStringLiteral("utility.log");
// Room of the zeroing's list of readings.
constexpr int kMaxLettureZero = 50;
// Failed cell readings in a row after which a roller zeroing gives up on a silent board.
constexpr int kMaxLettureFalliteZero = 3;

} // namespace

bool TconnectScheda::azzeramentoRulliPerCanale(const QString& indirizzo, const QString& tipo, const QString& canale)
{
    // Readings asked for: 5 when the setting is empty; a setting that is not a number, or
    // lies outside the room of the list, is brought to the nearest usable count.
    int n = 5;
    if (!numValoriAzzeramento.trimmed().isEmpty()) {
        bool ok = false;
        const int v = numValoriAzzeramento.trimmed().toInt(&ok);
        if (ok)
            n = std::clamp(v, 1, kMaxLettureZero);
    }
    const int canaleScheda = canale.toInt();
    const int c = tipo == QLatin1String("F") ? canaleScheda + 2 : canaleScheda;
    if (c < zeri.low || c > zeri.high)
        return false;

    std::vector<int> letture;
    letture.reserve(static_cast<std::size_t>(n));
    int fallite = 0;
    while (static_cast<int>(letture.size()) < n && !stopFlag) {
        platform::clock().wait(0);
        // A stop during the pause ends the zeroing before another reading is asked for
        // (the reading would only send one frame and fail on the stop).
        platform::clock().wait(50, [this] { return stopFlag; });
        if (stopFlag)
            break;
        int raw = 0;
        if (leggiValoreCella(indirizzo, canale, raw)) {
            letture.push_back(letturaConSegno(raw));
            fallite = 0;
            continue;
        }
        if (logFlag)
            ScriviLog(logFolder, kUtilityLog, QStringLiteral("Errore lettura zeri"));
        // A few failed readings in a row end the zeroing as failed; a single lost reply is
        // still retried. Mends a hang that ends the program: retrying without a limit on a
        // board that never answers (a cut cable, a board off) went on for ever wherever
        // nothing sets the stop flag, as in the roller test's zeroing, whose Esc sends the
        // motors' stop and sets no stop flag: the form answered nothing and had to be killed.
        if (++fallite >= kMaxLettureFalliteZero) {
            ScriviLog(logFolder, kUtilityLog,
                      QStringLiteral("AZZERAMENTO CANALE %1 INTERROTTO: LA SCHEDA NON RISPONDE").arg(c));
            break;
        }
    }
    // Stopped, or the board fell silent, before all readings were in: the zero taken before
    // stays and the zeroing reports failure. Mends a failure reported as success: a zero
    // formed from fewer readings than asked for (or from none) would be stored as if the
    // zeroing had been done.
    if (static_cast<int>(letture.size()) < n)
        return false;

    double somma = 0;
    int quante = n;
    if (n <= 15) {
        for (const int v : letture)
            somma += v;
    } else {
        // The cells settle during the first readings: only the last ten count.
        quante = 10;
        for (int pos = n; pos > n - 10; --pos) {
            const int v = letture[static_cast<std::size_t>(pos - 1)];
            somma += v;
            if (logFlag)
                ScriviLog(logFolder, kUtilityLog,
                          QStringLiteral("Valore Zero canale ") + QString::number(pos) + QStringLiteral(" : ")
                              + QString::number(v));
        }
    }
    const int zero = arrotondaIntero(somma / quante);
    if (logFlag) {
        ScriviLog(logFolder, kUtilityLog, QStringLiteral("Valori di zero memorizzati"));
        ScriviLog(logFolder, kUtilityLog,
                  QStringLiteral("Zero canale ") + QString::number(c) + QStringLiteral(" : ") + QString::number(zero));
    }
    zeriCorretti[c] = zero;
    zeri[c] = zero;
    return true;
}

bool TconnectScheda::azzeramentoSingoloCanale(const QString& indirizzo, int canaleHW, int canaleSW)
{
    if (canaleSW < zeri.low || canaleSW > zeri.high)
        return false;
    int buone = 0;
    int errori = 0;
    qint64 somma = 0;
    const QString canale = QString::number(canaleHW);
    while (errori < 3) {
        int raw = 0;
        if (!leggiValoreCella(indirizzo, canale, raw)) {
            if (logFlag)
                ScriviLog(logFolder, kUtilityLog, QStringLiteral("Errore lettura zero canale ") + QString::number(canaleSW));
            ++errori;
            continue;
        }
        const int s = letturaConSegno(raw);
        const int v = correggiADC(s, gain);
        if (logFlag) {
            ScriviLog(logFolder, kUtilityLog, QStringLiteral("Valore di zero memorizzato"));
            ScriviLog(logFolder, kUtilityLog,
                      QStringLiteral("Zero canale ") + QString::number(canaleSW) + QStringLiteral(" : ") + QString::number(s));
            ScriviLog(logFolder, kUtilityLog,
                      QStringLiteral("Zero corretto canale ") + QString::number(canaleSW) + QStringLiteral(" : ")
                          + QString::number(v));
        }
        somma += v;
        if (++buone == 5) {
            const int zero = arrotondaIntero(static_cast<double>(somma) / 5.0);
            zeriCorretti[canaleSW] = zero;
            zeri[canaleSW] = zero;
            return true;
        }
    }
    return false;
}

bool TconnectScheda::leggiSingoloCanaleRulli(const QString& indirizzo, int canale, double& valore, int& valoreADC)
{
    if (canale < 1 || canale > 4)
        return false;
    const int canaleScheda = canale <= 2 ? canale : canale - 2;
    int raw = 0;
    if (!leggiValoreCella(indirizzo, QString::number(canaleScheda), raw))
        return false;
    const int s = letturaConSegno(raw);
    valoreADC = s;
    impostaTensioneIngresso(s);
    const int v = correggiADC(s, gain);
    double kg = 0;
    if (canale <= 2)
        kg = conversioneADC_Chili(v, zeriCorretti[canale], QStringLiteral("PESO"));
    else
        kg = std::abs(conversioneADC_Chili(v, zeriCorretti[canale], QStringLiteral("FORZA")) * moltiplicatoreFreno);
    if (!taraturaFlag)
        kg = correzzioneChiliByCanale(kg, canale);
    valore = kg * kG;
    return true;
}

bool TconnectScheda::pesoLato(const QString& indirizzo, const QString& canaleScheda, int canale, double& kg)
{
    kg = 0;
    int raw = 0;
    if (!leggiValoreCella(indirizzo, canaleScheda, raw))
        return false;
    const int v = correggiADC(letturaConSegno(raw), gain);
    // Weighings always apply the calibration, whatever taraturaFlag says.
    kg = correzzioneChiliByCanale(conversioneADC_Chili(v, zeriCorretti[canale], QStringLiteral("PESO")), canale);
    return true;
}

bool TconnectScheda::pesaturaRulli(const QString& indirizzo)
{
    const int c = canalePesoTOT.trimmed().toInt();
    if (c < 1 || c > 2)
        return false;
    double kg = 0;
    const bool letto = pesoLato(indirizzo, canalePesoTOT.trimmed(), c, kg);
    pesoSX = kg * kG;
    pesoTOT = pesoSX;
    return letto;
}

bool TconnectScheda::pesaturaEsternaRulli(const QString& indirizzo)
{
    double kgSX = 0, kgDX = 0;
    const bool sx = pesoLato(indirizzo, QStringLiteral("1"), 1, kgSX);
    pesoSX = kgSX * kG;
    const bool dx = pesoLato(indirizzo, QStringLiteral("2"), 2, kgDX);
    pesoDX = kgDX * kG;
    pesoTOT = pesoSX + pesoDX;
    return sx && dx;
}

bool TconnectScheda::pesaturaRulliAutocarro(const QString& indirizzo1, const QString& indirizzo2)
{
    double kgSX = 0, kgDX = 0;
    const bool sx = pesoLato(indirizzo1, QStringLiteral("1"), 1, kgSX);
    pesoSX = kgSX * kG;
    Attendi(50);
    const bool dx = pesoLato(indirizzo2, QStringLiteral("2"), 2, kgDX);
    pesoDX = kgDX * kG;
    pesoTOT = pesoSX + pesoDX;
    // A silent board is not a weighing, even though its side reads as 0 kg. Mends a failure
    // reported as success: a side that never answered was a good weighing of 0 kg.
    return sx && dx && pesoSX >= 0 && pesoDX >= 0;
}

bool TconnectScheda::rilevaForzaFrenanteRulliAutocarro(const QString& indirizzo1, const QString& indirizzo2)
{
    double valore = 0;
    int adc = 0;
    if (!leggiSingoloCanaleRulli(indirizzo1, 3, valore, adc)) {
        if (logFlag)
            ScriviLog(logFolder, kUtilityLog, QStringLiteral("ERRORE LETTURA FRENO SINISTRO"));
        return false;
    }
    frenoSX = valore;
    if (!leggiSingoloCanaleRulli(indirizzo2, 4, valore, adc)) {
        if (logFlag)
            ScriviLog(logFolder, kUtilityLog, QStringLiteral("ERRORE LETTURA FRENO DESTRO"));
        return false;
    }
    frenoDX = valore;
    return true;
}

bool TconnectScheda::rilevaForzaFrenanteRulli(const QString& indirizzo)
{
    return rilevaForzaFrenanteRulliAutocarro(indirizzo, indirizzo);
}
