// The firmware-update wizard offscreen against the simulated board under the manual clock.
#include "app/formbootloader.h"
#include "instruments/bootloader.h"

#include "benchsim/bootloaderdevice.h"
#include "benchsim/serialdevice.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include "testutil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// An image of one row of `size` bytes 0, 1, 2, ... for the device's silicon id.
QByteArray unaRiga(quint32 silicon, int size)
{
    QByteArray b;
    b.append(char(0));
    b.append(char(0));
    b.append(char(20));
    b.append(char(size >> 8));
    b.append(char(size & 0xFF));
    for (int i = 0; i < size; ++i)
        b.append(char(i & 0xFF));
    quint8 s = 0;
    for (const char c : b)
        s = quint8(s + quint8(c));
    b.append(char(quint8(0 - s)));
    return QByteArray::number(silicon, 16).rightJustified(8, '0') + "0000\r\n:" + b.toHex() + "\r\n";
}

// The settings of a K2340 RM roller board on COM9 whose images are under `cartella`.
ImpostazioniBootloader rulliK2340(const QString& cartella)
{
    ImpostazioniBootloader imp;
    imp.porta = QStringLiteral("\\\\.\\COM9");
    imp.modello = QStringLiteral("K2340 RM");
    imp.numeroSerie = QStringLiteral("00012");
    imp.indirizzoScheda = QStringLiteral("4");
    imp.cartella = cartella;
    return imp;
}

} // namespace

TEST(FormBootloader, ImmaginePerBancoEModello)
{
    EXPECT_EQ(immagineFirmware(true, "J76", true), "update/upd1.cyacd");
    EXPECT_EQ(immagineFirmware(true, "K2261 RM", true), "update/upd2.cyacd");
    EXPECT_EQ(immagineFirmware(false, "K2340 RM", true), "update/upd3.cyacd");
    EXPECT_EQ(immagineFirmware(false, "K2358", true), "update/upd5.cyacd");
    EXPECT_EQ(immagineFirmware(false, "K3340", true), "update/upd4.cyacd");
    EXPECT_EQ(immagineFirmware(true, "J76", false), "update/upd5.cyacd");
}

TEST(FormBootloader, AggiornaUnBancoARulli)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock(clk);
    platform::DialogScript dialoghi;
    benchsim::BootloaderDevice dev;
    benchsim::InProcessLine line(QStringLiteral("COM9"), dev);
    const QString cartella = testutil::freshDir(QStringLiteral("formboot"));
    testutil::writeFile(cartella + "/update/upd3.cyacd", unaRiga(dev.siliconId, dev.rowSize));

    const ImpostazioniBootloader imp = rulliK2340(cartella);
    TformBootloader f(imp);
    f.show();
    EXPECT_EQ(f.pagine->currentWidget(), f.pagina0);
    EXPECT_EQ(f.firmwareLbl->text(), "VER 1.00 K2");   // the version without its last 15 characters
    EXPECT_EQ(f.percorsoFile, cartella + "/update/upd3.cyacd");
    f.avantiBtn->click();
    EXPECT_EQ(f.pagine->currentWidget(), f.pagina1);
    f.avantiBtn->click();
    EXPECT_EQ(f.pagine->currentWidget(), f.pagina3) << f.stato1Lbl->text().toStdString();
    EXPECT_EQ(dev.programs(), 1);
    EXPECT_EQ(f.avantiBtn->text(), "CHIUDI");
    EXPECT_EQ(f.stato1Lbl->text(), "Verifica dati strumento...OK");
    // The final page shows the instrument as it answered after the update.
    EXPECT_EQ(f.finaleLbl->text(), "Aggiornamento completato.");
    EXPECT_EQ(f.marca3Lbl->text(), "Orvane s.r.l.");
    EXPECT_EQ(f.modello3Lbl->text(), "K2340 RM");
    EXPECT_EQ(f.firmware3Lbl->text(), "VER 1.00 K2");
    EXPECT_EQ(f.numSerie3Lbl->text().size(), 5);
    EXPECT_TRUE(dialoghi.calls().isEmpty());
}

// After the update the final page shows the board's new reply: the version is the reply
// without its last 15 characters and the serial number the 5 characters that start 13 from
// its end; a reply shorter than that shows no version and what it has as the number.
TEST(FormBootloader, LaPaginaFinaleLeggeVersioneENumeroDiSerieDallaRisposta)
{
    const struct {
        const char* risposta;
        const char* versione;
        const char* numero;
    } casi[] = {
        {"VER 2.01 K2  00345 2024-06", "VER 2.01 K2", "00345"},
        {"V2", "", "V2"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.risposta);
        platform::ManualClock clk;
        platform::ScopedClock useClock(clk);
        platform::DialogScript dialoghi;
        benchsim::BootloaderDevice dev;
        benchsim::InProcessLine line(QStringLiteral("COM9"), dev);
        const QString cartella = testutil::freshDir(QStringLiteral("formbootfinale"));
        testutil::writeFile(cartella + "/update/upd3.cyacd", unaRiga(dev.siliconId, dev.rowSize));
        const ImpostazioniBootloader imp = rulliK2340(cartella);
        TformBootloader f(imp);
        f.show();
        EXPECT_EQ(f.firmwareLbl->text(), "VER 1.00 K2");
        // The new firmware answers with its own text.
        dev.board().config().versione = QString::fromLatin1(c.risposta);
        f.avantiBtn->click();
        f.avantiBtn->click();
        ASSERT_EQ(f.pagine->currentWidget(), f.pagina3) << f.stato1Lbl->text().toStdString();
        EXPECT_EQ(f.stato1Lbl->text(), "Verifica dati strumento...OK");
        EXPECT_EQ(f.firmware3Lbl->text(), QString::fromLatin1(c.versione));
        EXPECT_EQ(f.numSerie3Lbl->text(), QString::fromLatin1(c.numero));
        EXPECT_TRUE(dialoghi.calls().isEmpty());
    }
}

