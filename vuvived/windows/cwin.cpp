/*
 * Holds a window's position, size, styles, title and colour in fields, and creates the window from
 * them. The setters for position, size and title always store the value and also change the window
 * while it is live; WM_MOVE and WM_SIZE bring changes made on screen back into the fields.
 * destroyed_ is cleared when creation starts and set by WM_DESTROY, and setters, Close and the
 * destructor rely on it because hwnd_ keeps its old value. ModalRun creates the window if needed,
 * runs it until it ends and then destroys it.
 */
#include "windows/cwin.h"

#include "windows/winwidget.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <future>

namespace {

// The low byte goes first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void putInt(uint8_t* out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
// would overflow when shifted by 24.
uint32_t getInt(const uint8_t* in)
{
    return static_cast<uint32_t>(in[0]) | static_cast<uint32_t>(in[1]) << 8 |
           static_cast<uint32_t>(in[2]) << 16 | static_cast<uint32_t>(in[3]) << 24;
}

} // namespace

CWin::CWin()
    : CObj(8040100), className_("KVRBASECLS"), style_(WS_VISIBLE | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW)
{
}

CWin::~CWin()
{
    if (destroyed_ || !kvr::WinWidget::from(hwnd_))
        return;
    if (kvr::guiThread()) {
        kvr::destroyWindow(hwnd_);
        return;
    }
    // The window belongs to the GUI thread: it is destroyed there, and waited for a
    // bounded time.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    // The queued call holds copies of the handle and of the shared promise, not this: after a
    // timeout it may run when the object is already gone.
    HWND hwnd = hwnd_;
    if (auto* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, [hwnd, done] {
            kvr::destroyWindow(hwnd);
            done->set_value();
        }, Qt::QueuedConnection);
        // The limit keeps two threads from hanging for ever when the GUI thread is itself waiting
        // for this one.
        if (finished.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
            CObj::ShowError(CString("CWin::~CWin(): la finestra non e' stata distrutta in tempo"));
    }
}

bool CWin::IsLive() const
{
    // CreateFromFields sets bit 1 of state_ and nothing here clears it, so destroyed_ is what
    // tells a window that has gone from one that still exists.
    return hwnd_ && !destroyed_ && (state_ & 3);
}

// The record is 25 bytes: six 4-byte numbers, with height before width, and one flag byte. Load
// must read the same order. Negative positions survive the trip through unsigned: -5 is stored as
// 0xFFFFFFFB and read back as -5.
int CWin::Save(CDevice* dev)
{
    uint8_t bytes[25];
    putInt(bytes, bkColor_);
    putInt(bytes + 4, static_cast<uint32_t>(exStyle_));
    putInt(bytes + 8, static_cast<uint32_t>(x_));
    putInt(bytes + 12, static_cast<uint32_t>(y_));
    putInt(bytes + 16, static_cast<uint32_t>(height_));
    putInt(bytes + 20, static_cast<uint32_t>(width_));
    bytes[24] = colorSet_ ? 1 : 0;
    for (int offset : {0, 4, 8, 12, 16, 20})
        dev->Write(bytes + offset, 4);
    dev->Write(bytes + 24, 1);
    return 1;
}

int CWin::Load(CDevice* dev)
{
    // Zeroed first, so that bytes the device does not deliver count as 0.
    uint8_t bytes[25] = {};
    for (int offset : {0, 4, 8, 12, 16, 20})
        dev->Read(bytes + offset, 4);
    dev->Read(bytes + 24, 1);
    // Only the fields change; a window that already exists keeps its place and size until
    // something applies them.
    bkColor_ = getInt(bytes);
    exStyle_ = getInt(bytes + 4);
    x_ = static_cast<int>(getInt(bytes + 8));
    y_ = static_cast<int>(getInt(bytes + 12));
    height_ = static_cast<int>(getInt(bytes + 16));
    width_ = static_cast<int>(getInt(bytes + 20));
    colorSet_ = bytes[24] != 0;
    return 1;
}

int CWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (hook_) {
        // The hook sees each message before the window does, and a nonzero answer ends the
        // handling here. The record lives on the stack, so its pointer is valid just for the
        // duration of the call.
        KvrForwardRecord record{msg, wParam, lParam, this, 0};
        if (hook_->WndProc(KVR_MSG_FORWARD, msg, reinterpret_cast<intptr_t>(&record)))
            return 1;
    }
    switch (msg) {
    case WM_DESTROY:
        destroyed_ = true;
        return 0;
    case WM_MOVE: {
        // A child's position is kept in its parent's client coordinates, the same ones
        // setWindowPos takes. With the parent's client area starting at screen (100, 50), a child
        // at (130, 90) is stored as (30, 40).
        const RECT r = kvr::getWindowRect(hwnd_);
        POINT p{r.left, r.top};
        if (parent_ && (style_ & WS_CHILD) && parent_->hwnd_)
            p = kvr::screenToClient(parent_->hwnd_, p);
        x_ = p.x;
        y_ = p.y;
        return 0;
    }
    case WM_SIZE:
        // The size of an anchored window is left to ApplyAnchors and the setters. Otherwise lParam
        // carries the width in the low word and the height in the high word.
        if (!anchored_) {
            width_ = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
            height_ = static_cast<int>(HIWORD(static_cast<uintptr_t>(lParam)));
        }
        return 0;
    case WM_CLOSE:
        // Outside a modal run a close request changes nothing here.
        if (modal_) {
            endRequested_ = true;
            modal_ = false;
        }
        return 0;
    case WM_ERASEBKGND:
        if (colorSet_) {
            kvr::DrawContext* dc = kvr::drawContext(reinterpret_cast<HDC>(wParam));
            if (dc && dc->painter) {
                const RECT r = kvr::getClientRect(hwnd_);
                dc->painter->fillRect(QRect(0, 0, r.right, r.bottom), kvr::toQColor(bkColor_));
            }
            // Nonzero reports the background as erased; the 0 below, for a window without its own
            // colour, leaves that to the default handling.
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int CWin::Create()
{
    return CreateUnder(parent_ ? parent_->hwnd_ : nullptr, false);
}

int CWin::Create(HWND parent)
{
    // With a bare handle as parent there is no CWin to refer to, so ApplyAnchors does nothing for
    // such a window and WM_MOVE keeps screen coordinates.
    parent_ = nullptr;
    return CreateUnder(parent, true);
}

int CWin::CreateWith(HINSTANCE instance)
{
    instance_ = instance;
    return Create();
}

int CWin::CreateWith(HINSTANCE instance, CWin* parent)
{
    // Must be set before the call below, because Create takes the parent's handle from this field.
    parent_ = parent;
    return CreateWith(instance);
}

int CWin::CreateUnder(HWND parentHwnd, bool byHandle)
{
    if (!instance_)
        instance_ = kvr::kernel().GetInstance();
    if (!instance_) {
        CObj::ShowError(CString("CHIAMARE kvr.StartDefaultKernel() prima di creare oggetti CWin!"));
        return 0;
    }
    if (!kvr::guiThread(byHandle ? "CWin::Create(HWND)" : "CWin::Create(void)"))
        return 0;
    // A flag left over from an earlier run would make Close post an end message instead of
    // destroying the new window.
    modal_ = false;
    const HWND hwnd = CreateFromFields(parentHwnd);
    if (!hwnd) {
        if (byHandle) {
            // The text is built in a buffer of 200 characters: at most 199 are shown.
            CString text = CString("Classe : ") + className_ + ",  " + "Titolo : " + title_ + ",  ";
            text.Truncate(199);
            kvr::showMessage(kvr::MessagePlain, "FINESTRA NON CREATA CWin::Create(HWND)", text.c_str());
        } else {
            CString text("Classe : <%s>, Titolo <%s>, Istanza <%p>, ResIst <%p>", className_.c_str(),
                         title_.c_str(), instance_, kvr::kernel().GetResourceInstance());
            kvr::showMessage(kvr::MessagePlain, "FINESTRA NON CREATA CWin::Create(void)", text.c_str());
        }
        return 0;
    }
    if (colorSet_)
        Invalidate();
    return 1;
}

HWND CWin::CreateFromFields(HWND parentHwnd, unsigned long extraExStyle)
{
    kvr::CreateSpec spec;
    // The extra bits count for this one creation; exStyle_ itself stays unchanged.
    spec.exStyle = exStyle_ | extraExStyle;
    spec.className = className_.c_str();
    spec.title = title_.c_str();
    spec.style = style_;
    spec.x = x_;
    spec.y = y_;
    spec.width = width_;
    spec.height = height_;
    spec.parent = parentHwnd;
    spec.id = childId_;
    spec.instance = instance_;
    spec.object = this;
    spec.route = CreateRoute() == 1 ? kvr::Route::Subclass : kvr::Route::Window;
    // Cleared before the call rather than after it, so that a WM_DESTROY arriving during creation
    // is not wiped out. A failed creation sets the flag again.
    destroyed_ = false;
    const HWND hwnd = kvr::createWindow(spec);
    if (!hwnd) {
        destroyed_ = true;
        return nullptr;
    }
    hwnd_ = hwnd;
    state_ |= 1;
    return hwnd;
}

// Just the style field changes, so this has to run before the window is created to have an effect.
void CWin::PrepareChild()
{
    if (!instance_)
        instance_ = kvr::kernel().GetInstance();
    if (parent_)
        style_ |= WS_CHILD;
    else
        style_ &= ~WS_CHILD;
}

int CWin::ModalRun(CWin* parent)
{
    endRequested_ = false;
    // A window that still exists is run as it is: parent_ keeps its value, and the argument serves
    // only to find the windows to block.
    if (destroyed_) {
        kvr::processPending();
        if (!instance_)
            instance_ = kvr::kernel().GetInstance();
        parent_ = parent;
        if (!Create())
            return 0;
    }
    kvr::WinWidget* own = kvr::WinWidget::from(hwnd_);
    if (!own)
        return 0;
    kvr::ModalSpec spec;
    spec.own = hwnd_;
    if (parent && parent->hwnd_ && kvr::isWindow(parent->hwnd_)) {
        spec.owner = parent->hwnd_;
        // For a child the walk starts at the window itself, so its own parent heads the list. For
        // a top-level window it starts at the parent, which is already the owner, and collects
        // only what lies above it.
        HWND from = (style_ & WS_CHILD) ? hwnd_ : parent->hwnd_;
        for (HWND h = kvr::getParent(from); h; h = kvr::getParent(h))
            spec.blocked.push_back(h);
        // The run blocks the parent with its children and these ancestors themselves: the
        // ancestors' other children (the parent's siblings) keep working.
        spec.blockedChildren = false;
    }
    // Has to be in place before the run starts, since this is the message that Close and PostEnd
    // send to finish it.
    own->endMessage = KVR_MSG_WIN_END;
    modal_ = true;
    const LRESULT result = kvr::runModal(spec);
    modal_ = false;
    // The window may already have been destroyed during the run.
    if (!destroyed_)
        kvr::destroyWindow(hwnd_);
    return static_cast<int>(result);
}

// The separate flag lets 0, which is black, be a real colour. Nothing is repainted here; the
// colour shows at the next WM_ERASEBKGND, which Invalidate can bring about.
COLORREF CWin::SetBkColor(COLORREF c)
{
    bkColor_ = c;
    colorSet_ = true;
    return c;
}

bool CWin::Invalidate()
{
    kvr::invalidate(hwnd_);
    // Tells whether the handle still names a window, not whether anything was repainted.
    return kvr::isWindow(hwnd_);
}

// The returned pointer belongs to title_ and holds until the title changes again.
const char* CWin::SetTitle(const char* text)
{
    title_ = text;
    if (IsLive())
        kvr::setWindowText(hwnd_, title_.c_str());
    return title_.c_str();
}

// Unlike SetTitle this leaves title_ alone, so a window created again shows the old title.
void CWin::SetText(CString text)
{
    kvr::sendMessage(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int CWin::SetX(int x)
{
    x_ = x;
    // Both coordinates are passed because the call moves the two together; SWP_NOSIZE makes the
    // zero sizes count for nothing.
    if (IsLive())
        kvr::setWindowPos(hwnd_, x_, y_, 0, 0, kvr::SWP_NOSIZE | kvr::SWP_NOZORDER);
    return x;
}

int CWin::SetY(int y)
{
    y_ = y;
    if (IsLive())
        kvr::setWindowPos(hwnd_, x_, y_, 0, 0, kvr::SWP_NOSIZE | kvr::SWP_NOZORDER);
    return y;
}

int CWin::SetWidth(int width)
{
    width_ = width;
    if (IsLive())
        kvr::setWindowPos(hwnd_, 0, 0, width_, height_, kvr::SWP_NOMOVE | kvr::SWP_NOZORDER);
    return width;
}

int CWin::SetHeight(int height)
{
    height_ = height;
    if (IsLive())
        kvr::setWindowPos(hwnd_, 0, 0, width_, height_, kvr::SWP_NOMOVE | kvr::SWP_NOZORDER);
    return height;
}

void CWin::SetPos(int x, int y)
{
    x_ = x;
    y_ = y;
    if (IsLive())
        kvr::setWindowPos(hwnd_, x_, y_, 0, 0, kvr::SWP_NOSIZE | kvr::SWP_NOZORDER);
}

void CWin::SetSize(int width, int height)
{
    width_ = width;
    height_ = height;
    if (IsLive())
        kvr::setWindowPos(hwnd_, 0, 0, width_, height_, kvr::SWP_NOMOVE | kvr::SWP_NOZORDER);
}

int CWin::SetPosSize(int x, int y, int width, int height)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    // One call moves and resizes together, so the window does not pass through an intermediate
    // place.
    if (IsLive())
        kvr::setWindowPos(hwnd_, x_, y_, width_, height_, kvr::SWP_NOZORDER);
    return 1;
}

// The choice is not recorded in exStyle_, so a window created again does not inherit it.
void CWin::SetTopMost()
{
    kvr::setWindowPos(hwnd_, 0, 0, 0, 0, kvr::SWP_NOMOVE | kvr::SWP_NOSIZE | kvr::SWP_TOPMOST);
}

void CWin::SetNotTopMost()
{
    kvr::setWindowPos(hwnd_, 0, 0, 0, 0, kvr::SWP_NOMOVE | kvr::SWP_NOSIZE | kvr::SWP_NOTOPMOST);
}

// This stores the distances without moving anything; ApplyAnchors does that. A negative distance
// leaves its edge free.
int CWin::SetAnchors(int left, int right, int top, int bottom)
{
    anchorLeft_ = left;
    anchorRight_ = right;
    anchorTop_ = top;
    anchorBottom_ = bottom;
    anchored_ = true;
    return 1;
}

int CWin::ApplyAnchors()
{
    if (!IsLive() || !(style_ & WS_CHILD) || !parent_)
        return 0;
    if (anchorLeft_ >= 0)
        x_ = anchorLeft_;
    if (anchorTop_ >= 0)
        y_ = anchorTop_;
    const RECT pr = kvr::getClientRect(parent_->hwnd_);
    const int W = pr.right - pr.left;
    const int H = pr.bottom - pr.top;
    // In a parent 400 wide with right 20, a free left edge and a width of 100 give x = 280, while
    // left 10 stretches the width to 370. The vertical pair below works alike.
    if (anchorRight_ >= 0) {
        if (anchorLeft_ < 0)
            x_ = W - width_ - anchorRight_;
        else
            width_ = W - anchorLeft_ - anchorRight_;
    }
    if (anchorBottom_ >= 0) {
        if (anchorTop_ < 0)
            y_ = H - height_ - anchorBottom_;
        else
            height_ = H - anchorTop_ - anchorBottom_;
    }
    kvr::setWindowPos(hwnd_, x_, y_, width_, height_, kvr::SWP_NOZORDER);
    return 1;
}

int CWin::SendMessage(int msg, int wParam, const void* lParam)
{
    return static_cast<int>(kvr::sendMessage(hwnd_, static_cast<unsigned>(msg), static_cast<WPARAM>(wParam),
                                             reinterpret_cast<LPARAM>(lParam)));
}

bool CWin::PostMessage(int msg, int wParam, int lParam)
{
    return kvr::postMessage(hwnd_, static_cast<unsigned>(msg), static_cast<WPARAM>(wParam), lParam);
}

void CWin::Close()
{
    // In a modal run the window must outlive this call: the posted message ends the run, and
    // ModalRun then destroys it.
    if (modal_)
        kvr::postMessage(hwnd_, KVR_MSG_WIN_END, 0, 0);
    else if (!destroyed_)
        kvr::destroyWindow(hwnd_);
}

// The result travels in lParam, where Close sends 0.
void CWin::PostEnd(int result)
{
    kvr::postMessage(hwnd_, KVR_MSG_WIN_END, 0, result);
}

void CWin::PostQuit()
{
    kvr::postQuit(0);
}

int CWin::GetClientSize()
{
    const RECT r = kvr::getClientRect(hwnd_);
    // Packs the width into the low and the height into the high 16 bits: 300 x 200 gives
    // 0x00C8012C. The masks keep one value from spilling into the other.
    return ((r.right - r.left) & 0xFFFF) | (((r.bottom - r.top) & 0xFFFF) << 16);
}

namespace {

// The registered class a window names, looked up under the window's instance: a window whose
// instance is still 0 (it takes the kernel's only when it is created) has none to look under,
// so its class information is empty.
bool classInfo(HINSTANCE instance, const CString& className, KVR::ClassInfo& info)
{
    return instance && kvr::kernel().GetClassInfo(instance, className.c_str(), info);
}

} // namespace

CString CWin::GetClassName() const
{
    KVR::ClassInfo info;
    // The string is copied out of info, which ends with this call.
    return classInfo(instance_, className_, info) ? CString(info.name.c_str()) : CString();
}

CString CWin::GetClassMenuName() const
{
    KVR::ClassInfo info;
    return classInfo(instance_, className_, info) ? CString(info.menuName.c_str()) : CString();
}

HBRUSH CWin::GetClassBackground() const
{
    KVR::ClassInfo info;
    return classInfo(instance_, className_, info) ? info.background : nullptr;
}

HCURSOR CWin::GetClassCursor() const
{
    KVR::ClassInfo info;
    return classInfo(instance_, className_, info) ? info.cursor : nullptr;
}

HICON CWin::GetClassIcon() const
{
    KVR::ClassInfo info;
    return classInfo(instance_, className_, info) ? info.icon : nullptr;
}

unsigned CWin::GetClassStyle() const
{
    KVR::ClassInfo info;
    // A result of 0 can mean either an unknown class or a class without style bits.
    return classInfo(instance_, className_, info) ? info.style : 0;
}
