/*
 * Carries out the service calibration's work on the boards: continuous readings, zeroings, writing
 * of calibration points and the drift measure. Roller channels 1 and 2 are weight (input group
 * "A") and 3 and 4 are brake (group "B"); platform channels run from 1 to 40 and look up their
 * board address and hardware channel in the TconnectScheda object. That object is shared state: a
 * request leaves the input voltage in it, and the calibration flag is raised in it around the
 * reading of a point. Readers pass each value through a running mean and report "not ready" until
 * the mean exists. Calibration points go from one board reading, through the table's stored
 * points, back to the table.
 */
#include "service/operazionitaratura.h"

#include "service/tabellataratura.h"

#include "provacomune/numerobit.h"
#include "provacomune/traccia.h"

#include "instruments/connectscheda.h"

#include "common/cadenza.h"
#include "common/helpers.h"
#include "platform/clock.h"

#include <cmath>

namespace {

const QString kErrorLog = QStringLiteral("error.log");

// The pauses between board requests pass through here, on the program's clock, so the wait times
// in the sequences below are in milliseconds of that clock.
void attendi(int ms)
{
    platform::clock().wait(ms);
}

// Traces the steps of a sequence, successes included, and only with the bench's debug switch on;
// logSempre writes to the same log whatever the switch says.
void logDebug(const TBANCORULLI& b, const QString& testo)
{
    if (b.debug)
        ScriviLog(b.logFolder, kErrorLog, testo);
}

void logSempre(const TBANCORULLI& b, const QString& testo)
{
    ScriviLog(b.logFolder, kErrorLog, testo);
}

int intero(double v)
{
    // Converting a double outside the range of int is undefined behaviour, so a NaN, an infinity
    // or anything beyond two thousand million becomes 0 before the cast.
    if (!std::isfinite(v) || std::fabs(v) > 2e9)
        return 0;
    // Rounds to the nearest integer instead of truncating; in the default rounding mode a tie goes
    // to the even number, so 2.5 gives 2 and 3.5 gives 4.
    return static_cast<int>(std::nearbyint(v));
}

bool commutaScheda(TconnectScheda& s, const QString& indirizzo, const QString& gruppo)
{
    // Only the exact reply "OK" counts as switched; any other text is a failure.
    return s.commutaCanali(indirizzo, gruppo) == QLatin1String("OK");
}

} // namespace

void cicloLettura(TCADENZA& cadenza, const std::function<bool()>& continua, const std::function<void()>& giro)
{
    // The pump of the application's events that begins each round is the cycle's idle
    // wait on the program clock (a loop reading back to back would pump nothing between
    // its requests but the board's own waits).
    const auto fine = [&] { return !continua(); };
    // The condition is tested before each round and also handed, negated, to the cadence, so a
    // reading stopped during the wait can end there. When the cadence returns false the round is
    // skipped, and no request goes out after the stop.
    while (continua()) {
        if (!cadenza.ciclo(fine))
            break;
        giro();
    }
}

QString TBANCORULLI::indirizzoCanale(int canale) const
{
    // On a truck bench with a board type other than 0 the right-hand channels, 2 (weight) and 4
    // (brake), sit on the second board. With type 0, or without the truck setting, all four
    // channels use the first address.
    if (autocarro && tipoScheda != 0 && (canale == 2 || canale == 4))
        return indirizzo2;
    return indirizzo1;
}

// ---- readings ----

TLETTORERULLI::TLETTORERULLI(TconnectScheda& scheda, QString indirizzo, int canale)
    : m_scheda(scheda), m_indirizzo(std::move(indirizzo)), m_canale(canale)
{
}

bool TLETTORERULLI::commuta()
{
    // The group follows the channel: 1 and 2 need inputs "A", 3 and 4 need "B". Call it before
    // leggi(), which does not switch the inputs itself.
    return commutaScheda(m_scheda, m_indirizzo, m_canale <= 2 ? QStringLiteral("A") : QStringLiteral("B"));
}

