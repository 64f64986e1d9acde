#include "documents/dokpview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

InternalDokpWin::InternalDokpWin(double dpi) : m_dpi(dpi > 0 ? dpi : 96.0), m_doc(&m_own)
{
    m_own.m_bShowProgress = 0;
}

int InternalDokpWin::L(int pixels) const
{
    return static_cast<int>(std::lround(pixels * 254.0 / m_dpi));
}

int InternalDokpWin::P(int tenths) const
{
    return static_cast<int>(std::lround(tenths * m_dpi / 254.0));
}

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

void InternalDokpWin::Bottom()
{
    m_doc->m_yOrigin = -ZH() + L(m_cy - m_nMargin);
}

bool InternalDokpWin::Beep()
{
    beep();
    return false;
}

bool InternalDokpWin::Redraw()
{
    redraw();
    return true;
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

bool InternalDokpWin::SetDocument(Dokpkvr* document)
{
    m_doc = document ? document : &m_own;
    m_nTextPage = m_nIndexPage = 1;
    m_bShowIndex = 0;
    m_typed = CString();
    m_doc->ResetLayoutState();
    m_doc->EnsurePaginated();
    TopLeft();
    return Redraw();
}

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

bool InternalDokpWin::ScrollDown()
{
    m_typed = CString();
    if (PageBottom() > m_cy - m_nMargin) {
        m_doc->m_yOrigin -= L(m_cy - 50);
        if (PageBottom() <= m_cy - m_nMargin)
            Bottom();
    } else {
        if (Page() + 1 > PageCount()) {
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
    if (PageRight() + m_nMargin < m_cx)
        m_doc->m_xOrigin = L(m_cx - m_nMargin) - ZW();
    return Redraw();
}

bool InternalDokpWin::PageBack(int n)
{
    if (Page() <= 1)
        return ScrollUp();
    m_typed = CString();
    Page() = std::max(Page() - n, 1);
    Top();
    return Redraw();
}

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
    Page() = std::clamp(page, 1, std::max(PageCount(), 1));
    TopLeft();
    return Redraw();
}

bool InternalDokpWin::FitWidth()
{
    const int w = m_doc->GetPage().nWidth;
    if (w <= 0)
        return false;
    m_doc->SetZoom(L(m_cx - 2 * m_nMargin) / static_cast<double>(w));
    m_doc->m_xOrigin = L(m_nMargin);
    return Redraw();
}

bool InternalDokpWin::FitPage()
{
    const int w = m_doc->GetPage().nWidth, h = m_doc->GetPage().nHeight;
    if (w <= 0 || h <= 0)
        return false;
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
    return static_cast<int>(m_doc->GetZoom() * 100);
}

void InternalDokpWin::OnKey(Key key, bool ctrl, bool shift)
{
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
            typedText(m_typed);
        }
        break;
    case KeyReturn:
        if (m_typed.GetLength()) {
            const long typed = std::strtol(m_typed.c_str(), nullptr, 10);
            m_typed = CString();
            if (typed >= 1 && typed <= m_doc->GetPages()) {
                m_bShowIndex = 0;
                GoToPage(static_cast<int>(typed));
            }
        }
        break;
    }
}

void InternalDokpWin::OnChar(char c)
{
    if (c == '+') {
        MultiplyZoom(1.1);
    } else if (c == '-') {
        MultiplyZoom(0.9090909090909091);
    } else if (c >= '0' && c <= '9' && m_typed.GetLength() < 9) {
        m_typed += c;
        typedText(m_typed);
    }
}

InternalDokpWin::ScrollBar InternalDokpWin::GetScrollBar() const
{
    const int c = PageCount();
    const int p = CurrentPage();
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
        const int c = PageCount();
        Page() = std::clamp((c > 100 ? t : t / 100) + 1, 1, std::max(c, 1));
        Redraw();
        break;
    }
    default: break;
    }
}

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
    if (std::abs(dx) <= m_nMargin && std::abs(dy) <= m_nMargin)
        return;
    m_doc->m_xOrigin += L(dx);
    m_doc->m_yOrigin += L(dy);
    m_lastX = x;
    m_lastY = y;
    Clamp();
    Redraw();
}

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

CString InternalDokpWin::StatusText() const
{
    const pagegeometry& g = m_doc->GetPage();
    return CString("Pagina %d/%d     Zoom: %d %%  sx %d, dx %d, sup %d, inf %d, intest %d, pie %d", CurrentPage(),
                   PageCount(), GetZoomPercent(), g.nLeftMargin, g.nRightMargin, g.nTopMargin, g.nBottomMargin,
                   m_doc->m_nHeaderHeight, m_doc->m_nFooterHeight);
}
