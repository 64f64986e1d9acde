/*
 * Shows numbers in dialog controls beside a combo box or list box that picks their unit. A unit
 * code holds the quantity in its high byte and the unit's position, counted from 1, in its low
 * byte, so a selector's index plus one gives the new code. SetStaticUM and SetEditUM register a
 * control in one of two tables under its selector's id; OnSelChange looks that id up and rewrites
 * the number. An edit is read together with its selector, since the text alone does not tell the
 * unit.
 */
#include "windows/dlgzembrakvr.h"

DlgZembrakvr::DlgZembrakvr()
{
    statics_.SetGrowthStep(5);
    edits_.SetGrowthStep(5);
}

DlgZembrakvr::~DlgZembrakvr() = default;

// The format must hold one conversion for a double, such as "%.3f"; an empty one selects
// DoubleToText.
CString DlgZembrakvr::ShownText(const CString& format, double x)
{
    if (format.GetLength() == 0)
        return CString(DoubleToText(x));
    CString text;
    text.Format(format.c_str(), x);
    return text;
}

int DlgZembrakvr::FindStatic(int unitSelector) const
{
    for (int i = 0; i < statics_.GetCount(); ++i)
        if (statics_[i].unitSelector == unitSelector)
            return i;
    return -1;
}

int DlgZembrakvr::FindEdit(int unitSelector) const
{
    for (int i = 0; i < edits_.GetCount(); ++i)
        if (edits_[i].unitSelector == unitSelector)
            return i;
    return -1;
}

// With a displayUnit the value is converted first, and the table stores the converted value and
// unit; 0 keeps the value in its own unit. The result is that of SetUMCombo: false when the unit
// has no names, though the number is shown by then.
bool DlgZembrakvr::SetStaticUM(double value, int textControl, int unitSelector, const char* format, int unit,
                               int displayUnit)
{
    if (displayUnit) {
        value = ConvertUM(value, unit, displayUnit);
        unit = displayUnit;
    }
    PutStatic(textControl, unitSelector, value, format, unit);
    return SetUMCombo(unitSelector, unit);
}

void DlgZembrakvr::PutStatic(int textControl, int unitSelector, double value, const char* format, int unit)
{
    const int i = FindStatic(unitSelector);
    // A known selector keeps the text control and format of its first registration; only value and
    // unit are replaced.
    if (i >= 0) {
        statics_[i].value = value;
        statics_[i].unit = unit;
        ShowStatic(unitSelector, unit);
        return;
    }
    staticwintextinfo entry;
    entry.unit = unit;
    entry.textControl = textControl;
    entry.unitSelector = unitSelector;
    entry.value = value;
    entry.format = format;
    statics_.Add(entry);  // when the table cannot grow the value is still shown
    SetItemText(ShownText(entry.format, value), textControl);
}

void DlgZembrakvr::ShowStatic(int unitSelector, int unit)
{
    const int i = FindStatic(unitSelector);
    if (i < 0)
        return;
    const staticwintextinfo& e = statics_[i];
    SetItemText(ShownText(e.format, ConvertUM(e.value, e.unit, unit)), e.textControl);
}

void DlgZembrakvr::SetEditUM(double value, int editControl, int unitSelector, int unit, int displayUnit)
{
    SetEditUM(value, editControl, unitSelector, nullptr, unit, displayUnit);  // no format: emptied
}

void DlgZembrakvr::SetEditUM(double value, int editControl, int unitSelector, const char* format, int unit,
                             int displayUnit)
{
    if (displayUnit) {
        value = ConvertUM(value, unit, displayUnit);
        unit = displayUnit;
    }
    const int i = FindEdit(unitSelector);
    if (i < 0) {
        PutEdit(editControl, unitSelector, value, format, unit);
    } else {
        // The new value is written directly: for a registered selector PutEdit would convert the
        // text now in the edit and ignore the value passed in.
        edits_[i].unit = unit;
        edits_[i].format = format;
        SetItemText(ShownText(edits_[i].format, value), edits_[i].editControl);
    }
    SetUMCombo(unitSelector, unit);
}

void DlgZembrakvr::PutEdit(int editControl, int unitSelector, double value, const char* format, int unit)
{
    if (FindEdit(unitSelector) >= 0) {
        ChangeEditUM(unitSelector, unit);
        return;
    }
    editwintextinfo entry;
    entry.unit = unit;
    entry.editControl = editControl;
    entry.unitSelector = unitSelector;
    entry.format = format;
    edits_.Add(entry);
    SetItemText(ShownText(entry.format, value), editControl);
}

void DlgZembrakvr::ChangeEditUM(int unitSelector, int unit)
{
    const int i = FindEdit(unitSelector);
    if (i < 0)
        return;
    editwintextinfo& e = edits_[i];
    // The text is read in the old unit, so e.unit may change only after the conversion.
    const double x = ConvertUM(GetItemDouble(e.editControl), e.unit, unit);
    e.unit = unit;
    SetItemText(ShownText(e.format, x), e.editControl);
}