TLETTURARULLI TLETTORERULLI::leggi()
{
    // Three outcomes: errore when the board did not give a value, neither flag while the mean is
    // still filling, pronta when the figures can be shown. A caller must not show the numbers of a
    // result that is not pronta.
    TLETTURARULLI r;
    double newton = 0;
    int adc = 0;
    if (!m_scheda.leggiSingoloCanaleRulli(m_indirizzo, m_canale, newton, adc)) {
        r.errore = true;
        return r;
    }
    // The board's value is in newtons and is averaged in kilograms; the newtons shown are computed
    // back from that mean.
    const std::optional<double> media = m_media.aggiungi(newton / kGravita);
    if (!media)
        return r;
    r.pronta = true;
    // Below 6 kg the newtons and the values at the cell are forced to 0: a mean of 5.9 gives 0 N,
    // a mean of 6 is kept. The kilograms take the unclipped mean, because chiliRulliMostrati
    // applies its own display rule.
    double m = *media;
    if (m < 6)
        m = 0;
    r.kg = chiliRulliMostrati(*media);
    r.newton = intero(m * kGravita);
    // The voltage is not averaged: it is what the board object holds after this last reading.
    r.millivolt = intero(m_scheda.tensioneIngresso);
    if (m_canale > 2) {
        const double molt = m_scheda.moltiplicatoreFreno;
        r.cella = true;
        // A multiplier of 0 (parameters never set) would divide by zero and show a
        // meaningless value at the cell: the roller's value stands for it.
        const double cella = molt != 0 ? m / molt : m;
        // The load at the cell is the roller's divided by the brake multiplier: 100 kg at the
        // rollers with a multiplier of 4 is 25 kg at the cell.
        r.cellaKg = intero(cella);
        r.cellaN = intero(cella * kGravita);
    }
    return r;
}

int canalePiattaforma(int piastra, const QString& modo)
{
    // 0 means "no channel", and the platform functions here refuse it. Plates 1 to 20 fill
    // channels 1 to 40 in pairs, weight odd and brake even: plate 3 has 5 and 6, plate 20 has 39
    // and 40. Any mode other than "P" selects the brake.
    if (piastra < 1 || piastra > 20)
        return 0;
    return modo == QLatin1String("P") ? 2 * piastra - 1 : 2 * piastra;
}

TLETTOREPIATTAFORMA::TLETTOREPIATTAFORMA(TconnectScheda& scheda, int canale) : m_scheda(scheda), m_canale(canale) {}

TLETTURAPIATTAFORMA TLETTOREPIATTAFORMA::leggi()
{
    TLETTURAPIATTAFORMA r;
    double newton = 0;
    // The range test must come first: the short circuit keeps a channel outside 1..40 from
    // indexing the address and hardware tables.
    if (m_canale < 1 || m_canale > 40
        || !m_scheda.leggiSingoloCanaleVuvived(QString::number(m_scheda.canaliINDIRIZZO[m_canale]),
                                               m_scheda.canaliHARDWARE[m_canale], m_canale, newton)) {
        r.errore = true;
        return r;
    }
    // Unlike the roller reader, the mean is kept in newtons.
    const std::optional<double> media = m_media.aggiungi(newton);
    if (!media)
        return r;
    r.pronta = true;
    r.newton = newtonPiattaformaMostrati(*media);
    // The kilograms come from the newtons already prepared for display, not from the mean, so the
    // two figures shown agree with each other.
    r.kg = chiliDaNewton(r.newton);
    r.millivolt = intero(m_scheda.tensioneIngresso);
    return r;
}

// ---- detail view ----

