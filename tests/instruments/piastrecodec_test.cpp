// Plate-board wire format: request frames, the value code, and the reply checks, as byte
// tables.
#include "instruments/piastrecodec.h"
#include "testutil.h"

#include <gtest/gtest.h>

using testutil::hex;
namespace pc = piastrecodec;

// A frame is 02, the address with its top bit set, the command bytes, the XOR of address and
// command, then 03. For plate 3 and "Z1" that is 83 ^ 5A ^ 31 = E8. A checksum equal to 02 or 03
// has to be altered, because on the wire those values mark the start and end of a frame.
TEST(PiastreCodec, RequestFrames)
{
    struct Case {
        quint8 canale;
        QByteArray comando;
        const char* frame;
    };
    const Case cases[] = {
        {1, "P", "02 81 50 D1 03"},
        // 0x82 ^ 0x50 = 0xD2: no escape.
        {2, "P", "02 82 50 D2 03"},
        // 0x81 ^ 0x5A ^ 0x31 ^ ... : checksums 0x02 and 0x03 go out as '2' and '3'.
        {1, QByteArray("\x83", 1), "02 81 83 32 03"},
        {1, QByteArray("\x82", 1), "02 81 82 33 03"},
        {3, "Z1", "02 83 5A 31 E8 03"},
        // "c" with the new address + 64: address 2 is "B".
        {2, "cB", "02 82 63 42 A3 03"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::creaDomanda(c.canale, c.comando), hex(c.frame)) << c.frame;
    // With no command there is nothing to ask, so the result is empty rather than a frame holding
    // just address and checksum.
    EXPECT_TRUE(pc::creaDomanda(1, "").isEmpty());
    // Bytes are printed as unsigned decimals, each followed by a dash, the last one included: 81
    // hex appears as 129 and D1 as 209.
    EXPECT_EQ(pc::codiciDecimali(pc::creaDomanda(1, "P")), QByteArray("2-129-80-209-3-"));
}

TEST(PiastreCodec, ValueCodeBothWays)
{
    struct Case {
        int value;
        const char* code;
    };
    // The second and third code bytes carry the high and low byte of the magnitude with bit 7
    // forced on. The first byte keeps what that hides: 10 for bit 7 of the low byte, 20 for bit 7
    // of the high byte, 40 for a negative value, and its low four bits are bits 16 to 19. So 200 =
    // C8 gives 10 80 C8, and -28000 (magnitude 6D60) gives 40 ED E0.
    const Case cases[] = {
        {300, "00 81 AC"}, {200, "10 80 C8"}, {-1, "40 80 81"},   {0, "00 80 80"},
        {128, "10 80 80"}, {32768, "20 80 80"}, {32896, "30 80 80"}, {-28000, "40 ED E0"},
        {(1 << 20) - 1, "3F FF FF"},
    };
    // Both directions are held against the same literal bytes, so a mistake shared by encoder and
    // decoder cannot cancel out as it would in a plain round trip.
    for (const auto& c : cases) {
        EXPECT_EQ(pc::massaToAdc(c.value), hex(c.code)) << c.value;
        EXPECT_EQ(pc::adcToMassa(hex(c.code)), c.value) << c.code;
    }
    // Any length other than three bytes gives the invalid marker: here two, four and none.
    EXPECT_EQ(pc::adcToMassa(hex("00 81")), pc::kValoreNonValido);
    EXPECT_EQ(pc::adcToMassa(hex("00 81 AC 00")), pc::kValoreNonValido);
    EXPECT_EQ(pc::adcToMassa({}), pc::kValoreNonValido);
}

namespace {

// The assembler is passed by reference, so a frame left open by one call carries on in the next;
// the result holds just the frames closed during this call.
QList<pc::Frame> feed(pc::Assembler& a, const QList<const char*>& chunks)
{
    QList<pc::Frame> out;
    for (const char* c : chunks)
        a.feed(hex(c), out);
    return out;
}

} // namespace

TEST(PiastreCodec, AssemblerAcrossChunks)
{
    pc::Assembler a;
    // Noise before the start is ignored; a reply split over three reads is assembled; a
    // 02 inside an open frame is content.
    auto frames = feed(a, {"55 AA", "02 81 00 81", "AC 10 80", "C8 7A 03"});
    // The XOR of the first seven content bytes is F4, not 7A, yet the frame comes out. The
    // assembler only finds the bounds; judging the checksum is left to analizza.
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].contenuto, hex("81 00 81 AC 10 80 C8 7A"));
    frames = feed(a, {"02 81 02 06 03"});
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].contenuto, hex("81 02 06"));
    // Forty bytes after the start: the buffer keeps 32 and the frame is dropped at ETX.
    frames = feed(a, {"02", QByteArray(40, 'A').toHex(' ').constData()});
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_TRUE(a.inFrame());
    // The end byte still hands the over-long frame out, cut to kMaxContent and flagged, which lets
    // analizza answer Troncato.
    frames = feed(a, {"03"});
    ASSERT_EQ(frames.size(), 1);
    EXPECT_TRUE(frames[0].troncato);
    EXPECT_EQ(frames[0].contenuto.size(), pc::kMaxContent);
}

