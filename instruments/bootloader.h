#pragma once
// TBootloader: the controller board's firmware update. It switches the board into its
// bootloader with the board command B (through a TconnectScheda of the caller), then
// speaks the bootloader protocol (bootloadercodec) on its own serial port: each request
// waits at most 250 ms on the program clock for its reply, and ESC (stopBoot) ends a wait
// at once. Every reply chunk is logged to BOOTCOM.log and BOOTCOMDEC.log.
//
// The whole image is read and checked before anything is sent to the board; the device's
// silicon id and flash rows are compared with it right after Enter Bootloader and Get
// Flash Size, before any row is erased or written.

#include "instruments/bootloadercodec.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace platform {
class SerialPort;
}
class TconnectScheda;

// What the update tells the operator: the status line and the two progress bars.
class TBootloaderVista {
public:
    virtual ~TBootloaderVista() = default;
    virtual void stato(const QString& testo) = 0;
    virtual void progressoTotale(int percento) { (void)percento; }
    virtual void progressoParziale(int parte) { (void)parte; }
};

// The image for a bench: "update/upd<n>.cyacd" by bench kind and model code; upd5 when the
// board did not answer its version.
QString immagineFirmware(bool piastre, const QString& modello, bool schedaRisponde);

class TBootloader : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 kBaudBootloader = 57600;
    static constexpr int kTimeoutRichiestaMs = 250;
    static constexpr int kTentativiRiga = 6;
    static constexpr int kInviiFallitiMax = 5;
    static constexpr int kVerificheRiga = 4;

    explicit TBootloader(QObject* parent = nullptr);
    ~TBootloader() override;

    std::unique_ptr<platform::SerialPort> portaSeriale;
    QString logFolder;   // where BOOTCOM.log and BOOTCOMDEC.log go
    // The program's translation of the texts the update shows (status lines, message
    // boxes); none leaves them as written. A line with a row number or a count is made of
    // translated pieces joined around the numbers, so that the numbers never reach the
    // message table.
    std::function<QString(const QString&)> traduci;

    bool stopBoot = false;
    quint8 bootCommand = 0;
    bool inizioPacchetto = false, pacchettoCompleto = false, elaborazioneDati = false;
    int rowCheckSum = -1;
    bool checkSumRicevuta = false;
    int applicationCheckSum = 0;
    int Status = 0, DataLength = 0;
    QString codErrore;
    quint32 SiliconID = 0;
    int SiliconRev = 0;
    quint32 BootVersion = 0;
    int startFlash = 0, endFlash = 0;

    // The requests: true when a reply with status 0 arrived in time and ESC was not pressed.
    bool VerifyChecksumCommand();
    bool GetFlashSizeCommand(quint8 flashArrayID);
    bool EraseRowCommand(quint8 flashArrayID, quint16 flashRowNumber);
    bool SyncBootloaderCommand();
    bool SendDataCommand(const QByteArray& chunkData);
    bool EnterBootloaderCommand();
    bool ProgramRowCommand(quint8 flashArrayID, quint16 flashRowNumber, const QByteArray& chunkData);
    bool VerifyRowCommand(quint8 flashArrayID, quint16 flashRowNumber);
    bool ExitBootloaderCommand();

    // Received bytes (the port's receive event).
    void portaSerialeReceiveData(const QByteArray& data);

    // The whole update of the board at `indirizzo`, reached through `scheda` (whose link
    // is closed on the way), with the bootloader on `porta`. True when the application
    // checksum is valid at the end.
    bool bootloader(TconnectScheda& scheda, const QString& indirizzo, const QString& porta,
                    const QString& fileImmagine, TBootloaderVista& vista);

    void disconnetti();

private:
    bool richiesta(bootcodec::Comando comando, const QByteArray& dati, bool azzeraStop);
    bool programmaRiga(const bootcodec::RigaImmagine& r, int n, int righe, TBootloaderVista& vista);
    void log(const QString& file, const QString& testo) const;
    QString T(const QString& testo) const;

    bootcodec::Ricevitore m_ricevitore;
    bool m_rispostaFinita = false;   // a complete reply (of any status) arrived
};
