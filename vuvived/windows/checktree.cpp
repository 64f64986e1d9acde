/*
 * Keeps one Entry per tree-view control id and works the controls through messages sent by way of
 * the dialog. Registering a tree and adding check items change the stored data alone; Refill, run
 * for each registered tree on WM_INITDIALOG, builds the image list and the control's items. Refill
 * gives each item its list index as lParam, so a selection notification leads back to the check
 * list, while handles leads from an index to the control's item when an image has to change. A
 * tree registered after WM_INITDIALOG needs its own Refill call.
 */
#include "windows/checktree.h"

#include "framework/obj.h"

#include <algorithm>

namespace {

// A check item also shows its value as the control's check box (state image 1 or 2);
// every kind but a label, the unchecked and the node image counts as checked.
unsigned checkState(int kind)
{
    // The macro shifts the index into bits 12 to 15 of the item state: 1 gives 0x1000, 2 gives
    // 0x2000. Zero there means that the item has no state image.
    return kind == kvrtools::CheckTree::Unchecked                                        ? INDEXTOSTATEIMAGEMASK(1)
           : kind == kvrtools::CheckTree::NoImage || kind == kvrtools::CheckTree::NodeImage ? 0
                                                                                            : INDEXTOSTATEIMAGEMASK(2);
}

} // namespace

// The entry is the single owner of its image list, which is why the class forbids copying. Erasing
// an entry from trees_ therefore releases the list too; for a tree that was never filled the
// handle is still null.
TreeViewListkvr::Entry::~Entry()
{
    kvr::imageListDestroy(imageList);
}

// The dialog is not owned, but the destructor calls it again to undo this registration, so it must
// still exist then.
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

TreeViewListkvr::Entry* TreeViewListkvr::Find(int id)
{
    auto it = trees_.find(id);
    return it == trees_.end() ? nullptr : it->second.get();
}

const TreeViewListkvr::Entry* TreeViewListkvr::Find(int id) const
{
    auto it = trees_.find(id);
    return it == trees_.end() ? nullptr : it->second.get();
}

int TreeViewListkvr::AddTree(int id, int imageWidth, int imageHeight, const char* unchecked, const char* node,
                             const char* checked)
{
    // A second registration leaves the existing entry with its sizes, names and items as they
    // were.
    if (trees_.count(id))
        return 0;
    auto e = std::make_unique<Entry>();
    e->imageWidth = imageWidth;
    e->imageHeight = imageHeight;
    const char* names[3] = {unchecked, node, checked};
    // A null name is stored as an empty one, because a std::string cannot be assigned from a null
    // pointer.
    for (int i = 0; i < 3; ++i)
        e->bitmapNames[i] = names[i] ? names[i] : "";
    trees_.emplace(id, std::move(e));
    return 1;
}

bool TreeViewListkvr::AddCheckTree(int id)
{
    if (!AddTree(id, 24, 16, "KVRBTMP_SpuntatoNo", "KVRBTMP_SpuntatoNode", "KVRBTMP_SpuntatoYes"))
        return false;
    // Find cannot fail here, as AddTree has just inserted the id. The presence of this list is
    // what the other methods test to tell a check tree from a plain one.
    Find(id)->items = std::make_unique<kvrtools::CheckTree>();
    return true;
}

bool TreeViewListkvr::AddItem(int id, int level, const std::string& name, bool* variable)
{
    Entry* e = Find(id);
    if (!e || !e->items)
        return false;
    // Only the list grows; the control shows the new item after the next Refill.
    e->items->AddItem(level, name, variable);
    return true;
}

const kvrtools::CheckTree* TreeViewListkvr::Tree(int id) const
{
    const Entry* e = Find(id);
    return e ? e->items.get() : nullptr;
}

HIMAGELIST TreeViewListkvr::ImageList(int id) const
{
    const Entry* e = Find(id);
    return e ? e->imageList : nullptr;
}

void TreeViewListkvr::RemoveTree(int id)
{
    // Later notifications from this id are ignored, since HandleMessage no longer finds an entry
    // for it.
    trees_.erase(id);
}

void TreeViewListkvr::Clear()
{
    trees_.clear();
}

