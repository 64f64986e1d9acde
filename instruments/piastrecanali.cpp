// The plate channels of the controller boards: zeroing, weight triggers and single
// readings; the acquisition of the channel blocks of a braking run and their processing
// onto one time base; the set-up of a plate test, the static weight and the wait for the
// vehicle to leave.

#include "instruments/connectscheda.h"

#include "instruments/analisipiastre.h"
#include "instruments/connectped.h"

#include "common/cadenza.h"
#include "common/helpers.h"
#include "platform/clock.h"

#include "engine/pstrfrenikvr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString kUtilityLog = QStringLiteral("utility.log");
const QString kErrorLog = QStringLiteral("error.log");
// The pace of the polling loops over the plate channels. A pass still follows the previous
// one at once when that pass took longer (its polls wait on the boards); the pace only keeps
// a line whose boards answer "no data" at once from being polled in a tight loop, since
// every wait of the program is idle.
constexpr int kPeriodoPassoMs = 10;
// Positions of a row of datiInterpolati.
constexpr int kPosizioniInterpolate = 7000;
// Most blocks one car acquisition takes.
constexpr int kMaxBlocchiAuto = 8;
// The multi-plate bench accepts a run with one channel missing; once all but one have
// delivered, the last one is still awaited this long. Ending the polling at once would
// throw away the last channel's block, which completes within one polling round of the
// others (the plates of the last row are reached together): a run with all its data would
// be analysed with one channel missing.
constexpr qint64 kAttesaUltimoCanaleMs = 1500;

// Channels of the plates by the wiring rule: a two-plate bench has plates 1 and 3.
std::vector<int> canaliPiastre(int numPiastre)
{
    if (numPiastre == 2)
        return {1, 2, 5, 6};
    std::vector<int> out;
    for (int c = 1; c <= std::min(2 * numPiastre, 40); ++c)
        out.push_back(c);
    return out;
}

// A decimal in a trace: up to 15 significant digits, the shortest text that gives the
// value back (60.0407747196738, 100, 0.5), so a reading in the log is the one that was
// compared with the threshold.
QString num(double v)
{
    return QString::number(v, 'g', 15);
}

int arrotonda(double v)
{
    if (!(v > std::numeric_limits<int>::min()) || !(v < std::numeric_limits<int>::max()))
        return v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
    return static_cast<int>(std::nearbyint(v));
}

// A dump file "<base><n><ext>" with the smallest free n, written with CRLF line ends.
void scriviDump(const QString& folder, const QString& base, const QString& ext, const QStringList& righe, int n = 0)
{
    if (n <= 0) {
        n = 1;
        while (QFile::exists(folder + QLatin1Char('/') + base + QString::number(n) + ext))
            ++n;
    }
    QFile f(folder + QLatin1Char('/') + base + QString::number(n) + ext);
    // A dump that cannot be written is skipped and logged: the dumps are diagnostics, and a
    // failure raised to the plate test would end the braking run whose data is sound.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        ScriviLog(folder, kErrorLog, QStringLiteral("Scrittura non riuscita: ") + f.fileName());
        return;
    }
    for (const QString& r : righe)
        f.write((r + QStringLiteral("\r\n")).toLatin1());
}

// A value written as "#0": the nearest whole number, halves away from zero (2.5 -> 3,
// -2.5 -> -3), as that text format rounds, unlike the halves-to-even rounding of the curves.
long long interoTesto(double v)
{
    if (!std::isfinite(v))
        return 0;
    return std::llround(std::clamp(v, -9.0e18, 9.0e18));
}

int primoLibero(const QString& folder, const QString& base, const QString& ext)
{
    int n = 1;
    while (QFile::exists(folder + QLatin1Char('/') + base + QString::number(n) + ext))
        ++n;
    return n;
}

} // namespace

// ---- readings ----

bool TconnectScheda::letturaPiastra(const QString& addr, int hw, int c, double& newton, int& corretto, bool correzioneSempre)
{
    int raw = 0;
    if (!leggiValoreCella(addr, QString::number(hw), raw))
        return false;
    const int v = correggiADC(letturaConSegno(raw), gain);
    corretto = v;
    double kg = conversioneADC_Chili(v, zeriCorretti[c], c % 2 == 1 ? QStringLiteral("PESO") : QStringLiteral("FORZA"));
    if (correzioneSempre || !taraturaFlag)
        kg = correzzioneChiliByCanale(kg, c);
    newton = kg * kG;
    return true;
}

bool TconnectScheda::senzaRisposta() const
{
    // Only a board that sent nothing is silent: a reply that came damaged is a failed read
    // like any other, which the next pass repeats.
    return !stopFlag && !m_tramaIniziata && !(rispostaRicevuta && elaborazioneDati);
}

void TconnectScheda::segnalaLineaMuta(const QString& file, const QString& addr, const QString& hw)
{
    lineaMuta = true;
    // Logged whatever the trace setting: the operator is told, the log says which board.
    log(file, QStringLiteral("SCHEDA ") + addr + QStringLiteral(" NON RISPONDE - CANALE ") + hw);
}

bool TconnectScheda::chiliPiastra(int c, double& kg, double& kgGrezzi)
{
    int raw = 0;
    if (!leggiValoreCella(QString::number(canaliINDIRIZZO[c]), QString::number(canaliHARDWARE[c]), raw))
        return false;
    const int v = correggiADC(letturaConSegno(raw), gain);
    kgGrezzi = conversioneADC_Chili(v, zeriCorretti[c], QStringLiteral("PESO"));
    kg = correzzioneChiliByCanale(kgGrezzi, c);
    return true;
}

