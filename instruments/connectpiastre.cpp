#include "instruments/connectpiastre.h"

#include "instruments/connectped.h"

#include "common/cadenza.h"
#include "common/helpers.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/serialport.h"

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace {

constexpr auto kComLog = "COMPIASTRE.log";
// The read loop's trace shares its file with the brake-peak analysis and the plate test,
// which write "error.log": "ERROR.log" is that same file where names ignore case, and a
// second file differing only by case would split one run's trace in two.
constexpr auto kErrorLog = "error.log";
// The pace of the waits for the vehicle: short, as the arrival time gives the entry
// speed, but an empty bench is not polled flat out.
constexpr int kPeriodoAttesaMs = 5;

// The library may report from its own threads: the box is shown on the GUI thread with
// copies of the texts.
void messaggioLibreria(int kind, const char* caption, const char* text)
{
    const QString c = QString::fromUtf8(caption ? caption : "");
    const QString t = QString::fromUtf8(text ? text : "");
    // An error box with its icon, an information box with its own, a plain box without.
    const QMessageBox::Icon icon = kind == PSTR_MESSAGE_ERROR  ? QMessageBox::Critical
                                   : kind == PSTR_MESSAGE_INFO ? QMessageBox::Information
                                                               : QMessageBox::NoIcon;
    const auto show = [icon, c, t] { platform::messageBox(t, c, QMessageBox::Ok, icon); };
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        show();
    else
        // A box raised by one of the library's worker threads is shown on the GUI thread and
        // the worker goes on: a worker held until OK would deadlock a GUI thread that is
        // waiting for that worker to end (the engine's stop joins its threads), and a Qt box
        // can only be shown on the GUI thread.
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}

int arrotonda(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

struct TConnectPIASTRE::Curve {
    Tdatafrenata dati{};
    Tdatafrenata temp{};
    Tdatafrenata prova{};
    tMultiPiattaforme multi{};
};

TConnectPIASTRE::TConnectPIASTRE(QObject* owner)
    : QObject(owner), com(std::make_unique<platform::SerialPort>()), logFolder(platform::dataFolder()),
      m_curve(std::make_unique<Curve>()), DATAFRENATA(m_curve->dati), DATAFRENATAtemp(m_curve->temp),
      DATAFRENATAPROVA(m_curve->prova), datifrenatamultivuvived(m_curve->multi),
      ImpostazioniFrenata(vuvived.ImpostazioniFrenata)
{
    com->setPort(QStringLiteral("\\\\.\\") + PORTA);
    com->setBaudRate(BAUDERATE);
    com->setPollingDelay(1);
    com->setInBufSize(4096);
    com->setOutBufSize(4096);
    connect(com.get(), &platform::SerialPort::dataReceived, this, &TConnectPIASTRE::ricevuti);
    connect(com.get(), &platform::SerialPort::errorOccurred, this,
            [this](const QString& what) { ScriviLog(logFolder, kComLog, "ERRORE I/O: " + what); });
}

TConnectPIASTRE::~TConnectPIASTRE()
{
    if (com->isOpen())
        com->close();
}

void TConnectPIASTRE::log(const QString& file, const QString& text) const
{
    if (FLAGLOG)
        ScriviLog(logFolder, file, text);
}

void TConnectPIASTRE::logTraffico(const QString& text) const
{
    log(QString::fromLatin1(kComLog), text);
}

bool TConnectPIASTRE::OPENCOM(const QString& porta)
{
    if (com->isOpen())
        com->close();
    com->setPort(QStringLiteral("\\\\.\\") + porta);
    com->setBaudRate(kBaudRate);
    com->setPollingDelay(1);
    // DTR off, RTS off, DTR not raised on opening: both lines are low from the open on
    // (the port lowers them right after the open, which on Linux raises them).
    com->setEnableDTROnOpen(false);
    com->setEnableRTSOnOpen(false);
    com->setCheckLineStatus(false);
    com->open();
    // The port opens at once or not at all; the wait covers a port that reports late.
    platform::clock().wait(5000, [this] { return com->isOpen(); });
    return com->isOpen();
}

bool TConnectPIASTRE::CLOSECOM()
{
    if (com->isOpen())
        com->close();
    return !com->isOpen();
}

QByteArray TConnectPIASTRE::CREA_DOMANDA(quint8 CANALE, const QByteArray& COMANDO)
{
    if (COMANDO.isEmpty())
        return {};
    cominviato = COMANDO;
    return piastrecodec::creaDomanda(CANALE, COMANDO);
}

// The port is not polled every millisecond: the platform's serial port hands each chunk of
// received bytes to this slot on the GUI thread as it arrives, and the exchange's wait wakes
// on it, so the chunks reach the parser in the same order and the silence time restarts
// with each, without a polling loop.
void TConnectPIASTRE::ricevuti(const QByteArray& data)
{
    ++m_pezzi;
    ANALIZZA_DATO(data);
}

void TConnectPIASTRE::ANALIZZA_DATO(const QByteArray& DATO)
{
    // The received bytes are logged as their decimal codes, like the request: written as
    // they came, their STX and ETX and any CR or LF byte of a value would cut or forge the
    // lines of the text log.
    if (FLAGLOG)
        logTraffico(QStringLiteral("RISPOSTA:") + QString::fromLatin1(piastrecodec::codiciDecimali(DATO)));
    dim = static_cast<int>(DATO.size());
    QList<piastrecodec::Frame> frames;
    const bool aperto = m_assembler.inFrame();
    m_assembler.feed(DATO, frames);
    if (!aperto && m_assembler.inFrame() && frames.isEmpty())
        risp = false;
    for (const auto& frame : frames) {
        const auto r = piastrecodec::analizza(frame, m_canale, cominviato);
        datarisp = frame.contenuto;
        idch = static_cast<int>(frame.contenuto.size());
        if (r.esito != piastrecodec::Esito::Ok) {
            // Not this board's answer to this request: the attempt has failed.
            if (FLAGLOG)
                logTraffico(QStringLiteral("RISPOSTA SCARTATA: ") + QString::fromLatin1(piastrecodec::testoEsito(r.esito)));
            risp = false;
            m_scartata = true;
            continue;
        }
        logTraffico(QStringLiteral("RISPOSTA RICEVUTA:"));
        if (r.stato) {
            if (*r.stato == piastrecodec::kAck)
                ERRORRISP = false;
            else if (*r.stato == piastrecodec::kNak)
                ERRORRISP = true;
        } else {
            ERRORRISP = false;
        }
        if (cominviato == "P") {
            PESO = r.peso;
            FRENO = r.freno;
        } else if (cominviato == "D") {
            DIVISIONE = r.cifra;
        } else if (cominviato == "B") {
            FLAGDIVISO10 = static_cast<quint8>(r.cifra);
        } else if (cominviato == "F") {
            FILTROCONVERTITORE = r.filtro;
        }
        inizio = false;
        fine = false;
        risp = true;
    }
    // A new frame opened after a complete one: the board is saying something else.
    if (m_assembler.inFrame() && !frames.isEmpty())
        risp = false;
    inizio = m_assembler.inFrame();
}

bool TConnectPIASTRE::INVIA_COMANDO(const QByteArray& COMANDO)
{
    struct Attesa {
        int& n;
        explicit Attesa(int& conto) : n(conto) { ++n; }
        ~Attesa() { --n; }
    } attesa(m_attese);
    ERRORTYPE = 0;
    m_canale = COMANDO.size() > 1 ? static_cast<quint8>(static_cast<quint8>(COMANDO[1]) - piastrecodec::kAddressBit) : 0;
    auto& clk = platform::clock();
    for (int tentativo = 1; tentativo <= kTentativi; ++tentativo) {
        risp = false;
        inizio = false;
        fine = false;
        m_scartata = false;
        datarisp.clear();
        m_assembler.reset();
        if (!COMANDO.isEmpty() && com->sendData(COMANDO) != COMANDO.size()) {
            STOPLETTURA = true;
            ERRORTYPE = 1;
            ScriviLog(logFolder, kComLog, QStringLiteral("ERRORE: ERRORE INVIO PORTA COM"));
            return false;
        }
        if (FLAGLOG)
            logTraffico(QStringLiteral("DOMANDA:") + QString::fromLatin1(piastrecodec::codiciDecimali(COMANDO)));

        // The silence time restarts with every received chunk.
        qint64 ultimo = clk.nowMs();
        quint64 pezzi = m_pezzi;
        for (;;) {
            const qint64 resto = ultimo + TIMEOUTLETTURA + 1 - clk.nowMs();
            if (resto <= 0 || STOPLETTURA || risp || m_scartata)
                break;
            clk.wait(resto, [&] { return STOPLETTURA || risp || m_scartata || m_pezzi != pezzi; });
            if (m_pezzi != pezzi) {
                pezzi = m_pezzi;
                ultimo = clk.nowMs();
                logTraffico(QStringLiteral("Risposta analizzata"));
            }
        }
        if (STOPLETTURA) {
            logTraffico(QStringLiteral("FINE TIMEOUT INVIO DOMANDA: STOPLETTURA"));
            return false;
        }
        if (risp)
            return true;
        logTraffico(QStringLiteral("FINE TIMEOUT INVIO DOMANDA: TIMEOUT"));
    }
    ERRORTYPE = 2;
    ScriviLog(logFolder, kComLog, QStringLiteral("ERRORE: RAGGIUNTO MASSIMO TENTEATIVI"));
    return false;
}

bool TConnectPIASTRE::IMPOSTAINDIRIZZO(int indirizzo, int nuovo)
{
    if (indirizzo < 0 || indirizzo > 127 || nuovo < 0 || nuovo > 127)
        return false;
    QByteArray comando("c");
    comando.append(static_cast<char>(static_cast<quint8>(nuovo + 128)));
    return INVIA_COMANDO(CREA_DOMANDA(static_cast<quint8>(indirizzo), comando));
}

bool TConnectPIASTRE::leggiPiastra(int c)
{
    PESO = 0;
    FRENO = 0;
    return INVIA_COMANDO(CREA_DOMANDA(static_cast<quint8>(c), QByteArrayLiteral("P")));
}

// ---- the read loop ----

bool TConnectPIASTRE::SALITA_VUVIVED(const QString& TIPO)
{
    const bool autoMoto = TIPO == QLatin1String("AUTO") || TIPO == QLatin1String("MOTO");
    if (autoMoto && !MONOASSE) {
        ATTESAASSE = {3, 4};
        LETTURAASSE = {1, 2, 3, 4};
        const bool disabilitata[4] = {VUVIVED1DISABILITATA, VUVIVED2DISABILITATA, VUVIVED3DISABILITATA,
                                      VUVIVED4DISABILITATA};
        for (int k = 0; k < 4; ++k)
            if (disabilitata[k])
                LETTURAASSE.erase(k + 1);
    } else if (autoMoto) {
        ATTESAASSE = ASSEANTERIORE ? std::set<int>{1, 2} : std::set<int>{3, 4};
        LETTURAASSE = ATTESAASSE;
    } else if (ASSEANTERIORE) {
        ATTESAASSE = {1, 2, 3, 4};
        LETTURAASSE = {1, 2, 3, 4};
    } else {
        ATTESAASSE = {3, 4};
        LETTURAASSE = {3, 4};
    }

    int peso = 0;
    const auto sopraTrigger = [&] { return peso >= TRIGGERPESO && peso < kPesoGuasto; };
    // The wait for the vehicle has no time limit (it arrives when the driver is ready); a
    // line on which no watched plate answers a whole round ends it (lineaMuta). Mends a
    // failure reported as success: on a dead line the screen went on inviting the driver
    // onto the plates as if the bench were ready, and a braking made then was recorded by
    // nothing, lost; the test now tells the line's failure and offers the step again.
    lineaMuta = false;
    TCADENZA cadenza(kPeriodoAttesaMs);
    while (!sopraTrigger() && !lineaMuta && cadenza.ciclo([this] { return STOPLETTURA; })) {
        GiroPiastre giro;
        for (int c = 1; c <= 4 && !STOPLETTURA; ++c) {
            if (!ATTESAASSE.contains(c))
                continue;
            peso = 0;
            if (leggiNelGiro(c, giro)) {
                peso = PESO;
                if (sopraTrigger()) {
                    log(kErrorLog, QStringLiteral("Rilevato peso superiore al trigger ") + QString::number(peso)
                                       + QStringLiteral(" vuvived :") + QString::number(c));
                    break;
                }
            }
        }
        fineGiro(giro);
    }
    const bool ok = sopraTrigger();
    if (ok)
        tempo1 = platform::clock().nowMs();
    return ok;
}

bool TConnectPIASTRE::AVVIO_LETTURA_FRENATA()
{
    auto& clk = platform::clock();
    log(kErrorLog, QStringLiteral("INIZIO"));
    if (ConnectPed) {
        ConnectPed->ped1Flag = false;
        ConnectPed->ped2Flag = false;
        for (int p = 1; p <= 2; ++p)
            for (int i = 1; i <= 299 && i <= TconnectPed::kCampioni; ++i)
                ConnectPed->datiPedalometro[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] = 0;
    }
    if (MAXLETTURE > kRigheFrenata) {
        log(kErrorLog, QStringLiteral("MAXLETTURE ") + QString::number(MAXLETTURE) + QStringLiteral(" ridotto a ")
                           + QString::number(kRigheFrenata));
        MAXLETTURE = kRigheFrenata;
    }
    const qint64 T0 = clk.nowMs();
    // The run's time limit: the stop decision without the stability test.
    const qint64 limite = MONOASSE ? 5000 : 3000;
    bool anteriore = false;
    bool frenataIniziata = false;
    bool frenataFinita = false;
    bool stop = false;
    for (auto& p : DATIPESOSTABILE)
        p.fill(0);
    std::array<int, 4> soglia{9999, 9999, 9999, 9999};
    std::array<bool, 4> frenante{};
    int s = 1;
    int j = 1;

    lineaMuta = false;
    while (!STOPLETTURA && !lineaMuta && j <= MAXLETTURE && !stop) {
        CellInfo_PstrFreniKvr& row = DATAFRENATA[static_cast<std::size_t>(j)];
        // A plate that does not answer carries the previous cycle's value. Keeping what the
        // row held would put the same row of an earlier run (another vehicle's forces) into
        // this run's curve.
        const CellInfo_PstrFreniKvr prima = j > 1 ? DATAFRENATA[static_cast<std::size_t>(j - 1)] : CellInfo_PstrFreniKvr{};
        row = CellInfo_PstrFreniKvr{};
        GiroPiastre giro;
        for (int c = 1; c <= 4 && !STOPLETTURA; ++c) {
            const auto k = static_cast<std::size_t>(c - 1);
            if (!LETTURAASSE.contains(c))
                continue;
            row.p[k] = prima.p[k];
            row.a[k] = prima.a[k];
            if (leggiNelGiro(c, giro)) {
                row.p[k] = PESO;
                row.a[k] = FRENO;
                if ((c == 1 || c == 2) && PESO > TRIGGERPESO && !anteriore) {
                    anteriore = true;
                    tempo2 = clk.nowMs();
                    log(kErrorLog, QStringLiteral("Rilevata salita vuvived anteriore n\u00b0 ") + QString::number(c));
                }
            }
        }
        // No plate answered in the whole cycle: the run cannot go on. Going on would record
        // a curve of stale values and, with no braking ever seen, report it as a good run.
        if (fineGiro(giro))
            break;
        // The row's pedal forces are the pedal meter's readings of the cycle, whichever plates
        // the run reads. They are not zeroed for a plate outside the read set: the plates
        // are read in order 1 to 4, so a front single-axle run (plates 3 and 4 not read) or
        // a disabled plate 4 would leave every row of the run with pedal forces 0, and the
        // brake-peak analysis would then accept a peak whatever force was on the pedal or
        // lever (its control check compares these forces with the vehicle's limit).
        if (ConnectPed) {
            row.pdl1 = static_cast<int16_t>(ConnectPed->ped1 & 0xFFFF);
            row.pdl2 = static_cast<int16_t>(ConnectPed->ped2 & 0xFFFF);
        }
        row.t = static_cast<uint32_t>(std::max<qint64>(clk.nowMs() - T0, 0));
        if (FLAGLOG)
            log(kErrorLog, QStringLiteral("CICLO ") + QString::number(j) + QLatin1Char(':') + QString::number(row.t));
        if (STOPLETTURA)
            break;
        if (dt > 0) {
            clk.wait(dt, [this] { return STOPLETTURA; });
        }

        if (!frenataFinita) {
            for (std::size_t i = 0; i < 4; ++i) {
                const int w = row.p[i];
                soglia[i] = w <= 100 ? w + 100 : arrotonda(TRIGGERFRENO / 100.0 * w);
            }
            if (FLAGLOG)
                log(kErrorLog, QStringLiteral("SOGLIE:  ") + QString::number(soglia[0]) + QLatin1Char(' ')
                                   + QString::number(soglia[1]) + QLatin1Char(' ') + QString::number(soglia[2])
                                   + QLatin1Char(' ') + QString::number(soglia[3]));
            const auto forze = [&row] {
                return QString::number(row.a[0]) + QLatin1Char(' ') + QString::number(row.a[1]) + QLatin1Char(' ')
                       + QString::number(row.a[2]) + QLatin1Char(' ') + QString::number(row.a[3]);
            };
            // Only a plate that braked ends the braking, and a braked plate whose force
            // stays above its threshold ends it once the run's time limit has passed. Mends
            // a plainly wrong result (a run cut before its braking is over): the plates that never brake (the front
            // ones of a parking run, an empty plate) are below their thresholds from the
            // start, so taken as ending the braking they end it in the cycle after it
            // began; the stop decision then ends the run as soon as the weights have held
            // steady for 20 cycles, while the braked wheels still brake, and the brake-peak
            // analysis finds no peak that has fallen (no force for the run). The time limit
            // keeps a plate whose force never falls (a wheel held braked, a brake channel
            // off its zero) from holding the run to MAXLETTURE: the stop decision ends it.
            for (std::size_t i = 0; i < 4; ++i)
                if (row.a[i] > soglia[i])
                    frenante[i] = true;
            if (!frenataIniziata) {
                for (std::size_t i = 0; i < 4; ++i)
                    if (frenante[i])
                        frenataIniziata = true;
                if (frenataIniziata && FLAGLOG)
                    log(kErrorLog, QStringLiteral("RILEVATA FRENATA IN SALITA:") + forze());
            } else {
                for (std::size_t i = 0; i < 4; ++i)
                    if (frenante[i] && row.a[i] < soglia[i])
                        frenataFinita = true;
                if (clk.nowMs() - T0 >= limite)
                    frenataFinita = true;
                if (frenataFinita && FLAGLOG)
                    log(kErrorLog, QStringLiteral("RILEVATA FRENATA IN DISCESA:") + forze());
            }
        }
        if (!frenataFinita) {
            // Still braking, or not yet.
        } else if (stabilita) {
            if (clk.nowMs() - T0 >= TEMPOSTABILITA) {
                for (std::size_t i = 0; i < 4; ++i)
                    DATIPESOSTABILE[i][static_cast<std::size_t>(s)] = row.p[i];
                ++s;
                if (s > 20) {
                    int stabili = 0;
                    for (std::size_t i = 0; i < 4; ++i) {
                        long long somma = 0;
                        for (int k = 1; k <= 20; ++k) {
                            const int w = DATIPESOSTABILE[i][static_cast<std::size_t>(k)];
                            somma += w;
                            log(kErrorLog, QStringLiteral("Vuvived") + QString::number(i + 1) + QStringLiteral(" - Valore")
                                               + QString::number(k) + QStringLiteral(": ") + QString::number(w));
                        }
                        const long long media = somma / 20;
                        double varianza = 0;
                        for (int k = 1; k <= 20; ++k) {
                            const double d = DATIPESOSTABILE[i][static_cast<std::size_t>(k)] - static_cast<double>(media);
                            varianza += d * d;
                        }
                        const int sd = arrotonda(std::sqrt(varianza / 20.0));
                        const double dsr = media != 0 ? sd / static_cast<double>(media) * 100.0 : 0.0;
                        log(kErrorLog, QStringLiteral("DSR") + QString::number(i + 1) + QStringLiteral(": ")
                                           + QString::number(arrotonda(dsr)));
                        log(kErrorLog, QStringLiteral("MEDIA") + QString::number(i + 1) + QStringLiteral(": ")
                                           + QString::number(media));
                        if (media == 0 || dsr < DEVSTANDARD)
                            ++stabili;
                    }
                    log(kErrorLog, QStringLiteral("K:") + QString::number(stabili));
                    if (stabili == 4)
                        stop = true;
                    else
                        s = 1;
                }
            }
        } else if (clk.nowMs() - T0 >= limite) {
            stop = true;
        }
        ++j;
    }

    const bool ok = !STOPLETTURA && !lineaMuta && (stop || j > MAXLETTURE);
    if (ok)
        LETTUREPROVA = j - 1;
    if (STOPLETTURA)
        log(kErrorLog, QStringLiteral("LETTURE FRENATA: STOP LETTURA"));
    log(kErrorLog, QStringLiteral("LETTURE FRENATA:") + QString::number(LETTUREPROVA));

    const qint64 diff = tempo2 - tempo1;
    velocitaIngresso = diff > 0 ? ImpostazioniFrenata.lunghezzaVuvived / (diff / 1000.0) * 3.6 : -1.0;
    // The two moments as times of day (ms kept: they give the speed); one never noted is 0.
    const auto ora = [&clk](qint64 ms) {
        const QTime t = ms == 0 ? QTime(0, 0) : clk.nowStamp().addMSecs(ms - clk.nowMs()).time();
        return t.toString(QStringLiteral("hh:mm:ss.zzz"));
    };
    log(kErrorLog, QStringLiteral("tempo1: ") + ora(tempo1) + QStringLiteral(" - tempo2: ")
                       + ora(tempo2) + QStringLiteral(" (*) diff1: ") + QString::number(diff)
                       + QStringLiteral(" (*) diff2: ") + QString::number(-diff));
    if (ok)
        ricampiona();
    return ok;
}

void TConnectPIASTRE::ricampiona()
{
    const int n = std::clamp(LETTUREPROVA, 0, kRigheFrenata);
    if (n < 1) {
        NUMLETTURAFRENATA = 0;
        return;
    }
    FunzioniCanali* canali = nullptr;
    _CreateCanali_PstrFreniKvr(&canali, 8);
    const int tFine = static_cast<int>(DATAFRENATA[static_cast<std::size_t>(n)].t);
    for (int ch = 1; ch <= 8; ++ch) {
        const auto k = static_cast<std::size_t>((ch - 1) / 2);
        const bool peso = ch % 2 == 1;
        _SetCanale_PstrFreniKvr(canali, ch, n, 0, tFine);
        for (int l = 1; l <= n; ++l) {
            const auto& r = DATAFRENATA[static_cast<std::size_t>(l)];
            _SetValue_PstrFreniKvr(canali, ch, l - 1, peso ? r.p[k] : r.a[k]);
        }
    }
    const double durata = static_cast<double>(DATAFRENATA[static_cast<std::size_t>(n)].t) - DATAFRENATA[1].t;
    NUMLETTURAFRENATA = std::clamp(arrotonda(durata / 5.0), 0, kMaxLettureFrenata);
    for (int f = 1; f <= NUMLETTURAFRENATA; ++f) {
        auto& r = DATAFRENATA[static_cast<std::size_t>(f)];
        for (int ch = 1; ch <= 8; ++ch) {
            const auto k = static_cast<std::size_t>((ch - 1) / 2);
            int v = 0;
            _GetValue_PstrFreniKvr(canali, ch, 5 * f, &v);
            (ch % 2 == 1 ? r.p[k] : r.a[k]) = v;
        }
    }
    _DeleteCanali_PstrFreniKvr(&canali);

    for (int giro = 0; giro < 3; ++giro) {
        DATAFRENATAtemp = DATAFRENATA;
        for (int f = 2; f <= NUMLETTURAFRENATA - 1; ++f) {
            auto& r = DATAFRENATA[static_cast<std::size_t>(f)];
            const auto& a = DATAFRENATAtemp[static_cast<std::size_t>(f - 1)];
            const auto& b = DATAFRENATAtemp[static_cast<std::size_t>(f)];
            for (std::size_t k = 0; k < 4; ++k) {
                r.p[k] = (a.p[k] + b.p[k]) / 2;
                r.a[k] = (a.a[k] + b.a[k]) / 2;
            }
        }
    }
}

// A read in which a plate of the axle did not answer fails: its stale value would
// otherwise count as a weight read now (a static weight summed from an earlier vehicle,
// an empty bench taken for a loaded one).
bool TConnectPIASTRE::AVVIO_LETTURA_PIASTRE()
{
    bool tutte = true;
    lineaMuta = false;
    GiroPiastre giro;
    for (int c = 1; c <= 4 && !STOPLETTURA; ++c) {
        if (!LETTURAASSE.contains(c))
            continue;
        if (leggiNelGiro(c, giro)) {
            LETTURAPIASTRE.p[static_cast<std::size_t>(c - 1)] = PESO;
            LETTURAPIASTRE.a[static_cast<std::size_t>(c - 1)] = FRENO;
        } else {
            tutte = false;
        }
    }
    fineGiro(giro);
    return !STOPLETTURA && tutte;
}

bool TConnectPIASTRE::leggiNelGiro(int c, GiroPiastre& giro)
{
    const bool risposta = leggiPiastra(c);
    return giro.conta(c, risposta, ERRORTYPE);
}

bool TConnectPIASTRE::GiroPiastre::conta(int piastra, bool risposta, quint8 errore)
{
    ++lette;
    if (!risposta && (errore == 1 || errore == 2)) {
        ++mute;
        if (!elenco.isEmpty())
            elenco += QLatin1Char(',');
        elenco += QString::number(piastra);
    }
    return risposta;
}

bool TConnectPIASTRE::fineGiro(const GiroPiastre& giro)
{
    if (giro.lette == 0 || giro.mute < giro.lette) {
        m_silenzioRegistrato = false;
        return false;
    }
    lineaMuta = true;
    // Logged whatever the trace setting: the operator is told, the log says which plates.
    if (!m_silenzioRegistrato)
        ScriviLog(logFolder, kErrorLog, QStringLiteral("NESSUNA RISPOSTA DALLE PIASTRE ") + giro.elenco);
    m_silenzioRegistrato = m_attesaDiscesa;
    return true;
}

bool TConnectPIASTRE::ATTESA_DISCESA_PIASTRE(int PESO_, int ATTESA)
{
    auto& clk = platform::clock();
    const platform::Deadline limite(ATTESAMASSIMADISCESA);
    bool inCorso = false;
    qint64 inizio = 0;
    // A read in which no plate answers counts no plate free, as any failed read: the wait
    // goes on to its end, and lineaMuta stays as its last read left it.
    m_attesaDiscesa = true;
    m_silenzioRegistrato = false;
    lineaMuta = false;
    TCADENZA cadenza(kPeriodoAttesaMs);
    while (cadenza.ciclo([this] { return STOPLETTURA; })) {
        bool libere = false;
        if (AVVIO_LETTURA_PIASTRE() && !LETTURAASSE.empty()) {
            // Only the plates read in this wait count. Mends a plainly wrong result: a plate
            // outside the read set holds whatever it last read (an earlier vehicle's load,
            // the other axle of a single-axle run), and counting it took that old load for
            // a vehicle still on the plates, so the wait never saw them free and held the
            // test to the wait's limit.
            libere = std::all_of(LETTURAASSE.begin(), LETTURAASSE.end(), [&](int c) {
                return c >= 1 && c <= 4 && LETTURAPIASTRE.p[static_cast<std::size_t>(c - 1)] < PESO_;
            });
        }
        if (libere && !inCorso) {
            inCorso = true;
            inizio = clk.nowMs();
        } else if (!libere) {
            inCorso = false;
        }
        if (STOPLETTURA)
            break;
        if (inCorso && clk.nowMs() - inizio > ATTESA)
            break;
        // The wait has no limit of its own; every wait of the program is bounded, so a
        // vehicle left standing on the plates, or a line that stays silent, does not hang
        // the test.
        if (limite.expired()) {
            ScriviLog(logFolder, kErrorLog, QStringLiteral("ATTESA DISCESA PIASTRE OLTRE IL LIMITE DI ")
                                                + QString::number(ATTESAMASSIMADISCESA) + QStringLiteral(" ms"));
            break;
        }
    }
    m_attesaDiscesa = false;
    m_silenzioRegistrato = false;
    return true;
}

double TConnectPIASTRE::CALCOLO_PESOTOTALE_PIASTRE(bool monoasse, bool monoasseAnteriore)
{
    if (!AVVIO_LETTURA_PIASTRE())
        return 0;
    double somma = 0;
    if (!monoasse || monoasseAnteriore)
        somma += static_cast<double>(LETTURAPIASTRE.p[0]) + LETTURAPIASTRE.p[1];
    if (!monoasse || !monoasseAnteriore)
        somma += static_cast<double>(LETTURAPIASTRE.p[2]) + LETTURAPIASTRE.p[3];
    return somma;
}

int TConnectPIASTRE::AZZERAMENTOSENSORI()
{
    int maschera = 0;
    for (int c = 1; c <= 4; ++c) {
        const bool z1 = INVIA_COMANDO(CREA_DOMANDA(static_cast<quint8>(c), QByteArrayLiteral("Z1")));
        const bool z1Ok = z1 && !ERRORRISP;
        if (ERRORRISP)
            continue;
        const bool z2 = INVIA_COMANDO(CREA_DOMANDA(static_cast<quint8>(c), QByteArrayLiteral("Z2")));
        if (z1Ok && z2 && !ERRORRISP)
            maschera |= 1 << (c - 1);
    }
    return maschera;
}

// ---- analyses ----

void TConnectPIASTRE::RilevaPiccoFrenata(const QString& categoria, const tdatiVeicolo& DATIVEICOLO, quint8 TIPOFRENATA,
                                         quint8 /*ordineAsse*/, bool ASSEDOPPIO)
{
    ParametriPicco par;
    par.categoria = categoria;
    par.veicolo = DATIVEICOLO;
    par.TIPOFRENATA = TIPOFRENATA;
    par.ASSEDOPPIO = ASSEDOPPIO;
    par.lunghezzaVuvived = ImpostazioniFrenata.lunghezzaVuvived;
    par.USAVELOCITAPIASTRE = USAVELOCITAPIASTRE;
    par.FLAGLOG = FLAGLOG;
    // The start, cut and peak lines are always written; FLAGLOG adds the list of the results.
    const TracciaPiastre traccia = [this](const QString& file, const QString& text) {
        ScriviLog(logFolder, file, text);
    };
    ::RilevaPiccoFrenata(DATAFRENATA, DATAFRENATAPROVA, NUMLETTURAFRENATA, par, risultatifrenata,
                         vuvived.risultatiAnalisiFrenata, FrenoAmmissibile, FrenoAmmissibile2, traccia);
}

bool TConnectPIASTRE::ElaborazioneCurvaAutocarro(bool LEGGERO, TRISULTATIASSETOTALE& RISULTATIVEICOLO,
                                                 quint8 ASSIMOTRICE, quint8 ASSIVEICOLO)
{
    const bool ok = ::ElaborazioneCurvaAutocarro(datifrenatamultivuvived, LEGGERO, RISULTATIVEICOLO, ASSIMOTRICE, ASSIVEICOLO);
    if (!ok)
        ScriviLog(logFolder, kErrorLog, QStringLiteral("NUMERO ASSI NON VALIDO: ") + QString::number(ASSIVEICOLO));
    return ok;
}

void iniziaLibreriaPiastre()
{
    _SetMessageSink_PstrFreniKvr(&messaggioLibreria);
    // The library opens its plate and pedal ports by COM number and reads the environment's
    // port map itself; the devices the installation settings give, it is told here. Without
    // them a port mapped in the settings would be a different device for the library than
    // for the program's own clients.
    _SetPortMap_PstrFreniKvr(platform::PortMap::settingsText().toLocal8Bit().constData());
}
