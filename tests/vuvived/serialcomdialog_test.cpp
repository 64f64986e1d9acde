// The serial settings dialog driven without a screen: what its lists show, what OK writes
// back, "Salva..." and "Leggi...".
#include "engine/serialcomdialog.h"
#include "engine_support.h"
#include "messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using vuvived::SerialCom;
using vuvived::SerialComDialog;

TEST(SerialComDialog, ShowsTheObjectAndOkWritesTheListsBack)
{
    SerialCom com;
    com.state.BaudRate = 14400;
    com.timeouts.ReadTotalTimeoutConstant = 500;
    com.portNumber = 7;
    SerialComDialog d(com);
    EXPECT_EQ(d.porta()->currentText(), "COM7");
    EXPECT_EQ(d.baud()->currentText(), "19200");
    EXPECT_EQ(d.lettura()->currentText(), "500");
    EXPECT_EQ(d.parita()->currentText(), "NOPARITY");
    EXPECT_TRUE(d.casella(0)->isChecked());  // fBinary
    // Opening set the object's constants to 50 and 1000; "Annulla" leaves them so.
    EXPECT_EQ(com.timeouts.ReadTotalTimeoutConstant, 50u);
    d.parita()->setCurrentIndex(3);  // ODDPARITY
    d.scrittura()->setCurrentIndex(1);
    d.casella(1)->setChecked(true);
    d.Conferma();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(com.state.BaudRate, 19200u);
    EXPECT_EQ(com.state.Parity, vuvived::ODDPARITY);
    EXPECT_TRUE(com.state.flag(vuvived::Dcb::fParity));
    EXPECT_EQ(com.timeouts.ReadTotalTimeoutConstant, 500u);
    EXPECT_EQ(com.timeouts.WriteTotalTimeoutConstant, 100u);
    EXPECT_EQ(com.portNumber, 7);
    EXPECT_EQ(com.state.XoffLim, 212);
}

TEST(SerialComDialog, SaveWritesACfpAndReadFillsOnlyTheLists)
{
    CartellaProgramma cartella;
    MessageCapture messages;
    SerialCom com;
    com.timeouts.ReadTotalTimeoutConstant = 500;
    SerialComDialog d(com);
    d.baud()->setCurrentIndex(11);  // 460800
    d.nomeSalva = [&] { return cartella.file("porta"); };
    d.Salva();
    EXPECT_EQ(QFileInfo(cartella.file("porta.cfp")).size(), 56);
    EXPECT_EQ(com.state.BaudRate, 460800u);  // the object keeps what was saved

    SerialCom altro;
    altro.state.BaudRate = 1200;
    SerialComDialog e(altro);
    e.nomeLeggi = [&] { return cartella.file("porta.cfp"); };
    e.Leggi();
    EXPECT_EQ(e.baud()->currentText(), "460800");
    EXPECT_EQ(altro.state.BaudRate, 1200u);  // only OK takes it
    e.nomeLeggi = [&] { return cartella.file("manca.cfp"); };
    e.Leggi();
    ASSERT_FALSE(messages.messages().empty());
    EXPECT_EQ(messages.messages().back().text, "Impossibile aprire il file");
}

TEST(SerialComDialog, TheExportedDialogAnswersNothingOffTheGuiThread)
{
    unsigned char block[56] = {};
    int answer = -1;
    std::thread t([&] { answer = _EditSerialSettings_PstrFreniKvr("x", block); });
    t.join();
    EXPECT_EQ(answer, 0);
}

} // namespace