bool TconnectScheda::azzeramentoPiastre(int numPiastre)
{
    const auto canaliZero = canaliPiastre(numPiastre);
    int falliti = 0;
    for (;;) {
        int azzerati = 0;
        for (const int c : canaliZero) {
            if (azzeramentoSingoloCanale(QString::number(canaliINDIRIZZO[c]), canaliHARDWARE[c], c))
                ++azzerati;
            else
                ++falliti;
        }
        if (azzerati == static_cast<int>(canaliZero.size()))
            return true;
        if (falliti >= 5)
            return false;
    }
}

bool TconnectScheda::ImpostazioneTriggerPesoVuvived(const QString& indirizzo, quint8 Vuvived)
{
    const int c = 2 * Vuvived - 1;
    int valore = conversioneChili_ADC(triggerPeso, zeri[c], QStringLiteral("PESO"));
    if (valore < 0)
        valore += 65536;
    const QString hw = QString::number(canaliHARDWARE[c]);
    const int salvato = TIMEOUT;
    TIMEOUT = 1000;
    const QString esito = impostaTrigger(indirizzo, hw, QString::number(valore));
    TIMEOUT = salvato;
    if (esito == QLatin1String("OK")) {
        if (logFlag)
            log(kUtilityLog, QStringLiteral("Trigger indirizzo ") + indirizzo + QStringLiteral(" canale ") + hw
                                 + QStringLiteral(" impostato a ") + QString::number(letturaConSegno(valore))
                                 + QStringLiteral(" dopo 0 tentativi"));
        return true;
    }
    if (logFlag)
        log(kUtilityLog, QStringLiteral("SUPERATO NUMERO TENTATIVI MASSIMO - ERRORE : ") + esito);
    return false;
}

bool TconnectScheda::leggiSingoloCanaleVuvived(const QString& indirizzo, int canaleHW, int canaleSW, double& valore)
{
    double n = 0;
    int v = 0;
    if (!letturaPiastra(indirizzo, canaleHW, canaleSW, n, v))
        return false;
    const double N = NUMEROBIT;
    if (N > 0) {
        if (canaleHW <= 8)
            tensioneIngresso = ((N / 2 + v) * 5 / N) * 1000;
        else if (canaleHW <= 10)
            tensioneIngresso = ((N + v) * 5 / N / 2) * 1000;
        else
            tensioneIngresso = ((2 * N + v) * 5 / N / 4) * 1000;
    }
    valore = n;
    return true;
}

bool TconnectScheda::leggiDatiPiastre(const QString& /*indirizzo*/, Tdaticanali& datiPiastre,
                                      TdaticanaliADC& datiPiastreADC, int numPiastreTot)
{
    for (const int c : canaliPiastre(numPiastreTot)) {
        double n = 0;
        int v = 0;
        if (letturaPiastra(QString::number(canaliINDIRIZZO[c]), canaliHARDWARE[c], c, n, v)) {
            datiPiastre[c] = n;
            datiPiastreADC[c] = v;
        } else {
            datiPiastre[c] = 0;
            datiPiastreADC[c] = -10000;
        }
    }
    return true;
}

// ---- acquisition ----

void TconnectScheda::copiaBlocco(int c)
{
    const int n = std::clamp(numeroCampioni, 0, Tdati::high);
    for (int w = 1; w <= n; ++w) {
        dati[w] = letturaConSegno(dati[w]);
        datiAcquisiti[c][w] = dati[w];
    }
}

bool TconnectScheda::interrogaCanale(int c, quint8 vuvived)
{
    const auto traccia = [this](const QString& t) {
        if (logFlag)
            log(kUtilityLog, t);
    };
    const QString hw = QString::number(canaliHARDWARE[c]);
    const QString addr = QString::number(canaliINDIRIZZO[c]);
    if (logFlag)
        traccia(QStringLiteral("INTERROGAZIONE CANALE ") + hw + QStringLiteral(" SCHEDA: ") + addr);
    delay = 0;
    DORICEVUTIDATI(vuvived, 0);
    // The reply fills one position less than a block: the last stays 0, not a leftover.
    dati.fill(0);
    const QString esito = move(addr, hw, delays[c], fine[c], dati);
    bool arrivato = false;
    if (esito == QLatin1String("OK")) {
        DORICEVUTIDATI(vuvived, 1);
        canaleOk[c] = true;
        traccia(QStringLiteral("Dati canale ") + hw + QStringLiteral(" acquisiti dopo ") + QString::number(delays[c])
                + QStringLiteral("ms dal synchro e interrotti dopo ") + QString::number(fine[c]) + QStringLiteral(" ms"));
        copiaBlocco(c);
        arrivato = true;
    } else if (esito == QLatin1String("ERRORE")) {
        // A poll without an answer, or with a damaged one, is a failed poll like "no data":
        // the channel is polled again in the next pass. One reply lost on a noisy line must
        // not end a braking run whose blocks are all on the boards; a board silent for good
        // is ended by the time rules (180 s, 300 s), each pass bounded by its polls' 2 s.
        traccia(QStringLiteral("ERRORE CANALE ") + hw + QStringLiteral(" - TIMEOUT"));
    }
    platform::clock().wait(0);
    return arrivato;
}

bool TconnectScheda::passoCanali(const std::vector<std::pair<int, quint8>>& ordine, const std::function<bool()>& fermato,
                                 int& blocchi, qint64& primo, bool primoSempre)
{
    bool interrogato = false;
    bool primaPosizione = true;
    for (const auto& [c, vuvived] : ordine) {
        if (!(primoSempre && primaPosizione) && fermato())
            break;
        primaPosizione = false;
        if (canaleOk[c] || !canali[c])
            continue;
        interrogato = true;
        if (interrogaCanale(c, vuvived)) {
            ++blocchi;
            if (primo < 0)
                primo = platform::clock().nowMs();
        }
    }
    return interrogato;
}

