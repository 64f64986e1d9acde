// Context help: help strings, popups through a recording view, the audio program through
// a fake that records its arguments, help files with sections, and the help editor.
#include "documents/contexthelpeditor.h"
#include "../messages.h"
#include "framework/hfile.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HELP_NO_CHILD_PROCESSES 1
#endif
#endif

namespace {

struct Shown {
    bool document;
    int x, y, width, height;
    std::string text;
};

class RecordingView : public ContextHelpView {
public:
    void ShowText(int x, int y, const CString& text) override
    {
        shown.push_back({false, x, y, 0, 0, text.c_str()});
        open[0] = true;
    }
    void ShowDocument(int x, int y, int width, int height, Dokpkvr&) override
    {
        shown.push_back({true, x, y, width, height, ""});
        open[1] = true;
    }
    bool IsShown(bool document) const override { return open[document ? 1 : 0]; }
    void Close(bool document) override { open[document ? 1 : 0] = false; }
    std::vector<Shown> shown;
    bool open[2] = {false, false};
};

class ScriptedEditor : public ContextHelpEditorRunner {
public:
    std::function<int(ContextHelpManagerDialog&)> script;
    int Run(ContextHelpManagerDialog& e) override { return script(e); }
};

QString home(const char* name)
{
    return QDir(qEnvironmentVariable("TARVISK_HOME")).filePath(name);
}

CString path(const char* name)
{
    return CString(home(name).toLocal8Bit().constData());
}

std::string block(std::initializer_list<std::pair<int, std::string>> entries)
{
    std::string b;
    auto put = [&](int32_t v) {
        for (int k = 0; k < 4; ++k)
            b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 255);
    };
    put(16061965);
    put(static_cast<int32_t>(entries.size()));
    for (const auto& e : entries) {
        put(e.first);
        put(static_cast<int32_t>(e.second.size()));
        b += e.second;
    }
    return b;
}

