/*
 * Plays the board side of the serial protocol. Received bytes pass through receive(), which
 * rebuilds request frames and checks their XOR; dispatch() finds the addressed board, handle()
 * changes or reads its state and returns reply data, and reply() frames that data and schedules
 * it. Analogue counts are computed from the scenario at a given clock time, and output bytes are
 * kept with their times, so a sample block can be worked out after its recording period has
 * passed. M and N blocks need an earlier synchronisation with S, K blocks a side start with s. The
 * slip stream runs on the line's scheduler and sends its frames through sendNow().
 */
#include "benchsim/controllerboard.h"

#include "platform/clock.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace benchsim {

namespace {

constexpr quint8 kDle = 0x10;
constexpr quint8 kStx = 0x02;
constexpr quint8 kEtx = 0x03;
constexpr int kBroadcast = 255;

qint64 now()
{
    return platform::clock().nowMs();
}

// Only the low 16 bits go out, high byte first, so a negative int passed through word() travels in
// two's complement: -1 becomes FF FF.
void put16(QByteArray& out, quint32 v)
{
    out.append(char((v >> 8) & 0xFF));
    out.append(char(v & 0xFF));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, v >> 16);
    put16(out, v & 0xFFFF);
}

QByteArray word(int v)
{
    QByteArray out;
    put16(out, static_cast<quint32>(v));
    return out;
}

// The starting value lets a request's checksum take in the address and letter, which receive()
// keeps outside the body. Replies start from 0.
quint8 xorOfBytes(const QByteArray& bytes, quint8 x = 0)
{
    for (const char c : bytes)
        x ^= static_cast<quint8>(c);
    return x;
}

void stuff(QByteArray& out, quint8 b)
{
    out.append(char(b));
    if (b == kDle)
        out.append(char(kDle));
}

// Tenths of hertz of a roll of `holes` holes and `diameter` mm turning at `kmh`.
quint16 frequency(double kmh, int holes, double diameter)
{
    // A roll at rest or without a diameter gives 0, which also avoids a division by zero. At 5
    // km/h, 4 holes and 200 mm: 1.389 m/s over 0.628 m is 2.21 turns/s, 8.84 Hz, sent as 88.
    // Values too large for the word stay at 65535 instead of wrapping.
    if (kmh <= 0 || diameter <= 0)
        return 0;
    const double hz = kmh / 3.6 / (std::numbers::pi * diameter / 1000.0) * holes;
    return static_cast<quint16>(std::clamp<long long>(std::llround(hz * 10.0), 0, 65535));
}

QString blockKey(char letter, int input)
{
    return QString(QLatin1Char(letter)) + QString::number(input);
}

} // namespace

// ---- faults ----

bool BoardFault::parse(const QString& text, BoardFault& out)
{
    // The fault is built in a local copy, so the caller's `out` stays untouched when the text is
    // refused.
    BoardFault f;
    QString descrizione = text.trimmed();
    const int star = descrizione.indexOf(QLatin1Char('*'));
    if (star >= 0) {
        bool ok = false;
        f.times = descrizione.mid(star + 1).toInt(&ok);
        // A count below 1 is refused, so -1 (no limit) can only come from leaving out the "*".
        if (!ok || f.times < 1)
            return false;
        descrizione.truncate(star);
    }
    const int colon = descrizione.indexOf(QLatin1Char(':'));
    const QString mode = colon < 0 ? descrizione : descrizione.left(colon);
    const QString arg = colon < 0 ? QString() : descrizione.mid(colon + 1);
    bool ok = true;
    if (mode == QLatin1String("silent")) {
        f.silent = true;
        if (colon >= 0) {
            // Without a colon fromMs keeps its -1 and the silence holds from the start;
            // "silent:500" begins it at clock time 500.
            f.fromMs = arg.toLongLong(&ok);
            ok = ok && f.fromMs >= 0;
        }
    } else if (mode == QLatin1String("checksum")) {
        f.badChecksum = true;
    } else if (mode == QLatin1String("delay")) {
        f.replyDelayMs = arg.toInt(&ok);
    } else if (mode == QLatin1String("esito")) {
        f.esito = arg.toInt(&ok);
    } else if (mode == QLatin1String("short")) {
        f.truncateTo = arg.toInt(&ok);
    } else if (mode == QLatin1String("split")) {
        for (const QString& n : arg.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            f.splitAt << n.toInt(&ok);
            if (!ok)
                break;
        }
        // Empty parts are skipped above, so "split:" yields no offset at all and is refused here.
        ok = ok && !f.splitAt.isEmpty();
    } else {
        ok = false;
    }
    if (!ok)
        return false;
    out = f;
    return true;
}