std::array<int, 6> canaliDettaglio(bool celleSingole, bool peso)
{
    // The positions are fixed: four cells, the brake cell, the total. Without single cells one
    // view holds weight cells, brake channel 8 and total 12. With single cells weight and brake
    // are separate views, odd channels with total 12 or even channels with total 11, and the brake
    // position is 0, meaning not read.
    if (!celleSingole)
        return {1, 3, 5, 7, 8, 12};
    if (peso)
        return {1, 3, 5, 7, 0, 12};
    return {2, 4, 6, 8, 0, 11};
}

std::array<TCELLA, 6> leggiDettaglio(TconnectScheda& scheda, const QString& indirizzo, bool celleSingole, bool peso,
                                     const std::array<int, 13>& zeri)
{
    std::array<TCELLA, 6> out{};
    const std::array<int, 6> canali = canaliDettaglio(celleSingole, peso);
    for (std::size_t i = 0; i < canali.size(); ++i) {
        const int ch = canali[i];
        if (ch == 0)
            continue;
        int raw = 0;
        // A cell that does not answer keeps letta false and its default values, and the remaining
        // cells are still read.
        if (!scheda.leggiValoreCella(indirizzo, QString::number(ch), raw))
            continue;
        TCELLA& c = out[i];
        c.letta = true;
        // The board sends a signed 16-bit number as unsigned: 32767 stays as it is, 32768 becomes
        // -32768 and 65535 becomes -1.
        c.valore = raw > 32767 ? raw - 65536 : raw;
        const bool totale = i == 5;
        // The total has its own millivolt conversion and is left out of the off-scale check, which
        // applies to single cells.
        c.millivolt = totale ? millivoltTotale(c.valore, scheda.NUMEROBIT) : millivoltCella(c.valore, scheda.NUMEROBIT);
        c.fuoriScala = !totale && cellaFuoriScala(c.millivolt);
        // Brake channels are the even ones except 12, which is the weight total, plus 11, the
        // brake total. So 8 converts as force, 7 and 12 as weight.
        const bool forza = ch % 2 == 0 ? ch != 12 : ch == 11;
        // The zeros are indexed by channel number, not by position in the view, so the same array
        // serves both the weight and the brake view; entry 0 is unused.
        c.kg = intero(scheda.conversioneADC_Chili(c.valore, zeri[static_cast<std::size_t>(ch)],
                                                  forza ? QStringLiteral("FORZA") : QStringLiteral("PESO")));
    }
    return out;
}

void zeroDettaglio(TconnectScheda& scheda, const QString& indirizzo, std::array<int, 13>& zeri)
{
    // Averages several readings into the channel's zero. A failed reading is left out of the mean
    // but still uses up one of the attempts, so a silent board cannot prolong the loop.
    const auto zeroCanale = [&](int ch, int letture, int pausaMs) {
        TZEROMEDIO media;
        for (int i = 0; i < letture; ++i) {
            int raw = 0;
            if (scheda.leggiValoreCella(indirizzo, QString::number(ch), raw))
                media.aggiungi(raw > 32767 ? raw - 65536 : raw);
            if (pausaMs > 0)
                attendi(pausaMs);
        }
        zeri[static_cast<std::size_t>(ch)] = media.zero(zeri[static_cast<std::size_t>(ch)]);
    };
    // Eight channels with ten readings 50 ms apart make at least 4 seconds of pauses, besides the
    // requests. Weight and brake channels are both zeroed, whichever view is open; entries 9 and
    // 10 are not touched.
    for (int ch = 1; ch <= 8; ++ch)
        zeroCanale(ch, 10, 50);
    zeroCanale(11, 5, 0);
    zeroCanale(12, 5, 0);
}

// ---- zeroings ----

