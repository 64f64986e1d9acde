/*
 * Sends one-letter commands to boards on a serial line and turns their replies into fields and
 * short result strings. A command method hands its items to inviaDomanda, which frames and sends
 * them and, except for letters that are sent once, waits while events keep running. During a wait
 * the port's signal feeds analizzaRisposta, which assembles packets, and elaboraPacchetto checks
 * and decodes them into the object's reply fields. The flags rispostaRicevuta and elaborazioneDati
 * together tell the waiter that those fields are filled. settaCom and then connettiSeriale have to
 * come before a request.
 */
#include "instruments/connectscheda.h"

#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/paths.h"
#include "platform/serialport.h"

#include <algorithm>
#include <numbers>

namespace {
platform::Clock& clk()
{
    return platform::clock();
}
} // namespace

namespace {

const QString kComLog = QStringLiteral("COM.log");
const QString kComDecLog = QStringLiteral("COMDEC.log");
const QString kUtilityLog = QStringLiteral("utility.log");

// "-16-2-1-86...": each byte as "-" and its decimal value.
QString decimali(const char* data, qsizetype count)
{
    QString s;
    // A byte takes at most four characters, as in "-255", so the string does not grow while it is
    // filled.
    s.reserve(count * 4);
    for (qsizetype i = 0; i < count; ++i) {
        s += QLatin1Char('-');
        s += QString::number(static_cast<quint8>(data[i]));
    }
    return s;
}

// The bytes as characters, so the log file holds them as they came.
QString caratteri(const char* data, qsizetype count)
{
    // fromRawData makes no copy: the temporary array points into `data`, which must stay valid
    // until decode returns.
    return platform::cp1252::decode(QByteArray::fromRawData(data, count));
}

} // namespace

// Keeps the big tables in one heap block. The constructor initialises the members of the same
// names from it, so m_buffers has to be declared ahead of them in the class: members are
// initialised in declaration order, not in the order of the initialiser list.
struct TconnectScheda::Buffers {
    DArray<Tdati, 1, 40> datiAcquisiti;
    DArray<Tdati, 1, 40> datiAcquisitiDeriva;
    ttabvalori datiGrafico;
    TdatiInterpolati datiInterpolati;
    TdatiInterpolati datiInterpolatiTemp;
    TValoriFrenataInNewton valoriFrenata;
    TValoriFrenataInNewton valoriFrenataMultivuvived;
};

TconnectScheda::TconnectScheda(QObject* owner)
    : QObject(owner),
      FCommPortDriver(std::make_unique<platform::SerialPort>()),
      logFolder(platform::dataFolder()),
      m_buffers(std::make_unique<Buffers>()),
      datiAcquisiti(m_buffers->datiAcquisiti),
      datiAcquisitiDeriva(m_buffers->datiAcquisitiDeriva),
      datiGrafico(m_buffers->datiGrafico),
      datiInterpolati(m_buffers->datiInterpolati),
      datiInterpolatiTemp(m_buffers->datiInterpolatiTemp),
      valoriFrenata(m_buffers->valoriFrenata),
      valoriFrenataMultivuvived(m_buffers->valoriFrenataMultivuvived)
{
    canali.fill(true);
    connect(FCommPortDriver.get(), &platform::SerialPort::dataReceived, this, &TconnectScheda::ricevutiDatiSeriale);
    connect(FCommPortDriver.get(), &platform::SerialPort::errorOccurred, this, &TconnectScheda::erroreLinea);
}

// Runs from the port's signal, possibly in the middle of a wait. It only sets the flag: attendi
// tests it and ends the wait, and inviaDomandaSulFilo clears it before the next send.
void TconnectScheda::erroreLinea(const QString& what)
{
    // Logged whatever the trace setting: an unplugged adapter must not look like a silent board.
    m_erroreIO = true;
    log(kUtilityLog, QStringLiteral("ERRORE I/O: ") + what);
}

// Waits until the condition holds, the time is up, the line fails or a stop is queued. m_attese
// counts the nested waits; while it is above 0 new requests are refused.
bool TconnectScheda::attendi(qint64 ms, const std::function<bool()>& condizione)
{
    ++m_attese;
    const bool esito = clk().wait(ms, [&] { return m_erroreIO || m_fermataInCoda || condizione(); });
    --m_attese;
    // The count is lowered first, so that only the outermost wait finds 0 and sends the queued
    // stop. With two nested waits the inner one goes from 2 to 1 and leaves the stop queued; the
    // outer one goes from 1 to 0, sends it and reports false.
    if (m_fermataInCoda && m_attese == 0) {
        inviaFermataInCoda();
        return false;
    }
    return esito && !m_erroreIO;
}

// Defaulted here rather than in the class, because destroying m_buffers needs the complete Buffers
// type, which is defined above.
TconnectScheda::~TconnectScheda() = default;

// Only reports the bad index: qCritical returns, so the caller goes on and must itself decide what
// to do with the access.
void indiceFuoriIntervallo(int i, int lo, int hi)
{
    qCritical("indice %d fuori dall'intervallo %d..%d", i, lo, hi);
}

