/*
 * Shows one page at a time of a document's text or index, and puts that view into a window with a
 * status line below it. The page's origin and zoom live in the document, in tenths of a
 * millimetre, while window sizes and mouse positions are in pixels, so the code converts between
 * the two throughout. Messages lead to methods that change the origin, the zoom or the page number
 * and finish in Redraw, which sets the scroll bar and invalidates the window; painting then reads
 * that state back. The outer window passes keys and wheel turns to the view and listens to it,
 * renewing the status line whenever the view is about to paint.
 */
#include "documents/dokpview.h"

#include "documents/dokpdialogs.h"

#include "windows/cdc.h"
#include "windows/kernel.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

// The resolution divides in L(), so a zero or negative one is replaced by 96. The view starts on
// its own empty-handed document, so m_doc can be used before SetDocument is called.
InternalDokpWin::InternalDokpWin(double dpi) : m_dpi(dpi > 0 ? dpi : 96.0), m_doc(&m_own)
{
    m_own.m_bShowProgress = 0;
    style_ = WS_CHILD | WS_VISIBLE | WS_VSCROLL;
}

InternalDokpWin::~InternalDokpWin()
{
    if (!destroyed_ && kvr::isWindow(hwnd_))
        kvr::destroyWindow(hwnd_);
}

// Pixels to tenths of a millimetre, 254 to the inch: at 96 dpi, 20 pixels are 52.9 and give 53.
int InternalDokpWin::L(int pixels) const
{
    return static_cast<int>(std::lround(pixels * 254.0 / m_dpi));
}

// The inverse of L(), rounded as well: at 96 dpi, 53 tenths give 20 pixels again.
int InternalDokpWin::P(int tenths) const
{
    return static_cast<int>(std::lround(tenths * m_dpi / 254.0));
}

// The zoom scales the page's size but not its origin, so ZW() and ZH() can be added to the origin
// directly.
int InternalDokpWin::ZW() const
{
    return dokp::toCoord(m_doc->GetPage().nWidth * static_cast<long double>(m_doc->GetZoom()));
}

int InternalDokpWin::ZH() const
{
    return dokp::toCoord(m_doc->GetPage().nHeight * static_cast<long double>(m_doc->GetZoom()));
}

int InternalDokpWin::PageLeft() const { return P(m_doc->m_xOrigin); }
int InternalDokpWin::PageRight() const { return P(ZW() + m_doc->m_xOrigin); }
int InternalDokpWin::PageTop() const { return P(m_doc->m_yOrigin); }
int InternalDokpWin::PageBottom() const { return P(ZH() + m_doc->m_yOrigin); }

void InternalDokpWin::TopLeft()
{
    m_doc->m_xOrigin = L(m_nMargin);
    m_doc->m_yOrigin = L(m_nMargin);
}

void InternalDokpWin::Top()
{
    m_doc->m_yOrigin = L(m_nMargin);
}

// Puts the page's lower edge one margin above the window's. With a window 600 pixels high, a
// margin of 20 and 96 dpi, L(580) is 1535; a page 2970 high then starts at -1435.
void InternalDokpWin::Bottom()
{
    m_doc->m_yOrigin = -ZH() + L(m_cy - m_nMargin);
}

bool InternalDokpWin::Beep()
{
    kvr::beep();  // an edge already reached: nothing moves
    return false;
}

// Returns true so that the moving methods can end with it, as they end with Beep() and its false
// when nothing moves.
bool InternalDokpWin::Redraw()
{
    UpdateScrollBar();
    if (IsLive())
        kvr::invalidate(hwnd_);
    redraw();
    return true;
}

void InternalDokpWin::UpdateScrollBar()
{
    if (!IsLive())
        return;
    const ScrollBar b = GetScrollBar();
    kvr::setScrollRange(hwnd_, b.min, b.max);
    kvr::setScrollPos(hwnd_, b.pos);
}

bool InternalDokpWin::PrintCurrentPage()
{
    return m_doc->PrintPage(CurrentPage(), m_bShowIndex != 0);
}