bool commutaCanaleRulli(TconnectScheda& s, const TBANCORULLI& b, int canale)
{
    const bool peso = canale <= 2;
    // Only the board that holds this channel is switched. A failure is logged even without debug,
    // while a success is written to the utility log only if logFlag is set, which
    // azzeramentoPesoRulli copies from the debug switch.
    if (!commutaScheda(s, b.indirizzoCanale(canale), peso ? QStringLiteral("A") : QStringLiteral("B"))) {
        logSempre(b, peso ? QStringLiteral("Errore commutazione canale PESO") : QStringLiteral("Errore commutazione canale FRENO"));
        return false;
    }
    if (s.logFlag)
        ScriviLog(b.logFolder, QStringLiteral("utility.log"),
                  peso ? QStringLiteral("Commutazione canale PESO - OK") : QStringLiteral("Commutazione canale FRENO - OK"));
    return true;
}

namespace {

bool ripeti(const TBANCORULLI& b)
{
    // With no callback set the answer is false, so the retry loops below make a single attempt.
    return b.letturaPeso && b.letturaPeso();
}

// One board's inputs to `gruppo`: attempts 80 ms apart, each traced, up to `massimo` and
// only while the form's reading flag holds. A board that never answers "OK" is only
// logged.
bool commutaConTentativi(TconnectScheda& s, const TBANCORULLI& b, const QString& indirizzo, const QString& gruppo,
                         int massimo, const QString& tentativo, const QString& eseguita, const QString& errata)
{
    // The flag is checked after an attempt, so the first one is made in any case. Each attempt
    // costs 100 ms of pauses: eleven of them take at least 1.1 seconds.
    for (int n = 1;; ++n) {
        attendi(80);
        logDebug(b, tentativo);
        const bool ok = commutaScheda(s, indirizzo, gruppo);
        attendi(20);
        if (ok) {
            logDebug(b, eseguita);
            return true;
        }
        // An empty text means that the caller does not want failed attempts traced, as in the
        // weight zeroing.
        if (!errata.isEmpty())
            logDebug(b, errata);
        if (n >= massimo || !ripeti(b))
            return false;
    }
}

} // namespace

TESITO azzeramentoPesoRulli(TconnectScheda& s, const TBANCORULLI& b)
{
    // Sequence of the weight zeroing: switch the inputs of each board in use to "A", let them
    // settle, then zero the sides. The side requests are sent to the boards even if a switch got
    // no "OK", and the outcome depends on those requests alone.
    s.stopFlag = false;
    s.logFlag = b.debug;
    attendi(500);
    logDebug(b, QStringLiteral("Azzeramento celle in corso..."));
    commutaConTentativi(s, b, b.indirizzo1, QStringLiteral("A"), 11, QStringLiteral("Tentativo commutazione canale PESO"),
                        QStringLiteral("Commutazione canale PESO eseguita"), {});
    attendi(100);
    if (b.autocarro && b.tipoScheda != 0)
        commutaConTentativi(s, b, b.indirizzo2, QStringLiteral("A"), 11,
                            QStringLiteral("Tentativo commutazione canale PESO seconda scheda"),
                            QStringLiteral("Commutazione canale PESO seconda scheda eseguita"), {});
    attendi(100);
    const auto lato = [&](const QString& indirizzo, const QString& l, const QString& fatto, const QString& errato) {
        const bool ok = s.azzeramentoRulliPerCanale(indirizzo, QStringLiteral("P"), l);
        logDebug(b, ok ? fatto : errato);
        return ok;
    };
    bool ok = false;
    if (!b.autocarro) {
        // With separate weights both sides are zeroed, the right one also after a failure on the
        // left, and success needs both.
        if (b.peseSeparate) {
            const bool sx = lato(b.indirizzo1, QStringLiteral("1"), QStringLiteral("Azzeramento celle PESO eseguito"),
                                 QStringLiteral("Azzeramento celle PESO ERRATO"));
            const bool dx = lato(b.indirizzo1, QStringLiteral("2"), QStringLiteral("Azzeramento celle PESO DX eseguito"),
                                 QStringLiteral("Azzeramento celle PESO DX ERRATO"));
            ok = sx && dx;
        } else {
            // A weight side the parameters do not name (neither "1" nor "2") is not sent to
            // the board: it fails as a zeroing the board refused. Mends corrupted data (a corrupted zero): a
            // side "3" or "4" of kind "P" is the client's brake channel, whose zero it would
            // overwrite with a weight input's reading.
            const QString l = s.canalePesoTOT.trimmed();
            if (l == QLatin1String("1") || l == QLatin1String("2"))
                ok = lato(b.indirizzo1, l, QStringLiteral("Azzeramento celle PESO eseguito"),
                          QStringLiteral("Azzeramento celle PESO ERRATO"));
            else
                logDebug(b, QStringLiteral("Azzeramento celle PESO ERRATO"));
        }
    } else {
        // Up to six attempts, while the reading flag holds, until the right side is zeroed.
        for (int n = 1;; ++n) {
            attendi(100);
            const bool sx = lato(b.indirizzo1, QStringLiteral("1"), QStringLiteral("Azzeramento celle PESO eseguito"),
                                 QStringLiteral("Azzeramento celle PESO ERRATO"));
            attendi(100);
            const bool dx = lato(b.tipoScheda == 1 ? b.indirizzo2 : b.indirizzo1, QStringLiteral("2"),
                                 QStringLiteral("Azzeramento celle PESO DESTRO eseguito"),
                                 QStringLiteral("Azzeramento celle PESO DESTRO ERRATO"));
            attendi(40);
            ok = sx && dx;
            if (dx || n >= 6 || !ripeti(b))
                break;
        }
    }
    attendi(100);
    // The text is empty on success and on failure: the caller has only the flag to go by, and the
    // details are in the debug log.
    return {ok, {}};
}

