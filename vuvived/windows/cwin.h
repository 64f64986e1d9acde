#pragma once
// The framework's window: a CObj that describes a window (class, styles, position, size,
// title, parent, background colour), creates it on demand, receives its messages through
// the kernel and its virtual WndProc, and can run itself modally.
//
// Persistent form (Save/Load, 25 bytes, little-endian; embedded in graph settings files):
//
// | offset | size | field                        |
// |--------|------|------------------------------|
// | 0      | 4    | background colour (COLORREF) |
// | 4      | 4    | extended style               |
// | 8      | 4    | x                            |
// | 12     | 4    | y                            |
// | 16     | 4    | height                       |
// | 20     | 4    | width                        |
// | 24     | 1    | colour set (0 or 1)          |
//
// Texts handed to the setters (class name, title) are copied: keeping only the caller's
// pointer left the window naming a text that was gone once a temporary text was handed in.

#include "framework/cstring.h"
#include "framework/device.h"
#include "framework/obj.h"
#include "windows/kernel.h"
#include "windows/winapi.h"

class CWin : public CObj {
public:
    CWin();
    CWin(const CWin&) = delete;
    CWin& operator=(const CWin&) = delete;
    ~CWin() override;

    int Save(CDevice* dev) override;
    int Load(CDevice* dev) override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    virtual int Create();
    virtual int ModalRun(CWin* parent);

    // Creation under a given parent window handle; the parent object becomes null.
    int Create(HWND parent);
    // Creation with a given instance (the window's class is looked up under it), keeping
    // the parent object already set; the second form sets the parent object first.
    int CreateWith(HINSTANCE instance);
    int CreateWith(HINSTANCE instance, CWin* parent);
    HINSTANCE GetInstance() const { return instance_; }
    void SetInstance(HINSTANCE instance) { instance_ = instance; }

    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const { return bkColor_; }
    bool IsColorSet() const { return colorSet_; }
    bool Invalidate();
    const char* SetTitle(const char* text);
    const char* GetTitle() const { return title_.c_str(); }
    void SetText(CString text);
    int SetX(int x);
    int SetY(int y);
    int SetWidth(int width);
    int SetHeight(int height);
    void SetPos(int x, int y);
    void SetSize(int width, int height);
    int SetPosSize(int x, int y, int width, int height);
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    void SetTopMost();
    void SetNotTopMost();
    int SetAnchors(int left, int right, int top, int bottom);
    int ApplyAnchors();
    bool IsAnchored() const { return anchored_; }

    int SendMessage(int msg, int wParam, const void* lParam);
    bool PostMessage(int msg, int wParam, int lParam);
    void Close();
    void PostEnd(int result);
    void PostQuit();
    int GetClientSize();

    void SetHook(CObj* hook) { hook_ = hook; }
    void ClearHook() { hook_ = nullptr; }
    bool HasNoHook() const { return hook_ == nullptr; }

    // Class information of the registered class (empty or 0 when not registered, or while
    // the instance is 0).
    CString GetClassName() const;
    void SetClassName(const char* name) { className_ = name; }
    CString GetClassMenuName() const;
    HBRUSH GetClassBackground() const;
    HCURSOR GetClassCursor() const;
    HICON GetClassIcon() const;
    unsigned GetClassStyle() const;

    HWND GetHWND() const { return hwnd_; }
    CWin* GetParent() const { return parent_; }
    void SetParent(CWin* parent) { parent_ = parent; }
    int GetChildId() const { return childId_; }
    void SetChildId(int id) { childId_ = id; }
    unsigned long GetStyle() const { return style_; }
    void SetStyle(unsigned long style) { style_ = style; }
    unsigned long GetExStyle() const { return exStyle_; }
    void SetExStyle(unsigned long style) { exStyle_ = style; }
    bool IsDestroyed() const { return destroyed_; }
    bool IsModal() const { return modal_; }
    bool IsEndRequested() const { return endRequested_; }
    // A window is live when it has a handle, is not destroyed and was created.
    bool IsLive() const;
    // What the window procedure returns for a handled message (a brush for the colour
    // messages, so it holds a pointer).
    intptr_t GetHandlerResult() const { return handlerResult_; }
    void SetHandlerResult(intptr_t result) { handlerResult_ = result; }
    int GetAnchorLeft() const { return anchorLeft_; }
    int GetAnchorRight() const { return anchorRight_; }
    int GetAnchorTop() const { return anchorTop_; }
    int GetAnchorBottom() const { return anchorBottom_; }

    // The kernel records the handle at creation and forgets nothing at destruction.
    void AttachHandle(HWND hwnd) { hwnd_ = hwnd; }
    void MarkDestroyed() { destroyed_ = true; }

protected:
    // Creation with the given parent window; the box captions differ between the forms.
    int CreateUnder(HWND parentHwnd, bool byHandle);
    // The route of this window's messages (windows, or subclassed controls).
    virtual int CreateRoute() const { return 0; }
    // Creates the window the fields describe under the parent window; the handle, or null
    // (the object then stays without a window).
    HWND CreateFromFields(HWND parentHwnd, unsigned long extraExStyle = 0);
    // A window instance of 0 takes the kernel's; WS_CHILD follows the parent object.
    void PrepareChild();
    void SetModal(bool modal) { modal_ = modal; }
    void SetEndRequested(bool end) { endRequested_ = end; }

    COLORREF bkColor_ = 0;
    HINSTANCE instance_ = nullptr;
    intptr_t handlerResult_ = 1;
    CString className_;
    CWin* parent_ = nullptr;
    HWND hwnd_ = nullptr;
    int childId_ = 0;
    unsigned long style_;
    unsigned long exStyle_ = 0;
    int x_ = CW_USEDEFAULT, y_ = CW_USEDEFAULT;
    int height_ = CW_USEDEFAULT, width_ = CW_USEDEFAULT;
    CString title_;
    int anchorLeft_ = -1, anchorRight_ = -1, anchorTop_ = -1, anchorBottom_ = -1;
    bool colorSet_ = false;
    bool destroyed_ = true;
    CObj* hook_ = nullptr;
    unsigned char state_ = 2;
    bool endRequested_ = false;
    bool modal_ = false;
    bool anchored_ = false;
};
