// The document window's page view and the page-settings and print dialogs, driven as
// plain logic: navigation, scroll bar, typed page numbers, zoom, dragging; centimetre
// conversions, formats, the logo kind, the changed flag; print values.
#include "dokp_fixture.h"
#include "documents/dokpdialogs.h"
#include "documents/dokpview.h"
#include "windows/kernel.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::unique_ptr<Dokpkvr> pages(int n)
{
    auto d = fixedDocument();
    for (int i = 1; i < n; ++i)
        d->AppendRaw("p\x0c");
    d->AppendRaw("p");
    d->EnsurePaginated();
    EXPECT_EQ(d->GetPages(), n);
    return d;
}

struct View {
    explicit View(Dokpkvr& d) : before(kvr::beepCount())
    {
        v.SetClientSize(800, 600);
        v.SetDocument(&d);
    }
    // The beeps the library gave since the view was made.
    int beeps() const { return kvr::beepCount() - before; }
    const int before;
    InternalDokpWin v;
};

TEST(DokpView, ScrollBarAndThumb)
{
    auto d = pages(250);
    View w(*d);
    auto bar = w.v.GetScrollBar();
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 249);
    w.v.OnVScroll(InternalDokpWin::ThumbTrack, 17);
    EXPECT_EQ(w.v.CurrentPage(), 18);
    EXPECT_EQ(w.v.GetScrollBar().pos, 17);
    auto small = pages(3);
    View s(*small);
    EXPECT_EQ(s.v.GetScrollBar().max, 200);
    s.v.OnVScroll(InternalDokpWin::ThumbPosition, 150);
    EXPECT_EQ(s.v.CurrentPage(), 2);
    EXPECT_EQ(s.v.GetScrollBar().pos, 100);
}

TEST(DokpView, TypedPageNumber)
{
    auto d = pages(20);
    View w(*d);
    std::string shown;
    w.v.typedText = [&](const CString& t) { shown = t.c_str(); };
    w.v.ShowIndex();
    w.v.OnChar('1');
    w.v.OnChar('2');
    EXPECT_EQ(shown, "12");
    w.v.OnKey(InternalDokpWin::KeyReturn, false, false);
    EXPECT_FALSE(w.v.IsShowingIndex());
    EXPECT_EQ(w.v.CurrentPage(), 12);
    for (const char* typed : {"0", "25"}) {
        for (const char* c = typed; *c; ++c)
            w.v.OnChar(*c);
        w.v.OnKey(InternalDokpWin::KeyReturn, false, false);
        EXPECT_EQ(w.v.CurrentPage(), 12) << typed;
        EXPECT_EQ(w.v.TypedNumber().GetLength(), 0);
    }
    w.v.OnChar('7');
    w.v.OnKey(InternalDokpWin::KeyBack, false, false);
    EXPECT_EQ(shown, "");
}

TEST(DokpView, ZoomAndStatus)
{
    auto d = pages(2);
    View w(*d);
    for (int i = 0; i < 3; ++i)
        w.v.OnChar('+');
    EXPECT_EQ(w.v.GetZoomPercent(), 133);
    EXPECT_EQ(std::string(w.v.StatusText().c_str()),
              "Pagina 1/2     Zoom: 133 %  sx 100, dx 100, sup 200, inf 200, intest 80, pie 80");
    w.v.OnChar('-');
    EXPECT_EQ(w.v.GetZoomPercent(), 121);
    w.v.SetZoomPercent(100);
    EXPECT_FALSE(d->IsZoomed());
    w.v.FitWidth();
    EXPECT_EQ(w.v.PageLeft(), 4);
    EXPECT_NEAR(w.v.PageRight(), 800 - 4, 2);
    w.v.FitPage();
    EXPECT_NEAR(w.v.PageBottom(), 600 - 4, 2);
}