// Without a selection the result is 0.0, the same as for an entered zero, after the error message
// of getSelector.
double DlgZembrakvr::GetEditUM(int editControl, int unitSelector, int unit)
{
    const double x = GetItemDouble(editControl);
    const int chosen = GetUMCombo(unitSelector, unit);
    return chosen ? ConvertUM(x, chosen, unit) : 0.0;
}

bool DlgZembrakvr::OnSelChange(HWND, int id, int selection)
{
    // A selection change that reports no selection converts nothing.
    if (selection < 0)
        return false;
    const int si = FindStatic(id);
    if (si >= 0) {
        // The high byte keeps the quantity and the low byte takes the new position: 0x0302 with
        // selection 0 becomes 0x0301. A selector found among the statics is not looked up among
        // the edits.
        ShowStatic(id, (statics_[si].unit & 0xFF00) | (selection + 1));
    } else {
        const int ei = FindEdit(id);
        if (ei >= 0)
            ChangeEditUM(id, (edits_[ei].unit & 0xFF00) | (selection + 1));
    }
    return false;
}

namespace {

// The messages of a combo box and of a list box.
struct SelectorMessages {
    unsigned reset, add, setSel, getSel;
};
constexpr SelectorMessages comboMessages{CB_RESETCONTENT, CB_ADDSTRING, CB_SETCURSEL, CB_GETCURSEL};
constexpr SelectorMessages listMessages{LB_RESETCONTENT, LB_ADDSTRING, LB_SETCURSEL, LB_GETCURSEL};

// The names must stay in the order in which they are added, as the index is turned back into a
// unit code; a sorting control would break that. Position 1 selects index 0, and position 0 gives
// -1, which clears the selection.
void fillSelector(DlgZembrakvr& dialog, const SelectorMessages& m, int id, const CArray<CString>& names, int position)
{
    dialog.SendItemMessage(id, m.reset, 0, 0);
    for (int i = 0; i < names.GetCount(); ++i)
        dialog.SendItemMessage(id, m.add, 0, reinterpret_cast<LPARAM>(names[i].c_str()));
    dialog.SendItemMessage(id, m.setSel, static_cast<WPARAM>(position - 1), 0);
}

bool setSelector(DlgZembrakvr& dialog, const SelectorMessages& m, int id, int unit)
{
    const CArray<CString>* names = DlgZembrakvr::NomiUM::Instance().ForCode(unit);
    if (!names)
        return false;
    fillSelector(dialog, m, id, *names, unit & 0xFF);
    return true;
}

int getSelector(DlgZembrakvr& dialog, const SelectorMessages& m, int id, int unit)
{
    const int s = static_cast<int>(dialog.SendItemMessage(id, m.getSel, 0, 0));
    // Without a selection both kinds of control answer -1. The 0 returned then cannot be a unit
    // code, whose low byte is at least 1.
    if (s < 0) {
        CObj::ShowError(CString("UNITA' DI MISURA NON SELEZIONATA!"));
        return 0;
    }
    return (unit & 0xFF00) | (s + 1);
}

} // namespace

void DlgZembrakvr::FillUMCombo(int combo, const CArray<CString>& names, int position)
{
    fillSelector(*this, comboMessages, combo, names, position);
}

void DlgZembrakvr::FillUMList(int list, const CArray<CString>& names, int position)
{
    fillSelector(*this, listMessages, list, names, position);
}

bool DlgZembrakvr::SetUMCombo(int combo, int unit)
{
    return setSelector(*this, comboMessages, combo, unit);
}

bool DlgZembrakvr::SetUMList(int list, int unit)
{
    return setSelector(*this, listMessages, list, unit);
}

int DlgZembrakvr::GetUMCombo(int combo, int unit)
{
    return getSelector(*this, comboMessages, combo, unit);
}

int DlgZembrakvr::GetUMList(int list, int unit)
{
    return getSelector(*this, listMessages, list, unit);
}

// Each entry shows the same value in another unit of the quantity, number and name together, and
// the unit it was given in, or displayUnit, ends up selected. Nothing is registered in the tables.
bool DlgZembrakvr::FillUMValueCombo(int combo, double value, const char* format, int unit, int displayUnit)
{
    if (displayUnit) {
        value = ConvertUM(value, unit, displayUnit);
        unit = displayUnit;
    }
    const int count = UMCount(unit);
    if (count <= 0)
        return false;
    SendItemMessage(combo, CB_RESETCONTENT, 0, 0);
    const CString fmt(format);
    for (int k = 1; k <= count; ++k) {
        const int code = (unit & 0xFF00) | k;
        const double x = ConvertUM(value, unit, code);
        CString entry = ShownText(fmt, x);
        // A format has to bring its own gap before the unit name, as "%.2f " does.
        if (fmt.GetLength() == 0)
            entry += "  ";
        entry += UMName(code);
        SendItemMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
    SendItemMessage(combo, CB_SETCURSEL, static_cast<WPARAM>((unit & 0xFF) - 1), 0);
    return true;
}
