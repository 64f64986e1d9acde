// Context help in the library's dialogs: F1 on a control of a modal dialog shows the
// control's help in a popup window, the next key or click closes it, and the dialog then
// runs on. Every run is driven from timers inside the modal loop and ended by a bounded
// time-out, so a fault fails the test instead of hanging it.
#include "../windows_fixture.h"
#include "dokp_fixture.h"
#include "../messages.h"
#include "documents/contexthelp.h"
#include "documents/contexthelpeditor.h"
#include "windows/cdialog.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>


namespace {

class HelpDialog : public CDialog {
public:
    HelpDialog()
    {
        kvr::addDialogTemplate({"HelpTestDlg", "Aiuto", 8, 200, 100,
                                {{101, kvr::DlgCtl::Edit, "", 10, 10, 80, 12, 0},
                                 {102, kvr::DlgCtl::Edit, "", 10, 30, 80, 12, 0},
                                 {IDOK, kvr::DlgCtl::DefButton, "OK", 140, 80, 40, 14, 0}}});
        ResourceName("HelpTestDlg");
    }
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (CDialog::WndProc(msg, wParam, lParam))
            return 1;
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
            ++oks;
            End(1);
        }
        return 0;
    }
    int oks = 0;
};

class DialogHelp : public WindowsTest {
protected:
    NoPaintingUnderTsan noPainting;
    // A key pressed on the control, as the user presses it there.
    static void press(CDialog& d, int id, Qt::Key key)
    {
        QWidget* w = kvr::WinWidget::from(d.GetItem(id));
        ASSERT_NE(w, nullptr);
        QWidget* target = static_cast<kvr::WinWidget*>(w)->inner ? static_cast<kvr::WinWidget*>(w)->inner : w;
        QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                                                          key == Qt::Key_A ? QString("a") : QString()));
    }
    // Ends the dialog after a bounded time whatever happened: the test then fails on its
    // expectations instead of waiting for ever.
    static void bound(CDialog& d) { later([&d] { d.End(-1); }, 5000); }
    // A right click with Shift or Ctrl held on the shown text popup: it opens the editor.
    static void rightClickPopup(CContextHelpManager& m, Qt::KeyboardModifier held)
    {
        QWidget* w = kvr::WinWidget::from(m.GetTextPopup().edit.GetHWND());
        ASSERT_NE(w, nullptr);
        const QPointF p(3, 3);
        QMouseEvent click(QEvent::MouseButtonPress, p, p, Qt::RightButton, Qt::RightButton, held);
        QCoreApplication::sendEvent(static_cast<kvr::WinWidget*>(w)->inner, &click);
    }
};

