#pragma once
// The logic of the dialogs' sortable lists and check trees apart from any window: rows
// sorted by a column with their keys, tree levels, and the items of a check tree.

#include <string>
#include <vector>

namespace kvrtools {

// A multi-column list: rows of TAB-separated columns, sorted by one column.
class SortableRows {
public:
    enum Kind : unsigned char { Text = 0, Integer = 1, Real = 2 };

    explicit SortableRows(std::vector<unsigned char> kinds);
    // Appends a row; its key is its number in order of addition (from 0).
    int AddRow(const std::string& text);
    // A click on the header of column j: the sorted column's direction flips, another
    // column sorts by its own direction. False for a column out of range.
    bool HeaderClick(int column);
    // Sorts by the column in its direction and fills the shown order; throws
    // kvr::AllocationFailure (4443) when the sort's work area cannot be had.
    bool Sort(int column);
    // Key of the row shown at a position (-1 beyond the rows).
    int GetRowKey(int position) const;
    const std::string& RowAt(int position) const;
    bool SetRowText(int key, const std::string& text);
    int SortedColumn() const { return sorted_; }
    bool Ascending() const { return ascending_; }
    int Count() const { return int(rows_.size()); }

private:
    std::vector<unsigned char> kinds_;
    std::vector<bool> columnAscending_;
    std::vector<std::string> rows_;
    std::vector<int> shown_;
    int sorted_ = 0;
    bool ascending_ = true;
};

// The text of a row from the j-th TAB on (the whole row for column 0 or too few TABs).
const char* ColumnText(const std::string& row, int column);

// Tree levels are 1..11: a level below 1 becomes 1, above 11 becomes 11 (the caller
// reports the latter).
int ClampTreeLevel(int level);

// The items of a check tree over the caller's Boolean variables: in order, each with its
// indentation level (1 = top), its value (copied from the variable when added; a label has
// no variable), and the selected item.
class CheckTree {
public:
    // The image of an item in its tree's list of three: none, unchecked, node, checked.
    enum Image { NoImage = 0, Unchecked = 1, NodeImage = 2, Checked = 3 };
    struct Item {
        bool* variable;
        bool value;
        std::string name;
        int level;
    };
    // Appends an item; a level below 1 is the top level. A level above 11 stays as given:
    // the tree view reports it when it inserts the item.
    void AddItem(int level, const std::string& name, bool* variable);
    void Select(int index) { selected_ = index; }
    // The selected item, -1 when none.
    int GetSelected() const { return selected_; }
    // Flips the selected item's value (nothing for a label); false when none was flipped.
    bool ToggleSelected();
    // Writes every item's value into its variable.
    void ApplyValues();
    // The image an item is shown with: NoImage for a label, else its value's.
    static int ImageOf(const Item& item);
    const std::vector<Item>& Items() const { return items_; }

private:
    std::vector<Item> items_;
    int selected_ = -1;
};

} // namespace kvrtools