// ---- the link ----

void TconnectScheda::settaCom(quint32 baud, const QString& porta)
{
    // An open port is closed before its settings change and is not opened again here;
    // connettiSeriale must follow before the next request.
    if (FCommPortDriver->isOpen())
        FCommPortDriver->close();
    FCommPortDriver->setBaudRate(static_cast<qint32>(baud));
    FCommPortDriver->setPort(porta);
}

void TconnectScheda::connettiSeriale()
{
    if (!FCommPortDriver->isOpen()) {
        // DTR is not raised on opening, and RTS neither: the serial component this port
        // stands in for raises no modem line the client did not ask for, where Linux
        // raises both on every open; the port lowers them right after it.
        FCommPortDriver->setEnableDTROnOpen(false);
        FCommPortDriver->setEnableRTSOnOpen(false);
        // "Connected" is traced only when the port did open: a port that failed to open
        // must not read as connected in the trace (its requests then log it as not connected).
        if (FCommPortDriver->open()) {
            FCommPortDriver->setPollingDelay(20);
            FCommPortDriver->setInBufSize(4096);
            FCommPortDriver->setOutBufSize(4096);
            if (logFlag)
                log(kUtilityLog, QStringLiteral("Porta seriale connessa"));
        }
    }
    // Set on each call, also when the port was already open or did not open, so a TIMEOUT chosen
    // by the caller has to be assigned after connecting.
    TIMEOUT = 500;
}

void TconnectScheda::disconnettiSeriale()
{
    if (FCommPortDriver->isOpen()) {
        FCommPortDriver->close();
        if (logFlag)
            log(kUtilityLog, QStringLiteral("Porta seriale disconnessa"));
    }
}

void TconnectScheda::log(const QString& file, const QString& text) const
{
    ScriviLog(logFolder, file, text);
}

// Writes the same bytes twice, as characters to COM.log and as decimals to COMDEC.log: the bytes 2
// and 65 give "-2-65" in the second. An empty chunk leaves its label in COM.log alone.
void TconnectScheda::logComunicazione(const char* label, const char* data, qsizetype count) const
{
    const QString prefix = QLatin1String(label) + QLatin1String(": ");
    log(kComLog, prefix + caratteri(data, count));
    if (count > 0)
        log(kComDecLog, prefix + decimali(data, count));
}

// The letter against which incoming packets are matched and decoded; '\0' before the first request
// or after one with an empty command. It follows `comando`, so changing that field while a reply
// is due changes how the reply is read.
char TconnectScheda::letteraCorrente() const
{
    return comando.isEmpty() ? '\0' : static_cast<char>(comando.at(0).unicode() & 0xFF);
}

void TconnectScheda::inviaDomanda(const QString& indirizzo, const QString& comandoRichiesto, const Tparametri& parametri)
{
    // Counts the requests in progress for as long as the object lives, so the count falls again
    // however the inner call is left.
    struct InDomanda {
        int& n;
        explicit InDomanda(int& c) : n(c) { ++n; }
        ~InDomanda() { --n; }
    };
    {
        // The inner block ends before the test below, so m_inDomanda no longer counts this request
        // there. In a request made inside another one it is still above 0, and the stop stays
        // queued for the outer one.
        const InDomanda inDomanda(m_inDomanda);
        inviaDomandaSulFilo(indirizzo, comandoRichiesto, parametri);
    }
    // A stop asked for during the request's last moments (after its wait) goes out now.
    if (m_fermataInCoda && m_inDomanda == 0 && m_attese == 0)
        inviaFermataInCoda();
}

