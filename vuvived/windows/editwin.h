#pragma once
// Subclassed controls and the edit windows: CSubclassWin wraps a standard control as a
// framework window whose object sees the control's messages first; CEdit is its edit
// control; CEditWin a framed window holding one multi-line CEdit; CFileEditWin edits a
// text file in it, and CFileEditDialog is the modal dialog around it.

#include "framework/cstring.h"
#include "windows/cdialog.h"
#include "windows/cwin.h"

class CSubclassWin : public CWin {
public:
    explicit CSubclassWin(const char* className);
    ~CSubclassWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    int Create() override;

    // The message being handled; a handler may change it before the control sees it.
    unsigned lastMsg = 0;
    WPARAM lastWParam = 0;
    LPARAM lastLParam = 0;

protected:
    int CreateRoute() const override { return 1; }
};

class CEdit : public CSubclassWin {
public:
    CEdit();
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // 1 upper case, 2 lower case, 4 password, 8 read-only, 16 digits only; takes effect at
    // the next creation.
    void SetEditFlags(int flags);
    CString GetText();
    void AppendText(CString text);
    void TypeText(const char* text);

    unsigned char focusOnClick = 0;
    unsigned char forwardToParent = 0;
};

class CEditWin : public CWin {
public:
    CEditWin();
    ~CEditWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    int Create() override;
    // Every message of the edit comes here first; non-zero when handled.
    virtual int EditHook(unsigned msg, WPARAM wParam, LPARAM lParam) { return 0; }

    void Resize(int width, int height);
    void SetPosSize(int x, int y, int width, int height);
    void SetBkColor(COLORREF colour);
    // Anchors the edit (not the frame) to the frame's client area.
    int SetAnchors(int left, int right, int top, int bottom) { return edit.SetAnchors(left, right, top, bottom); }
    void SetFont(HFONT font);
    HFONT GetFont() const { return font_; }
    void PostFont(HFONT font);
    void Invalidate();
    void SetTextColor(COLORREF c) { textColor_ = c; }
    int GetRightMargin() const { return rightMargin_; }
    int GetBottomMargin() const { return bottomMargin_; }

    CEdit edit;

protected:
    void ComputeMargins();

    HFONT font_ = nullptr;
    COLORREF bkColour_ = RGB(255, 255, 255);
    COLORREF textColor_ = 0;
    HBRUSH brush_ = nullptr;
    unsigned char ownsBrush_ = 0;
    int rightMargin_ = 0;
    int bottomMargin_ = 0;
};

class CFileEditWin : public CEditWin {
public:
    CFileEditWin();
    int Open(CDialog* owner, const char* name, const char* folder);
    int LoadFile(const char* name, const char* folder);
    int SaveFile(const char* name, const char* folder = nullptr);
    unsigned char readOnly = 0;
};

class CFileEditDialog : public CDialog {
public:
    CFileEditDialog();
    ~CFileEditDialog() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    int PreTranslate(const MSG& msg) override;
    int Run(CWin* owner, const char* fileName, bool readOnly, const char* folder);
    HFONT ChooseFont(HFONT current);
    void SetDialogTitle(const char* title) { dialogTitle_ = title; }

    CFileEditWin editor;
    CString fileName;
    CString folder;

private:
    CString dialogTitle_;
};

// Shows the text-file editor over the owner; read-only when mode is 1.
int EditTextDialog(CWin* owner, const char* title, const char* fileName, int mode);