// ---- configuration ----

double Cella::kgPerCount() const
{
    // The converter's millivolts per count over the set's millivolts per kilogram.
    return 5000.0 / numeroBit * portata / (guadagno * tensione * sensibilita) * numero * fattore * moltiplicatore;
}

ControllerBoardConfig ControllerBoardConfig::roller(int address)
{
    // A car roller bench's factory cells: 4096 counts for 5000 mV, amplifier 432, 5 V
    // supply, 1.49 mV/V; four 1000 kg weight cells, one 300 kg brake cell with the brake
    // arm's multiplier 4.4.
    Cella peso;
    Cella freno;
    freno.portata = 300;
    freno.numero = 1;
    freno.moltiplicatore = 4.4;
    ControllerBoardConfig c;
    c.address = address;
    // With these cells one count is about 1.517 kg on a weight input (5000 / 4096 * 1000 / 3218.4
    // * 4) and about 0.501 kg on a brake input (300 kg, one cell, lever 4.4).
    c.setCelle(peso, freno);
    return c;
}

// Replaces the scale of inputs 1 and 2 in both groups but carries over each input's present zero,
// 0 if the input did not exist. Other inputs stay as they are.
void ControllerBoardConfig::setCelle(const Cella& peso, const Cella& freno)
{
    gruppoA.insert(1, BoardInput::cella(quantity::pesoSX, peso, gruppoA.value(1).zero));
    gruppoA.insert(2, BoardInput::cella(quantity::pesoDX, peso, gruppoA.value(2).zero));
    gruppoB.insert(1, BoardInput::cella(quantity::frenoSX, freno, gruppoB.value(1).zero));
    gruppoB.insert(2, BoardInput::cella(quantity::frenoDX, freno, gruppoB.value(2).zero));
}

// ---- one board ----

ControllerBoard::ControllerBoard(ControllerBoardLine& line, ControllerBoardConfig config)
    : m_line(line), m_config(std::move(config))
{
}

void ControllerBoard::setFault(char letter, BoardFault fault)
{
    m_faults.insert(letter, std::move(fault));
}

// Uses up one application of the fault on each successful call, so it must be called once per
// request. A letter's own fault hides the one under letter 0 even while its start time has not
// come.
const BoardFault* ControllerBoard::takeFault(char letter)
{
    auto it = m_faults.find(letter);
    if (it == m_faults.end())
        it = m_faults.find(char(0));
    if (it == m_faults.end())
        return nullptr;
    // Before its start time a fault neither applies nor loses one of its times.
    if (it->fromMs >= 0 && now() < it->fromMs)
        return nullptr;
    // The copy outlives the erase below; the returned pointer holds the same fault until the next
    // successful call overwrites it. With times 2 the first call leaves 1 and the second removes
    // the entry, while -1 is never counted down.
    m_takenFault = *it;
    if (it->times > 0 && --it->times == 0)
        m_faults.erase(it);
    return &m_takenFault;
}

std::optional<int> ControllerBoard::trigger(int input) const
{
    const auto it = m_trigger.constFind(input);
    if (it == m_trigger.constEnd())
        return std::nullopt;
    return *it;
}

void ControllerBoard::setBlock(char letter, int input, SampleBlock block)
{
    // A preset stays in force: block() looks it up without removing it, so repeated requests for
    // this letter and input return the same block until another one replaces it.
    m_presetBlocks.insert(blockKey(letter, input), std::move(block));
}

