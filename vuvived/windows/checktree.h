#pragma once
// The tree views of a dialog: each registered tree-view control gets an image list of
// three images (unchecked, node, checked) and items inserted by indentation level; a
// check tree fills its items from Boolean variables of the caller, a double click flips
// the selected item's value, and ApplyValues writes the values back. Every dialog
// carries one (CDialog::TreeList) and passes it each message; the dialog hears of a
// selection (OnTreeSelChange), a double click (OnTreeItemToggle) and a tree without
// items being filled (OnTreeEmpty).
//
// The library carries the three check images; a bitmap it does not carry adds no image,
// and a tree whose list ends with fewer than three images shows none.

#include "windows/cdialog.h"
#include "windows/listparts.h"

#include <map>
#include <memory>
#include <string>

class TreeViewListkvr : public CDialogHelper {
public:
    explicit TreeViewListkvr(CDialog* dialog);
    ~TreeViewListkvr() override;
    TreeViewListkvr(const TreeViewListkvr&) = delete;
    TreeViewListkvr& operator=(const TreeViewListkvr&) = delete;

    // A tree without items, its images width x height from three bitmaps (unchecked,
    // node, checked); 0 when the id is already registered, else 1.
    int AddTree(int id, int imageWidth, int imageHeight, const char* unchecked, const char* node,
                const char* checked);
    // A tree of 24 x 16 check images ("KVRBTMP_SpuntatoNo", "KVRBTMP_SpuntatoNode",
    // "KVRBTMP_SpuntatoYes") with an empty item list; false when the id is registered.
    bool AddCheckTree(int id);
    // Appends a check item (variable null: a plain label); false for an unknown tree or a
    // tree without items.
    bool AddItem(int id, int level, const std::string& name, bool* variable);
    // Builds the image list again and fills the control from the items (a tree without
    // items is emptied and the dialog's OnTreeEmpty called).
    void Refill(int id);
    // One item after the last one inserted: under the root for level 1, else under the
    // last item of the level above (which then shows the node image); kind 0 no image, 1
    // unchecked, 2 node, 3 and above checked. A level above 11 is reported and takes the
    // level-11 slot. The item's handle, null for an unknown tree.
    HTREEITEM InsertItem(int id, const char* text, int level, int itemNumber, int kind);
    // The image (kind as above) or the text of the selected item; false when there is no
    // tree, no selection, or the control refused the change.
    bool SetSelectedImage(int id, int kind);
    bool SetSelectedText(int id, const char* text);
    // Flips the selected check item and its image; false when there is none.
    bool ToggleSelected(int id);
    // The item number of the selected item (0 once the tree is filled, until the control
    // reports another); 0 for an unknown tree.
    int GetSelected(int id) const;
    // Writes every item's value into the caller's variable.
    void ApplyValues(int id);
    void ExpandAll(int id);
    void RemoveTree(int id);
    void Clear();
    // WM_INITDIALOG fills every tree; WM_NOTIFY from a tree follows its selection and, on
    // a double click, flips the selected check item. Always 0.
    int HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // The items of a check tree (null for a tree without items or an unknown id).
    const kvrtools::CheckTree* Tree(int id) const;
    // The image list a tree shows (null before it is filled).
    HIMAGELIST ImageList(int id) const;

private:
    struct Entry {
        Entry() = default;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();
        std::unique_ptr<kvrtools::CheckTree> items;  // null: a tree without items
        HTREEITEM lastInserted = nullptr;
        HTREEITEM lastOfLevel[11] = {};
        int imageIndex[3] = {-1, -1, -1};
        int imageWidth = 0, imageHeight = 0;
        std::string bitmapNames[3];
        HIMAGELIST imageList = nullptr;
        std::vector<HTREEITEM> handles;  // per item of the list, as filled
    };
    Entry* Find(int id);
    const Entry* Find(int id) const;
    void BuildImages(int id, Entry& e);
    // The image list index of a kind (-1 for none).
    static int ImageIndex(const Entry& e, int kind);
    // Sets the image of an item; false when the control refused it.
    bool SetImage(int id, const Entry& e, HTREEITEM item, int kind);
    HTREEITEM Selected(int id) const;

    CDialog* dialog_;
    std::map<int, std::unique_ptr<Entry>> trees_;
};
