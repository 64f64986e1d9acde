// The serial settings dialog run modally and driven by its controls' messages: what its
// lists show, what OK writes back, "Annulla", "Salva..." and "Leggi...".
#include "engine/pstrfrenikvr.h"
#include "engine/serialcomdialog.h"
#include "messages.h"
#include "windows/question.h"
#include "windows_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <thread>

namespace {

using vuvived::SerialCom;

constexpr const char* kTitolo = "Configurazione parametri comunicazione";

class SerialComDialogTest : public WindowsTest {
protected:
    static QString testo(HWND d, int id)
    {
        auto* c = qtControl<QComboBox>(d, id);
        return c ? c->currentText() : QString("(nessuna lista)");
    }
    static bool spuntata(HWND d, int id)
    {
        return kvr::sendMessage(kvr::getDlgItem(d, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    std::string file(const char* nome) const { return (dir.path() + "/" + nome).toStdString(); }
    QTemporaryDir dir;
};

TEST_F(SerialComDialogTest, ShowsTheObjectAndOkWritesTheListsBack)
{
    SerialCom com;
    com.state.BaudRate = 14400;
    com.timeouts.ReadTotalTimeoutConstant = 500;
    com.portNumber = 7;
    QString porta, baud, lettura, parita, scrittura;
    bool binario = false;
    uint32_t durante = 0;
    whenShown(kTitolo, [&](HWND d) {
        porta = testo(d, 138);
        baud = testo(d, 113);
        lettura = testo(d, 118);
        scrittura = testo(d, 120);
        parita = testo(d, 125);
        binario = spuntata(d, 102);
        durante = com.timeouts.ReadTotalTimeoutConstant;  // opening set it to 50
        choose(d, 125, 3);  // ODDPARITY
        choose(d, 120, 1);  // 100 ms
        click(d, 103);      // fParity
        click(d, IDOK);
    });
    EXPECT_TRUE(com.Edit());
    EXPECT_EQ(porta, "COM7");
    EXPECT_EQ(baud, "19200");  // the next rate above 14400
    EXPECT_EQ(lettura, "500");
    EXPECT_EQ(scrittura, "1000");
    EXPECT_EQ(parita, "NOPARITY");
    EXPECT_TRUE(binario);
    EXPECT_EQ(durante, 50u);
    EXPECT_EQ(com.state.BaudRate, 19200u);
    EXPECT_EQ(com.state.Parity, vuvived::ODDPARITY);
    EXPECT_TRUE(com.state.flag(vuvived::Dcb::fParity));
    EXPECT_EQ(com.timeouts.ReadTotalTimeoutConstant, 500u);
    EXPECT_EQ(com.timeouts.WriteTotalTimeoutConstant, 100u);
    EXPECT_EQ(com.portNumber, 7);
    EXPECT_EQ(com.state.XoffLim, 212);

    // "Annulla": the object keeps what the opening left, time-outs 50 and 1000.
    whenShown(kTitolo, [&](HWND d) {
        choose(d, 113, 0);
        click(d, IDCANCEL);
    });
    EXPECT_FALSE(com.Edit());
    EXPECT_EQ(com.state.BaudRate, 19200u);
    EXPECT_EQ(com.timeouts.ReadTotalTimeoutConstant, 50u);
    EXPECT_EQ(com.timeouts.WriteTotalTimeoutConstant, 1000u);
}

// A stored value no list shows (a damaged file) leaves its list without selection; OK
// then writes what that list's rule gives: the port selection + 1 (0), the byte size
// selection + 4 (3), and DTR, parity and stop bits as they were.
TEST_F(SerialComDialogTest, AListWithoutSelectionWritesWhatItsRuleGives)
{
    SerialCom com;
    com.portNumber = 256;
    com.state.ByteSize = 9;
    com.state.setDtrControl(3);
    com.state.Parity = 4;  // SPACEPARITY
    com.state.StopBits = 5;
    QString porta, byteSize, parita;
    whenShown(kTitolo, [&](HWND d) {
        porta = testo(d, 138);
        byteSize = testo(d, 122);
        parita = testo(d, 125);
        click(d, IDOK);
    });
    EXPECT_TRUE(com.Edit());
    EXPECT_EQ(porta, "");
    EXPECT_EQ(byteSize, "");
    EXPECT_EQ(parita, "");
    EXPECT_EQ(com.portNumber, 0);
    EXPECT_EQ(com.state.ByteSize, 3);
    EXPECT_EQ(com.state.dtrControl(), 3u);
    EXPECT_EQ(com.state.Parity, 4);
    EXPECT_EQ(com.state.StopBits, 5);
}

// "Salva..." then "Annulla": the object keeps the values read for the file. "Leggi..."
// fills the lists only; OK then takes them. A name typed for a file that is not there
// opens it empty, a short file gives what it holds; a file that cannot be opened or
// written says so and changes nothing.
TEST_F(SerialComDialogTest, SalvaKeepsWhatItReadAndLeggiReachesTheObjectOnlyThroughOk)
{
    MessageCapture messages;
    kvr::QuestionScript script;
    script.choosePath(file("porta"));  // the extension is added
    SerialCom com;
    whenShown(kTitolo, [&](HWND d) {
        choose(d, 113, 11);  // 460800
        choose(d, 118, 3);   // 200 ms
        kvr::sendMessage(d, WM_COMMAND, 22, 0);
        click(d, IDCANCEL);
    });
    EXPECT_FALSE(com.Edit());
    ASSERT_EQ(script.pickers().size(), 1u);
    EXPECT_TRUE(script.pickers()[0].save);
    EXPECT_EQ(script.pickers()[0].filter, "File configurazione porta *.cfp|*.cfp|Tutti i file (*.*)|*.*|");
    EXPECT_EQ(QFileInfo(QString::fromStdString(file("porta.cfp"))).size(), 56);
    EXPECT_EQ(com.state.BaudRate, 460800u);
    EXPECT_EQ(com.timeouts.ReadTotalTimeoutConstant, 200u);
    SerialCom salvato;
    ASSERT_TRUE(salvato.LoadFromFile(file("porta.cfp")));
    EXPECT_EQ(salvato.state.BaudRate, 460800u);
    EXPECT_EQ(salvato.timeouts.ReadTotalTimeoutConstant, 200u);

    SerialCom altro;
    altro.state.BaudRate = 1200;
    // The first 20 bytes of a saved block: its line settings up to the byte size (460800
    // baud), none of its time-outs.
    {
        QFile intero(QString::fromStdString(file("porta.cfp")));
        QFile corto(QString::fromStdString(file("corto.cfp")));
        ASSERT_TRUE(intero.open(QIODevice::ReadOnly) && corto.open(QIODevice::WriteOnly));
        corto.write(intero.read(20));
    }
    script.choosePath(file("manca.cfp"));
    script.choosePath(file("nessuna/cartella/porta.cfp"));
    script.choosePath(file("corto.cfp"));
    script.choosePath(file("porta.cfp"));
    struct Liste {
        QString baud, lettura;
    } dopoMancante, dopoIllegibile, dopoCorto, dopoLetto;
    uint32_t oggettoDopoLetto = 0;
    const auto leggi = [&](HWND d, Liste& l) {
        kvr::sendMessage(d, WM_COMMAND, 23, 0);
        l = {testo(d, 113), testo(d, 118)};
    };
    whenShown(kTitolo, [&](HWND d) {
        leggi(d, dopoMancante);
        leggi(d, dopoIllegibile);
        leggi(d, dopoCorto);
        leggi(d, dopoLetto);
        oggettoDopoLetto = altro.state.BaudRate;
        click(d, IDOK);
    });
    EXPECT_TRUE(altro.Edit());
    // The missing file is made, empty: the lists show the object's own values (its read
    // time-out 50 since the dialog opened).
    EXPECT_EQ(dopoMancante.baud, "1200");
    EXPECT_EQ(dopoMancante.lettura, "50");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file("manca.cfp"))));
    EXPECT_EQ(QFileInfo(QString::fromStdString(file("manca.cfp"))).size(), 0);
    EXPECT_EQ(dopoIllegibile.baud, "1200");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Impossibile aprire il file"});
    // The short file: its rate, the object's time-out for the part it lacks.
    EXPECT_EQ(dopoCorto.baud, "460800");
    EXPECT_EQ(dopoCorto.lettura, "50");
    ASSERT_EQ(script.pickers().size(), 5u);
    EXPECT_FALSE(script.pickers()[4].save);
    EXPECT_EQ(script.pickers()[4].filter, "File configurazione porta *.cfp|*.cfp|Tutti i file (*.*)|*.*|");
    EXPECT_EQ(dopoLetto.baud, "460800");
    EXPECT_EQ(dopoLetto.lettura, "200");
    EXPECT_EQ(oggettoDopoLetto, 1200u);  // only OK takes it
    EXPECT_EQ(altro.state.BaudRate, 460800u);
    EXPECT_EQ(altro.timeouts.ReadTotalTimeoutConstant, 200u);

