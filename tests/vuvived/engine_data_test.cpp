// The engine without devices: defaults, handles, the sample stores and their readers,
// the sample files and the settings block, the corrections and the analyses of
// supplied samples.
#include "engine/frenata.h"
#include "engine/pstrfrenikvr.h"
#include "engine/serialcom.h"
#include "engine/vuviveddll.h"
#include "engine_support.h"
#include "messages.h"
#include "windows/question.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

ImpostazioniFrenata_PstrFreniKvr predefinite()
{
    ImpostazioniFrenata_PstrFreniKvr s{};
    _ImpostazioniToDefault_PstrFreniKvr(&s);
    return s;
}

// A car over the plates, sampled every 10 ms: rear axle on the rear plates at sample 10,
// front axle on the front plates at sample 40, braking from 50 to about 200.
std::vector<CellInfo> frenataVeicolo(int picco = 2000, int n = 400)
{
    std::vector<CellInfo> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CellInfo& c = v[static_cast<size_t>(i)];
        c.t = static_cast<uint32_t>(i * 10);
        const int16_t rear = i >= 10 ? 3000 : 0;
        const int16_t front = i >= 40 ? 4000 : 0;
        c.p[0] = c.p[1] = front;
        c.p[2] = c.p[3] = rear;
        int f = 0;
        if (i >= 50 && i < 100)
            f = picco * (i - 50) / 50;
        else if (i >= 100 && i < 200)
            f = picco * (200 - i) / 100;
        c.a[0] = static_cast<int16_t>(f);
        c.a[1] = static_cast<int16_t>(f * 9 / 10);
        c.a[2] = static_cast<int16_t>(f / 2);
        c.a[3] = static_cast<int16_t>(f * 4 / 10);
    }
    return v;
}

// Built with a sanitizer whose allocator ends the process where the system refuses memory
// (the tests of a refused allocation are skipped there).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kAllocatoreSanitizzato = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kAllocatoreSanitizzato = true;
#else
constexpr bool kAllocatoreSanitizzato = false;
#endif
#else
constexpr bool kAllocatoreSanitizzato = false;
#endif

// Holds the process's address space a little above what it uses, so that a large request
// is refused by the system (for a child process: the limit is the process's own). Ends the
// process with 2 when the limit cannot be set.
void limitaMemoriaAlPocoOltreLUso()
{
    long pagine = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pagine) != 1)
            pagine = 0;
        std::fclose(f);
    }
    const rlim_t usato = static_cast<rlim_t>(pagine) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlimit limite{usato + (256u << 20), usato + (256u << 20)};
    if (pagine <= 0 || setrlimit(RLIMIT_AS, &limite) != 0)
        std::_Exit(2);
}

class Motore : public ::testing::Test {
protected:
    void SetUp() override { _Allocate_PstrFreniKvr(&e); }
    void TearDown() override { _Delete_PstrFreniKvr(&e); }

    void inData(const std::vector<CellInfo>& v)
    {
        _SetInDataNumber_PstrFreniKvr(e, static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i)
            _SetInData_PstrFreniKvr(e, static_cast<int>(i), &v[i]);
    }

    CartellaProgramma cartella;
    VuvivedDll* e = nullptr;
};

TEST_F(Motore, UnknownOrNullHandlesAreRefusedWithOutputsUntouched)
{
    VuvivedDll* falso = reinterpret_cast<VuvivedDll*>(&cartella);
    int out = 77;
    for (VuvivedDll* h : {static_cast<VuvivedDll*>(nullptr), falso}) {
        EXPECT_EQ(_GetNData_PstrFreniKvr(h, &out), 0);
        EXPECT_EQ(_AnalisiFrenataByUser_PstrFreniKvr(h, nullptr, &out), 0);
        EXPECT_EQ(_GetFrenataRes_PstrFreniKvr(h, nullptr), nullptr);
        _SetInDataNumber_PstrFreniKvr(h, 10);
        _StartRead_PstrFreniKvr(h, &out);
        EXPECT_EQ(out, 77);
    }
    VuvivedDll* nullo = nullptr;
    _Delete_PstrFreniKvr(&nullo);
    EXPECT_EQ(nullo, nullptr);
    EXPECT_FALSE(QFileInfo::exists(cartella.file("Piastre.set")));  // a null handle writes no file
}

TEST_F(Motore, ReadersOfTheRecordedDataStayInsideTheStore)
{
    // No samples at all: zeros, never past the store.
    int p[4] = {9, 9, 9, 9};
    EXPECT_EQ(_ReadPesi_PstrFreniKvr(e, 3, &p[0], &p[1], &p[2], &p[3]), 0);
    EXPECT_EQ(p[0], 0);
    CellInfo* indirizzo = reinterpret_cast<CellInfo*>(0x1234);
    int n = 5;
    EXPECT_EQ(_GetCellInfo_PstrFreniKvr(e, &n, &indirizzo), 0);
    EXPECT_EQ(indirizzo, reinterpret_cast<CellInfo*>(0x1234));

    // An analysis fills the recorded data; index = count copies nothing, and the field
    // readers read sample 0 outside the data.
    const auto v = frenataVeicolo();
    auto s = predefinite();
    ASSERT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, v.data(), static_cast<int>(v.size()), nullptr), 1);
    const int count = _GetNData_PstrFreniKvr(e, nullptr);
    ASSERT_GT(count, 0);
    CellInfo dest;
    std::memset(&dest, 0x33, sizeof dest);
    _ReadData_PstrFreniKvr(e, count, &dest);
    EXPECT_EQ(dest.p[0], 0x3333);
    _ReadData_PstrFreniKvr(e, 0, &dest);
    int q[4] = {};
    _ReadPesi_PstrFreniKvr(e, count, &q[0], &q[1], &q[2], &q[3]);
    EXPECT_EQ(q[0], dest.p[0]);
    int t = -1;
    _ReadTempo_PstrFreniKvr(e, -7, &t);
    EXPECT_EQ(t, static_cast<int>(dest.t));
}

