// The bytes of the controller-board line: request frames, reply reassembly, packet checks
// and per-letter decoding, as tables of hex bytes. The reply rows run through
// TconnectScheda::analizzaRisposta (no port), so the reply flags are checked with the
// fields.

#include "common/helpers.h"
#include "instruments/connectscheda.h"
#include "instruments/schedacodec.h"

#include "testutil.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>

using testutil::hex;

namespace {

// Loaded into the result fields before a reply is decoded: a field that still reads 4242
// afterwards was not written. No reply in the tables carries this value.
constexpr int keep = 4242;

// Comparing text makes a mismatch readable, and passing both sides through here means the case of
// the hex digits in a table does not matter.
QString hexOf(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' '));
}

} // namespace

TEST(SchedaCodec, RequestFrames)
{
    struct Row {
        const char* what;
        const char* address;
        const char* letter;
        QStringList items;
        const char* frame;
    };
    // An item "#n" becomes one byte, "##n" two bytes with the high one first, and other text one
    // byte per character. The checksum is the XOR of address, letter and data before doubling: 01
    // ^ 54 ^ 10 ^ 10 = 55. Data and checksum bytes equal to 10 hex are sent twice, but the address
    // is not: 16 goes out as a single 10.
    const Row rows[] = {
        {"board 1, V, one empty item", "1", "V", {""}, "10 02 01 56 57 10 03"},
        {"two-byte item 4112 is 10 10 doubled", "1", "T", {"##4112"}, "10 02 01 54 10 10 10 10 55 10 03"},
        {"checksum 0x10 is sent twice", "70", "V", {""}, "10 02 46 56 10 10 10 03"},
        {"address 16 is one byte", "16", "V", {""}, "10 02 10 56 46 10 03"},
        {"letter and one-byte item", "2", "O", {"#17"}, "10 02 02 4f 11 5c 10 03"},
        {"one-byte item keeps the low 8 bits", "1", "O", {"#300"}, "10 02 01 4f 2c 62 10 03"},
        {"negative one-byte item", "1", "O", {"#-1"}, "10 02 01 4f ff b1 10 03"},
        {"two-byte item keeps the low 16 bits", "1", "T", {"#1", "##65416"}, "10 02 01 54 01 ff 88 23 10 03"},
        {"text items, one byte per character", "1", "S", {"15", "A"}, "10 02 01 53 31 35 41 17 10 03"},
        {"broadcast address", "255", "S", {""}, "10 02 ff 53 ac 10 03"},
        {"address keeps its low byte", "257", "V", {""}, "10 02 01 56 57 10 03"},
    };
    for (const Row& r : rows) {
        const std::optional<quint8> address = schedacodec::addressByte(r.address);
        ASSERT_TRUE(address) << r.what;
        // Preset to a failure so that the check for None passes only if buildFrame writes the
        // field on success too.
        schedacodec::FrameError error = schedacodec::FrameError::TooLong;
        const QByteArray frame = schedacodec::buildFrame(*address, static_cast<quint8>(r.letter[0]), r.items, &error);
        EXPECT_EQ(hexOf(frame), hexOf(hex(r.frame))) << r.what;
        EXPECT_EQ(error, schedacodec::FrameError::None) << r.what;
    }
}

TEST(SchedaCodec, AddressesAndItemsThatAreNotNumbersAreRefused)
{
    // Only plain decimal digits are shown to pass: hex notation, trailing letters and blanks are
    // refused. An over-large number is a different matter, since 257 is accepted and reduced to 1.
    for (const char* address : {"", "abc", "1a", "0x10", " "})
        EXPECT_FALSE(schedacodec::addressByte(address)) << address;
    // One bad item voids the whole request: "#1" is fine on its own, but "##1.5" after it leaves
    // no frame. A bare "#" or "##" has no digits and counts as not a number.
    for (const QStringList& items : {QStringList{"#abc"}, QStringList{"##"}, QStringList{"#1", "##1.5"},
                                     QStringList{"#"}}) {
        schedacodec::FrameError error = schedacodec::FrameError::None;
        EXPECT_TRUE(schedacodec::buildFrame(1, 'O', items, &error).isEmpty()) << items.join(',').toStdString();
        EXPECT_EQ(error, schedacodec::FrameError::NotANumber) << items.join(',').toStdString();
    }
    // Both kinds of refusal return an empty array, so the error code is the only way to tell them
    // apart.
    schedacodec::FrameError error = schedacodec::FrameError::None;
    EXPECT_TRUE(schedacodec::buildFrame(1, 'G', {QString(250, QLatin1Char('a'))}, &error).isEmpty());
    EXPECT_EQ(error, schedacodec::FrameError::TooLong);
}

