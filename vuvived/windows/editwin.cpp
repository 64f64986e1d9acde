/*
 * Wraps the standard edit control in window objects and builds a text file editor on it. Messages
 * of the control reach subclassProc, which hands them to the object's WndProc; CEdit can offer
 * them to the CEditWin around it first, and what is not handled goes on to the control's own
 * procedure. CEditWin sizes and colours its edit, CFileEditWin moves text between edit and file,
 * and CFileEditDialog adds the buttons. The edit's window exists only after its frame's Create, so
 * text is loaded after that, while style flags are set before.
 */
#include "windows/editwin.h"

#include "framework/hfile.h"
#include "windows/cdc.h"
#include "windows/question.h"
#include "windows/winwidget.h"

namespace kvr {

LRESULT subclassProc(WinWidget* w, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    auto* obj = dynamic_cast<CSubclassWin*>(w->object);
    if (!obj) {
        beep();
        return controlProc(w, msg, wParam, lParam);
    }
    obj->lastMsg = msg;
    obj->lastWParam = wParam;
    obj->lastLParam = lParam;
    // Clears the result a former message may have left, such as a brush, so a handler that just
    // returns 1 yields 1.
    obj->SetHandlerResult(1);
    if (obj->WndProc(msg, wParam, lParam))
        return obj->GetHandlerResult();
    // The object may be gone (WM_DESTROY) but the recorded message stays valid here.
    return controlProc(w, obj->lastMsg, obj->lastWParam, obj->lastLParam);
}

} // namespace kvr

// ---- CSubclassWin ----

CSubclassWin::CSubclassWin(const char* className)
{
    className_ = className;
}

CSubclassWin::~CSubclassWin() = default;

// A parent object without a live window fails here before anything is created; having no parent
// object is accepted.
int CSubclassWin::Create()
{
    PrepareChild();
    const HWND parent = parent_ ? parent_->GetHWND() : nullptr;
    if ((parent_ && !kvr::isWindow(parent)) || !CreateFromFields(parent)) {
        CObj::ShowError(CString("CSubclassWin::Create() FALLITA!"));
        return 0;
    }
    return 1;
}

int CSubclassWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    switch (msg) {
    case WM_DESTROY:
        destroyed_ = true;
        return 0;
    case WM_SIZE: {
        const RECT r = kvr::getWindowRect(hwnd_);
        width_ = r.right - r.left;
        height_ = r.bottom - r.top;
        return 0;
    }
    case WM_ERASEBKGND:
        if (colorSet_) {
            CDc dc(reinterpret_cast<HDC>(wParam));
            const RECT r = kvr::getClientRect(hwnd_);
            dc.FillRect(r, bkColor_);
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// ---- CEdit ----

CEdit::CEdit() : CSubclassWin("EDIT")
{
    style_ = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;
    exStyle_ = WS_EX_CLIENTEDGE;
    x_ = 20;
    y_ = 250;
    width_ = 200;
    height_ = 100;
}

int CEdit::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    // The frame sees each message first and can keep it from the edit; a parent of another type is
    // passed over.
    if (forwardToParent) {
        if (auto* frame = dynamic_cast<CEditWin*>(parent_))
            if (frame->EditHook(msg, wParam, lParam))
                return 1;
    }
    if (msg == WM_LBUTTONDOWN && focusOnClick) {
        kvr::setFocus(hwnd_);
        handlerResult_ = 1;
        return 1;
    }
    return CSubclassWin::WndProc(msg, wParam, lParam);
}

// The five styles are cleared first, so the flags replace earlier ones: 9 gives upper case and
// read-only. Only style_ changes, so the call has to come before Create.
void CEdit::SetEditFlags(int flags)
{
    style_ &= ~(ES_UPPERCASE | ES_LOWERCASE | ES_PASSWORD | ES_READONLY | ES_NUMBER);
    if (flags & 1)
        style_ |= ES_UPPERCASE;
    if (flags & 2)
        style_ |= ES_LOWERCASE;
    if (flags & 4)
        style_ |= ES_PASSWORD;
    if (flags & 8)
        style_ |= ES_READONLY;
    if (flags & 16)
        style_ |= ES_NUMBER;
}

CString CEdit::GetText()
{
    return kvr::getWindowText(hwnd_);
}

void CEdit::AppendText(CString text)
{
    CString all = GetText();
    all += text;
    kvr::setWindowText(hwnd_, all.c_str());
}

void CEdit::TypeText(const char* text)
{
    // The cast keeps bytes from 0x80 up positive where char is signed: 0xE0 is sent as 224.
    for (const char* p = text; p && *p; ++p)
        kvr::sendMessage(hwnd_, WM_CHAR, static_cast<unsigned char>(*p), 0);
}

// ---- CEditWin ----

CEditWin::CEditWin()
{
    x_ = 10;
    y_ = 10;
    width_ = 200;
    height_ = 100;
    // CW_USEDEFAULT marks a value as not set: it counts as no margin and lets the edit fill the
    // frame.
    edit.SetPosSize(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
    edit.SetAnchors(0, 0, 0, 0);
    edit.forwardToParent = 1;
    edit.SetExStyle(WS_EX_CLIENTEDGE);
    edit.SetStyle(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL);
    title_ = "prova Titolo CEdit";
}

CEditWin::~CEditWin()
{
    if (ownsBrush_)
        kvr::deleteBrush(brush_);
    // A colour message during the destruction below must not be answered with the deleted brush.
    brush_ = nullptr;
    if (kvr::WinWidget::from(edit.GetHWND()))
        kvr::destroyWindow(edit.GetHWND());
    // Deleted only after the edit's window, which draws with it.
    kvr::deleteFont(font_);
    font_ = nullptr;
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
}

// Computes the gaps right of and below the edit: a frame 200 wide with an edit 150 wide at x 20
// leaves 30. An unset size leaves 0, and an unset or negative position counts as 0.
void CEditWin::ComputeMargins()
{
    const bool widthSet = edit.GetWidth() != CW_USEDEFAULT;
    const bool heightSet = edit.GetHeight() != CW_USEDEFAULT;
    const int ex = edit.GetX() == CW_USEDEFAULT || edit.GetX() < 0 ? 0 : edit.GetX();
    const int ey = edit.GetY() == CW_USEDEFAULT || edit.GetY() < 0 ? 0 : edit.GetY();
    rightMargin_ = widthSet ? width_ - edit.GetWidth() - ex : 0;
    bottomMargin_ = heightSet ? height_ - edit.GetHeight() - ey : 0;
}

int CEditWin::Create()
{
    PrepareChild();
    ComputeMargins();
    // WM_CREATE arrives during this call and already fits the edit to the client area, so the size
    // defaults below apply only to values still unset.
    if (!CWin::Create())
        return 0;
    edit.SetParent(this);
    edit.focusOnClick = ((style_ & (WS_BORDER | WS_DLGFRAME)) && parent_) ? 1 : 0;
    int ex = edit.GetX(), ey = edit.GetY(), ew = edit.GetWidth(), eh = edit.GetHeight();
    if (ex == CW_USEDEFAULT)
        ex = 0;
    if (ey == CW_USEDEFAULT)
        ey = 0;
    if (ew == CW_USEDEFAULT)
        ew = width_;
    if (eh == CW_USEDEFAULT)
        eh = height_;
    edit.SetPosSize(ex, ey, ew, eh);
    const int created = edit.Create();
    // A font set before creation was only stored; the edit receives it here.
    if (created && font_)
        kvr::postMessage(edit.GetHWND(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), 1);
    return created;
}

// Keeps the difference between frame and edit: frame 500, edit 480 and a new width of 600 give an
// edit of 580. An edit whose size is not set takes the full new size.
void CEditWin::Resize(int width, int height)
{
    const int dx = edit.GetWidth() == CW_USEDEFAULT ? 0 : width_ - edit.GetWidth();
    const int dy = edit.GetHeight() == CW_USEDEFAULT ? 0 : height_ - edit.GetHeight();
    ComputeMargins();
    edit.SetSize(width - dx, height - dy);
    CWin::SetSize(width, height);
}

void CEditWin::SetPosSize(int x, int y, int width, int height)
{
    // Goes first because it derives the edit's size from the old frame size, which must not be
    // overwritten before.
    Resize(width, height);
    CWin::SetPosSize(x, y, width, height);
}

// The frame owns the brush made here; WndProc hands it out for the area around the text, while
// bkColour_ fills behind the letters.
void CEditWin::SetBkColor(COLORREF colour)
{
    if (ownsBrush_)
        kvr::deleteBrush(brush_);
    brush_ = kvr::createSolidBrush(colour);
    ownsBrush_ = 1;
    bkColour_ = colour;
    CWin::SetBkColor(colour);
}

// The frame owns the font from here on and deletes it when another is set or in the destructor.
void CEditWin::SetFont(HFONT font)
{
    // The font set again is not deleted: the edit would go on drawing with a font that no
    // longer exists, and the destructor would delete it a second time.
    if (font_ != font)
        kvr::deleteFont(font_);
    font_ = font;
    if (font_ && kvr::isWindow(edit.GetHWND()))
        kvr::postMessage(edit.GetHWND(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), 1);
}

// The font is not kept, so deleting it stays with the caller.
void CEditWin::PostFont(HFONT font)
{
    kvr::postMessage(edit.GetHWND(), WM_SETFONT, reinterpret_cast<WPARAM>(font), 1);
}

void CEditWin::Invalidate()
{
    kvr::invalidate(edit.GetHWND());
    CWin::Invalidate();
}

int CEditWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_DESTROY && kvr::WinWidget::from(edit.GetHWND()))
        kvr::destroyWindow(edit.GetHWND());
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    switch (msg) {
    case WM_CREATE: {
        const RECT r = kvr::getClientRect(hwnd_);
        Resize(r.right - r.left, r.bottom - r.top);
        return 0;
    }
    case WM_SIZE:
        edit.ApplyAnchors();
        return 0;
    case WM_CTLCOLOREDIT:
    // A read-only or disabled edit asks with this message instead of WM_CTLCOLOREDIT.
    case WM_CTLCOLORSTATIC: {
        CDc dc(reinterpret_cast<HDC>(wParam));
        dc.SetBkColor(bkColour_);
        dc.SetTextColor(textColor_);
        handlerResult_ = reinterpret_cast<intptr_t>(brush_);
        return 1;
    }
    default:
        return 0;
    }
}

