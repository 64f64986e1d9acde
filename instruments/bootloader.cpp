// The controller board's firmware update over its bootloader.
#include "instruments/bootloader.h"

#include "common/helpers.h"
#include "instruments/connectscheda.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"

#include <QFile>
#include <QSet>

#include <cmath>
#include <utility>

using bootcodec::Comando;

namespace {
const QString kLogBoot = QStringLiteral("BOOTCOM.log");
const QString kLogBootDec = QStringLiteral("BOOTCOMDEC.log");
constexpr qint64 kMaxFileImmagine = 8 << 20;

// The reply data a request expects, in bytes (0: nothing to store).
int lunghezzaAttesa(quint8 comando)
{
    switch (static_cast<Comando>(comando)) {
    case Comando::VerifyChecksum: return 1;
    case Comando::GetFlashSize: return 4;
    case Comando::EnterBootloader: return 8;
    case Comando::VerifyRow: return 1;
    default: return 0;
    }
}
} // namespace

QString immagineFirmware(bool piastre, const QString& modello, bool schedaRisponde)
{
    static const QStringList kPiastre1{"K2240 RM", "K2240 LD", "K1240 RM", "K1240 LD", "J76", "J79"};
    static const QStringList kRulli3{"K1340", "K1340 LD", "J27", "K2340 GW", "K2347 RM",
                                     "K2340 RM", "K2340 NC", "K2340 XH", "J29", "J29K"};
    static const QStringList kRulli5{"K2369", "K2358"};
    int n = 5;
    if (schedaRisponde) {
        if (piastre)
            n = kPiastre1.contains(modello) ? 1 : 2;
        else
            n = kRulli3.contains(modello) ? 3 : kRulli5.contains(modello) ? 5 : 4;
    }
    return QStringLiteral("update/upd%1.cyacd").arg(n);
}

TBootloader::TBootloader(QObject* parent) : QObject(parent), portaSeriale(std::make_unique<platform::SerialPort>())
{
    portaSeriale->setBaudRate(kBaudBootloader);
    connect(portaSeriale.get(), &platform::SerialPort::dataReceived, this, &TBootloader::portaSerialeReceiveData);
}

TBootloader::~TBootloader() = default;

void TBootloader::log(const QString& file, const QString& testo) const
{
    ScriviLog(logFolder, file, testo);
}

QString TBootloader::T(const QString& testo) const
{
    return traduci ? traduci(testo) : testo;
}

void TBootloader::disconnetti()
{
    if (portaSeriale->isOpen())
        portaSeriale->close();
}

void TBootloader::portaSerialeReceiveData(const QByteArray& data)
{
    log(kLogBoot, QStringLiteral("RISPOSTA: ") + BytesToString(data));
    QString dec = QStringLiteral("RISPOSTA: ");
    for (const char c : data)
        dec += '-' + QString::number(static_cast<quint8>(c));
    log(kLogBootDec, dec);

    qsizetype pos = 0;
    while (pos < data.size()) {
        qsizetype usati = 0;
        inizioPacchetto = true;
        const auto esito = m_ricevitore.aggiungi(data.constData() + pos, data.size() - pos, &usati);
        pos += usati;
        using E = bootcodec::Ricevitore::Esito;
        if (esito == E::Incompleto)
            break;
        if (esito == E::ErroreChecksum) {
            const auto& r = m_ricevitore.risposta();
            log(kLogBoot, QStringLiteral("RISPOSTA: ERRORE CHECKSUM CKS CALCOLATO:[%1] - CKS RICEVUTO [%2]")
                              .arg(r.checksumAtteso & 0xFF)
                              .arg(r.checksumRicevuto & 0xFF));
            continue;
        }
        if (esito != E::Completo) {
            log(kLogBoot, QStringLiteral("RISPOSTA: PACCHETTO NON VALIDO"));
            continue;
        }
        pacchettoCompleto = true;
        m_rispostaFinita = true;
        const auto& r = m_ricevitore.risposta();
        Status = r.status;
        DataLength = static_cast<int>(r.dati.size());
        if (Status != 0) {
            codErrore = bootcodec::testoStato(Status);
            log(kLogBoot, codErrore);
            continue;
        }
        const QByteArray& d = r.dati;
        const auto b = [&](int i) { return static_cast<quint32>(static_cast<quint8>(d[i])); };
        if (DataLength == lunghezzaAttesa(bootCommand)) {
            switch (static_cast<Comando>(bootCommand)) {
            case Comando::VerifyChecksum:
                applicationCheckSum = static_cast<int>(b(0));
                checkSumRicevuta = true;
                break;
            case Comando::GetFlashSize:
                startFlash = static_cast<int>(b(0) | (b(1) << 8));
                endFlash = static_cast<int>(b(2) | (b(3) << 8));
                break;
            case Comando::EnterBootloader:
                SiliconID = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
                SiliconRev = static_cast<int>(b(4));
                BootVersion = b(5) | (b(6) << 8) | (b(7) << 16);
                break;
            case Comando::VerifyRow:
                rowCheckSum = static_cast<int>(b(0));
                checkSumRicevuta = true;
                break;
            default:
                break;
            }
        }
        elaborazioneDati = true;
    }
}

