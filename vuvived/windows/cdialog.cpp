/*
 * Runs dialogs built from in-memory templates: looks a template up by name, converts its dialog
 * units to pixels, creates the window and its controls, and then answers their messages. CreateDlg
 * is the common path under ModalRun, which loops until End posts its result, and CreateModeless,
 * which returns at once. Messages arrive in WndProc, which offers them in a fixed order to context
 * help, a forwarding target, helpers, the notification handlers and the colour and drawing code. A
 * nonzero return means handled, and for colour messages handlerResult_ then carries the brush.
 * Dialog-wide colours and creation options are read while the dialog is built, so they are set
 * before that. The rest moves text, numbers, selections and rich text between the program and
 * controls addressed by id.
 */
#include "windows/cdialog.h"

#include "documents/contexthelp.h"
#include "framework/hfile.h"
#include "geometry/cfilescan.h"
#include "windows/cdc.h"
#include "windows/checktree.h"
#include "windows/sortablelist.h"
#include "windows/winwidget.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <mutex>
#include <string>

namespace kvr {

namespace {

// Guards the list behind templates(). It is not recursive, so addLibraryTemplates, which runs with
// it held, must fill the vector it is given and not call findDialogTemplate or addDialogTemplate.
std::mutex templateMutex;

// The list is a local static so that it exists at the first call, even one made while other
// globals are still being constructed.
std::vector<DlgTemplate>& templates()
{
    static std::vector<DlgTemplate> all;
    return all;
}

// Compares without regard to case. A null name matches nothing. The casts to unsigned char are
// needed because tolower is undefined for negative char values, which accented letters can have.
bool sameName(const std::string& a, const char* b)
{
    if (!b || a.size() != std::strlen(b))
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A numeric locale with "." as the decimal point, made once and kept for the life of the process,
// so that parsing does not depend on the locale the program has set.
locale_t cLocale()
{
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return c;
}

} // namespace

// Defined with the library's own templates.
void addLibraryTemplates(std::vector<DlgTemplate>& all);

// The library's own templates are loaded at the first search. Returns null when no name matches;
// the pointer refers to the element inside the shared list, not to a copy.
const DlgTemplate* findDialogTemplate(const char* name)
{
    std::lock_guard lock(templateMutex);
    std::vector<DlgTemplate>& all = templates();
    if (all.empty())
        addLibraryTemplates(all);
    for (const DlgTemplate& t : all)
        if (sameName(t.name, name))
            return &t;
    return nullptr;
}

void addDialogTemplate(const DlgTemplate& t)
{
    std::lock_guard lock(templateMutex);
    std::vector<DlgTemplate>& all = templates();
    // The library's templates must go in first. Otherwise the list would no longer be empty after
    // this call, the test for an empty list would never load them, and a template meant to replace
    // one of them would find nothing to replace.
    if (all.empty())
        addLibraryTemplates(all);
    for (DlgTemplate& existing : all) {
        if (sameName(existing.name, t.name.c_str())) {
            existing = t;
            return;
        }
    }
    all.push_back(t);
}

// A horizontal unit is a quarter of the base width, 7 pixels from 9 points up and 6 below. The
// added 2, with the sign of the value, rounds halves away from zero: 5 units at 9 points give (35
// + 2) / 4 = 9, and -5 give -9.
int dialogUnitsToPixelsX(int units, int pointSize)
{
    const int base = pointSize >= 9 ? 7 : 6;
    return (units * base + (units >= 0 ? 2 : -2)) / 4;
}

// A vertical unit is an eighth of the base height, 15 or 13 pixels, rounded the same way: 14 units
// at 8 points give (182 + 4) / 8 = 23.
int dialogUnitsToPixelsY(int units, int pointSize)
{
    const int base = pointSize >= 9 ? 15 : 13;
    return (units * base + (units >= 0 ? 4 : -4)) / 8;
}

// Formats in two passes, the first only to measure. A null format, a formatting error and an empty
// result all give an empty string.
CString formatV(const char* format, va_list args)
{
    if (!format)
        return CString();
    // vsnprintf uses up the argument list it is given, so the measuring pass works on a copy and
    // leaves args intact for the second pass.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    CString text;
    if (n <= 0)
        return text;
    char* buffer = text.GetBuffer(n);
    // Writes n characters and the terminator, so this relies on GetBuffer(n) leaving room for n +
    // 1 bytes.
    std::vsnprintf(buffer, static_cast<size_t>(n) + 1, format, args);
    return text;
}

// The text of gcvt with that many significant digits, "." as the decimal point.
CString gcvtText(double value, int digits)
{
    char buffer[64];
    // The digits are held to 1..17, as 17 are enough to tell any two doubles apart. With 5 digits
    // 1234567 becomes "1.2346e+06".
    std::snprintf(buffer, sizeof buffer, "%.*g", std::clamp(digits, 1, 17), value);
    // %g writes no thousands separators, so a comma can only be the decimal point of the current
    // locale.
    for (char& c : buffer)
        if (c == ',')
            c = '.';
    return CString(static_cast<const char*>(buffer));
}

// Reads "." as the decimal point whatever the current locale, which matches what gcvtText writes.
// Parsing stops at the first character that does not fit: "3,5" gives 3, and text without a number
// gives 0. The pointer must not be null.
double parseDouble(const char* text)
{
    return strtod_l(text, nullptr, cLocale());
}

} // namespace kvr

// ---- DoubleToText ----

const char* DoubleToText(double value)
{
    // The result points into a string kept per thread and is overwritten by the next call on the
    // same thread, so a caller that needs it longer has to copy it.
    thread_local std::string text;
    if (!std::isfinite(value)) {
        text = "0";
        return text.c_str();
    }
    // 15 significant digits and the decimal exponent, as ecvt gives them.
    char buffer[64];
    // One digit before the point and 14 after: 123.456 gives "1.23456000000000e+02". The loop
    // below keeps only the digits, "123456000000000", and stops at the exponent.
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    std::string digits;
    const char* p = buffer;
    const bool negative = *p == '-';
    for (; *p && *p != 'e' && *p != 'E'; ++p)
        if (std::isdigit(static_cast<unsigned char>(*p)))
            digits += *p;
    const int exponent = *p ? std::atoi(p + 1) : 0;
    // The number of digits that stand before the decimal point. 123.456 has exponent 2 and so dec
    // 3; 0.00123 has exponent -3 and so dec -2, meaning two zeros after the point. Zero is given
    // 0, so that it ends up as a bare fraction that is trimmed away.
    int dec = value == 0 ? 0 : exponent + 1;
    // Values with a point position beyond 200 either way are shown as "0", like those that are not
    // finite.
    if (dec < -200 || dec > 200) {
        text = "0";
        return text.c_str();
    }
    text.clear();
    if (negative)
        text += '-';
    // The length up to which the text must stay whole. It starts behind the sign and moves behind
    // the integer digits once they are written.
    int integerEnd = static_cast<int>(text.size());
    if (dec >= 1) {
        // Only 15 digits are known, so the places after them are filled with zeros: 1e20 has dec
        // 21 and gets 15 digits and 6 zeros.
        for (int i = 0; i < dec; ++i)
            text += i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
        integerEnd = static_cast<int>(text.size());
        text += '.';
        if (dec < static_cast<int>(digits.size()))
            text += digits.substr(static_cast<size_t>(dec));
    } else {
        // Below 1 no zero is written before the point: 0.00123 becomes ".00" followed by the
        // digits, and after trimming ".00123".
        text += '.';
        text.append(static_cast<size_t>(-dec), '0');
        text += digits;
    }
    // Cut to 15 characters, but never into the integer digits: a value of 1e15 or more cut
    // to 15 characters would show a number a power of ten smaller than it is.
    const int cut = std::max(15, integerEnd);
    // The cut drops characters and does not round. For 123.456 the text "123.456000000000" has 16
    // characters and loses the last one.
    if (static_cast<int>(text.size()) > cut)
        text.resize(static_cast<size_t>(cut));
    // Trailing zeros go, then the point if nothing is left behind it. Stopping at integerEnd keeps
    // the zeros of a whole number: 100 stays "100".
    while (static_cast<int>(text.size()) > integerEnd && (text.back() == '0' || text.back() == '.'))
        text.pop_back();
    // Zero, and a fraction so small that only zeros survived the cut, is trimmed down to nothing
    // or to a lone sign.
    if (text.empty() || text == "-")
        text = "0";
    return text.c_str();
}

// ---- CDialog ----

CDialog::CControlInfo::~CControlInfo()
{
    // The entry owns the object given to AttachCtrlObject and deletes it here, together with the
    // brush.
    delete attached;
    kvr::deleteBrush(brush);
}

CDialog::COwnerDrawButton::~COwnerDrawButton()
{
    // The bitmaps are deleted only when the button owns them, as it does when AddOwnerDrawBtn or
    // AddBitmap loaded them. Otherwise they remain the business of whoever supplied them.
    if (owned) {
        kvr::deleteBitmap(pressed);
        kvr::deleteBitmap(normal);
    }
}

// Built on the assignment, which first frees data, so data has to be null before this body runs;
// that is up to the member's initialiser in the class.
CDialog::RTFEditInfoStruct::RTFEditInfoStruct(const RTFEditInfoStruct& other)
{
    *this = other;
}

// A deep copy. Each object frees its own block, in the destructor or earlier in
// EditStreamCallback, so two objects sharing one block would free it twice.
CDialog::RTFEditInfoStruct& CDialog::RTFEditInfoStruct::operator=(const RTFEditInfoStruct& other)
{
    if (this == &other)
        return *this;
    std::free(data);
    // Emptied before the allocation, so that the object can still be destroyed if the allocation
    // fails and throws.
    data = nullptr;
    length = 0;
    position = other.position;
    if (other.data && other.length) {
        data = static_cast<char*>(std::malloc(other.length));
        if (!data)
            throw kvr::AllocationFailure;
        std::memcpy(data, other.data, other.length);
        length = other.length;
    }
    return *this;
}

CDialog::RTFEditInfoStruct::~RTFEditInfoStruct()
{
    std::free(data);
}

CDialog::CDialog()
    : helpManager_(std::make_unique<CContextHelpManager>()),
      treeList_(std::make_unique<TreeViewListkvr>(this)),
      sortableList_(std::make_unique<SortableListkvr>(this))
{
    ClassIdentification(26030100);
    className_ = "KVRDIALOG";
}

CDialog::~CDialog()
{
    // The flag decides who deletes a static bitmap: ReplaceStaticBitmapHandle can store one that
    // the caller keeps.
    for (int i = staticBitmaps_.GetCount() - 1; i >= 0; --i)
        if (staticBitmaps_[i].owned)
            kvr::deleteBitmap(staticBitmaps_[i].bitmap);
    // The brushes exist once a dialog with colours was created.
    kvr::deleteBrush(dialogBrush_);
    kvr::deleteBrush(ctrlsBrush_);
    // Cleared before the window is destroyed, so that a colour message handled during the
    // destruction cannot be answered with a deleted brush.
    dialogBrush_ = ctrlsBrush_ = nullptr;
    // On another thread than the window's this destroys nothing; the window part then has
    // the window destroyed on its own thread and waits for it a bounded time, since a
    // dialog window left alive would hand its next message to a freed object.
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
}

// The point size CreateDlg used for the same template, so that later unit conversions agree with
// the layout. Without a matching template 8 is assumed.
int CDialog::PointSize() const
{
    const kvr::DlgTemplate* t = kvr::findDialogTemplate(resourceName_.c_str());
    return t ? t->pointSize : 8;
}

// Creates the window and its controls, centres it, sends WM_INITDIALOG and shows it. Returns 1
// only if the window still exists at the end; every failure before that gives 0.
int CDialog::CreateDlg(const char* resourceName)
{
    // A null name keeps the one stored earlier. The name is stored because PointSize looks the
    // template up again later.
    if (resourceName)
        resourceName_ = resourceName;
    if (resourceName_.GetLength() == 0) {
        CObj::ShowError(CString(
            "CDialog::CreateDlg() è stata chiamata senza nome risorsa. CHIAMARE CDialog::CreateDlg() CON UN "
            "NOME RISORSA OPPURE IMPOSTARLA PRIMA DELLA CHIAMTA A CDialog::CreateDlg() TRAMITE LA FUNZIONE: "
            "CDialog::ResourceName()"));
        return 0;
    }
    if (!instance_)
        instance_ = kvr::kernel().GetInstance();
    if (!instance_) {
        CObj::ShowError(CString("CHIAMARE kvr.Start() prima di creare oggetti CDialog!"));
        return 0;
    }
    if (!kvr::kernel().GetResourceInstance()) {
        CObj::ShowError(CString("CHIAMARE kvr.SetDllIst() prima di creare oggetti CDialog!"));
        return 0;
    }
    // The templates are tables of the library, in place of the module's dialog resources:
    // one found is there in memory, so there is no loading or locking that could fail.
    const kvr::DlgTemplate* t = kvr::findDialogTemplate(resourceName_.c_str());
    if (!t) {
        CObj::ShowError(CString("Risorsa: ") + resourceName_, CString("Risorsa non trovata!"));
        return 0;
    }
    if (!kvr::guiThread("CDialog::CreateDlg()"))
        return 0;
    const int pt = t->pointSize;
    kvr::CreateSpec spec;
    spec.className = "KVRDIALOG";
    spec.title = t->title;
    spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    spec.width = kvr::dialogUnitsToPixelsX(t->cx, pt);
    spec.height = kvr::dialogUnitsToPixelsY(t->cy, pt);
    spec.parent = parent_ ? parent_->GetHWND() : nullptr;
    // An owner whose window is gone is dropped, and the dialog is created without an owner.
    if (spec.parent && !kvr::isWindow(spec.parent))
        spec.parent = nullptr;
    spec.instance = instance_;
    spec.object = this;
    spec.route = kvr::Route::Dialog;
    spec.pointSize = pt;
    // Cleared before the window is created, not after, so that a WM_DESTROY arriving during the
    // creation is not overwritten.
    destroyed_ = false;
    const HWND hwnd = kvr::createWindow(spec);
    if (!hwnd) {
        // Set again on failure, since CreateModeless, End and the destructor take this flag as the
        // sign that there is no window to keep or destroy.
        destroyed_ = true;
        CString text = CString("Classe : ") + className_ + ",  " + "Titolo : " + title_ + ",  ";
        kvr::showMessage(kvr::MessagePlain, "FINESTRA NON CREATA CDialog::Create(void)", text.c_str());
        return 0;
    }
    hwnd_ = hwnd;
    state_ |= 1;
    for (const kvr::DlgItem& item : t->items) {
        kvr::CreateSpec c;
        c.title = item.text ? item.text : "";
        // The controls are made visible at once but appear only with the dialog, which is shown
        // after WM_INITDIALOG.
        c.style = WS_CHILD | WS_VISIBLE | item.style;
        c.x = kvr::dialogUnitsToPixelsX(item.x, pt);
        c.y = kvr::dialogUnitsToPixelsY(item.y, pt);
        c.width = kvr::dialogUnitsToPixelsX(item.cx, pt);
        c.height = kvr::dialogUnitsToPixelsY(item.cy, pt);
        c.parent = hwnd;
        c.id = item.id;
        c.instance = instance_;
        c.route = kvr::Route::Control;
        c.pointSize = pt;
        // Read once for each control as it is created, so the option must be set before CreateDlg;
        // changing it later does not touch existing controls.
        c.notifyChange = (options_ & kvr::DlgNotifyEditChange) != 0;
        // Most template kinds map straight to a control type. The centred static, the default
        // button and the owner-drawn item are an existing type with a style bit added, or need
        // their bit to behave as such.
        switch (item.kind) {
        case kvr::DlgCtl::Static: c.ctl = kvr::Ctl::Static; break;
        case kvr::DlgCtl::CenteredStatic: c.ctl = kvr::Ctl::Static; c.style |= 1; break;
        case kvr::DlgCtl::Edit: c.ctl = kvr::Ctl::Edit; break;
        case kvr::DlgCtl::Button: c.ctl = kvr::Ctl::Button; break;
        case kvr::DlgCtl::DefButton: c.ctl = kvr::Ctl::Button; c.style |= BS_DEFPUSHBUTTON; break;
        case kvr::DlgCtl::CheckBox: c.ctl = kvr::Ctl::CheckBox; break;
        case kvr::DlgCtl::Radio: c.ctl = kvr::Ctl::Radio; break;
        case kvr::DlgCtl::GroupBox: c.ctl = kvr::Ctl::GroupBox; break;
        case kvr::DlgCtl::ComboBox: c.ctl = kvr::Ctl::ComboBox; break;
        case kvr::DlgCtl::ListBox: c.ctl = kvr::Ctl::ListBox; break;
        case kvr::DlgCtl::OwnerDraw: c.ctl = kvr::Ctl::OwnerDraw; c.style |= BS_OWNERDRAW; break;
        case kvr::DlgCtl::RichEdit: c.ctl = kvr::Ctl::RichEdit; break;
        case kvr::DlgCtl::TrackBar: c.ctl = kvr::Ctl::TrackBar; break;
        case kvr::DlgCtl::TreeView: c.ctl = kvr::Ctl::TreeView; break;
        }
        kvr::createWindow(c);
    }
    kvr::WinWidget* w = kvr::WinWidget::from(hwnd);
    // Centred on the owner, or on the screen.
    QRect area;
    // The owner's area is taken in screen coordinates. With the owner at (100, 100) and 400 x 300
    // in size, the centre is (299, 249), so a 200 x 100 dialog goes to (199, 199). With neither
    // owner nor screen the area stays invalid and the dialog is not moved.
    if (auto* owner = w->parentWidget())
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    // The message End posts in a modal run. It is set before WM_INITDIALOG, whose handler may
    // already call End.
    w->endMessage = KVR_MSG_DIALOG_END;
    // Sent when all controls exist and before anything is visible, so a handler can fill them by
    // id. ApplyDialogColors also makes the dialog's brushes on this message.
    kvr::sendMessage(hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(this));
    // The handler may have destroyed the window, so the handle is looked up afresh instead of
    // using w, which could then be dangling.
    if (kvr::WinWidget::from(hwnd))
        w->show();
    return kvr::WinWidget::from(hwnd) ? 1 : 0;
}

// Creates the dialog, runs its message loop and destroys it. Returns the loop's result as an int,
// or 0 when the dialog could not be created, which a caller cannot tell from a result of 0.
int CDialog::ModalRun(CWin* owner, const char* resourceName)
{
    // Set before CreateDlg because End chooses by this flag, and the WM_INITDIALOG handler may
    // call End while the dialog is still being created.
    modalRun_ = 1;
    modal_ = true;
    kvr::processPending();
    if (!instance_)
        instance_ = kvr::kernel().GetInstance();
    parent_ = owner;
    if (!CreateDlg(resourceName)) {
        modalRun_ = 0;
        modal_ = false;
        return 0;
    }
    kvr::ModalSpec spec;
    spec.own = hwnd_;
    if (owner && kvr::isWindow(owner->GetHWND())) {
        spec.owner = owner->GetHWND();
        // Collects every window above the dialog in the parent chain, not just the direct owner,
        // so that an owner which is itself a dialog has its own owners blocked too.
        for (HWND h = kvr::getParent(hwnd_); h; h = kvr::getParent(h))
            spec.blocked.push_back(h);
    }
    spec.holdOwnerPaint = (options_ & 1) != 0;
    spec.holdPaint = [this] { return IsHelpPopupShown(); };
    spec.preTranslate = [this](const MSG& msg) {
        // While the help popup is up, a key press other than Shift or Ctrl is used up: an empty
        // WM_COMMAND is posted to the dialog in its place and PreTranslate does not see the key.
        if (IsHelpPopupShown() && msg.message == WM_KEYDOWN && msg.wParam != VK_SHIFT && msg.wParam != VK_CONTROL) {
            kvr::postMessage(hwnd_, WM_COMMAND, 0, 0);
            return true;
        }
        return PreTranslate(msg) != 0;
    };
    const LRESULT result = kvr::runModal(spec);
    // End only posts a message in a modal run, so the window is normally still there and is
    // destroyed here. If it went away during the loop, WM_DESTROY has already set the flag.
    if (!destroyed_)
        kvr::destroyWindow(hwnd_);
    modalRun_ = 0;
    modal_ = false;
    return static_cast<int>(result);
}

// Creates the dialog without a loop of its own. It refuses with 0 while a window of this object
// exists, since hwnd_ can hold only one.
int CDialog::CreateModeless(CWin* owner, const char* resourceName)
{
    if (!destroyed_)
        return 0;
    modalRun_ = 0;
    modal_ = false;
    // The owner's instance comes first and the kernel's is the fallback. ModalRun differs: it
    // keeps an instance set before and asks the kernel only when there is none.
    instance_ = owner && owner->GetInstance() ? owner->GetInstance() : kvr::kernel().GetInstance();
    parent_ = owner;
    CreateDlg(resourceName);
    return 1;
}

// In a modal run the result is posted, so the handler that called End finishes with the window
// still alive and ModalRun destroys it afterwards. A modeless dialog is destroyed on the spot and
// the result is not used.
void CDialog::End(int result)
{
    if (modalRun_)
        kvr::postMessage(hwnd_, KVR_MSG_DIALOG_END, 0, result);
    else if (!destroyed_)
        kvr::destroyWindow(hwnd_);
}

// Forwarding needs both the pointer and bit 2. The bit shares its word with the dialog-wide colour
// bits 4 and 8, so it is set and cleared on its own. The dialog does not own the target.
void CDialog::SetMessageTarget(CObj* target)
{
    messageTarget_ = target;
    colourFlags_ |= 2;
}

void CDialog::ClearMessageTarget()
{
    messageTarget_ = nullptr;
    colourFlags_ &= ~2;
}

// Sets or clears the given bits and leaves the others. The options are read at creation and at the
// start of a modal run, so they belong before CreateDlg or ModalRun.
void CDialog::SetOption(unsigned bits, bool set)
{
    options_ = set ? (options_ | bits) : (options_ & ~bits);
}

// Returns 1 when the message was handled. The order matters: context help can stop a message
// before anyone else sees it, the target and the helpers see it but cannot stop it, and colours
// set for one control come before the dialog-wide ones.
int CDialog::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (contextHelpOn_ && helpManager_->HandleMessage(msg, wParam, lParam) == 1)
        return 1;
    if ((colourFlags_ & 2) && messageTarget_) {
        // The record lives on the stack, so the target may use it only during the call and must
        // not keep its address.
        KvrForwardRecord record{msg, wParam, lParam, this, 0};
        messageTarget_->WndProc(KVR_MSG_FORWARD, KVR_MSG_FORWARD_CODE, reinterpret_cast<intptr_t>(&record));
    }
    // A copy: a helper may remove itself while it handles the message.
    const std::vector<CDialogHelper*> helpers = helpers_;
    for (CDialogHelper* h : helpers)
        h->HandleMessage(msg, wParam, lParam);
    if (msg == WM_COMMAND) {
        const unsigned code = HIWORD(wParam);
        const int id = static_cast<int>(LOWORD(wParam));
        const HWND control = reinterpret_cast<HWND>(lParam);
        // These are combo box notification codes: 1 selection change, 2 double click, 3 focus
        // gained, 4 focus lost, 7 list dropped, 8 list closed. List boxes send 1 and 2 with the
        // same meaning. The edit codes 5 and 6 are left to the code below.
        if (code >= 1 && code <= 8 && code != 5 && code != 6) {
            int selection = -1;
            if (code == 1 || code == 2) {
                // List and combo boxes need different messages to read the selection, and the
                // first letter of the window class tells them apart. For other classes, or with
                // nothing selected, the handler gets -1.
                const CString cls = kvr::getClassName(control);
                const char first = cls.GetLength() ? cls.Ptr()[0] : 0;
                if (first == 'L' || first == 'l')
                    selection = static_cast<int>(kvr::sendMessage(control, LB_GETCURSEL, 0, 0));
                else if (first == 'C' || first == 'c')
                    selection = static_cast<int>(kvr::sendMessage(control, CB_GETCURSEL, 0, 0));
            }
            bool handled = false;
            switch (code) {
            case 1: handled = OnSelChange(control, id, selection); break;
            case 2: handled = OnDblClk(control, id, selection); break;
            case 3: handled = OnSetFocus(control, id); break;
            case 4: handled = OnKillFocus(control, id); break;
            case 7: handled = OnDropDown(control, id); break;
            case 8: handled = OnCloseUp(control, id); break;
            default: break;
            }
            return handled ? 1 : 0;
        }
    }
    // Recorded after the target and the helpers have seen the message. From here on End, ModalRun
    // and the destructor no longer try to destroy the window.
    if (msg == WM_DESTROY)
        destroyed_ = true;
    switch (msg) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // These messages carry the device context in wParam and the control in lParam. Without a
        // background for this control the result is null, and the dialog-wide colours at the end
        // get their turn.
        if (ApplyCtrlColors(kvr::getDlgCtrlID(reinterpret_cast<HWND>(lParam)), reinterpret_cast<HDC>(wParam)))
            return 1;
        break;
    default:
        break;
    }
    // Owner-drawn buttons go before the static bitmaps, so an id present in both lists is drawn as
    // a button.
    if ((msg == WM_DRAWITEM || msg == WM_MEASUREITEM) && buttons_.Handle(hwnd_, msg, wParam, lParam))
        return 1;
    if (msg == WM_DRAWITEM) {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // For WM_DRAWITEM wParam is the control id. The first entry with that id is drawn and ends
        // the search.
        for (int i = 0; dis && i < staticBitmaps_.GetCount(); ++i) {
            const staticctrlbitmap& entry = staticBitmaps_[i];
            if (entry.id == static_cast<int>(wParam)) {
                CDc dc(dis->hDC);
                dc.DrawBitmapInRect(entry.bitmap, dis->rcItem, entry.flags, entry.keyColor);
                return 1;
            }
        }
    }
    return ApplyDialogColors(msg, wParam, lParam) ? 1 : 0;
}