TEST_F(Motore, InDataIndexOutsideShowsTheBoxAndStoresNothing)
{
    MessageCapture messages;
    _SetInDataNumber_PstrFreniKvr(e, 2);
    _SetInDataSingles_PstrFreniKvr(e, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Errore nell'indice di accesso");
    EXPECT_EQ(messages.messages()[0].text, "indice oltre il numero di elementi");

    // Forces beyond 16 bits saturate instead of wrapping.
    _SetInDataSingles_PstrFreniKvr(e, 1, 40000, -40000, 5, 6, 70000, 2, 3, 4, 100000, -5, 123456);
    int a[4] = {};
    int p[4] = {};
    _GetFrenataData_PstrFreniKvr(e, 1, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], 32767);
    EXPECT_EQ(p[1], -32768);
    EXPECT_EQ(a[0], 32767);
    // Growing keeps the first samples and zeroes the new ones.
    _SetInDataNumber_PstrFreniKvr(e, 300);
    _GetFrenataData_PstrFreniKvr(e, 1, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[2], 5);
    _GetFrenataData_PstrFreniKvr(e, 299, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[2], 0);
    // A sample beyond a lowered count keeps its values while the storage holds it, and is
    // zero once the storage has grown past the former count.
    _SetInDataSingles_PstrFreniKvr(e, 250, 7, 7, 7, 7, 7, 7, 7, 7, 0, 0, 0);
    _SetInDataNumber_PstrFreniKvr(e, 2);
    _SetInDataNumber_PstrFreniKvr(e, 260);
    _GetFrenataData_PstrFreniKvr(e, 250, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], 7);
    _SetInDataNumber_PstrFreniKvr(e, 2);
    _SetInDataNumber_PstrFreniKvr(e, 400);
    _GetFrenataData_PstrFreniKvr(e, 250, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(a[3], 0);
    _GetFrenataData_PstrFreniKvr(e, 1, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[2], 5);
}

TEST(Campioni, TheAppendBeyondTheCapacityGrowsByTheStepWithoutLoss)
{
    vuvived::Campioni c(4000);
    c.Reserve(5000);
    EXPECT_EQ(c.Capacity(), 5001);
    for (int i = 0; i < 5001; ++i) {
        CellInfo s{};
        s.t = static_cast<uint32_t>(i);
        c.Append(s);
    }
    EXPECT_EQ(c.Capacity(), 9001);
    ASSERT_EQ(c.Count(), 5001);
    for (int i = 0; i < 5001; ++i)
        ASSERT_EQ(c[i].t, static_cast<uint32_t>(i));
}