void InternalDokpWin::Paint()
{
    CDc dc;
    if (!dc.BeginPaint(hwnd_))
        return;
    QPainter* painter = dc.GetPainter();
    // The window layer paints every window into its own backing store and shows it whole:
    // that stands in for the desktop-sized memory back buffer the view would make at its
    // creation, draw the page into and copy to the window (and release when destroyed),
    // so the page never flickers and a resize reallocates nothing here.
    // A document being paginated is drawn at the next invalidation.
    if (painter && !m_doc->IsBusy()) {
        // The grey covers the whole client area first, so that nothing of the former position
        // remains around the page.
        painter->fillRect(QRect(0, 0, m_cx, m_cy), QColor(100, 100, 100));
        painter->fillRect(QRect(QPoint(std::max(PageLeft(), 0), std::max(PageTop(), 0)), QPoint(PageRight(), PageBottom())),
                          Qt::white);
        // The factor is the one P() uses, so the drawn content lines up with the white page
        // rectangle.
        DokpPainterCanvas canvas(painter, m_dpi / 254.0);
        m_doc->PrepareDc(canvas);
        if (m_bShowIndex)
            m_doc->DrawIndexPage(canvas, CurrentPage());
        else
            m_doc->DrawPage(canvas, CurrentPage());
    }
    // Reached without a painter and with a busy document too, since each successful BeginPaint
    // needs its EndPaint.
    dc.EndPaint(hwnd_);
    painted();
}

// The base class sees a message first, then the listener, then the switch below; a nonzero answer
// from either ends the handling. The client size is taken before all of them, so it is right even
// if one of them consumes WM_SIZE.
int InternalDokpWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;  // the page is painted whole
    if (msg == WM_SIZE) {
        const RECT r = kvr::getClientRect(hwnd_);
        SetClientSize(r.right - r.left, r.bottom - r.top);
    }
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (m_listener && m_listener->Notify(static_cast<int>(msg), wParam, lParam))
        return 1;
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    switch (msg) {
    case WM_CREATE: {
        const RECT r = kvr::getClientRect(hwnd_);
        SetClientSize(r.right - r.left, r.bottom - r.top);
        // Pagination comes before the scroll bar is set, because the bar's range is made from the
        // page count.
        m_doc->EnsurePaginated();
        // The pan cursor: the window keeps it as its own cursor, which the window layer
        // shows whenever the pointer is over it, in place of answering WM_SETCURSOR.
        kvr::setCursor(hwnd_, kvr::loadCursor("kvrCurPan"));
        UpdateScrollBar();
        return 0;
    }
    case WM_PAINT: Paint(); return 0;
    case WM_KEYDOWN: {
        const Qt::KeyboardModifiers mods = QGuiApplication::keyboardModifiers();
        const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
        static const std::pair<unsigned, Key> keys[] = {
            {VK_PRIOR, KeyPrior}, {VK_NEXT, KeyNext},   {VK_END, KeyEnd},   {VK_HOME, KeyHome},   {VK_LEFT, KeyLeft},
            {VK_UP, KeyUp},       {VK_RIGHT, KeyRight}, {VK_DOWN, KeyDown}, {VK_BACK, KeyBack}, {VK_RETURN, KeyReturn}};
        for (const auto& [vk, key] : keys)
            if (vk == wParam) {
                OnKey(key, ctrl, shift);
                return 1;
            }
        return 0;
    }
    case WM_CHAR: OnChar(static_cast<char>(wParam)); return 1;
    case WM_VSCROLL: {
        // The table follows the order of the Windows scroll codes 0 to 5; higher ones become
        // OtherCode, which moves nothing.
        static const ScrollCode codes[] = {LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack};
        const unsigned code = LOWORD(wParam);
        OnVScroll(code < 6 ? codes[code] : OtherCode, static_cast<int>(HIWORD(wParam)));
        return 1;
    }
    case WM_LBUTTONDOWN: OnButtonDown(x, y); return 1;
    case WM_LBUTTONUP: OnButtonUp(x, y); return 1;
    case WM_MOUSEMOVE: OnMouseMove(x, y); return 1;
    // The cast restores the sign: a turn of -120 arrives in the high word as 65416.
    case WM_MOUSEWHEEL: OnWheel(static_cast<int16_t>(HIWORD(wParam))); return 1;
    default: return 0;
    }
}