bool TconnectScheda::acquisisciDatiPiastre(const QString& /*indirizzo*/)
{
    auto& clk = platform::clock();
    const auto traccia = [this](const QString& t) {
        if (logFlag)
            log(kUtilityLog, t);
    };
    lineaMuta = false;
    for (int c = 1; c <= 12; ++c)
        canaleOk[c] = false;
    std::vector<int> lista;
    for (int c = 1; c <= 12; ++c)
        if (canaliHARDWARE[c] > 0)
            lista.push_back(c);
    // No block expected: the count of received blocks (0) would match it once the time
    // limit passed, and a run without one sample would be reported as a complete reading.
    // It is refused at once instead.
    if (maxCanali <= 0) {
        messaggioErrore = QStringLiteral("LETTURA DATI NON COMPLETA");
        log(kUtilityLog, QStringLiteral("LETTURA DATI NON COMPLETA - NESSUN CANALE ATTESO"));
        return false;
    }

    time1 = clk.nowMs();
    traccia(QStringLiteral("Sincronizzazione..."));
    synchro();
    traccia(QStringLiteral("Sincronizzazione eseguita"));
    if (ConnectPed) {
        ConnectPed->timeInizioPed = clk.now();
        ConnectPed->azzera_dati();
    }
    const int campioni = std::clamp(numeroCampioni, 0, 5000);
    for (int c = 1; c <= 12; ++c) {
        delays[c] = 0;
        offset[c] = 0;
        for (int i = 0; i <= campioni; ++i)
            datiGrafico[c][i] = 0;
    }
    traccia(QStringLiteral("MAX CANALE ") + QString::number(maxCanali));
    STOPATTESA = false;
    int n = 0;
    qint64 primo = -1;
    const auto t = [&] { return primo < 0 ? 0 : clk.nowMs() - primo; };
    const auto dallInizio = [&] { return clk.nowMs() - time1; };
    const auto fermato = [&] { return stopFlag || STOPATTESA; };

    // The events carry the channel number.
    std::vector<std::pair<int, quint8>> ordine;
    for (const int c : lista)
        ordine.emplace_back(c, static_cast<quint8>(c));
    TCADENZA cadenza(kPeriodoPassoMs);
    for (;;) {
        cadenza.ciclo(fermato);
        const bool interrogato = passoCanali(ordine, fermato, n, primo);
        if (fermato() || n > maxCanali || n == kMaxBlocchiAuto || (n == maxCanali && t() >= 1500)
            || (n >= maxCanali - 1 && t() >= 8000) || (n > 0 && t() >= 10000) || dallInizio() >= 180000)
            break;
        // The next time rule that can end the polling.
        qint64 prossima = time1 + 180000;
        if (primo >= 0) {
            if (n == maxCanali)
                prossima = std::min(prossima, primo + 1500);
            if (n >= maxCanali - 1)
                prossima = std::min(prossima, primo + 8000);
            prossima = std::min(prossima, primo + 10000);
        }
        // A pass that polled nothing waits for the next rule.
        if (!interrogato) {
            clk.wait(std::max<qint64>(prossima - clk.nowMs(), 0), fermato);
            cadenza.riavvia();
        }
    }

    if (n >= maxCanali - 1)
        traccia(QStringLiteral("RAGGIUNTO MAX CANALI"));
    if (n > 0 && t() >= 8000)
        traccia(QStringLiteral("RAGGIUNTO TIMEOUT 8000"));
    if (dallInizio() >= 180000)
        traccia(QStringLiteral("RAGGIUNTO TIMEOUT 180000"));

    const auto fallisce = [&](const QString& messaggio, const QString& riga) {
        messaggioErrore = messaggio;
        traccia(riga);
        return false;
    };
    if (n == maxCanali)
        return true;
    if (n > maxCanali)
        return fallisce(QStringLiteral("ERRORE ACQUISIZIONE"), QStringLiteral("LETTURA DATI - ERRORE ACQUISIZIONE"));
    if (n == maxCanali - 1 && dallInizio() >= 8000)
        return fallisce(QStringLiteral("UN SOLO CANALE MANCANTE"), QStringLiteral("LETTURA DATI NON COMPLETA - UN CANALE MANCANTE"));
    if (stopFlag)
        return fallisce(QStringLiteral("PROVA INTERROTTA"), QStringLiteral("PROVA INTERROTTA"));
    if (n > 0 && t() >= 8000)
        return fallisce(QStringLiteral("LETTURA DATI NON COMPLETA"), QStringLiteral("LETTURA DATI NON COMPLETA"));
    if (dallInizio() >= 180000)
        return fallisce(QStringLiteral("TEMPO DI ATTESA OLTRE I LIMITI"), QStringLiteral("TEMPO DI ATTESA OLTRE I LIMITI"));
    return false;
}