// ---- controls ----

HWND CDialog::GetItem(int id) const
{
    return kvr::getDlgItem(hwnd_, id);
}

LRESULT CDialog::SendItemMessage(int id, unsigned msg, WPARAM wParam, LPARAM lParam) const
{
    return kvr::sendMessage(GetItem(id), msg, wParam, lParam);
}

void CDialog::SetItemText(CString text, int id)
{
    kvr::setWindowText(GetItem(id), text.c_str());
}

void CDialog::SetItemInt(int value, int id)
{
    SetItemText(CString("%d", value), id);
}

void CDialog::SetItemUInt(unsigned value, int id)
{
    SetItemText(CString("%u", value), id);
}

// digits counts significant digits, not decimals, and large values switch to an exponent, as
// described at gcvtText.
void CDialog::SetItemDouble(double value, int id, int digits)
{
    SetItemText(kvr::gcvtText(value, digits), id);
}

void CDialog::SetItemDoubleFixed(double value, int id)
{
    SetItemText(CString(DoubleToText(value)), id);
}

void CDialog::SetItemDoubleMin(double value, int id, double minimum)
{
    // Compares the magnitude, so with a minimum of 0.001 the value -0.0005 shows "0.0". A NaN
    // fails the comparison and shows "0.0" as well.
    if (std::fabs(value) >= minimum)
        SetItemDouble(value, id, 5);
    else
        SetItemText(CString("0.0"), id);
}