TEST_F(Motore, SampleFilesRoundTripAndABadCountIsRefused)
{
    MessageCapture messages;
    // No Logs folder: the box with the path.
    _SetInDataNumber_PstrFreniKvr(e, 1);
    EXPECT_EQ(_WriteFrenataInData_PstrFreniKvr(e, nullptr), 0);
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back().caption, "Impossibile creare il file");

    QDir(cartella.path()).mkdir("Logs");
    const auto v = frenataVeicolo(2000, 30);
    inData(v);
    ASSERT_EQ(_WriteFrenataInData_PstrFreniKvr(e, nullptr), 1);
    ASSERT_EQ(_WriteFrenataInData_PstrFreniKvr(e, nullptr), 1);  // never over the first
    const QStringList files = QDir(cartella.file("Logs")).entryList({"*.pnf"});
    ASSERT_EQ(files.size(), 2);
    for (const QString& f : files)
        EXPECT_EQ(QFileInfo(cartella.file("Logs/" + f)).size(), 4 + 24 * 30);

    const int numero = QFileInfo(files[0]).completeBaseName().toInt();
    _SetInDataNumber_PstrFreniKvr(e, 0);
    int out = 0;
    EXPECT_EQ(_ReadFrenataInData_PstrFreniKvr(e, numero, &out), 30);
    int a[4] = {};
    int p[4] = {};
    _GetFrenataData_PstrFreniKvr(e, 29, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
    EXPECT_EQ(p[0], v[29].p[0]);
    EXPECT_EQ(a[1], v[29].a[1]);

    // A count that exceeds the length is refused; nothing is read past it.
    QFile bad(cartella.file("Logs/01020304.pnf"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    const uint32_t m = 1000;
    bad.write(reinterpret_cast<const char*>(&m), 4);
    bad.write(QByteArray(24 * 3, '\x01'));
    bad.close();
    EXPECT_EQ(_ReadFrenataInData_PstrFreniKvr(e, 1020304, &out), 0);  // 7 digits: one "0" in front
    EXPECT_EQ(_ReadFrenataInData_PstrFreniKvr(e, 99999999, &out), 0);  // no such file
}

// A write cut short (here by a file-size limit, as a full disk would) leaves no part
// of the recording behind. Run in a child process: the limit is the process's own.
TEST_F(Motore, ARecordingThatCannotBeWrittenWholeLeavesNoFile)
{
    QDir(cartella.path()).mkdir("Logs");
    inData(frenataVeicolo(2000, 300));
    const QString logs = cartella.file("Logs");
    const auto scriviConLimite = [&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limite);
        const int r = _WriteFrenataInData_PstrFreniKvr(e, nullptr);
        std::_Exit(r == 0 && QDir(logs).entryList({"*.pnf"}).isEmpty() ? 0 : 1);
    };
    EXPECT_EXIT(scriviConLimite(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Motore, AnInDataCountThatCannotBeStoredNamesTheElementsAskedFor)
{
    // The store asks for one element more than the count (its spare one): the box names
    // that number, at most the largest int.
    MessageCapture messages;
    _SetInDataNumber_PstrFreniKvr(e, INT_MAX);
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"CArray<Tipo>::AllocSpace() fallito (richiesti 2147483647 elementi)"});
    if (kAllocatoreSanitizzato)
        GTEST_SKIP() << "a sanitizer's allocator ends the process where the system refuses memory";
    // A count whose storage the system refuses: the process's address space is held a
    // little above what it uses, in a child process (the limit is the process's own).
    const auto conLimite = [&] {
        limitaMemoriaAlPocoOltreLUso();
        MessageCapture inFiglio;
        _SetInDataNumber_PstrFreniKvr(e, 100000000);  // 2.4 GB of samples
        const auto testi = inFiglio.texts();
        std::_Exit(testi.size() == 1 && testi[0] == "CArray<Tipo>::AllocSpace() fallito (richiesti 100000001 elementi)"
                       ? 0
                       : 1);
    };
    EXPECT_EXIT(conLimite(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Motore, AnEmptyInDataLeavesAnEmptyFileAndReturnsZero)
{
    MessageCapture messages;
    QDir(cartella.path()).mkdir("Logs");
    EXPECT_EQ(_WriteFrenataInData_PstrFreniKvr(e, nullptr), 0);
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back().caption, "File non creato");
    EXPECT_EQ(messages.messages().back().text, "numero elementi = 0");
}

TEST(SerialCom, SettingsBlockRoundTripsByteForByte)
{
    CartellaProgramma cartella;
    vuvived::SerialCom a;
    a.state.BaudRate = 460800;
    a.state.Parity = vuvived::ODDPARITY;
    a.state.setDtrControl(2);
    a.state.setRtsControl(3);
    a.state.setFlag(vuvived::Dcb::fOutX, true);
    a.timeouts.ReadTotalTimeoutConstant = 500;
    a.portNumber = 17;
    a.bufferSize = 4096;
    ASSERT_TRUE(a.SaveToFile("Piastre.set"));
    EXPECT_EQ(QFileInfo(cartella.file("Piastre.set")).size(), 56);
    vuvived::SerialCom b;
    ASSERT_TRUE(b.LoadFromFile("Piastre.set"));
    EXPECT_EQ(a.Save(), b.Save());
    EXPECT_EQ(b.portNumber, 17);
    EXPECT_EQ(b.bufferSize, 4096);
    EXPECT_EQ(b.state.dtrControl(), 2u);

    // Offsets of the block.
    const auto block = a.Save();
    EXPECT_EQ(block[4] | block[5] << 8 | block[6] << 16, 460800);
    EXPECT_EQ(block[19], vuvived::ODDPARITY);
    EXPECT_EQ(block[36] | block[37] << 8, 500);
    EXPECT_EQ(block[48], 17);

    // A file that is not one block is read as it is: a longer one gives its first block,
    // a shorter one changes the settings as far as it goes; only a file that cannot be
    // opened is missing.
    const auto scrivi = [&](const char* nome, const QByteArray& bytes) {
        QFile f(cartella.file(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    vuvived::SerialCom c;
    c.portNumber = 9;
    const auto bloccoC = c.Save();
    const QByteArray byteC(reinterpret_cast<const char*>(bloccoC.data()), static_cast<int>(bloccoC.size()));
    scrivi("Lungo.set", byteC + QByteArray(4, '\x7f'));
    ASSERT_TRUE(b.LoadFromFile("Lungo.set"));
    EXPECT_EQ(b.Save(), c.Save());
    ASSERT_TRUE(b.LoadFromFile("Piastre.set"));
    scrivi("Corto.set", byteC.left(28));  // the line state only
    ASSERT_TRUE(b.LoadFromFile("Corto.set"));
    EXPECT_EQ(b.state.BaudRate, c.state.BaudRate);
    EXPECT_EQ(b.state.Parity, c.state.Parity);
    EXPECT_EQ(b.timeouts.ReadTotalTimeoutConstant, 500u);
    EXPECT_EQ(b.portNumber, 17);
    EXPECT_FALSE(b.LoadFromFile("Assente.set"));
    EXPECT_EQ(b.portNumber, 17);
}

struct SelezioneBaud {
    uint32_t stored;
    int index;  // -1: no selection
};

class BaudList : public ::testing::TestWithParam<SelezioneBaud> {};

TEST_P(BaudList, SelectsTheNextRateFromTheStoredOne)
{
    vuvived::SerialCom c;
    c.state.BaudRate = GetParam().stored;
    vuvived::SerialComDialogModel m;
    m.Fill(c);
    EXPECT_EQ(m.baud, GetParam().index);
}

INSTANTIATE_TEST_SUITE_P(Dialog, BaudList,
                         ::testing::Values(SelezioneBaud{14400, 6}, SelezioneBaud{460800, 11}, SelezioneBaud{5, -1},
                                           SelezioneBaud{921610, -1}, SelezioneBaud{921609, 12}));

int confirmUnchanged(const char*, unsigned char*)
{
    return 1;
}
int cancel(const char*, unsigned char*)
{
    return 0;
}
// "Salva..." with 115200 baud, then "Annulla".
int cancelAfterSave(const char*, unsigned char* block)
{
    vuvived::SerialCom c;
    vuvived::SettingsBlock b{};
    std::memcpy(b.data(), block, b.size());
    c.Load(b);
    c.state.BaudRate = 115200;
    b = c.Save();
    std::memcpy(block, b.data(), b.size());
    return PSTR_DIALOGO_ANNULLATO_SALVATO;
}

TEST(SerialCom, TheDialogsSelectionRules)
{
    vuvived::SerialCom c;
    c.timeouts.ReadTotalTimeoutConstant = 500;
    c.timeouts.WriteTotalTimeoutConstant = 700;
    vuvived::SerialComDialogModel m;
    m.Fill(c);
    EXPECT_EQ(m.lettura, 9);  // the tenth entry
    // Filling sets the object's constants to 50 and 1000; cancel leaves them so.
    EXPECT_EQ(c.timeouts.ReadTotalTimeoutConstant, 50u);
    EXPECT_EQ(c.timeouts.WriteTotalTimeoutConstant, 1000u);
    m.Read(c);
    EXPECT_EQ(c.timeouts.ReadTotalTimeoutConstant, 500u);
    EXPECT_EQ(c.timeouts.WriteTotalTimeoutConstant, 700u);
    EXPECT_EQ(c.state.XoffLim, 212);

    // Through the host's hook: cancelled, then confirmed unchanged.
    const auto previous = _SetSerialDialogHook_PstrFreniKvr(&cancel);
    EXPECT_FALSE(c.Edit());
    EXPECT_EQ(c.timeouts.ReadTotalTimeoutConstant, 50u);
    EXPECT_EQ(c.timeouts.WriteTotalTimeoutConstant, 1000u);
    c.timeouts.ReadTotalTimeoutConstant = 500;
    _SetSerialDialogHook_PstrFreniKvr(&confirmUnchanged);
    EXPECT_TRUE(c.Edit());
    EXPECT_EQ(c.timeouts.ReadTotalTimeoutConstant, 500u);
    // Cancelled after "Salva...": the object keeps what was saved.
    _SetSerialDialogHook_PstrFreniKvr(&cancelAfterSave);
    EXPECT_FALSE(c.Edit());
    EXPECT_EQ(c.state.BaudRate, 115200u);
    EXPECT_EQ(_SetSerialDialogHook_PstrFreniKvr(previous), &cancelAfterSave);
    // The library's own dialog is the default, and null restores it.
    EXPECT_EQ(previous, &_EditSerialSettings_PstrFreniKvr);
    EXPECT_EQ(_SetSerialDialogHook_PstrFreniKvr(nullptr), &_EditSerialSettings_PstrFreniKvr);

    // Parity letters; "NOPARITY" chosen leaves fParity as its box says.
    EXPECT_TRUE(c.SetParity('e'));
    EXPECT_TRUE(c.state.flag(vuvived::Dcb::fParity));
    EXPECT_FALSE(c.SetParity('x'));
    EXPECT_EQ(c.state.Parity, vuvived::EVENPARITY);
    m.Fill(c);
    m.parity = 2;
    m.Read(c);
    EXPECT_EQ(c.state.Parity, vuvived::NOPARITY);
    EXPECT_TRUE(c.state.flag(vuvived::Dcb::fParity));
}

TEST_F(Motore, AMissingSettingsFileIsCreatedFromACancelledDialog)
{
    // Off the application's GUI thread the library's own dialog answers "cancelled" at
    // once: nothing blocks.
    _SetPortMap_PstrFreniKvr("COM1=/nonexistent/tty0");
    VuvivedDll* f = nullptr;
    int mask = -1;
    std::thread([&] { mask = _Create_PstrFreniKvr(&f, 0, 1); }).join();
    EXPECT_EQ(mask, 0);  // COM1 is no device here
    vuvived::SerialCom letto;
    ASSERT_TRUE(letto.LoadFromFile("Piastre.set"));
    EXPECT_EQ(letto.timeouts.ReadTotalTimeoutConstant, 50u);
    EXPECT_EQ(letto.timeouts.WriteTotalTimeoutConstant, 1000u);
    EXPECT_EQ(letto.state.BaudRate, 460800u);
    EXPECT_TRUE(QFileInfo::exists(cartella.file("Pedalometro.set")));
    _Delete_PstrFreniKvr(&f);
    EXPECT_EQ(f, nullptr);
}

// With Piastre.set and Pedalometro.set missing, _Create on the GUI thread shows the
// library's own settings dialog for each, the host having set no dialog of its own. From
// the first the user saves a configuration with "Salva..." and then presses "Annulla": the
// port keeps the values read, and Piastre.set holds them. The second he just cancels: the
// pedal port keeps its defaults with the time-out constants the opening set (50, 1000).
class MotoreConFinestre : public WindowsTest {
protected:
    CartellaProgramma cartella;
};

TEST_F(MotoreConFinestre, TheLibrarysOwnDialogForAMissingFileKeepsWhatSalvaReadAfterAnnulla)
{
    _SetPortMap_PstrFreniKvr("COM1=/nonexistent/tty0");
    kvr::QuestionScript script;
    script.choosePath(cartella.file("banco").toStdString());
    // Each dialog is told by the rate it shows: the plate port's 460800, then the pedal
    // meter's 9600.
    std::vector<QString> mostrati;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const HWND d = dialogTitled("Configurazione parametri comunicazione");
        auto* baud = d ? qtControl<QComboBox>(d, 113) : nullptr;
        if (!baud || (baud->currentText() != "460800" && baud->currentText() != "9600"))
            return;
        // A dialog answered once is not answered again while it is still going away.
        if (std::find(mostrati.begin(), mostrati.end(), baud->currentText()) != mostrati.end())
            return;
        mostrati.push_back(baud->currentText());
        if (baud->currentText() == "460800") {
            choose(d, 113, 9);  // 115200
            choose(d, 118, 3);  // 200 ms
            kvr::sendMessage(d, WM_COMMAND, 22, 0);  // "Salva..."
        }
        click(d, IDCANCEL);
    });
    timer.start();
    VuvivedDll* f = nullptr;
    EXPECT_EQ(_Create_PstrFreniKvr(&f, 0, 1), 0);
    timer.stop();
    EXPECT_EQ(mostrati, (std::vector<QString>{"460800", "9600"}));
    EXPECT_EQ(QFileInfo(cartella.file("banco.cfp")).size(), 56);
    vuvived::SerialCom letto;
    ASSERT_TRUE(letto.LoadFromFile("Piastre.set"));
    EXPECT_EQ(letto.state.BaudRate, 115200u);
    EXPECT_EQ(letto.timeouts.ReadTotalTimeoutConstant, 200u);
    EXPECT_EQ(letto.state.Parity, vuvived::ODDPARITY);  // the plate port's own, as the list showed it
    EXPECT_EQ(f->piastre.porta.state.BaudRate, 115200u);
    ASSERT_TRUE(letto.LoadFromFile("Pedalometro.set"));
    EXPECT_EQ(letto.state.BaudRate, 9600u);
    EXPECT_EQ(letto.timeouts.ReadTotalTimeoutConstant, 50u);
    EXPECT_EQ(letto.timeouts.WriteTotalTimeoutConstant, 1000u);
    _Delete_PstrFreniKvr(&f);
}

TEST_F(Motore, AnEngineNeverOpenedLeavesTheSettingsFileAsItWas)
{
    // The user's port: COM7 at 115200 baud.
    vuvived::SerialCom utente;
    utente.portNumber = 7;
    utente.state.BaudRate = 115200;
    ASSERT_TRUE(utente.SaveToFile("Piastre.set"));
    QFile file(cartella.file("Piastre.set"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray prima = file.readAll();
    file.close();
    ASSERT_EQ(prima.size(), 56);

    VuvivedDll* f = nullptr;
    _Allocate_PstrFreniKvr(&f);
    ASSERT_NE(f, nullptr);
    _Delete_PstrFreniKvr(&f);
    EXPECT_EQ(f, nullptr);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), prima);
    file.close();

    // Without a file, none is made.
    ASSERT_TRUE(QFile::remove(cartella.file("Piastre.set")));
    _Allocate_PstrFreniKvr(&f);
    _Delete_PstrFreniKvr(&f);
    EXPECT_FALSE(QFileInfo::exists(cartella.file("Piastre.set")));

    // An engine opened on another port keeps that port for the next start.
    ASSERT_TRUE(utente.SaveToFile("Piastre.set"));
    _SetPortMap_PstrFreniKvr("COM9=/nonexistent/tty9");
    _Allocate_PstrFreniKvr(&f);
    int mask = -1;
    // Off the GUI thread: the missing Pedalometro.set's dialog answers "cancelled" at once.
    std::thread([&] { _Open_PstrFreniKvr(f, 9, 300, 1, &mask); }).join();
    _Delete_PstrFreniKvr(&f);
    vuvived::SerialCom letto;
    ASSERT_TRUE(letto.LoadFromFile("Piastre.set"));
    EXPECT_EQ(letto.portNumber, 9);
    EXPECT_EQ(letto.state.BaudRate, 115200u);
}

// ---- corrections ----

vuvived::Campioni campioniDi(const std::vector<CellInfo>& v)
{
    vuvived::Campioni c;
    c.SetCount(static_cast<int>(v.size()));
    for (size_t i = 0; i < v.size(); ++i)
        c[static_cast<int>(i)] = v[i];
    return c;
}

TEST(Correzioni, AdhesionScalesThePeakByTwoMinusTheRatio)
{
    struct Caso {
        int peso;
        int picco;
        int atteso;  // the peak after the correction
        bool corretta;
    };
    for (const Caso& k : {Caso{1000, 1200, 960, true}, Caso{1000, 1000, 1000, false}, Caso{1000, 800, 800, false}}) {
        std::vector<CellInfo> v(20);
        for (int i = 0; i < 20; ++i) {
            v[static_cast<size_t>(i)].t = static_cast<uint32_t>(i * 10);
            for (int c = 0; c < 4; ++c) {
                v[static_cast<size_t>(i)].p[c] = static_cast<int16_t>(k.peso);
                v[static_cast<size_t>(i)].a[c] = static_cast<int16_t>(i >= 5 && i < 15 ? k.picco : 0);
            }
        }
        auto d = campioniDi(v);
        const auto s = predefinite();
        EXPECT_EQ(vuvived::correzioneAderenza(d, s, vuvived::Asse::Tutti), k.corretta) << k.picco;
        // 1200 N on 1000 N: ratio 1.2, the peak times 0.8.
        EXPECT_EQ(d[10].a[0], k.corretta ? k.picco * 8 / 10 : k.picco) << k.picco;
    }
}

TEST(Correzioni, RearImbalanceChangesNothingWithoutPassesOrWindow)
{
    std::vector<CellInfo> v(40);
    for (int i = 0; i < 40; ++i) {
        v[static_cast<size_t>(i)].a[2] = static_cast<int16_t>(1000);
        v[static_cast<size_t>(i)].a[3] = static_cast<int16_t>(i == 20 ? 400 : 900);
    }
    auto d = campioniDi(v);
    vuvived::correzioneDissimmetriaPost(d, 0, 40, 1.3f, 0);
    vuvived::correzioneDissimmetriaPost(d, 30, 30, 1.3f, 10);
    EXPECT_EQ(d[20].a[3], 400);
    vuvived::correzioneDissimmetriaPost(d, 0, 40, 1.3f, 10);
    EXPECT_GT(d[20].a[3], 400);  // the standing-out sample is evened out
    EXPECT_LT(d[20].a[2], 1000);
}

// ---- the twins ----

TEST_F(Motore, ServiceTwinComputesSpeedPeaksAndEfficiencies)
{
    const auto v = frenataVeicolo();
    auto s = predefinite();
    s.bCorreggi = 0;
    int out = 0;
    ASSERT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, v.data(), static_cast<int>(v.size()), &out), 1);
    const FrenataRes* r = _GetFrenataRes_PstrFreniKvr(e, nullptr);
    EXPECT_FLOAT_EQ(r->tTrigger, 300.0f);
    EXPECT_NEAR(r->velocita, 25.2f, 1e-4);
    EXPECT_NEAR(r->forzaMax[0], 1980, 25);
    EXPECT_EQ(r->pesoSt[0], 4000);
    EXPECT_NEAR(r->massa, 1400.0f, 0.01f);  // bAutoMassa: 0.1 x the static weights
    EXPECT_GT(r->effTotSt, 0.0f);
    EXPECT_GT(r->dissAnt, 0.0f);

    // The same vehicle at the same tick count on both plate pairs: no speed.
    auto w = v;
    for (int i = 10; i < 40; ++i)
        w[static_cast<size_t>(i)].p[2] = w[static_cast<size_t>(i)].p[3] = 0;
    ASSERT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, w.data(), static_cast<int>(w.size()), &out), 1);
    EXPECT_EQ(r->tTrigger, 0.0f);
    EXPECT_EQ(r->velocita, -1.0f);
}

