// The exports that need no engine: settings defaults, sampled channels and the 12-bit
// unpacker, checked against values worked out by hand from the interpolation rule and
// the packing table.
#include "engine/pstrfrenikvr.h"
#include "framework/obj.h"
#include "messages.h"

#include <cstring>
#include <gtest/gtest.h>

TEST(Impostazioni, DefaultsLeaveThePlateLengthAlone)
{
    ImpostazioniFrenata_PstrFreniKvr s;
    std::memset(&s, 0xAB, sizeof s);
    EXPECT_EQ(_ImpostazioniToDefault_PstrFreniKvr(&s), &s);
    EXPECT_EQ(s.frenominimo, 100);
    EXPECT_EQ(s.nLetturemin, 200);
    EXPECT_EQ(s.maxerrordt, 200);
    EXPECT_EQ(s.bCorreggi, 1);
    EXPECT_EQ(s.bWaitSalitaCompleta, 0);
    EXPECT_EQ(s.dt, 10);
    EXPECT_EQ(s.SogliaMinAttuazione, 300.0f);
    EXPECT_EQ(s.SogliaStopIntegrazione, 0.0f);
    EXPECT_EQ(s.PesoMinimo, 300.0f);
    EXPECT_EQ(s.CoeffForzaFreno, 1.0f);
    EXPECT_EQ(s.FattoreCorrettivoMassa, 1.0f);
    EXPECT_EQ(s.MassaVeicolo, 1000.0f);
    EXPECT_EQ(s.bAutoMassa, 1);
    EXPECT_EQ(s.dlmetri, 2.1f);
    EXPECT_EQ(s.maxPedalometroNewton1, 500.0f);
    EXPECT_EQ(s.bScriviFrenataTXT, 0);
    EXPECT_EQ(s.blglog, 0);
    EXPECT_EQ(s.nTentativiAzzeramento, 5);
    EXPECT_EQ(s.tdelayAzzeramento, 1000);
    EXPECT_EQ(s.nLetturemax, 300);
    EXPECT_EQ(s.maxPedalometroNewton2, 500.0f);
    EXPECT_EQ(s.MinFrenoAmmissibile, 1000);
    EXPECT_EQ(s.bCorreggiDissimmPost, 1);
    EXPECT_EQ(s.gammaCorrezDSSPost, 1.3f);
    EXPECT_EQ(s.CicliCorrezDSSPost, 10);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&s);
    for (int k = 100; k < 104; ++k)
        EXPECT_EQ(bytes[k], 0xAB) << k;
    // The words as stored: dlmetri is the single 2.1 (0x40066666) at offset 52.
    EXPECT_EQ(std::memcmp(bytes + 52, "\x66\x66\x06\x40", 4), 0);
    EXPECT_EQ(_ImpostazioniToDefault_PstrFreniKvr(nullptr), nullptr);
}

class Canali : public ::testing::Test {
protected:
    void SetUp() override
    {
        _CreateCanali_PstrFreniKvr(&set, 2);
        ASSERT_NE(set, nullptr);
        // Channel 1: 100 samples from 0 to 1000 (step 10), sample i = i*i - 5000.
        _SetCanale_PstrFreniKvr(set, 1, 100, 0, 1000);
        for (int i = 0; i < 100; ++i)
            _SetValue_PstrFreniKvr(set, 1, i, i * i - 5000);
    }
    void TearDown() override
    {
        _DeleteCanali_PstrFreniKvr(&set);
        EXPECT_EQ(set, nullptr);
    }
    int value(int channel, int t)
    {
        int out = -12345;
        const int v = _GetValue_PstrFreniKvr(set, channel, t, &out);
        EXPECT_EQ(out, v);
        return v;
    }

    FunzioniCanali* set = nullptr;
};

TEST_F(Canali, InterpolatesBetweenSamplesAndHoldsTheLast)
{
    struct Row {
        int t;
        int expected;  // worked out by hand
    };
    const Row table[] = {
        {-1, 0},        // before tmin
        {0, -5000},     // tmin: sample 0
        {5, -4999},     // -5000 + 1 * 0.5 = -4999.5, truncated toward zero
        {333, -3890},   // k 33: -3911 + 67 * 0.3 = -3890.9
        {985, 4702},    // mean of samples 98 (4604) and 99 (4801) = 4702.5
        {990, 4801},    // sample 99 stands for 990 ...
        {1000, 4801},   // ... and is held up to tmax
        {1001, 0},      // after tmax
    };
    for (const Row& row : table)
        EXPECT_EQ(value(1, row.t), row.expected) << "t = " << row.t;
}

TEST_F(Canali, IndexAndChannelRules)
{
    // A channel that was never prepared holds nothing and reads 0.
    EXPECT_EQ(value(2, 0), 0);
    _SetValue_PstrFreniKvr(set, 2, 0, 5);  // no samples: nothing to write
    EXPECT_EQ(value(2, 0), 0);

    _SetCanale_PstrFreniKvr(set, 2, 4, 10, 50);  // step 10
    EXPECT_EQ(value(2, 10), 0);  // new samples read as 0
    _SetValue_PstrFreniKvr(set, 2, -1, 77);   // outside: sample 0
    EXPECT_EQ(value(2, 10), 77);
    _SetValue_PstrFreniKvr(set, 2, 4, 88);    // index = count: sample 0 as well
    EXPECT_EQ(value(2, 10), 88);
    _SetValue_PstrFreniKvr(set, 2, 1, 98);
    EXPECT_EQ(value(2, 15), 93);

    _SetCanale_PstrFreniKvr(set, 2, 0, 0, 100);   // refused: the channel is unchanged
    _SetCanale_PstrFreniKvr(set, 2, -3, 0, 100);
    EXPECT_EQ(value(2, 15), 93);

    // Channel numbers outside the set and null handles do nothing.
    _SetCanale_PstrFreniKvr(set, 0, 10, 0, 100);
    _SetCanale_PstrFreniKvr(set, 3, 10, 0, 100);
    _SetValue_PstrFreniKvr(set, 3, 0, 1);
    _SetValue_PstrFreniKvr(nullptr, 1, 0, 1);
    _SetCanale_PstrFreniKvr(nullptr, 1, 10, 0, 100);
    EXPECT_EQ(value(0, 500), 0);
    EXPECT_EQ(value(3, 500), 0);
    EXPECT_EQ(_GetValue_PstrFreniKvr(nullptr, 1, 500, nullptr), 0);
    EXPECT_EQ(value(1, 985), 4702);  // channel 1 untouched
}