void CDialog::SetItemDoubleFixedMin(double value, int id, double minimum)
{
    if (std::fabs(value) >= minimum)
        SetItemDoubleFixed(value, id);
    else
        SetItemText(CString("0.0"), id);
}

// capacity counts the terminator too. Returns the buffer it was given, untouched when that is null
// or the capacity is not positive.
char* CDialog::GetItemTextBuf(char* buffer, int id, int capacity) const
{
    if (!buffer || capacity <= 0)
        return buffer;
    // Makes the result an empty string if the message writes nothing, so callers that parse the
    // buffer never read uninitialised bytes.
    buffer[0] = 0;
    SendItemMessage(id, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

CString CDialog::GetItemText(int id) const
{
    return kvr::getWindowText(GetItem(id));
}

// Reads up to 39 characters and converts the leading number: "12abc" gives 12, and empty or
// non-numeric text gives 0, which looks the same as a real 0.
int CDialog::GetItemInt(int id) const
{
    char buffer[40];
    GetItemTextBuf(buffer, id, sizeof buffer);
    return static_cast<int>(std::atol(buffer));
}

int CDialog::GetItemLong(int id) const
{
    char buffer[40];
    GetItemTextBuf(buffer, id, sizeof buffer);
    return static_cast<int>(std::strtol(buffer, nullptr, 10));
}

// The text must use "." as the decimal point, whatever the locale; this reads back what
// SetItemDouble wrote, to the digits shown.
double CDialog::GetItemDouble(int id) const
{
    char buffer[40];
    GetItemTextBuf(buffer, id, sizeof buffer);
    return kvr::parseDouble(buffer);
}

// The text of the selected entry, not of the edit field. No selection or a failing message gives
// an empty string.
CString CDialog::GetComboText(int id) const
{
    const int sel = static_cast<int>(SendItemMessage(id, CB_GETCURSEL, 0, 0));
    if (sel < 0)
        return CString();
    const int n = static_cast<int>(SendItemMessage(id, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0));
    if (n < 0)
        return CString();
    CString text;
    // The reported length leaves out the terminator, so the buffer is made larger than n. Truncate
    // then sets the length to what was really delivered, 0 on an error.
    char* buffer = text.GetBuffer(n + 10);
    const int got = static_cast<int>(SendItemMessage(id, CB_GETLBTEXT, static_cast<WPARAM>(sel),
                                                     reinterpret_cast<LPARAM>(buffer)));
    text.Truncate(got < 0 ? 0 : got);
    return text;
}

// A list box cannot change an entry in place, so the old one is deleted and the new one inserted
// at the same index. An index that does not exist fails at the deletion, before anything has
// changed.
bool CDialog::ReplaceListItem(int id, int index, const char* text)
{
    const HWND list = GetItem(id);
    const bool multiple = (kvr::getStyle(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    if (multiple) {
        // Read before the deletion, which loses the entry's selected state. LB_SETSEL then
        // restores it, with the state in wParam and the index in lParam.
        const LRESULT selected = kvr::sendMessage(list, LB_GETSEL, static_cast<WPARAM>(index), 0);
        if (kvr::sendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0) == LB_ERR)
            return false;
        if (kvr::sendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) != index)
            return false;
        kvr::sendMessage(list, LB_SETSEL, selected > 0 ? 1 : 0, index);
        return true;
    }
    // Deleting the selected entry clears the selection, so the index is saved first and set again
    // after the insertion; -1 means that nothing was selected.
    const LRESULT current = kvr::sendMessage(list, LB_GETCURSEL, 0, 0);
    if (kvr::sendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0) == LB_ERR)
        return false;
    const LRESULT at = kvr::sendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    if (current != -1)
        kvr::sendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(current), 0);
    return at == index;
}