void TreeViewListkvr::BuildImages(int id, Entry& e)
{
    // Refill can run repeatedly, so the list of the previous run is released before its handle is
    // overwritten.
    kvr::imageListDestroy(e.imageList);
    e.imageList = kvr::imageListCreate(e.imageWidth, e.imageHeight, 0, 3, 0);
    // A bitmap the library does not carry adds no image; with fewer than three the list is
    // not given to the control, and the tree shows no images.
    for (int i = 0; i < 3; ++i) {
        HBITMAP b = kvr::loadBitmap(e.bitmapNames[i].c_str());
        e.imageIndex[i] = kvr::imageListAdd(e.imageList, b, nullptr);
        kvr::deleteBitmap(b);
    }
    if (kvr::imageListCount(e.imageList) > 2 && dialog_)
        dialog_->SendItemMessage(id, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(e.imageList));
}

void TreeViewListkvr::Refill(int id)
{
    Entry* e = Find(id);
    if (!e || !dialog_)
        return;
    BuildImages(id, *e);
    // Deleting the root removes all items and makes every stored handle stale, so the three
    // records of handles are reset before anything is inserted. TVI_FIRST puts the first new item
    // at the start.
    dialog_->SendItemMessage(id, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    e->lastInserted = TVI_FIRST;
    std::fill(std::begin(e->lastOfLevel), std::end(e->lastOfLevel), nullptr);
    e->handles.clear();
    if (!e->items) {
        // The insertion state is already reset here, so the dialog can call InsertItem from this
        // callback.
        dialog_->OnTreeEmpty(dialog_->GetItem(id), id);
        return;
    }
    e->items->Select(0);
    const auto& items = e->items->Items();
    // A failed insertion still adds its null handle, which keeps handles[i] matched to items[i].
    for (size_t i = 0; i < items.size(); ++i)
        e->handles.push_back(InsertItem(id, items[i].name.c_str(), items[i].level, static_cast<int>(i),
                                        kvrtools::CheckTree::ImageOf(items[i])));
}

int TreeViewListkvr::ImageIndex(const Entry& e, int kind)
{
    // Unchecked and node images by their kinds; any other kind but a label the checked image.
    if (kind == kvrtools::CheckTree::NoImage)
        return -1;
    return e.imageIndex[kind == kvrtools::CheckTree::Unchecked ? 0 : kind == kvrtools::CheckTree::NodeImage ? 1 : 2];
}

HTREEITEM TreeViewListkvr::InsertItem(int id, const char* text, int level, int itemNumber, int kind)
{
    Entry* e = Find(id);
    if (!e || !dialog_)
        return nullptr;
    // The message does not stop the insertion. The clamp below must come before the array
    // accesses, because lastOfLevel has 11 slots and level - 1 is used as its index.
    if (level > 11)
        kvr::showMessage(kvr::MessageError, "ERRORE", "Consentiti Max 10 livelli di indentazione!");
    level = kvrtools::ClampTreeLevel(level);
    TVINSERTSTRUCTA ins{};
    // Level 3, for example, takes lastOfLevel[1], the latest item inserted at level 2.
    ins.hParent = level == 1 ? TVI_ROOT : e->lastOfLevel[level - 2];
    if (!ins.hParent)
        ins.hParent = TVI_ROOT;  // no item of the level above yet
    // The null case arises when items are inserted before the tree's first Refill.
    ins.hInsertAfter = e->lastInserted ? e->lastInserted : TVI_LAST;
    ins.item.mask = TVIF_TEXT | TVIF_PARAM;
    ins.item.pszText = const_cast<char*>(text ? text : "");
    ins.item.lParam = itemNumber;
    if (kind != kvrtools::CheckTree::NoImage) {
        ins.item.mask |= TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE;
        ins.item.iImage = ins.item.iSelectedImage = ImageIndex(*e, kind);
        ins.item.state = checkState(kind);
        // The mask limits the change to the state image bits; selection, expansion and other state
        // bits are not touched.
        ins.item.stateMask = TVIS_STATEIMAGEMASK;
    }
    const auto h = reinterpret_cast<HTREEITEM>(
        dialog_->SendItemMessage(id, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins)));
    // Returning before the two records change lets the next item still attach to the last one that
    // was really inserted.
    if (!h)
        return nullptr;
    e->lastInserted = h;
    e->lastOfLevel[level - 1] = h;
    if (level > 1 && ins.hParent != TVI_ROOT)
        SetImage(id, *e, ins.hParent, kvrtools::CheckTree::NodeImage);
    return h;
}