TEST_F(Motore, TwinsGiveNotComputedValuesInsteadOfFaults)
{
    MessageCapture messages;
    auto s = predefinite();
    s.MassaVeicolo = 0;
    s.bAutoMassa = 0;
    const auto v = frenataVeicolo();
    ASSERT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, v.data(), static_cast<int>(v.size()), nullptr), 1);
    EXPECT_EQ(_GetFrenataRes_PstrFreniKvr(e, nullptr)->velImpulso, -1.0f);
    // Too few in-data samples: the box and 0; data ending before the braking: 0.
    _SetInDataNumber_PstrFreniKvr(e, 5);
    EXPECT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, nullptr, 0, nullptr), 0);
    EXPECT_EQ(messages.messages().back().text, "I dati della frenata non sono stati impostati");
    EXPECT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, v.data(), 120, nullptr), 0);
}

TEST_F(Motore, ParkingTwinComputesTheFrontImbalance)
{
    const auto v = frenataVeicolo();
    auto s = predefinite();
    ASSERT_EQ(_FrenataByUserDataStazionamento_PstrFreniKvr(e, &s, v.data(), static_cast<int>(v.size()), nullptr), 1);
    EXPECT_GT(_GetFrenataRes_PstrFreniKvr(e, nullptr)->dissAnt, 0.0f);
}

