#pragma once
// The message vocabulary of the plate library's windows.
//
// The library's windows stand on Qt widgets; their handlers keep the classic window
// procedure form (message, wParam, lParam) and these message numbers, so that every
// handler can be driven by sending messages, with or without a screen. Only the numbers,
// styles and small value types live here: there is no emulation of any other system API.
//
// Handles are opaque pointers: a window handle is the library's window widget, a device
// context its painter record, a bitmap an image, a font and a brush small records of the
// library (created and deleted through kernel.h).

#include <cstdint>

struct HWND__;
struct HDC__;
struct HBITMAP__;
struct HFONT__;
struct HBRUSH__;
struct HCURSOR__;
struct HICON__;
using HWND = HWND__*;
using HDC = HDC__*;
using HBITMAP = HBITMAP__*;
using HFONT = HFONT__*;
using HBRUSH = HBRUSH__*;
using HCURSOR = HCURSOR__*;
using HICON = HICON__*;
// A module instance: the value a caller starts the kernel with. Opaque; 0 means none.
using HINSTANCE = const void*;
using ATOM = uint16_t;
using COLORREF = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr unsigned LOWORD(uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
constexpr unsigned HIWORD(uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return (lo & 0xFFFF) | ((hi & 0xFFFFu) << 16); }
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return static_cast<LPARAM>(static_cast<uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
// Signed coordinates packed in an lParam.
constexpr int GET_X_LPARAM(LPARAM l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

struct RECT {
    int left, top, right, bottom;
};
struct POINT {
    int x, y;
};
// One message as a loop takes it.
struct MSG {
    HWND hwnd;
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
};

// ---- window messages ----
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_CREATE = 0x0001;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_MOVE = 0x0003;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_SETTEXT = 0x000C;
constexpr unsigned WM_GETTEXT = 0x000D;
constexpr unsigned WM_GETTEXTLENGTH = 0x000E;
constexpr unsigned WM_PAINT = 0x000F;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_ERASEBKGND = 0x0014;
constexpr unsigned WM_SHOWWINDOW = 0x0018;
constexpr unsigned WM_GETMINMAXINFO = 0x0024;
constexpr unsigned WM_DRAWITEM = 0x002B;
constexpr unsigned WM_MEASUREITEM = 0x002C;
constexpr unsigned WM_SETFONT = 0x0030;
// What keys a control wants inside a dialog (the DLGC_ bits).
constexpr unsigned WM_GETDLGCODE = 0x0087;
constexpr unsigned DLGC_WANTARROWS = 0x0001;
constexpr unsigned DLGC_WANTTAB = 0x0002;
constexpr unsigned DLGC_WANTALLKEYS = 0x0004;
constexpr unsigned DLGC_WANTCHARS = 0x0080;
// F1 in a dialog or one of its controls: lParam a HELPINFO, sent to the dialog.
constexpr unsigned WM_HELP = 0x0053;
struct HELPINFO {
    int iCtrlId;  // the control that had the focus (0: the dialog itself)
    int x, y;     // the mouse on the screen
};
constexpr unsigned WM_NOTIFY = 0x004E;
constexpr unsigned WM_NCCREATE = 0x0081;
constexpr unsigned WM_NCDESTROY = 0x0082;
constexpr unsigned WM_NCLBUTTONDOWN = 0x00A1;
constexpr unsigned WM_NCRBUTTONDOWN = 0x00A4;
constexpr unsigned WM_NCMBUTTONDOWN = 0x00A7;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;
constexpr unsigned WM_INITDIALOG = 0x0110;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_SYSCOMMAND = 0x0112;
constexpr unsigned WM_TIMER = 0x0113;
// A track bar moved by the user: wParam low word the scroll code, high word the position;
// lParam the track bar.
constexpr unsigned WM_HSCROLL = 0x0114;
// A vertical scroll bar of a window (WS_VSCROLL) moved by the user: wParam low word the
// scroll code (SB_...), high word the position for SB_THUMBPOSITION and SB_THUMBTRACK.
constexpr unsigned WM_VSCROLL = 0x0115;
constexpr unsigned SB_LINEUP = 0;
constexpr unsigned SB_LINEDOWN = 1;
constexpr unsigned SB_PAGEUP = 2;
constexpr unsigned SB_PAGEDOWN = 3;
constexpr unsigned SB_THUMBPOSITION = 4;
constexpr unsigned SB_THUMBTRACK = 5;
constexpr unsigned SB_ENDSCROLL = 8;
constexpr unsigned WM_CTLCOLORMSGBOX = 0x0132;
constexpr unsigned WM_CTLCOLOREDIT = 0x0133;
constexpr unsigned WM_CTLCOLORLISTBOX = 0x0134;
constexpr unsigned WM_CTLCOLORBTN = 0x0135;
constexpr unsigned WM_CTLCOLORDLG = 0x0136;
constexpr unsigned WM_CTLCOLORSCROLLBAR = 0x0137;
constexpr unsigned WM_CTLCOLORSTATIC = 0x0138;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
// wParam: low word the key flags (MK_SHIFT, MK_CONTROL), high word the signed wheel
// delta (120 per notch, forward positive); lParam: the cursor on the screen.
constexpr unsigned WM_MOUSEWHEEL = 0x020A;
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;
constexpr unsigned WM_USER = 0x0400;

// ---- the library's own messages ----
constexpr unsigned KVR_MSG_DIALOG_END = 5122;   // ends a dialog's modal run, lParam the result
constexpr unsigned KVR_MSG_FORWARD_CODE = 5125; // wParam of a forwarded dialog message
constexpr unsigned KVR_MSG_WIN_END = 5140;      // ends a window's modal run, lParam the result
constexpr unsigned KVR_MSG_FORWARD = 9217;      // a forwarded message record (lParam)

// The record a forwarded message carries: {message, wParam, lParam, sender, 0}.
struct KvrForwardRecord {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    class CObj* sender;
    int reserved;
};

// ---- window styles ----
constexpr unsigned long WS_OVERLAPPED = 0x00000000;
constexpr unsigned long WS_POPUP = 0x80000000;
constexpr unsigned long WS_CHILD = 0x40000000;
constexpr unsigned long WS_VISIBLE = 0x10000000;
constexpr unsigned long WS_DISABLED = 0x08000000;
constexpr unsigned long WS_CLIPSIBLINGS = 0x04000000;
constexpr unsigned long WS_CLIPCHILDREN = 0x02000000;
constexpr unsigned long WS_CAPTION = 0x00C00000;
constexpr unsigned long WS_BORDER = 0x00800000;
constexpr unsigned long WS_DLGFRAME = 0x00400000;
constexpr unsigned long WS_VSCROLL = 0x00200000;
constexpr unsigned long WS_HSCROLL = 0x00100000;
constexpr unsigned long WS_SYSMENU = 0x00080000;
constexpr unsigned long WS_THICKFRAME = 0x00040000;
constexpr unsigned long WS_TABSTOP = 0x00010000;
constexpr unsigned long WS_MINIMIZEBOX = 0x00020000;
constexpr unsigned long WS_MAXIMIZEBOX = 0x00010000;
constexpr unsigned long WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr unsigned long WS_EX_TOPMOST = 0x00000008;
constexpr unsigned long WS_EX_TOOLWINDOW = 0x00000080;
constexpr unsigned long WS_EX_CLIENTEDGE = 0x00000200;
constexpr unsigned long WS_EX_STATICEDGE = 0x00020000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Edit styles.
constexpr unsigned long ES_CENTER = 0x0001;
constexpr unsigned long ES_RIGHT = 0x0002;
constexpr unsigned long ES_MULTILINE = 0x0004;
constexpr unsigned long ES_UPPERCASE = 0x0008;
constexpr unsigned long ES_LOWERCASE = 0x0010;
constexpr unsigned long ES_PASSWORD = 0x0020;
constexpr unsigned long ES_AUTOVSCROLL = 0x0040;
constexpr unsigned long ES_AUTOHSCROLL = 0x0080;
constexpr unsigned long ES_READONLY = 0x0800;
constexpr unsigned long ES_WANTRETURN = 0x1000;
constexpr unsigned long ES_NUMBER = 0x2000;
// Button styles.
constexpr unsigned long BS_DEFPUSHBUTTON = 0x0001;
constexpr unsigned long BS_OWNERDRAW = 0x000B;
// Static styles: a click is reported to the parent (STN_CLICKED).
constexpr unsigned long SS_NOTIFY = 0x0100;
// List box styles.
constexpr unsigned long LBS_MULTIPLESEL = 0x0008;
constexpr unsigned long LBS_EXTENDEDSEL = 0x0800;
// Class styles.
constexpr unsigned CS_VREDRAW = 0x0001;
constexpr unsigned CS_HREDRAW = 0x0002;
// System colour indexes (sysColorBrush).
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_BTNFACE = 15;
constexpr unsigned CS_SAVEBITS = 0x0800;

// ---- control messages and notifications ----
constexpr unsigned BM_GETCHECK = 0x00F0;
constexpr unsigned BM_SETCHECK = 0x00F1;
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr unsigned EM_LIMITTEXT = 0x00C5;
// Rich edit: the control reads its new contents through the caller's callback (lParam an
// EDITSTREAM), as RTF (SF_RTF) or plain text (SF_TEXT); the result is the bytes read.
constexpr unsigned EM_STREAMIN = 0x0449;
constexpr unsigned SF_TEXT = 0x0001;
constexpr unsigned SF_RTF = 0x0002;
// Fills the buffer with at most `requested` bytes and sets *got to their number; 0 to go
// on, anything else ends the stream (and is left in dwError).
using EDITSTREAMCALLBACK = unsigned (*)(uintptr_t cookie, unsigned char* buffer, int requested, int* got);
struct EDITSTREAM {
    uintptr_t dwCookie;
    unsigned dwError;
    EDITSTREAMCALLBACK pfnCallback;
};
// The lines of a multi-line edit as it wraps them at its present width.
constexpr unsigned EM_GETLINECOUNT = 0x00BA;
constexpr unsigned CB_ADDSTRING = 0x0143;
constexpr unsigned CB_DELETESTRING = 0x0144;
constexpr unsigned CB_GETCOUNT = 0x0146;
constexpr unsigned CB_GETCURSEL = 0x0147;
constexpr unsigned CB_GETLBTEXT = 0x0148;
constexpr unsigned CB_GETLBTEXTLEN = 0x0149;
constexpr unsigned CB_INSERTSTRING = 0x014A;
constexpr unsigned CB_RESETCONTENT = 0x014B;
constexpr unsigned CB_SETCURSEL = 0x014E;
constexpr unsigned LB_ADDSTRING = 0x0180;
constexpr unsigned LB_INSERTSTRING = 0x0181;
constexpr unsigned LB_DELETESTRING = 0x0182;
constexpr unsigned LB_RESETCONTENT = 0x0184;
constexpr unsigned LB_SETSEL = 0x0185;
constexpr unsigned LB_SETCURSEL = 0x0186;
constexpr unsigned LB_GETSEL = 0x0187;
constexpr unsigned LB_GETCURSEL = 0x0188;
constexpr unsigned LB_GETTEXT = 0x0189;
constexpr unsigned LB_GETTEXTLEN = 0x018A;
constexpr unsigned LB_GETCOUNT = 0x018B;
constexpr unsigned LB_GETSELCOUNT = 0x0190;
constexpr unsigned LB_GETSELITEMS = 0x0191;
// wParam the number of stops, lParam the stops (int, dialog units from the left edge):
// the TABs of an item's text move on to them.
constexpr unsigned LB_SETTABSTOPS = 0x0192;
constexpr LRESULT LB_ERR = -1;
constexpr LRESULT CB_ERR = -1;
constexpr unsigned BN_CLICKED = 0;
// The text of a one-line edit changed by the user (dialogs with kvr::DlgNotifyEditChange).
constexpr unsigned EN_CHANGE = 0x0300;
// A subclassed edit control (CEdit) gained or lost the keyboard focus.
constexpr unsigned EN_SETFOCUS = 0x0100;
constexpr unsigned EN_KILLFOCUS = 0x0200;
constexpr unsigned STN_CLICKED = 0;
// Track bars: the range (lParam low word minimum, high word maximum) and the position.
constexpr unsigned TBM_GETPOS = WM_USER;
constexpr unsigned TBM_GETRANGEMIN = WM_USER + 1;
constexpr unsigned TBM_GETRANGEMAX = WM_USER + 2;
constexpr unsigned TBM_SETPOS = WM_USER + 5;
constexpr unsigned TBM_SETRANGE = WM_USER + 6;
constexpr unsigned TB_THUMBTRACK = 5;
constexpr unsigned TB_ENDTRACK = 8;
constexpr unsigned LBN_SELCHANGE = 1;
constexpr unsigned LBN_DBLCLK = 2;
constexpr unsigned CBN_SELCHANGE = 1;
constexpr unsigned CBN_SETFOCUS = 3;
constexpr unsigned CBN_KILLFOCUS = 4;
constexpr unsigned CBN_DROPDOWN = 7;
constexpr unsigned CBN_CLOSEUP = 8;

// ---- tree views ----
struct HTREEITEM__;
using HTREEITEM = HTREEITEM__*;
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(static_cast<intptr_t>(-0x0FFFE));
// Check boxes: the state image 1 unchecked, 2 checked (bits 12..15 of the state).
constexpr unsigned long TVS_CHECKBOXES = 0x0100;
constexpr unsigned TVIF_TEXT = 0x0001;
constexpr unsigned TVIF_IMAGE = 0x0002;
constexpr unsigned TVIF_PARAM = 0x0004;
constexpr unsigned TVIF_STATE = 0x0008;
constexpr unsigned TVIF_HANDLE = 0x0010;
constexpr unsigned TVIF_SELECTEDIMAGE = 0x0020;
constexpr unsigned TVIS_STATEIMAGEMASK = 0xF000;
constexpr unsigned INDEXTOSTATEIMAGEMASK(unsigned i) { return i << 12; }
constexpr unsigned TVM_INSERTITEMA = 0x1100;
constexpr unsigned TVM_DELETEITEM = 0x1101;
constexpr unsigned TVM_EXPAND = 0x1102;
constexpr unsigned TVM_GETCOUNT = 0x1105;
// The images of the items: lParam an image list (the tree takes a copy of its images),
// wParam TVSIL_NORMAL; the previous list is returned.
constexpr unsigned TVM_GETIMAGELIST = 0x1108;
constexpr unsigned TVM_SETIMAGELIST = 0x1109;
constexpr unsigned TVSIL_NORMAL = 0;
constexpr unsigned TVM_GETNEXTITEM = 0x110A;
constexpr unsigned TVM_SELECTITEM = 0x110B;
constexpr unsigned TVM_GETITEMA = 0x110C;
constexpr unsigned TVM_SETITEMA = 0x110D;
constexpr unsigned TVE_COLLAPSE = 1;
constexpr unsigned TVE_EXPAND = 2;
constexpr unsigned TVGN_ROOT = 0;
constexpr unsigned TVGN_NEXT = 1;
constexpr unsigned TVGN_PARENT = 3;
constexpr unsigned TVGN_CHILD = 4;
constexpr unsigned TVGN_CARET = 9;
struct TVITEMA {
    unsigned mask;
    HTREEITEM hItem;
    unsigned state;
    unsigned stateMask;
    char* pszText;      // TVM_GETITEMA copies at most cchTextMax bytes with the end
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int cChildren;
    LPARAM lParam;
};
struct TVINSERTSTRUCTA {
    HTREEITEM hParent;       // TVI_ROOT or an item
    HTREEITEM hInsertAfter;  // TVI_FIRST, TVI_LAST or an item of the parent
    TVITEMA item;
};
// WM_NOTIFY: wParam the control id, lParam the header (a NMTREEVIEWA for the tree's own
// notifications).
struct NMHDR {
    HWND hwndFrom;
    uintptr_t idFrom;
    unsigned code;
};
struct NMTREEVIEWA {
    NMHDR hdr;
    unsigned action;
    TVITEMA itemOld;
    TVITEMA itemNew;
    POINT ptDrag;
};
constexpr unsigned NM_DBLCLK = static_cast<unsigned>(-3);
constexpr unsigned TVN_SELCHANGEDA = static_cast<unsigned>(-402);

// ---- image lists ----
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

// ---- tool bars (class "ToolbarWindow32") ----
// A click on a button reaches the parent as WM_COMMAND (command, BN_CLICKED), lParam the
// tool bar; with TBSTYLE_TOOLTIPS the tool tip of the button under the mouse is asked of
// the parent with WM_NOTIFY TTN_NEEDTEXTA (idFrom the command).
constexpr unsigned long TBSTYLE_TOOLTIPS = 0x0100;
constexpr unsigned long CCS_ADJUSTABLE = 0x0020;
constexpr unsigned char TBSTATE_CHECKED = 0x01;
constexpr unsigned char TBSTATE_PRESSED = 0x02;
constexpr unsigned char TBSTATE_ENABLED = 0x04;
constexpr unsigned char TBSTYLE_BUTTON = 0x00;
constexpr unsigned char TBSTYLE_SEP = 0x01;
constexpr unsigned char TBSTYLE_CHECK = 0x02;
constexpr unsigned char TBSTYLE_GROUP = 0x04;
constexpr unsigned char TBSTYLE_CHECKGROUP = TBSTYLE_GROUP | TBSTYLE_CHECK;
constexpr unsigned TB_CHECKBUTTON = WM_USER + 2;     // wParam command, low word of lParam the state
constexpr unsigned TB_PRESSBUTTON = WM_USER + 3;     // the same
constexpr unsigned TB_GETSTATE = WM_USER + 18;       // wParam command; -1 when none
constexpr unsigned TB_ADDBITMAP = WM_USER + 19;      // wParam images, lParam TBADDBITMAP; the first index
constexpr unsigned TB_ADDBUTTONSA = WM_USER + 20;    // wParam count, lParam the TBBUTTONs
constexpr unsigned TB_INSERTBUTTONA = WM_USER + 21;  // wParam the index, lParam one TBBUTTON
constexpr unsigned TB_DELETEBUTTON = WM_USER + 22;   // wParam the index
constexpr unsigned TB_GETBUTTON = WM_USER + 23;      // wParam the index, lParam the TBBUTTON filled
constexpr unsigned TB_BUTTONCOUNT = WM_USER + 24;
constexpr unsigned TB_COMMANDTOINDEX = WM_USER + 25; // -1 when none
constexpr unsigned TB_SAVERESTOREA = WM_USER + 26;   // wParam 1 save, 0 restore; lParam TBSAVEPARAMSA
constexpr unsigned TB_BUTTONSTRUCTSIZE = WM_USER + 30;
constexpr unsigned TB_AUTOSIZE = WM_USER + 33;
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    unsigned char fsState;
    unsigned char fsStyle;
    unsigned char bReserved[2];
    uintptr_t dwData;
    intptr_t iString;  // a text (copied when the button is added), or 0
};
struct TBADDBITMAP {
    HINSTANCE hInst;
    uintptr_t nID;  // the bitmap resource
};
// A registry root; the tool bar's state is kept in the library's registry file.
struct HKEY__;
using HKEY = HKEY__*;
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<int32_t>(0x80000003)));
struct TBSAVEPARAMSA {
    HKEY hkr;
    const char* pszSubKey;
    const char* pszValueName;
};
// Notifications of a tool bar to its parent (WM_NOTIFY, hdr.hwndFrom the tool bar): the
// description of the button at iItem among those the parent offers (answer 1 with
// tbButton and the text filled, 0 past the last), and whether a button may be inserted
// or deleted (answer non-zero); the tool tip of a command (lpszText set by the parent).
constexpr unsigned TBN_GETBUTTONINFOA = static_cast<unsigned>(-700);
constexpr unsigned TBN_QUERYINSERT = static_cast<unsigned>(-706);
constexpr unsigned TBN_QUERYDELETE = static_cast<unsigned>(-707);
constexpr unsigned TTN_NEEDTEXTA = static_cast<unsigned>(-520);
struct NMTOOLBARA {
    NMHDR hdr;
    int iItem;
    TBBUTTON tbButton;
    int cchText;
    char* pszText;
};
struct NMTTDISPINFOA {
    NMHDR hdr;
    char* lpszText;
    char szText[80];
    HINSTANCE hinst;
    unsigned uFlags;
    LPARAM lParam;
};