bool TBootloader::richiesta(Comando comando, const QByteArray& dati, bool azzeraStop)
{
    if (azzeraStop)
        stopBoot = false;
    inizioPacchetto = pacchettoCompleto = elaborazioneDati = false;
    m_rispostaFinita = false;
    m_ricevitore.reset();
    if (comando == Comando::VerifyChecksum)
        checkSumRicevuta = false;
    // A Verify Row whose reply carries no checksum byte leaves none to compare: the row's
    // check does not pass on the previous row's checksum.
    if (comando == Comando::VerifyRow) {
        rowCheckSum = -1;
        checkSumRicevuta = false;
    }
    if (!portaSeriale->isOpen() && !portaSeriale->open()) {
        platform::messageBox(T(QStringLiteral("Porta chiusa")));
        return false;
    }
    bootCommand = static_cast<quint8>(comando);
    const QByteArray p = bootcodec::pacchetto(comando, dati);
    if (portaSeriale->sendData(p) != p.size()) {
        platform::messageBox(T(QStringLiteral("errore")));
        return false;
    }
    platform::clock().wait(kTimeoutRichiestaMs, [this] { return elaborazioneDati || m_rispostaFinita || stopBoot; });
    return elaborazioneDati && !stopBoot;
}

bool TBootloader::VerifyChecksumCommand() { return richiesta(Comando::VerifyChecksum, {}, true); }
bool TBootloader::GetFlashSizeCommand(quint8 a) { return richiesta(Comando::GetFlashSize, QByteArray(1, char(a)), true); }
bool TBootloader::EraseRowCommand(quint8 a, quint16 r) { return richiesta(Comando::EraseRow, bootcodec::arrayRiga(a, r), true); }
bool TBootloader::SyncBootloaderCommand() { return richiesta(Comando::SyncBootloader, {}, false); }
bool TBootloader::SendDataCommand(const QByteArray& d) { return richiesta(Comando::SendData, d, false); }
bool TBootloader::EnterBootloaderCommand() { return richiesta(Comando::EnterBootloader, {}, true); }
bool TBootloader::ProgramRowCommand(quint8 a, quint16 r, const QByteArray& d)
{
    return richiesta(Comando::ProgramRow, bootcodec::arrayRiga(a, r) + d, false);
}
bool TBootloader::VerifyRowCommand(quint8 a, quint16 r) { return richiesta(Comando::VerifyRow, bootcodec::arrayRiga(a, r), false); }
bool TBootloader::ExitBootloaderCommand() { return richiesta(Comando::ExitBootloader, {}, true); }