// A braking of one axle standing on the front plates.
std::vector<CellInfo> frenataAsse(std::initializer_list<std::pair<int, int>> frenate, int n = 600)
{
    std::vector<CellInfo> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        CellInfo& c = v[static_cast<size_t>(i)];
        c.t = static_cast<uint32_t>(i * 10);
        c.p[0] = c.p[1] = 3000;
        c.p[2] = c.p[3] = 2500;
    }
    int inizio = 20;
    for (auto [picco, durata] : frenate) {
        for (int k = 0; k < durata; ++k) {
            const int f = picco * (k < durata / 2 ? k : durata - k) / (durata / 2);
            for (int c = 0; c < 4; ++c)
                v[static_cast<size_t>(inizio + k)].a[c] = static_cast<int16_t>(c == 1 ? f * 9 / 10 : f);
        }
        inizio += durata + 20;
    }
    return v;
}

TEST_F(Motore, SingleAxleTwinDropsAWeakBrakingAndKeepsTheOtherAxleAtMinusOne)
{
    auto s = predefinite();
    // 800 N never reaches MinFrenoAmmissibile: dropped, and the next braking is taken.
    const auto v = frenataAsse({{800, 40}, {2400, 300}});
    ASSERT_EQ(_FrenataByUserDataMonoAsse_PstrFreniKvr(e, &s, 1, v.data(), static_cast<int>(v.size()), nullptr), 1);
    const FrenataRes* r = _GetFrenataRes_PstrFreniKvr(e, nullptr);
    EXPECT_GT(r->forzaMax[0], 2000);
    EXPECT_EQ(r->forzaMax[2], -1);
    EXPECT_EQ(r->pesoSt[3], -1);
    EXPECT_EQ(r->pesoDin[2], -1);
    EXPECT_EQ(r->dissPost, 0.0f);
    EXPECT_EQ(r->velocita, -1.0f);
    EXPECT_EQ(r->tTrigger, 0.0f);
    int presente = 7;
    _IsPesoPresente_PstrFreniKvr(e, 3, &presente);
    EXPECT_EQ(presente, 0);
    _IsPesoPresente_PstrFreniKvr(e, 1, &presente);
    EXPECT_EQ(presente, 1);
    // The same braking on the rear plates: the front efficiencies are not written.
    auto rear = v;
    for (auto& c : rear) {
        std::swap(c.a[0], c.a[2]);
        std::swap(c.a[1], c.a[3]);
    }
    ASSERT_EQ(_FrenataByUserDataMonoAsse_PstrFreniKvr(e, &s, 0, rear.data(), static_cast<int>(rear.size()), nullptr), 1);
    EXPECT_EQ(r->effAntSt, -1.0f);
    EXPECT_EQ(r->effAntDin, -1.0f);
    EXPECT_GT(r->effPostSt, 0.0f);
    EXPECT_EQ(r->dissAnt, 0.0f);
    EXPECT_EQ(r->forzaMax[0], -1);
    // Only weak brakings: none accepted before the data ends.
    const auto w = frenataAsse({{800, 40}, {700, 40}});
    EXPECT_EQ(_FrenataByUserDataMonoAsse_PstrFreniKvr(e, &s, 1, w.data(), static_cast<int>(w.size()), nullptr), 0);
}