void writeBytes(const char* name, const std::string& bytes)
{
    QFile f(home(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

std::string readBytes(const char* name)
{
    QFile f(home(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

TEST(HelpText, Parts)
{
    auto h = dokp::parseHelpText(CString("&qaf , 12.qaf\r\n&dokp,800,300;$bs;Testo"));
    EXPECT_TRUE(h.audio);
    EXPECT_STREQ(h.audioName.c_str(), "  12.qaf");  // the comma dropped, both blanks kept
    EXPECT_TRUE(h.document);
    EXPECT_EQ(h.width, 800);
    EXPECT_EQ(h.height, 300);
    EXPECT_STREQ(CString("&qaf , 12.qaf\r\n&dokp,800,300;$bs;Testo").Ptr(h.bodyStart), "$bs;Testo");
    h = dokp::parseHelpText(CString("&Dokp;body"));
    EXPECT_TRUE(h.document);
    EXPECT_EQ(h.width, 0);
    EXPECT_EQ(h.height, 0);
    EXPECT_EQ(h.bodyStart, 6);
    h = dokp::parseHelpText(CString("&Q"));
    EXPECT_FALSE(h.audio);
    EXPECT_EQ(h.bodyStart, 0);
    h = dokp::parseHelpText(CString("Plain &Dokp,1,2;"));
    EXPECT_FALSE(h.document);
}

TEST(HelpText, AudioNamesThatAreNoPlainFileNamesAreRefused)
{
    for (const char* bad : {"", "../x.qaf", "a/b.qaf", "x\x01.qaf", "..", "a\\b"})
        EXPECT_FALSE(dokp::safeAudioName(CString(bad))) << bad;
    for (const char* good : {"12.qaf", "  12.qaf", "a.b.qaf"})
        EXPECT_TRUE(dokp::safeAudioName(CString(good))) << good;
}

TEST(HelpPopup, Placement)
{
    auto t = dokp::placeTextPopup(900, 100, 3, 1000, 800);
    EXPECT_EQ(t.x, 900 - 430);
    EXPECT_EQ(t.width, 400);
    EXPECT_EQ(t.height, 100);
    t = dokp::placeTextPopup(300, 780, 1, 500, 800);  // left of the point would be negative
    EXPECT_EQ(t.x, 0);
    EXPECT_EQ(t.width, 400 + 300 - 430);
    EXPECT_EQ(t.y, 800 - 60 - 30);
    auto d = dokp::placeDocumentPopup(900, 700, 300, 200, 1000, 800);
    EXPECT_EQ(d.x, 600);
    EXPECT_EQ(d.y, 500);
    EXPECT_EQ(dokp::tenthsToPixels(800, 96), 302);
    EXPECT_EQ(dokp::tenthsToPixels(300, 96), 113);
}

TEST(HelpManager, ShowsTextDocumentOrDefault)
{
    CContextHelpManager m;
    RecordingView view;
    m.SetView(&view);
    m.SetHelp(5, CString("&QAF,5.qaf\nsolo testo"));
    m.SetHelp(6, CString("&dokp,800,300;$bs;Titolo"));
    m.SetHelp(7, CString("ab"));
    CContextHelpManager::HelpInfo info{5, 10, 20};
    EXPECT_EQ(m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info)), 1);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].text, "solo testo");  // audio off: the line is skipped
    // While a popup is shown, help is not handled and the closing messages close it.
    EXPECT_EQ(m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info)), 0);
    EXPECT_EQ(m.HandleMessage(CContextHelpManager::MsgChar, 'x', 0), 1);
    EXPECT_EQ(m.IsPopupShown(), 0);

    info.iCtrlId = 6;
    m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
    ASSERT_EQ(view.shown.size(), 2u);
    EXPECT_TRUE(view.shown[1].document);
    EXPECT_EQ(view.shown[1].width, 800);
    EXPECT_EQ(view.shown[1].height, 300);
    EXPECT_TRUE(m.IsDocumentPopup());
    EXPECT_EQ(m.PopupDocument().GetPage().nWidth, 800);
    EXPECT_EQ(m.PopupDocument().GetPage().nHeight, 300);
    EXPECT_EQ(m.PopupDocument().GetPage().nRightMargin, 20);
    EXPECT_EQ(m.PopupDocument().GetState().bBold, 1);
    EXPECT_EQ(m.IsPopupShown(), 1);
    m.HandleMessage(CContextHelpManager::MsgLButtonDown, 0, 0);

    info.iCtrlId = 7;
    m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(view.shown.back().text, "ab");
    m.ClosePopup();
    info.iCtrlId = 99;
    m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
    EXPECT_EQ(view.shown.back().text, "Nulla associato a questo oggetto");
    EXPECT_EQ(m.GetCurrentId(), 99);
}

TEST(HelpManager, AudioProgramGetsFolderAndFileAsOneArgument)
{
#ifdef HELP_NO_CHILD_PROCESSES
    GTEST_SKIP() << "the fake audio program runs in a build without ThreadSanitizer";
#else
    const QString dir = home("audio/");
    QDir().mkpath(dir);
    const QString record = home("audio-args.txt");
    const QString program = dir + "player";
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".tmp'\nmv '" + record +
                 ".tmp' '" + record + "'\n")
                    .toUtf8());
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    CContextHelpManager m;
    RecordingView view;
    m.SetView(&view);
    m.EnableAudioHelp(CString(dir.toLocal8Bit().constData()), "player", CString("/sounds dir/"));
    EXPECT_STREQ(m.GetAudioCommand().c_str(), (dir + "player ").toLocal8Bit().constData());
    m.ShowHelp(1, 1, CString("&QAF,12.qaf\n"));
    EXPECT_EQ(view.shown.back().text, "");
    for (int i = 0; i < 200 && !QFile::exists(record); ++i)
        QThread::msleep(10);
    // The folder and the file reach the program as one argument, blanks and all.
    EXPECT_EQ(readBytes("audio-args.txt"), "/sounds dir/12.qaf\n");
    QFile::remove(record);
    m.ShowHelp(1, 1, CString("&QAF,../../etc/passwd\nbody"));
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_EQ(view.shown.back().text, "body");
#endif
}

