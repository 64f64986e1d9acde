// The page-settings and print dialogs as windows: run modally through the document's own
// operations, driven from timers inside the modal run (a choice in a list, a typed value,
// a click), each run ended by a bounded time-out so that a fault fails instead of hanging.
#include "../windows_fixture.h"
#include "dokp_fixture.h"
#include "documents/dokpdialogs.h"
#include "../messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>


namespace {

class DokpDialogs : public WindowsTest {
protected:
    NoPaintingUnderTsan noPainting;
    class CountingProgress : public DokpProgress {
    public:
        void Open(const char*) override { ++opened; }
        bool SetProgress(int, int) override { return true; }
        void Close() override {}
        int opened = 0;
    };
};

TEST_F(DokpDialogs, PaperFormatThenOkSetsTheSizeAndRepaginates)
{
    auto d = fixedDocument();
    d->m_bShowProgress = 1;
    CountingProgress progress;
    d->SetProgress(&progress);
    bool disabled = false;
    int rightAligned = 0;
    std::string width, height;
    whenShown("Impostazione Pagina", [&](HWND h) {
        choose(h, 210, 1);  // "A4 Verticale (21 x 29.7 cm)"
        width = qtControl<QLineEdit>(h, 201)->text().toStdString();
        height = qtControl<QLineEdit>(h, 202)->text().toStdString();
        disabled = !kvr::isEnabled(kvr::getDlgItem(h, 201)) && !kvr::isEnabled(kvr::getDlgItem(h, 202));
        for (int id = 201; id <= 209; ++id)  // the lengths right-aligned
            rightAligned += (qtControl<QLineEdit>(h, id)->alignment() & Qt::AlignRight) ? 1 : 0;
        click(h, IDOK);
    });
    ASSERT_TRUE(d->EditPageSettings(nullptr, true));
    EXPECT_EQ(width, "21.0");
    EXPECT_EQ(height, "29.7");
    EXPECT_TRUE(disabled);
    EXPECT_EQ(rightAligned, 9);
    EXPECT_EQ(d->GetPage().nWidth, 2100);
    EXPECT_EQ(d->GetPage().nHeight, 2969);
    EXPECT_EQ(progress.opened, 1);  // paginated again

    // Opened again, the dialog shows the height as stored.
    whenShown("Impostazione Pagina", [&](HWND h) {
        height = qtControl<QLineEdit>(h, 202)->text().toStdString();
        click(h, IDCANCEL);
    });
    EXPECT_FALSE(d->EditPageSettings(nullptr, true));
    EXPECT_EQ(height, "29.69");
    EXPECT_EQ(progress.opened, 1);
}

TEST_F(DokpDialogs, AHeaderChangeOnlyIsNoLayoutChange)
{
    auto d = fixedDocument();
    // A page whose lengths read back unchanged from centimetres (29.7 cm reads as 2969).
    pagegeometry g = d->GetPage();
    g.nHeight = 2969;
    g.Update();
    ASSERT_TRUE(d->SetPageGeometry(g));
    d->m_bShowProgress = 1;
    CountingProgress progress;
    d->SetProgress(&progress);
    DokpEditPageSettingsDlgkvr dialog(*d);
    int previewHeader = -1;
    bool mirror = false;
    whenShown("Impostazione Pagina", [&](HWND h) {
        qtControl<QLineEdit>(h, 208)->setText("1.5");  // typed: the preview follows
        previewHeader = dialog.m_preview.header;
        qtControl<QCheckBox>(h, 120)->setChecked(true);
        click(h, IDOK);
    });
    EXPECT_EQ(dialog.ModalRun(nullptr), 1);
    EXPECT_EQ(previewHeader, 150);
    EXPECT_EQ(dialog.m_bChanged, 0);
    EXPECT_EQ(d->m_nHeaderHeight, 150);
    mirror = d->m_bMirrorMargins != 0;
    EXPECT_TRUE(mirror);
    EXPECT_EQ(progress.opened, 0);

    // The same through the document's operation: confirmed, not paginated again.
    whenShown("Impostazione Pagina", [&](HWND h) {
        qtControl<QLineEdit>(h, 209)->setText("2");
        click(h, IDOK);
    });
    EXPECT_TRUE(d->EditPageSettings(nullptr, true));
    EXPECT_EQ(d->m_nFooterHeight, 200);
    EXPECT_EQ(progress.opened, 0);
}

TEST_F(DokpDialogs, MarginsThatLeaveNoTextAreaAreRefusedAndTheDialogStaysOpen)
{
    // 15 cm left and 10 cm right on a page 21 cm wide: OK says why it takes nothing, and
    // the dialog stays with the values as typed until they are mended.
    MessageCapture capture;
    auto d = fixedDocument();
    const pagegeometry before = d->GetPage();
    std::vector<std::string> messages;
    std::string leftAfterRefusal;
    bool openAfterRefusal = false;
    whenShown("Impostazione Pagina", [&](HWND h) {
        qtControl<QLineEdit>(h, 203)->setText("15");
        qtControl<QLineEdit>(h, 204)->setText("10");
        qtControl<QLineEdit>(h, 208)->setText("3");
        click(h, IDOK);
        messages = capture.texts();
        openAfterRefusal = kvr::isWindow(h) && kvr::isVisible(h);
        leftAfterRefusal = qtControl<QLineEdit>(h, 203)->text().toStdString();
        EXPECT_TRUE(d->GetPage() == before);
        EXPECT_EQ(d->m_nHeaderHeight, 80);
        qtControl<QLineEdit>(h, 203)->setText("1");
        click(h, IDOK);
    });
    EXPECT_TRUE(d->EditPageSettings(nullptr, true));
    EXPECT_EQ(messages, std::vector<std::string>{DokpEditPageSettingsDlgkvr::NoTextArea});
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(leftAfterRefusal, "15");
    EXPECT_EQ(d->GetPage().nLeftMargin, 100);
    EXPECT_EQ(d->GetPage().nRightMargin, 1000);
    EXPECT_EQ(d->m_nHeaderHeight, 300);
    EXPECT_EQ(capture.texts().size(), 1u);
}

TEST_F(DokpDialogs, LogoKindAppliesAtOnceAndThePreviewIsPainted)
{
    auto d = fixedDocument();
    QImage preview;
    whenShown("Impostazione Pagina", [&](HWND h) {
        choose(h, 122, 2);  // "Stilizzato B/N"
#ifndef DOKP_NO_PAINTING_OR_CHILDREN
        for (QObject* o : kvr::WinWidget::from(h)->children())
            if (auto* w = dynamic_cast<kvr::WinWidget*>(o); w && !w->inner && w->route == kvr::Route::Window)
                preview = w->grab().toImage();
#endif
        click(h, IDCANCEL);
    });
    EXPECT_FALSE(d->EditPageSettings(nullptr, true));
    EXPECT_EQ(d->m_nLogoKind, 3);
#ifndef DOKP_NO_PAINTING_OR_CHILDREN
    ASSERT_FALSE(preview.isNull());
    // The type area in the middle of the sheet, the grey around it.
    EXPECT_EQ(preview.pixelColor(preview.width() / 2, preview.height() / 2), QColor(200, 200, 220));
    EXPECT_EQ(preview.pixelColor(preview.width() - 3, preview.height() / 2), QColor(100, 100, 100));
#endif
}

TEST_F(DokpDialogs, LogoListShowsTheDocumentsKindOrNone)
{
    // The list shows item kind - 1; a kind outside 1 to 3 (drawn black-and-white) shows
    // no item rather than the colour logos.
    const struct {
        int kind, shown;
    } cases[] = {{1, 0}, {3, 2}, {0, -1}, {5, -1}};
    for (const auto& c : cases) {
        auto d = fixedDocument();
        d->SetLogoKind(c.kind);
        int shown = -2;
        whenShown("Impostazione Pagina", [&](HWND h) {
            shown = qtControl<QComboBox>(h, 122)->currentIndex();
            click(h, IDCANCEL);
        });
        EXPECT_FALSE(d->EditPageSettings(nullptr, true));
        EXPECT_EQ(shown, c.shown) << "kind " << c.kind;
        EXPECT_EQ(d->m_nLogoKind, c.kind);
    }
}

TEST_F(DokpDialogs, PrintDialogValuesAndPropertiesButton)
{
    DokpStampaDocDialog dialog;
    dialog.printerSource = [] { return std::vector<std::string>{"Laser", "Ink"}; };
    std::vector<std::string> shown;
    dialog.propertiesShower = [&shown](const std::string& p, QPrinter&, CWin&) {
        shown.push_back(p);
        return false;
    };
    whenShown("Stampa Documento", [&](HWND h) {
        EXPECT_TRUE(qtControl<QRadioButton>(h, 201)->isChecked());
        EXPECT_TRUE(qtControl<QCheckBox>(h, 206)->isChecked());
        EXPECT_EQ(qtControl<QLineEdit>(h, 205)->text(), "1");
        click(h, 11);
        choose(h, 210, 1);
        click(h, 11);
        choose(h, 209, 1);  // "Pagine dispari"
        click(h, 203);      // "P&agine": the other radio buttons of the group go off
        qtControl<QLineEdit>(h, 204)->setText("1-3");
        qtControl<QLineEdit>(h, 205)->setText("2");
        click(h, 208);
        click(h, IDOK);
    });
    EXPECT_EQ(dialog.ModalRun(nullptr), 1);
    EXPECT_EQ(shown, (std::vector<std::string>{"Laser", "Ink"}));
    EXPECT_EQ(dialog.m_bOdd, 1);
    EXPECT_EQ(dialog.m_bEven, 0);
    EXPECT_EQ(dialog.m_bAll, 0);
    EXPECT_EQ(dialog.m_bRange, 1);
    EXPECT_EQ(dialog.m_bIndex, 1);
    EXPECT_EQ(dialog.m_nCopies, 2);
    EXPECT_STREQ(dialog.m_range.c_str(), "1-3");
    EXPECT_STREQ(dialog.m_printerName, "Ink");
    // The printer list in the dialog's order, into a list emptied first.
    CArray<CString> list;
    list.Add(CString("stale"));
    dialog.ListPrinters(list);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_STREQ(list[0].c_str(), "Laser");
    EXPECT_STREQ(list[1].c_str(), "Ink");
    // Printers whose names cannot be gathered for want of memory: the library's allocation
    // failure, not the toolkit's exception.
    DokpStampaDocDialog full;
    full.printerSource = []() -> std::vector<std::string> { throw std::bad_alloc(); };
    try {
        full.ListPrinters(list);
        ADD_FAILURE() << "no allocation failure";
    } catch (int code) {
        EXPECT_EQ(code, kvr::AllocationFailure);
    }

    // Without printers the button does nothing and the printer is the default one.
    DokpStampaDocDialog none;
    none.printerSource = [] { return std::vector<std::string>{}; };
    none.propertiesShower = [&shown](const std::string& p, QPrinter&, CWin&) {
        shown.push_back(p);
        return true;
    };
    whenShown("Stampa Documento", [&](HWND h) {
        click(h, 11);
        click(h, IDOK);
    });
    EXPECT_EQ(none.ModalRun(nullptr), 1);
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(none.m_printerName, nullptr);
    EXPECT_EQ(none.m_bOdd + none.m_bEven, 2);
}

TEST_F(DokpDialogs, PrintDialogPrintsTheOddPages)
{
#ifdef DOKP_NO_PAINTING_OR_CHILDREN
    GTEST_SKIP() << "the PDF is read with pdfinfo in the builds without ThreadSanitizer";
#else
    auto d = fixedDocument();
    for (int i = 1; i <= 5; ++i)
        d->Printf("pagina %d\x0c", i);
    const QString pdf = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("dispari.pdf");
    d->SetPrintOutputFile(CString(pdf.toLocal8Bit().constData()));
    whenShown("Stampa Documento", [&](HWND h) {
        choose(h, 209, 1);  // "Pagine dispari"
        click(h, IDOK);
    });
    ASSERT_TRUE(d->PrintDialog(nullptr));
    QProcess p;
    p.start("pdfinfo", {pdf});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+3\\b"))) << info.toStdString();

    // Cancelled: nothing printed, false.
    QFile::remove(pdf);
    whenShown("Stampa Documento", [&](HWND h) { click(h, IDCANCEL); });
    EXPECT_FALSE(d->PrintDialog(nullptr));
    EXPECT_FALSE(QFile::exists(pdf));
#endif
}

TEST_F(DokpDialogs, ThePrintersPropertiesReachThePrint)
{
    // "Proprietà" sets the selected printer up (the system's page set-up stands behind it;
    // here A5 landscape is chosen there, or the choice is cancelled); the job printed from
    // the dialog's OK comes out on the paper chosen for the printer it goes to, otherwise
    // on the document's page (A4 portrait).
    struct Case {
        const char* what;
        bool confirmed;
        int printerAfter;  // the printer chosen after the properties were set
        const char* mediaBox;
    };
    const Case cases[] = {
        {"A5 landscape confirmed", true, 0, "0 0 595.000000 420.000000"},
        {"cancelled", false, 0, "0 0 595.000000 842.000000"},
        {"set for another printer", true, 1, "0 0 595.000000 842.000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = fixedDocument();
        d->Printf("pagina 1");
        const QString pdf = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("proprieta.pdf");
        QFile::remove(pdf);
        d->SetPrintOutputFile(CString(pdf.toLocal8Bit().constData()));
        DokpStampaDocDialog dialog;
        dialog.printerSource = [] { return std::vector<std::string>{"Laser", "Ink"}; };
        dialog.propertiesShower = [&c](const std::string&, QPrinter& printer, CWin&) {
            printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF()));
            return c.confirmed;
        };
        whenShown("Stampa Documento", [&](HWND h) {
            click(h, 11);  // "Proprietà" of "Laser"
            choose(h, 210, c.printerAfter);
            click(h, IDOK);
        });
        ASSERT_TRUE(d->PrintDialog(nullptr, dialog));
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch box =
            QRegularExpression("/MediaBox \\[([0-9. ]+)\\]").match(QString::fromLatin1(f.readAll()));
        ASSERT_TRUE(box.hasMatch());
        EXPECT_EQ(box.captured(1).toStdString(), c.mediaBox);
    }
}

} // namespace