TEST(CanaliLifetime, CreateAndDeleteAcceptNull)
{
    _DeleteCanali_PstrFreniKvr(nullptr);
    FunzioniCanali* none = nullptr;
    _DeleteCanali_PstrFreniKvr(&none);
    EXPECT_EQ(none, nullptr);
    _CreateCanali_PstrFreniKvr(nullptr, 3);
    FunzioniCanali* empty = nullptr;
    _CreateCanali_PstrFreniKvr(&empty, 0);
    ASSERT_NE(empty, nullptr);
    int out = 5;
    EXPECT_EQ(_GetValue_PstrFreniKvr(empty, 1, 0, &out), 0);
    _DeleteCanali_PstrFreniKvr(&empty);
}

namespace {

std::vector<int> unpacked(ArrayCompattato* u)
{
    int n = -1;
    _GetNumDecompattati_PstrFreniKvr(u, &n);
    std::vector<int> values;
    for (int i = 0; i < n; ++i) {
        int v = 99999;
        _GetDecompattato_PstrFreniKvr(u, i, &v);
        values.push_back(v);
    }
    return values;
}

} // namespace

TEST(Decompattatore, UnpacksFourSamplesFromThreeWords)
{
    ArrayCompattato* u = nullptr;
    EXPECT_EQ(_CreateDecompattatore_PstrFreniKvr(&u), u);
    ASSERT_NE(u, nullptr);

    EXPECT_EQ(_AddValueCompattato_PstrFreniKvr(u, 0x8008), 1);
    EXPECT_EQ(_AddValueCompattato_PstrFreniKvr(u, 0x0080), 2);
    EXPECT_EQ(_AddValueCompattato_PstrFreniKvr(u, 0x0800), 3);
    EXPECT_EQ(_DecompattaValori_PstrFreniKvr(u), 0);
    EXPECT_EQ(unpacked(u), (std::vector<int>{0, 0, 0, 0}));

    _ResetDecompattatore_PstrFreniKvr(u);
    EXPECT_TRUE(unpacked(u).empty());
    // Samples 0x123 0x456 0x789 0xABC packed by the table, then one more word whose top
    // twelve bits are 0xFFF; only the low 16 bits of a word count.
    for (int word : {0x1234, 0x5678, 0x9ABC, 0x7FFF0})
        _AddValueCompattato_PstrFreniKvr(u, word);
    EXPECT_EQ(_DecompattaValori_PstrFreniKvr(u), 1);
    EXPECT_EQ(unpacked(u), (std::vector<int>{0x123 - 2048, 0x456 - 2048, 0x789 - 2048, 0xABC - 2048, 2047}));

    // Unpacking again appends the same samples again.
    EXPECT_EQ(_DecompattaValori_PstrFreniKvr(u), 1);
    EXPECT_EQ(unpacked(u).size(), 10u);

    int v = 42;
    _GetDecompattato_PstrFreniKvr(u, 10, &v);  // outside: refused
    _GetDecompattato_PstrFreniKvr(u, -1, &v);
    EXPECT_EQ(v, 42);
    _DeleteDecompattatore_PstrFreniKvr(&u);
    EXPECT_EQ(u, nullptr);
}

TEST(Decompattatore, NullHandlesDoNothing)
{
    _DeleteDecompattatore_PstrFreniKvr(nullptr);
    ArrayCompattato* none = nullptr;
    _DeleteDecompattatore_PstrFreniKvr(&none);
    _ResetDecompattatore_PstrFreniKvr(nullptr);
    EXPECT_EQ(_AddValueCompattato_PstrFreniKvr(nullptr, 1), 0);
    EXPECT_EQ(_DecompattaValori_PstrFreniKvr(nullptr), 0);
    int n = 7;
    _GetNumDecompattati_PstrFreniKvr(nullptr, &n);
    _GetDecompattato_PstrFreniKvr(nullptr, 0, &n);
    EXPECT_EQ(n, 7);
    ArrayCompattato* made = _CreateDecompattatore_PstrFreniKvr(nullptr);
    ASSERT_NE(made, nullptr);
    _DeleteDecompattatore_PstrFreniKvr(&made);
}

TEST(MessageSink, HostSinkReceivesTheLibrarysMessages)
{
    static std::vector<std::string> seen;
    seen.clear();
    const PstrMessageSink mine = [](int kind, const char* caption, const char* text) {
        seen.push_back(std::to_string(kind) + "|" + caption + "|" + text);
    };
    EXPECT_EQ(_SetMessageSink_PstrFreniKvr(mine), nullptr);  // the default was in place
    CObj bad(99);  // an invalid class number
    EXPECT_EQ(_SetMessageSink_PstrFreniKvr(nullptr), mine);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].rfind("0|ERRORE CObj::ClassIdentification(GGmmAAnn) [99] - INVALID ID|GG = 0", 0), 0u);
}