void TconnectScheda::inviaDomandaSulFilo(const QString& indirizzo, const QString& comandoRichiesto,
                                         const Tparametri& parametri)
{
    // Low byte of the first character, 0 for an empty command. It goes into the frame and also
    // decides, through sentOnce, whether the request waits here.
    const quint8 lettera = comandoRichiesto.isEmpty() ? 0 : static_cast<quint8>(comandoRichiesto.at(0).unicode() & 0xFF);
    // A request made while another waits for its reply (from an event handler that ran
    // during the wait) would interleave two dialogues on one line: it is refused, and the
    // waiting request and its state are left alone.
    if (m_attese > 0) {
        log(kUtilityLog, QStringLiteral("DOMANDA %1 RIFIUTATA: IN ATTESA DELLA RISPOSTA A %2").arg(comandoRichiesto.left(1), comando));
        return;
    }
    // Reset only after the refusal test above: a refused request must not alter the state of the
    // one that is waiting.
    m_domandaFallita = false;
    m_tramaIniziata = false;
    comando = comandoRichiesto.left(1);

    if (!FCommPortDriver->isOpen()) {
        rispostaRicevuta = false;
        elaborazioneDati = false;
        if (logFlag)
            log(kUtilityLog, QStringLiteral("Porta seriale non connessa"));
        return;
    }
    // Cleared before the send, so that an earlier reply cannot be taken for the answer to this
    // request.
    rispostaCompleta = false;
    rispostaRicevuta = false;
    elaborazioneDati = false;

    // An address or a number item that is not a number must not reach a board as 0.
    const std::optional<quint8> indirizzoBus = schedacodec::addressByte(indirizzo);
    schedacodec::FrameError erroreTrama = schedacodec::FrameError::None;
    // An address that is not a number yields an empty frame, as a failure of buildFrame does, so
    // the one test below catches both and nothing reaches the line.
    const Tdomanda frame =
        indirizzoBus ? schedacodec::buildFrame(*indirizzoBus, lettera, parametri, &erroreTrama) : Tdomanda();
    if (frame.isEmpty()) {
        m_domandaFallita = true;
        if (!indirizzoBus)
            log(kUtilityLog, QStringLiteral("DOMANDA %1 NON INVIATA: INDIRIZZO NON NUMERICO [%2]").arg(comando, indirizzo));
        else if (erroreTrama == schedacodec::FrameError::NotANumber)
            log(kUtilityLog, QStringLiteral("DOMANDA %1 NON INVIATA: VALORE NON NUMERICO [%2]").arg(comando, parametri.join(',')));
        else
            // The frame counts its length in one byte: a longer one would reach the board cut.
            log(kUtilityLog, QStringLiteral("DOMANDA TROPPO LUNGA - NON INVIATA"));
        return;
    }

    // rispostaRicevuta alone says that a packet of acceptable length came; elaborazioneDati is
    // added once it has passed its checks and been decoded. A damaged packet therefore does not
    // end the wait, and a good one may still arrive within the same time.
    const auto rispostaPronta = [this] { return stopFlag || (rispostaRicevuta && elaborazioneDati); };
    int inviiSenzaRisposta = 0;
    // At most three sends: the count of unanswered ones goes 1, 2, 3 and the third returns. With
    // TIMEOUT at 500 a silent board holds the request for about 1.5 s. m_domandaFallita stays
    // false in that case, so a caller using attendiRisposta still gives a late reply its own extra
    // time.
    for (;;) {
        // Drops a frame left half received by an earlier send, whose bytes would otherwise run
        // into the new reply.
        ricezione.restart();
        timeSend = clk().nowMs();
        // A line error from before this send would end the new wait at once.
        m_erroreIO = false;
        // A partly accepted frame counts as a failure too. It is not sent again, and
        // m_domandaFallita keeps attendiRisposta from waiting for a reply.
        if (FCommPortDriver->sendData(frame) != frame.size()) {
            m_domandaFallita = true;
            log(kUtilityLog, QStringLiteral("ERRORE I/O: DOMANDA %1 NON INVIATA (%2)").arg(comando, FCommPortDriver->lastError()));
            return;
        }
        if (logFlag)
            logComunicazione("DOMANDA", frame.constData(), frame.size());
        // For these letters the request ends with the send. A caller that needs the reply waits
        // for it afterwards, through attendiRisposta for instance.
        if (schedacodec::sentOnce(static_cast<char>(lettera)))
            return;

        // The default is written back to the field, so it also holds for later requests.
        if (TIMEOUT == 0)
            TIMEOUT = 500;
        // The result is not used: the queue run that follows can still decode a reply or raise a
        // stop, so the flags are read again after it.
        attendi(TIMEOUT, rispostaPronta);
        clk().wait(0);   // the queue runs once more
        if (m_fermataInCoda)
            inviaFermataInCoda();
        if (m_domandaFallita)
            return;   // a stop ended the request
        if (rispostaPronta())
            return;
        if (m_erroreIO) {
            m_domandaFallita = true;
            return;
        }
        // No reply, or only a damaged one: both count as a failed send, so a board that
        // always answers with a bad checksum ends the request like a silent one.
        if (++inviiSenzaRisposta > 2)
            return;
    }
}

void TconnectScheda::ricevutiDatiSeriale(const QByteArray& data)
{
    analizzaRisposta(data.constData(), data.size());
}

void TconnectScheda::analizzaRisposta(const QString& chunk)
{
    const QByteArray bytes = StringToBytes(chunk);
    analizzaRisposta(bytes.constData(), bytes.size());
}

