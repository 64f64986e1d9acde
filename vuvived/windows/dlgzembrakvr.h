#pragma once
// A dialog base that shows numbers with a unit selector: a static or an edit registered
// together with a combo box listing the units of the value's quantity. Picking another
// unit converts the shown number; an edit is read back in the unit the caller needs,
// whatever unit the user chose. Statics always convert from their own stored value, so
// repeated changes accumulate no rounding; edits convert what they hold now.

#include "framework/carray.h"
#include "framework/cstring.h"
#include "geometry/nomium.h"
#include "windows/cdialog.h"

class DlgZembrakvr : public CDialog {
public:
    // The unit-name table the selectors are filled from (one instance for the library).
    using NomiUM = ::NomiUM;

    struct staticwintextinfo {
        int unit = 0;
        int textControl = 0;
        int unitSelector = 0;
        double value = 0;
        CString format;
    };
    struct editwintextinfo {
        int unit = 0;
        int editControl = 0;
        int unitSelector = 0;
        CString format;
    };

    DlgZembrakvr();
    ~DlgZembrakvr() override;
    bool OnSelChange(HWND control, int id, int selection) override;

    bool SetStaticUM(double value, int textControl, int unitSelector, const char* format, int unit, int displayUnit);
    void SetEditUM(double value, int editControl, int unitSelector, int unit, int displayUnit);
    void SetEditUM(double value, int editControl, int unitSelector, const char* format, int unit, int displayUnit);
    double GetEditUM(int editControl, int unitSelector, int unit);
    double GetEditValue(int control) const { return GetItemDouble(control); }

    void FillUMCombo(int combo, const CArray<CString>& names, int position);
    void FillUMList(int list, const CArray<CString>& names, int position);
    bool SetUMCombo(int combo, int unit);
    bool SetUMList(int list, int unit);
    int GetUMCombo(int combo, int unit);
    int GetUMList(int list, int unit);
    bool FillUMValueCombo(int combo, double value, const char* format, int unit, int displayUnit);

    int FindStatic(int unitSelector) const;
    int FindEdit(int unitSelector) const;
    void PutStatic(int textControl, int unitSelector, double value, const char* format, int unit);
    void ShowStatic(int unitSelector, int unit);
    void PutEdit(int editControl, int unitSelector, double value, const char* format, int unit);
    void ChangeEditUM(int unitSelector, int unit);

    // The shown text of a number: the format applied to it, or DoubleToText.
    static CString ShownText(const CString& format, double x);

protected:
    CArray<staticwintextinfo> statics_;
    CArray<editwintextinfo> edits_;
};
