/*
 * Keeps the rows of each list under the list box's id and passes them to the box by dialog
 * messages. AddRow changes only the kept rows; a sort, asked for directly or by a header click in
 * HandleMessage, reorders them and Fill then rewrites the whole box. SetRowText replaces single
 * items instead. GetRowKey answers from the kept rows and does not look at the box.
 */
#include "windows/sortablelist.h"

SortableListkvr::SortableListkvr(CDialog* dialog) : dialog_(dialog)
{
    if (dialog_)
        dialog_->AddHelper(this);
}

SortableListkvr::~SortableListkvr()
{
    if (dialog_)
        dialog_->RemoveHelper(this);
}

bool SortableListkvr::AddList(int id, const std::vector<unsigned char>& kinds, const std::vector<int>& headerIds,
                              const std::vector<int>& tabStops)
{
    // The two tables must be equally long because HandleMessage takes a header id's index as the
    // column number.
    if (lists_.count(id) || kinds.empty() || headerIds.size() != kinds.size())
        return false;
    lists_.emplace(id, Entry{kvrtools::SortableRows(kinds), headerIds, tabStops});
    return true;
}

bool SortableListkvr::AddRow(int id, const std::string& text)
{
    auto it = lists_.find(id);
    if (it == lists_.end())
        return false;
    it->second.rows.AddRow(text);
    return true;
}

void SortableListkvr::Fill(int id, const Entry& e)
{
    if (!dialog_)
        return;
    dialog_->SendItemMessage(id, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < e.rows.Count(); ++i)
        dialog_->SendItemMessage(id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.rows.RowAt(i).c_str()));
}

bool SortableListkvr::Sort(int id, int column)
{
    auto it = lists_.find(id);
    if (it == lists_.end() || !it->second.rows.Sort(column))
        return false;
    Fill(id, it->second);
    return true;
}

bool SortableListkvr::SetRowText(int id, int key, const std::string& text)
{
    auto it = lists_.find(id);
    if (it == lists_.end() || !it->second.rows.SetRowText(key, text))
        return false;
    // The key stays with its row while sorting moves it, so the item to replace is looked up by
    // key at its present position.
    for (int pos = 0; pos < it->second.rows.Count(); ++pos)
        if (it->second.rows.GetRowKey(pos) == key && dialog_)
            dialog_->ReplaceListItem(id, pos, text.c_str());
    return true;
}

int SortableListkvr::GetRowKey(int id, int position) const
{
    auto it = lists_.find(id);
    return it == lists_.end() ? 0 : it->second.rows.GetRowKey(position);
}

const kvrtools::SortableRows* SortableListkvr::Rows(int id) const
{
    auto it = lists_.find(id);
    return it == lists_.end() ? nullptr : &it->second.rows;
}

int SortableListkvr::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t)
{
    if (msg == WM_INITDIALOG && dialog_) {
        // A list registered after this message gets no tab stops here.
        for (const auto& [id, e] : lists_)
            dialog_->SendItemMessage(id, LB_SETTABSTOPS, e.tabStops.size(),
                                     reinterpret_cast<LPARAM>(e.tabStops.data()));
        return 0;
    }
    if (msg != WM_COMMAND)
        return 0;
    const int button = int(LOWORD(wParam));
    for (auto& [id, e] : lists_)
        for (size_t j = 0; j < e.headerIds.size(); ++j)
            if (e.headerIds[j] == button) {
                if (e.rows.HeaderClick(int(j)))
                    Fill(id, e);
                // The first match ends the search, so a button id shared by two lists sorts only
                // the one with the lower list id.
                return 0;
            }
    return 0;
}
