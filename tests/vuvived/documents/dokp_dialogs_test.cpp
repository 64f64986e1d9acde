// The page-settings and print dialogs as windows: run modally through the document's own
// operations, driven from timers inside the modal run (a choice in a list, a typed value,
// a click), each run ended by a bounded time-out so that a fault fails instead of hanging.
#include "../windows_fixture.h"
#include "dokp_fixture.h"
#include "documents/dokpdialogs.h"
#include "documents/dokpview.h"
#include "../messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QComboBox>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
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
    d->SetPageGeometry(g);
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

// A document with some of everything a page holds: an index entry, justified, centred
// and right-aligned paragraphs, tabs, a page field and a rule, a break that needs room, an
// image, a table, a figure, page breaks, and a background picture.
std::unique_ptr<Dokpkvr> fullDocument(const QString& dir)
{
    QImage picture(40, 40, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    EXPECT_TRUE(picture.save(dir + "/blue.bmp"));
    const QByteArray bmp = (dir + "/blue.bmp").toLocal8Bit();
    auto d = fixedDocument();
    d->VoceIndice(1, "Capitolo\n");
    std::string text = "$jg;";
    for (int i = 0; i < 16; ++i)
        text += "parola ";
    text += "fine\n$jc;centrato\n$jd;a destra\n$js;$T300;a\tb\tc\n$!P; pagina\x08\n";
    d->Append(text.c_str());
    for (int b : {4, 2, 1, 0, 12})  // a page break unless 256 units are left
        d->TargetBuffer() += static_cast<char>(b);
    EXPECT_TRUE(d->AddImage(1000, 300, 200, 200, 0, bmp.constData()));
    d->StartTabella(1 | 8, 0, 60, 1, 2, 3, 400, 400, 400);
    for (int i = 0; i < 18; ++i)
        d->Cella("riga %d", i);
    d->EndTabella();
    d->BeginDrawing(0x80 | 0x100 | 0x200 | 1, 150, 1000, 600, 1.f, 2, 0);
    d->DrawLine(0, 0, 1, 1);
    d->DrawCircle(0.5f, 0.5f, 0.2f);
    d->DrawText(0, 0, "figura");
    d->EndDrawing();
    d->Append("\fultima pagina\f");
    EXPECT_TRUE(d->SetBackground(CString(bmp.constData())));
    return d;
}

// Sizes and margins that leave no text area, or no page at all, typed in the dialog: OK
// applies them and ends the dialog, without a message. The document then has that page:
// it is laid out, drawn (with its guides, and with its background), shown and moved about
// in the document window, printed to PDF, exported as RTF, and saved and loaded back,
// every one of them ending. A length beyond 10 m reads as no number.
TEST_F(DokpDialogs, OkAppliesAPageThatLeavesNoTextAreaAndTheDocumentGoesOnWithIt)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> typed;  // edit id, text
        int width, height;                               // the page after OK, 0.1 mm
        long long textWidth, bodyHeight;                 // text right - left, body bottom - top
    };
    // The document's page before: 2100 x 2970, margins 100, 100, 200, 200, gutter 50; the
    // height it shows, 29.7 cm, reads back as 2969.
    const Case cases[] = {
        {"margins past the width", {{203, "15"}, {204, "10"}}, 2100, 2969, -450, 2569},
        {"margins past the height", {{205, "20"}, {206, "15"}}, 2100, 2969, 1850, -531},
        {"width 0", {{201, "0"}}, 0, 2969, -250, 2569},
        {"height 0", {{202, "0"}}, 2100, 0, 1850, -400},
        {"width and height 0", {{201, "0"}, {202, "0"}}, 0, 0, -250, -400},
        {"negative width and height", {{201, "-21"}, {202, "-29.7"}}, -2100, -2969, -2350, -3369},
        {"gutter past the width", {{207, "25"}}, 2100, 2969, -600, 2569},
        {"a text area of no width", {{203, "10"}, {204, "10.5"}}, 2100, 2969, 0, 2569},
        {"a page of 10 m", {{201, "1000"}, {202, "1000"}}, 100000, 100000, 100000 - 250, 100000 - 400},
        {"a sheet 0.01 cm wide under margins of 10 m", {{201, "0.01"}, {203, "1000"}, {204, "1000"}}, 1, 2969,
         1 - 100000 - 100050, 2569},
        {"margins of -10 m and a gutter of 10 m on a page of 10 m",
         {{201, "1000"}, {202, "1000"}, {203, "-1000"}, {204, "-1000"}, {205, "-1000"}, {206, "-1000"}, {207, "1000"}},
         100000, 100000, 200000, 300000},
        {"a width beyond 10 m", {{201, "1000.01"}}, 0, 2969, -250, 2569},
    };
    const QString dir = qEnvironmentVariable("TARVISK_HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageCapture messages;
        auto d = fullDocument(dir);
        d->EnsurePaginated();
        whenShown("Impostazione Pagina", [&](HWND h) {
            for (const auto& [id, text] : c.typed)
                qtControl<QLineEdit>(h, id)->setText(text);
            qtControl<QCheckBox>(h, 120)->setChecked(true);  // mirrored margins
            click(h, IDOK);
        });
        ASSERT_TRUE(d->EditPageSettings(nullptr, true));  // ended by OK
        EXPECT_EQ(messages.texts(), std::vector<std::string>{});
        const pagegeometry& g = d->GetPage();
        EXPECT_EQ(g.nWidth, c.width);
        EXPECT_EQ(g.nHeight, c.height);
        EXPECT_EQ(static_cast<long long>(g.nTextRight) - g.nTextLeft, c.textWidth);
        EXPECT_EQ(static_cast<long long>(g.nBodyBottom) - g.nBodyTop, c.bodyHeight);
        EXPECT_EQ(d->m_bMirrorMargins, 1);

        // Laid out again, and every page and index page drawn.
        ASSERT_TRUE(d->Repaginate());
        const int pages = d->GetPages();
        ASSERT_GE(pages, 1);
        for (int page = 1; page <= pages; ++page) {
            FixedMetricCanvas dc;
            EXPECT_TRUE(d->DrawPage(dc, page)) << page;
        }
        FixedMetricCanvas index;
        EXPECT_TRUE(d->DrawIndexPage(index, 1));
        // On a picture, with the guides and with the background.
        for (const unsigned char guides : {1, 0}) {
            d->m_bShowGuides = guides;
            QImage picture(400, 560, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            DokpPainterCanvas canvas(&painter, 0.2);
            for (int page = 1; page <= std::min(pages, 3); ++page)
                EXPECT_TRUE(d->DrawPage(canvas, page)) << page;
        }

        // In the document window: shown, paged, scrolled, zoomed and fitted.
        {
            DokpWinkvr win;
            win.SetPosSize(0, 0, 600, 500);
            ASSERT_EQ(win.Create(), 1);
            ASSERT_TRUE(win.SetDocument(d.get()));
            const HWND v = win.m_view.GetHWND();
            for (const unsigned key : {VK_END, VK_HOME, VK_NEXT, VK_PRIOR, VK_DOWN, VK_RIGHT, VK_UP, VK_LEFT}) {
                kvr::sendMessage(v, WM_KEYDOWN, key, 0);
#ifndef DOKP_NO_PAINTING_OR_CHILDREN
                kvr::WinWidget::from(v)->grab();
#endif
            }
            for (const char zoom : {'+', '-'})
                kvr::sendMessage(v, WM_CHAR, static_cast<WPARAM>(zoom), 0);
            win.m_view.FitWidth();
            win.m_view.FitPage();
            d->m_bShowGuides = 1;
#ifndef DOKP_NO_PAINTING_OR_CHILDREN
            kvr::WinWidget::from(v)->grab();
#endif
            d->m_bShowGuides = 0;
            win.UpdateStatus();
            EXPECT_EQ(std::string(win.GetStatusText().c_str()).rfind("Pagina ", 0), 0u) << win.GetStatusText().c_str();
        }

        // Printed to PDF, every page, with the guides.
        d->m_bShowGuides = 1;
        const QString pdf = QDir(dir).filePath("pagina.pdf");
        QFile::remove(pdf);
        d->SetPrintOutputFile(CString(pdf.toLocal8Bit().constData()));
        DokpPrintJob job;
        EXPECT_TRUE(d->Print(job));
        QFile printed(pdf);
        ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
        EXPECT_TRUE(printed.read(5) == "%PDF-");
#ifndef DOKP_NO_PAINTING_OR_CHILDREN
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QString("Pages:\\s+%1\\b").arg(pages))));
#endif
        d->m_bShowGuides = 0;

        // Exported as RTF.
        EXPECT_TRUE(d->ExportRtfFile(CString((dir + "/pagina.rtf").toLocal8Bit().constData())));
        EXPECT_EQ(messages.texts(), std::vector<std::string>{});

        // Saved and loaded back with its page.
        const CString file((dir + "/pagina.dkp").toLocal8Bit().constData());
        ASSERT_TRUE(d->SaveFile(file));
        auto back = fixedDocument();
        ASSERT_TRUE(back->LoadFile(file));
        EXPECT_TRUE(back->GetPage() == g);
        EXPECT_EQ(back->GetPages(), pages);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{});
    }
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
#ifdef DOKP_NO_PAINTING_OR_CHILDREN
    GTEST_SKIP() << "the PDF is read with pdfinfo in the builds without ThreadSanitizer";
#else
    // "Proprietà" sets the selected printer up (the system's page set-up stands behind it;
    // here A5 landscape is chosen there, or the choice is cancelled); the job printed from
    // the dialog's OK comes out on the paper chosen for the printer it goes to, otherwise
    // on the document's page (A4 portrait).
    struct Case {
        const char* what;
        bool confirmed;
        int printerAfter;  // the printer chosen after the properties were set
        const char* pageSize;  // as pdfinfo gives it, in points
    };
    const Case cases[] = {
        {"A5 landscape confirmed", true, 0, "595 x 420 pts"},
        {"cancelled", false, 0, "595 x 842 pts"},
        {"set for another printer", true, 1, "595 x 842 pts"},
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
        QProcess p;
        p.start("pdfinfo", {pdf});
        ASSERT_TRUE(p.waitForFinished(10000));
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+ x [0-9.]+ pts)").match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        EXPECT_EQ(size.captured(1).toStdString(), c.pageSize);
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
    }
#endif
}

} // namespace