TEST(SchedaCodec, RequestTooLongForOneByteLengthIsRefused)
{
    // 247 data bytes with a checksum that is not 0x10 still fit: 4 + 247 + 1 + 2 = 254.
    EXPECT_EQ(schedacodec::buildFrame(1, 'G', {QString(247, QLatin1Char('a'))}).size(), 254);
    // Here 4 + 250 + 1 + 2 = 257, which no longer fits in one byte.
    EXPECT_TRUE(schedacodec::buildFrame(1, 'G', {QString(250, QLatin1Char('a'))}).isEmpty());
    // Doubling counts: 130 DLE bytes become 260.
    EXPECT_TRUE(schedacodec::buildFrame(1, 'G', {QString(130, QChar(0x10))}).isEmpty());
}

TEST(SchedaCodec, AssemblerFindsFramesAndIgnoresTheRest)
{
    struct Row {
        const char* what;
        const char* bytes;
        QList<QByteArray> packets;
    };
    // The packet is what lies between DLE STX and DLE ETX, with doubled DLEs reduced to one and
    // the checksum byte still at its end. A 02 or 03 without a DLE before it neither opens nor
    // closes a frame. An empty frame is still reported as closed, which leaves it to checkPacket
    // to call it short.
    const Row rows[] = {
        {"one frame", "10 02 00 00 00 10 03", {hex("00 00 00")}},
        {"doubled DLE is one data byte", "10 02 01 10 10 11 10 03", {hex("01 10 11")}},
        {"bytes outside a frame are ignored", "55 03 02 10 02 07 07 10 03 aa", {hex("07 07")}},
        {"a second DLE STX inside a frame is data", "10 02 41 10 02 42 01 10 03", {hex("41 02 42 01")}},
        {"two frames", "10 02 01 01 10 03 10 02 02 02 10 03", {hex("01 01"), hex("02 02")}},
        {"ETX without DLE is data", "10 02 03 03 10 03", {hex("03 03")}},
        {"an empty frame", "10 02 10 03", {QByteArray()}},
    };
    for (const Row& r : rows) {
        schedacodec::FrameAssembler a;
        QList<QByteArray> got;
        for (const char c : hex(r.bytes))
            if (a.push(static_cast<quint8>(c)) == schedacodec::FrameAssembler::Event::Closed)
                got << a.packet();
        EXPECT_EQ(got, r.packets) << r.what;
    }
}

TEST(SchedaCodec, NewSendDropsAHalfReceivedFrame)
{
    // The late tail "10 03" of the cut reply arrives with the next reply: only that counts.
    schedacodec::FrameAssembler a;
    for (const char c : hex("10 02 01 02"))
        a.push(static_cast<quint8>(c));
    // Without the restart, the late 03 10 03 would close the old frame as 01 02 03. Its checksum
    // even matches, 01 ^ 02 = 03, so a stale reply would be taken for the answer to the new
    // request.
    a.restart();
    int closed = 0;
    // After the restart the leading 03 10 03 lies outside any frame and is skipped; 10 02 then
    // opens the real reply.
    for (const char c : hex("03 10 03 10 02 05 05 10 03"))
        closed += a.push(static_cast<quint8>(c)) == schedacodec::FrameAssembler::Event::Closed;
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(a.packet(), hex("05 05"));
}