// ---- the document window ----

DokpWinkvr::DokpWinkvr() : m_view(dokp::screenDpi())
{
    style_ = WS_CHILD | WS_VISIBLE;
    SetBkColor(RGB(192, 192, 192));
    // The 30 holds only until Layout() sets the real height of the status line.
    m_view.SetAnchors(0, 0, 0, 30);
}

// Runs inside the view's WndProc. It must return 0: a nonzero answer to WM_PAINT would keep the
// view from drawing its page. A typed number stays in the status line until the next paint
// replaces it.
int DokpWinkvr::Notify(int msg, uintptr_t, intptr_t lParam)
{
    if (msg == WM_PAINT)
        UpdateStatus();
    else if (msg == InternalDokpWin::TypedNumberMessage && lParam)
        SetStatusText(CString(reinterpret_cast<const char*>(lParam)));
    return 0;
}

DokpWinkvr::~DokpWinkvr()
{
    // The view's window goes first, while its parent still exists.
    if (kvr::isWindow(m_view.GetHWND()))
        kvr::destroyWindow(m_view.GetHWND());
    if (!destroyed_ && kvr::isWindow(hwnd_))
        kvr::destroyWindow(hwnd_);
}

void DokpWinkvr::SetStatusText(const CString& text)
{
    kvr::setWindowText(m_status.GetHWND(), text.c_str());
}

CString DokpWinkvr::GetStatusText() const
{
    return kvr::getWindowText(m_status.GetHWND());
}

void DokpWinkvr::UpdateStatus()
{
    SetStatusText(m_view.StatusText());
}

void DokpWinkvr::Layout()
{
    const RECT r = kvr::getClientRect(hwnd_);
    // The status line is placed here at the height a status bar gives itself; the page
    // view's bottom anchor follows it, as it follows a status bar's height.
    constexpr int statusHeight = 20;
    kvr::setWindowPos(m_status.GetHWND(), 0, r.bottom - statusHeight, r.right, statusHeight, kvr::SWP_NOZORDER);
    m_view.SetAnchors(0, 0, 0, statusHeight);
    m_view.ApplyAnchors();
}

int DokpWinkvr::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_ERASEBKGND)
        return 1;
    if (msg == WM_GETDLGCODE) {
        // Asks for every key, since a dialog would otherwise take the arrows and Return for its
        // own navigation.
        handlerResult_ = DLGC_WANTALLKEYS;
        return 1;
    }
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    switch (msg) {
    case WM_CREATE:
        m_view.SetParent(this);
        m_view.Create();
        // Set only after the view's creation, so that no message sent during it reaches Notify()
        // before the status line has a window.
        m_view.m_listener = this;
        m_status.SetParent(this);
        m_status.SetStyle(WS_CHILD | WS_VISIBLE);
        m_status.SetChildId(StatusBarId);
        m_status.SetTitle("Prova");
        m_status.SetPosSize(0, 0, 10, 20);
        m_status.Create();
        // Needs both child windows, so it comes after the second Create().
        Layout();
        return 0;
    case WM_SIZE: Layout(); return 0;
    case WM_KEYDOWN:
    // Handed on directly, so the view answers keys even when this window has the focus.
    case WM_CHAR: return m_view.WndProc(msg, wParam, lParam);
    case WM_MOUSEWHEEL:
        // Only a wheel turned over the page view scrolls it (lParam: the point on the screen).
        if (kvr::windowFromPoint(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != m_view.GetHWND())
            return 0;
        return m_view.WndProc(msg, wParam, lParam);
    default: return 0;
    }
}

void InternalDokpWin::SetClientSize(int width, int height)
{
    m_cx = width;
    m_cy = height;
}

int InternalDokpWin::PageCount() const
{
    return m_bShowIndex ? m_doc->GetIndexPages() : m_doc->GetPages();
}