TESITO azzeramentoFrenoRulli(TconnectScheda& s, const TBANCORULLI& b)
{
    logDebug(b, QStringLiteral("Azzeramento celle freno in corso..."));
    commutaConTentativi(s, b, b.indirizzo1, QStringLiteral("B"), 11, QStringLiteral("Tentativo commutazione canale FRENO"),
                        QStringLiteral("Commutazione canale FRENO eseguita"),
                        QStringLiteral("Commutazione canale FRENO DESTRO ERRATA"));
    attendi(100);
    // The brake's right side is on the second board under the same condition as in
    // indirizzoCanale; otherwise both sides are asked of the first address.
    const bool dueSchede = b.autocarro && b.tipoScheda != 0;
    if (dueSchede)
        commutaConTentativi(s, b, b.indirizzo2, QStringLiteral("B"), 11,
                            QStringLiteral("Tentativo commutazione canale FRENO DESTRO"),
                            QStringLiteral("Commutazione canale FRENO DESTRO eseguita"),
                            QStringLiteral("Commutazione canale FRENO DESTRO ERRATA"));
    attendi(150);
    constexpr int kTentativi = 11;
    bool ok = false;
    int n = 0;
    // Each round starts again from the left side, and the right one is asked only after the left
    // has succeeded. ok therefore means that both sides were zeroed in the same round. There is at
    // least one round and at most eleven, fewer if the reading flag drops.
    while (!ok) {
        ++n;
        attendi(200);
        if (s.azzeramentoRulliPerCanale(b.indirizzo1, QStringLiteral("F"), QStringLiteral("1"))) {
            logDebug(b, QStringLiteral("Azzeramento celle FRENO SINISTRO eseguito"));
            attendi(dueSchede ? 200 : 250);
            ok = s.azzeramentoRulliPerCanale(dueSchede ? b.indirizzo2 : b.indirizzo1, QStringLiteral("F"),
                                             QStringLiteral("2"));
            logDebug(b, ok ? QStringLiteral("Azzeramento celle FRENO DESTRO eseguito")
                           : QStringLiteral("Azzeramento cella FRENO DESTRO ERRATO"));
        } else {
            logDebug(b, QStringLiteral("Azzeramento cella FRENO SINISTRO ERRATO"));
        }
        if (n >= kTentativi || !ripeti(b))
            break;
    }
    // A sequence ended early by the reading flag gets neither closing line; the "maximum attempts"
    // text is kept for all eleven rounds used up.
    if (ok)
        logDebug(b, QStringLiteral("Azzeramento celle FRENO ESEGUITO CON SUCCESSO"));
    else if (n >= kTentativi)
        logDebug(b, QStringLiteral("Azzeramento celle FRENO - SUPERATO NUMERO MAX TENTATIVI"));
    return {ok, {}};
}