TEST(DokpView, EdgesBeepAndPagesTurn)
{
    auto d = pages(3);
    View w(*d);
    // Page 1 with its top visible: back and up beep.
    w.v.OnKey(InternalDokpWin::KeyPrior, false, false);
    w.v.OnKey(InternalDokpWin::KeyUp, false, false);
    EXPECT_EQ(w.beeps(), 2);
    EXPECT_EQ(w.v.CurrentPage(), 1);
    // An A4 page at zoom 1 (1123 pixels) is taller than the client: down scrolls within it
    // by the client height less 50, and stops with the page's bottom at the margin.
    w.v.SetClientSize(800, 400);
    const int top = w.v.PageTop();
    w.v.OnKey(InternalDokpWin::KeyDown, false, false);
    EXPECT_EQ(w.v.CurrentPage(), 1);
    EXPECT_NEAR(w.v.PageTop(), top - 350, 1);
    w.v.OnKey(InternalDokpWin::KeyDown, false, false);
    w.v.OnKey(InternalDokpWin::KeyDown, false, false);
    EXPECT_NEAR(w.v.PageBottom(), 396, 1);
    EXPECT_EQ(w.v.CurrentPage(), 1);
    // Up from the middle moves by the client height less 50, not to the top.
    w.v.OnKey(InternalDokpWin::KeyUp, false, false);
    EXPECT_NEAR(w.v.PageBottom(), 396 + 350, 1);
    w.v.SetClientSize(800, 600);
    w.v.OnKey(InternalDokpWin::KeyEnd, false, false);
    EXPECT_EQ(w.v.CurrentPage(), 3);
    EXPECT_NEAR(w.v.PageBottom(), 596, 1);
    w.v.OnKey(InternalDokpWin::KeyNext, false, false);
    w.v.OnKey(InternalDokpWin::KeyDown, false, false);
    EXPECT_EQ(w.beeps(), 4);
    EXPECT_EQ(w.v.CurrentPage(), 3);
    w.v.OnKey(InternalDokpWin::KeyHome, false, false);
    EXPECT_EQ(w.v.CurrentPage(), 1);
    // The page's left edge already at the margin: left beeps and moves nothing.
    const int left = w.v.PageLeft();
    w.v.OnKey(InternalDokpWin::KeyLeft, false, false);
    EXPECT_EQ(w.beeps(), 5);
    EXPECT_EQ(w.v.PageLeft(), left);
    w.v.OnKey(InternalDokpWin::KeyNext, true, false);  // ten pages, at most the last
    EXPECT_EQ(w.v.CurrentPage(), 3);
}

TEST(DokpView, DragMovesOnlyBeyondTheMargin)
{
    auto d = pages(1);
    View w(*d);
    w.v.OnKey(InternalDokpWin::KeyDown, false, false);  // away from the top
    const int x = d->m_xOrigin, y = d->m_yOrigin;
    w.v.OnButtonDown(100, 100);
    w.v.OnMouseMove(100, 103);
    EXPECT_EQ(d->m_yOrigin, y);
    w.v.OnMouseMove(100, 105);  // 5 pixels from where the button went down
    EXPECT_GT(d->m_yOrigin, y);
    EXPECT_EQ(d->m_xOrigin, x);
    w.v.OnButtonUp(100, 105);
    const int after = d->m_yOrigin;
    w.v.OnMouseMove(100, 200);
    EXPECT_EQ(d->m_yOrigin, after);
}

TEST(DokpPageSettings, Conversions)
{
    EXPECT_EQ(dokp::cmToTenths("29.7"), 2969);
    EXPECT_EQ(dokp::cmToTenths("21.0"), 2100);
    EXPECT_EQ(dokp::cmToTenths("2,5"), 250);
    EXPECT_EQ(dokp::cmToTenths("abc"), 0);
    EXPECT_EQ(dokp::cmToTenths("-1.239"), -123);
    EXPECT_EQ(dokp::cmToTenths("1e300"), 0);
    EXPECT_EQ(dokp::cmToTenths("1000"), 100000);  // 10 m either way, and no more
    EXPECT_EQ(dokp::cmToTenths("-1000"), -100000);
    EXPECT_EQ(dokp::cmToTenths("1000.01"), 0);
    EXPECT_EQ(dokp::cmToTenths("-1000.01"), 0);
    EXPECT_EQ(dokp::cmToTenths((std::string(37, '0') + "21").c_str()), 2100);  // 39 characters
    EXPECT_EQ(dokp::cmToTenths((std::string(38, '0') + "21").c_str()), 200);   // the 40th not read
    EXPECT_EQ(dokp::tenthsToCm(2969), "29.69");
    EXPECT_EQ(dokp::tenthsToCm(2100), "21");
    EXPECT_EQ(dokp::tenthsToCm(123456), "1234.6");
}

