/*
 * Lets the user view and redefine a coordinate system through a dialog that works directly on the
 * caller's CSys3D. CSys3D::Edit runs it modally; WM_INITDIALOG creates the child view and fills
 * the outputs, and a press of a button from 501 to 504 calls Apply, which changes the system, and
 * then Refresh, which shows the result. Input field ids are 1001 + 100 * row + column, output ids
 * 2001 + 100 * row + column.
 */
#include "windows/editsysrifdlg.h"

namespace {

// Used in both directions, so its rounding cancels out: 90 degrees typed in are shown as 90 again.
constexpr double PiOfTheDialog = 3.141592654;

} // namespace

EditSysRifDlg::EditSysRifDlg(CSys3D* system) : system_(system), view_(system)
{
    resourceName_ = "EditCSys3DDlg";
    LoadContextHelp(CString("Zembra32hlp.dat"), "EditCSys3DDlg");
}

EditSysRifDlg::~EditSysRifDlg()
{
    if (!destroyed_ && kvr::isWindow(hwnd_))
        kvr::destroyWindow(hwnd_);
}

int EditSysRifDlg::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        view_.SetParent(this);
        view_.SetStyle(WS_CHILD | WS_VISIBLE);
        view_.SetPosSize(10, 10, 100, 100);
        view_.Create();
        Refresh();
    } else if (msg == WM_COMMAND) {
        // The whole wParam is compared: a notification code beside the id (a focus change
        // or a double click on a button) is not a press.
        if (wParam == static_cast<uintptr_t>(IDOK))
            End(1);
        else if (wParam == static_cast<uintptr_t>(IDCANCEL))
            End(0);
        else if (wParam >= 501 && wParam <= 504) {
            Apply(static_cast<int>(wParam));
            Refresh();
        }
    }
    return 0;
}

void EditSysRifDlg::Apply(int button)
{
    if (!system_)
        return;
    auto point = [this](int first) {
        Punto p;
        p.X = GetItemDouble(first);
        p.Y = GetItemDouble(first + 1);
        p.Z = GetItemDouble(first + 2);
        return p;
    };
    // The fields are read at the press: 502 and 503 take the origin from 1001 to 1003, not from
    // the system, and Refresh empties these fields after each press.
    switch (button) {
    case 501:
        system_->origin.X = GetItemDouble(1001);
        system_->origin.Y = GetItemDouble(1002);
        system_->origin.Z = GetItemDouble(1003);
        break;
    case 502:
        system_->SetFromAxis(point(1001), point(1101), 0);
        break;
    case 503:
        system_->SetFrom3Points(point(1001), point(1101), point(1201));
        break;
    case 504: {
        Vettore3D rot;
        rot.x = GetItemDouble(1301) * PiOfTheDialog / 180;
        rot.y = GetItemDouble(1302) * PiOfTheDialog / 180;
        rot.z = GetItemDouble(1303) * PiOfTheDialog / 180;
        system_->SetRotations(system_->origin, rot);
        break;
    }
    default:
        break;
    }
}

void EditSysRifDlg::Refresh()
{
    // The inputs are emptied even without a system; the outputs are then left as they are.
    for (int id : {1001, 1101, 1201, 1301, 1002, 1102, 1202, 1302, 1003, 1103, 1203, 1303})
        SetItemText(CString(""), id);
    if (!system_)
        return;
    SetItemDouble(system_->origin.X, 2001, 5);
    SetItemDouble(system_->origin.Y, 2002, 5);
    SetItemDouble(system_->origin.Z, 2003, 5);
    // The axes are the local unit vectors turned into global directions; the third fills 2301 to
    // 2303. ZeroSmall works on copies, so the system itself is not altered by being shown.
    const Vettore3D axes[3] = {system_->DirToGlobal(1, 0, 0), system_->DirToGlobal(0, 1, 0),
                               system_->DirToGlobal(0, 0, 1)};
    for (int a = 0; a < 3; ++a) {
        Vettore3D v = axes[a];
        v.ZeroSmall(1e-9);
        SetItemDouble(v.x, 2101 + 100 * a, 5);
        SetItemDouble(v.y, 2102 + 100 * a, 5);
        SetItemDouble(v.z, 2103 + 100 * a, 5);
    }
    Vettore3D rot{system_->rotX, system_->rotY, system_->rotZ};
    rot.ZeroSmall(1e-9);
    SetItemDouble(rot.x * 180 / PiOfTheDialog, 2401, 5);
    SetItemDouble(rot.y * 180 / PiOfTheDialog, 2402, 5);
    SetItemDouble(rot.z * 180 / PiOfTheDialog, 2403, 5);
}

void CSys3D::Edit(CWin* parent)
{
    EditSysRifDlg dialog(this);
    // The result is dropped, because Apply has written any change to the system by then.
    dialog.ModalRun(parent);
}
