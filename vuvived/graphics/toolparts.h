#pragma once
// The logic of the dialogs' sortable lists and check trees and of the tool bars' buttons,
// apart from any window: rows sorted by a column with their keys, tree levels, toggle and
// radio groups, push buttons that report on release, and the tool-tip tick counter.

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
    // Sorts by the column in its direction and fills the shown order.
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

// A check tree over the caller's Boolean variables: items in order with an indentation
// level; an item's parent is the last item of the level above; a parent shows the node
// image, an item with a variable the checked or unchecked image, a label none.
class CheckTree {
public:
    enum Image { NoImage = 0, Unchecked = 1, NodeImage = 2, Checked = 3 };
    struct Item {
        bool* variable;
        bool value;
        std::string name;
        int level;
        int parent;  // index, -1 for the root
        int image;
    };
    // Appends an item (the value copied from the variable); a level above 11 is reported
    // ("Consentiti Max 10 livelli di indentazione!") and takes the level-11 slot.
    void AddItem(int level, const std::string& name, bool* variable);
    // Lays the items out again: parents and images.
    void Refill();
    void Select(int index) { selected_ = index; }
    int GetSelected() const { return selected_; }
    // Flips the selected item's value and image (nothing for a label); false when none.
    bool ToggleSelected();
    // Writes every item's value into its variable.
    void ApplyValues();
    const std::vector<Item>& Items() const { return items_; }

private:
    std::vector<Item> items_;
    int selected_ = -1;
};

// Buttons of a tool bar: toggle buttons may form radio groups (group < 0: alone).
class ToolButtons {
public:
    struct Button {
        int command;
        bool toggle;
        int group;
        bool pressed = false;
    };
    // Group 0 from the caller means a group of its own (the negated command).
    void Add(int command, bool toggle, int group);
    Button* Find(int command);
    // Left button down / up on a button. Each returns the command to send, or 0.
    int LButtonDown(int command);
    int LButtonUp(int command);
    // A right button down: the command to send as 2989.
    int RButtonDown(int command) { return Find(command) ? command : 0; }
    const std::vector<Button>& Buttons() const { return buttons_; }

private:
    int Click(Button& b);
    std::vector<Button> buttons_;
};

// The tool tip of a button: ticks of a 50 ms timer while the mouse rests.
class ToolTipTicker {
public:
    static constexpr int TimerId = 1965;
    static constexpr int PeriodMs = 50;
    // Mouse move at (x, y): starts the timer (true) unless it is running.
    bool Start(int x, int y);
    // One tick with the cursor at (x, y) in a button of w x h (outside = ended). Returns
    // true when the tool tip is to be shown now.
    bool Tick(int x, int y, int w, int h);
    void Hide();
    bool Running() const { return running_; }
    bool Shown() const { return shown_; }

private:
    bool running_ = false;
    bool shown_ = false;
    int count_ = 0;
    int x_ = 0, y_ = 0;
};

} // namespace kvrtools