TEST(SchedaCodec, AFrameThatNeverClosesIsDroppedPastTheLongestReply)
{
    using Event = schedacodec::FrameAssembler::Event;
    // Plain noise and doubled DLEs both fill the frame; a full K block still fits.
    for (const QByteArray& fill : {QByteArray(1, 'A'), hex("10 10")}) {
        schedacodec::FrameAssembler a;
        a.push(0x10);
        a.push(0x02);
        int dropped = 0;
        // Exactly kMaxPacketBytes must fit without a drop; the loop after this one adds the single
        // byte that goes over.
        for (int i = 0; i < schedacodec::kMaxPacketBytes; ++i)
            for (const char c : fill)
                dropped += a.push(static_cast<quint8>(c)) == Event::Dropped;
        EXPECT_EQ(dropped, 0);
        EXPECT_EQ(a.openBytes(), schedacodec::kMaxPacketBytes);
        for (const char c : fill)
            dropped += a.push(static_cast<quint8>(c)) == Event::Dropped;
        // Dropped is reported once, and the assembler is then back outside a frame, so it can
        // recognise the next DLE STX.
        EXPECT_EQ(dropped, 1);
        EXPECT_FALSE(a.inFrame());
        EXPECT_EQ(a.openBytes(), 0);
        // The next reply is found whole.
        int closed = 0;
        for (const char c : hex("10 02 01 10 10 11 10 03"))
            closed += a.push(static_cast<quint8>(c)) == Event::Closed;
        EXPECT_EQ(closed, 1);
        EXPECT_EQ(a.packet(), hex("01 10 11"));
    }
}

TEST(SchedaCodec, PacketChecks)
{
    using schedacodec::PacketCheck;
    struct Row {
        const char* what;
        char letter;
        const char* packet;
        PacketCheck check;
        int required;
    };
    // The first size serves M, which sends one sample fewer, and the second serves K. With 4 and 3
    // both need 8 header bytes plus 2 * 3 sample bytes, 14 in all.
    const schedacodec::BlockSizes sizes{4, 3};
    const Row rows[] = {
        {"outcome word", 'C', "00 00 00", PacketCheck::Valid, 2},
        {"bad checksum", 'R', "01 02 00", PacketCheck::BadChecksum, 0},
        {"outcome word of one byte", 'C', "00 00", PacketCheck::Short, 2},
        {"empty packet", 'V', "", PacketCheck::Short, 0},
        {"text of no characters", 'V', "00", PacketCheck::Valid, 0},
        {"I needs nine data bytes", 'I', "01 00 00 00 00 00 00 00 01", PacketCheck::Short, 9},
        {"X STOP", 'X', "53 54 4f 50 18", PacketCheck::Valid, 4},
        {"X record of 10 bytes", 'X', "50 00 00 00 00 00 00 00 00 00 50", PacketCheck::Short, 14},
        {"M not recorded: header only", 'M', "00 00 00 00 00", PacketCheck::Valid, 4},
        {"M recorded needs its samples", 'M', "00 00 00 64 00 00 00 c8 00 01 ad", PacketCheck::Short, 8 + 2 * 3},
        {"M delay 600000 is header only", 'M', "00 09 27 c0 ee", PacketCheck::Valid, 4},
        {"K samples from numValoriMAX", 'K', "00 00 00 01 00 00 00 02 00 01 00 02 00 03 03", PacketCheck::Valid, 14},
        {"E needs six words", 'E', "00 01 00 02 00 03 00 04 00 05 00 06 07", PacketCheck::Valid, 12},
        {"letter without layout", 'B', "00", PacketCheck::Valid, 0},
    };
    for (const Row& r : rows) {
        const auto st = schedacodec::checkPacket(r.letter, hex(r.packet), sizes);
        EXPECT_EQ(st.check, r.check) << r.what;
        EXPECT_EQ(st.required, r.required) << r.what;
    }
    // The computed and received values come back with the verdict, so that the client can put both
    // in its log line.
    const auto bad = schedacodec::checkPacket('R', hex("01 02 00"), sizes);
    EXPECT_EQ(bad.computed, 3);
    EXPECT_EQ(bad.received, 0);
}