// Null goes back to the view's own document. The pointer is only stored, so a document passed in
// must stay alive while it is shown.
bool InternalDokpWin::SetDocument(Dokpkvr* document)
{
    m_doc = document ? document : &m_own;
    m_nTextPage = m_nIndexPage = 1;
    m_bShowIndex = 0;
    m_typed = CString();
    m_doc->ResetLayoutState();
    {
        // Shown over the view while the document is paginated.
        const auto progress = IsLive() ? std::make_unique<DokpProgressScope>(*m_doc, this) : nullptr;
        // The enclosing block ends the progress display before the view is redrawn.
        m_doc->EnsurePaginated();
    }
    TopLeft();
    return Redraw();
}

// The page numbers of text and index are left alone, so switching between them keeps the place in
// each.
bool InternalDokpWin::ShowText()
{
    m_bShowIndex = 0;
    m_typed = CString();
    return Redraw();
}

bool InternalDokpWin::ShowIndex()
{
    m_bShowIndex = 1;
    m_typed = CString();
    return Redraw();
}

// Moves by the window height less 50 pixels, so a strip stays in sight, and turns the page once
// the lower edge is reached. At 96 dpi, with a window 600 high, a margin of 20 and a page 2970
// tall, the page's bottom goes from 1143 to 593, then would pass to 43 and is set to 580; the
// third call shows the next page.
bool InternalDokpWin::ScrollDown()
{
    m_typed = CString();
    if (PageBottom() > m_cy - m_nMargin) {
        m_doc->m_yOrigin -= L(m_cy - 50);
        if (PageBottom() <= m_cy - m_nMargin)
            Bottom();
    } else {
        if (Page() + 1 > PageCount()) {
            // The page number is also brought back into range here, with 1 as the least when there
            // are no pages.
            Page() = std::max(PageCount(), 1);
            return Beep();
        }
        ++Page();
        Top();
    }
    return Redraw();
}

bool InternalDokpWin::ScrollUp()
{
    m_typed = CString();
    if (PageTop() < m_nMargin) {
        m_doc->m_yOrigin += L(m_cy - 50);
        if (PageTop() > m_nMargin)
            Top();
    } else {
        if (Page() - 1 < 1) {
            Page() = 1;
            return Beep();
        }
        --Page();
        // Top() comes first because PageBottom() must be measured from the page's normal position.
        // A page too tall for the window is then shown from its end, so that scrolling up reads on
        // backwards.
        Top();
        if (PageBottom() > m_cy - m_nMargin)
            Bottom();
    }
    return Redraw();
}

bool InternalDokpWin::ScrollLeft()
{
    m_typed = CString();
    if (PageLeft() >= m_nMargin)
        return Beep();
    m_doc->m_xOrigin += L(m_cx - 50);
    if (PageLeft() > m_nMargin)
        m_doc->m_xOrigin = L(m_nMargin);
    return Redraw();
}

bool InternalDokpWin::ScrollRight()
{
    m_typed = CString();
    if (PageRight() + m_nMargin <= m_cx)
        return Beep();
    m_doc->m_xOrigin -= L(m_cx - 50);
    // The subtraction is done in tenths, which leaves the page's right edge one margin inside the
    // window.
    if (PageRight() + m_nMargin < m_cx)
        m_doc->m_xOrigin = L(m_cx - m_nMargin) - ZW();
    return Redraw();
}

// On the first page this scrolls up instead, so the key still reaches the top of the page before
// it beeps. Elsewhere a long jump stops at page 1: from page 5, ten back gives 1.
bool InternalDokpWin::PageBack(int n)
{
    if (Page() <= 1)
        return ScrollUp();
    m_typed = CString();
    Page() = std::max(Page() - n, 1);
    Top();
    return Redraw();
}

// On the last page this scrolls down instead. A jump past the end stops there: from page 95 of
// 100, ten forward gives 100.
bool InternalDokpWin::PageForward(int n)
{
    if (Page() >= PageCount())
        return ScrollDown();
    m_typed = CString();
    Page() = std::min(Page() + n, PageCount());
    Top();
    return Redraw();
}

