#pragma once
// Check-box trees of a dialog over Boolean variables of the caller: each registered
// tree-view control shows its items with their levels; a double click flips the selected
// item's value, and ApplyValues writes the values back. The dialog passes every message
// to the bound TreeViewListkvr.

#include "graphics/toolparts.h"
#include "windows/cdialog.h"

#include <map>
#include <string>
#include <vector>

class TreeViewListkvr : public CDialogHelper {
public:
    explicit TreeViewListkvr(CDialog* dialog);
    ~TreeViewListkvr() override;
    TreeViewListkvr(const TreeViewListkvr&) = delete;
    TreeViewListkvr& operator=(const TreeViewListkvr&) = delete;

    // A tree with an empty item list; false when the id is already registered.
    bool AddCheckTree(int id);
    // Appends a check item (variable null: a plain label); false for an unknown tree.
    bool AddItem(int id, int level, const std::string& name, bool* variable);
    // Fills the control again from the items.
    void Refill(int id);
    // Item number of the selected item (-1 when none or an unknown tree).
    int GetSelected(int id) const;
    // Flips the selected check item and its image; false when there is none.
    bool ToggleSelected(int id);
    // Writes every item's value into the caller's variable.
    void ApplyValues(int id);
    void ExpandAll(int id);
    void RemoveTree(int id) { trees_.erase(id); }
    void Clear() { trees_.clear(); }
    // WM_INITDIALOG fills the trees; WM_NOTIFY from a tree follows its selection and flips
    // an item on a double click. Always 0.
    int HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    const kvrtools::CheckTree* Tree(int id) const;

private:
    struct Entry {
        kvrtools::CheckTree tree;
        std::vector<HTREEITEM> handles;  // per item, as filled
    };
    void ShowImage(int id, Entry& e, int index);
    CDialog* dialog_;
    std::map<int, Entry> trees_;
};
