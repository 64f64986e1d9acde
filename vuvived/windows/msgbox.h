#pragma once
// The framework's small input box: a title, one line of message text, an edit field with
// an initial text and two buttons whose captions the caller chooses.

#include "framework/cstring.h"
#include "windows/cdialog.h"

class MsgBoxDialog : public CDialog {
public:
    MsgBoxDialog(CString title, CString message, CString editText, CString button1, CString button2);
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    CString message;
    CString editText;
    CString title;
    CString button1;
    CString button2;
};

// The edited text when the user confirmed, else the initial text.
CString MsgBoxInput(CString title, CString message, CString initial, CString button1, CString button2,
                    CWin* owner);