TEST(HelpFile, LoadsBlocksAndSections)
{
    CContextHelpManager m;
    writeBytes("one.dat", block({{1, "uno"}, {2, "due"}}));
    EXPECT_EQ(m.Load(path("one.dat"), nullptr), 1);
    EXPECT_STREQ(m.GetHelp(2).c_str(), "due");
    // A later load replaces equal ids; ids only in the earlier file stay.
    writeBytes("two.dat", block({{2, "DUE"}, {3, "tre"}}));
    EXPECT_EQ(m.Load(path("two.dat"), nullptr), 1);
    EXPECT_STREQ(m.GetHelp(1).c_str(), "uno");
    EXPECT_STREQ(m.GetHelp(2).c_str(), "DUE");
    EXPECT_STREQ(m.GetHelp(3).c_str(), "tre");
    EXPECT_EQ(m.GetEntryCount(), 3);

    // A section is the block just behind its name's bytes.
    writeBytes("sections.dat", std::string("First") + block({{1, "uno"}}) + "Second" + block({{7, "sette"}}));
    CContextHelpManager s;
    EXPECT_EQ(s.Load(path("sections.dat"), "Second"), 1);
    EXPECT_STREQ(s.GetHelp(7).c_str(), "sette");
    EXPECT_EQ(s.FindEntry(1), -1);
    EXPECT_EQ(s.Load(path("sections.dat"), "Third"), 0);
    EXPECT_STREQ(s.GetSectionName().c_str(), "Third");
    // The name is searched byte by byte: one that also occurs inside an earlier text is found
    // there first, and the block read from behind it (" here...") loads nothing.
    writeBytes("mentions.dat", std::string("First") + block({{1, "mentions Second here"}}) + "Second" +
                                   block({{7, "sette"}}));
    CContextHelpManager m2;
    EXPECT_EQ(m2.Load(path("mentions.dat"), "Second"), 1);
    EXPECT_EQ(m2.GetEntryCount(), 0);
    ChFile file;
    ASSERT_TRUE(file.OpenRead(kvr::libraryModule(), path("mentions.dat").c_str()));
    EXPECT_EQ(m2.FindSection(CString("Second"), &file), 5 + 16 + 15);  // just behind "mentions Second"
    file.Close();
    ASSERT_TRUE(file.OpenRead(kvr::libraryModule(), path("mentions.dat").c_str()));
    EXPECT_EQ(m2.FindSection(CString("Third"), &file), file.GetSize());
    EXPECT_EQ(m2.FindSection(CString(""), &file), file.GetSize());
    file.Close();

    CContextHelpManager missing;
    EXPECT_EQ(missing.Load(path("missing.dat"), "X"), 0);
    EXPECT_STREQ(missing.GetHelpFileName().c_str(), home("missing.dat").toLocal8Bit().constData());
}

TEST(HelpFile, CountsBeyondTheFileAreRefused)
{
    std::string b = block({{1, "uno"}});
    std::string huge = b;
    huge[4] = '\xff';
    huge[5] = '\xff';
    huge[6] = '\xff';
    huge[7] = '\x7f';  // two thousand million entries in a few bytes
    std::string longText = b;
    longText[12] = '\xff';
    longText[13] = '\xff';
    longText[14] = '\xff';
    longText[15] = '\x7f';
    std::string negative = b;
    negative[15] = '\x80';
    for (const std::string& bad : {huge, longText, negative, b.substr(0, b.size() - 1), std::string("junk")}) {
        writeBytes("bad.dat", bad);
        CContextHelpManager m;
        m.SetHelp(4, CString("kept"));
        // The file was read (1); its block gave nothing.
        EXPECT_EQ(m.Load(path("bad.dat"), nullptr), 1);
        EXPECT_EQ(m.GetEntryCount(), 1);
        EXPECT_STREQ(m.GetHelp(4).c_str(), "kept");
    }
}