// An export that must grow the in-data and cannot: the framework's box naming the elements
// asked for (the count and the store's spare one), and the export goes on in the storage
// the in-data had: as many of the given samples as it holds are stored (the 400 an earlier
// count left room for, or none on a new engine), the analysis runs on them as on a call
// with that many, the file's read returns them. The count of the largest int is refused
// before any memory is asked for; a count the system refuses runs in a child process.
TEST_F(Motore, AnInDataThatCannotGrowShowsTheBoxAndTheExportGoesOnInTheStorageItHad)
{
    enum class Esporta { Servizio, Stazionamento, MonoAsse, LetturaFile };
    struct Caso {
        const char* nome;
        Esporta esporta;
        int spazio;      // the samples the in-data had room for
        int risultato;   // the export's result
    };
    const Caso casi[] = {
        {"service brake, room for 400", Esporta::Servizio, 400, 1},
        {"service brake, new engine", Esporta::Servizio, 0, 0},
        {"parking brake, room for 400", Esporta::Stazionamento, 400, 1},
        {"parking brake, new engine", Esporta::Stazionamento, 0, 0},
        {"single axle, room for 400", Esporta::MonoAsse, 400, 1},
        {"single axle, new engine", Esporta::MonoAsse, 0, 0},
        {"sample file, room for 400", Esporta::LetturaFile, 400, 400},
        {"sample file, new engine", Esporta::LetturaFile, 0, 0},
    };
    const auto veicolo = frenataVeicolo(2000, 400);
    const auto asse = frenataAsse({{2400, 300}}, 400);
    // Sample files of the given count whose first 400 samples are the vehicle's braking;
    // the rest is a hole in the file, taking no room on the disk.
    QDir(cartella.path()).mkdir("Logs");
    const auto scriviFile = [&](int numero, int count) {
        QFile f(cartella.file(QString("Logs/%1.pnf").arg(numero)));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        const uint32_t m = static_cast<uint32_t>(count);
        f.write(reinterpret_cast<const char*>(&m), 4);
        f.write(reinterpret_cast<const char*>(veicolo.data()), static_cast<qint64>(24 * veicolo.size()));
        return f.resize(4 + 24 * static_cast<qint64>(count));
    };
    const auto numeroFile = [](int count) { return count == INT_MAX ? 31235958 : 31235959; };

    // What differs from the expected, empty when all holds.
    const auto verifica = [&](const Caso& c, int count) {
        std::string errori;
        VuvivedDll* m = nullptr;
        VuvivedDll* rif = nullptr;  // the same export given as many samples as there is room for
        _Allocate_PstrFreniKvr(&m);
        _Allocate_PstrFreniKvr(&rif);
        if (c.spazio > 0)
            _SetInDataNumber_PstrFreniKvr(m, c.spazio);
        const auto& v = c.esporta == Esporta::MonoAsse ? asse : veicolo;
        auto s = predefinite();
        int atteso = c.spazio;
        switch (c.esporta) {
        case Esporta::Servizio: atteso = _FrenataByUserData_PstrFreniKvr(rif, &s, v.data(), c.spazio, nullptr); break;
        case Esporta::Stazionamento:
            atteso = _FrenataByUserDataStazionamento_PstrFreniKvr(rif, &s, v.data(), c.spazio, nullptr);
            break;
        case Esporta::MonoAsse:
            atteso = _FrenataByUserDataMonoAsse_PstrFreniKvr(rif, &s, 1, v.data(), c.spazio, nullptr);
            break;
        case Esporta::LetturaFile: break;
        }
        MessageCapture box;
        int out = -1;
        int risultato = -1;
        switch (c.esporta) {
        case Esporta::Servizio: risultato = _FrenataByUserData_PstrFreniKvr(m, &s, v.data(), count, &out); break;
        case Esporta::Stazionamento:
            risultato = _FrenataByUserDataStazionamento_PstrFreniKvr(m, &s, v.data(), count, &out);
            break;
        case Esporta::MonoAsse:
            risultato = _FrenataByUserDataMonoAsse_PstrFreniKvr(m, &s, 1, v.data(), count, &out);
            break;
        case Esporta::LetturaFile: risultato = _ReadFrenataInData_PstrFreniKvr(m, numeroFile(count), &out); break;
        }
        const std::string testo = "CArray<Tipo>::AllocSpace() fallito (richiesti " +
                                  std::to_string(std::min<long long>(count + 1LL, INT_MAX)) + " elementi)";
        if (box.texts() != std::vector<std::string>{testo})
            errori += " boxes: " + std::to_string(box.texts().size());
        if (risultato != c.risultato || out != c.risultato || atteso != c.risultato)
            errori += " result " + std::to_string(risultato) + " (out " + std::to_string(out) + ", with room only " +
                      std::to_string(atteso) + ")";
        // The in-data holds the samples there was room for, and no more.
        int a[4] = {-7, -7, -7, -7};
        int p[4] = {-7, -7, -7, -7};
        if (c.spazio > 0) {
            const CellInfo& ultimo = v[static_cast<size_t>(c.spazio - 1)];
            _GetFrenataData_PstrFreniKvr(m, c.spazio - 1, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
            if (a[0] != ultimo.a[0] || a[3] != ultimo.a[3] || p[0] != ultimo.p[0] || p[3] != ultimo.p[3])
                errori += " last sample not the given one";
            a[0] = p[0] = -7;
        }
        _GetFrenataData_PstrFreniKvr(m, c.spazio, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
        if (a[0] != -7 || p[0] != -7)
            errori += " a sample beyond the room";
        if (c.esporta != Esporta::LetturaFile) {
            if (std::memcmp(_GetFrenataRes_PstrFreniKvr(m, nullptr), _GetFrenataRes_PstrFreniKvr(rif, nullptr),
                            sizeof(FrenataRes)) != 0)
                errori += " results differ";
            if (_GetNData_PstrFreniKvr(m, nullptr) != _GetNData_PstrFreniKvr(rif, nullptr))
                errori += " recorded data differ";
        }
        _Delete_PstrFreniKvr(&m);
        _Delete_PstrFreniKvr(&rif);
        return errori;
    };

    ASSERT_TRUE(scriviFile(numeroFile(INT_MAX), INT_MAX));
    for (const Caso& c : casi)
        EXPECT_EQ(verifica(c, INT_MAX), "") << c.nome;

    if (kAllocatoreSanitizzato)
        GTEST_SKIP() << "a sanitizer's allocator ends the process where the system refuses memory";
    ASSERT_TRUE(scriviFile(numeroFile(100000000), 100000000));  // 2.4 GB of samples
    for (const Caso& c : casi) {
        const auto conLimite = [&] {
            limitaMemoriaAlPocoOltreLUso();
            const std::string errori = verifica(c, 100000000);
            std::fputs(errori.c_str(), stderr);
            std::_Exit(errori.empty() ? 0 : 1);
        };
        EXPECT_EXIT(conLimite(), ::testing::ExitedWithCode(0), "") << c.nome;
    }
}

// A negative count given to the in-data leaves it as it was, without a box: the count
// stays, its samples keep their values, and an analysis of supplied samples given such a
// count analyses nothing (a count below zero would index outside the storage).
TEST_F(Motore, ANegativeInDataCountLeavesTheInDataAsItWas)
{
    const auto veicolo = frenataVeicolo(2000, 400);
    const auto s = predefinite();
    struct Caso {
        const char* nome;
        std::function<int()> esporta;  // the export's result (0 for the count)
    };
    const Caso casi[] = {
        {"count -1", [&] { _SetInDataNumber_PstrFreniKvr(e, -1); return 0; }},
        {"count of the smallest int", [&] { _SetInDataNumber_PstrFreniKvr(e, INT_MIN); return 0; }},
        {"service brake, -1 samples",
         [&] { return _FrenataByUserData_PstrFreniKvr(e, &s, veicolo.data(), -1, nullptr); }},
        {"parking brake, -24 samples",
         [&] { return _FrenataByUserDataStazionamento_PstrFreniKvr(e, &s, veicolo.data(), -24, nullptr); }},
        {"single axle, the smallest int",
         [&] { return _FrenataByUserDataMonoAsse_PstrFreniKvr(e, &s, 1, veicolo.data(), INT_MIN, nullptr); }},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        inData(veicolo);
        MessageCapture box;
        EXPECT_EQ(c.esporta(), 0);
        EXPECT_EQ(box.texts(), std::vector<std::string>{});
        int a[4] = {-7, -7, -7, -7};
        int p[4] = {-7, -7, -7, -7};
        _GetFrenataData_PstrFreniKvr(e, 399, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
        EXPECT_EQ(p[0], veicolo[399].p[0]);
        EXPECT_EQ(p[3], veicolo[399].p[3]);
        a[0] = p[0] = -7;
        _GetFrenataData_PstrFreniKvr(e, 400, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
        EXPECT_EQ(p[0], -7);  // no sample beyond the 400
        _GetFrenataData_PstrFreniKvr(e, 75, &a[0], &a[1], &a[2], &a[3], &p[0], &p[1], &p[2], &p[3]);
        EXPECT_EQ(a[0], veicolo[75].a[0]);
    }
}

// ---- analysis by user method ----

TEST_F(Motore, UserAnalysisOfAWholeVehicle)
{
    inData(frenataVeicolo(2000, 400));
    _SetFrenataParam_PstrFreniKvr(e, 10, 100, 10, 50, 500, 500);
    AnalisiFrenataRec r{};
    r.metodo = 0;
    int out = -1;
    const int esito = _AnalisiFrenataByUser_PstrFreniKvr(e, &r, &out);
    EXPECT_EQ(esito, out);
    EXPECT_EQ(r.errCella[0], 0);
    EXPECT_EQ(r.errPesoSt, 0);
    EXPECT_EQ(r.pesoSt[0], 4000);
    EXPECT_EQ(r.forzaMax[0], 2000);
    EXPECT_EQ(r.nCelle, 4);
    EXPECT_GT(r.velImpulso, 0.0f);
    // The recorded data begins at the first braking start, its time rebased.
    CellInfo c{};
    _ReadData_PstrFreniKvr(e, 0, &c);
    EXPECT_EQ(c.t, 0u);
    EXPECT_GT(c.a[0], 100);
    EXPECT_EQ(r.indiciFrenata[0][0], 0);
}

TEST_F(Motore, UserAnalysisWithTooFewSamplesFailsTheStaticWeights)
{
    inData(frenataVeicolo(2000, 240));
    AnalisiFrenataRec r{};
    EXPECT_EQ(_AnalisiFrenataByUser_PstrFreniKvr(e, &r, nullptr), 0);
    EXPECT_EQ(r.errPesoSt, 1);
    EXPECT_EQ(r.errVel, 1);
    EXPECT_EQ(r.errEff, 1);
    r = {};
    r.massaVeicolo = 1400;
    _AnalisiFrenataByUser_PstrFreniKvr(e, &r, nullptr);
    EXPECT_EQ(r.errPesoSt, 1);
    EXPECT_EQ(r.errVel, 0);  // the given mass is enough
}

TEST_F(Motore, UserAnalysisRearAxleTrimsFromTheRearStart)
{
    inData(frenataVeicolo(2000, 400));
    AnalisiFrenataRec r{};
    r.metodo = 2;
    r.nAsse = 1;
    _AnalisiFrenataByUser_PstrFreniKvr(e, &r, nullptr);
    EXPECT_EQ(r.errCella[0], 1);
    EXPECT_EQ(r.errCella[1], 1);
    EXPECT_EQ(r.errDissAnt, 1);
    EXPECT_EQ(r.errCella[2], 0);
    CellInfo c{};
    _ReadData_PstrFreniKvr(e, 0, &c);
    EXPECT_GT(c.a[2], 100);
}

TEST_F(Motore, APedalAtItsLimitCannotBeThePeak)
{
    auto v = frenataVeicolo(2000, 400);
    for (int i = 95; i <= 105; ++i)
        v[static_cast<size_t>(i)].pdl1 = 600;
    inData(v);
    AnalisiFrenataRec r{};
    _AnalisiFrenataByUser_PstrFreniKvr(e, &r, nullptr);
    EXPECT_LT(r.forzaMax[0], 2000);
    EXPECT_TRUE(r.indiciFrenata[0][1] != 100 - r.indiciFrenata[0][0]);
}

} // namespace

namespace {

TEST_F(Motore, ServiceTwinFreezesPeaksAtThePedalLimitAndKeepsUnstartedCells)
{
    auto v = frenataVeicolo();
    for (auto& c : v)
        c.a[3] = 0;  // cell 4 never brakes
    auto s = predefinite();
    s.bCorreggi = 0;
    ASSERT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, v.data(), static_cast<int>(v.size()), nullptr), 1);
    const FrenataRes* r = _GetFrenataRes_PstrFreniKvr(e, nullptr);
    EXPECT_EQ(r->forzaMax[3], -1000);
    EXPECT_EQ(r->iPicco[3], 0);
    EXPECT_EQ(r->pesoDin[3], v[40].p[3]);  // sampling starts at the front trigger, sample 40

    for (size_t i = 75; i < v.size(); ++i)
        v[i].pdl1 = 600;  // above maxPedalometroNewton1 halfway up the ramp
    ASSERT_EQ(_FrenataByUserData_PstrFreniKvr(e, &s, v.data(), static_cast<int>(v.size()), nullptr), 1);
    // The peaks freeze at sample 75, index 35 of the recorded data; every cell's peak is
    // taken there once more, also that of the cell that never started.
    EXPECT_EQ(r->iPicco[0], 35);
    EXPECT_LT(r->forzaMax[0], 1000);
    EXPECT_EQ(r->forzaMax[3], 0);
    EXPECT_EQ(r->iPicco[3], 35);
}

TEST_F(Motore, UserAnalysisDetectionRules)
{
    _SetFrenataParam_PstrFreniKvr(e, 10, 100, 10, 50, 500, 500);
    // Cell 1 never brakes: its flag is set and the data is trimmed from cell 2's start.
    auto v = frenataVeicolo(2000, 400);
    for (auto& c : v)
        c.a[0] = 0;
    inData(v);
    AnalisiFrenataRec r{};
    _AnalisiFrenataByUser_PstrFreniKvr(e, &r, nullptr);
    EXPECT_EQ(r.errCella[0], 1);
    EXPECT_EQ(r.errCella[1], 0);
    CellInfo c{};
    _ReadData_PstrFreniKvr(e, 0, &c);
    EXPECT_GT(c.a[1], 100);

    // Two bursts more than 50 ms apart, the second with the larger integral: the segment
    // ends with the first.
    v = frenataVeicolo(0, 400);
    for (int i = 0; i < 400; ++i) {
        int f = 0;
        if (i >= 60 && i < 80)
            f = 1000;
        else if (i >= 90 && i < 150)
            f = 1500;
        for (int k = 0; k < 4; ++k)
            v[static_cast<size_t>(i)].a[k] = static_cast<int16_t>(f);
    }
    inData(v);
    r = {};
    _AnalisiFrenataByUser_PstrFreniKvr(e, &r, nullptr);
    EXPECT_EQ(r.forzaMax[0], 1000);
    EXPECT_EQ(r.indiciFrenata[0][2] - r.indiciFrenata[0][0], 20);

    // A weight below the brake force inside the segment is raised to about 1.01 times it.
    v = frenataVeicolo(2000, 400);
    for (int i = 90; i < 110; ++i)
        v[static_cast<size_t>(i)].p[0] = 1500;
    inData(v);
    r = {};
    _AnalisiFrenataByUser_PstrFreniKvr(e, &r, nullptr);
    EXPECT_NEAR(r.pesoDin[0], 2020, 2);
}

TEST_F(Motore, ASevenDigitNumberReadsTheFileWithALeadingZero)
{
    QDir(cartella.path()).mkdir("Logs");
    QFile f(cartella.file("Logs/01020304.pnf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const uint32_t m = 3;
    f.write(reinterpret_cast<const char*>(&m), 4);
    f.write(QByteArray(24 * 3, '\x02'));
    f.close();
    EXPECT_EQ(_ReadFrenataInData_PstrFreniKvr(e, 1020304, nullptr), 3);
}

} // namespace