bool InternalDokpWin::FirstPage()
{
    m_typed = CString();
    Page() = 1;
    TopLeft();
    return Redraw();
}

bool InternalDokpWin::LastPage()
{
    m_typed = CString();
    Page() = std::max(PageCount(), 1);
    Bottom();
    return Redraw();
}

bool InternalDokpWin::GoToPage(int page)
{
    m_typed = CString();
    // std::clamp needs an upper bound not below the lower one, hence the 1 for a count of 0.
    Page() = std::clamp(page, 1, std::max(PageCount(), 1));
    TopLeft();
    return Redraw();
}

bool InternalDokpWin::FitWidth()
{
    const int w = m_doc->GetPage().nWidth;
    if (w <= 0)
        return false;
    // Both sides are in tenths of a millimetre: 800 pixels less two margins of 20 are 2011 at 96
    // dpi, and a page 2100 wide gets a zoom of about 0.96.
    m_doc->SetZoom(L(m_cx - 2 * m_nMargin) / static_cast<double>(w));
    m_doc->m_xOrigin = L(m_nMargin);
    return Redraw();
}

bool InternalDokpWin::FitPage()
{
    const int w = m_doc->GetPage().nWidth, h = m_doc->GetPage().nHeight;
    if (w <= 0 || h <= 0)
        return false;
    // The smaller ratio wins, so that the page fits in both directions.
    m_doc->SetZoom(std::min(L(m_cx - 2 * m_nMargin) / static_cast<double>(w),
                            L(m_cy - 2 * m_nMargin) / static_cast<double>(h)));
    TopLeft();
    return Redraw();
}

bool InternalDokpWin::SetZoomPercent(int percent)
{
    m_doc->SetZoom(percent * 0.01);
    return Redraw();
}

bool InternalDokpWin::MultiplyZoom(double factor)
{
    m_doc->MultiplyZoom(factor);
    return Redraw();
}

int InternalDokpWin::GetZoomPercent() const
{
    // Cuts the fraction off: a zoom of 0.958 reads as 95.
    return static_cast<int>(m_doc->GetZoom() * 100);
}

void InternalDokpWin::OnKey(Key key, bool ctrl, bool shift)
{
    // Ctrl wins over Shift when both are held; only the two page keys use the number.
    const int n = ctrl ? 10 : shift ? 100 : 1;
    switch (key) {
    case KeyPrior: PageBack(n); break;
    case KeyNext: PageForward(n); break;
    case KeyEnd: LastPage(); break;
    case KeyHome: FirstPage(); break;
    case KeyLeft: ScrollLeft(); break;
    case KeyUp: ScrollUp(); break;
    case KeyRight: ScrollRight(); break;
    case KeyDown: ScrollDown(); break;
    case KeyBack:
        if (m_typed.GetLength()) {
            m_typed.Truncate(m_typed.GetLength() - 1);
            // Also told when the last digit goes, so that the listener shows the empty text.
            TellTyped();
        }
        break;
    case KeyReturn:
        if (m_typed.GetLength()) {
            const long typed = std::strtol(m_typed.c_str(), nullptr, 10);
            m_typed = CString();
            if (typed >= 1 && typed <= m_doc->GetPages()) {
                // Typed numbers name pages of the text, so the index is left before GoToPage(),
                // which limits the number by the count of whatever is shown. A number out of range
                // is dropped and the view stays put.
                m_bShowIndex = 0;
                GoToPage(static_cast<int>(typed));
            }
        }
        break;
    }
}

void InternalDokpWin::TellTyped()
{
    typedText(m_typed);
    // The pointer leads into m_typed, which the next key changes, so a listener must use or copy
    // the text during the call.
    if (m_listener)
        m_listener->Notify(TypedNumberMessage, 0, reinterpret_cast<intptr_t>(m_typed.c_str()));
}