// Works for past times too, which block() relies on for its trigger search and samples. An input
// missing from the group reads 0, and any group other than 'B' means the weight group.
quint16 ControllerBoard::conteggio(char gruppo, int input, qint64 clockMs) const
{
    const QMap<int, BoardInput>& inputs = gruppo == 'B' ? m_config.gruppoB : m_config.gruppoA;
    const auto it = inputs.constFind(input);
    if (it == inputs.constEnd())
        return 0;
    double kg = it->quantity.isEmpty() ? 0.0 : m_line.scenario().valueAtClock(it->quantity, clockMs);
    // Only the weight group feels the panel. A panel curve in the scenario takes the place of the
    // configured sine.
    if (gruppo != 'B' && pannelloInMoto(input, clockMs)) {
        const QString& curva = input == 1 ? quantity::pannelloSX : quantity::pannelloDX;
        const Scenario& sc = m_line.scenario();
        kg += sc.has(curva) ? sc.valueAtClock(curva, clockMs)
                            : m_config.ampiezzaPannelloKg
                                  * std::sin(2.0 * std::numbers::pi * m_config.frequenzaPannelloHz * double(clockMs) / 1000.0);
    }
    const double counts = it->kgPerCount > 0 ? kg / it->kgPerCount : 0.0;
    // 300 kg at 1.517 kg per count is 198 counts; with a zero of 20 the reading is 218. The range
    // is that of a signed word, so -5 goes out as 65531 and block() casts it back before comparing
    // it with a threshold.
    const long long v = std::clamp<long long>(it->zero + std::llround(counts), -32768, 32767);
    return static_cast<quint16>(v);
}

quint8 ControllerBoard::byteIngressi() const
{
    const Scenario& s = m_line.scenario();
    // A configured quantity supplies the whole byte, rounded and cut to 8 bits, and the presence
    // quantities are then ignored.
    if (!m_config.ingressi.isEmpty())
        return static_cast<quint8>(std::lround(s.value(m_config.ingressi)) & 0xFF);
    quint8 b = 0;
    if (s.value(quantity::presenzaDX) > 0.5)
        b |= 1;
    if (s.value(quantity::presenzaSX) > 0.5)
        b |= 2;
    return b;
}

std::array<quint16, 4> ControllerBoard::frequenze() const
{
    // The sensors count holes whichever way the roller turns.
    return {frequency(std::abs(velocitaRullino(2)), m_config.foriRullini, m_config.diametroRullini),
            frequency(std::abs(velocitaRullino(1)), m_config.foriRullini, m_config.diametroRullini),
            frequency(std::abs(velocitaRullo(2)), m_config.foriRulli, m_config.diametroRulli),
            frequency(std::abs(velocitaRullo(1)), m_config.foriRulli, m_config.diametroRulli)};
}

// ---- outputs: motors, electric brake, panels ----

quint8 ControllerBoard::usciteAt(qint64 clockMs) const
{
    // Searches from the newest entry, so of two bytes taken in the same millisecond the later one
    // counts. Before the first output byte everything is off.
    for (auto it = m_storiaUscite.crbegin(); it != m_storiaUscite.crend(); ++it)
        if (it->atMs <= clockMs)
            return it->byte;
    return 0;
}

bool ControllerBoard::pannelloInMoto(int input, qint64 clockMs) const
{
    if (!m_config.pannelliSospensione || (input != 1 && input != 2))
        return false;
    // Both the run bit and the side's selection bit are needed: 80 (64 + 16) runs the left panel,
    // 96 the right one, 16 alone neither.
    const auto inMoto = [input](quint8 b) { return (b & 64) != 0 && (b & (input == 1 ? 16 : 32)) != 0; };
    if (inMoto(usciteAt(clockMs)))
        return true;
    if (m_config.rallentamentoPannelloMs <= 0)
        return false;
    // Running down: the side's last run ended less than the run-down time ago.
    std::optional<qint64> arresto;
    bool prima = false;
    // Replays the history up to clockMs and keeps the last change from running to stopped. Entries
    // are in time order, so the loop can end at the first later one. With a run-down of 2000 ms
    // and a stop at 5000, the panel still moves at 6999 and no longer at 7000.
    for (const UsciteEvento& e : m_storiaUscite) {
        if (e.atMs > clockMs)
            break;
        const bool ora = inMoto(e.byte);
        if (prima && !ora)
            arresto = e.atMs;
        prima = ora;
    }
    return arresto && clockMs - *arresto < m_config.rallentamentoPannelloMs;
}