void TconnectScheda::analizzaRisposta(const char* data, qsizetype count)
{
    if (logFlag) {
        logComunicazione("RISPOSTA", data, count);
    }
    if (count <= 0)
        return;

    // The flags of a reply already accepted stay until a new frame starts or a new send:
    // a later chunk of stray bytes must not take an accepted reply away from its waiter.
    // The event queue is not run after each byte (nor after each sample of a block): the
    // whole chunk decodes in well under a millisecond, and running the queue in the middle
    // would let the next chunk be decoded inside this one, out of its arrival order.
    const char lettera = letteraCorrente();
    // One chunk may hold part of a frame, a whole one or several. The assembler keeps its state
    // between calls, so a frame split over two chunks closes in the second.
    for (qsizetype i = 0; i < count; ++i) {
        switch (ricezione.push(static_cast<quint8>(data[i]))) {
        case schedacodec::FrameAssembler::Event::None:
            break;
        case schedacodec::FrameAssembler::Event::Dropped:
            // Line noise, dropped like the bytes outside a frame; traced only with the rest
            // of the traffic.
            if (logFlag)
                log(kComLog,
                    QStringLiteral("RISPOSTA SCARTATA: TRAMA OLTRE %1 BYTE SENZA FINE").arg(schedacodec::kMaxPacketBytes));
            break;
        case schedacodec::FrameAssembler::Event::Started:
            // A new frame takes back what the previous one reported. If it then turns out damaged,
            // the flags stay down and the waiter does not read old fields as new.
            m_tramaIniziata = true;
            comandocontinuoricevuto = false;
            rispostaCompleta = false;
            rispostaRicevuta = false;
            elaborazioneDati = false;
            break;
        case schedacodec::FrameAssembler::Event::Closed: {
            const QByteArray& pacchetto = ricezione.packet();
            rispostaCompleta = true;
            if (logFlag)
                log(kComDecLog, QStringLiteral("PACCHETTO: ") + caratteri(pacchetto.constData(), pacchetto.size())
                                    + QStringLiteral(" - ") + QString::number(pacchetto.size()));
            // The match is on the current letter and the packet's length; the checksum is examined
            // later. rispostaCompleta ends up true only for a closed packet that does not fit the
            // command, since an accepted one clears it again.
            rispostaRicevuta = schedacodec::isReplyTo(lettera, pacchetto.size());
            if (rispostaRicevuta) {
                rispostaCompleta = false;
                // Must run before the next byte is pushed: it reads the packet from `ricezione`
                // again, and further bytes may replace it.
                elaboraPacchetto();
            }
            break;
        }
        }
    }
}

// Checks and decodes the packet just closed. On a bad checksum or a short packet it returns with
// elaborazioneDati still false, so the waiter goes on waiting and a letter that is not sent once
// may be sent again.
void TconnectScheda::elaboraPacchetto()
{
    const char lettera = letteraCorrente();
    const QByteArray& pacchetto = ricezione.packet();
    // The expected length of a block of samples depends on these two counts, so they must be right
    // before the request goes out; moveK sets numValoriMAX for that reason.
    const schedacodec::BlockSizes sizes{numeroCampioni, numValoriMAX};
    const schedacodec::PacketStatus st = schedacodec::checkPacket(lettera, pacchetto, sizes);
    switch (st.check) {
    case schedacodec::PacketCheck::BadChecksum:
        if (logFlag)
            log(kComLog, QStringLiteral("RISPOSTA: ERRORE CHECKSUM CKS CALCOLATO:[%1] - CKS RICEVUTO [%2]")
                             .arg(st.computed)
                             .arg(st.received));
        return;
    case schedacodec::PacketCheck::Short:
        if (logFlag)
            log(kComLog, QStringLiteral("RISPOSTA: ERRORE PACCHETTO CORTO COMANDO:[%1] - BYTE RICEVUTI [%2] - BYTE ATTESI [%3]")
                             .arg(comando)
                             .arg(st.dataBytes)
                             .arg(st.required));
        return;
    case schedacodec::PacketCheck::Valid:
        break;
    }

    const auto* bytes = reinterpret_cast<const quint8*>(pacchetto.constData());
    // The packet is passed without its last byte. Plain values go into this object's ReplyFields
    // part and samples into `dati`, so the next reply can overwrite both: callers copy what they
    // need at once.
    const schedacodec::Decoded esitoDecodifica = schedacodec::decodeReply(
        lettera, bytes, pacchetto.size() - 1, sizes, *this, std::span<qint32>(dati.data(), Tdati::count));
    switch (esitoDecodifica) {
    case schedacodec::Decoded::Stored:
        break;
    case schedacodec::Decoded::StreamStop:
        // A stop ends a continuous command. Both flags stay set until something clears them, as
        // impostaPercentualeSlittamento does before it sends.
        finecomandocontinuo = true;
        RICEVUTOSTOP = true;
        if (logFlag)
            log(kComLog, QStringLiteral("RISPOSTA: Ricevuto Stop"));
        break;
    case schedacodec::Decoded::StreamRecord:
        // Each record of a stream is stored as it arrives, and the time kept here tells when the
        // last one came.
        memorizzaValori();
        comandocontinuoricevuto = true;
        lastcomandocontinuo = clk().nowMs();
        break;
    }
    // Set last, when the fields are complete, for stream packets as well as for single replies:
    // this is the flag that lets a waiter read them.
    elaborazioneDati = true;
}

void TconnectScheda::DORICEVUTIDATI(quint8 VUVIVED, quint8 TIPOVALORI)
{
    if (ONRicevutiDatiVuvived)
        ONRicevutiDatiVuvived(this, VUVIVED, TIPOVALORI);
}

void TconnectScheda::DOCHANGE()
{
    if (ONAttesa)
        ONAttesa(this);
}

// ---- speeds ----