bool TBootloader::programmaRiga(const bootcodec::RigaImmagine& r, int n, int righe, TBootloaderVista& vista)
{
    const quint8 attesa = bootcodec::checksumRiga(r.dati);
    const QString riga = T(QStringLiteral("Riga")) + ' ' + QString::number(n) + ' ';
    const QString tentativoN = T(QStringLiteral("Tentativo #"));
    for (int tentativo = 1; tentativo <= kTentativiRiga; ++tentativo) {
        vista.progressoParziale(0);
        int falliti = 0;
        for (int m = 1; m < bootcodec::kPartiRiga && falliti < kInviiFallitiMax; ++m) {
            const QByteArray pezzo = bootcodec::parte(r.dati, m - 1);
            if (pezzo.isEmpty())
                continue;
            while (falliti < kInviiFallitiMax) {
                const bool ok = SendDataCommand(pezzo);
                if (ok) {
                    vista.stato(riga + T(QStringLiteral("- scrittura parte")) + ' ' + QString::number(m) + ' '
                                + T(QStringLiteral("di 8 completata")));
                    vista.progressoParziale(m);
                    const int percento = static_cast<int>(
                        std::nearbyint(double((n - 1) * 8 + m + 1) / double(righe * 8) * 100.0));
                    vista.progressoTotale(percento);
                    vista.stato(T(QStringLiteral("Programmazione")) + ' ' + QString::number(percento)
                                + T(QStringLiteral("% completata")));
                } else {
                    ++falliti;
                    vista.stato(riga + T(QStringLiteral("- scrittura parte")) + ' ' + QString::number(m) + ' '
                                + T(QStringLiteral("di 8 non riuscita - Tentativo #")) + QString::number(falliti));
                    Attendi(500);
                }
                Attendi(15);
                if (ok)
                    break;
            }
        }
        if (falliti >= kInviiFallitiMax) {
            SyncBootloaderCommand();
            continue;
        }
        if (!ProgramRowCommand(r.array, r.riga, bootcodec::parte(r.dati, bootcodec::kPartiRiga - 1))) {
            vista.stato(T(QStringLiteral("Errore durante la scrittura della riga")) + ' ' + QString::number(n) + " - "
                        + tentativoN + QString::number(tentativo));
            Attendi(500);
            continue;
        }
        vista.stato(riga + T(QStringLiteral("- parte")) + QStringLiteral(" 8 ") + T(QStringLiteral("di 8 completata")));
        vista.progressoParziale(8);
        Attendi(15);
        vista.stato(riga + T(QStringLiteral("completata...verifica in corso...")));
        bool risposto = false;
        for (int v = 0; v < kVerificheRiga && !risposto; ++v) {
            Attendi(25);
            risposto = VerifyRowCommand(r.array, r.riga);
        }
        if (risposto) {
            if (rowCheckSum == attesa) {
                vista.stato(riga + T(QStringLiteral("completata...verifica OK!")));
                return true;
            }
            continue;
        }
        vista.stato(T(QStringLiteral("Errore durante la verifica della riga")) + ' ' + QString::number(n) + " - "
                    + tentativoN + QString::number(tentativo));
        Attendi(150);
        EraseRowCommand(r.array, r.riga);
        Attendi(150);
    }
    return false;
}