bool azzeramentoCanaleRulli(TconnectScheda& s, const TBANCORULLI& b, int canale, const QString& nome)
{
    // A channel outside 1..4 (no weight channel configured) is not sent to a board: it
    // fails as a zeroing the board refused.
    const bool valido = canale >= 1 && canale <= 4;
    s.stopFlag = false;
    // The board numbers the sides 1 and 2 within each kind: channel 2 is sent as "P" side 2,
    // channel 3 as "F" side 1, channel 4 as "F" side 2. The test on valido comes first, so an
    // invalid channel sends nothing.
    const bool ok = valido
                    && s.azzeramentoRulliPerCanale(b.indirizzoCanale(canale),
                                                   canale <= 2 ? QStringLiteral("P") : QStringLiteral("F"),
                                                   QString::number(canale <= 2 ? canale : canale - 2));
    if (ok)
        logDebug(b, QStringLiteral("Azzeramento celle ") + nome + QStringLiteral(" eseguite"));
    else
        logSempre(b, QStringLiteral("Azzeramento celle ") + nome + QStringLiteral(" ERRATO"));
    return ok;
}

TESITO azzeramentoCanalePiattaforma(TconnectScheda& s, int canale)
{
    // Checked before the channel indexes the address and hardware tables; the caller gets the same
    // text as for a zeroing refused by the board.
    if (canale < 1 || canale > 40)
        return {false, QStringLiteral("Errore durante l'azzeramento")};
    s.stopFlag = false;
    const bool ok = s.azzeramentoSingoloCanale(QString::number(s.canaliINDIRIZZO[canale]), s.canaliHARDWARE[canale], canale);
    return {ok, ok ? QStringLiteral("Azzeramento eseguito") : QStringLiteral("Errore durante l'azzeramento")};
}

// ---- calibration points ----

namespace {

TESITO inserisci(TTABELLATARATURA& tabella, int ch, double P, double V, const std::function<bool()>& conferma,
                 const QString& fatto)
{
    // Reads the channel's stored points, changes them in memory and writes them back only if
    // something changed. P is the reference load and V the value measured for it.
    TPUNTITARATURA punti;
    if (!tabella.leggi(ch, punti))
        return {false, QStringLiteral("Canale di taratura non presente nella tabella")};
    // Unchanged points are reported as not done but with an empty text, which tells this case from
    // the real errors, each of which carries a message.
    if (inserisciPunto(punti, P, V, conferma) == EsitoPunto::Invariato)
        return {false, {}};
    if (!tabella.scrivi(ch, punti))
        return {false, QStringLiteral("Errore durante la scrittura del punto di calibrazione")};
    return {true, fatto};
}

} // namespace