namespace {
double kmh(double f, int fori, double diametro)
{
    // A bench without speed sensors has no geometry: no speed rather than a division by 0.
    if (fori <= 0)
        return 0;
    return (f / 10.0) / fori * std::numbers::pi * (diametro / 1000.0) * 3.6;
}
// Takes the same tenths of a hertz: f = 1000 with 10 pulses per turn gives 100 * 60 / 10 = 600
// turns a minute. As in kmh, a count of 0 or less gives 0.
double rpm(double f, int fori)
{
    if (fori <= 0)
        return 0;
    return (f / 10.0) * 60.0 / fori;
}
} // namespace

double TconnectScheda::kmhRullini(double f) const { return kmh(f, foriRullini, diametroRullini); }
double TconnectScheda::kmhRulli(double f) const { return kmh(f, foriRulli, diametroRulli); }
double TconnectScheda::rpmRullini(double f) const { return rpm(f, foriRullini); }
double TconnectScheda::rpmRulli(double f) const { return rpm(f, foriRulli); }

// The geometry used by the speed conversions: pulses per turn first, then diameters in
// millimetres, with the rulli ahead of the rullini in both pairs. All four are plain ints, so
// swapped arguments still compile and give wrong speeds.
void TconnectScheda::settaRulli(int fRulli, int fRullini, int dRulli, int dRullini)
{
    foriRulli = fRulli;
    foriRullini = fRullini;
    diametroRulli = dRulli;
    diametroRullini = dRullini;
}

// ---- the command set ----

bool TconnectScheda::attendiRisposta(qint64 ms)
{
    // Nothing to wait for after a refused or failed request, nor inside another's wait.
    if (m_domandaFallita || m_attese > 0)
        return false;
    // For a letter already answered inside inviaDomanda the condition holds on entry. Otherwise
    // this is the first wait of a letter sent once, or extra time after three unanswered sends:
    // with TIMEOUT 500 and ms 1000 a silent board then costs about 2.5 s in all.
    attendi(ms, [this] { return stopFlag || (rispostaRicevuta && elaborazioneDati); });
    return rispostaOk();
}

// `esito` is read only when a reply came; without one it still holds the value of an earlier
// command.
QString TconnectScheda::esitoComeA(bool in) const
{
    if (!in)
        return QStringLiteral("ERRORE TIMEOUT");
    return esito == 0 ? QStringLiteral("OK") : QStringLiteral("ERRORE");
}

QString TconnectScheda::esitoComeB(bool in) const
{
    // These replies carry no outcome word: `esito` is the one the last such reply left.
    return esitoComeA(in);
}

QString TconnectScheda::leggiVersione(const QString& indirizzo)
{
    inviaDomanda(indirizzo, QStringLiteral("V"), {QString()});
    return attendiRisposta(1000) ? versione : QStringLiteral("ERRORE");
}

QString TconnectScheda::leggiVelo(const QString& indirizzo)
{
    inviaDomanda(indirizzo, QStringLiteral("v"), {QString()});
    return attendiRisposta(1000) ? velo : QStringLiteral("ERRORE");
}

QString TconnectScheda::comandoInverterStato(const QString& indirizzo)
{
    // The answer is read from `versione`, the field leggiVersione returns as well, so that field
    // is meaningful only right after the command it was wanted from.
    inviaDomanda(indirizzo, QStringLiteral("J"), {QString()});
    return attendiRisposta(2500) ? versione : QStringLiteral("ERRORE");
}

QString TconnectScheda::leggiContatore(const QString& indirizzo, const QString& numContatore)
{
    inviaDomanda(indirizzo, QStringLiteral("L"), {numContatore});
    return attendiRisposta(1000) ? parametro2 : QStringLiteral("ERRORE");
}

QString TconnectScheda::impostaPercentualeSlittamento(const QString& indirizzo, const QString& perc, const QString& veicolo)
{
    // Lowered before the send, so that a stop seen afterwards belongs to this run and not to the
    // one before.
    finecomandocontinuo = false;
    RICEVUTOSTOP = false;
    inviaDomanda(indirizzo, QStringLiteral("S"), {perc, veicolo});
    if (!attendiRisposta(timeoutMs()))
        return QStringLiteral("ERRORE TIMEOUT");
    if (esito == 0)
        return QStringLiteral("OK");
    // This command tells two failures apart: 1 gives "ERRORE", and other values besides 0 give
    // "DATO ERRATO".
    return esito == 1 ? QStringLiteral("ERRORE") : QStringLiteral("DATO ERRATO");
}

QString TconnectScheda::impostaVelSlittamento(const QString& indirizzo, const QString& velSX, const QString& velDX)
{
    inviaDomanda(indirizzo, QStringLiteral("S"), {velSX, velDX});
    return esitoComeA(attendiRisposta(timeoutMs()));
}

void TconnectScheda::synchro()
{
    // Uses the same letter as the two slip settings, but reads no outcome, so the caller does not
    // learn whether it was answered.
    inviaDomanda(QStringLiteral("255"), QStringLiteral("S"), {QString()});
}