bool TBootloader::bootloader(TconnectScheda& scheda, const QString& indirizzo, const QString& porta,
                             const QString& fileImmagine, TBootloaderVista& vista)
{
    // The image first: a bad one never reaches the board. Found at a bad line halfway
    // through the programming, it would leave the board with part of its new firmware and
    // no valid application.
    bootcodec::Immagine im;
    qint64 dimensione = 0;
    {
        QFile f(fileImmagine);
        bootcodec::ErroreImmagine errore;
        dimensione = f.size();
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileImmagine) {
            vista.stato(T(QStringLiteral("File di aggiornamento non leggibile:")) + ' ' + fileImmagine);
            return false;
        }
        if (!bootcodec::leggiImmagine(f.readAll(), im, &errore)) {
            const QString dove = errore.linea > 0 ? T(QStringLiteral("riga")) + ' ' + QString::number(errore.linea) + ": "
                                                  : QString();
            vista.stato(T(QStringLiteral("File di aggiornamento non valido:")) + ' ' + dove + T(errore.motivo));
            log(kLogBoot, QStringLiteral("IMMAGINE RIFIUTATA: ") + errore.testo());
            return false;
        }
    }

    vista.stato(T(QStringLiteral("Attivazione bootloader in corso...")));
    Attendi(500);
    const QString avvio = scheda.avvioBootloader(indirizzo);
    portaSeriale->setPort(porta);
    portaSeriale->setBaudRate(kBaudBootloader);
    // DTR is not raised on opening, and RTS neither, as on the board's own link
    // (TconnectScheda::connettiSeriale): Linux raises both on every open.
    portaSeriale->setEnableDTROnOpen(false);
    portaSeriale->setEnableRTSOnOpen(false);
    if (avvio != QLatin1String("OK")) {
        vista.stato(T(QStringLiteral("L'applicazione non risponde. Tentativo accesso al bootload in corso...")));
        scheda.disconnettiSeriale();
        Attendi(500);
    } else {
        scheda.disconnettiSeriale();
        Attendi(2500);
        vista.stato(T(QStringLiteral("Bootloader attivato...")));
        Attendi(1000);
        if (!portaSeriale->isOpen() && !portaSeriale->open()) {
            vista.stato(T(QStringLiteral("Porta seriale non connessa")));
            return false;
        }
        vista.stato(T(QStringLiteral("Connessione seriale bootloader attivata")));
    }

    vista.stato(T(QStringLiteral("Analisi file...")));
    Attendi(500);
    // The rows the file size gives, as shown and as the space check counts them; the
    // progress counts the rows read. Mends a plainly wrong result and a crash (a division by zero): the
    // estimate counts rows of 288 bytes, so an image of shorter rows showed percentages
    // past 100, and one of 301 bytes or less (an estimate of 0) divided by zero.
    const int stimate = bootcodec::righeStimate(dimensione);
    const int righe = static_cast<int>(im.righe.size());
    vista.stato(T(QStringLiteral("Numero di righe:")) + ' ' + QString::number(stimate));
    Attendi(500);

    if (!EnterBootloaderCommand()) {
        disconnetti();
        vista.stato(T(QStringLiteral("Porta seriale non connessa.")));
        return false;
    }
    const auto rifiuta = [&](const QString& testo) {
        ExitBootloaderCommand();
        disconnetti();
        vista.stato(T(testo));
        log(kLogBoot, QStringLiteral("IMMAGINE RIFIUTATA: ") + testo);
        return false;
    };
    // A safety check of our own: an image made for another chip is refused before any row
    // is erased. The header's silicon id names the device the image was built for; written
    // into another one it leaves a board that no longer starts its application, and only
    // its bootloader answers.
    if (im.siliconId != SiliconID)
        return rifiuta(QStringLiteral("Il file di aggiornamento non corrisponde al dispositivo"));
    // The space check: the estimated rows must stay below the rows array 0 reports (last
    // minus first), so an image that fills them exactly is refused too; no answer leaves
    // no room.
    Attendi(50);
    const bool flash0 = GetFlashSizeCommand(0);
    Attendi(50);
    const std::pair<int, int> righeFlash0{startFlash, endFlash};
    if (!flash0 || stimate >= endFlash - startFlash) {
        vista.stato(T(QStringLiteral("Spazio non sufficiente")));
        disconnetti();
        return false;
    }
    // A safety check of our own beyond the estimate, which counts rows but not where they
    // go (nor rows of another length): every row the image names lies in the flash its
    // array reports, so no write aims outside it.
    QSet<quint8> array;
    for (const auto& r : im.righe)
        array.insert(r.array);
    for (const quint8 a : std::as_const(array)) {
        std::pair<int, int> limiti = righeFlash0;
        bool ok = true;
        if (a != 0) {
            Attendi(50);
            ok = GetFlashSizeCommand(a);
            Attendi(50);
            limiti = {startFlash, endFlash};
        }
        for (const auto& r : im.righe)
            if (r.array == a && (!ok || r.riga < limiti.first || r.riga > limiti.second))
                return rifiuta(QStringLiteral("Spazio non sufficiente"));
    }

    for (int n = 1; n <= righe; ++n) {
        if (!programmaRiga(im.righe[n - 1], n, righe, vista)) {
            ExitBootloaderCommand();
            disconnetti();
            vista.stato(T(QStringLiteral("Errore durante la procedura di aggiornamento")));
            return false;
        }
    }

    // The final verification waits at most one request time-out; silence counts as invalid.
    const bool valido = VerifyChecksumCommand() && checkSumRicevuta && applicationCheckSum != 0;
    vista.stato(T(valido ? QStringLiteral("Bootloader completato!") : QStringLiteral("Bootloader non valido!")));
    ExitBootloaderCommand();
    disconnetti();
    return valido;
}