void InternalDokpWin::OnChar(char c)
{
    if (c == '+') {
        MultiplyZoom(1.1);
    } else if (c == '-') {
        // This is 1/1.1, so that one minus undoes one plus.
        MultiplyZoom(0.9090909090909091);
    } else if (c >= '0' && c <= '9' && m_typed.GetLength() < 9) {
        // At most nine digits: the typed number is read as a page number, an int, which
        // every number of nine digits fits; a longer one could pass 2147483647 and overflow
        // the page number read from it (and a held key would grow the typed text without
        // end). The digits after the ninth are dropped.
        m_typed += c;
        TellTyped();
    }
}

// Up to 100 pages the bar has 100 units a page: page 3 of 5 gives the range 0 to 400 and position
// 200. Beyond that it has one unit a page, which keeps positions small enough for the 16 bits
// WM_VSCROLL returns them in.
InternalDokpWin::ScrollBar InternalDokpWin::GetScrollBar() const
{
    const int c = PageCount();
    const int p = CurrentPage();
    // A document without pages (an index never made) gets the empty range 0 to 0, not a
    // range ending below its start.
    if (c <= 100)
        return {0, std::max(c * 100 - 100, 0), (p - 1) * 100};
    return {0, c - 1, p - 1};
}

void InternalDokpWin::OnVScroll(ScrollCode code, int t)
{
    switch (code) {
    case LineUp: ScrollUp(); break;
    case LineDown: ScrollDown(); break;
    case PageUp: PageBack(1); break;
    case PageDown: PageForward(1); break;
    case ThumbPosition:
    case ThumbTrack: {
        // Undoes the scaling of GetScrollBar(), so the limit of 100 must be the same in both: with
        // 5 pages, position 250 gives page 3.
        const int c = PageCount();
        // A position the bar was not set to (a message from elsewhere) still names a page
        // of the document.
        Page() = std::clamp((c > 100 ? t : t / 100) + 1, 1, std::max(c, 1));
        Redraw();
        break;
    }
    default: break;
    }
}

// Only the sign counts: each message makes one step, whatever the size of the turn.
void InternalDokpWin::OnWheel(int delta)
{
    if (delta > 0)
        ScrollUp();
    else if (delta < 0)
        ScrollDown();
}

void InternalDokpWin::OnButtonDown(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_bDragging = true;
}

void InternalDokpWin::OnButtonUp(int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_bDragging = false;
}

void InternalDokpWin::OnMouseMove(int x, int y)
{
    if (!m_bDragging)
        return;
    const int dx = x - m_lastX, dy = y - m_lastY;
    // Small moves are ignored without renewing the last position, so they add up: with a margin of
    // 20, three moves of 8 pixels shift the page by 24 at the third.
    if (std::abs(dx) <= m_nMargin && std::abs(dy) <= m_nMargin)
        return;
    m_doc->m_xOrigin += L(dx);
    m_doc->m_yOrigin += L(dy);
    m_lastX = x;
    m_lastY = y;
    Clamp();
    Redraw();
}

// The order decides for a page smaller than the window: the left and top tests come last and win.
// A page 300 pixels wide in a window of 800, with a margin of 20, is first set to 480 and then
// back to 20.
void InternalDokpWin::Clamp()
{
    if (PageRight() + m_nMargin < m_cx)
        m_doc->m_xOrigin = L(m_cx - m_nMargin) - ZW();
    if (PageBottom() + m_nMargin < m_cy)
        Bottom();
    if (PageLeft() > m_nMargin)
        m_doc->m_xOrigin = L(m_nMargin);
    if (PageTop() > m_nMargin)
        m_doc->m_yOrigin = L(m_nMargin);
}

// Page number and count follow what is shown, text or index. The margins appear as stored, in
// tenths of a millimetre.
CString InternalDokpWin::StatusText() const
{
    const pagegeometry& g = m_doc->GetPage();
    return CString("Pagina %d/%d     Zoom: %d %%  sx %d, dx %d, sup %d, inf %d, intest %d, pie %d", CurrentPage(),
                   PageCount(), GetZoomPercent(), g.nLeftMargin, g.nRightMargin, g.nTopMargin, g.nBottomMargin,
                   m_doc->m_nHeaderHeight, m_doc->m_nFooterHeight);
}
