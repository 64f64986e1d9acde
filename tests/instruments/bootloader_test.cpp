// The firmware update against the simulated bootloader: the packet bytes, the reply
// assembler and the image reader by tables; the whole update in-process under the manual
// clock (faults, retries, refused images) and once over a pseudo-terminal.
#include "instruments/bootloader.h"
#include "instruments/bootloadercodec.h"
#include "instruments/connectscheda.h"

#include "benchsim/bootloaderdevice.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/serialport.h"

#include "testutil.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

using bootcodec::Comando;

struct Riga {
    quint8 array = 0;
    quint16 riga = 0;
    QByteArray dati;
};

QByteArray datiRiga(int n, int size = 288)
{
    QByteArray d(size, '\0');
    quint32 x = 2463534242u + static_cast<quint32>(n) * 7919u;
    for (char& c : d) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xFF);
    }
    return d;
}

QByteArray linea(const Riga& r, int lunghezzaDichiarata = -1, int danneggiaChecksum = 0)
{
    const int len = lunghezzaDichiarata >= 0 ? lunghezzaDichiarata : int(r.dati.size());
    QByteArray b;
    b.append(char(r.array));
    b.append(char(r.riga >> 8));
    b.append(char(r.riga & 0xFF));
    b.append(char(len >> 8));
    b.append(char(len & 0xFF));
    b += r.dati;
    quint8 s = 0;
    for (const char c : b)
        s = quint8(s + quint8(c));
    b.append(char(quint8(0 - s) + danneggiaChecksum));
    return ":" + b.toHex().toUpper() + "\r\n";
}

QByteArray immagine(quint32 silicon, const QList<Riga>& righe)
{
    QByteArray t = QByteArray::number(silicon, 16).rightJustified(8, '0').toUpper() + "0000\r\n";
    for (const Riga& r : righe)
        t += linea(r);
    return t;
}

QList<Riga> righe(int n, int prima = 20)
{
    QList<Riga> out;
    for (int i = 0; i < n; ++i)
        out << Riga{0, quint16(prima + i), datiRiga(i)};
    return out;
}

class Vista : public TBootloaderVista {
public:
    QStringList testi;
    int totale = 0;
    void stato(const QString& t) override { testi << t; }
    void progressoTotale(int p) override { totale = p; }
};

} // namespace

TEST(BootCodec, Pacchetti)
{
    EXPECT_EQ(bootcodec::pacchetto(Comando::EnterBootloader), testutil::hex("01 38 00 00 C7 FF 17"));
    EXPECT_EQ(bootcodec::pacchetto(Comando::GetFlashSize, QByteArray(1, '\0')), testutil::hex("01 32 01 00 00 CC FF 17"));
    EXPECT_EQ(bootcodec::pacchetto(Comando::VerifyRow, bootcodec::arrayRiga(0, 0x0123)),
              testutil::hex("01 3A 03 00 00 23 01 9E FF 17"));
    EXPECT_EQ(bootcodec::testoStato(8), "CYRET_ERR_CHECKSUM : The checksum does not match the expected value");

    // Eight chunks of round(length / 8) bytes (halves to even); the rest travels in the
    // last, and a chunk past the row's end is empty.
    const struct {
        int len;
        int parte;
        int lunghezza;
    } casi[] = {{288, 0, 36}, {288, 7, 36}, {300, 6, 38}, {300, 7, 34}, {101, 0, 13}, {101, 7, 10},
                {100, 0, 12}, {100, 7, 16}, {5, 0, 1}, {5, 5, 0}, {5, 7, 0}};
    for (const auto& c : casi)
        EXPECT_EQ(bootcodec::parte(datiRiga(1, c.len), c.parte).size(), c.lunghezza) << c.len << "/" << c.parte;
    QByteArray unito;
    for (int p = 0; p < 8; ++p)
        unito += bootcodec::parte(datiRiga(3, 300), p);
    EXPECT_EQ(unito, datiRiga(3, 300));
    EXPECT_EQ(bootcodec::checksumRiga(testutil::hex("01 02 03")), 0xFA);
}