// ---- CFileEditWin ----

CFileEditWin::CFileEditWin()
{
    // ES_WANTRETURN makes Enter start a new line instead of pressing the dialog's default button.
    edit.SetStyle(edit.GetStyle() | WS_VSCROLL | WS_HSCROLL | ES_WANTRETURN);
    SetBkColor(RGB(250, 250, 230));
    textColor_ = RGB(0, 0, 180);
    CWin::SetPosSize(10, 10, 500, 200);
    edit.SetPosSize(0, 0, 500, 200);
}

int CFileEditWin::LoadFile(const char* name, const char* folder)
{
    ChFile file;
    if (!file.OpenOrCreate(kvr::kernelModule(), name, folder))
        return 1;
    CString text;
    char block[1000];
    const int size = file.GetSize();
    int done = 0;
    while (done < size) {
        const int n = std::min(1000, size - done);
        // The bytes read are the growth of the file's count: 2500 bytes come as 1000, 1000 and
        // 500. A read without progress ends the loop.
        const int before = file.GetCount();
        const int after = file.Read(block, n);
        const int got = after - before;
        if (got <= 0)
            break;
        // A zero byte is dropped alone and the rest of its block kept: cutting the block's
        // text at it lost every byte after it, and saving the edit then wrote the file back
        // without them (lost data). The edit's text cannot hold the zero byte itself.
        for (int i = 0; i < got; ++i)
            if (block[i] != 0)
                text += block[i];
        done += got;
    }
    file.Close();
    kvr::setWindowText(edit.GetHWND(), text.c_str());
    return 1;
}