QString TconnectScheda::impostaTrigger(const QString& indirizzo, const QString& canale, const QString& valore)
{
    // The "#" and "##" marks are part of the items buildFrame receives and differ between
    // commands, so they must be kept as they are. No attendiRisposta follows: the result rests on
    // the flags as inviaDomanda leaves them.
    inviaDomanda(indirizzo, QStringLiteral("T"), {QLatin1Char('#') + canale, QLatin1String("##") + valore});
    // The reply's word is not examined: its meaning beyond 0 is the board's own.
    return rispostaOk() ? QStringLiteral("OK") : QStringLiteral("ERRORE TIMEOUT");
}

QString TconnectScheda::impostaIndirizzo(const QString& indirizzo, const QString& nuovoIndirizzo)
{
    inviaDomanda(indirizzo, QStringLiteral("A"), {QLatin1Char('#') + nuovoIndirizzo});
    return esitoComeA(attendiRisposta(timeoutMs()));
}

QString TconnectScheda::comandoInverter(const QString& indirizzo, const QString& comandoInv)
{
    inviaDomanda(indirizzo, QStringLiteral("U"), {QLatin1Char('#') + comandoInv});
    return esitoComeA(attendiRisposta(timeoutMs()));
}

QString TconnectScheda::impostaUsciteDigitali(const QString& indirizzo, const QString& statoUscite)
{
    inviaDomanda(indirizzo, QStringLiteral("O"), {QLatin1Char('#') + statoUscite});
    return esitoComeA(attendiRisposta(150));
}

QString TconnectScheda::avvioBootloader(const QString& indirizzo)
{
    inviaDomanda(indirizzo, QStringLiteral("B"), {QString()});
    return esitoComeB(attendiRisposta(150));
}

QString TconnectScheda::impostaIngressiAnalogiciRulli(const QString& indirizzo, const QString& pesi, const QString& freni)
{
    inviaDomanda(indirizzo, QStringLiteral("P"), {pesi, freni});
    return esitoComeB(attendiRisposta(150));
}

QString TconnectScheda::impostaGuadagno(const QString& indirizzo, const QString& gainScheda)
{
    inviaDomanda(indirizzo, QStringLiteral("G"), {gainScheda});
    return esitoComeA(attendiRisposta(timeoutMs()));
}

QString TconnectScheda::impostaFiltro(const QString& indirizzo, const QString& canale, const QString& valore)
{
    inviaDomanda(indirizzo, QStringLiteral("F"), {QLatin1Char('#') + canale, QLatin1String("##") + valore});
    if (!attendiRisposta(timeoutMs()))
        return QStringLiteral("ERRORE TIMEOUT");
    return esito == 0 ? QStringLiteral("OK") : QStringLiteral("ERRORE SCRITTURA FLASH");
}

QString TconnectScheda::impostaDettaglio(const QString& indirizzo, const QString& canale, const QString& valore)
{
    inviaDomanda(indirizzo, QStringLiteral("D"), {QLatin1Char('#') + canale, QLatin1Char('#') + valore});
    if (!attendiRisposta(timeoutMs()))
        return QStringLiteral("ERRORE TIMEOUT");
    if (esito != 0)
        return QStringLiteral("ERRORE SCRITTURA FLASH");
    // Updated only after the board has confirmed, so a timeout or a refusal leaves the previous
    // value in place.
    dettaglio = valore;
    return QStringLiteral("OK");
}

QString TconnectScheda::abilita485(const QString& indirizzo, const QString& mode)
{
    inviaDomanda(indirizzo, QStringLiteral("H"), {QLatin1Char('#') + mode});
    return esitoComeA(attendiRisposta(timeoutMs()));
}

QString TconnectScheda::scriviContatore(const QString& indirizzo, const QString& numeroContatore, const QString& nuovoValore)
{
    inviaDomanda(indirizzo, QStringLiteral("Y"), {numeroContatore, nuovoValore});
    if (!attendiRisposta(timeoutMs()))
        return QStringLiteral("ERRORE TIMEOUT");
    // Here only 1 counts as an error, whereas esitoComeA takes every value other than 0 as one.
    return esito == 1 ? QStringLiteral("ERRORE") : QStringLiteral("OK");
}

