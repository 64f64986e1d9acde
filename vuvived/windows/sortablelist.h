#pragma once
// Multi-column list boxes of a dialog sorted by clicking column header buttons: each
// registered list keeps its rows (TAB-separated columns, aligned on its tab stops from
// the dialog's opening) and the key of the row shown at each position. Every dialog
// carries one (CDialog::SortableList) and passes it each message.

#include "windows/cdialog.h"
#include "windows/listparts.h"

#include <map>
#include <vector>

// Bound to its dialog for its lifetime: the dialog passes it every message.
class SortableListkvr : public CDialogHelper {
public:
    explicit SortableListkvr(CDialog* dialog);
    ~SortableListkvr() override;
    SortableListkvr(const SortableListkvr&) = delete;
    SortableListkvr& operator=(const SortableListkvr&) = delete;

    // Kinds per column (SortableRows::Text, Integer, Real), header button ids per column,
    // tab stops (one fewer than the columns). False when the id is already registered or
    // the tables do not match.
    bool AddList(int id, const std::vector<unsigned char>& kinds, const std::vector<int>& headerIds,
                 const std::vector<int>& tabStops);
    // Appends a row (shown at the next sort); false for an unknown list.
    bool AddRow(int id, const std::string& text);
    // Sorts by the column in its direction and refills the list box.
    bool Sort(int id, int column);
    // The row with that key gets the text; the list item showing it is replaced.
    bool SetRowText(int id, int key, const std::string& text);
    // Key of the row shown at a position; 0 for an unknown list, -1 beyond its rows.
    int GetRowKey(int id, int position) const;
    void RemoveList(int id) { lists_.erase(id); }
    void Clear() { lists_.clear(); }
    // WM_INITDIALOG gives every list its tab stops; WM_COMMAND from a header button sorts
    // its column (a second click flips it). Always 0.
    int HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    const kvrtools::SortableRows* Rows(int id) const;

private:
    struct Entry {
        kvrtools::SortableRows rows;
        std::vector<int> headerIds;
        std::vector<int> tabStops;
    };
    void Fill(int id, const Entry& e);
    CDialog* dialog_;
    std::map<int, Entry> lists_;
};