TEST(BootCodec, Ricevitore)
{
    bootcodec::Ricevitore r;
    using E = bootcodec::Ricevitore::Esito;
    // A Verify Row reply whose data byte is 0x17, cut right after it.
    const QByteArray risposta = benchsim::BootloaderDevice::packet(0, QByteArray(1, char(0x17)));
    const QByteArray a = risposta.left(5), b = risposta.mid(5);
    EXPECT_EQ(r.aggiungi(a.constData(), a.size()), E::Incompleto);
    EXPECT_EQ(r.aggiungi(b.constData(), b.size()), E::Completo);
    EXPECT_EQ(r.risposta().dati, QByteArray(1, char(0x17)));

    const auto esito = [&](const QByteArray& bytes) {
        r.reset();
        return r.aggiungi(bytes.constData(), bytes.size());
    };
    EXPECT_EQ(esito("xx" + risposta), E::Completo);   // noise before the start byte
    QByteArray alto = risposta;
    alto[alto.size() - 2] = char(alto[alto.size() - 2] ^ 0x01);   // only the high checksum byte wrong
    EXPECT_EQ(esito(alto), E::ErroreChecksum);
    QByteArray fine = risposta;
    fine[fine.size() - 1] = 0x18;
    EXPECT_EQ(esito(fine), E::ErroreFine);
    EXPECT_EQ(esito(testutil::hex("01 00 FF 00")), E::TroppoLungo);
}

TEST(BootCodec, ImmaginiRifiutate)
{
    const Riga buona{0, 20, datiRiga(1)};
    QByteArray hexCattivo = immagine(0x1E9602A9, {buona});
    hexCattivo[20] = 'G';
    const struct {
        const char* caso;
        QByteArray testo;
    } casi[] = {
        {"vuoto", ""},
        {"solo intestazione", "1E9602A90000\r\n"},
        {"intestazione", "1E9602A9\r\n" + linea(buona)},
        {"esadecimale", hexCattivo},
        {"lunghezza", "1E9602A90000\r\n" + linea(buona, 287)},
        {"checksum", "1E9602A90000\r\n" + linea(buona, -1, 1)},
        {"ripetuta", "1E9602A90000\r\n" + linea(buona) + linea(buona)},
        {"senza due punti", "1E9602A90000\r\n" + linea(buona).mid(1)},
    };
    for (const auto& c : casi) {
        bootcodec::Immagine im;
        bootcodec::ErroreImmagine err;
        EXPECT_FALSE(bootcodec::leggiImmagine(c.testo, im, &err)) << c.caso;
        EXPECT_FALSE(err.motivo.isEmpty()) << c.caso;
    }
    bootcodec::Immagine im;
    ASSERT_TRUE(bootcodec::leggiImmagine(immagine(0x1E9602A9, righe(3)), im, nullptr));
    EXPECT_EQ(im.siliconId, 0x1E9602A9u);
    EXPECT_EQ(im.righe.size(), 3);
    EXPECT_EQ(im.righe[2].riga, 22);
}

namespace {

// The board and its bootloader joined in-process under the manual clock.
class Boot : public ::testing::Test {
protected:
    platform::ManualClock clk;
    platform::ScopedClock useClock{clk};
    benchsim::BootloaderDevice dev;
    benchsim::InProcessLine joined{QStringLiteral("COM7"), dev};
    TconnectScheda scheda;
    TBootloader boot;
    Vista vista;
    QString cartella = testutil::freshDir(QStringLiteral("boot"));
    platform::DialogScript dialoghi;

    void SetUp() override
    {
        boot.logFolder = cartella;
        scheda.logFolder = cartella;
        scheda.logFlag = false;
        scheda.settaCom(115200, QStringLiteral("\\\\.\\COM7"));
        scheda.connettiSeriale();
        ASSERT_TRUE(scheda.FCommPortDriver->isOpen());
    }

    bool aggiorna(const QByteArray& testo)
    {
        const QString file = cartella + "/upd.cyacd";
        testutil::writeFile(file, testo);
        return boot.bootloader(scheda, QStringLiteral("4"), QStringLiteral("\\\\.\\COM7"), file, vista);
    }