TEST(HelpFile, SavingASectionKeepsTheOthersByteForByte)
{
    const std::string first = std::string("Alpha") + block({{1, "a"}});
    const std::string middle = std::string("Beta") + block({{2, "b"}});
    const std::string last = std::string("Gamma") + block({{3, "c"}});
    writeBytes("help.dat", first + middle + last);
    CContextHelpManager m;
    ASSERT_EQ(m.Load(path("help.dat"), "Beta"), 1);
    m.SetHelp(2, CString("a much longer text than before"));
    m.SetHelp(9, CString("nuovo"));
    ASSERT_TRUE(m.SaveHelpFile());
    const std::string now = readBytes("help.dat");
    EXPECT_EQ(now.substr(0, first.size()), first);
    EXPECT_EQ(now.substr(now.size() - last.size()), last);
    CContextHelpManager back;
    ASSERT_EQ(back.Load(path("help.dat"), "Beta"), 1);
    EXPECT_STREQ(back.GetHelp(9).c_str(), "nuovo");

    // A new section goes at the end of the file.
    CContextHelpManager added;
    EXPECT_EQ(added.Load(path("help.dat"), "Delta"), 0);
    added.SetHelp(4, CString("d"));
    ASSERT_TRUE(added.SaveHelpFile());
    const std::string after = readBytes("help.dat");
    EXPECT_EQ(after.substr(0, now.size()), now);
    EXPECT_EQ(after.substr(now.size()), std::string("Delta") + block({{4, "d"}}));
    EXPECT_FALSE(QFile::exists(home("help.dat.tmp~")));
}

TEST(HelpFile, AFileThatDoesNotSplitIntoSectionsKeepsItsBytes)
{
    // A file whose last block is cut off does not split into sections; help confirmed in
    // the editor is written all the same. A section it lacks is appended; a section followed by a whole block gets its block replaced, the bytes
    // around it kept; a name with a block cut short behind it gets the new block written
    // behind it, over the bytes there as far as the block reaches.
    const std::string alpha = "Alpha" + block({{1, "a"}});
    const std::string damaged = "Beta" + block({{2, "b"}}).substr(0, 10);
    const std::string longer = block({{2, std::string(40, 'x')}}).substr(0, 40);  // 24 bytes of its text
    const std::string gamma = block({{3, "c"}});                                     // 17 bytes
    struct Case {
        const char* section;
        std::string file;
        std::string after;
    };
    const Case cases[] = {
        {"Gamma", alpha + damaged, alpha + damaged + "Gamma" + gamma},
        {"Alpha", alpha + damaged, "Alpha" + block({{1, "a"}, {3, "c"}}) + damaged},
        {"Beta", alpha + damaged, alpha + "Beta" + gamma},
        {"Beta", alpha + "Beta" + longer, alpha + "Beta" + gamma + longer.substr(gamma.size())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section + std::string(" in ") + std::to_string(c.file.size()) + " bytes");
        writeBytes("damaged.dat", c.file);
        CContextHelpManager m;
        RecordingView view;
        m.SetView(&view);
        ScriptedEditor runner;
        m.SetEditorRunner(&runner);
        m.Load(path("damaged.dat"), c.section);
        // Help asked for control 3, then typed into the editor and confirmed.
        CContextHelpManager::HelpInfo info{3, 0, 0};
        m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
        runner.script = [](ContextHelpManagerDialog& e) {
            e.Init();
            e.m_ctl.body = "c";
            e.OnOk();
            return 1;
        };
        MessageCapture messages;
        m.EditHelp(CContextHelpManager::EditorCode);
        EXPECT_TRUE(messages.messages().empty());  // no "Impossibile scrivere il file di help"
        EXPECT_EQ(readBytes("damaged.dat"), c.after);
        CContextHelpManager back;  // the help reads the section back from where it went
        ASSERT_EQ(back.Load(path("damaged.dat"), c.section), 1);
        EXPECT_STREQ(back.GetHelp(3).c_str(), "c");
    }
}