QString TconnectScheda::inviaConRound(const QString& indirizzo, const QString& lettera, const QString& argomento,
                                      const QString& logTimeout, const QString& logEsito)
{
    const auto rispostaOStop = [this] { return stopFlag || (rispostaRicevuta && elaborazioneDati); };
    // Up to three rounds, each with a complete inviaDomanda, so for a letter that inviaDomanda
    // itself repeats a silent board can see nine sends. The rounds end early on a reply, a stop,
    // or a request that failed or was refused.
    for (int round = 1; round <= 3; ++round) {
        clk().wait(0);
        inviaDomanda(indirizzo, lettera, {argomento});
        // A reply ends the wait only within its first 20 ms; later it runs its full time.
        const qint64 attesa = timeoutMs();
        // With a time of 500 ms the wait splits into 20 and 480; with 10 ms it is 10 and 0, so the
        // second part is never negative.
        const qint64 breve = std::min<qint64>(20, attesa);
        if (m_domandaFallita || m_attese > 0)
            break;
        // The second wait does not look for the reply, but one that arrives during it is still
        // accepted by the test below. A reply after 30 ms is therefore acted on only when the full
        // time is over.
        if (!attendi(breve, rispostaOStop))
            attendi(attesa - breve, [this] { return stopFlag; });
        if (stopFlag || (rispostaRicevuta && elaborazioneDati))
            break;
    }
    if (!rispostaOk()) {
        if (logFlag)
            log(kUtilityLog, logTimeout);
        return QStringLiteral("ERRORE TIMEOUT");
    }
    if (logFlag)
        log(kUtilityLog, logEsito + QString::number(esito));
    return esito == 0 ? QStringLiteral("OK") : QStringLiteral("ERRORE");
}

QString TconnectScheda::commutaCanali(const QString& indirizzo, const QString& canale)
{
    return inviaConRound(indirizzo, QStringLiteral("C"), canale, QStringLiteral("TIMEOUT COMMUTAZIONE CANALE"),
                         QStringLiteral("Esito:"));
}

QString TconnectScheda::impostaTipoPresenza(const QString& indirizzo, const QString& tipo)
{
    return inviaConRound(indirizzo, QStringLiteral("f"), tipo, QStringLiteral("TIMEOUT IMPOSTAZIONE TIPO PRESENZA"),
                         QStringLiteral("Esito:"));
}

QString TconnectScheda::scaricaFrequenze(const QString& indirizzo, int& freqVuotoSX, int& freqVuotoDX, int& freqSlittSX,
                                         int& freqSlittDX, int& PiccoFrenoSX, int& PiccoFrenoDX)
{
    const int salvato = TIMEOUT;
    // The waits inside inviaDomanda use this field too, so it is raised for the whole exchange and
    // put back before either return. The output arguments are written only when a reply came.
    TIMEOUT = 2000;
    inviaDomanda(indirizzo, QStringLiteral("E"), {QString()});
    const bool in = attendiRisposta(TIMEOUT);
    TIMEOUT = salvato;
    if (!in)
        return QStringLiteral("NO DATA");
    freqVuotoSX = frequenzaVuotoSX;
    freqVuotoDX = frequenzaVuotoDX;
    freqSlittSX = frequenzaSlittamentoSX;
    freqSlittDX = frequenzaSlittamentoDX;
    PiccoFrenoSX = PiccofrenoSX;
    PiccoFrenoDX = PiccofrenoDX;
    return QStringLiteral("OK");
}

bool TconnectScheda::leggiDatiTotali(const QString& indirizzo, quint8& stato, double& vel1, double& vel2, double& vel3,
                                     double& vel4)
{
    inviaDomanda(indirizzo, QStringLiteral("X"), {QString()});
    if (!attendiRisposta(timeoutMs()))
        return false;
    // A reply of another channel type carries no usable speeds for this call: the outputs keep
    // their values and the result is false.
    if (TIPOCANALE != QLatin1Char('F') && TIPOCANALE != QLatin1Char('P'))
        return false;
    stato = statoInput;
    vel1 = velRullinoDx;
    vel2 = velRullinoSx;
    vel3 = velRulloDx;
    vel4 = velRulloSx;
    return true;
}

// The shared request behind the input readers: on true, statoInput and the frequencies f1 to f4
// come from this reply, and each reader picks and converts the ones it needs.
bool TconnectScheda::leggiIngressi(const QString& indirizzo)
{
    inviaDomanda(indirizzo, QStringLiteral("I"), {QString()});
    return attendiRisposta(timeoutMs());
}

bool TconnectScheda::leggiInputDigitali(const QString& indirizzo, quint8& stato, double& vel1, double& vel2,
                                        double& vel3, double& vel4)
{
    if (!leggiIngressi(indirizzo))
        return false;
    stato = statoInput;
    // f1 and f2 are the right and left rullini, f3 and f4 the right and left rulli. The
    // frequencies stay in tenths of a hertz here, unlike after the one-sided readers.
    vel1 = kmhRullini(f1);
    vel2 = kmhRullini(f2);
    vel3 = kmhRulli(f3);
    vel4 = kmhRulli(f4);
    return true;
}

namespace {
// Turns the four stored frequencies from tenths of a hertz into hertz, in place: 1000 becomes 100.
// Running it twice on one reply would divide twice.
void decimi(schedacodec::ReplyFields& r)
{
    r.f1 /= 10;
    r.f2 /= 10;
    r.f3 /= 10;
    r.f4 /= 10;
}
} // namespace