    bool flashUguale(const QList<Riga>& rr) const
    {
        if (dev.flash().size() != rr.size())
            return false;
        for (const Riga& r : rr)
            if (dev.row(r.array, r.riga) != r.dati)
                return false;
        return true;
    }
};

} // namespace

TEST_F(Boot, ProgrammaLImmagine)
{
    const QList<Riga> rr = righe(4);
    ASSERT_TRUE(aggiorna(immagine(dev.siliconId, rr))) << vista.testi.join('\n').toStdString();
    EXPECT_TRUE(flashUguale(rr));
    EXPECT_EQ(dev.letters(), "B");
    EXPECT_TRUE(dev.wire().contains(testutil::hex("01 38 00 00 C7 FF 17")));
    EXPECT_EQ(dev.erases(), 0);
    EXPECT_EQ(dev.programs(), 4);
    EXPECT_EQ(dev.count(0x37), 4 * 7);
    EXPECT_EQ(dev.count(0x3B), 1);
    EXPECT_FALSE(dev.inBootloader());
    EXPECT_EQ(vista.testi.last(), "Bootloader completato!");
    EXPECT_TRUE(vista.testi.contains("Numero di righe: 4"));
    EXPECT_TRUE(vista.testi.contains("Riga 2 - scrittura parte 3 di 8 completata"));
    EXPECT_EQ(vista.totale, 100);
    EXPECT_TRUE(testutil::readFile(cartella + "/BOOTCOMDEC.log").contains("RISPOSTA: -1-0-8-0-"));
}

// Faults the update recovers from: the image ends up in the flash all the same.
TEST_F(Boot, GuastiRecuperati)
{
    const auto guasto = [](auto imposta) {
        benchsim::BootFault f;
        imposta(f);
        return f;
    };
    const struct {
        const char* caso;
        quint8 comando;
        benchsim::BootFault guasto;
        int programmi, cancellazioni, sincronizzazioni;
        const char* testo;   // a status line the recovery shows
    } casi[] = {
        // A wrong row checksum: the row is programmed again, without erasing it.
        {"checksum di riga", 0x3A, guasto([](auto& f) { f.wrongRowChecksum = true; f.times = 1; }), 3, 0, 0,
         "Riga 1 completata...verifica OK!"},
        // Verify Row silent four times: the row is erased and programmed again.
        {"verifica muta", 0x3A, guasto([](auto& f) { f.silent = true; f.times = 4; }), 3, 1, 0,
         "Errore durante la verifica della riga 1 - Tentativo #1"},
        // Five damaged Send Data replies: Sync Bootloader, then the next attempt.
        {"invii falliti", 0x37, guasto([](auto& f) { f.badChecksum = true; f.times = 5; }), 2, 0, 1,
         "Riga 1 - scrittura parte 1 di 8 non riuscita - Tentativo #5"},
    };
    for (const auto& c : casi) {
        benchsim::BootloaderDevice d;
        benchsim::InProcessLine l(QStringLiteral("COM6"), d);
        d.setFault(c.comando, c.guasto);
        scheda.settaCom(115200, QStringLiteral("\\\\.\\COM6"));
        scheda.connettiSeriale();
        vista.testi.clear();
        const QList<Riga> rr = righe(2);
        const QString file = cartella + "/upd.cyacd";
        testutil::writeFile(file, immagine(d.siliconId, rr));
        ASSERT_TRUE(boot.bootloader(scheda, "4", "\\\\.\\COM6", file, vista)) << c.caso;
        for (const Riga& r : rr)
            EXPECT_EQ(d.row(r.array, r.riga), r.dati) << c.caso;
        EXPECT_EQ(d.programs(), c.programmi) << c.caso;
        EXPECT_EQ(d.erases(), c.cancellazioni) << c.caso;
        EXPECT_EQ(d.count(0x35), c.sincronizzazioni) << c.caso;
        EXPECT_TRUE(vista.testi.contains(QString::fromLatin1(c.testo))) << c.caso;
    }
    // The log names the low checksum bytes, computed and received.
    EXPECT_TRUE(QString::fromLatin1(testutil::readFile(cartella + "/BOOTCOM.log"))
                    .contains(QRegularExpression("RISPOSTA: ERRORE CHECKSUM CKS CALCOLATO:\\[(\\d{1,3})\\] - CKS RICEVUTO \\[(\\d{1,3})\\]\r?\n")));
}