namespace {

// Motor bits of a side: forward, backward.
constexpr quint8 kAvanti[2] = {1, 4};
constexpr quint8 kIndietro[2] = {2, 8};
constexpr quint8 kDoppiaVelocita = 16;
constexpr quint8 kFrenoRilasciato = 32;

} // namespace

// The speed changes in a straight line at a fixed rate, so the ramp lasts in proportion to the
// change. With 5 km/h and 1000 ms, a reversal from 5 to -5 takes 2000 ms and stands at 2.5 after
// 500 ms.
double ControllerBoard::velocitaMotore(int lato, qint64 t) const
{
    const Rullo& r = m_rulli[static_cast<std::size_t>(lato - 1)];
    if (m_config.velocitaRulliKmh <= 0 || r.verso == r.da)
        return r.verso;
    const double rampa = m_config.avviamentoMs * std::abs(r.verso - r.da) / m_config.velocitaRulliKmh;
    if (rampa <= 0 || double(t - r.dalMs) >= rampa)
        return r.verso;
    return r.da + (r.verso - r.da) * double(t - r.dalMs) / rampa;
}

// Takes an output byte at time t. The previous byte must stay in m_uscite until the end, because
// new motor starts are found by comparing the two.
void ControllerBoard::impostaUscite(quint8 byte, qint64 t)
{
    const quint8 prima = m_uscite;
    if (m_config.frenoElettrico) {
        const bool rilasciato = (byte & kFrenoRilasciato) != 0;
        // Only the first byte with the release bit sets the time; repeating the bit does not
        // restart the waiting period.
        if (rilasciato && !m_frenoRilasciatoMs)
            m_frenoRilasciatoMs = t;
        if (!rilasciato)
            m_frenoRilasciatoMs.reset();
        const quint8 motoriNuovi = byte & ~prima & (kAvanti[0] | kIndietro[0] | kAvanti[1] | kIndietro[1]);
        // The release time has a value here whenever the brake is released, since it was set just
        // above. By default, releasing and starting in one byte (33) counts as a start against the
        // brake, while 32 followed by 33 at least 1000 ms later does not. Several motors started
        // by one byte count once.
        if (motoriNuovi && (!rilasciato || t - *m_frenoRilasciatoMs < m_config.ritardoFrenoMs))
            ++m_avviiControFreno;
    }
    for (int lato = 1; lato <= 2; ++lato) {
        const auto i = static_cast<std::size_t>(lato - 1);
        double verso = 0;
        const bool avanti = (byte & kAvanti[i]) != 0;
        const bool indietro = (byte & kIndietro[i]) != 0;
        const bool frenato = m_config.frenoElettrico && (byte & kFrenoRilasciato) == 0;
        // Both directions at once, or a held brake, give a target speed of 0.
        if (avanti != indietro && !frenato) {
            // On a suspension board this bit selects the left panel, so it must not double the
            // speed. Elsewhere 17 means 10 km/h forward on the left with the default speed.
            const bool doppia = (byte & kDoppiaVelocita) != 0 && !m_config.pannelliSospensione;
            verso = (avanti ? 1.0 : -1.0) * m_config.velocitaRulliKmh * (doppia ? 2.0 : 1.0);
        }
        // A new ramp begins only when the target changes, so repeating a byte does not disturb a
        // running one. It starts from the speed reached by now, computed from the old ramp before
        // the assignment: a stop halfway through a start runs down from 2.5 km/h, not from 5.
        if (verso != m_rulli[i].verso)
            m_rulli[i] = {t, velocitaMotore(lato, t), verso};
    }
    // A new motor start begins a new run: the stop the board reported for the last one no
    // longer answers the reading requests.
    constexpr quint8 kMotoriTutti = kAvanti[0] | kIndietro[0] | kAvanti[1] | kIndietro[1];
    // Only the step from no motor to at least one clears the stop; adding the second motor while
    // the first runs leaves it.
    if ((prima & kMotoriTutti) == 0 && (byte & kMotoriTutti) != 0)
        m_stop = false;
    m_uscite = byte;
    m_storiaUscite.append({t, byte});
}

double ControllerBoard::velocitaMotoreOra(int lato) const
{
    return velocitaMotore(lato, now());
}

