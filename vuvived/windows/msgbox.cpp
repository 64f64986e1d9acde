/*
 * Runs a modal input box and hands back its text. The captions and texts are stored first and put
 * into the controls at WM_INITDIALOG; OK copies the field back into the dialog object, which
 * outlives the run.
 */
#include "windows/msgbox.h"

MsgBoxDialog::MsgBoxDialog(CString title_, CString message_, CString editText_, CString button1_,
                           CString button2_)
    : message(message_), editText(editText_), title(title_), button1(button1_), button2(button2_)
{
    resourceName_ = "MsgBoxDlg";
}

int MsgBoxDialog::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        if (editText.GetLength() > 0)
            SetItemText(editText, 101);
        SetItemText(message, 100);
        SetItemText(button1, IDOK);
        SetItemText(button2, IDCANCEL);
        kvr::setWindowText(hwnd_, title.c_str());
    } else if (msg == WM_COMMAND && wParam == IDOK) {
        // The field is read before End, while its control still exists; the caller then takes the
        // text from the member.
        editText = GetItemText(101);
        End(1);
    } else if (msg == WM_COMMAND && wParam == IDCANCEL) {
        End(0);
    }
    return 0;
}

CString MsgBoxInput(CString title, CString message, CString initial, CString button1, CString button2,
                    CWin* owner)
{
    MsgBoxDialog dialog(title, message, initial, button1, button2);
    return dialog.ModalRun(owner, nullptr) ? dialog.editText : initial;
}