bool TconnectScheda::leggiInputDigitaliLatoSX(const QString& indirizzo, quint8& stato, double& vel1, double& vel2)
{
    if (!leggiIngressi(indirizzo))
        return false;
    stato = statoInput;
    // The one-sided readers give the rulli first and the rullini second, the reverse of
    // leggiInputDigitali.
    vel1 = kmhRulli(f4);
    vel2 = kmhRullini(f2);
    // Must follow the conversions, which divide by ten themselves; done earlier, both speeds would
    // come out ten times too low. It also scales the two frequencies of the other side.
    decimi(*this);
    return true;
}

bool TconnectScheda::leggiInputDigitaliLatoDX(const QString& indirizzo, quint8& stato, double& vel1, double& vel2)
{
    if (!leggiIngressi(indirizzo))
        return false;
    stato = statoInput;
    vel1 = kmhRulli(f3);
    vel2 = kmhRullini(f1);
    decimi(*this);
    return true;
}

bool TconnectScheda::leggiInputDigitaliLatoSxRPM(const QString& indirizzo, quint8& stato, double& vel1, double& vel2)
{
    if (!leggiIngressi(indirizzo))
        return false;
    stato = statoInput;
    vel1 = rpmRulli(f4);
    vel2 = rpmRullini(f2);
    decimi(*this);
    return true;
}

bool TconnectScheda::leggiInputDigitaliLatoDxRPM(const QString& indirizzo, quint8& stato, double& vel1, double& vel2)
{
    if (!leggiIngressi(indirizzo))
        return false;
    stato = statoInput;
    vel1 = rpmRulli(f3);
    vel2 = rpmRullini(f1);
    decimi(*this);
    return true;
}

// Common path of the sample block commands. The outputs are written only for "OK"; a reply whose
// delay is 0 or less gives "NO DATA".
QString TconnectScheda::bloccoCampioni(const QString& lettera, const QString& indirizzo, const QString& canale,
                                       int attesaMs, bool limiteM, int& delayOut, int& fineOut, Tdati& datiOut)
{
    const int salvato = TIMEOUT;
    // Replaces the shared TIMEOUT for the sends inside inviaDomanda as well as for the wait after
    // them, and is undone before the result is examined.
    TIMEOUT = attesaMs;
    inviaDomanda(indirizzo, lettera, {QLatin1Char('#') + canale});
    const bool in = attendiRisposta(TIMEOUT);
    TIMEOUT = salvato;

    // With limiteM the delay must also lie below kMaxDelayM. Without a reply `delay` may be left
    // over from an earlier block, which is why it is tested together with `in`.
    const bool registrato = limiteM ? (delay > 0 && delay < schedacodec::kMaxDelayM) : delay > 0;
    if (in && registrato) {
        delayOut = delay;
        fineOut = fineClock;
        // The samples are decoded into `dati`, so a caller that passes that very table already has
        // them and the copy is skipped.
        if (&datiOut != &dati)
            datiOut = dati;
        return QStringLiteral("OK");
    }
    if (in && delay <= 0)
        return QStringLiteral("NO DATA");
    // Reached when no reply came, and also when one came with a delay at or above the limit for M.
    log(kUtilityLog, QStringLiteral("Timeout CANALE ") + canale);
    return QStringLiteral("ERRORE");
}

QString TconnectScheda::move(const QString& indirizzo, const QString& canale, int& delayOut, int& fineOut, Tdati& datiOut)
{
    return bloccoCampioni(QStringLiteral("M"), indirizzo, canale, 2000, true, delayOut, fineOut, datiOut);
}

QString TconnectScheda::moveK(const QString& indirizzo, const QString& canale, int& delayOut, int& fineOut,
                              Tdati& datiOut, int numeroDati)
{
    // Set before the request, because the arriving packet is checked and decoded against this
    // count. It keeps its value after the call.
    numValoriMAX = numeroDati;
    return bloccoCampioni(QStringLiteral("K"), indirizzo, canale, 10000, false, delayOut, fineOut, datiOut);
}

QString TconnectScheda::move_pedalometro(const QString& indirizzo, const QString& canale, int& delayOut, int& fineOut,
                                         Tdati& datiOut)
{
    return bloccoCampioni(QStringLiteral("N"), indirizzo, canale, 2000, false, delayOut, fineOut, datiOut);
}

bool TconnectScheda::leggiValoreCella(const QString& indirizzo, const QString& canale, int& valore)
{
    rispostaCompleta = false;
    rispostaRicevuta = false;
    elaborazioneDati = false;
    int round = 0;
    // At least one round, also for a round limit of 0 or less (which would never be met).
    do {
        // Each pass is a complete request with its own repeats. The loop ends on a stop, on a
        // decoded reply or after MAXTENTATIVI failed passes; a limit of 0 still gives one pass,
        // since the count is then 1 and no longer below it.
        inviaDomanda(indirizzo, QStringLiteral("R"), {QLatin1Char('#') + canale});
        if (!attendiRisposta(timeoutMs()))
            ++round;
    } while (!stopFlag && !(rispostaRicevuta && elaborazioneDati) && round < MAXTENTATIVI);
    if (!rispostaOk())
        return false;
    // Copied only after a good reply; on false the caller's variable keeps what it held.
    valore = valoreLettura;
    return true;
}