TEST(HelpFile, WithoutSectionTheFileIsOneBlock)
{
    CContextHelpManager m;
    m.Load(path("plain.dat"), nullptr);
    m.SetHelp(1, CString("x"));
    ASSERT_TRUE(m.SaveHelpFile());
    EXPECT_EQ(readBytes("plain.dat"), block({{1, "x"}}));
}

TEST(HelpEditor, ControlWithoutHelpGetsANewEntryAndOkWritesTheFile)
{
    writeBytes("edit.dat", std::string("Other") + block({{1, "altro"}}) + "Mine" + block({{10, "dieci"}}));
    const std::string other = std::string("Other") + block({{1, "altro"}});
    CContextHelpManager m;
    RecordingView view;
    m.SetView(&view);
    ScriptedEditor runner;
    m.SetEditorRunner(&runner);
    ASSERT_EQ(m.Load(path("edit.dat"), "Mine"), 1);
    CContextHelpManager::HelpInfo info{20, 0, 0};
    m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
    runner.script = [](ContextHelpManagerDialog& e) {
        e.Init();
        EXPECT_EQ(e.m_ids.GetCount(), 2);
        EXPECT_EQ(e.m_nCurrent, 1);
        EXPECT_STREQ(e.m_ctl.body.c_str(), "testo dell'help");
        EXPECT_STREQ(e.ListLines().back().c_str(), "20\ttesto dell'help");
        e.m_ctl.body = "venti";
        e.OnOk();
        return 1;
    };
    EXPECT_EQ(m.EditHelp(CContextHelpManager::EditorCode + 1), 0);  // not the editor code: nothing
    EXPECT_STREQ(m.GetHelp(20).c_str(), "Nulla associato a questo oggetto");
    m.EditHelp(CContextHelpManager::EditorCode);
    EXPECT_STREQ(m.GetHelp(20).c_str(), "venti");
    const std::string now = readBytes("edit.dat");
    EXPECT_EQ(now.substr(0, other.size()), other);
    CContextHelpManager back;
    ASSERT_EQ(back.Load(path("edit.dat"), "Mine"), 1);
    EXPECT_STREQ(back.GetHelp(20).c_str(), "venti");
    EXPECT_STREQ(back.GetHelp(10).c_str(), "dieci");

    // Cancelled: nothing changes.
    runner.script = [](ContextHelpManagerDialog& e) {
        e.m_texts[0] = "changed";
        return 0;
    };
    m.EditHelp(CContextHelpManager::EditorCode);
    EXPECT_STREQ(m.GetHelp(10).c_str(), "dieci");
}

TEST(HelpEditor, AnEntryHoldingAZeroByteIsLoadedAndSavedWhole)
{
    // An entry of the file holds a zero byte: loaded, it keeps every byte, and help
    // confirmed in the editor for another control writes it back whole.
    const std::string zero("prima\0dopo", 10);
    writeBytes("zero.dat", std::string("Mine") + block({{10, zero}}));
    CContextHelpManager m;
    RecordingView view;
    m.SetView(&view);
    ScriptedEditor runner;
    m.SetEditorRunner(&runner);
    ASSERT_EQ(m.Load(path("zero.dat"), "Mine"), 1);
    const CString loaded = m.GetHelp(10);
    EXPECT_EQ(std::string(loaded.Ptr(), static_cast<size_t>(loaded.GetLength())), zero);
    CContextHelpManager::HelpInfo info{20, 0, 0};
    m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
    runner.script = [](ContextHelpManagerDialog& e) {
        e.Init();
        e.m_ctl.body = "venti";
        e.OnOk();
        return 1;
    };
    m.EditHelp(CContextHelpManager::EditorCode);
    EXPECT_EQ(readBytes("zero.dat"), std::string("Mine") + block({{10, zero}, {20, "venti"}}));
}