// A roller speed curve in the scenario wins over the motors, so the reading can differ from
// velocitaMotoreOra().
double ControllerBoard::velocitaRullo(int lato) const
{
    const Scenario& s = m_line.scenario();
    const QString& q = lato == 1 ? quantity::velRulloSX : quantity::velRulloDX;
    return s.has(q) ? s.value(q) : velocitaMotore(lato, now());
}

double ControllerBoard::velocitaRullino(int lato) const
{
    const Scenario& s = m_line.scenario();
    const QString& q = lato == 1 ? quantity::velRullinoSX : quantity::velRullinoDX;
    if (s.has(q))
        return s.value(q);
    const double slip = s.value(lato == 1 ? quantity::slittamentoSX : quantity::slittamentoDX);
    // Without a curve of its own the sensing roll follows the roller less the slip: 5 km/h with 20
    // % slip gives 4. It never goes below 0, even for a slip above 100.
    return std::max(0.0, std::abs(velocitaRullo(lato)) * (1.0 - slip / 100.0));
}

QByteArray ControllerBoard::record() const
{
    // Both counts are taken at the same instant, so left and right belong together. The record is
    // 14 bytes long: kind, two counts, inputs byte and four frequencies.
    const qint64 t = now();
    QByteArray out;
    out.append(m_gruppo == 'B' ? 'F' : 'P');
    put16(out, conteggio(m_gruppo, 1, t));
    put16(out, conteggio(m_gruppo, 2, t));
    out.append(char(byteIngressi()));
    for (const quint16 f : frequenze())
        put16(out, f);
    return out;
}

// Returns the recorded samples, or eight zero bytes while there is nothing complete to send, so
// the workstation can poll with the same request.
QByteArray ControllerBoard::block(char letter, int input) const
{
    QByteArray out;
    const auto preset = m_presetBlocks.constFind(blockKey(letter, input));
    if (preset != m_presetBlocks.constEnd()) {
        put32(out, static_cast<quint32>(preset->delay));
        put32(out, static_cast<quint32>(preset->fine));
        for (const quint16 v : preset->campioni)
            put16(out, v);
        return out;
    }

    const int n = letter == 'M' ? m_config.campioniM : letter == 'N' ? m_config.campioniN : m_config.campioniK;
    // M and N record from the synchronisation, K from the start of its side (s).
    std::optional<qint64> sync = m_syncMs;
    // The side start replaces the synchronisation entirely: K has no data until s was received for
    // that side, even if S was.
    if (letter == 'K')
        sync = m_latoStartMs.contains(input) ? std::optional<qint64>(m_latoStartMs.value(input)) : std::nullopt;
    const qint64 t = now();
    const auto nothingYet = [&] {
        put32(out, 0);
        put32(out, 0);
        return out;
    };
    if (!sync)
        return nothingYet();

    // Recording starts at the input's trigger (or at once) and lasts n sample periods.
    qint64 start = *sync;
    // The input's own trigger comes first, then the one mapped in triggerDa, then the odd input of
    // the same plate. The source input only decides when recording starts; the samples below still
    // come from the requested input.
    int sorgente = input;
    auto threshold = trigger(input);
    if (!threshold && m_config.triggerDa.contains(input) && trigger(m_config.triggerDa.value(input))) {
        sorgente = m_config.triggerDa.value(input);
        threshold = trigger(sorgente);
    } else if (!threshold && m_config.triggerPerPiastra && input % 2 == 0 && trigger(input - 1)) {
        sorgente = input - 1;
        threshold = trigger(sorgente);
    }
    if (threshold) {
        bool crossed = false;
        const bool perM = letter == 'M';
        qint64 from = *sync;
        // M polls go on after the last millisecond found below the threshold. A mark older than
        // the synchronisation is ignored. N and K search again from their own start, since the
        // mark is kept per input and not per letter.
        if (perM && m_triggerScan.contains(input) && m_triggerScan.value(input) >= *sync)
            from = m_triggerScan.value(input) + 1;
        for (qint64 ms = from; ms <= t; ++ms) {
            // The signed cast matters: a count of -5 is held as 65531 and would otherwise pass any
            // threshold.
            if (static_cast<qint16>(conteggio('A', sorgente, ms)) >= *threshold) {
                start = ms;
                crossed = true;
                break;
            }
        }
        if (!crossed) {
            if (perM)
                m_triggerScan.insert(input, t);
            return nothingYet();
        }
    }
    // The delay is at least 1 because a delay of 0 tells the workstation that nothing is recorded
    // yet.
    const qint64 delay = std::max<qint64>(1, start - *sync);
    // For 798 samples at 5 ms and a delay of 1, the end is 3991, and the block becomes available
    // 3991 ms after the synchronisation.
    const qint64 fine = delay + std::llround(n * m_config.periodoCampioniMs);
    if (t - *sync < fine)
        return nothingYet();
    put32(out, static_cast<quint32>(delay));
    put32(out, static_cast<quint32>(fine));
    for (int i = 0; i < n; ++i)
        put16(out, conteggio('A', input, *sync + delay + std::llround(i * m_config.periodoCampioniMs)));
    return out;
}