bool TconnectScheda::acquisisciDatiMultipiastreAutocarro()
{
    auto& clk = platform::clock();
    const auto traccia = [this](const QString& t) {
        if (logFlag)
            log(kUtilityLog, t);
    };
    lineaMuta = false;
    for (int c = 1; c <= 40; ++c)
        if (canali[c])
            traccia(QStringLiteral("Canale ") + QString::number(c) + QStringLiteral(" Attivo"));
    std::vector<int> lista;
    for (int c = 1; c <= 40; ++c) {
        canaleOk[c] = false;
        if (canaliHARDWARE[c] > 0)
            lista.push_back(c);
    }
    time1 = clk.nowMs();
    traccia(QStringLiteral("Sincronizzazione..."));
    const int campioni = std::clamp(numeroCampioni, 0, 5000);
    for (int c = 1; c <= 40; ++c) {
        delays[c] = 0;
        offset[c] = 0;
        if (c <= 19)
            for (int i = 0; i <= campioni; ++i)
                datiGrafico[c][i] = 0;
        for (int i = 1; i <= campioni; ++i)
            datiAcquisiti[c][i] = 0;
    }
    dati.fill(0);
    traccia(QStringLiteral("MAX CANALE ") + QString::number(maxCanali));
    const int piastre = std::clamp(numpiastre, 0, 20);
    maxCanali = 0;
    for (int p = 1; p <= piastre; ++p)
        if (PiastreInFunzione.contains(p))
            maxCanali += 2;
    traccia(QStringLiteral("N\u00b0 Piastre: ") + QString::number(numpiastre) + QStringLiteral(" - MAX CANALE ")
            + QString::number(maxCanali));
    for (int p = 1; p <= 2 * piastre; ++p)
        if (canali[p])
            traccia(QStringLiteral("Canali ") + QString::number(p));
    // No plate in use (or no plate count): with 0 blocks expected, "one missing block
    // accepted" would report a run after a single poll as complete, with no data at all.
    // It is refused instead.
    if (maxCanali <= 0) {
        messaggioErrore = QStringLiteral("LETTURA DATI NON COMPLETA");
        log(kUtilityLog, QStringLiteral("LETTURA DATI NON COMPLETA - NESSUNA PIASTRA IN FUNZIONE"));
        return false;
    }

    int n = 0;
    qint64 primo = -1;
    const auto t = [&] { return primo < 0 ? 0 : clk.nowMs() - primo; };
    const auto dallInizio = [&] { return clk.nowMs() - time1; };
    // The pass visits the positions of the configured channels, no further than the
    // bench's channels and the list itself.
    const int posizioni = std::min<int>(static_cast<int>(lista.size()), 2 * piastre);
    // The events carry the channel's position in the list.
    std::vector<std::pair<int, quint8>> ordine;
    for (int p = 1; p <= posizioni; ++p)
        ordine.emplace_back(lista[static_cast<std::size_t>(p - 1)], static_cast<quint8>(p));
    TCADENZA cadenza(kPeriodoPassoMs);
    const auto fermato = [this] { return stopFlag; };
    qint64 quasiTutti = -1;   // when all channels but one had delivered
    for (;;) {
        cadenza.ciclo(fermato);
        const bool interrogato = passoCanali(ordine, fermato, n, primo, true);
        if (n >= maxCanali - 1 && quasiTutti < 0)
            quasiTutti = clk.nowMs();
        if (fermato() || n >= maxCanali || (quasiTutti >= 0 && clk.nowMs() - quasiTutti >= kAttesaUltimoCanaleMs)
            || (n > 0 && t() >= 20000) || dallInizio() >= 300000)
            break;
        qint64 prossima = time1 + 300000;
        if (primo >= 0)
            prossima = std::min(prossima, primo + 20000);
        if (quasiTutti >= 0)
            prossima = std::min(prossima, quasiTutti + kAttesaUltimoCanaleMs);
        if (!interrogato) {
            clk.wait(std::max<qint64>(prossima - clk.nowMs(), 0), fermato);
            cadenza.riavvia();
        }
    }
    dati.fill(0);
    if (n >= maxCanali - 1)
        traccia(QStringLiteral("RAGGIUNTO MAX CANALI"));
    if (n > 0 && t() >= 20000)
        traccia(QStringLiteral("RAGGIUNTO TIMEOUT 20000"));
    if (dallInizio() >= 300000)
        traccia(QStringLiteral("RAGGIUNTO TIMEOUT 300000"));
    const auto fallisce = [&](const QString& messaggio) {
        messaggioErrore = messaggio;
        traccia(messaggio);
        return false;
    };
    if (n >= maxCanali - 1)
        return true;
    if (stopFlag)
        return fallisce(QStringLiteral("PROVA INTERROTTA"));
    if (n > 0 && t() >= 5000)
        return fallisce(QStringLiteral("LETTURA DATI NON COMPLETA"));
    if (dallInizio() >= 300000)
        return fallisce(QStringLiteral("TEMPO DI ATTESA OLTRE I LIMITI"));
    return false;
}

// ---- processing ----

void TconnectScheda::liscia(int ultimaRiga)
{
    const int n = std::clamp(numElementiGrafico, 0, kPosizioniInterpolate);
    for (int giro = 0; giro < 3; ++giro) {
        for (int o = 0; o <= std::min(ultimaRiga, 40); ++o) {
            std::copy_n(datiInterpolati[o].data(), n, datiInterpolatiTemp[o].data());
            lisciaRiga(datiInterpolatiTemp[o].data(), datiInterpolati[o].data(), n);
        }
    }
}