namespace {

// The client with its decoder only (no port); logs into a fresh folder.
struct Decoder {
    std::unique_ptr<TconnectScheda> c = std::make_unique<TconnectScheda>();
    QString logs = testutil::freshDir(QStringLiteral("decoder"));
    Decoder()
    {
        c->logFolder = logs;
        // Logging is off unless a test turns it on; the last check of the log test relies on this.
        c->logFlag = false;
    }
    // The command letter must already be set on the client, because the letter alone selects the
    // layout a packet is checked against. State is kept between chunks, so a frame may be cut
    // anywhere, even between DLE and ETX.
    void feed(const QList<QByteArray>& chunks)
    {
        for (const QByteArray& chunk : chunks)
            c->analizzaRisposta(BytesToString(chunk));
    }
    QString log(const char* name) const { return QString::fromLatin1(testutil::readFile(logs + "/" + name)); }
};

QByteArray withChecksum(QByteArray data)
{
    // The argument is computed before the append, so the checksum does not include itself. Empty
    // data gets the single byte 00.
    return data.append(char(schedacodec::xorOf(data.constData(), data.size())));
}

QByteArray replyFrame(const QByteArray& data)
{
    // The checksum is taken first and doubled like any other byte if it is 10 hex. Data 01 10
    // becomes packet 01 10 11 and frame 10 02 01 10 10 11 10 03.
    const QByteArray packet = withChecksum(data);
    QByteArray f = hex("10 02");
    for (const char c : packet) {
        f.append(c);
        if (c == 0x10)
            f.append(c);
    }
    return f + hex("10 03");
}

} // namespace