bool ControllerBoard::slipReached() const
{
    const auto slipping = [&](int lato) {
        const double vRoller = std::abs(velocitaRullo(lato));
        // Below 1 km/h a side cannot report slip, which also keeps the division away from zero. A
        // roller at 5 and its sensing roll at 4 give 20 %, enough for a limit of 20. One side is
        // sufficient.
        return vRoller > 1.0 && (vRoller - velocitaRullino(lato)) / vRoller * 100.0 >= m_percentuale;
    };
    return slipping(1) || slipping(2);
}

void ControllerBoard::streamTick()
{
    if (!m_streaming)
        return;
    if (slipReached()) {
        // The stream ends with a single STOP frame and no further tick; m_stop then makes X answer
        // STOP as well.
        m_streaming = false;
        m_stop = true;
        m_line.sendNow(QByteArrayLiteral("STOP"));
        return;
    }
    m_line.sendNow(record());
    // Each tick schedules the next and carries the generation it belongs to. A new slip request
    // raises the number, so a tick left over from the old stream does nothing and two streams
    // never run side by side.
    const quint64 generation = m_streamGeneration;
    m_line.scheduler().after(m_config.periodoStreamMs, [this, generation] {
        if (generation == m_streamGeneration)
            streamTick();
    });
}

std::optional<QByteArray> ControllerBoard::handle(char letter, const QByteArray& data, bool broadcast, const BoardFault* fault)
{
    // A fault's outcome changes only the word sent back: an O or T reported as failed has still
    // taken effect on the board.
    const auto outcome = [&] { return word(fault && fault->esito ? *fault->esito : 0); };
    // Missing data bytes read as 0, so a request that is too short still gets an answer.
    const auto byteAt = [&](int i) { return i < data.size() ? static_cast<quint8>(data[i]) : quint8(0); };
    const qint64 t = now();
    QByteArray reply;

    switch (letter) {
    case 'V':
        reply = m_config.versione.toLatin1();
        break;
    case 'v':
        reply = m_config.velo.toLatin1();
        break;
    case 'J':
        reply = m_config.statoInverter.toLatin1();
        break;
    case 'R':
        reply = word(conteggio(m_gruppo, byteAt(0), t));
        break;
    case 'P':
        reply = word(static_cast<int>(std::clamp<long long>(std::llround(m_line.scenario().value(quantity::potenziometro)), 0, 65535)));
        break;
    case 'C':
        if (data == "A" || data == "B")
            m_gruppo = data[0];
        reply = outcome();
        break;
    case 'O':
        impostaUscite(byteAt(0), t);
        reply = outcome();
        break;
    case 'T':
        // The threshold is a signed word, high byte first: FF 9C means -100.
        m_trigger.insert(byteAt(0), static_cast<qint16>((byteAt(1) << 8) | byteAt(2)));
        // The new threshold may already have been crossed at a time searched with the old one, so
        // the next M poll for this input starts again from the synchronisation.
        m_triggerScan.remove(byteAt(0));
        reply = outcome();
        break;
    case 'A':
        reply = outcome();
        // Requests are matched against this address one at a time, so the new one holds from the
        // next request. The present reply still goes out, because dispatch() already has the
        // board.
        m_config.address = byteAt(0);
        break;
    case 'S':
        // The same letter does two jobs: broadcast or without data it sets the zero time of M and
        // N recordings, with data to one board it sets the slip limit and starts the stream.
        // Triggers survive a synchronisation.
        if (broadcast || data.isEmpty()) {
            m_syncMs = t;
            m_triggerScan.clear();
            reply = outcome();
            break;
        } else {
            static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
            const auto m = digits.match(QString::fromLatin1(data));
            // Text without leading digits is answered with 2, unless a fault fixes the outcome;
            // then the request goes on with a limit of 0 so that the fault's word is sent.
            if (!m.hasMatch() && !(fault && fault->esito)) {
                reply = word(2);
                break;
            }
            m_percentuale = m.captured(1).toInt();
            m_stop = false;
            // Raised before the new tick is scheduled, so the lambda below captures the current
            // number and any older tick is left without effect.
            ++m_streamGeneration;
            m_streaming = m_config.streamDopoSlittamento && !broadcast;
            if (m_streaming) {
                const quint64 generation = m_streamGeneration;
                // The first record waits one period, so with the default times the outcome word (5
                // ms) is on the line before it (100 ms).
                m_line.scheduler().after(m_config.periodoStreamMs, [this, generation] {
                    if (generation == m_streamGeneration)
                        streamTick();
                });
            }
            reply = outcome();
        }
        break;
    case 's':
        m_latoStartMs.insert(data == "S" ? 1 : 2, t);
        reply = outcome();
        break;
    case 'Y':
        // The first byte names the counter and the rest is its value: after Y with "A12", L with
        // "A" returns "A12". A counter never set reads "0".
        m_contatori.insert(char(byteAt(0)), data.mid(1));
        reply = outcome();
        break;
    case 'L': {
        const char id = char(byteAt(0));
        reply.append(id);
        reply.append(m_contatori.value(id, QByteArrayLiteral("0")));
        break;
    }
    case 'U': case 'G': case 'F': case 'D': case 'H': case 'f':
        reply = outcome();
        break;
    case 'I':
        reply.append(char(byteIngressi()));
        for (const quint16 f : frequenze())
            put16(reply, f);
        break;
    case 'X':
        reply = m_stop ? QByteArrayLiteral("STOP") : record();
        break;
    case 'M': case 'N': case 'K':
        reply = block(letter, byteAt(0));
        break;
    case 'E':
        for (const int v : m_config.frequenzeE)
            put16(reply, static_cast<quint32>(v));
        break;
    // An unknown letter still gets a reply, a frame with no data and checksum 00: 10 02 00 10 03.
    default:
        break;
    }
    // The request has already taken effect at this point; a broadcast only suppresses the answer.
    if (broadcast)
        return std::nullopt;
    return reply;
}

