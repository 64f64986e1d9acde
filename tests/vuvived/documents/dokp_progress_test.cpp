// The document engine's long runs under the window layer's progress dialog: pagination
// reached through Repaginate and the RTF import, and the RTF export, show the dialog with
// their titles while the document asks for progress (m_bShowProgress), without a progress
// of their own given to the document.
#include "../messages.h"
#include "../windows_fixture.h"
#include "dokp_fixture.h"
#include "documents/rtffilekvr.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records the titles the library's dialogs take while it lives.
class DialogTitles : public QObject {
public:
    DialogTitles() { qApp->installEventFilter(this); }
    ~DialogTitles() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::WindowTitleChange) {
            auto* w = dynamic_cast<kvr::WinWidget*>(o);
            if (w && w->route == kvr::Route::Dialog && !w->windowTitle().isEmpty())
                titles.push_back(w->windowTitle().toStdString());
        }
        return false;
    }
    bool seen(const std::string& title) const
    {
        for (const std::string& t : titles)
            if (t == title)
                return true;
        return false;
    }
    std::vector<std::string> titles;
};

class DokpProgressDialog : public WindowsTest {
protected:
    NoPaintingUnderTsan noPainting;
    static std::unique_ptr<Dokpkvr> pages(int n, bool progress)
    {
        auto d = fixedDocument();
        for (int i = 1; i < n; ++i)
            d->AppendRaw("pagina\x0c");
        d->AppendRaw("fine");
        d->m_bShowProgress = progress ? 1 : 0;
        return d;
    }
    static std::string home(const char* name)
    {
        return QDir(qEnvironmentVariable("TARVISK_HOME")).filePath(name).toStdString();
    }
};

constexpr const char* PaginationTitle = "Reimpaginazione e creazione indice in corso...";

TEST_F(DokpProgressDialog, RepaginateShowsItWhenTheDocumentAsks)
{
    DialogTitles seen;
    auto d = pages(30, true);
    ASSERT_EQ(d->GetProgress(), nullptr);
    ASSERT_TRUE(d->Repaginate());
    EXPECT_EQ(d->GetPages(), 30);
    EXPECT_TRUE(seen.seen(PaginationTitle));
    EXPECT_EQ(d->GetProgress(), nullptr);  // the dialog was the run's own
    EXPECT_EQ(dialogTitled(PaginationTitle), nullptr);  // and is gone

    // A document that does not ask paginates without one.
    DialogTitles quiet;
    auto q = pages(30, false);
    ASSERT_TRUE(q->Repaginate());
    EXPECT_EQ(q->GetPages(), 30);
    EXPECT_TRUE(quiet.titles.empty());
}

TEST_F(DokpProgressDialog, TheRtfImportPaginatesUnderIt)
{
    RTFFilekvr rtf;  // a body of some pages, as a file's body is taken
    std::string body;
    for (int i = 0; i < 400; ++i)
        body += "riga\\par ";
    rtf.m_body = body.c_str();
    DialogTitles seen;
    Dokpkvr d;
    d.SetMeasureDc(std::make_unique<FixedMetricCanvas>());
    ASSERT_EQ(d.m_bShowProgress, 1);  // a new document asks
    ASSERT_TRUE(d.ImportRtf(rtf));
    EXPECT_GE(d.GetPages(), 2);
    EXPECT_TRUE(seen.seen(PaginationTitle));
}

TEST_F(DokpProgressDialog, TheRtfExportShowsIt)
{
    auto d = pages(5, true);
    DialogTitles seen;
    const std::string file = home("esportato.rtf");
    ASSERT_TRUE(d->ExportRtfFile(CString(file.c_str())));
    EXPECT_TRUE(seen.seen("Esportazione in corso, Attendere..."));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(file)));

    // A document that paginates without a dialog still shows the export's.
    DialogTitles quiet;
    auto q = pages(5, false);
    ASSERT_TRUE(q->ExportRtfFile(CString(home("quieto.rtf").c_str())));
    EXPECT_TRUE(quiet.seen("Esportazione in corso, Attendere..."));
}

TEST_F(DokpProgressDialog, APrintJobShowsItAndOnePageDoesNot)
{
    constexpr const char* PrintTitle = "Invio dati al Driver di Stampa in corso...";
    auto d = pages(3, false);
    d->SetPrintOutputFile(CString(home("stampa.pdf").c_str()));
    DialogTitles job;
    DokpPrintJob all;
    ASSERT_TRUE(d->Print(all));
    EXPECT_TRUE(job.seen(PrintTitle));
    DialogTitles one;
    ASSERT_TRUE(d->PrintPage(2, false));
    EXPECT_FALSE(one.seen(PrintTitle));
    // A request that selects no page is a print job all the same: it shows the dialog,
    // which is gone when it is done, and prints nothing.
    QFile::remove(QString::fromStdString(home("stampa.pdf")));
    DialogTitles none;
    DokpPrintJob beyond;
    beyond.flags = 0x10 | 3;
    beyond.range = "12";
    ASSERT_TRUE(d->Print(beyond));
    EXPECT_TRUE(none.seen(PrintTitle));
    EXPECT_EQ(dialogTitled(PrintTitle), nullptr);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(home("stampa.pdf"))));
}

TEST_F(DokpProgressDialog, WithoutAStartedKernelNoDialogIsTried)
{
    kvr::kernel().Reset();
    MessageCapture messages;
    DialogTitles seen;
    auto d = pages(10, true);
    ASSERT_TRUE(d->Repaginate());
    EXPECT_EQ(d->GetPages(), 10);
    EXPECT_TRUE(seen.titles.empty());
    EXPECT_TRUE(messages.texts().empty());  // no box about a kernel not started
}

} // namespace