TEST(HelpEditor, AHelpFileThatCannotBeWrittenIsReported)
{
    // The help file's folder is not there: the help confirmed in the editor stays with the
    // dialog, and the box says that the file was not written.
    CContextHelpManager m;
    RecordingView view;
    m.SetView(&view);
    ScriptedEditor runner;
    m.SetEditorRunner(&runner);
    const CString file = path("cartella-mancante/help.dat");
    EXPECT_EQ(m.Load(file, "Mine"), 0);
    CContextHelpManager::HelpInfo info{5, 0, 0};
    m.HandleMessage(CContextHelpManager::MsgHelp, 0, reinterpret_cast<intptr_t>(&info));
    runner.script = [](ContextHelpManagerDialog& e) {
        e.Init();
        e.m_ctl.body = "cinque";
        e.OnOk();
        return 1;
    };
    MessageCapture messages;
    m.EditHelp(CContextHelpManager::EditorCode);
    EXPECT_STREQ(m.GetHelp(5).c_str(), "cinque");
    const auto shown = messages.messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "ERRORE");
    EXPECT_EQ(shown[0].text, std::string("Impossibile scrivere il file di help ") + file.c_str());
    EXPECT_FALSE(QFile::exists(home("cartella-mancante/help.dat")));
}

TEST(HelpEditor, AudioLineAndDocumentPrefix)
{
    CContextHelpManager m;
    ContextHelpManagerDialog e(m, 7);
    e.m_ids.Add(7);
    e.m_texts.Add(CString("Corpo"));
    e.Init();
    e.OnAudioCheck(true);
    EXPECT_STREQ(e.m_texts[0].c_str(), "&QAF,7.qaf\r\nCorpo");
    EXPECT_STREQ(e.m_ctl.audioFile.c_str(), "7.qaf");
    e.m_ctl.width = "800";
    e.m_ctl.height = "300";
    e.OnDocumentCheck(true);
    EXPECT_STREQ(e.m_texts[0].c_str(), "&QAF,7.qaf\r\n&Dokp,800,300;Corpo");
    e.OnAudioCheck(false);
    EXPECT_STREQ(e.m_texts[0].c_str(), "&Dokp,800,300;Corpo");
    e.OnDocumentCheck(false);
    EXPECT_STREQ(e.m_texts[0].c_str(), "Corpo");

    // Removing the prefix keeps what follows the first ';' behind the keyword (nothing
    // without one); adding it puts it in front of the whole text.
    e.m_texts[0] = "&QAF,7.qaf\r\n&dokp,1,2Xbody; with ; marks";
    e.RemoveDokpPrefix(0);
    EXPECT_STREQ(e.m_texts[0].c_str(), "&QAF,7.qaf\r\n with ; marks");
    e.m_texts[0] = "&QAF,7.qaf\r\n&Dokp,1,2";
    e.RemoveDokpPrefix(0);
    EXPECT_STREQ(e.m_texts[0].c_str(), "&QAF,7.qaf\r\n");
    e.m_texts[0] = "&QAF,7.qaf\r\nresto";
    e.AddDokpPrefix(0);
    EXPECT_STREQ(e.m_texts[0].c_str(), "&Dokp,800,300;&QAF,7.qaf\r\nresto");
    // Through the check box the stored text is rebuilt from the controls: the audio line
    // first, then the prefix, then the body.
    e.m_texts[0] = "&QAF,7.qaf\r\nresto";
    e.ShowEntry(0);
    e.OnDocumentCheck(true);
    EXPECT_STREQ(e.m_texts[0].c_str(), "&QAF,7.qaf\r\n&Dokp,800,300;resto");
}