int CFileEditWin::SaveFile(const char* name, const char* folder)
{
    if (readOnly)
        return 0;
    const CString text = edit.GetText();
    ChFile file;
    // A file that cannot be created is reported as not saved, not as saved.
    if (!file.Create(kvr::kernelModule(), name, folder))
        return 0;
    file.Write(text.Ptr(), text.GetLength());
    file.Close();
    return 1;
}

int CFileEditWin::Open(CDialog* owner, const char* name, const char* folder)
{
    // Comes before Create, which uses the style; the file is loaded after it, as the text needs
    // the edit's window.
    if (readOnly)
        edit.SetEditFlags(8);
    parent_ = owner;
    const int created = Create();
    if (created)
        LoadFile(name, folder);
    return created;
}

// ---- CFileEditDialog ----

CFileEditDialog::CFileEditDialog()
{
    resourceName_ = "KvrAboutDlg";
    editor.SetBkColor(RGB(255, 255, 249));
    editor.edit.SetStyle(editor.edit.GetStyle() | ES_AUTOVSCROLL);
    editor.SetStyle(WS_VISIBLE);
    editor.SetFont(CreateCourierFont(16, 0));
    buttons_.AddButton(200, nullptr, kvr::kernel().GetExtraBitmap());
}

CFileEditDialog::~CFileEditDialog()
{
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
}

int CFileEditDialog::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    switch (msg) {
    case WM_INITDIALOG:
        if (dialogTitle_.GetLength())
            kvr::setWindowText(hwnd_, dialogTitle_.c_str());
        // The 454 by 322 dialog units end just left of the buttons, which start at 456. CWin's
        // version is called because the override would also resize the edit.
        editor.CWin::SetPosSize(0, 0, DlgToPixelX(454), DlgToPixelY(322));
        editor.edit.SetPosSize(0, 0, DlgToPixelX(454), DlgToPixelY(322));
        editor.Open(this, fileName.c_str(), nullptr);
        if (editor.readOnly)
            kvr::enableWindow(GetItem(3), false);
        return 0;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK: End(1); break;
        case IDCANCEL: End(0); break;
        // Only this button writes the file; IDOK and IDCANCEL just end the dialog with 1 or 0.
        case 3: editor.SaveFile(fileName.c_str()); break;
        case 4:
            if (HFONT font = ChooseFont(editor.GetFont()))
                editor.SetFont(font);
            break;
        default: break;
        }
        return 0;
    default:
        return 0;
    }
}

// Escape typed in the editor becomes a press of Cancel. The command is posted, so the dialog
// handles it after this call has returned.
int CFileEditDialog::PreTranslate(const MSG& msg)
{
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE &&
        (msg.hwnd == editor.edit.GetHWND() || msg.hwnd == editor.GetHWND())) {
        kvr::setFocus(GetItem(IDCANCEL));
        kvr::postMessage(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 1;
    }
    return 0;
}

int CFileEditDialog::Run(CWin* owner, const char* name, bool readOnly, const char* dir)
{
    // These are set before ModalRun, since WM_INITDIALOG loads the file and looks at readOnly.
    fileName = name;
    folder = dir;
    editor.readOnly = readOnly ? 1 : 0;
    return ModalRun(owner, nullptr);
}

HFONT CFileEditDialog::ChooseFont(HFONT current)
{
    kvr::FontSpec chosen;
    if (!kvr::pickFont(kvr::fontSpec(current), chosen))
        return nullptr;
    // The new font belongs to the caller, which passes it on to SetFont; a cancelled choice
    // returns null above and leaves the present font in use.
    return kvr::createFont(chosen);
}

int EditTextDialog(CWin* owner, const char* title, const char* fileName, int mode)
{
    CFileEditDialog dialog;
    dialog.SetDialogTitle(title);
    return dialog.Run(owner, fileName, mode == 1, nullptr);
}
