// The context help's popups as windows of the window layer: the text popup (a framed
// read-only edit) and the document popup (page 1 of a document). Both are top-level tool
// windows without a caption that never take the focus from the dialog.
//
// A shown popup holds the mouse capture, so the next click anywhere in the program's
// windows reaches it and closes it (a Shift or Ctrl right click then opens the help
// editor); the text popup also goes when the focus leaves it for another window. The
// dialog's help manager closes a popup at the dialog's next key or command.
//
// A popup posts no quit message when it closes: nothing waits on a loop that a popup
// would have to end, and a quit would end the host's own loop when the dialog is not run
// modally.
#include "documents/contexthelp.h"
#include "documents/contexthelpeditor.h"
#include "windows/cdc.h"
#include "windows/winwidget.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

constexpr unsigned long PopupStyle = 0x44800000;  // child, clip siblings, border
constexpr unsigned long PopupExStyle = 0x80;      // tool window

bool isButtonDown(unsigned msg)
{
    return msg == WM_LBUTTONDOWN || msg == WM_MBUTTONDOWN || msg == WM_RBUTTONDOWN;
}

// WM_CREATE and WM_DESTROY set and clear a popup's shown flag; true for those two.
bool trackShown(unsigned msg, int& shown)
{
    if (msg != WM_CREATE && msg != WM_DESTROY)
        return false;
    shown = msg == WM_CREATE ? 1 : 0;
    return true;
}

bool editRequested(unsigned msg, WPARAM wParam)
{
    return msg == WM_RBUTTONDOWN && (wParam & (MK_SHIFT | MK_CONTROL)) != 0;
}

// An edit control of the popup lost the focus (WM_COMMAND with EN_KILLFOCUS).
bool editLostFocus(unsigned msg, WPARAM wParam)
{
    return msg == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS;
}

// The popup gives up the mouse capture it holds.
void releaseCaptureOf(HWND popup)
{
    if (popup && kvr::getCapture() == popup)
        kvr::releaseCapture();
}

} // namespace

// ---- text popup ----

CContextHelpManager::CContextHelpWin::CContextHelpWin(CContextHelpManager& owner) : m_owner(owner)
{
}

void CContextHelpManager::CContextHelpWin::Popup(int x, int y, const CString& text)
{
    ClosePopup();  // created anew for every help
    const RECT desktop = kvr::desktopRect();
    // The width and the place beside the point first, the height from the wrapped lines.
    const dokp::PopupPlace across = dokp::placeTextPopup(x, y, 0, desktop.right, desktop.bottom);
    SetBkColor(m_owner.GetPopupBkColor());
    SetTextColor(m_owner.GetPopupTextColor());
    edit.SetEditFlags(8);
    edit.SetStyle((edit.GetStyle() | ES_MULTILINE) & ~(ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL));
    edit.SetExStyle(0);
    SetStyle(PopupStyle);
    SetExStyle(PopupExStyle);
    SetParent(&kvr::kernel().Desktop());
    SetFont(CreateCourierFont(16, 0));
    CWin::SetPosSize(across.x, y, across.width, 100);
    edit.SetPosSize(10, 10, across.width - 20, 90);
    if (!Create())
        return;
    edit.SetAnchors(10, 10, 10, 0);
    kvr::sendMessage(edit.GetHWND(), WM_SETFONT, reinterpret_cast<WPARAM>(GetFont()), 1);
    kvr::setWindowText(edit.GetHWND(), text.c_str());
    const int lines = static_cast<int>(kvr::sendMessage(edit.GetHWND(), EM_GETLINECOUNT, 0, 0));
    const dokp::PopupPlace p = dokp::placeTextPopup(x, y, lines, desktop.right, desktop.bottom);
    CWin::SetPosSize(p.x, p.y, p.width, p.height);
    edit.SetPosSize(10, 10, p.width - 20, p.height - 10);
    SetTopMost();
    kvr::setCapture(hwnd_);  // held from the showing
    kvr::showWindow(hwnd_, true);
}

void CContextHelpManager::CContextHelpWin::ClosePopup()
{
    if (m_bShown && kvr::isWindow(hwnd_))
        kvr::destroyWindow(hwnd_);
}