TEST(HelpEditor, ShortTextsKeepTheirKeywordsAsBody)
{
    // The editor takes an audio line only from a text of 5 characters or more, and a
    // document prefix only when a character follows its keyword; otherwise the keyword is
    // body text and survives a store.
    struct Case {
        const char* text;
        const char* body;
        bool audio, document;
    };
    const Case cases[] = {
        {"&QAF", "&QAF", false, false},
        {"&Dokp", "&Dokp", false, false},
        {"&QAF,1.qaf\n&dokp", "&dokp", true, false},
        {"&Dokp;", "", false, true},
        {"&qaf\nx", "x", true, false},
    };
    for (const Case& c : cases) {
        CContextHelpManager m;
        ContextHelpManagerDialog e(m, 1);
        e.m_ids.Add(1);
        e.m_texts.Add(CString(c.text));
        e.Init();
        EXPECT_STREQ(e.m_ctl.body.c_str(), c.body) << c.text;
        EXPECT_EQ(e.m_ctl.audio, c.audio) << c.text;
        EXPECT_EQ(e.m_ctl.document, c.document) << c.text;
        if (!c.audio && !c.document) {
            e.OnOk();
            EXPECT_STREQ(e.m_texts[0].c_str(), c.text);
        }
    }
}

TEST(HelpEditor, ManualTextRoundTrip)
{
    CContextHelpManager m;
    ContextHelpManagerDialog e(m, 0);
    e.m_ids.Add(0);
    e.m_texts.Add(CString("zero first"));
    e.m_ids.Add(-5);
    e.m_texts.Add(CString("negative"));
    e.m_ids.Add(0);
    e.m_texts.Add(CString("zero last"));
    const CString t = e.BuildManualText();
    EXPECT_EQ(std::string(t.c_str()).substr(0, 17), "&ID_0=zero first\r");
    e.ApplyManualText(t);
    ASSERT_EQ(e.m_ids.GetCount(), 2);
    EXPECT_EQ(e.m_ids[0], 0);
    EXPECT_STREQ(e.m_texts[0].c_str(), "zero first");
    EXPECT_EQ(e.m_ids[1], -5);
    EXPECT_STREQ(e.m_texts[1].c_str(), "negative");
    // Dashes and line breaks typed at the end of an entry go (up to four line breaks).
    e.ApplyManualText(CString("&id_4=quattro--\r\n\r\n&ID_5=cinque\r\n"));
    ASSERT_EQ(e.m_ids.GetCount(), 2);
    EXPECT_STREQ(e.m_texts[0].c_str(), "quattro--");  // four line breaks removed, then stop
    EXPECT_STREQ(e.m_texts[1].c_str(), "cinque");
    e.ApplyManualText(CString("&ID_6=sei-\r\n-"));
    EXPECT_STREQ(e.m_texts[0].c_str(), "sei");
    // The shown entry stays the one at the current index: beyond the new entries, none is
    // shown, and the controls are not given another entry's text.
    e.m_ctl.body = "typed";
    e.m_nCurrent = 1;
    e.ApplyManualText(CString("&ID_9=nove\r\n"));
    EXPECT_EQ(e.m_nCurrent, 1);
    EXPECT_STREQ(e.m_ctl.body.c_str(), "typed");
    e.OnOk();
    EXPECT_STREQ(e.m_texts[0].c_str(), "nove");
    e.ApplyManualText(CString("no entries here"));
    EXPECT_EQ(e.m_ids.GetCount(), 0);
}

TEST(HelpEditor, RtfImportGivesADocumentEntry)
{
    CContextHelpManager m;
    ContextHelpManagerDialog e(m, 3);
    e.m_ids.Add(3);
    e.m_texts.Add(CString("&QAF,3.qaf\r\nold"));
    e.Init();
    ContextHelpManagerDialog::RtfPath() = path("missing.rtf");
    EXPECT_FALSE(e.ImportRtf());
    EXPECT_STREQ(e.m_texts[0].c_str(), "&QAF,3.qaf\r\nold");
    writeBytes("help.rtf", "{\\rtf1 \\plain {\\b Grassetto\\par }}");
    ContextHelpManagerDialog::RtfPath() = path("help.rtf");
    ASSERT_TRUE(e.ImportRtf());
    EXPECT_EQ(std::string(e.m_texts[0].c_str()).rfind("&Dokp,500,500;$s;$b;", 0), 0u) << e.m_texts[0].c_str();
    EXPECT_TRUE(e.m_ctl.document);
    EXPECT_FALSE(e.m_ctl.audio);
    ContextHelpManagerDialog::RtfPath() = CString();
}

} // namespace