TEST(SchedaDecoder, RepliesFedInChunks)
{
    // The two flags are separate: ricevuta expects that a reply has arrived, elaborata that its
    // fields were stored. A reply with a bad checksum or too few bytes sets the first and not the
    // second.
    struct Row {
        const char* what;
        const char* letter;
        QList<QByteArray> chunks;
        bool ricevuta;
        bool elaborata;
        std::function<void(TconnectScheda&)> check;
    };
    // For letter I, a packet of exactly eight bytes, checksum included, is passed over as not
    // being the reply at all, so both flags stay false. One of nine bytes counts as a reply that
    // is too short. In the K rows ff ff reads as 65535, while the same bytes in an M block give
    // -1.
    const Row rows[] = {
        {"C outcome 0", "C", {hex("10 02 00 00 00 10 03")}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.esito, 0); }},
        {"R with a doubled DLE", "R", {hex("10 02 01 10 10 11 10 03")}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.valoreLettura, 272); }},
        {"DLE ends a chunk, ETX starts the next", "R", {hex("10 02 01 10"), hex("10 11 10"), hex("03")}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.valoreLettura, 272); }},
        {"one byte per chunk", "R", {hex("10"), hex("02"), hex("ff"), hex("ff"), hex("00"), hex("10"), hex("03")}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.valoreLettura, 65535); }},
        {"8-byte packet while the letter is I is not the reply", "I", {replyFrame(hex("03 00 01 00 02 00 03"))}, false, false,
         [](TconnectScheda& c) { EXPECT_EQ(c.statoInput, 9); EXPECT_EQ(c.f1, keep); }},
        {"I reply", "I", {replyFrame(hex("03 00 64 00 c8 01 2c 01 90"))}, true, true,
         [](TconnectScheda& c) {
             // The first byte is the input state, followed by four words with the high byte first:
             // 00 64 = 100, 00 c8 = 200, 01 2c = 300, 01 90 = 400.
             EXPECT_EQ(c.statoInput, 3);
             EXPECT_EQ(c.f1, 100);
             EXPECT_EQ(c.f2, 200);
             EXPECT_EQ(c.f3, 300);
             EXPECT_EQ(c.f4, 400);
         }},
        {"9-byte I packet is short: dropped", "I", {replyFrame(hex("03 00 64 00 c8 01 2c 01"))}, true, false,
         [](TconnectScheda& c) { EXPECT_EQ(c.statoInput, 9); EXPECT_EQ(c.f1, keep); }},
        {"bad checksum is dropped", "R", {hex("10 02 01 02 00 10 03")}, true, false,
         [](TconnectScheda& c) { EXPECT_EQ(c.valoreLettura, keep); }},
        {"M with delay 0 stores delay only", "M", {replyFrame(hex("00 00 00 00 00 00 00 09 00 05"))}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.delay, 0); EXPECT_EQ(c.fineClock, keep); EXPECT_EQ(c.dati[1], keep); }},
        {"M with delay 600000 stores delay only", "M", {replyFrame(hex("00 09 27 c0 00 00 00 09 00 05"))}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.delay, 600000); EXPECT_EQ(c.fineClock, keep); EXPECT_EQ(c.dati[1], keep); }},
        {"M block, signed samples", "M", {replyFrame(hex("00 00 00 64 00 01 00 00 ff ff 00 01 7f ff"))}, true, true,
         [](TconnectScheda& c) {
             // Two four-byte numbers come first, 00 00 00 64 = 100 and 00 01 00 00 = 65536; the
             // samples follow and are stored from index 1.
             EXPECT_EQ(c.delay, 100);
             EXPECT_EQ(c.fineClock, 65536);
             EXPECT_EQ(c.dati[1], -1);
             EXPECT_EQ(c.dati[2], 1);
             EXPECT_EQ(c.dati[3], 32767);
             // With numeroCampioni at 4 an M block carries three samples, so index 4 must be left
             // alone.
             EXPECT_EQ(c.dati[4], keep);
         }},
        {"M block cut short is dropped", "M", {replyFrame(hex("00 00 00 64 00 01 00 00 ff ff 00 01"))}, true, false,
         [](TconnectScheda& c) { EXPECT_EQ(c.delay, keep); EXPECT_EQ(c.dati[1], keep); }},
        {"K block, unsigned samples of numValoriMAX", "K", {replyFrame(hex("00 00 00 02 00 00 00 03 ff ff 80 00"))}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.dati[1], 65535); EXPECT_EQ(c.dati[2], 32768); EXPECT_EQ(c.dati[3], keep); }},
        {"K with a negative delay", "K", {replyFrame(hex("ff ff ff ff 00 00 00 03"))}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.delay, -1); EXPECT_EQ(c.fineClock, keep); }},
        {"bytes after a closed frame do not decode it again", "R",
         {hex("10 02 01 02 00 10 03 10 03 10 03"), hex("10 03")}, true, false,
         [](TconnectScheda& c) { EXPECT_EQ(c.valoreLettura, keep); }},
        {"second STX inside a frame is data", "V", {hex("10 02 41 10 02 42 01 10 03")}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.versione, QString::fromLatin1("A\x02" "B")); }},
        {"V text without its checksum", "V", {replyFrame("SCHEDA 2.1")}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.versione, "SCHEDA 2.1"); }},
        {"v text", "v", {replyFrame("12")}, true, true, [](TconnectScheda& c) { EXPECT_EQ(c.velo, "12"); }},
        {"L counter", "L", {replyFrame("31234")}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.parametro1, "3"); EXPECT_EQ(c.parametro2, "1234"); }},
        {"E six signed words", "E", {replyFrame(hex("00 01 ff ff 00 03 80 00 00 05 7f ff"))}, true, true,
         [](TconnectScheda& c) {
             EXPECT_EQ(c.frequenzaVuotoSX, 1);
             EXPECT_EQ(c.frequenzaVuotoDX, -1);
             EXPECT_EQ(c.frequenzaSlittamentoSX, 3);
             EXPECT_EQ(c.frequenzaSlittamentoDX, -32768);
             EXPECT_EQ(c.PiccofrenoSX, 5);
             EXPECT_EQ(c.PiccofrenoDX, 32767);
         }},
        {"X record", "X", {replyFrame(hex("46 00 0a ff f6 02 00 64 00 c8 01 2c 01 90"))}, true, true,
         [](TconnectScheda& c) {
             // Layout of the 14 bytes: channel character 46 = 'F', two signed readings, the input
             // state 02, then four words, of which the last is 01 90 = 400.
             EXPECT_EQ(c.TIPOCANALE, QLatin1Char('F'));
             EXPECT_EQ(c.valoreLetturaSX, 10);
             EXPECT_EQ(c.valoreLetturaDX, -10);   // stored back as the signed reading
             EXPECT_EQ(c.statoInput, 2);
             EXPECT_EQ(c.f4, 400);
             EXPECT_TRUE(c.comandocontinuoricevuto);
             EXPECT_FALSE(c.finecomandocontinuo);
         }},
        {"X STOP", "X", {replyFrame("STOP")}, true, true,
         [](TconnectScheda& c) {
             // The four characters STOP take the place of a record: they end the continuous
             // command, and no channel is stored.
             EXPECT_TRUE(c.finecomandocontinuo);
             EXPECT_TRUE(c.RICEVUTOSTOP);
             EXPECT_EQ(c.TIPOCANALE, QChar());
         }},
        {"B carries nothing", "B", {replyFrame(hex(""))}, true, true,
         [](TconnectScheda& c) { EXPECT_EQ(c.esito, keep); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Decoder d;
        TconnectScheda& c = *d.c;
        // Together with numValoriMAX at 2 this fixes the block lengths the rows are built for:
        // three samples for M, two for K. Both must be set before feeding, since the packet check
        // reads them.
        c.numeroCampioni = 4;
        c.comando = r.letter;
        c.numValoriMAX = 2;
        // A dropped or partly stored reply is recognised by these preset values; statoInput uses 9
        // for the same purpose, which no row sends.
        c.esito = c.valoreLettura = c.delay = c.fineClock = keep;
        c.dati.fill(keep);
        c.statoInput = 9;
        c.f1 = keep;
        d.feed(r.chunks);
        EXPECT_EQ(c.rispostaRicevuta, r.ricevuta);
        EXPECT_EQ(c.elaborazioneDati, r.elaborata);
        r.check(c);
    }
}