int CContextHelpManager::CContextHelpWin::OnButton(unsigned msg, WPARAM wParam)
{
    // Alt with the right click only closes the text popup.
    const bool edit = editRequested(msg, wParam) && !(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    releaseCaptureOf(hwnd_);
    ClosePopup();
    if (edit)
        m_owner.EditHelp(CContextHelpManager::EditorCode);
    return 1;
}

int CContextHelpManager::CContextHelpWin::EditHook(unsigned msg, WPARAM wParam, LPARAM)
{
    return isButtonDown(msg) ? OnButton(msg, wParam) : 0;
}

int CContextHelpManager::CContextHelpWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CEditWin::WndProc(msg, wParam, lParam))
        return 1;
    if (trackShown(msg, m_bShown))
        return 0;
    if (msg == WM_KILLFOCUS) {
        // The focus went elsewhere; only a move to the popup's own edit keeps it up.
        releaseCaptureOf(hwnd_);
        if (reinterpret_cast<HWND>(wParam) != edit.GetHWND())
            ClosePopup();
        return 0;
    }
    if (editLostFocus(msg, wParam)) {
        ClosePopup();
        return 1;
    }
    return isButtonDown(msg) ? OnButton(msg, wParam) : 0;
}

// ---- document popup ----

CContextHelpManager::CContextHelpDokpWin::CContextHelpDokpWin(CContextHelpManager& owner) : m_owner(owner)
{
}

void CContextHelpManager::CContextHelpDokpWin::Popup(int x, int y, int width, int height, Dokpkvr& document)
{
    m_document = &document;
    const double dpi = dokp::screenDpi();
    const RECT desktop = kvr::desktopRect();
    const dokp::PopupPlace p = dokp::placeDocumentPopup(x, y, dokp::tenthsToPixels(width, dpi),
                                                        dokp::tenthsToPixels(height, dpi), desktop.right,
                                                        desktop.bottom);
    CWin::SetBkColor(0xE6FFFF);  // pale yellow; the manager's popup colours are the text popup's
    SetStyle(PopupStyle);
    SetExStyle(PopupExStyle);
    SetParent(&kvr::kernel().Desktop());
    if (!m_bShown) {
        SetPosSize(p.x, p.y, p.width, p.height);
        if (!Create())
            return;
    }
    SetTopMost();
    kvr::setCapture(hwnd_);
    kvr::showWindow(hwnd_, true);
    kvr::invalidate(hwnd_);
}

void CContextHelpManager::CContextHelpDokpWin::ClosePopup()
{
    if (m_bShown && kvr::isWindow(hwnd_))
        kvr::destroyWindow(hwnd_);
}

int CContextHelpManager::CContextHelpDokpWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (trackShown(msg, m_bShown))
        return 0;
    switch (msg) {
    case WM_PAINT: {
        CDc dc;
        if (!m_document || !dc.BeginPaint(hwnd_))
            return 0;
        if (QPainter* painter = dc.GetPainter(); painter && !m_document->IsBusy()) {
            m_document->EnsurePaginated();
            DokpPainterCanvas canvas(painter, dokp::screenDpi() / 254.0);
            m_document->DrawPage(canvas, 1);
        }
        dc.EndPaint(hwnd_);
        return 0;
    }
    case WM_KILLFOCUS:
        releaseCaptureOf(hwnd_);  // the popup itself stays
        return 0;
    default:
        if (editLostFocus(msg, wParam)) {
            ClosePopup();
            return 1;
        }
        if (!isButtonDown(msg))
            return 0;
        releaseCaptureOf(hwnd_);
        ClosePopup();
        if (editRequested(msg, wParam))
            m_owner.EditHelp(CContextHelpManager::EditorCode);
        return 1;
    }
}

// ---- the manager's view over its two popups ----

namespace {

class WindowPopups : public ContextHelpView {
public:
    explicit WindowPopups(CContextHelpManager& m) : m_(m) {}
    // One popup at a time: the manager answers for and closes only the current one, so
    // the other, left up, would keep the mouse capture with nothing to close it.
    void ShowText(int x, int y, const CString& text) override
    {
        m_.GetDokpPopup().ClosePopup();
        m_.GetTextPopup().Popup(x, y, text);
    }
    void ShowDocument(int x, int y, int width, int height, Dokpkvr& document) override
    {
        m_.GetTextPopup().ClosePopup();
        m_.GetDokpPopup().Popup(x, y, width, height, document);
    }
    bool IsShown(bool document) const override
    {
        return document ? m_.GetDokpPopup().m_bShown != 0 : m_.GetTextPopup().m_bShown != 0;
    }
    void Close(bool document) override
    {
        if (document)
            m_.GetDokpPopup().ClosePopup();
        else
            m_.GetTextPopup().ClosePopup();
    }

private:
    CContextHelpManager& m_;
};

} // namespace

std::unique_ptr<ContextHelpView> makeWindowContextHelpView(CContextHelpManager& manager)
{
    return std::make_unique<WindowPopups>(manager);
}