bool TconnectScheda::elaborazione_dati()
{
    const auto traccia = [this](const QString& file, const QString& t) {
        if (logFlag)
            log(file, t);
    };
    traccia(kErrorLog, QStringLiteral("Inizio elaborazione dati"));
    const int campioni = std::clamp(numeroCampioni, 0, 1199);
    for (int h = 1; h <= 8; ++h)
        for (int k = 1; k < std::min(campioni, 1000); ++k)
            valoriFrenata[h][k] = 0;
    // Raw samples of the four slots: [slot 1..4][weight 0 / brake 1][sample 1..].
    std::vector<std::array<std::vector<int>, 2>> grezzi(5);
    for (auto& s : grezzi)
        for (auto& v : s)
            v.assign(static_cast<std::size_t>(campioni + 1), 0);
    for (int o = 0; o <= 10; ++o)
        for (int i = 0; i < kPosizioniInterpolate; ++i) {
            datiInterpolati[o][i] = 0;
            datiInterpolatiTemp[o][i] = 0;
        }
    std::array<bool, 9> attivo{};
    std::array<int, 9> sorgente{0, 1, 2, 3, 4, 5, 6, 7, 8};
    traccia(kUtilityLog, QStringLiteral("Fine acquisizione dati --> elaborazione dati"));
    for (int k = 1; k <= 12; ++k)
        traccia(kUtilityLog, QStringLiteral("DELAY[") + QString::number(k) + QStringLiteral("] = ") + QString::number(delays[k]));
    if (ConnectPed) {
        traccia(kUtilityLog, QStringLiteral("DELAY_ped1 = ") + QString::number(ConnectPed->delayPedalometro1));
        traccia(kUtilityLog, QStringLiteral("DELAY_ped2 = ") + QString::number(ConnectPed->delayPedalometro2));
    }
    // A block counts when it arrived and ends after it starts. A block whose end comes
    // before its start would make the common time base (earliest end minus earliest start)
    // negative, and every channel of the run, the sound ones too, would come out empty: it
    // is left out, and the log says so.
    const auto consegnato = [&](int c) {
        if (delays[c] <= 0)
            return false;
        if (fine[c] < delays[c]) {
            log(kErrorLog, QStringLiteral("Blocco canale ") + QString::number(c) + QStringLiteral(" scartato: fine ")
                               + QString::number(fine[c]) + QStringLiteral(" prima del ritardo ") + QString::number(delays[c]));
            return false;
        }
        return true;
    };
    std::array<bool, 13> ok{};
    for (int c = 1; c <= 12; ++c)
        ok[static_cast<std::size_t>(c)] = consegnato(c);
    const auto piastraOk = [&](int p) { return ok[static_cast<std::size_t>(2 * p - 1)] || ok[static_cast<std::size_t>(2 * p)]; };
    const auto assegna = [&](int slot, int canale) {
        for (int j = 0; j < 2; ++j) {
            const int pos = 2 * slot - 1 + j;
            sorgente[static_cast<std::size_t>(pos)] = canale + j;
            attivo[static_cast<std::size_t>(pos)] = ok[static_cast<std::size_t>(canale + j)];
            for (int w = 1; w <= campioni; ++w)
                grezzi[static_cast<std::size_t>(slot)][static_cast<std::size_t>(j)][static_cast<std::size_t>(w)] =
                    datiAcquisiti[canale + j][w];
        }
    };
    for (int s = 1; s <= 4; ++s)
        if (piastraOk(s))
            assegna(s, 2 * s - 1);
    if (piastraOk(5)) {
        const int slot = piastraOk(2) ? 1 : piastraOk(1) ? 2 : 1;
        assegna(slot, 9);
        canaleOk[2 * slot - 1] = true;
        canaleOk[2 * slot] = true;
        log(kUtilityLog, QStringLiteral("vuvived 5 lato: ") + QString::number(slot));
    }
    if (piastraOk(6)) {
        if (piastraOk(3) && piastraOk(4)) {
            log(kUtilityLog, QStringLiteral("Vuvived posteriore centrale - caso triciclo"));
        } else {
            const int slot = piastraOk(3) ? 4 : 3;
            assegna(slot, 11);
            canaleOk[2 * slot - 1] = true;
            canaleOk[2 * slot] = true;
            log(kUtilityLog, QStringLiteral("vuvived 6 lato: ") + QString::number(slot));
        }
    }
    for (int h = 1; h <= 8; ++h) {
        traccia(kUtilityLog, QStringLiteral("CANALE ") + QString::number(h) + QStringLiteral(" ATTIVO : ")
                                 + (attivo[static_cast<std::size_t>(h)] ? QStringLiteral("-1") : QStringLiteral("0")));
        traccia(kUtilityLog, QStringLiteral("CANALE ") + QString::number(h) + QStringLiteral(" trasposto dal canale ")
                                 + QString::number(sorgente[static_cast<std::size_t>(h)]));
    }

    for (int h = 1; h <= 8; ++h) {
        if (!attivo[static_cast<std::size_t>(h)])
            continue;
        const int c = sorgente[static_cast<std::size_t>(h)];
        const bool inChili = QFile::exists(logFolder + QStringLiteral("/canalezero") + QString::number(h) + QStringLiteral(".txt"));
        const auto& g = grezzi[static_cast<std::size_t>((h + 1) / 2)][static_cast<std::size_t>((h + 1) % 2)];
        for (int w = 1; w <= campioni; ++w) {
            const int v = correggiADC(g[static_cast<std::size_t>(w)], gain);
            double kg = conversioneADC_Chili(v, zeriCorretti[c], h % 2 == 1 ? QStringLiteral("PESO") : QStringLiteral("FORZA"));
            kg = correzzioneChiliByCanale(kg, c);
            valoriFrenata[h][w] = inChili ? kg : kg * kG;
        }
    }
    const bool dump = QFile::exists(logFolder + QStringLiteral("/azp.psw"));
    if (dump) {
        QStringList righe;
        for (int w = 1; w <= campioni; ++w) {
            QString r = QString::number(w) + QLatin1Char(';') + QString::number(5 * w) + QLatin1Char(';');
            for (int h = 1; h <= 8; ++h)
                r += QString::number(arrotonda(valoriFrenata[h][w])) + QLatin1Char(';');
            righe << r;
        }
        scriviDump(logFolder, QStringLiteral("grafico"), QStringLiteral(".grf"), righe);
    }

    // Resampling onto one 5 ms time base from the earliest start to the earliest end.
    {
        FunzioniCanali* canaliSet = nullptr;
        _CreateCanali_PstrFreniKvr(&canaliSet, 10);
        qint64 inizioMin = 99999;
        qint64 fineMin = 99999;
        for (int o = 1; o <= 8; ++o) {
            if (!attivo[static_cast<std::size_t>(o)])
                continue;
            const int c = sorgente[static_cast<std::size_t>(o)];
            _SetCanale_PstrFreniKvr(canaliSet, o, campioni, delays[c], fine[c]);
            inizioMin = std::min<qint64>(inizioMin, delays[c]);
            fineMin = std::min<qint64>(fineMin, fine[c]);
            for (int w = 1; w <= campioni; ++w)
                _SetValue_PstrFreniKvr(canaliSet, o, w - 1, arrotonda(valoriFrenata[o][w] / 10.0));
        }
        if (ConnectPed) {
            const auto pedale = [&](int ch, int n, int ritardo, int p) {
                n = std::clamp(n, 0, TconnectPed::kCampioni);
                if (n <= 0)
                    return;
                traccia(kUtilityLog, QStringLiteral("Interpolazione ped") + QString::number(p) + QString::number(n));
                _SetCanale_PstrFreniKvr(canaliSet, ch, n, ritardo,
                                        ConnectPed->timePedalometro[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)]);
                for (int i = 1; i <= n; ++i)
                    _SetValue_PstrFreniKvr(canaliSet, ch, i - 1,
                                           ConnectPed->datiPedalometro[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)]);
            };
            pedale(9, ConnectPed->indexPedalometro1, ConnectPed->delayPedalometro1, 1);
            pedale(10, ConnectPed->indexPedalometro2, ConnectPed->delayPedalometro2, 2);
        }
        const double lunghezza = std::nearbyint(static_cast<double>(fineMin - inizioMin) / 5.0);
        numElementiGrafico = static_cast<int>(std::clamp(lunghezza, 0.0, static_cast<double>(kPosizioniInterpolate)));
        if (lunghezza > kPosizioniInterpolate)
            log(kErrorLog, QStringLiteral("Elementi del grafico ridotti da ") + num(lunghezza) + QStringLiteral(" a ")
                               + QString::number(kPosizioniInterpolate));
        for (int o = 1; o <= 10; ++o) {
            for (int t = 1; t <= numElementiGrafico; ++t) {
                int v = 0;
                const qint64 istante = inizioMin + 5LL * t;
                _GetValue_PstrFreniKvr(canaliSet, o, static_cast<int>(std::min<qint64>(istante, std::numeric_limits<int>::max())), &v);
                if (o <= 8)
                    v = static_cast<int>(std::clamp<qint64>(static_cast<qint64>(v) * 10, std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max()));
                datiInterpolati[o][t - 1] = v;
                if (t < numeroCampioni && t <= 5000)
                    datiGrafico[o][t] = v;
            }
        }
        _DeleteCanali_PstrFreniKvr(&canaliSet);
        if (dump) {
            const int n = primoLibero(logFolder, QStringLiteral("grafico_INT"), QStringLiteral(".grf"));
            QStringList righe;
            for (int t = 1; t <= numElementiGrafico; ++t) {
                QString r = QString::number(t) + QLatin1Char(';') + QString::number(5 * t) + QLatin1Char(';');
                for (int o = 1; o <= 8; ++o)
                    r += QString::number(datiInterpolati[o][t - 1]) + QLatin1Char(';');
                righe << r;
            }
            scriviDump(logFolder, QStringLiteral("grafico_INT"), QStringLiteral(".grf"), righe, n);
            QStringList zeriR, delayR;
            for (int k = 1; k <= 8; ++k) {
                zeriR << QString::number(k) + QLatin1Char(';') + QString::number(zeriCorretti[k]) + QLatin1Char(';');
                delayR << QString::number(k) + QLatin1Char(';') + QString::number(delays[k]) + QLatin1Char(';');
            }
            scriviDump(logFolder, QStringLiteral("ZERO_"), QStringLiteral(".grf"), zeriR, n);
            scriviDump(logFolder, QStringLiteral("DELAY_"), QStringLiteral(".grf"), delayR, n);
        }
    }

    liscia(10);
    if (dump) {
        QStringList righe;
        for (int t = 1; t <= numElementiGrafico; ++t) {
            QString r = QString::number(t) + QLatin1Char(';') + QString::number(5 * t) + QLatin1Char(';');
            for (int o = 1; o <= 8; ++o)
                r += QString::number(datiInterpolati[o][t - 1]) + QLatin1Char(';');
            righe << r;
        }
        scriviDump(logFolder, QStringLiteral("grafico_average"), QStringLiteral(".grf"), righe);
    }
    traccia(kErrorLog, QStringLiteral("Fine elaborazione dati"));
    return true;
}