TEST_F(Boot, SeiTentativiFallitiChiudonoLAggiornamento)
{
    benchsim::BootFault f;
    f.status = 10;
    dev.setFault(0x39, f);
    EXPECT_FALSE(aggiorna(immagine(dev.siliconId, righe(2))));
    EXPECT_EQ(vista.testi.last(), "Errore durante la procedura di aggiornamento");
    EXPECT_EQ(dev.count(0x39), 6);
    EXPECT_EQ(dev.count(0x3B), 1);
    EXPECT_TRUE(dev.flash().isEmpty());
    EXPECT_TRUE(QString::fromLatin1(testutil::readFile(cartella + "/BOOTCOM.log"))
                    .contains(QRegularExpression("; CYRET_ERR_ROW : The flash row is not valid\r?\n")));
}

TEST_F(Boot, ImmaginiCattiveNonToccanoLaScheda)
{
    QByteArray hexCattivo = immagine(dev.siliconId, righe(1));
    hexCattivo[30] = 'Z';
    const Riga lunga{0, 20, datiRiga(1)};
    const struct {
        const char* caso;
        QByteArray testo;
        bool entra;   // refused only once the device has told its identity and rows
    } casi[] = {
        {"vuoto", "", false},
        {"esadecimale", hexCattivo, false},
        {"lunghezza", "1E9602A90000\r\n" + linea(lunga, 100), false},
        {"silicon id", immagine(0x11111111, righe(1)), true},
        {"riga fuori", immagine(dev.siliconId, righe(1, 600)), true},
        {"array", immagine(dev.siliconId, {Riga{1, 20, datiRiga(1)}}), true},
    };
    for (const auto& c : casi) {
        vista.testi.clear();
        const qsizetype pacchetti = dev.packets().size();
        const qsizetype lettere = dev.letters().size();
        EXPECT_FALSE(aggiorna(c.testo)) << c.caso;
        EXPECT_TRUE(dev.flash().isEmpty()) << c.caso;
        EXPECT_EQ(dev.count(0x34) + dev.count(0x37) + dev.count(0x39), 0) << c.caso;
        if (!c.entra) {
            EXPECT_EQ(dev.packets().size(), pacchetti) << c.caso;
            EXPECT_EQ(dev.letters().size(), lettere) << c.caso;
        } else {
            EXPECT_EQ(dev.packets().last().command, 0x3B) << c.caso;
            EXPECT_FALSE(dev.inBootloader()) << c.caso;
        }
        scheda.connettiSeriale();
    }
}

// The space check counts the rows the file size gives (590 characters a row) against the
// rows array 0 reports, last minus first: an image that fills them exactly is refused,
// one row less is programmed.
TEST_F(Boot, SpazioDalleRigheStimate)
{
    EXPECT_EQ(bootcodec::righeStimate(6), 0);
    EXPECT_EQ(bootcodec::righeStimate(6 + 590 * 3), 3);
    EXPECT_EQ(bootcodec::righeStimate(6 + 590 * 3 + 295), 4);   // half: to the even 4
    EXPECT_EQ(bootcodec::righeStimate(6 + 590 * 2 + 295), 2);   // half: to the even 2
    dev.arrays = {{0, {20, 23}}};   // last minus first: 3
    const struct {
        int righe;
        bool programmata;
    } casi[] = {{3, false}, {2, true}};
    for (const auto& c : casi) {
        SCOPED_TRACE(c.righe);
        vista.testi.clear();
        const QByteArray testo = immagine(dev.siliconId, righe(c.righe));
        ASSERT_EQ(bootcodec::righeStimate(testo.size()), c.righe);
        EXPECT_EQ(aggiorna(testo), c.programmata);
        EXPECT_TRUE(vista.testi.contains(QStringLiteral("Numero di righe: %1").arg(c.righe)));
        EXPECT_EQ(vista.testi.contains("Spazio non sufficiente"), !c.programmata);
        EXPECT_EQ(dev.flash().size(), c.programmata ? c.righe : 0);
        if (!c.programmata) {
            // Refused on the space alone: the port is closed, the board stays in its bootloader.
            EXPECT_EQ(dev.count(0x3B), 0);
            EXPECT_TRUE(dev.inBootloader());
            EXPECT_FALSE(boot.portaSeriale->isOpen());
        }
        scheda.connettiSeriale();
    }
}