bool TreeViewListkvr::SetImage(int id, const Entry& e, HTREEITEM item, int kind)
{
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    tv.hItem = item;
    tv.iImage = tv.iSelectedImage = ImageIndex(e, kind);
    // The node image changes the picture alone. A parent inserted as checked thus keeps its check
    // box state when its first child gives it the node image.
    if (kind != kvrtools::CheckTree::NodeImage) {
        tv.mask |= TVIF_STATE;
        tv.state = checkState(kind);
        tv.stateMask = TVIS_STATEIMAGEMASK;
    }
    return dialog_ && dialog_->SendItemMessage(id, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv)) != 0;
}

HTREEITEM TreeViewListkvr::Selected(int id) const
{
    return dialog_ ? reinterpret_cast<HTREEITEM>(dialog_->SendItemMessage(id, TVM_GETNEXTITEM, TVGN_CARET, 0))
                   : nullptr;
}

bool TreeViewListkvr::SetSelectedImage(int id, int kind)
{
    const Entry* e = Find(id);
    const HTREEITEM h = e ? Selected(id) : nullptr;
    return h && SetImage(id, *e, h, kind);
}

bool TreeViewListkvr::SetSelectedText(int id, const char* text)
{
    // A handle from Selected also proves that dialog_ is set, so the send below needs no test of
    // its own.
    const HTREEITEM h = Find(id) ? Selected(id) : nullptr;
    if (!h)
        return false;
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = h;
    tv.pszText = const_cast<char*>(text ? text : "");
    return dialog_->SendItemMessage(id, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv)) != 0;
}

// A check tree answers from its list, which HandleMessage keeps in step with the control; a plain
// tree has no such record, so the control is asked for the selected item's lParam.
int TreeViewListkvr::GetSelected(int id) const
{
    const Entry* e = Find(id);
    if (!e)
        return 0;
    if (e->items)
        return e->items->GetSelected();
    const HTREEITEM h = Selected(id);
    if (!h)
        return 0;  // the number a filled tree starts with
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = h;
    dialog_->SendItemMessage(id, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return static_cast<int>(tv.lParam);
}

bool TreeViewListkvr::ToggleSelected(int id)
{
    Entry* e = Find(id);
    if (!e || !e->items || !e->items->ToggleSelected())
        return false;
    const int i = e->items->GetSelected();
    // Items added since the last Refill have no handle yet. Their value is flipped all the same
    // and the call returns true, but no image is changed.
    if (i >= 0 && i < static_cast<int>(e->handles.size()))
        SetImage(id, *e, e->handles[static_cast<size_t>(i)],
                 kvrtools::CheckTree::ImageOf(e->items->Items()[static_cast<size_t>(i)]));
    return true;
}

void TreeViewListkvr::ApplyValues(int id)
{
    Entry* e = Find(id);
    if (e && e->items)
        e->items->ApplyValues();
}

void TreeViewListkvr::ExpandAll(int id)
{
    if (!Find(id) || !dialog_)
        return;
    // Depth first from the root over children and siblings.
    std::vector<HTREEITEM> pending;
    auto next = [&](unsigned how, HTREEITEM h) {
        return reinterpret_cast<HTREEITEM>(
            dialog_->SendItemMessage(id, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
    };
    for (HTREEITEM h = next(TVGN_ROOT, nullptr); h; h = next(TVGN_NEXT, h))
        pending.push_back(h);
    // The vector serves as a stack: with roots A and B, B and everything below it are expanded
    // before A. The order has no effect on the result, as each item is reached once.
    while (!pending.empty()) {
        const HTREEITEM h = pending.back();
        pending.pop_back();
        dialog_->SendItemMessage(id, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(h));
        for (HTREEITEM c = next(TVGN_CHILD, h); c; c = next(TVGN_NEXT, c))
            pending.push_back(c);
    }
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
    Entry* e = Find(id);
    if (!e)
        return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->code == TVN_SELCHANGEDA) {
        const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(lParam);
        const int item = nm->itemNew.hItem ? static_cast<int>(nm->itemNew.lParam) : -1;
        if (e->items) {
            // With 5 items an lParam of 7 clears the list's selection through Select(-1), while
            // the dialog is still told 7.
            const bool known = item >= 0 && item < static_cast<int>(e->items->Items().size());
            e->items->Select(known ? item : -1);
        }
        if (dialog_)
            dialog_->OnTreeSelChange(id, item, nm);
    } else if (hdr->code == NM_DBLCLK) {
        // The flip comes first so that the dialog, when called, already finds the new value in the
        // list. A plain tree flips nothing, yet its double click is reported too.
        ToggleSelected(id);
        if (dialog_)
            dialog_->OnTreeItemToggle(id, GetSelected(id));
    }
    return 0;
}