// Dialog command ids and answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Virtual keys.
constexpr unsigned VK_BACK = 0x08;
constexpr unsigned VK_TAB = 0x09;
constexpr unsigned VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10;
constexpr unsigned VK_CONTROL = 0x11;
constexpr unsigned VK_ESCAPE = 0x1B;
constexpr unsigned VK_PRIOR = 0x21;
constexpr unsigned VK_NEXT = 0x22;
constexpr unsigned VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24;
constexpr unsigned VK_LEFT = 0x25;
constexpr unsigned VK_UP = 0x26;
constexpr unsigned VK_RIGHT = 0x27;
constexpr unsigned VK_DOWN = 0x28;
constexpr unsigned VK_MENU = 0x12;
constexpr unsigned VK_F1 = 0x70;

// Owner-draw item states.
constexpr unsigned ODS_SELECTED = 0x0001;

// What an owner-drawn control receives with WM_DRAWITEM (lParam) and WM_MEASUREITEM.
struct DRAWITEMSTRUCT {
    unsigned CtlType;
    unsigned CtlID;
    unsigned itemID;
    unsigned itemAction;
    unsigned itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
};
struct MEASUREITEMSTRUCT {
    unsigned CtlType;
    unsigned CtlID;
    unsigned itemID;
    unsigned itemWidth;
    unsigned itemHeight;
};