TEST_F(Boot, EscDuranteGliInviiChiudeDopoISeiTentativi)
{
    // ESC once the first row is being sent: every send of the attempt then fails at once.
    bool premuto = false;
    QObject::connect(&dev, &benchsim::SerialDevice::transmit, &dev, [&](const QByteArray&) {
        if (!premuto && dev.count(0x37) == 2) {
            premuto = true;
            boot.stopBoot = true;
        }
    });
    EXPECT_FALSE(aggiorna(immagine(dev.siliconId, righe(2))));
    EXPECT_EQ(vista.testi.last(), "Errore durante la procedura di aggiornamento");
    EXPECT_EQ(dev.count(0x39), 0);   // no row was programmed after ESC
    EXPECT_EQ(dev.count(0x35), 6);   // each attempt ended with its five failed sends
    EXPECT_FALSE(vista.testi.filter(QRegularExpression("^Riga 1 - scrittura parte \\d di 8 non riuscita - Tentativo #5$")).isEmpty());
    EXPECT_EQ(dev.count(0x3B), 1);   // Exit clears the stop and is sent
}

TEST_F(Boot, RispostaTagliataDopoUn17DiDati)
{
    // A row whose checksum byte is 0x17.
    QByteArray d = datiRiga(5);
    d[0] = char(quint8(d[0]) + bootcodec::checksumRiga(d) - 0x17);
    ASSERT_EQ(bootcodec::checksumRiga(d), 0x17);
    benchsim::BootFault f;
    f.splitAt = {5};
    dev.setFault(0x3A, f);
    const QList<Riga> rr{Riga{0, 30, d}};
    ASSERT_TRUE(aggiorna(immagine(dev.siliconId, rr)));
    EXPECT_EQ(boot.rowCheckSum, 0x17);
    EXPECT_EQ(dev.programs(), 1);
}

TEST_F(Boot, EscFermaLaRichiestaInAttesa)
{
    dev.setInBootloader(true);
    benchsim::BootFault f;
    f.silent = true;
    dev.setFault(0x38, f);
    clk.scheduleIn(100, [&] { boot.stopBoot = true; });
    boot.portaSeriale->setPort(QStringLiteral("COM7"));
    const qint64 t0 = clk.nowMs();
    EXPECT_FALSE(boot.EnterBootloaderCommand());
    EXPECT_EQ(clk.nowMs() - t0, 100);
    // The requests that do not clear the flag fail at once.
    EXPECT_FALSE(boot.SendDataCommand("x"));
    EXPECT_EQ(clk.nowMs() - t0, 100);
}