TEST(DokpPageSettings, FormatOkAndChangedFlag)
{
    auto d = fixedDocument();
    DokpEditPageSettingsDlgkvr dlg(*d);
    dlg.m_preview.cx = dlg.m_preview.cy = 200;
    dlg.FillControls();
    EXPECT_STREQ(dlg.Edit(201).c_str(), "21");
    dlg.OnSelChange(210, 1);
    EXPECT_FALSE(dlg.m_bSizeEnabled);
    EXPECT_STREQ(dlg.Edit(202).c_str(), "29.7");
    EXPECT_EQ(dlg.m_preview.height, 2969);
    dlg.OnOk();
    EXPECT_EQ(d->GetPage().nWidth, 2100);
    EXPECT_EQ(d->GetPage().nHeight, 2969);
    EXPECT_EQ(d->GetPage().nBodyBottom, 2969 - 200);
    EXPECT_EQ(dlg.m_bChanged, 1);
    DokpEditPageSettingsDlgkvr again(*d);
    again.FillControls();
    EXPECT_STREQ(again.Edit(202).c_str(), "29.69");
    again.OnSelChange(210, 2);
    again.OnSelChange(210, 0);
    EXPECT_TRUE(again.m_bSizeEnabled);
    EXPECT_STREQ(again.Edit(201).c_str(), "29.7");  // the texts stay

    DokpEditPageSettingsDlgkvr header(*d);
    header.FillControls();
    header.Edit(208) = "1.5";
    header.OnEditChange(208);
    EXPECT_EQ(header.m_preview.header, 150);
    header.OnOk();
    EXPECT_EQ(header.m_bChanged, 0);
    EXPECT_EQ(d->m_nHeaderHeight, 150);

    // The logo kind applies at once, also when the dialog is cancelled.
    DokpEditPageSettingsDlgkvr logo(*d);
    logo.FillControls();
    logo.OnSelChange(122, 2);
    logo.OnCancel();
    EXPECT_EQ(d->m_nLogoKind, 3);

    // An edit that holds no number is written as 0, as any other value: the page takes
    // it, with the text area it leaves.
    DokpEditPageSettingsDlgkvr empty(*d);
    empty.FillControls();
    empty.Edit(201) = "x";
    empty.Edit(208) = "2";
    empty.OnOk();
    EXPECT_EQ(empty.m_bChanged, 1);
    EXPECT_EQ(d->GetPage().nWidth, 0);
    EXPECT_EQ(d->GetPage().nTextRight, -100);
    EXPECT_EQ(d->m_nHeaderHeight, 200);
}

TEST(DokpPageSettings, PreviewValues)
{
    DokpEditPageSettingsDlgkvr::WinPage p;
    p.cx = p.cy = 214;
    p.SetValues(2100, 2970, 100, 100, 200, 200, 50, 80, 80);
    EXPECT_DOUBLE_EQ(p.scale, 200.0 / 2970);
    p.SetValues(-1, 0, -1, -1, -1, -1, -1, -1, 0);  // 0 keeps the size, -1 keeps a margin
    EXPECT_EQ(p.height, 2970);
    EXPECT_EQ(p.footer, 0);
    EXPECT_EQ(p.left, 100);
    p.SetValues(4000, -1, -1, -1, -1, -1, -1, -1, -1);
    EXPECT_DOUBLE_EQ(p.scale, 200.0 / 4000);
    EXPECT_EQ(p.X(4000), 205);
}

TEST(DokpPrintDialog, ValuesAndJob)
{
    DokpStampaDocDialog dlg;
    dlg.OnInitDialog({"Laser", "Ink"});
    dlg.m_ctl.parity = 1;
    dlg.ReadValues();
    EXPECT_EQ(dlg.m_bOdd, 1);
    EXPECT_EQ(dlg.m_bEven, 0);
    EXPECT_EQ(dlg.m_bAll, 1);
    EXPECT_EQ(dlg.m_bCollate, 1);
    EXPECT_STREQ(dlg.m_printerName, "Laser");
    DokpPrintJob job = dlg.Job(4);
    EXPECT_EQ(job.flags, 0x20 | 2 | 0x40);
    dlg.m_ctl.parity = 0;
    dlg.m_ctl.all = false;
    dlg.m_ctl.current = true;
    dlg.m_ctl.copies = "3";
    dlg.OnSelChangePrinter(1);
    dlg.OnSelChangePrinter(7);  // outside the list: ignored
    dlg.ReadValues();
    EXPECT_EQ(dlg.m_bEven + dlg.m_bOdd, 2);
    EXPECT_STREQ(dlg.m_printerName, "Ink");
    job = dlg.Job(4);
    EXPECT_EQ(job.flags & 0x10, 0x10);
    EXPECT_STREQ(job.range.c_str(), "4");
    EXPECT_EQ(job.copies, 3);
    dlg.m_ctl.copies = (std::string(38, '0') + "25").c_str();  // a number read from 39 characters
    dlg.ReadValues();
    EXPECT_EQ(dlg.m_nCopies, 2);
    DokpStampaDocDialog none;
    none.OnInitDialog({});
    none.m_ctl.all = false;
    none.m_ctl.rangeText = "1,3-5";
    none.ReadValues();
    EXPECT_EQ(none.m_printerName, nullptr);
    EXPECT_EQ(none.m_bRange, 1);
    EXPECT_STREQ(none.Job(1).range.c_str(), "1,3-5");
}

} // namespace
