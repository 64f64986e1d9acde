// The file pickers: the filter and start folder they are given, and the file device's
// open and create through them (forced extension, the overwrite question).
#include "framework/hfile.h"
#include "windows/question.h"
#include "windows_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class FileDialogTest : public WindowsTest {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
};

TEST_F(FileDialogTest, PickersGetTheAllFilesEntryAndTheModuleFolder)
{
    kvr::QuestionScript script;
    script.choosePath("/x/y.cfp");
    script.cancelPicker();
    EXPECT_STREQ(OpenFileDialog(nullptr, "Configurazioni|*.cfp|", "Apri", nullptr).c_str(), "/x/y.cfp");
    EXPECT_STREQ(SaveFileDialog(nullptr, "", "Salva", "/start/").c_str(), "");
    const auto picked = script.pickers();
    ASSERT_EQ(picked.size(), 2u);
    EXPECT_EQ(picked[0].filter, "Configurazioni|*.cfp|Tutti i file (*.*)|*.*|");
    EXPECT_FALSE(picked[0].save);
    EXPECT_EQ(picked[0].dir, GetModuleDir().c_str());
    EXPECT_EQ(picked[0].dir, QDir::currentPath().toStdString() + "/");  // the kernel's folder
    EXPECT_TRUE(picked[1].save);
    EXPECT_EQ(picked[1].dir, "/start/");
}

TEST_F(FileDialogTest, OpenWithDialogOpensOrCreatesTheChosenFile)
{
    kvr::QuestionScript script;
    script.choosePath(path("nuovo.clr"));
    script.cancelPicker();
    ChFile file;
    EXPECT_EQ(file.OpenWithDialog(nullptr, "Colori", "clr", "Apri", nullptr), 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("nuovo.clr"))));
    EXPECT_STREQ(file.GetPath().c_str(), path("nuovo.clr").c_str());
    EXPECT_EQ(script.pickers()[0].filter, "Colori|*.clr|Tutti i file (*.*)|*.*|");
    file.Close();
    EXPECT_EQ(file.OpenWithDialog(nullptr, "Colori", "clr", "Apri", nullptr), 0);  // cancelled
}

TEST_F(FileDialogTest, CreateWithDialogForcesTheExtensionAndAsksBeforeOverwriting)
{
    {
        QFile existing(QString::fromStdString(path("dati.gfi")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    kvr::QuestionScript script;
    script.choosePath(path("dati.txt"));
    script.answer(IDNO);
    script.choosePath(path("dati"));
    script.answer(IDYES);
    script.choosePath(path("altro.txt"));
    ChFile file;
    EXPECT_EQ(file.CreateWithDialog(nullptr, "Grafici", "gfi", "Salva", nullptr), 0);  // refused
    EXPECT_EQ(QFile(QString::fromStdString(path("dati.gfi"))).size(), 3);
    EXPECT_EQ(file.CreateWithDialog(nullptr, "Grafici", "gfi", "Salva", nullptr), 1);
    EXPECT_EQ(QFile(QString::fromStdString(path("dati.gfi"))).size(), 0);  // truncated
    EXPECT_STREQ(file.GetPath().c_str(), path("dati.gfi").c_str());
    file.Close();
    EXPECT_EQ(file.CreateWithDialog(nullptr, "Grafici", "gfi", "Salva", nullptr), 1);  // no question
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("altro.gfi"))));
    const auto asked = script.questions();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].caption, "Nome file già presente!");
    EXPECT_EQ(asked[0].text, "Sovrascrivere il file:\r\n\r\n[dati.gfi]\r\n\r\nattualmente presente ?");
    EXPECT_EQ(asked[0].type, MB_ICONWARNING | MB_YESNO);
}

} // namespace