// Every text the update shows goes through the program's translation: with a translator
// that marks what it is given, no letter of a status line or a message box lies outside
// the marks; numbers (rows, parts, attempts, percentages) are joined outside them.
TEST_F(Boot, OgniTestoPassaDallaTraduzione)
{
    boot.traduci = [](const QString& t) { return QStringLiteral("\u00AB") + t + QStringLiteral("\u00BB"); };
    const auto nonTradotto = [](const QString& riga) {
        QString resto = riga;
        resto.remove(QRegularExpression(QStringLiteral("\u00AB[^\u00BB]*\u00BB")));
        return resto.contains(QRegularExpression(QStringLiteral("\\p{L}")));
    };
    QByteArray hexCattivo = immagine(dev.siliconId, righe(1));
    hexCattivo[30] = 'Z';
    const struct {
        const char* caso;
        quint8 comando;   // 0: no fault
        benchsim::BootFault guasto;
        QByteArray testo;
        const char* attesa;   // a line the run shows, marks removed
    } casi[] = {
        {"programmata", 0, {}, immagine(dev.siliconId, righe(2)), "Riga 2 - scrittura parte 3 di 8 completata"},
        {"invii falliti", 0x37, [] { benchsim::BootFault f; f.badChecksum = true; f.times = 5; return f; }(),
         immagine(dev.siliconId, righe(1)), "Riga 1 - scrittura parte 1 di 8 non riuscita - Tentativo #5"},
        {"verifica muta", 0x3A, [] { benchsim::BootFault f; f.silent = true; f.times = 4; return f; }(),
         immagine(dev.siliconId, righe(1)), "Errore durante la verifica della riga 1 - Tentativo #1"},
        {"scrittura rifiutata", 0x39, [] { benchsim::BootFault f; f.status = 10; return f; }(),
         immagine(dev.siliconId, righe(1)), "Errore durante la scrittura della riga 1 - Tentativo #6"},
        {"immagine non valida", 0, {}, hexCattivo, "File di aggiornamento non valido: riga 2: cifre esadecimali non valide"},
        {"altro dispositivo", 0, {}, immagine(0x11111111, righe(1)), "Il file di aggiornamento non corrisponde al dispositivo"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.caso);
        benchsim::BootloaderDevice d;
        benchsim::InProcessLine l(QStringLiteral("COM6"), d);
        if (c.comando)
            d.setFault(c.comando, c.guasto);
        scheda.settaCom(115200, QStringLiteral("\\\\.\\COM6"));
        scheda.connettiSeriale();
        vista.testi.clear();
        const QString file = cartella + "/upd.cyacd";
        testutil::writeFile(file, c.testo);
        boot.bootloader(scheda, "4", "\\\\.\\COM6", file, vista);
        ASSERT_FALSE(vista.testi.isEmpty());
        for (const QString& riga : std::as_const(vista.testi))
            EXPECT_FALSE(nonTradotto(riga)) << riga.toStdString();
        EXPECT_TRUE(vista.testi.replaceInStrings(QRegularExpression(QStringLiteral("[\u00AB\u00BB]")), QString())
                        .contains(QString::fromLatin1(c.attesa)))
            << vista.testi.join('\n').toStdString();
    }

    // A board that does not answer and a bootloader port that cannot be opened: the
    // request's message box is translated too.
    TconnectScheda muta;
    muta.logFolder = cartella;
    vista.testi.clear();
    const QString file = cartella + "/upd.cyacd";
    testutil::writeFile(file, immagine(dev.siliconId, righe(1)));
    EXPECT_FALSE(boot.bootloader(muta, "4", "\\\\.\\COM55", file, vista));
    EXPECT_EQ(dialoghi.texts(), QStringList{QStringLiteral("\u00ABPorta chiusa\u00BB")});
    for (const QString& riga : std::as_const(vista.testi))
        EXPECT_FALSE(nonTradotto(riga)) << riga.toStdString();
}

TEST(BootPty, ProgrammaSuUnoPseudoTerminale)
{
    benchsim::BootloaderDevice dev;
    benchsim::PtyLine pty{dev};
    ASSERT_TRUE(pty.isValid());
    qputenv("TARVISK_PORTS", ("COM8=" + pty.devicePath()).toLocal8Bit());
    const QString cartella = testutil::freshDir(QStringLiteral("bootpty"));
    TconnectScheda scheda;
    scheda.logFolder = cartella;
    scheda.logFlag = false;
    scheda.settaCom(115200, QStringLiteral("\\\\.\\COM8"));
    scheda.connettiSeriale();
    TBootloader boot;
    boot.logFolder = cartella;
    Vista vista;
    const QList<Riga> rr = righe(3);
    testutil::writeFile(cartella + "/upd.cyacd", immagine(dev.siliconId, rr));
    const bool ok = boot.bootloader(scheda, "4", "\\\\.\\COM8", cartella + "/upd.cyacd", vista);
    qunsetenv("TARVISK_PORTS");
    ASSERT_TRUE(ok) << vista.testi.join('\n').toStdString();
    for (const Riga& r : rr)
        EXPECT_EQ(dev.row(0, r.riga), r.dati);
    const qsizetype b = dev.wire().indexOf(char(0x10));
    const qsizetype e = dev.wire().indexOf(testutil::hex("01 38 00 00 C7 FF 17"));
    EXPECT_GE(b, 0);
    EXPECT_GT(e, b);   // the board command B first, then Enter Bootloader
}
