#include "graphics/toolparts.h"

#include "framework/obj.h"

#include <algorithm>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace kvrtools {

namespace {

locale_t cLocale()
{
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    return c;
}

const std::string& emptyRow()
{
    static const std::string e;
    return e;
}

} // namespace

const char* ColumnText(const std::string& row, int column)
{
    const char* s = row.c_str();
    const char* p = s;
    for (int j = 0; j < column; ++j) {
        const char* tab = std::strchr(p, '\t');
        if (!tab)
            return s;
        p = tab + 1;
    }
    return p;
}

SortableRows::SortableRows(std::vector<unsigned char> kinds)
    : kinds_(std::move(kinds)), columnAscending_(kinds_.size(), true)
{
}

int SortableRows::AddRow(const std::string& text)
{
    rows_.push_back(text);
    shown_.push_back(int(rows_.size()) - 1);
    return 1;
}

bool SortableRows::HeaderClick(int column)
{
    if (column < 0 || column >= int(kinds_.size()))
        return false;
    if (column == sorted_)
        columnAscending_[size_t(column)] = !columnAscending_[size_t(column)];
    sorted_ = column;
    ascending_ = columnAscending_[size_t(column)];
    return Sort(column);
}

bool SortableRows::Sort(int column)
{
    if (column < 0 || column >= int(kinds_.size()))
        return false;
    const unsigned char kind = kinds_[size_t(column)];
    const bool asc = columnAscending_[size_t(column)];
    std::vector<int> order(rows_.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto compare = [&](int a, int b) {
        const char* ta = ColumnText(rows_[size_t(a)], column);
        const char* tb = ColumnText(rows_[size_t(b)], column);
        int c;
        if (kind == Real) {
            const float fa = float(strtod_l(ta, nullptr, cLocale()));
            const float fb = float(strtod_l(tb, nullptr, cLocale()));
            c = fa < fb ? -1 : (fa > fb ? 1 : 0);
        } else if (kind == Integer) {
            const long la = std::atol(ta), lb = std::atol(tb);
            c = la < lb ? -1 : (la > lb ? 1 : 0);
        } else {
            c = std::strcmp(ta, tb);
        }
        return asc ? c < 0 : c > 0;
    };
    std::stable_sort(order.begin(), order.end(), compare);
    shown_ = order;
    return true;
}

int SortableRows::GetRowKey(int position) const
{
    return position >= 0 && position < int(shown_.size()) ? shown_[size_t(position)] : -1;
}

const std::string& SortableRows::RowAt(int position) const
{
    const int key = GetRowKey(position);
    return key < 0 ? emptyRow() : rows_[size_t(key)];
}

bool SortableRows::SetRowText(int key, const std::string& text)
{
    if (key < 0 || key >= int(rows_.size()))
        return false;
    rows_[size_t(key)] = text;
    return true;
}

int ClampTreeLevel(int level) { return std::clamp(level, 1, 11); }

void CheckTree::AddItem(int level, const std::string& name, bool* variable)
{
    if (level > 11)
        kvr::showMessage(kvr::MessageError, "ERRORE", "Consentiti Max 10 livelli di indentazione!");
    items_.push_back({variable, variable ? *variable : false, name, ClampTreeLevel(level), -1, NoImage});
    Refill();
}

void CheckTree::Refill()
{
    int lastOfLevel[12];
    std::fill(std::begin(lastOfLevel), std::end(lastOfLevel), -1);
    for (size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        it.image = !it.variable ? NoImage : (it.value ? Checked : Unchecked);
        it.parent = it.level > 1 ? lastOfLevel[it.level - 1] : -1;
        if (it.parent >= 0)
            items_[size_t(it.parent)].image = NodeImage;
        lastOfLevel[it.level] = int(i);
    }
}

bool CheckTree::ToggleSelected()
{
    if (selected_ < 0 || selected_ >= int(items_.size()))
        return false;
    Item& it = items_[size_t(selected_)];
    if (!it.variable)
        return false;
    it.value = !it.value;
    it.image = it.value ? Checked : Unchecked;
    return true;
}

void CheckTree::ApplyValues()
{
    for (Item& it : items_)
        if (it.variable)
            *it.variable = it.value;
}

void ToolButtons::Add(int command, bool toggle, int group)
{
    buttons_.push_back({command, toggle, group == 0 ? -command : group, false});
}

ToolButtons::Button* ToolButtons::Find(int command)
{
    for (Button& b : buttons_)
        if (b.command == command)
            return &b;
    return nullptr;
}

int ToolButtons::Click(Button& b)
{
    if (b.toggle) {
        if (!b.pressed && b.group >= 0) {
            // A radio button is not released by a click.
            b.pressed = true;
            return 0;
        }
        for (Button& o : buttons_)
            if (&o != &b && o.toggle && o.group == b.group)
                o.pressed = false;
    }
    return b.command;
}

int ToolButtons::LButtonDown(int command)
{
    Button* b = Find(command);
    if (!b)
        return 0;
    if (!b->toggle) {
        b->pressed = true;
        return 0;
    }
    b->pressed = !b->pressed;
    return Click(*b);
}

int ToolButtons::LButtonUp(int command)
{
    Button* b = Find(command);
    if (!b || b->toggle)
        return 0;
    // Reported on release wherever the cursor is (the button holds the mouse).
    b->pressed = false;
    return Click(*b);
}

bool ToolTipTicker::Start(int x, int y)
{
    if (running_)
        return false;
    running_ = true;
    x_ = x;
    y_ = y;
    return true;
}

bool ToolTipTicker::Tick(int x, int y, int w, int h)
{
    if (!running_)
        return false;
    if (x == x_ && y == y_) {
        if (shown_)
            return false;
        if (++count_ > 10) {
            count_ = 0;
            shown_ = true;
            return true;
        }
        return false;
    }
    if (x >= 0 && x <= w && y >= 0 && y <= h) {
        x_ = x;
        y_ = y;
        return false;
    }
    Hide();
    return false;
}

void ToolTipTicker::Hide()
{
    running_ = false;
    shown_ = false;
    count_ = 0;
}

} // namespace kvrtools