void TconnectScheda::dumpMultipiastre(int n, int campioni)
{
    // One new folder per processing: the raw blocks, the zeros, the delays and the
    // converted values.
    int k = 1;
    while (QFileInfo::exists(logFolder + QStringLiteral("/Prova_") + QString::number(k)))
        ++k;
    const QString cartella = logFolder + QStringLiteral("/Prova_") + QString::number(k);
    // As for the other dumps: one that cannot be written is skipped and logged, never raised
    // to the plate test.
    if (!QDir().mkpath(cartella)) {
        log(kErrorLog, QStringLiteral("Scrittura non riuscita: ") + cartella);
        return;
    }
    const auto scrivi = [&](const QString& nome, const QStringList& righe) {
        QFile f(cartella + QLatin1Char('/') + nome);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            log(kErrorLog, QStringLiteral("Scrittura non riuscita: ") + f.fileName());
            return;
        }
        for (const QString& r : righe)
            f.write((r + QStringLiteral("\r\n")).toLatin1());
    };
    // Each channel's own block as the board sent it (the acquisition clears every block
    // first), also a brake block whose plate's weight channel delivered nothing: the
    // conversion takes such a plate as zeros, the dump shows what arrived.
    for (int r = 1; r <= 2 * n; ++r) {
        QStringList righe;
        for (int w = 1; w <= campioni; ++w)
            righe << QString::number(datiAcquisiti[r][w]);
        scrivi(QStringLiteral("dati_canali_") + QString::number(r) + QStringLiteral(".txt"), righe);
    }
    QStringList zeriR, delayR, valori;
    for (int r = 1; r <= 2 * n; ++r) {
        zeriR << QString::number(zeriCorretti[r]);
        delayR << QString::number(delays[r]);
    }
    for (int w = 1; w <= campioni; ++w) {
        QString riga;
        for (int r = 1; r <= 2 * n; ++r)
            riga += QLatin1Char(';') + QString::number(interoTesto(valoriFrenataMultivuvived[r][w]));
        valori << riga;
    }
    scrivi(QStringLiteral("valorizero.txt"), zeriR);
    scrivi(QStringLiteral("valoridelay.txt"), delayR);
    scriviDump(cartella, QStringLiteral("valoriRilevati_"), QStringLiteral(".txt"), valori);
}