    // A file that cannot be written: the box, and the object as it was.
    messages.clear();
    script.choosePath(file("nessuna/cartella/porta"));
    SerialCom terzo;
    terzo.state.BaudRate = 9600;
    whenShown(kTitolo, [&](HWND d) {
        choose(d, 113, 9);  // 115200
        kvr::sendMessage(d, WM_COMMAND, 22, 0);
        click(d, IDCANCEL);
    });
    EXPECT_FALSE(terzo.Edit());
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"Impossibile scrivere il file"});
    EXPECT_EQ(terzo.state.BaudRate, 9600u);
}

// The exported dialog over a settings block: confirmed, cancelled after "Salva...", and
// off the GUI thread, where it answers "cancelled" at once.
TEST_F(SerialComDialogTest, TheExportedDialogHandsTheBlockBack)
{
    kvr::QuestionScript script;
    script.choosePath(file("banco.cfp"));
    SerialCom com;
    vuvived::SettingsBlock b = com.Save();
    unsigned char block[56];
    std::memcpy(block, b.data(), sizeof block);
    whenShown(kTitolo, [&](HWND d) {
        choose(d, 113, 9);  // 115200
        kvr::sendMessage(d, WM_COMMAND, 22, 0);
        click(d, IDCANCEL);
    });
    EXPECT_EQ(_EditSerialSettings_PstrFreniKvr("x", block), PSTR_DIALOGO_ANNULLATO_SALVATO);
    std::memcpy(b.data(), block, sizeof block);
    SerialCom letto;
    letto.Load(b);
    EXPECT_EQ(letto.state.BaudRate, 115200u);

    whenShown(kTitolo, [&](HWND d) {
        choose(d, 138, 4);  // COM5
        click(d, IDOK);
    });
    EXPECT_EQ(_EditSerialSettings_PstrFreniKvr("x", block), PSTR_DIALOGO_OK);
    std::memcpy(b.data(), block, sizeof block);
    letto.Load(b);
    EXPECT_EQ(letto.portNumber, 5);

    int answer = -1;
    std::thread t([&] { answer = _EditSerialSettings_PstrFreniKvr("x", block); });
    t.join();
    EXPECT_EQ(answer, PSTR_DIALOGO_ANNULLATO);
}

} // namespace