// A plate bench goes to page 2, which shows the port and baud-rate lists and the board's
// address beside the image path.
TEST(FormBootloader, PaginaDelBancoAPiastre)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock(clk);
    platform::DialogScript dialoghi;
    benchsim::BootloaderDevice dev;
    benchsim::InProcessLine line(QStringLiteral("COM9"), dev);
    const QString cartella = testutil::freshDir(QStringLiteral("formbootpiastre"));

    ImpostazioniBootloader imp;
    imp.porta = QStringLiteral("\\\\.\\COM9");
    imp.modello = QStringLiteral("J76");
    imp.piastre = true;
    imp.indirizzoScheda = QStringLiteral("4");
    imp.cartella = cartella;
    TformBootloader f(imp);
    f.show();
    EXPECT_EQ(f.percorsoFile, cartella + "/update/upd1.cyacd");
    f.avantiBtn->click();
    EXPECT_EQ(f.pagine->currentWidget(), f.pagina2);
    EXPECT_TRUE(f.portaCombo->isVisible());
    EXPECT_TRUE(f.baudCombo->isVisible());
    EXPECT_EQ(f.baudCombo->currentText(), "115200");
    EXPECT_EQ(f.indirizzoEdit->text(), "4");
    EXPECT_EQ(f.percorsoEdit->text(), f.percorsoFile);
}

// Page 2 of a plate bench asks for the port of the update with "Selezionare porta seriale
// 232 per eseguire aggiornamento" as long as none is chosen in its list, though the machine
// has one (the list does not choose it by itself); once the operator chooses it, AVANTI runs
// the update.
TEST(FormBootloader, LaPagina2ChiedeLaPortaFinoAllaScelta)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock(clk);
    platform::DialogScript dialoghi;
    benchsim::BootloaderDevice dev;
    benchsim::InProcessLine line(QStringLiteral("COM9"), dev);
    const QString cartella = testutil::freshDir(QStringLiteral("formbootporta"));
    testutil::writeFile(cartella + "/update/upd1.cyacd", unaRiga(dev.siliconId, dev.rowSize));

    ImpostazioniBootloader imp;
    imp.porta = QStringLiteral("\\\\.\\COM9");
    imp.modello = QStringLiteral("J76");
    imp.piastre = true;
    imp.indirizzoScheda = QStringLiteral("4");
    imp.cartella = cartella;
    TformBootloader f(imp);
    f.show();
    f.avantiBtn->click();
    ASSERT_EQ(f.pagine->currentWidget(), f.pagina2);
    ASSERT_EQ(f.portaCombo->count(), 1);
    const QStringList domanda{"Selezionare porta seriale 232 per eseguire aggiornamento"};
    for (int volta = 1; volta <= 2; ++volta) {
        SCOPED_TRACE(volta);
        EXPECT_EQ(f.portaCombo->currentIndex(), -1);
        dialoghi.clear();
        f.avantiBtn->click();
        EXPECT_EQ(dialoghi.texts(), domanda);
        EXPECT_EQ(f.pagine->currentWidget(), f.pagina2);
        EXPECT_EQ(dev.programs(), 0);
    }
    // The port chosen from the list with the keys.
    f.portaCombo->setFocus();
    QTest::keyClick(f.portaCombo, Qt::Key_Down);
    EXPECT_EQ(f.portaCombo->currentText(), "COM9");
    dialoghi.clear();
    f.avantiBtn->click();
    EXPECT_EQ(dialoghi.texts(), QStringList{});
    EXPECT_EQ(f.pagine->currentWidget(), f.pagina3) << f.stato2Lbl->text().toStdString();
    EXPECT_EQ(dev.programs(), 1);
}

// Esc anywhere in the wizard stops the request under way, and leaves the wizard open: on its
// buttons, in its boxes, and in its open port list (which Esc closes as well).
TEST(FormBootloader, EscOvunqueFermaLaRichiesta)
{
    platform::ManualClock clk;
    platform::ScopedClock useClock(clk);
    platform::DialogScript dialoghi;
    benchsim::BootloaderDevice dev;
    benchsim::InProcessLine line(QStringLiteral("COM9"), dev);
    ImpostazioniBootloader imp;
    imp.porta = QStringLiteral("\\\\.\\COM9");
    imp.modello = QStringLiteral("J76");
    imp.piastre = true;
    imp.indirizzoScheda = QStringLiteral("4");
    imp.cartella = testutil::freshDir(QStringLiteral("formbootesc"));
    const struct {
        const char* dove;
        std::function<QWidget*(TformBootloader&)> fuoco;
    } casi[] = {
        {"the AVANTI button", [](TformBootloader& f) -> QWidget* { return f.avantiBtn; }},
        {"the image path box", [](TformBootloader& f) -> QWidget* { return f.percorsoEdit; }},
        {"the open port list",
         [](TformBootloader& f) -> QWidget* {
             f.portaCombo->showPopup();
             return f.portaCombo->view();
         }},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.dove);
        TformBootloader f(imp);
        f.show();
        QApplication::setActiveWindow(&f);
        f.avantiBtn->click();
        ASSERT_EQ(f.pagine->currentWidget(), f.pagina2);
        QWidget* w = c.fuoco(f);
        w->setFocus();
        EXPECT_FALSE(f.boot.stopBoot);
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(f.boot.stopBoot);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.pagine->currentWidget(), f.pagina2);
    }
}