TEST(SchedaDecoder, LongBlocksFillTheirLayout)
{
    // 799-sample M (798 samples) and 798-sample N, built as the board sends them.
    Decoder d;
    d.c->numeroCampioni = 799;
    // Delay 01f4 = 500 and clock 1068 = 4200. The clock contains a 10 byte, so the long block
    // passes through DLE doubling as well.
    QByteArray m = hex("00 00 01 f4 00 00 10 68");
    // Each sample is its index times 41, high byte first, so a shift by one position would show.
    // The largest, 798 * 41 = 32718, still fits a signed 16-bit value, which is why M and N expect
    // the same number.
    for (int i = 1; i <= 798; ++i)
        m.append(char((i * 41) >> 8)).append(char((i * 41) & 0xFF));
    d.c->comando = "M";
    d.feed({replyFrame(m)});
    EXPECT_TRUE(d.c->elaborazioneDati);
    EXPECT_EQ(d.c->delay, 500);
    EXPECT_EQ(d.c->fineClock, 4200);
    EXPECT_EQ(d.c->dati[1], 41);
    EXPECT_EQ(d.c->dati[798], static_cast<qint16>(798 * 41));
    // The slot after the last of the 798 samples keeps its initial 0.
    EXPECT_EQ(d.c->dati[799], 0);

    d.c->comando = "N";
    d.feed({replyFrame(m)});
    EXPECT_TRUE(d.c->elaborazioneDati);
    EXPECT_EQ(d.c->dati[798], 798 * 41);
}

TEST(SchedaDecoder, LogsWhatItReceives)
{
    Decoder d;
    d.c->logFlag = true;
    d.c->comando = "R";
    // Three replies to R: the first fails its checksum (computed 3, received 0), the second is
    // good, and the third has a correct checksum but one data byte where R needs two.
    d.feed({hex("10 02 01 02 00 10 03"), hex("10 02 01 10 10 11 10 03"), hex("10 02 01 01 10 03")});
    const QString com = d.log("COM.log");
    const QString dec = d.log("COMDEC.log");
    EXPECT_TRUE(com.contains("RISPOSTA: ERRORE CHECKSUM CKS CALCOLATO:[3] - CKS RICEVUTO [0]")) << com.toStdString();
    EXPECT_TRUE(com.contains("RISPOSTA: ERRORE PACCHETTO CORTO")) << com.toStdString();
    // One line for each of the two bad replies; the good one must add none.
    EXPECT_EQ(com.count("ERRORE"), 2);
    // The raw line lists the bytes as received, in decimal with a dash before each, so the doubled
    // DLE shows as -16-16.
    EXPECT_TRUE(dec.contains("RISPOSTA: -16-2-1-16-16-17-16-3")) << dec.toStdString();
    // The packet line comes after the doubling is undone: three characters, followed by their
    // count.
    EXPECT_TRUE(dec.contains(QString::fromLatin1("PACCHETTO: \x01\x10\x11 - 3"))) << dec.toStdString();
    // The packet is logged before it is judged, so the two rejected replies have a line here too.
    EXPECT_EQ(dec.count("PACCHETTO"), 3);

    // Logging off: no file at all.
    Decoder quiet;
    quiet.c->comando = "R";
    // The same bad checksum wrote an error line above, so the absence of the file comes from the
    // flag and not from a lack of things to log.
    quiet.feed({hex("10 02 01 02 00 10 03")});
    EXPECT_FALSE(QFile::exists(quiet.logs + "/COM.log"));
}
