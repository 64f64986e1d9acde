// The document window as a window of the window layer: keys typed on the page view, its
// scroll bar, a drag with the mouse, the status line, and printing the current page.
#include "../windows_fixture.h"
#include "dokp_fixture.h"
#include "documents/dokpview.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>


namespace {

class DokpWindow : public WindowsTest {
protected:
    NoPaintingUnderTsan noPainting;
    static std::unique_ptr<Dokpkvr> pages(int n)
    {
        auto d = fixedDocument();
        for (int i = 1; i < n; ++i)
            d->AppendRaw("pagina\x0c");
        d->AppendRaw("fine");
        return d;
    }
    void SetUp() override
    {
        WindowsTest::SetUp();
        win = std::make_unique<DokpWinkvr>();
        win->SetPosSize(0, 0, 600, 500);
        ASSERT_EQ(win->Create(), 1);
    }
    void TearDown() override
    {
        win.reset();
        WindowsTest::TearDown();
    }
    QWidget* view() const { return kvr::WinWidget::from(win->m_view.GetHWND()); }
    // The status line as the next painting leaves it.
    std::string painted()
    {
#ifdef DOKP_NO_PAINTING_OR_CHILDREN
        win->UpdateStatus();
#else
        view()->grab();
#endif
        return win->GetStatusText().c_str();
    }
    std::unique_ptr<DokpWinkvr> win;
};

TEST_F(DokpWindow, TypedPageNumberScrollBarAndZoom)
{
    auto d = pages(20);
    ASSERT_TRUE(win->SetDocument(d.get()));
    ASSERT_NE(view(), nullptr);
    QTest::keyClicks(view(), "12");
    EXPECT_STREQ(win->GetStatusText().c_str(), "12");
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(win->m_view.CurrentPage(), 12);
    int min = -1, max = -1, pos = -1;
    ASSERT_TRUE(kvr::getScrollInfo(win->m_view.GetHWND(), min, max, pos));
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 1900);
    EXPECT_EQ(pos, 1100);
    // "0" and "25" lead nowhere.
    for (const char* typed : {"0", "25"}) {
        QTest::keyClicks(view(), typed);
        QTest::keyClick(view(), Qt::Key_Return);
        EXPECT_EQ(win->m_view.CurrentPage(), 12) << typed;
    }
    QTest::keyClicks(view(), "+++");
    EXPECT_EQ(painted().rfind("Pagina 12/20     Zoom: 133 %  sx ", 0), 0u) << win->GetStatusText().c_str();
    // Keys given to the document window reach the page view.
    kvr::sendMessage(win->GetHWND(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(win->m_view.CurrentPage(), 20);
    kvr::sendMessage(win->GetHWND(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(win->m_view.CurrentPage(), 1);
}

// The document window listens to its page view: it sees the view's messages before the
// view, answers none of them, and takes a status text given as message 1072.
TEST_F(DokpWindow, TheWindowListensToItsPageView)
{
    auto d = pages(20);
    ASSERT_TRUE(win->SetDocument(d.get()));
    ASSERT_EQ(win->m_view.m_listener, win.get());
    // Over the page view the pointer is the framework's pan cursor.
    const int pan = kvr::cursorShape(kvr::loadCursor("kvrCurPan"));
    ASSERT_GE(pan, 0);
    EXPECT_EQ(view()->cursor().shape(), Qt::CursorShape(pan));
    EXPECT_EQ(win->Notify(1072, 0, reinterpret_cast<intptr_t>("Vai a pagina")), 0);
    EXPECT_STREQ(win->GetStatusText().c_str(), "Vai a pagina");
    EXPECT_EQ(win->Notify(WM_PAINT, 0, 0), 0);
    EXPECT_EQ(std::string(win->GetStatusText().c_str()).rfind("Pagina 1/20", 0), 0u) << win->GetStatusText().c_str();

    // A listener that answers a message ends it before the view sees it.
    class KeyTaker : public CObj {
    public:
        KeyTaker() : CObj(16060002) {}
        int Notify(int msg, uintptr_t, intptr_t) override
        {
            if (msg != WM_KEYDOWN)
                return 0;
            ++keys;
            return 1;
        }
        int keys = 0;
    } taker;
    win->m_view.m_listener = &taker;
    kvr::sendMessage(win->m_view.GetHWND(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(taker.keys, 1);
    EXPECT_EQ(win->m_view.CurrentPage(), 1);
    win->m_view.m_listener = win.get();
    kvr::sendMessage(win->m_view.GetHWND(), WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(win->m_view.CurrentPage(), 20);
}

TEST_F(DokpWindow, ThumbOfAScrollBarOverManyPages)
{
    auto d = pages(250);
    d->m_bShowProgress = 1;  // paginated under the window layer's progress dialog
    ASSERT_TRUE(win->SetDocument(d.get()));
    EXPECT_EQ(d->GetProgress(), nullptr);
    EXPECT_EQ(d->GetPages(), 250);
    int min = -1, max = -1, pos = -1;
    ASSERT_TRUE(kvr::getScrollInfo(win->m_view.GetHWND(), min, max, pos));
    EXPECT_EQ(max, 249);
    kvr::scrollBarAction(win->m_view.GetHWND(), SB_THUMBPOSITION, 17);
    EXPECT_EQ(win->m_view.CurrentPage(), 18);
    kvr::getScrollInfo(win->m_view.GetHWND(), min, max, pos);
    EXPECT_EQ(pos, 17);
    kvr::scrollBarAction(win->m_view.GetHWND(), SB_PAGEDOWN, 0);
    EXPECT_EQ(win->m_view.CurrentPage(), 19);
    kvr::getScrollInfo(win->m_view.GetHWND(), min, max, pos);
    EXPECT_EQ(pos, 18);
}

TEST_F(DokpWindow, ASmallDragMovesNothing)
{
    auto d = pages(2);
    ASSERT_TRUE(win->SetDocument(d.get()));
    win->m_view.SetZoomPercent(300);  // larger than the view: room to move
    const HWND v = win->m_view.GetHWND();
    const int x0 = d->m_xOrigin, y0 = d->m_yOrigin;
    kvr::sendMessage(v, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 200));
    kvr::sendMessage(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(197, 200));
    EXPECT_EQ(d->m_xOrigin, x0);
    kvr::sendMessage(v, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(195, 200));
    EXPECT_LT(d->m_xOrigin, x0);  // 5 pixels to the left
    EXPECT_EQ(d->m_yOrigin, y0);
    kvr::sendMessage(v, WM_LBUTTONUP, 0, MAKELPARAM(195, 200));
}

TEST_F(DokpWindow, TheWheelTurnsPagesOnlyOverThePageViewAndEdgesBeep)
{
    auto d = pages(3);
    ASSERT_TRUE(win->SetDocument(d.get()));
    win->m_view.SetZoomPercent(10);  // a whole page in the view: the wheel turns pages
    const HWND v = win->m_view.GetHWND();
    const RECT view = kvr::getWindowRect(v);
    const RECT all = kvr::getWindowRect(win->GetHWND());
    const POINT overView{(view.left + view.right) / 2, (view.top + view.bottom) / 2};
    const POINT overStatus{(all.left + all.right) / 2, all.bottom - 5};  // below the view
    ASSERT_EQ(kvr::windowFromPoint(overView), v);
    ASSERT_NE(kvr::windowFromPoint(overStatus), v);
    const WPARAM down = MAKEWPARAM(0, static_cast<uint16_t>(-120));
    kvr::sendMessage(win->GetHWND(), WM_MOUSEWHEEL, down, MAKELPARAM(overStatus.x, overStatus.y));
    EXPECT_EQ(win->m_view.CurrentPage(), 1);
    kvr::sendMessage(win->GetHWND(), WM_MOUSEWHEEL, down, MAKELPARAM(overView.x, overView.y));
    EXPECT_EQ(win->m_view.CurrentPage(), 2);

    // Past the last page the view beeps and stays; so does the first page going back.
    const int before = kvr::beepCount();
    kvr::sendMessage(v, WM_KEYDOWN, VK_END, 0);
    kvr::sendMessage(v, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(win->m_view.CurrentPage(), 3);
    EXPECT_EQ(kvr::beepCount(), before + 1);
    kvr::sendMessage(v, WM_KEYDOWN, VK_HOME, 0);
    kvr::sendMessage(v, WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(win->m_view.CurrentPage(), 1);
    EXPECT_EQ(kvr::beepCount(), before + 2);
}

TEST_F(DokpWindow, PrintCurrentPage)
{
#ifdef DOKP_NO_PAINTING_OR_CHILDREN
    GTEST_SKIP() << "the PDF is read with pdfinfo in the builds without ThreadSanitizer";
#else
    auto d = pages(3);
    const QString pdf = QDir(qEnvironmentVariable("TARVISK_HOME")).filePath("corrente.pdf");
    d->SetPrintOutputFile(CString(pdf.toLocal8Bit().constData()));
    ASSERT_TRUE(win->SetDocument(d.get()));
    win->m_view.GoToPage(2);
    ASSERT_TRUE(win->m_view.PrintCurrentPage());
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished(10000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(text.count("pagina"), 1) << text.toStdString();
#endif
}

} // namespace