// ---- the line ----

ControllerBoardLine::ControllerBoardLine(QObject* parent) : SerialDevice(0, parent) {}

ControllerBoardLine::~ControllerBoardLine()
{
    // Pending replies and streams refer to the boards, which go before the scheduler.
    scheduler().cancelAll();
}

ControllerBoard& ControllerBoardLine::addBoard(ControllerBoardConfig config)
{
    // Each board has its own allocation, so the returned reference stays valid when the vector
    // grows.
    m_boards.push_back(std::make_unique<ControllerBoard>(*this, std::move(config)));
    return *m_boards.back();
}

ControllerBoard* ControllerBoardLine::board(int address)
{
    for (auto& b : m_boards)
        if (b->address() == address)
            return b.get();
    return nullptr;
}

int ControllerBoardLine::count(char letter, int address) const
{
    return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(), [&](const ReceivedRequest& r) {
        return r.letter == letter && (address < 0 || r.address == address);
    }));
}

void ControllerBoardLine::receive(const QByteArray& bytes)
{
    // The parser state lives in members, so a frame may arrive in pieces or several frames in one
    // call. A valid request for letter V to address 1 is 10 02 01 56 57 10 03.
    for (const char ch : bytes) {
        const auto c = static_cast<quint8>(ch);
        switch (m_state) {
        case State::Idle:
            if (c == kDle)
                m_state = State::Dle;
            break;
        case State::Dle:
            m_state = c == kStx ? State::Address : State::Idle;
            break;
        case State::Address:
            m_address = c;
            m_state = State::Letter;
            break;
        case State::Letter:
            m_letter = static_cast<char>(c);
            m_body.clear();
            m_state = State::Body;
            break;
        case State::Body:
            if (c == kDle)
                m_state = State::BodyDle;
            else
                m_body.append(char(c));
            break;
        case State::BodyDle:
            if (c == kDle) {
                m_body.append(char(kDle));
                m_state = State::Body;
            } else if (c == kEtx) {
                m_state = State::Idle;
                // The body needs at least the checksum byte, which is taken off its end below.
                if (m_body.isEmpty()) {
                    ++m_damaged;
                    break;
                }
                const quint8 cks = static_cast<quint8>(m_body.back());
                const QByteArray data = m_body.chopped(1);
                if (xorOfBytes(data, m_address ^ static_cast<quint8>(m_letter)) != cks) {
                    ++m_damaged;
                    break;
                }
                dispatch(m_address, m_letter, data);
            } else if (c == kStx) {
                // 10 02 cannot occur inside a body, where a 10 is doubled, so it marks a new frame
                // and the next byte is its address.
                ++m_damaged;   // a new frame cut this one
                m_state = State::Address;
            } else {
                ++m_damaged;
                m_state = State::Idle;
            }
            break;
        }
    }
}