TESITO scriviPuntoRulli(TconnectScheda& s, TTABELLATARATURA& tabella, const TBANCORULLI& b, int canale,
                        const QString& nome, const TVALORERULLI& v, const std::function<bool()>& conferma)
{
    // Refused before any request, so a wrong channel changes neither the board's inputs nor the
    // flags.
    if (canale < 1 || canale > 4)
        return {false, QStringLiteral("Canale di taratura non presente nella tabella")};
    s.stopFlag = false;
    const QString indirizzo = b.indirizzoCanale(canale);
    commutaCanaleRulli(s, b, canale);
    s.moltiplicatoreFreno = 1;
    logSempre(b, QStringLiteral("Valorescritto: ") + testoBreve(0));
    logSempre(b, QStringLiteral("Valorescritto_edit: ") + v.testo);
    double P = v.valore;
    if (canale > 2 && v.cella)
        P = v.valore * s.moltiplicatoreFreno;
    logSempre(b, QStringLiteral("2 Valorescritto: ") + testoBreve(P));
    logSempre(b, QStringLiteral("2 Valorescritto_edit: ") + v.testo);
    // The typed value becomes the reference load here, according to the model and to whether it
    // was typed in newtons; the table receives this result, not the number typed.
    P = riferimentoRulli(P, v.modello, v.newton);
    double newton = 0;
    int adc = 0;
    // The calibration flag covers this one reading and is lowered before the result is tested, so
    // the early return on error does not leave it raised for later readings.
    s.taraturaFlag = true;
    const bool letto = s.leggiSingoloCanaleRulli(indirizzo, canale, newton, adc);
    s.taraturaFlag = false;
    if (!letto)
        return {false, QStringLiteral("Errore lettura ") + nome};
    // The reading arrives in newtons and is stored in kilograms. It is a single reading, not a
    // mean, so the load must already be steady.
    return inserisci(tabella, canale, P, newton / kGravita, conferma, QStringLiteral("Punto di calibrazione inserito"));
}

TESITO scriviPuntoPiattaforma(TconnectScheda& s, TTABELLATARATURA& tabella, int canale, double P,
                              const std::function<bool()>& conferma)
{
    // The same limits as the platform reader: they protect the two table lookups in the request
    // below.
    if (canale < 1 || canale > 40)
        return {false, QStringLiteral("Canale di taratura non presente nella tabella")};
    s.stopFlag = false;
    double newton = 0;
    // Raised for this reading only and lowered before the error return, as for the roller points.
    s.taraturaFlag = true;
    const bool letto = s.leggiSingoloCanaleVuvived(QString::number(s.canaliINDIRIZZO[canale]), s.canaliHARDWARE[canale],
                                                   canale, newton);
    s.taraturaFlag = false;
    if (!letto)
        return {false, QStringLiteral("Errore lettura valore")};
    // P goes in as received, with no conversion by model or unit as on the rollers, so the caller
    // must pass it in the unit the table expects.
    return inserisci(tabella, canale, P, newton / kGravita, conferma,
                     QStringLiteral("Scrittura punto di calibrazione eseguito"));
}

// ---- drift plate ----

std::optional<int> leggiPotenziometro(TconnectScheda& s, const QString& indirizzo)
{
    int v = 0;
    // A failed request gives an empty result and not 0, because 0 is also a possible voltage.
    if (!s.leggiTensionePotenziometro(indirizzo, v))
        return std::nullopt;
    return v;
}

std::optional<TLETTURADERIVA> leggiDeriva(TconnectScheda& s, const QString& indirizzo, int zero, double rapportoSX,
                                          double rapportoDX)
{
    const std::optional<int> v = leggiPotenziometro(s, indirizzo);
    if (!v)
        return std::nullopt;
    TLETTURADERIVA d;
    d.millivolt = *v;
    // The difference is zero minus reading, so it is positive when the voltage falls below the
    // zero: with a zero of 2500, a reading of 2300 gives 200 and one of 2600 gives -100. The
    // millimetres are computed from this signed value.
    d.differenza = zero - *v;
    d.millimetri = derivaMillimetri(d.differenza, rapportoSX, rapportoDX);
    return d;
}

// ---- the board's version ----

QString versioneERisoluzione(TconnectScheda& s, const QString& indirizzo, const QString& modello,
                             const std::function<void(int)>& salva)
{
    // The version must be read first, since the resolution is set from it together with the model;
    // the text is then returned as the board gave it.
    const QString versione = s.leggiVersione(indirizzo);
    impostaRisoluzione(s, versione, modello, salva, true);
    return versione;
}