bool TconnectScheda::elaborazione_dati_multipiastre()
{
    const auto traccia = [this](const QString& file, const QString& t) {
        if (logFlag)
            log(file, t);
    };
    constexpr int kLunghezzaMultipiastre = 785;
    traccia(kErrorLog, QStringLiteral("Inizio elaborazione dati"));
    const int campioni = std::clamp(numeroCampioni, 0, 1199);
    for (int r = 1; r <= 40; ++r)
        for (int k = 1; k <= campioni; ++k)
            valoriFrenataMultivuvived[r][k] = 0;
    // Every position the smoothing reads, whatever the block length.
    const int cancella = std::max(campioni, kLunghezzaMultipiastre);
    for (int o = 0; o <= 40; ++o)
        for (int i = 0; i < cancella; ++i) {
            datiInterpolati[o][i] = 0;
            datiInterpolatiTemp[o][i] = 0;
        }
    traccia(kUtilityLog, QStringLiteral("Fine acquisizione dati --> elaborazione dati"));
    for (int k = 1; k <= 40; ++k)
        traccia(kUtilityLog, QStringLiteral("DELAY[") + QString::number(k) + QStringLiteral("] = ") + QString::number(delays[k]));
    const int n = std::clamp(numpiastre, 0, 20);
    for (int p = 1; p <= n; ++p) {
        const int r = 2 * p - 1;
        const bool ok = delays[r] > 0;
        for (int w = 1; w <= campioni; ++w) {
            const int grezzoPeso = ok ? datiAcquisiti[r][w] : 0;
            const int grezzoFreno = ok ? datiAcquisiti[r + 1][w] : 0;
            double peso = conversioneADC_Chili(grezzoPeso, zeriCorretti[r], QStringLiteral("PESO")) * kG;
            const double prima = w > 1 ? valoriFrenataMultivuvived[r][w - 1] : 0.0;
            if (w >= 3 && peso > 30000 && peso - prima > 2 * prima)
                peso = valoriFrenataMultivuvived[r][w - 1];
            valoriFrenataMultivuvived[r][w] = peso;
            valoriFrenataMultivuvived[r + 1][w] = conversioneADC_Chili(grezzoFreno, zeriCorretti[r + 1], QStringLiteral("FORZA")) * kG;
        }
    }
    if (logFlag)
        dumpMultipiastre(n, campioni);
    for (int r = 1; r <= 2 * n; ++r)
        for (int w = 1; w <= campioni && w - 1 < kPosizioniInterpolate; ++w)
            datiInterpolati[r][w - 1] = arrotonda(valoriFrenataMultivuvived[r][w]);
    numElementiGrafico = kLunghezzaMultipiastre;
    liscia(2 * n);
    traccia(kErrorLog, QStringLiteral("Fine elaborazione dati"));
    return true;
}

// ---- plate-test set-up, static weight, vehicle leave ----

bool TconnectScheda::impostaProvaPiastre(const QString& tipoveicolo, quint8 /*ruoteperasse*/, quint8 numeroruote,
                                         bool monoasse, bool anteriore, bool latoperlato, int numTotPiastre,
                                         const QString& /*categoriaint*/, bool /*asseruotasingolaanteriore*/,
                                         const QString& TIPOIMPIANTO, int offset_piastre)
{
    const auto imposta = [this](int da, int a, bool on) {
        for (int c = std::max(da, 1); c <= std::min(a, 40); ++c)
            canali[c] = on;
    };
    const bool autoV = tipoveicolo == QLatin1String("AUTO");
    const bool moto = tipoveicolo == QLatin1String("MOTO");
    const bool camion = TIPOIMPIANTO == QLatin1String("AUTOCARRO");
    // The multi-plate acquisition and processing work on the bench's plate count.
    numpiastre = numTotPiastre;
    imposta(1, 8, true);
    maxCanali = 8;
    if (numTotPiastre == 6) {
        imposta(9, 12, true);
    } else if (numTotPiastre >= 10) {
        imposta(9, 2 * numTotPiastre, true);
        maxCanali = 2 * numTotPiastre;
    }
    if (moto) {
        switch (numeroruote) {
        case 2:
            maxCanali = 4;
            break;
        case 3:
            imposta(1, 4, false);
            if (numTotPiastre == 4) {
                imposta(5, 8, true);
                maxCanali = 2;
            } else {
                imposta(5, 10, true);
                imposta(11, 12, false);
                maxCanali = 6;
            }
            break;
        case 4:
            if (latoperlato) {
                maxCanali = 4;
            } else {
                imposta(1, 8, true);
                if (numTotPiastre == 6)
                    imposta(9, 12, true);
                maxCanali = 8;
            }
            break;
        default:
            break;
        }
    }
    if (monoasse) {
        if ((autoV && !camion) || moto) {
            imposta(1, 4, anteriore);
            imposta(5, 8, !anteriore);
            if (numTotPiastre == 6) {
                imposta(9, 10, anteriore);
                imposta(11, 12, !anteriore);
            }
        } else if ((autoV || tipoveicolo == QLatin1String("AUTOCARRO")) && camion && numTotPiastre < 10) {
            if (anteriore) {
                imposta(1, 8, true);
                imposta(9, 12, false);
                maxCanali = 8;
            } else {
                imposta(1, 4, false);
                imposta(5, 8, true);
                imposta(9, 12, false);
                maxCanali = 4;
            }
        } else if (camion && numTotPiastre >= 10) {
            if (logFlag)
                log(kUtilityLog, QStringLiteral("Offset canale: ") + QString::number(offset_piastre));
            imposta(1, 2 * numTotPiastre, false);
            const int da = 4 * (offset_piastre - 1) + 1;
            imposta(da, da + 7, true);
            if (logFlag)
                for (int c = 1; c <= std::min(2 * numTotPiastre, 40); ++c)
                    if (canali[c])
                        log(kUtilityLog, QStringLiteral("Canale ") + QString::number(c) + QStringLiteral(" Attivo"));
            maxCanali = 8;
        }
        if (autoV && !camion)
            maxCanali = 4;
        else if (moto)
            maxCanali = (numeroruote / 2) * 2;
    }
    return false;
}