void ControllerBoardLine::dispatch(quint8 address, char letter, const QByteArray& data)
{
    // Logged before the board is looked up, so requests to an address nobody has are recorded too.
    m_requests.append({now(), address, letter, data});
    if (address == kBroadcast) {
        for (auto& b : m_boards)
            b->handle(letter, data, true, nullptr);
        return;
    }
    ControllerBoard* b = board(address);
    if (!b)
        return;
    // The fault is taken before the request is handled: a silent board does not carry the request
    // out either. Broadcasts take no fault and use up none of its times.
    const BoardFault* fault = b->takeFault(letter);
    if (fault && fault->silent)
        return;
    if (auto data2 = b->handle(letter, data, false, fault))
        reply(*b, *data2, fault);
}

QByteArray ControllerBoardLine::frame(const QByteArray& data, bool damageChecksum)
{
    // The XOR covers the data before doubling and is doubled itself when it is 10: data 00 10
    // becomes 10 02 00 10 10 10 10 10 03.
    quint8 cks = xorOfBytes(data);
    if (damageChecksum)
        cks ^= 0xFF;
    QByteArray out;
    out.reserve(2 * data.size() + 8);
    out.append(char(kDle));
    out.append(char(kStx));
    for (const char c : data)
        stuff(out, static_cast<quint8>(c));
    stuff(out, cks);
    out.append(char(kDle));
    out.append(char(kEtx));
    return out;
}

void ControllerBoardLine::reply(const ControllerBoard& board, QByteArray data, const BoardFault* fault)
{
    // Shortened before framing, so the frame stays well formed with a checksum that fits the
    // shorter data.
    if (fault && fault->truncateTo >= 0)
        data.truncate(fault->truncateTo);
    const QByteArray bytes = frame(data, fault && fault->badChecksum);
    const int delay = fault && fault->replyDelayMs >= 0 ? fault->replyDelayMs : board.config().replyDelayMs;

    QList<int> cuts;
    if (fault)
        for (const int at : fault->splitAt)
            if (at > 0 && at < bytes.size())
                cuts << at;
    // Cut offsets count bytes of the finished frame, header and doubled bytes included. Sorting
    // and removing duplicates keeps chunks in order and never empty: 8, 4, 4 on a 12-byte frame
    // gives three chunks of 4.
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    cuts << static_cast<int>(bytes.size());
    const int gap = fault ? fault->chunkGapMs : 0;
    int from = 0;
    for (int i = 0; i < cuts.size(); ++i) {
        const QByteArray chunk = bytes.mid(from, cuts[i] - from);
        from = cuts[i];
        // Chunk i leaves i gaps after the latency. The lambda holds its own copy of the bytes and
        // nothing of the fault, which the next request may overwrite.
        scheduler().after(delay + i * gap, [this, chunk] { send(chunk); });
    }
}

// Streamed frames skip both the board's latency and its faults.
void ControllerBoardLine::sendNow(const QByteArray& data)
{
    send(frame(data));
}

} // namespace benchsim
