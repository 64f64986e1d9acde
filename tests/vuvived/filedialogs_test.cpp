// The file pickers: the filter and start folder they are given, and the file device's
// open and create through them (forced extension, the overwrite question).
#include "framework/hfile.h"
#include "windows/question.h"
#include "windows_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <string>
#include <utility>

namespace {

class FileDialogTest : public WindowsTest {
protected:
    QTemporaryDir dir;
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }

    // What the Qt picker was shown with, when no host hook or script answers for it.
    struct Shown {
        bool seen = false;
        bool stuck = false;  // a window stayed up after the name was confirmed
        QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
        QFileDialog::FileMode mode = QFileDialog::ExistingFile;
        bool confirmsOverwrite = true;
        QString filter;
    };
    // The user types the name into the picker about to be shown and confirms it, as soon as
    // the picker is shown. A window that stays up after that (the picker refusing the name,
    // a question of its own shown while it confirms) is noted and closed, so that the test
    // fails rather than waits. Once its picker has ended, it looks at no other window: the
    // next picker of the test is another user's typing.
    class Typist : public QObject {
    public:
        Typist(std::string name, Shown& shown) : QObject(scope()), name(std::move(name)), shown(shown)
        {
            qApp->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() != QEvent::Show)
                return false;
            auto* window = qobject_cast<QDialog*>(watched);
            if (!window || !window->isWindow())
                return false;
            if (!picker) {
                picker = qobject_cast<QFileDialog*>(window);
                if (picker)
                    type();
                return false;
            }
            if (window != picker) {
                shown.stuck = true;
                QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
            }
            return false;
        }

    private:
        void type()
        {
            shown.seen = true;
            shown.accept = picker->acceptMode();
            shown.mode = picker->fileMode();
            shown.confirmsOverwrite = !picker->testOption(QFileDialog::DontConfirmOverwrite);
            shown.filter = picker->selectedNameFilter();
            connect(picker, &QDialog::finished, this, [this] {
                qApp->removeEventFilter(this);
                deleteLater();
            });
            picker->selectFile(QString::fromStdString(name));
            QDialog* confirmed = picker;  // the picker's own accept, reached through its public base
            Shown& noted = shown;
            QMetaObject::invokeMethod(
                confirmed,
                [confirmed, &noted] {
                    confirmed->accept();
                    if (confirmed->isVisible()) {  // the name was refused
                        noted.stuck = true;
                        confirmed->reject();
                    }
                },
                Qt::QueuedConnection);
        }
        const std::string name;
        Shown& shown;
        QFileDialog* picker = nullptr;
    };
    static void typeName(const std::string& name, Shown& shown) { new Typist(name, shown); }
    static int questionsAsked;
    static int answerYes(const char*, const char*, unsigned)
    {
        ++questionsAsked;
        return IDYES;
    }
};

int FileDialogTest::questionsAsked = 0;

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

TEST_F(FileDialogTest, QtPickersTakeANewNameAndLeaveTheOverwriteQuestionToTheLibrary)
{
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // Qt's file dialog gathers the folder's file information on a thread of its own, synchronised
    // by Qt's own locks, which the thread sanitizer cannot see in the uninstrumented Qt library:
    // it reports races inside Qt. The dialogs run in the other builds.
    GTEST_SKIP() << "Qt's file dialog thread under the thread sanitizer";
#endif
#endif
    // Open: a name typed for a file that is not there is taken, and the file created.
    Shown shown;
    typeName(path("nuovo.cfp"), shown);
    ChFile file;
    EXPECT_EQ(file.OpenWithDialog(nullptr, "Porta", "cfp", "Apri", dir.path().toUtf8().constData()), 1);
    ASSERT_TRUE(shown.seen);
    EXPECT_FALSE(shown.stuck);
    EXPECT_EQ(shown.accept, QFileDialog::AcceptOpen);
    EXPECT_EQ(shown.mode, QFileDialog::AnyFile);
    EXPECT_EQ(shown.filter, "Porta (*.cfp)");  // the first entry, before "Tutti i file"
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("nuovo.cfp"))));
    file.Close();

    // Save over an existing file: the picker asks nothing; the library's one question does.
    {
        QFile existing(QString::fromStdString(path("dati.gfi")));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.write("old");
    }
    const kvr::QuestionHook before = kvr::setQuestionHook(&answerYes);
    questionsAsked = 0;
    Shown saved;
    typeName(path("dati.gfi"), saved);
    EXPECT_EQ(file.CreateWithDialog(nullptr, "Grafici", "gfi", "Salva", dir.path().toUtf8().constData()), 1);
    kvr::setQuestionHook(before);
    ASSERT_TRUE(saved.seen);
    EXPECT_FALSE(saved.stuck);
    EXPECT_EQ(saved.accept, QFileDialog::AcceptSave);
    EXPECT_FALSE(saved.confirmsOverwrite);
    EXPECT_EQ(questionsAsked, 1);
    EXPECT_EQ(QFile(QString::fromStdString(path("dati.gfi"))).size(), 0);
}

} // namespace
