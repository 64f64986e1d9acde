#pragma once
// InternalDokpWin: the page view of the document window. It shows one page of a document
// (its main text or its index) at the document's zoom, scrolls within the page and from
// page to page, follows drags, takes a typed page number and reports the status text.
// Positions on the screen are pixels of the client area; the document's origin fields
// are the view's pan offsets in 0.1 mm.
//
// The navigation is plain logic that a test drives without a window (SetClientSize, the
// On... input calls); as a window of the window layer it turns its messages (keys,
// characters, its scroll bar, the mouse) into those calls and paints the page.
//
// DokpWinkvr: the document window, the page view above a status line.

#include "documents/dokpkvr.h"
#include "framework/cstring.h"
#include "windows/cwin.h"
#include "windows/editwin.h"

#include <functional>

class InternalDokpWin : public CWin {
public:
    enum Key { KeyPrior, KeyNext, KeyEnd, KeyHome, KeyLeft, KeyUp, KeyRight, KeyDown, KeyBack, KeyReturn };
    enum ScrollCode { LineUp, LineDown, PageUp, PageDown, ThumbPosition, ThumbTrack, OtherCode };
    struct ScrollBar {
        int min = 0, max = 0, pos = 0;
    };

    explicit InternalDokpWin(double dpi = 96.0);
    ~InternalDokpWin() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    bool SetDocument(Dokpkvr* document);
    Dokpkvr* GetDocument() const { return m_doc; }
    void SetClientSize(int width, int height);

    bool ShowText();
    bool ShowIndex();
    bool FirstPage();
    bool LastPage();
    bool GoToPage(int page);
    bool PageBack(int n);
    bool PageForward(int n);
    bool ScrollUp();
    bool ScrollDown();
    bool ScrollLeft();
    bool ScrollRight();
    bool FitWidth();
    bool FitPage();
    bool SetZoomPercent(int percent);
    bool MultiplyZoom(double factor);
    int GetZoomPercent() const;
    // The current page on the printer (the index's when the index is shown).
    bool PrintCurrentPage();

    // Input.
    void OnKey(Key key, bool ctrl, bool shift);
    void OnChar(char c);
    void OnVScroll(ScrollCode code, int position);
    void OnWheel(int delta);
    void OnButtonDown(int x, int y);
    void OnButtonUp(int x, int y);
    void OnMouseMove(int x, int y);

    int CurrentPage() const { return m_bShowIndex ? m_nIndexPage : m_nTextPage; }
    int PageCount() const;
    bool IsShowingIndex() const { return m_bShowIndex != 0; }
    ScrollBar GetScrollBar() const;
    const CString& TypedNumber() const { return m_typed; }
    // "Pagina p/n     Zoom: z %  sx .., dx .., sup .., inf .., intest .., pie .."
    CString StatusText() const;

    // The page's edges in pixels of the client area.
    int PageLeft() const;
    int PageRight() const;
    int PageTop() const;
    int PageBottom() const;

    int m_nMargin = 4;
    // The object whose Notify sees each message of the view before the view
    // handles it; a non-zero answer ends the message. The view also tells it the typed
    // number as message TypedNumberMessage (lParam: the text).
    CObj* m_listener = nullptr;
    static constexpr int TypedNumberMessage = 1072;
    std::function<void()> redraw = [] {};
    // The listener's status text while a number is typed.
    std::function<void(const CString&)> typedText = [](const CString&) {};
    // Told after every painting of the view.
    std::function<void()> painted = [] {};

private:
    int& Page() { return m_bShowIndex ? m_nIndexPage : m_nTextPage; }
    int L(int pixels) const;   // pixels to 0.1 mm at the screen's resolution
    int P(int tenths) const;   // 0.1 mm to pixels
    int ZW() const;            // the page's width and height at the zoom, 0.1 mm
    int ZH() const;
    void TopLeft();
    void Top();
    void Bottom();
    bool Beep();
    bool Redraw();
    void Clamp();
    void Paint();
    void UpdateScrollBar();
    void TellTyped();

    double m_dpi;
    int m_cx = 0, m_cy = 0;
    Dokpkvr m_own;
    Dokpkvr* m_doc;
    int m_nTextPage = 1, m_nIndexPage = 1;
    unsigned char m_bShowIndex = 0;
    int m_lastX = 0, m_lastY = 0;
    bool m_bDragging = false;
    CString m_typed;
};

class DokpWinkvr : public CWin {
public:
    DokpWinkvr();
    ~DokpWinkvr() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // The page view's messages, before the view handles them: its painting (WM_PAINT)
    // rebuilds the status text; TypedNumberMessage sets the status text to the
    // NUL-terminated text lParam points to. Always 0: the view goes on with the message.
    int Notify(int msg, uintptr_t wParam, intptr_t lParam) override;

    // Shows the caller's document, which must outlive the window.
    bool SetDocument(Dokpkvr* document) { return m_view.SetDocument(document); }
    // "Pagina p/n     Zoom: z %  sx .., dx .., sup .., inf .., intest .., pie .."
    void UpdateStatus();
    CString GetStatusText() const;

    static constexpr int StatusBarId = 16678;
    InternalDokpWin m_view;

private:
    void SetStatusText(const CString& text);
    void Layout();

    // The status bar: a static text line along the bottom edge stands in for the common
    // controls' status bar, which the window layer does not have.
    CSubclassWin m_status{"STATIC"};
};
