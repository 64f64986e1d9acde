/*
 * Keeps check-box trees in a dialog's tree-view controls in step with models held here, one per
 * control id. AddCheckTree and AddItem fill only the model; Refill rebuilds the control from it
 * and runs for each tree on WM_INITDIALOG. Selection changes and double clicks then come back
 * through HandleMessage, which updates the model and tells the dialog. An item's index in the
 * model, its place in the handle list and the control's lParam are the same number, and the code
 * relies on that throughout.
 */
#include "graphics/checktree.h"

namespace {

// An item with a variable shows its value as a check box, whatever its image.
unsigned stateOf(const kvrtools::CheckTree::Item& it)
{
    // State image 1 is the empty box and 2 the ticked one, so a true value gives 2 << 12 = 0x2000;
    // 0 shows no box.
    return it.variable ? INDEXTOSTATEIMAGEMASK(it.value ? 2 : 1) : 0;
}

} // namespace

TreeViewListkvr::TreeViewListkvr(CDialog* dialog) : dialog_(dialog)
{
    if (dialog_)
        dialog_->AddHelper(this);
}

TreeViewListkvr::~TreeViewListkvr()
{
    if (dialog_)
        dialog_->RemoveHelper(this);
}

bool TreeViewListkvr::AddCheckTree(int id)
{
    // For an id already present emplace keeps the existing tree and its items, and the result is
    // false.
    return trees_.emplace(id, Entry{}).second;
}

bool TreeViewListkvr::AddItem(int id, int level, const std::string& name, bool* variable)
{
    auto it = trees_.find(id);
    if (it == trees_.end())
        return false;
    it->second.tree.AddItem(level, name, variable);
    return true;
}

const kvrtools::CheckTree* TreeViewListkvr::Tree(int id) const
{
    auto it = trees_.find(id);
    return it == trees_.end() ? nullptr : &it->second.tree;
}

void TreeViewListkvr::Refill(int id)
{
    auto found = trees_.find(id);
    if (found == trees_.end() || !dialog_)
        return;
    Entry& e = found->second;
    e.tree.Refill();
    // The rebuilt list may number its items differently, so an old selected index could name
    // another item.
    e.tree.Select(-1);
    e.handles.clear();
    dialog_->SendItemMessage(id, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    if (e.tree.Items().empty()) {
        dialog_->OnTreeEmpty();
        return;
    }
    for (size_t i = 0; i < e.tree.Items().size(); ++i) {
        const auto& item = e.tree.Items()[i];
        TVINSERTSTRUCTA ins{};
        // Handles are pushed in item order, so a parent has to come before its children: with
        // parents -1, 0, 1 the third item hangs under handles[1].
        ins.hParent = item.parent >= 0 ? e.handles[size_t(item.parent)] : TVI_ROOT;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_STATE;
        ins.item.pszText = const_cast<char*>(item.name.c_str());
        ins.item.lParam = static_cast<LPARAM>(i);
        ins.item.state = stateOf(item);
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
        if (item.image != kvrtools::CheckTree::NoImage) {
            ins.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE;
            ins.item.iImage = ins.item.iSelectedImage = item.image;
        }
        // A null result of a failed insertion is stored too; skipping it would shift each later
        // handle away from its item.
        e.handles.push_back(reinterpret_cast<HTREEITEM>(
            dialog_->SendItemMessage(id, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins))));
    }
}

void TreeViewListkvr::ShowImage(int id, Entry& e, int index)
{
    // ToggleSelected passes on the selected index, which is -1 when nothing is selected.
    if (index < 0 || index >= int(e.handles.size()) || !dialog_)
        return;
    const auto& item = e.tree.Items()[size_t(index)];
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
    tv.hItem = e.handles[size_t(index)];
    tv.iImage = tv.iSelectedImage = item.image;
    tv.state = stateOf(item);
    tv.stateMask = TVIS_STATEIMAGEMASK;
    dialog_->SendItemMessage(id, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
}

int TreeViewListkvr::GetSelected(int id) const
{
    auto it = trees_.find(id);
    return it == trees_.end() ? -1 : it->second.tree.GetSelected();
}

bool TreeViewListkvr::ToggleSelected(int id)
{
    auto it = trees_.find(id);
    if (it == trees_.end() || !it->second.tree.ToggleSelected())
        return false;
    ShowImage(id, it->second, it->second.tree.GetSelected());
    return true;
}

void TreeViewListkvr::ApplyValues(int id)
{
    auto it = trees_.find(id);
    if (it != trees_.end())
        it->second.tree.ApplyValues();
}

void TreeViewListkvr::ExpandAll(int id)
{
    auto it = trees_.find(id);
    if (it == trees_.end() || !dialog_)
        return;
    for (HTREEITEM h : it->second.handles)
        dialog_->SendItemMessage(id, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h));
}

int TreeViewListkvr::HandleMessage(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (trees_.empty())
        return 0;
    if (msg == WM_INITDIALOG) {
        for (auto& [id, e] : trees_)
            Refill(id);
        return 0;
    }
    if (msg != WM_NOTIFY || !lParam)
        return 0;
    const int id = static_cast<int>(wParam);
    auto it = trees_.find(id);
    if (it == trees_.end())
        return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->code == TVN_SELCHANGEDA) {
        const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(lParam);
        // The handle is tested first because a notification without a new item can carry lParam 0,
        // which would pass for the first item.
        const bool known = nm->itemNew.hItem != nullptr &&
                           nm->itemNew.lParam >= 0 && nm->itemNew.lParam < LPARAM(it->second.tree.Items().size());
        it->second.tree.Select(known ? static_cast<int>(nm->itemNew.lParam) : -1);
        if (dialog_)
            dialog_->OnTreeSelChange();
    } else if (hdr->code == NM_DBLCLK) {
        // The double click acts on the selected item, not on the one under the cursor, and the
        // dialog hears of it only if the toggle succeeded.
        if (ToggleSelected(id) && dialog_)
            dialog_->OnTreeItemToggle();
    }
    return 0;
}