TEST(PiastreCodec, ReplyChecks)
{
    // P reply of plate 1: weight 300, brake 200, checksum over the content.
    QByteArray p = hex("81 00 81 AC 10 80 C8");
    p.append(static_cast<char>(pc::checksum(p)));
    struct Case {
        const char* name;
        QByteArray contenuto;
        quint8 canale;
        QByteArray comando;
        pc::Esito esito;
    };
    // The checksum is not recomputed after the address change, so the expected AltroIndirizzo also
    // shows that the address is judged before the checksum.
    QByteArray altra = p;
    altra[0] = static_cast<char>(0x82);
    QByteArray rotta = p;
    // Index 7 is the checksum byte itself; address, weight and brake stay intact.
    rotta[7] = static_cast<char>(rotta[7] ^ 1);
    QByteArray ackSum = hex("81 06");
    ackSum.append(static_cast<char>(pc::checksum(ackSum)));
    QByteArray nakSum = hex("81 15");
    nakSum.append(static_cast<char>(pc::checksum(nakSum) ^ 0x40));
    // A correct checksum does not make up for missing fields: five bytes of a P reply are still
    // Corto. For other commands a two-byte reply is accepted without a checksum, while a third
    // byte is checked: 81 15 needs 94, and nakSum carries D4.
    const Case cases[] = {
        {"P complete", p, 1, "P", pc::Esito::Ok},
        {"another board's reply", altra, 1, "P", pc::Esito::AltroIndirizzo},
        {"bad checksum", rotta, 1, "P", pc::Esito::Checksum},
        {"P short of its length", p.left(5) + char(pc::checksum(p.left(5))), 1, "P", pc::Esito::Corto},
        {"short reply without checksum", hex("81 06"), 1, "Z1", pc::Esito::Ok},
        {"short reply with checksum", ackSum, 1, "Z1", pc::Esito::Ok},
        {"short reply with a wrong checksum", nakSum, 1, "Z1", pc::Esito::Checksum},
        {"short reply to P", hex("81 06"), 1, "P", pc::Esito::Corto},
        {"status first, two bytes", hex("06 06"), 1, "Z1", pc::Esito::Ok},
        {"another board's two-byte reply", hex("82 06"), 1, "Z1", pc::Esito::AltroIndirizzo},
        {"empty", QByteArray(), 1, "P", pc::Esito::Vuoto},
        {"address only", hex("81"), 1, "Z1", pc::Esito::Corto},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::analizza({c.contenuto, false}, c.canale, c.comando).esito, c.esito) << c.name;

    const auto r = pc::analizza({p, false}, 1, "P");
    EXPECT_EQ(r.peso, 300);
    EXPECT_EQ(r.freno, 200);
    // The status is the byte after the address, or the first byte when the reply carries no
    // address, as in 15 15.
    EXPECT_EQ(pc::analizza({hex("81 15"), false}, 1, "Z2").stato, std::optional<quint8>(0x15));
    EXPECT_EQ(pc::analizza({ackSum, false}, 1, "Z2").stato, std::optional<quint8>(0x06));
    EXPECT_EQ(pc::analizza({hex("15 15"), false}, 1, "Z2").stato, std::optional<quint8>(0x15));
    // The content is complete and its checksum is right, so the truncation flag alone decides the
    // outcome.
    EXPECT_EQ(pc::analizza({p, true}, 1, "P").esito, pc::Esito::Troncato);

    // The digit arrives as a character: 37 hex is '7' and is returned as the number 7.
    QByteArray d = hex("82 37");
    d.append(static_cast<char>(pc::checksum(d)));
    EXPECT_EQ(pc::analizza({d, false}, 2, "D").cifra, 7);
    // The address is a literal of its own because a \x escape takes in every hex digit that
    // follows, and 7B6 would become part of it.
    QByteArray f = QByteArray("\x83", 1) + "7B6";
    f.append(static_cast<char>(pc::checksum(f)));
    EXPECT_EQ(pc::analizza({f, false}, 3, "F").filtro, QByteArray("7B6"));
}