double TconnectScheda::calcoloPesoStaticoTotale(const QString& /*indirizzo*/, int numPiastre, bool monoasse,
                                                bool monoasseAnteriore)
{
    auto& clk = platform::clock();
    const auto traccia = [this](const QString& t) {
        if (logFlag)
            log(kErrorLog, t);
    };
    lineaMuta = false;
    pesoIncompleto = false;
    for (int p = 1; p <= numPiastre && p <= 20; ++p)
        traccia(QStringLiteral("Vuvived ") + QString::number(p)
                + (PiastreInFunzione.contains(p) ? QStringLiteral(" attiva") : QStringLiteral(" non attiva")));
    // A read that fails adds 0 kg, and pesoIncompleto says that this weighing's total is
    // short of that plate's load, so that it is not taken for the vehicle's: a board that
    // answers only with damaged frames reads no more than one that sends nothing. When the
    // board sent nothing, lineaMuta says so too (the first such channel logged).
    const auto chili = [&](int c) {
        clk.wait(0);
        double v = 0, grezzi = 0;
        if (chiliPiastra(c, v, grezzi))
            return v;
        pesoIncompleto = true;
        if (!lineaMuta && senzaRisposta())
            segnalaLineaMuta(kErrorLog, QString::number(canaliINDIRIZZO[c]), QString::number(canaliHARDWARE[c]));
        return 0.0;
    };
    const auto somma = [&](const std::array<int, 3>& gruppo, int piastraTerza, int g) {
        if (g == 3 && !PiastreInFunzione.contains(piastraTerza))
            return 0.0;
        double kg = 0;
        for (int i = 0; i < g; ++i)
            kg += chili(gruppo[static_cast<std::size_t>(i)]);
        return kg;
    };
    const int g = numPiastre == 2 ? 1 : numPiastre == 4 ? 2 : numPiastre == 6 ? 3 : 0;
    if (g == 0) {
        // Benches without the front and rear groups: every plate in use.
        double kg = 0;
        for (int p = 1; p <= std::min(numPiastre, 20); ++p)
            if (PiastreInFunzione.contains(p))
                kg += chili(2 * p - 1);
        return kg;
    }
    double totale = 0;
    if (!monoasse || monoasseAnteriore)
        totale += somma({1, 3, 9}, 5, g);
    if (!monoasse || !monoasseAnteriore)
        totale += somma({5, 7, 11}, 6, g);
    return totale;
}

// The leave threshold (100 kg) and the limit (240 s) are fixed: the AttesaPeso key of
// Tarvisk.ini governs none of the rules, so the wait does not read it. A plate whose read
// gets no answer counts as loaded and the wait goes on to its limit, also on a board that
// stays silent; when the limit comes with a board silent in the last pass, lineaMuta says so.
bool TconnectScheda::veicoloScesoPiastre(const QString& /*indirizzo*/, int numPiastre, int numPiastreAttive)
{
    auto& clk = platform::clock();
    const qint64 inizio = clk.nowMs();
    const auto traccia = [this](const QString& t) {
        if (logFlag)
            log(kErrorLog, t);
    };
    lineaMuta = false;
    for (int i = 1; i <= numPiastre && i <= 20; ++i)
        if (PiastreInFunzione.contains(i))
            traccia(QStringLiteral("Attesa discesa dalle piattaforme: VuvivedAttiva: ") + QString::number(i));
    TCADENZA cadenza(kPeriodoPassoMs);
    for (;;) {
        cadenza.ciclo([this] { return stopFlag; });
        int libere = 0;
        int canaleMuto = 0;   // the first plate channel of this pass whose board sent nothing
        for (int k = 1; k <= numPiastre && k <= 20; ++k) {
            clk.wait(0);
            if (PiastreInFunzione.contains(k)) {
                const int c = 2 * k - 1;
                double kg = 100, grezzi = 0;
                const QString addr = QString::number(canaliINDIRIZZO[c]);
                const QString hw = QString::number(canaliHARDWARE[c]);
                if (chiliPiastra(c, kg, grezzi)) {
                    if (logFlag)
                        traccia(QStringLiteral("Attesa discesa dalle piattaforme: Vuvived: ") + addr + QStringLiteral(" - Canale: ")
                                + hw + QStringLiteral(" - Valore:") + num(grezzi) + QStringLiteral(" - k:") + QString::number(libere));
                } else {
                    if (canaleMuto == 0 && senzaRisposta())
                        canaleMuto = c;
                    kg = 100;   // a plate that does not answer counts as loaded
                }
                if (kg < 100)
                    ++libere;
                if (logFlag)
                    traccia(QStringLiteral("Attesa discesa dalle piattaforme: Vuvived: ") + addr + QStringLiteral(" - Canale: ") + hw
                            + QStringLiteral(" - ValoreConvertito:") + num(kg) + QStringLiteral(" - k:") + QString::number(libere));
            }
            DOCHANGE();
            if (libere >= numPiastreAttive)
                break;
        }
        clk.wait(0);
        if (stopFlag || libere >= numPiastreAttive)
            break;
        if (clk.nowMs() - inizio > 240000) {
            if (canaleMuto > 0)
                segnalaLineaMuta(kErrorLog, QString::number(canaliINDIRIZZO[canaleMuto]),
                                 QString::number(canaliHARDWARE[canaleMuto]));
            break;
        }
    }
    return true;
}
