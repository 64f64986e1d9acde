/*
 * Keeps the data behind sortable lists and check trees without touching a window. Rows stay where
 * they were added, so a row's index is its lasting key; sorting only rebuilds a separate list of
 * keys in display order, which the position lookups read. Check items work on copies of the
 * caller's Booleans, and a toggle reaches the variables only when the values are applied.
 */
#include "windows/listparts.h"

#include "framework/obj.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>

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
    // The result points into the row's own buffer and runs to its end, later columns included, so
    // it is good only while the row is unchanged.
    return p;
}

SortableRows::SortableRows(std::vector<unsigned char> kinds)
    : kinds_(std::move(kinds)), columnAscending_(kinds_.size(), true)
{
}

int SortableRows::AddRow(const std::string& text)
{
    rows_.push_back(text);
    // A new row goes to the end of the shown order, whatever the sort, until the next Sort.
    shown_.push_back(int(rows_.size()) - 1);
    return 1;
}

bool SortableRows::HeaderClick(int column)
{
    if (column < 0 || column >= int(kinds_.size()))
        return false;
    // Column 0 counts as sorted from the start, so a first click on it already turns it to
    // descending.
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
    // The sort's work area: when it cannot be had, the library's allocation failure (the
    // int it throws for every failed memory request), not the toolkit's exception.
    std::vector<int> order;
    try {
        order.resize(rows_.size());
    } catch (const std::bad_alloc&) {
        throw kvr::AllocationFailure;
    }
    // Starting from the order of addition, not the shown one, makes equal rows fall back to that
    // order.
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    auto compare = [&](int a, int b) {
        const char* ta = ColumnText(rows_[size_t(a)], column);
        const char* tb = ColumnText(rows_[size_t(b)], column);
        int c;
        if (kind == Real) {
            // The "C" locale keeps the point as decimal sign whatever the program's locale;
            // parsing stops at the next TAB, so "2.5\tx" gives 2.5.
            const float fa = float(strtod_l(ta, nullptr, cLocale()));
            const float fb = float(strtod_l(tb, nullptr, cLocale()));
            c = fa < fb ? -1 : (fa > fb ? 1 : 0);
        } else if (kind == Integer) {
            const long la = std::atol(ta), lb = std::atol(tb);
            c = la < lb ? -1 : (la > lb ? 1 : 0);
        } else {
            c = std::strcmp(ta, tb);
        }
        // Both directions are strict, as stable_sort requires; equal rows therefore keep their
        // order of addition when descending too.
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
    // A level above 11 is kept as given: the tree reports it and takes the level-11 slot
    // each time it inserts the item into its control.
    items_.push_back({variable, variable ? *variable : false, name, std::max(level, 1)});
}

int CheckTree::ImageOf(const Item& item)
{
    return !item.variable ? NoImage : (item.value ? Checked : Unchecked);
}

bool CheckTree::ToggleSelected()
{
    if (selected_ < 0 || selected_ >= int(items_.size()))
        return false;
    Item& it = items_[size_t(selected_)];
    if (!it.variable)
        return false;
    it.value = !it.value;
    return true;
}

void CheckTree::ApplyValues()
{
    // When items share a variable, the last one wins.
    for (Item& it : items_)
        if (it.variable)
            *it.variable = it.value;
}

} // namespace kvrtools