// Gives the selected indices for either type of list box: any number of them for multiple
// selection, at most one otherwise, and an empty array when nothing is selected.
CArray<int> CDialog::GetListSelection(int id) const
{
    CArray<int> result;
    result.SetGrowthStep(5);
    const HWND list = GetItem(id);
    if (kvr::getStyle(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) {
        const int n = static_cast<int>(kvr::sendMessage(list, LB_GETSELCOUNT, 0, 0));
        if (n > 0) {
            std::vector<int> items(static_cast<size_t>(n));
            const int got = static_cast<int>(
                kvr::sendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(items.data())));
            // got is the number really copied. An error is negative, so the loop does not run.
            for (int i = 0; i < got; ++i)
                result.Add(items[static_cast<size_t>(i)]);
        }
    } else {
        const int sel = static_cast<int>(kvr::sendMessage(list, LB_GETCURSEL, 0, 0));
        if (sel >= 0)
            result.Add(sel);
    }
    return result;
}

// The line is formatted whole, however long: a fixed buffer of 1024 bytes would be
// overrun by a longer line.
void CDialog::AddListLine(int id, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const CString line = kvr::formatV(format, args);
    va_end(args);
    SendItemMessage(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

void CDialog::AddComboLine(int id, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const CString line = kvr::formatV(format, args);
    va_end(args);
    SendItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

// Bit n stands for id first + n: with ids 100 to 103, and 100 and 102 checked, the mask is 1 | 4 =
// 5. Bits repeat after 32 ids, so a range should not be longer. A missing or undetermined control
// counts as not checked.
int CDialog::GetCheckMask(int first, int last) const
{
    int mask = 0;
    for (int id = first; id <= last; ++id)
        if (SendItemMessage(id, BM_GETCHECK, 0, 0) == BST_CHECKED)
            mask |= 1 << ((id - first) % 32);
    return mask;
}

// The reverse of GetCheckMask: 5 checks the first and third control and unchecks the others in the
// range.
void CDialog::SetCheckMask(int first, int last, int mask)
{
    for (int id = first; id <= last; ++id)
        SendItemMessage(id, BM_SETCHECK, (mask >> ((id - first) % 32)) & 1 ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Goes upwards by id, which suits radio groups with consecutive ids. Returns -1 when none is
// checked or the range is empty.
int CDialog::FirstChecked(int first, int last) const
{
    for (int id = first; id <= last; ++id)
        if (SendItemMessage(id, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return id;
    return -1;
}

namespace {

// The folder scan behind the combo filling and the file reports.
class InternalScan : public CFileScan {
public:
    // Holds the dialog by reference, so a scan must not outlive it; both users keep the scan as a
    // local variable. Mode 1 fills combo box id, mode 2 reports to the dialog and does not use id.
    InternalScan(CDialog& dialog, int id, int mode) : dialog_(dialog), id_(id), mode_(mode) {}
    int OnFile(CString path, int kind) override
    {
        // Only entries of kind CFS_FILE go into the combo box, by title; anything else the scan
        // reports is passed over.
        if (mode_ == 1) {
            if (kind == CFS_FILE) {
                const CString name = ExtractFileTitle(path);
                dialog_.SendItemMessage(id_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
            }
            return 1;
        }
        // The pointer refers to this call's own copy of the path, so OnChildMessage must copy the
        // text if it wants to keep it. Its return value is handed on to the scan.
        if (mode_ == 2)
            return dialog_.OnChildMessage(13546, reinterpret_cast<uintptr_t>(path.c_str()), kind);
        return 1;
    }

private:
    CDialog& dialog_;
    int id_;
    int mode_;
};

// An empty folder means the module's directory. A final slash is added only when missing, so
// "/data" and "/data/" both give "/data/".
CString scanFolder(CString folder)
{
    if (folder.GetLength() == 0)
        folder = GetModuleDir();
    if (folder.GetLength() > 0 && folder.Ptr()[folder.GetLength() - 1] != '/')
        folder += '/';
    return folder;
}

} // namespace

// Adds to what the combo box already holds, since nothing is cleared first, then selects the first
// entry. Returns the result of the scan.
int CDialog::FillComboWithFiles(int id, CString pattern, CString folder)
{
    InternalScan scan(*this, id, 1);
    const int result = scan.Scan(scanFolder(folder), pattern);
    SendItemMessage(id, CB_SETCURSEL, 0, 0);
    return result;
}

int CDialog::ReportFiles(CString pattern, CString folder, bool subfolders)
{
    InternalScan scan(*this, 0, 2);
    // Has to be set before Scan, which starts the walk immediately.
    scan.recursive = subfolders ? 1 : 0;
    return scan.Scan(scanFolder(folder), pattern);
}

int CDialog::DlgToPixelX(int units) const
{
    return kvr::dialogUnitsToPixelsX(units, PointSize());
}

int CDialog::DlgToPixelY(int units) const
{
    return kvr::dialogUnitsToPixelsY(units, PointSize());
}

bool CDialog::GetSortedInfo(int, int*, int*, bool*) const
{
    // The box goes through the library's message sink, which stands for the system's
    // message box and has no owner window.
    kvr::showMessage(kvr::MessageError,
                     "bool CDialog::GetSortedInfo(int ListBoxId, int *colonna, int *cursel, bool *bAscending) const",
                     "DA FARE!");
    return false;
}

int CDialog::AddSortableList(int id, int columns, const int* kinds, const int* headerIds, const int* tabStops)
{
    // tabStops holds one position fewer than there are columns, so it may be null for a single
    // column. Both other arrays must have an entry for each column.
    if (columns <= 0 || columns > 256 || !kinds || !headerIds || (columns > 1 && !tabStops))
        return 0;
    std::vector<unsigned char> k;
    // Only the low byte of each kind is kept.
    for (int j = 0; j < columns; ++j)
        k.push_back(static_cast<unsigned char>(kinds[j] & 0xFF));
    return sortableList_->AddList(id, k, std::vector<int>(headerIds, headerIds + columns),
                                  std::vector<int>(tabStops, tabStops + (columns - 1)))
               ? 1
               : 0;
}

int CDialog::AddListRow(int id, const char* text)
{
    return sortableList_->AddRow(id, text ? text : "") ? 1 : 0;
}

bool CDialog::SortList(int id, int column)
{
    return sortableList_->Sort(id, column);
}

bool CDialog::SetListRowText(int id, int key, const char* text)
{
    return sortableList_->SetRowText(id, key, text ? text : "");
}

int CDialog::GetListRowKey(int id, int position) const
{
    return sortableList_->GetRowKey(id, position);
}

// The dialog only borrows the helper, so it must be removed before it is deleted. Null and
// repeated pointers are ignored; a helper listed twice would get each message twice.
void CDialog::AddHelper(CDialogHelper* helper)
{
    if (helper && std::find(helpers_.begin(), helpers_.end(), helper) == helpers_.end())
        helpers_.push_back(helper);
}

void CDialog::RemoveHelper(CDialogHelper* helper)
{
    // May be called by a helper from within HandleMessage, because WndProc walks a copy of the
    // list. That copy still holds the removed helper until the current message is done.
    helpers_.erase(std::remove(helpers_.begin(), helpers_.end(), helper), helpers_.end());
}

int CDialog::LoadContextHelp(CString file, const char* section)
{
    // Switches the help on before loading and whatever the outcome, so WndProc starts passing
    // messages to the help manager either way.
    contextHelpOn_ = 1;
    return helpManager_->Load(file, section);
}

int CDialog::SetContextHelp(int id, CString text)
{
    contextHelpOn_ = 1;
    helpManager_->SetHelp(id, text);
    return 1;
}

CString CDialog::SetDefaultHelpText(CString text)
{
    helpManager_->SetDefaultText(text);
    return helpManager_->GetDefaultText();
}

void CDialog::EnableAudioHelp(CString programDir, const char* programName, CString audioDir)
{
    helpManager_->EnableAudioHelp(programDir, programName, audioDir);
}

void CDialog::SetContextHelpAudio(CString program, const char* name, CString prefix)
{
    helpManager_->SetAudio(program, name, prefix);
}

bool CDialog::IsHelpPopupShown() const
{
    return helpManager_->IsPopupShown() != 0;
}

// ---- dialog-wide colours ----

void CDialog::SetDialogBkColor(COLORREF c)
{
    // Bit 4 switches the dialog-wide background on. The brush is made from this colour at
    // WM_INITDIALOG, so a later call changes the stored colour but not the brush already in use.
    colourFlags_ |= 4;
    dialogBkColor_ = c;
}

COLORREF CDialog::SetBkColor(COLORREF c)
{
    SetDialogBkColor(c);
    // 5 is 1 | 4: the background then applies to the dialog surface and to static controls, and no
    // longer to list boxes, scroll bars or owner-drawn items.
    bkKinds_ = 5;
    return c;
}

void CDialog::SetCtrlsBkColor(COLORREF c)
{
    colourFlags_ |= 4;
    // Keeps WM_INITDIALOG from replacing the controls' colour with the dialog's.
    ctrlsBkExplicit_ = 1;
    ctrlsBkColor_ = c;
}

void CDialog::SetTextColor(COLORREF c)
{
    colourFlags_ |= 8;
    textColor_ = c;
}

void CDialog::SetStaticTextColor(COLORREF c)
{
    SetTextColor(c);
    // Of the bits in 5 only 4, for static controls, matters to text, since the dialog surface has
    // none.
    textKinds_ = 5;
}

// Handles the frame items and the dialog-wide colours. Returns true when handlerResult_ holds a
// brush for the message. Edit fields and buttons have no case here, so they are coloured only
// through their own entry.
bool CDialog::ApplyDialogColors(unsigned msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DRAWITEM) {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Comes before the test of the colour flags, so the frames are drawn in dialogs without
        // colours too. Ids above 10000 that DrawCtrlFrame does not know continue below.
        if (dis && static_cast<int>(dis->CtlID) > 10000) {
            CDc dc(dis->hDC);
            dc.SetBkColor(RGB(192, 192, 192));
            if (DrawCtrlFrame(dis->hwndItem, dis->hDC, static_cast<int>(dis->CtlID))) {
                handlerResult_ = reinterpret_cast<intptr_t>(kvr::stockLightGrayBrush());
                return true;
            }
        }
    }
    if (!(colourFlags_ & (4 | 8)))
        return false;
    int kind = 0;
    HDC hdc = reinterpret_cast<HDC>(wParam);
    switch (msg) {
    case WM_INITDIALOG:
        // The same object can be created again, so brushes left from an earlier window are deleted
        // before new ones are made.
        kvr::deleteBrush(dialogBrush_);
        kvr::deleteBrush(ctrlsBrush_);
        dialogBrush_ = kvr::createSolidBrush(dialogBkColor_);
        if (!ctrlsBkExplicit_)
            ctrlsBkColor_ = dialogBkColor_;
        ctrlsBrush_ = kvr::createSolidBrush(ctrlsBkColor_);
        // Returns false so that the message still counts as not handled.
        return false;
    case WM_CTLCOLORDLG:
        if ((colourFlags_ & 4) && (bkKinds_ & 1)) {
            handlerResult_ = reinterpret_cast<intptr_t>(dialogBrush_);
            return true;
        }
        return false;
    // Each kind is one bit tested against bkKinds_ and textKinds_: 1 dialog surface, 4 static, 8
    // owner-drawn, 16 list box, 32 scroll bar.
    case WM_CTLCOLORSTATIC: kind = 4; break;
    case WM_CTLCOLORLISTBOX: kind = 16; break;
    case WM_CTLCOLORSCROLLBAR: kind = 32; break;
    case WM_DRAWITEM: {
        kind = 8;
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Here wParam is a control id and not a device context, so the context must come from the
        // structure.
        hdc = dis ? dis->hDC : nullptr;
        break;
    }
    default:
        return false;
    }
    CDc dc(hdc);
    if (colourFlags_ & 4) {
        // With a background set, a kind outside its mask is left alone completely, even if the
        // text colour would include it.
        if (!(bkKinds_ & kind))
            return false;
        dc.SetBkColor(ctrlsBkColor_);
    }
    if ((colourFlags_ & 8) && (textKinds_ & kind))
        dc.SetTextColor(textColor_);
    // Also returned when only a text colour is set; WM_INITDIALOG made this brush in that case
    // too.
    handlerResult_ = reinterpret_cast<intptr_t>(ctrlsBrush_);
    return true;
}

// Draws a one-pixel 3D edge around a light grey area: 10001 looks sunken, grey at top and left and
// white at bottom and right, and 10002 is the reverse. Returns 0 for other ids without drawing.
int CDialog::DrawCtrlFrame(HWND item, HDC hdc, int id)
{
    if (id != 10001 && id != 10002)
        return 0;
    const RECT r = kvr::getClientRect(item);
    const int w = r.right - r.left, h = r.bottom - r.top;
    CDc dc(hdc);
    dc.FillRect(RECT{0, 0, w, h}, kvr::brushColour(kvr::stockLightGrayBrush()));
    const COLORREF grey = RGB(127, 127, 127), white = RGB(255, 255, 255);
    const COLORREF a = id == 10001 ? grey : white;
    const COLORREF b = id == 10001 ? white : grey;
    // Line leaves out its end point. At 20 x 10 the top line covers x 0 to 18 and the right one y
    // 0 to 8, so the corner pixel (19, 9) keeps the fill colour.
    dc.Line(0, 0, w - 1, 0, 1, a);
    dc.Line(0, 0, 0, h - 1, 1, a);
    dc.Line(0, h - 1, w - 1, h - 1, 1, b);
    dc.Line(w - 1, 0, w - 1, h - 1, 1, b);
    return 1;
}

// ---- per-control colours ----

int CDialog::FindCtrlInfo(int id, int* index) const
{
    for (int i = 0; i < controlColours_.GetCount(); ++i) {
        if (controlColours_.GetAt(i)->id == id) {
            if (index)
                *index = i;
            return 1;
        }
    }
    return 0;
}

namespace {

// The one place where entries are looked up or made. The array holds pointers, so an entry stays
// at its address when the array grows. Returns null when the id is unknown and create is false, or
// when the array cannot take the new entry.
CDialog::CControlInfo* entryFor(CDialog::CControlInfoArray& array, int id, bool create)
{
    for (int i = 0; i < array.GetCount(); ++i)
        if (array.GetAt(i)->id == id)
            return array.GetAt(i);
    if (!create)
        return nullptr;
    auto* entry = new CDialog::CControlInfo;
    entry->id = id;
    if (!array.Add(entry)) {
        delete entry;
        return nullptr;
    }
    return entry;
}

} // namespace

// Entry flags: 1 background in use, 2 text colour in use, 4 brush present. Calling it again for
// the same id changes the existing entry.
int CDialog::SetCtrlColors(int id, COLORREF text, COLORREF background)
{
    CControlInfo* e = entryFor(controlColours_, id, true);
    if (!e)
        return 0;
    e->textColor = text;
    e->bkColor = background;
    e->flags |= 1 | 2;
    // The previous brush is deleted first, so repeated colour changes do not pile up brushes.
    kvr::deleteBrush(e->brush);
    e->brush = kvr::createSolidBrush(background);
    e->flags |= 4;
    return 1;
}

int CDialog::SetCtrlBkColor(int id, COLORREF colour, bool textOn)
{
    CControlInfo* e = entryFor(controlColours_, id, true);
    if (!e)
        return 0;
    e->bkColor = colour;
    e->flags |= 1;
    // Switches on the text colour the entry already has; it does not set one. When textOn is false
    // an earlier switch stays as it was.
    if (textOn)
        e->flags |= 2;
    kvr::deleteBrush(e->brush);
    e->brush = kvr::createSolidBrush(colour);
    e->flags |= 4;
    return 1;
}

int CDialog::GetCtrlBkColor(int id, COLORREF* colour) const
{
    // The cast is needed only because entryFor takes a changeable array. With create false the
    // array is not modified.
    CControlInfo* e = entryFor(const_cast<CControlInfoArray&>(controlColours_), id, false);
    if (!e || !(e->flags & 1))
        return 0;
    if (colour)
        *colour = e->bkColor;
    return 1;
}

int CDialog::GetCtrlTextColor(int id, COLORREF* colour) const
{
    CControlInfo* e = entryFor(const_cast<CControlInfoArray&>(controlColours_), id, false);
    if (!e || !(e->flags & 2))
        return 0;
    if (colour)
        *colour = e->textColor;
    return 1;
}

// The brush still belongs to the entry: the caller must not delete it, and it ends with the next
// colour change or removal.
HBRUSH CDialog::GetCtrlBrush(int id) const
{
    CControlInfo* e = entryFor(const_cast<CControlInfoArray&>(controlColours_), id, false);
    return e && (e->flags & 4) ? e->brush : nullptr;
}

int CDialog::RemoveCtrlBkColor(int id)
{
    CControlInfo* e = entryFor(controlColours_, id, false);
    if (!e || !(e->flags & 1))
        return 0;
    // Clears all flags, so the text colour is switched off as well. The entry itself stays, with
    // its stored colours and any attached object.
    e->flags = 0;
    kvr::deleteBrush(e->brush);
    // Must be cleared, because the entry's destructor and the next colour change delete whatever
    // brush is stored.
    e->brush = nullptr;
    return 1;
}

int CDialog::EnableCtrlTextColor(int id)
{
    CControlInfo* e = entryFor(controlColours_, id, false);
    if (!e)
        return 0;
    e->flags |= 2;
    return 1;
}

// Only the flag changes, so the stored colour comes back with EnableCtrlTextColor.
int CDialog::DisableCtrlTextColor(int id)
{
    CControlInfo* e = entryFor(controlColours_, id, false);
    if (!e)
        return 0;
    e->flags &= ~2;
    return 1;
}

int CDialog::RemoveCtrlInfo(int id)
{
    int index = 0;
    if (!FindCtrlInfo(id, &index))
        return 0;
    return controlColours_.RemoveAt(index);
}

// Hands the object over: the entry deletes it in its destructor, so it must come from new and the
// caller must not delete it.
int CDialog::AttachCtrlObject(int id, CObj* object)
{
    CControlInfo* e = entryFor(controlColours_, id, true);
    if (!e)
        return 0;
    e->attached = object;
    return 1;
}

CObj* CDialog::GetCtrlObject(int id) const
{
    CControlInfo* e = entryFor(const_cast<CControlInfoArray&>(controlColours_), id, false);
    return e ? e->attached : nullptr;
}

// Sets the control's colours on the context and returns the background brush, also left in
// handlerResult_. Null means that the control has no background of its own.
HBRUSH CDialog::ApplyCtrlColors(int id, HDC hdc)
{
    CControlInfo* e = entryFor(controlColours_, id, false);
    if (!e)
        return nullptr;
    CDc dc(hdc);
    if (e->flags & 2)
        dc.SetTextColor(e->textColor);
    // A text colour alone is set on the context but does not end the message. The dialog-wide step
    // then works on the same context and may set its own text colour over it.
    if (!(e->flags & 1))
        return nullptr;
    dc.SetBkColor(e->bkColor);
    handlerResult_ = reinterpret_cast<intptr_t>(e->brush);
    return e->brush;
}

// ---- owner-drawn buttons and static bitmaps ----

int CDialog::COwnerDrawButtonArray::AddButton(int id, HBITMAP pressed, HBITMAP normal)
{
    auto* button = new (std::nothrow) COwnerDrawButton;
    if (!button) {
        CObj::ShowError(CString("new FALLITO in: COwnerDrawButtonArray::AddButton()"));
        return 0;
    }
    button->id = id;
    button->pressed = pressed;
    button->normal = normal;
    // Add gives the position counted from 1, with 0 for failure, which is why the callers use
    // GetAt(n - 1).
    const int n = Add(button);
    if (!n)
        delete button;
    return n;
}

bool CDialog::COwnerDrawButtonArray::Handle(HWND window, unsigned msg, WPARAM wParam, LPARAM lParam)
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetAt(i)->HandleDraw(window, msg, wParam, lParam))
            return true;
    return false;
}

// Answers only for its own control id. A button with both pictures has two states; one with only a
// normal picture is shown as a plain image.
int CDialog::COwnerDrawButton::HandleDraw(HWND, unsigned msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_MEASUREITEM) {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!mis || static_cast<int>(mis->CtlID) != id)
            return 0;
        // A nominal size: the drawing below goes by the item's window or rectangle, not by these
        // numbers.
        mis->itemWidth = 10;
        mis->itemHeight = 10;
        return 1;
    }
    if (msg != WM_DRAWITEM)
        return 0;
    const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!dis || static_cast<int>(dis->CtlID) != id)
        return 0;
    CDc dc(dis->hDC);
    // Without a pressed picture nothing is drawn in this state, yet the message counts as handled.
    if (dis->itemState & ODS_SELECTED) {
        if (pressed)
            dc.DrawBitmapResize(dis->hwndItem, pressed);
    } else if (normal && pressed) {
        // The key colour is applied only to the normal picture, never to the pressed one.
        if (keyed)
            dc.DrawBitmapKeyed(dis->hwndItem, normal, keyColor);
        else
            dc.DrawBitmapResize(dis->hwndItem, normal);
    } else if (normal) {
        // Picture mode: scaled down to the item, never up.
        int w = 0, h = 0;
        kvr::bitmapSize(normal, w, h);
        const int right = dis->rcItem.right, bottom = dis->rcItem.bottom;
        // s is the larger of the width and height ratios, so both sides fit. A 200 x 100 picture
        // in a 100 x 40 item first gives s = 2, but a height of 50 is too much, so s becomes 2.5
        // and the picture is drawn at 80 x 40. At 1 or below it keeps its natural size.
        double s = right > 0 ? static_cast<double>(w) / right : 0;
        if (s > 0 && bottom < h / s && bottom > 0)
            s = static_cast<double>(h) / bottom;
        if (s > 1) {
            dc.DrawBitmapInRect(normal, RECT{0, 0, static_cast<int>(w / s), static_cast<int>(h / s)}, KVR_BMP_STRETCH, 0);
        } else {
            dc.DrawBitmapAt(normal, 0, 0);
        }
    }
    return 1;
}

int CDialog::AddOwnerDrawBtn(int id, const char* pressedName, const char* normalName)
{
    if (!kvr::kernel().GetResourceInstance()) {
        CObj::ShowError(CString("no Kernel.ResourceIst()"), CString("CDialog::AddOwnerDrawBtn()"));
        return 0;
    }
    // A null or empty name leaves that picture out. Without a pressed picture the button is drawn
    // in picture mode.
    HBITMAP pressed = pressedName && *pressedName ? kvr::loadBitmap(pressedName) : nullptr;
    HBITMAP normal = normalName && *normalName ? kvr::loadBitmap(normalName) : nullptr;
    const int n = buttons_.AddButton(id, pressed, normal);
    // The bitmaps were loaded here, so the button is made their owner and deletes them in its
    // destructor.
    if (n)
        buttons_.GetAt(n - 1)->owned = 1;
    return n;
}

int CDialog::AddOwnerDrawBtn(int id, const char* pressedName, const char* normalName, COLORREF key)
{
    const int n = AddOwnerDrawBtn(id, pressedName, normalName);
    if (n) {
        buttons_.GetAt(n - 1)->keyColor = key;
        buttons_.GetAt(n - 1)->keyed = 1;
    }
    return n;
}

int CDialog::AddBitmap(int id, const char* name)
{
    if (!kvr::kernel().GetResourceInstance()) {
        CObj::ShowError(CString("no Kernel.ResourceIst()"), CString("CDialog::AddBitmap()"));
        return 0;
    }
    // Leaving out the pressed picture selects picture mode: the image is scaled down to fit but
    // not enlarged.
    const int n = buttons_.AddButton(id, nullptr, kvr::loadBitmap(name));
    if (n)
        buttons_.GetAt(n - 1)->owned = 1;
    return n;
}

// On success the dialog owns the bitmap and deletes it in its destructor. On false it stays with
// the caller, as AddStaticBitmap relies on when it deletes it.
bool CDialog::AddStaticBitmapHandle(int id, HBITMAP bitmap, int flags, COLORREF key)
{
    if (!bitmap)
        return false;
    staticctrlbitmap entry;
    entry.bitmap = bitmap;
    // Flags without a size mode get natural size: 32, horizontal centring alone, becomes 33.
    entry.flags = (flags & (KVR_BMP_NATURAL | KVR_BMP_FIT | KVR_BMP_STRETCH)) ? flags : flags | KVR_BMP_NATURAL;
    entry.id = id;
    entry.owned = 1;
    entry.keyColor = key;
    return staticBitmaps_.Add(entry) != 0;
}

bool CDialog::AddStaticBitmap(int id, const char* name, int flags, COLORREF key)
{
    HBITMAP bitmap = kvr::loadBitmap(name);
    if (!bitmap)
        return false;
    if (!AddStaticBitmapHandle(id, bitmap, flags, key)) {
        kvr::deleteBitmap(bitmap);
        return false;
    }
    return true;
}

// Changes the picture of an entry added before, keeping its flags and key colour. Returns false
// when the id has no entry, and the new bitmap then stays with the caller. It does not repaint the
// control.
bool CDialog::ReplaceStaticBitmapHandle(int id, HBITMAP bitmap, bool owned)
{
    for (int i = staticBitmaps_.GetCount() - 1; i >= 0; --i) {
        staticctrlbitmap& entry = staticBitmaps_[i];
        if (entry.id != id)
            continue;
        // Giving back the bitmap the entry already holds must not delete it: the entry
        // would keep, draw and at the end delete a freed bitmap.
        if (entry.owned && entry.bitmap != bitmap)
            kvr::deleteBitmap(entry.bitmap);
        entry.bitmap = bitmap;
        entry.owned = owned ? 1 : 0;
        return true;
    }
    return false;
}

bool CDialog::ReplaceStaticBitmap(int id, const char* name)
{
    HBITMAP bitmap = kvr::loadBitmap(name);
    if (!bitmap)
        return false;
    // No entry took the bitmap, so it has to be deleted here.
    if (!ReplaceStaticBitmapHandle(id, bitmap, true)) {
        kvr::deleteBitmap(bitmap);
        return false;
    }
    return true;
}

// ---- rich text ----

unsigned CDialog::EditStreamCallback(uintptr_t cookie, unsigned char* buffer, int requested, int* got)
{
    // Copies the next piece of the source and moves the position on. With 10000 bytes and requests
    // of 4096 the calls deliver 4096, 4096 and 1808 bytes, and the next one finds nothing left.
    auto* source = reinterpret_cast<RTFEditInfoStruct*>(cookie);
    if (!source || !buffer || requested <= 0 || !got)
        return 1;
    const uint32_t left = source->length - source->position;
    const uint32_t n = std::min(static_cast<uint32_t>(requested), left);
    if (n > 0) {
        std::memcpy(buffer, source->data + source->position, n);
        source->position += n;
        *got = static_cast<int>(n);
        return 0;
    }
    // The text is freed as soon as it has been read, while the entry stays in rtfSources_.
    // Clearing the pointer keeps the entry's destructor from freeing it again.
    std::free(source->data);
    source->data = nullptr;
    source->length = 0;
    source->position = 0;
    *got = 0;
    // Nonzero tells the control to stop reading; with got at 0 this is the normal end of the text.
    return 1;
}

int CDialog::StreamIn(int id, int index)
{
    // For an edit control a limit of 0 means the largest it supports, so that a long text is not
    // cut off.
    SendItemMessage(id, EM_LIMITTEXT, 0, 0);
    // The control reads the source through the stream callback until it is empty, and
    // shows it formatted.
    EDITSTREAM stream{reinterpret_cast<uintptr_t>(&rtfSources_[index]), 0, &CDialog::EditStreamCallback};
    // The cookie is the address of an array element, which a later Add could move. That is no
    // problem because the control reads the whole source before this call returns.
    SendItemMessage(id, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    return 1;
}

int CDialog::SetRtfText(int id, CString rtf)
{
    RTFEditInfoStruct source;
    const uint32_t n = static_cast<uint32_t>(rtf.GetLength());
    if (n) {
        // Allocated with malloc because the stream callback and the destructor release it with
        // free.
        source.data = static_cast<char*>(std::malloc(n));
        if (!source.data)
            throw kvr::AllocationFailure;
        std::memcpy(source.data, rtf.Ptr(), n);
        source.length = n;
    }
    // The local source frees its block on return, so the stored element needs a block of its own,
    // which the deep copy of RTFEditInfoStruct gives it.
    if (!rtfSources_.Add(source))
        return 0;
    return StreamIn(id, rtfSources_.GetCount() - 1);
}

int CDialog::LoadRtfFile(int id, CString file)
{
    ChFile f;
    if (!f.OpenReadWrite(kvr::kernelModule(), file.c_str()))
        return 0;
    const int size = f.GetSize();
    RTFEditInfoStruct source;
    if (size > 0) {
        source.data = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        if (!source.data)
            throw kvr::AllocationFailure;
        // The length is what Read delivered, not the size asked for. An empty file leaves the
        // source empty, and the control is still streamed into.
        source.length = static_cast<uint32_t>(f.Read(source.data, size));
    }
    f.Close();
    if (!rtfSources_.Add(source))
        return 0;
    return StreamIn(id, rtfSources_.GetCount() - 1);
}

// ---- symbol table ----

int NSimbTab::Add(NSimbTab& table, int key, CString text)
{
    NSimbTabInf entry;
    entry.key = key;
    entry.text = text;
    // The base class has to be named, since the static Add declared here hides the inherited one.
    return table.CArray<NSimbTabInf>::Add(entry);
}

// The format may use up to two int values. The text is measured first and then written, so its
// length is not limited; a null format adds an empty text under the key.
int NSimbTab::AddFormat(NSimbTab& table, int key, const char* format, int a, int b)
{
    CString text;
    if (format) {
        const int n = std::snprintf(nullptr, 0, format, a, b);
        if (n > 0) {
            char* buffer = text.GetBuffer(n);
            std::snprintf(buffer, static_cast<size_t>(n) + 1, format, a, b);
        }
    }
    return Add(table, key, text);
}

// The first entry with the key wins, so adding a key again does not replace the earlier text. An
// unknown key gives ".".
CString NSimbTab::Lookup(const NSimbTab& table, int key)
{
    for (int i = 0; i < table.GetCount(); ++i)
        if (table[i].key == key)
            return table[i].text;
    return CString(".");
}

bool NSimbTab::ReplaceMarkers(const CString& source, CString& destination, const NSimbTab& table)
{
    static const char marker[] = "\\'b8cmnd";  // 8 characters, then three digits
    // Cleared before source is read, so source and destination must not be the same string.
    destination = "";
    // A step of about the source's length lets the result grow in few allocations. It is masked to
    // 16 bits: a source of 70000 characters gives 70010 & 0xFFFF = 4474.
    destination.SetGrowthStep((source.GetLength() + 10) & 0xFFFF);
    const char* s = source.Ptr();
    const int n = source.GetLength();
    for (int i = 0; i < n;) {
        // A marker is taken only when at least one more character follows it.
        if (i + 11 < n && std::strncmp(s + i, marker, 8) == 0 && std::isdigit(static_cast<unsigned char>(s[i + 8])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 9])) && std::isdigit(static_cast<unsigned char>(s[i + 10]))) {
            // The three digits form a decimal key, so "042" looks up 42. The text inserted is not
            // searched for markers again, as i advances only over the source.
            const int key = (s[i + 8] - '0') * 100 + (s[i + 9] - '0') * 10 + (s[i + 10] - '0');
            destination += Lookup(table, key);
            i += 11;
            continue;
        }
        // Anything that is not a complete marker is copied character by character, including a
        // marker without its three digits.
        destination += s[i];
        ++i;
    }
    return true;
}

namespace kvr {

// A single table shared by the whole program, made at the first call.
NSimbTab& symbolTable()
{
    static NSimbTab table;
    return table;
}

} // namespace kvr