TEST_F(DialogHelp, F1ShowsTheControlsHelpAndTheNextKeyClosesIt)
{
    HelpDialog d;
    EXPECT_FALSE(d.IsContextHelpEnabled());
    EXPECT_EQ(d.SetContextHelp(101, CString("Margine sinistro\nin centimetri")), 1);  // and help is on
    EXPECT_TRUE(d.IsContextHelpEnabled());
    CContextHelpManager& m = d.ContextHelp();
    std::string shown, defaultShown;
    int shownWhile = -1, closedAfterKey = -1, oksWhileShown = -1;
    bound(d);
    whenModal(d, [&] {
        press(d, 101, Qt::Key_F1);
        later([&] {
            shownWhile = m.IsPopupShown();
            shown = kvr::getWindowText(m.GetTextPopup().edit.GetHWND()).c_str();
            // Any key while the popup is shown only closes it.
            press(d, 101, Qt::Key_A);
            later([&] {
                // The key, then the command it posts, whatever the load on the machine.
                for (int i = 0; i < 3; ++i)
                    QCoreApplication::sendPostedEvents();
                closedAfterKey = m.IsPopupShown();
                EXPECT_STREQ(kvr::getWindowText(d.GetItem(101)).c_str(), "");
                press(d, 102, Qt::Key_F1);  // a control without help
                later([&] {
                    defaultShown = kvr::getWindowText(m.GetTextPopup().edit.GetHWND()).c_str();
                    // The OK button's command closes the popup and does nothing else.
                    kvr::sendMessage(d.GetHWND(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                    oksWhileShown = d.oks;
                    kvr::sendMessage(d.GetHWND(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                }, 20);
            }, 20);
        }, 20);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(shownWhile, 1);
    EXPECT_EQ(shown, "Margine sinistro\nin centimetri");
    EXPECT_EQ(closedAfterKey, 0);
    EXPECT_EQ(defaultShown, "Nulla associato a questo oggetto");
    EXPECT_EQ(oksWhileShown, 0);
    EXPECT_EQ(d.oks, 1);
    EXPECT_EQ(m.GetCurrentId(), 102);
    EXPECT_EQ(m.IsPopupShown(), 0);
}

TEST_F(DialogHelp, TextPopupIsPlacedAndSizedByItsLines)
{
    HelpDialog d;
    d.SetContextHelp(101, CString("uno\ndue\ntre"));
    CContextHelpManager& m = d.ContextHelp();
    RECT r{};
    bound(d);
    whenModal(d, [&] {
        CContextHelpManager::HelpInfo info{101, 50, 60};
        kvr::sendMessage(d.GetHWND(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        r = kvr::getWindowRect(m.GetTextPopup().GetHWND());
        d.End(1);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.top, 60);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, (3 + 2) * 20);  // three lines and two of room
}

TEST_F(DialogHelp, WithoutHelpF1ShowsNothing)
{
    HelpDialog d;
    EXPECT_FALSE(d.IsContextHelpEnabled());
    bound(d);
    int shown = -1;
    whenModal(d, [&] {
        press(d, 101, Qt::Key_F1);
        later([&] {
            shown = d.ContextHelp().GetTextPopup().m_bShown;
            d.End(2);
        }, 20);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 2);
    EXPECT_EQ(shown, 0);
}

TEST_F(DialogHelp, DocumentHelpIsAPopupOfItsSizeInMillimetres)
{
    HelpDialog d;
    d.SetContextHelp(101, CString("&dokp,800,300;$bs;Titolo$b;\nTesto"));
    CContextHelpManager& m = d.ContextHelp();
    m.SetPopupBkColor(0x123456);  // the text popup's colour; the document popup keeps its own
    RECT r{};
    int shown = -1;
    bound(d);
    whenModal(d, [&] {
        CContextHelpManager::HelpInfo info{101, 10, 10};
        kvr::sendMessage(d.GetHWND(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        shown = m.IsPopupShown();
        r = kvr::getWindowRect(m.GetDokpPopup().GetHWND());
#ifndef DOKP_NO_PAINTING_OR_CHILDREN
        QWidget* w = kvr::WinWidget::from(m.GetDokpPopup().GetHWND());
        if (w)
            w->grab();  // paints page 1 of the popup's document
#endif
        // A click on the dialog closes it.
        kvr::sendMessage(d.GetHWND(), WM_LBUTTONDOWN, 1, 0);
        d.End(1);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(m.IsDocumentPopup());
    EXPECT_EQ(m.GetDokpPopup().GetBkColor(), 0xE6FFFFu);
    const double dpi = dokp::screenDpi();
    EXPECT_EQ(r.right - r.left, dokp::tenthsToPixels(800, dpi));
    EXPECT_EQ(r.bottom - r.top, dokp::tenthsToPixels(300, dpi));
    EXPECT_EQ(m.IsPopupShown(), 0);
}

TEST_F(DialogHelp, AShiftRightClickOnThePopupOpensTheEditor)
{
    class Editor : public ContextHelpEditorRunner {
    public:
        int Run(ContextHelpManagerDialog&) override { return ++runs, 0; }
        int runs = 0;
    } editor;
    HelpDialog d;
    d.SetContextHelp(101, CString("testo"));
    CContextHelpManager& m = d.ContextHelp();
    m.SetEditorRunner(&editor);
    bound(d);
    int shownAfter = -1;
    whenModal(d, [&] {
        CContextHelpManager::HelpInfo info{101, 10, 10};
        kvr::sendMessage(d.GetHWND(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        rightClickPopup(m, Qt::ShiftModifier);
        shownAfter = m.IsPopupShown();
        d.End(1);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(shownAfter, 0);
    EXPECT_EQ(editor.runs, 1);
}

TEST_F(DialogHelp, TheEditorFromThePopupGivesAControlItsFirstHelpAndWritesTheFile)
{
    const QString file = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("Editor32hlp.dat");
    HelpDialog d;
    EXPECT_EQ(d.LoadContextHelp(CString(file.toLocal8Bit().constData()), "HelpTestDlg"), 0);  // not there yet
    d.SetContextHelp(101, CString("testo 101"));
    d.SetContextHelpAudio(CString("/opt/suoni/"), "lettore", CString("/audio/"));
    CContextHelpManager& m = d.ContextHelp();
    std::vector<std::string> lines;
    std::string body;
    int selected = -1;
    // The audio panel as the editor starts (the program's caption, both audio switches,
    // the manager's command and folder, the entry's audio file) and once 118 is checked.
    std::vector<std::string> audioPanel;
    bound(d);
    whenShown("About", [&](HWND e) {
        auto* list = qtControl<QListWidget>(e, 101);
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        selected = list->currentRow();
        body = kvr::getWindowText(kvr::getDlgItem(e, 102)).c_str();
        for (int id : {113, 106, 117, 107, 108, 109})
            audioPanel.push_back(kvr::getWindowText(kvr::getDlgItem(e, id)).c_str());
        click(e, 118);  // an audio line for this control
        audioPanel.push_back(kvr::getWindowText(kvr::getDlgItem(e, 109)).c_str());
        click(e, 11);   // OK
    });
    whenModal(d, [&] {
        press(d, 102, Qt::Key_F1);
        later([&] {
            rightClickPopup(m, Qt::ControlModifier);  // runs the editor
            d.End(1);
        }, 20);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(lines, (std::vector<std::string>{"101\ttesto 101", "102\ttesto dell'help"}));
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(body, "testo dell'help");
    EXPECT_EQ(audioPanel, (std::vector<std::string>{"VaskoServer.exe", "SI", "SI", "/opt/suoni/lettore ", "/audio/",
                                                     "-", "102.qaf"}));
    EXPECT_STREQ(m.GetHelp(102).c_str(), "&QAF,102.qaf\r\ntesto dell'help");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("HelpTestDlg")) << bytes.left(20).toStdString();
    EXPECT_TRUE(bytes.contains("&QAF,102.qaf\r\ntesto dell'help"));
}

TEST_F(DialogHelp, TheEditorsOkWithNothingEditedKeepsWindows1252EntriesAndTheFile)
{
    // Entries in Windows-1252 (accents, the euro sign, CR LF), one of them a document text
    // as the RTF import writes it: shown in the editor and confirmed with nothing edited,
    // they come back byte for byte, and so does the help file written on OK.
    const std::string plain = "Perch\xE9 no?\r\nPerch\xE9 s\xEC, 5 \x80";
    const std::string document = "&Dokp,500,500;$s;$b;$Z;$jg;$i;$d10;$c1;$fa;$L0;$R0;perch\xE9\n";
    std::string bytes;
    auto put = [&bytes](int32_t v) {
        for (int k = 0; k < 4; ++k)
            bytes += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 255);
    };
    bytes += "HelpTestDlg";
    put(16061965);
    put(2);
    for (const auto& [id, text] : {std::pair<int, const std::string&>{101, plain}, {102, document}}) {
        put(id);
        put(static_cast<int32_t>(text.size()));
        bytes += text;
    }
    const QString file = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("Accenti32hlp.dat");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    HelpDialog d;
    ASSERT_EQ(d.LoadContextHelp(CString(file.toLocal8Bit().constData()), "HelpTestDlg"), 1);
    CContextHelpManager& m = d.ContextHelp();
    std::vector<std::string> shownBodies;
    bound(d);
    whenShown("About", [&](HWND e) {
        shownBodies.push_back(qtControl<QPlainTextEdit>(e, 102)->toPlainText().toStdString());
        qtControl<QListWidget>(e, 101)->setCurrentRow(1);  // the other entry, as the user picks it
        shownBodies.push_back(qtControl<QPlainTextEdit>(e, 102)->toPlainText().toStdString());
        click(e, 11);  // OK, nothing edited
    });
    whenModal(d, [&] {
        press(d, 101, Qt::Key_F1);
        later([&] {
            rightClickPopup(m, Qt::ShiftModifier);  // runs the editor
            d.End(1);
        }, 20);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(shownBodies, (std::vector<std::string>{"Perché no?\nPerché sì, 5 €",
                                                      "$s;$b;$Z;$jg;$i;$d10;$c1;$fa;$L0;$R0;perché\n"}));
    EXPECT_EQ(std::string(m.GetHelp(101).c_str()), plain);
    EXPECT_EQ(std::string(m.GetHelp(102).c_str()), document);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), bytes);
}

TEST_F(DialogHelp, AnAccentedTextTypedIntoTheEditorIsStoredInWindows1252)
{
    // An entry of plain ASCII gets an accented text typed behind it: one byte for the
    // letter in the manager and in the help file, and the popup shows the letter again.
    const QString file = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("Digitato32hlp.dat");
    HelpDialog d;
    EXPECT_EQ(d.LoadContextHelp(CString(file.toLocal8Bit().constData()), "HelpTestDlg"), 0);  // not there yet
    d.SetContextHelp(101, CString("Vedi"));
    CContextHelpManager& m = d.ContextHelp();
    QString popupAfter;
    bound(d);
    whenShown("About", [&](HWND e) {
        auto* body = qtControl<QPlainTextEdit>(e, 102);
        ASSERT_NE(body, nullptr);
        body->moveCursor(QTextCursor::End);
        for (const QChar c : QString::fromUtf8(" è qui")) {  // typed on the keyboard
            QKeyEvent key(QEvent::KeyPress, c == u'\u00e8' ? Qt::Key_Egrave : Qt::Key(c.toUpper().unicode()),
                          Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(body, &key);
        }
        click(e, 11);  // OK
    });
    whenModal(d, [&] {
        press(d, 101, Qt::Key_F1);
        later([&] {
            rightClickPopup(m, Qt::ShiftModifier);  // runs the editor
            press(d, 101, Qt::Key_F1);              // the help once more
            later([&] {
                QWidget* w = kvr::WinWidget::from(m.GetTextPopup().edit.GetHWND());
                if (auto* shown = w ? w->findChild<QPlainTextEdit*>() : nullptr)
                    popupAfter = shown->toPlainText();
                d.End(1);
            }, 20);
        }, 20);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(std::string(m.GetHelp(101).c_str()), "Vedi \xE8 qui");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("Vedi \xE8 qui")) << bytes.toStdString();
    EXPECT_FALSE(bytes.contains("\xC3\xA8"));
    EXPECT_EQ(popupAfter, QString::fromUtf8("Vedi è qui"));
}

TEST_F(DialogHelp, TheEditorsManualTextReadsBackEveryEntry)
{
    // The editor's "tmp.obj" goes to the kernel's folder: the test's own.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("TARVISK_HOME")));
    kvr::kernel().Reset();
    ASSERT_EQ(kvr::kernel().StartDefaultKernel(instance()), 3);
    QDir::setCurrent(before);
    CContextHelpManager m;
    m.SetHelp(5, CString("cinque"));
    std::vector<std::string> lines;
    whenShown("About", [&](HWND e) {
        // The manual text in the framework's text editor: typed, saved, confirmed.
        whenShown("Modifica stringa associata", [&](HWND t) {
            auto* edit = kvr::WinWidget::from(t)->findChild<QPlainTextEdit*>();
            ASSERT_NE(edit, nullptr);
            EXPECT_TRUE(edit->toPlainText().startsWith("&ID_5=cinque"));
            edit->setPlainText("&ID_7=sette\n------\n&ID_-3=meno tre\n");
            click(t, 3);
            click(t, IDOK);
        });
        click(e, 125);
        auto* list = qtControl<QListWidget>(e, 101);
        for (int i = 0; list && i < list->count(); ++i)
            lines.push_back(list->item(i)->text().toStdString());
        click(e, 11);
    });
    EXPECT_EQ(m.EditHelp(CContextHelpManager::EditorCode), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"7\tsette", "-3\tmeno tre"}));
    EXPECT_STREQ(m.GetHelp(7).c_str(), "sette");
    EXPECT_STREQ(m.GetHelp(-3).c_str(), "meno tre");
    EXPECT_TRUE(QFile::exists(QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("tmp.obj")));
}

TEST_F(DialogHelp, TheEditorsManualTextKeepsTheTextAfterAZeroByte)
{
    // An entry of the help file holds a zero byte. Its manual text goes through "tmp.obj"
    // and the text editor: confirmed there without saving, the file still holds the byte
    // and the entry comes back whole; saved there, the editor drops the byte alone. In both
    // the entries behind it come back too.
    using namespace std::string_literals;
    struct Case {
        const char* what;
        bool saved;
        std::string five;
    };
    const Case cases[] = {
        {"confirmed unsaved", false, "prima\0dopo"s},
        {"saved, then confirmed", true, "primadopo"},
    };
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(qEnvironmentVariable("TARVISK_HOME")));
    kvr::kernel().Reset();
    ASSERT_EQ(kvr::kernel().StartDefaultKernel(instance()), 3);
    QDir::setCurrent(before);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CContextHelpManager m;
        CString zero;
        std::memcpy(zero.GetBuffer(10), "prima\0dopo", 10);
        m.SetHelp(5, zero);
        m.SetHelp(6, CString("sei"));
        m.SetHelp(8, CString("otto"));
        CContextHelpManager::HelpInfo info{8, 0, 0};  // the editor opens on the last entry
        m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
        m.ClosePopup();
        std::vector<std::string> lines;
        whenShown("About", [&](HWND e) {
            whenShown("Modifica stringa associata", [&](HWND t) {
                if (c.saved)
                    click(t, 3);
                click(t, IDOK);
            });
            click(e, 125);
            auto* list = qtControl<QListWidget>(e, 101);
            for (int i = 0; list && i < list->count(); ++i)
                lines.push_back(list->item(i)->text().toStdString());
            click(e, 11);
        });
        EXPECT_EQ(m.EditHelp(CContextHelpManager::EditorCode), 0);
        EXPECT_EQ(lines.size(), 3u);
        const CString five = m.GetHelp(5);
        EXPECT_EQ(std::string(five.Ptr(), static_cast<size_t>(five.GetLength())), c.five);
        EXPECT_STREQ(m.GetHelp(6).c_str(), "sei");
        EXPECT_STREQ(m.GetHelp(8).c_str(), "otto");
    }
}

TEST_F(DialogHelp, TheEditorsRtfImportShowsTheDocumentEntryAndOkStoresIt)
{
    // "Assegna da file RTF" on an entry with an audio line: a file that cannot be read is
    // reported and changes nothing; a readable one gives the entry its markup behind the
    // document prefix, shown in the controls (the popup width below 50 becomes 500, the
    // height keeps its 700) while the list keeps the line it had; OK stores it.
    const QString rtf = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("aiuto.rtf");
    {
        QFile f(rtf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{\\rtf1 \\plain {\\b Grassetto\\par }}");
    }
    CContextHelpManager m;
    m.SetHelp(5, CString("&QAF,5.qaf\r\ncinque"));
    struct Shown {
        std::string line, body, width, height, audioFile;
        bool audio = false, document = false;
    };
    const auto shownIn = [](HWND e) {
        Shown s;
        s.line = qtControl<QListWidget>(e, 101)->item(0)->text().toStdString();
        s.body = qtControl<QPlainTextEdit>(e, 102)->toPlainText().toStdString();
        s.width = kvr::getWindowText(kvr::getDlgItem(e, 121)).c_str();
        s.height = kvr::getWindowText(kvr::getDlgItem(e, 120)).c_str();
        s.audioFile = kvr::getWindowText(kvr::getDlgItem(e, 109)).c_str();
        s.audio = qtControl<QAbstractButton>(e, 118)->isChecked();
        s.document = qtControl<QAbstractButton>(e, 119)->isChecked();
        return s;
    };
    Shown before, afterFailure, afterImport;
    std::vector<std::string> messages;
    whenShown("About", [&](HWND e) {
        qtControl<QListWidget>(e, 101)->setCurrentRow(0);  // entry 5, as the user picks it
        kvr::setWindowText(kvr::getDlgItem(e, 121), "20");
        kvr::setWindowText(kvr::getDlgItem(e, 120), "700");
        before = shownIn(e);
        MessageCapture capture;
        ContextHelpManagerDialog::RtfPath() = CString((rtf + ".manca").toLocal8Bit().constData());
        click(e, 126);
        afterFailure = shownIn(e);
        ContextHelpManagerDialog::RtfPath() = CString(rtf.toLocal8Bit().constData());
        click(e, 126);
        afterImport = shownIn(e);
        messages = capture.texts();
        click(e, 11);  // OK
    });
    EXPECT_EQ(m.EditHelp(CContextHelpManager::EditorCode), 0);
    ContextHelpManagerDialog::RtfPath() = CString();
    EXPECT_EQ(messages, std::vector<std::string>{"Impossibile aprire o convertire il file specificato!"});
    EXPECT_EQ(before.body, "cinque");
    EXPECT_TRUE(before.audio);
    EXPECT_EQ(afterFailure.line, before.line);
    EXPECT_EQ(afterFailure.body, "cinque");
    EXPECT_TRUE(afterFailure.audio);
    EXPECT_FALSE(afterFailure.document);
    EXPECT_EQ(afterImport.line, before.line);  // the list line as it was
    EXPECT_EQ(afterImport.body.rfind("$s;", 0), 0u) << afterImport.body;
    EXPECT_NE(afterImport.body.find("Grassetto"), std::string::npos) << afterImport.body;
    EXPECT_TRUE(afterImport.document);
    EXPECT_FALSE(afterImport.audio);
    EXPECT_EQ(afterImport.audioFile, "-");
    EXPECT_EQ(afterImport.width, "500");
    EXPECT_EQ(afterImport.height, "700");
    const std::string stored = m.GetHelp(5).c_str();
    EXPECT_EQ(stored.rfind("&Dokp,500,700;$s;", 0), 0u) << stored;
    EXPECT_NE(stored.find("Grassetto"), std::string::npos) << stored;
}

TEST_F(DialogHelp, HelpFileSectionLoadedByTheDialog)
{
    // Two sections; the dialog takes its own.
    std::string bytes;
    auto block = [&bytes](const char* section, int id, const std::string& text) {
        auto put = [&bytes](int32_t v) {
            for (int k = 0; k < 4; ++k)
                bytes += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 255);
        };
        bytes += section;
        put(16061965);
        put(1);
        put(id);
        put(static_cast<int32_t>(text.size()));
        bytes += text;
    };
    block("Altro", 101, "non questo");
    block("HelpTestDlg", 101, "questo");
    const QString file = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("Prova32hlp.dat");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    f.close();
    HelpDialog d;
    EXPECT_EQ(d.LoadContextHelp(CString(file.toLocal8Bit().constData()), "HelpTestDlg"), 1);
    EXPECT_TRUE(d.IsContextHelpEnabled());
    EXPECT_STREQ(d.ContextHelp().GetHelp(101).c_str(), "questo");
    HelpDialog missing;
    EXPECT_EQ(missing.LoadContextHelp(CString("Manca.dat"), "HelpTestDlg"), 0);
    EXPECT_TRUE(missing.IsContextHelpEnabled());
}

TEST_F(DialogHelp, TheDialogSwitchesItsManagersAudioOn)
{
    HelpDialog d;
    EXPECT_FALSE(d.ContextHelp().IsAudioEnabled());
    d.SetContextHelpAudio(CString("/opt/suoni/"), "lettore", CString("/audio/"));
    EXPECT_TRUE(d.ContextHelp().IsAudioEnabled());
    EXPECT_STREQ(d.ContextHelp().GetAudioCommand().c_str(), "/opt/suoni/lettore ");
    EXPECT_STREQ(d.ContextHelp().GetAudioDir().c_str(), "/audio/");
}

TEST_F(DialogHelp, TheDialogsDefaultTextIsShownForAControlWithoutHelp)
{
    HelpDialog d;
    EXPECT_STREQ(d.SetDefaultHelpText(CString("Nessun aiuto per questo campo")).c_str(),
                 "Nessun aiuto per questo campo");
    d.SetContextHelp(101, CString("uno"));
    std::string shown;
    bound(d);
    whenModal(d, [&] {
        CContextHelpManager::HelpInfo info{102, 10, 10};
        kvr::sendMessage(d.GetHWND(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        shown = kvr::getWindowText(d.ContextHelp().GetTextPopup().edit.GetHWND()).c_str();
        d.End(1);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(shown, "Nessun aiuto per questo campo");
}

TEST_F(DialogHelp, AShownPopupHoldsTheMouseSoAClickInAnotherWindowClosesIt)
{
    CWin other;  // a window of the program the user turns to
    other.SetPosSize(600, 400, 150, 100);
    ASSERT_EQ(other.Create(), 1);
    kvr::showWindow(other.GetHWND(), true);
    QWidget* otherWidget = kvr::WinWidget::from(other.GetHWND());
    ASSERT_NE(otherWidget, nullptr);
    ASSERT_NE(otherWidget->windowHandle(), nullptr);
    HelpDialog d;
    d.SetContextHelp(101, CString("testo"));
    d.SetContextHelp(102, CString("&dokp,400,200;documento"));
    CContextHelpManager& m = d.ContextHelp();
    struct Seen {
        bool captured = false;
        int shownAfterClick = -1;
    } text, document;
    HWND captureAtEnd = reinterpret_cast<HWND>(1);
    bound(d);
    whenModal(d, [&] {
        for (int id : {102, 101}) {
            CContextHelpManager::HelpInfo info{id, 10, 10};
            kvr::sendMessage(d.GetHWND(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            Seen& seen = id == 101 ? text : document;
            const HWND popup = id == 101 ? m.GetTextPopup().GetHWND() : m.GetDokpPopup().GetHWND();
            seen.captured = kvr::getCapture() == popup;
            // The click reaches the program as the platform delivers it: to the popup.
            QTest::mouseClick(otherWidget->windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
            seen.shownAfterClick = m.IsPopupShown();
        }
        captureAtEnd = kvr::getCapture();
        d.End(1);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_TRUE(text.captured);
    EXPECT_EQ(text.shownAfterClick, 0);
    EXPECT_TRUE(document.captured);
    EXPECT_EQ(document.shownAfterClick, 0);
    EXPECT_EQ(captureAtEnd, nullptr);
}

TEST_F(DialogHelp, PopupsAnswerTheFocusLeavingThemAsTheirTableSays)
{
    HelpDialog d;
    d.SetContextHelp(101, CString("testo"));
    d.SetContextHelp(102, CString("&dokp,400,200;documento"));
    CContextHelpManager& m = d.ContextHelp();
    auto show = [&](int id) {
        CContextHelpManager::HelpInfo info{id, 10, 10};
        kvr::sendMessage(d.GetHWND(), WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    };
    // What the popup's state is after each message: shown, and still holding the mouse.
    struct Step {
        const char* what;
        int help;          // the help shown first (0: none, the popup stays as it is)
        unsigned msg;
        int kind;          // for WM_KILLFOCUS the window gaining the focus: 0 the popup's own
                           // edit, 1 a control of the dialog; for WM_COMMAND the code
        int shown;
        bool captured;
    };
    const Step steps[] = {
        {"text popup: the focus to its own edit keeps it", 101, WM_KILLFOCUS, 0, 1, false},
        {"text popup: its edit losing the focus closes it", 0, WM_COMMAND, EN_KILLFOCUS, 0, false},
        {"text popup: the focus to another window closes it", 101, WM_KILLFOCUS, 1, 0, false},
        {"document popup: a focus loss only gives up the mouse", 102, WM_KILLFOCUS, 1, 1, false},
        {"document popup: an edit losing the focus closes it", 0, WM_COMMAND, EN_KILLFOCUS, 0, false},
        {"text popup: another command keeps it", 101, WM_COMMAND, 0x0300, 1, true},
    };
    std::vector<std::pair<int, bool>> after;
    bound(d);
    whenModal(d, [&] {
        for (const Step& s : steps) {
            if (s.help)
                show(s.help);
            const bool document = m.IsDocumentPopup();
            const HWND popup = document ? m.GetDokpPopup().GetHWND() : m.GetTextPopup().GetHWND();
            WPARAM wParam = 0;
            if (s.msg == WM_KILLFOCUS)
                wParam = reinterpret_cast<WPARAM>(s.kind == 0 ? m.GetTextPopup().edit.GetHWND() : d.GetItem(102));
            else
                wParam = MAKEWPARAM(0, s.kind);
            kvr::sendMessage(popup, s.msg, wParam, 0);
            after.emplace_back(m.IsPopupShown(), kvr::getCapture() != nullptr && kvr::getCapture() == popup);
        }
        m.ClosePopup();
        d.End(1);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    ASSERT_EQ(after.size(), std::size(steps));
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].first, steps[i].shown) << steps[i].what;
        EXPECT_EQ(after[i].second, steps[i].captured) << steps[i].what;
    }
}

} // namespace
