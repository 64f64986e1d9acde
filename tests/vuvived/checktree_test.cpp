// Tree views in a dialog: a check tree filled from the caller's variables, the selection
// followed, a double click flipping an item and the values written back; a tree without
// items filled by the dialog with InsertItem; the image lists, and no images for a tree
// missing one of its bitmaps; the dialog's callbacks with the tree and the item.
#include "windows/checktree.h"
#include "windows/winwidget.h"
#include "messages.h"
#include "windows_fixture.h"

#include <QMouseEvent>
#include <QTreeWidget>

namespace {

// Drives check trees inside a real modal dialog and checks what the tree list, the control and the
// dialog's callbacks report. TreeDialog registers a template with trees 40 and 41, keeps a
// reference to the dialog's own tree list, and records selections, toggles and requests to fill an
// empty tree. A test adds trees and items first, hands whenModal the steps to run while the dialog
// is open, then calls ModalRun, which returns once IDCANCEL has ended the dialog. Values read
// inside those steps go to locals and are compared after the dialog has closed. The handle readers
// share one text buffer, so a title has to be copied before the next read.
class TreeDialog : public CDialog {
public:
    // The template is registered before ResourceName selects it by the same name. Tree 40 carries
    // TVS_CHECKBOXES and tree 41 does not, so the tests can compare both styles in one dialog.
    TreeDialog() : trees(TreeList())
    {
        using C = kvr::DlgCtl;
        kvr::addDialogTemplate({"CheckTreeTestDlg", "Alberi", 8, 200, 120,
                                {{40, C::TreeView, "", 5, 5, 150, 100, TVS_CHECKBOXES | WS_BORDER},
                                 {41, C::TreeView, "", 5, 5, 150, 100, WS_BORDER},
                                 {IDCANCEL, C::Button, "Chiudi", 160, 100, 36, 12, 0}}});
        ResourceName("CheckTreeTestDlg");
    }
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        // The base class sees each message first, and what it handles goes no further. IDCANCEL
        // then ends the dialog with 0, the value ModalRun returns to the tests.
        if (CDialog::WndProc(msg, wParam, lParam))
            return 1;
        if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            End(0);
        return 0;
    }
    void OnTreeSelChange(int id, int item, const NMTREEVIEWA* notification) override
    {
        // The pair holds the control and the number the tree list gives for the item: its index in
        // a tree filled from variables, or the caller's own number in a tree filled by InsertItem.
        selections.push_back({id, item});
        EXPECT_TRUE(notification && notification->hdr.code == TVN_SELCHANGEDA);
    }
    void OnTreeItemToggle(int id, int item) override { toggles.push_back({id, item}); }
    // Fills the tree through InsertItem, whose third argument is the level and whose fourth is the
    // number later found in lParam. A level 2 item goes under the last level 1 item, so "radice"
    // (10) gets the leaves 11, 12, 14 and 15 in that order. The last insertion asks for level 14,
    // which is too deep: it produces the error message the tests expect and still adds item 13.
    void OnTreeEmpty(HWND tree, int id) override
    {
        empties.push_back(id);
        emptyTree = tree;
        // The dialog fills a tree without items itself: a node and two leaves.
        trees.InsertItem(id, "radice", 1, 10, kvrtools::CheckTree::NoImage);
        trees.InsertItem(id, "foglia", 2, 11, kvrtools::CheckTree::Unchecked);
        trees.InsertItem(id, "foglia 2", 2, 12, kvrtools::CheckTree::Checked);
        // Kinds other than a label, unchecked and node take the checked image.
        trees.InsertItem(id, "foglia 3", 2, 14, -1);
        trees.InsertItem(id, "foglia 4", 2, 15, 7);
        trees.InsertItem(id, "fondo", 14, 13, kvrtools::CheckTree::Checked);
    }
    // Reads one item of tree 40 and leaves its title in the member text. The returned pszText
    // points at that same buffer, so the next read by Item or ItemOf changes what an earlier
    // result shows.
    TVITEMA Item(HTREEITEM h) const
    {
        TVITEMA tv{};
        tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_IMAGE | TVIF_PARAM | TVIF_TEXT;
        tv.hItem = h;
        tv.pszText = text;
        // The control is told the whole buffer size, 32 bytes with the terminating zero.
        tv.cchTextMax = sizeof text;
        SendItemMessage(40, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        return tv;
    }
    // Walks tree 40 by relation: TVGN_ROOT gives the first top-level item and needs no handle,
    // TVGN_CHILD the first child and TVGN_NEXT the following sibling. A null result ends the walk.
    HTREEITEM Next(unsigned how, HTREEITEM h) const
    {
        return reinterpret_cast<HTREEITEM>(SendItemMessage(40, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
    }
    // Does the work of Item for a control chosen by id, and overwrites the same text buffer.
    TVITEMA ItemOf(int id, HTREEITEM h) const
    {
        TVITEMA tv{};
        tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_IMAGE | TVIF_PARAM | TVIF_TEXT;
        tv.hItem = h;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        SendItemMessage(id, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        return tv;
    }
    TreeViewListkvr& trees;
    std::vector<std::pair<int, int>> selections, toggles;
    std::vector<int> empties;
    HWND emptyTree = nullptr;
    // Mutable because the const readers let the control write the title here.
    mutable char text[32] = {};
};

// The user double-clicks the item on the screen.
void doubleClick(HWND treeControl, HTREEITEM h)
{
    auto* tree = qobject_cast<QTreeWidget*>(kvr::WinWidget::from(treeControl)->inner);
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = nullptr;
    // A tree handle is the address of the QTreeWidgetItem, so the item is found by comparing
    // addresses and the handle itself is not dereferenced.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (reinterpret_cast<HTREEITEM>(*it) == h)
            item = *it;
    ASSERT_NE(item, nullptr);
    const QPointF at = tree->visualItemRect(item).center();
    // A double click reaches a widget as press, release, then double click. The first press
    // selects the item, which is how the tree list knows what to flip.
    QMouseEvent press(QEvent::MouseButtonPress, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &release);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &dbl);
}

} // namespace

class CheckTreeWindow : public WindowsTest {};

TEST_F(CheckTreeWindow, FilledFromTheVariablesAndADoubleClickFlipsTheSelectedItem)
{
    bool a = true, b = false;
    TreeDialog d;
    ASSERT_TRUE(d.trees.AddCheckTree(40));
    // A second tree under the same id is refused, and the first one stays usable for the items
    // that follow.
    EXPECT_FALSE(d.trees.AddCheckTree(40));
    // The arguments are the tree, the level, the title and the variable to fill from. B at level 2
    // becomes a child of A, and a null variable makes the third item a label without a check mark.
    ASSERT_TRUE(d.trees.AddItem(40, 1, "A", &a));
    ASSERT_TRUE(d.trees.AddItem(40, 2, "B", &b));
    ASSERT_TRUE(d.trees.AddItem(40, 1, "etichetta", nullptr));
    // Control 41 exists in the template, but it was not added to the tree list, so it takes no
    // items.
    EXPECT_FALSE(d.trees.AddItem(41, 1, "x", nullptr));
    TVITEMA itemA{}, itemB{}, itemL{}, afterToggle{};
    std::string nameB;
    int count = 0, selected = -2;
    bool bInTheTree = true;
    // The steps are only stored here. They run once ModalRun has opened the dialog, so the locals
    // they capture by reference must still be alive then.
    whenModal(d, [&] {
        count = static_cast<int>(d.SendItemMessage(40, TVM_GETCOUNT, 0, 0));
        HTREEITEM ha = d.Next(TVGN_ROOT, nullptr);
        HTREEITEM hb = d.Next(TVGN_CHILD, ha);
        HTREEITEM hl = d.Next(TVGN_NEXT, ha);
        itemA = d.Item(ha);
        itemB = d.Item(hb);
        nameB = d.text;
        itemL = d.Item(hl);
        // B lies under A and has no rectangle on the screen while A is collapsed, so the double
        // click needs the tree expanded.
        d.trees.ExpandAll(40);
        doubleClick(kvr::getDlgItem(d.GetHWND(), 40), hb);
        selected = d.trees.GetSelected(40);
        afterToggle = d.Item(hb);
        // Copies b after the flip and before ApplyValues, to show that a toggle changes the tree's
        // value and leaves the caller's variable alone.
        bInTheTree = b;
        d.trees.ApplyValues(40);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 0);
    EXPECT_EQ(count, 3);
    // The images in the tree's list: unchecked 0, node 1, checked 2.
    EXPECT_EQ(itemA.iImage, 1);  // the parent of B
    // The state image tells the value even where the picture shows a node:
    // INDEXTOSTATEIMAGEMASK(2) is checked and 1 is unchecked, while 0 means no check box.
    EXPECT_EQ(itemA.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));  // its value: checked
    EXPECT_EQ(itemB.iImage, 0);
    EXPECT_EQ(itemB.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    // For a tree filled from variables lParam is the item's index in order of adding, so B, added
    // second, has 1.
    EXPECT_EQ(itemB.lParam, 1);
    EXPECT_EQ(nameB, "B");
    EXPECT_EQ(itemL.iImage, -1);  // a label: no image
    EXPECT_EQ(itemL.state & TVIS_STATEIMAGEMASK, 0u);
    EXPECT_EQ(selected, 1);
    ASSERT_FALSE(d.selections.empty());
    // Just the last report is compared, because the control may have reported another item before
    // the click.
    EXPECT_EQ(d.selections.back(), std::make_pair(40, 1));
    EXPECT_EQ(d.toggles, (std::vector<std::pair<int, int>>{{40, 1}}));
    EXPECT_EQ(afterToggle.iImage, 2);
    EXPECT_EQ(afterToggle.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_FALSE(bInTheTree);  // written back only by ApplyValues
    EXPECT_TRUE(b);
    EXPECT_TRUE(a);
}

// A filled tree starts with item number 0 as its selected item, until the control
// reports another: a toggle then flips the first item.
TEST_F(CheckTreeWindow, TheFirstItemIsTheSelectedOneUntilTheControlReportsAnother)
{
    bool a = true, b = false;
    TreeDialog d;
    ASSERT_TRUE(d.trees.AddCheckTree(40));
    ASSERT_TRUE(d.trees.AddItem(40, 1, "A", &a));
    ASSERT_TRUE(d.trees.AddItem(40, 1, "B", &b));
    // -2 is no item number, so the check on GetSelected fails if the steps did not run.
    int selected = -2;
    bool toggled = false;
    whenModal(d, [&] {
        selected = d.trees.GetSelected(40);
        // No item has been clicked, so the toggle acts on number 0: a goes from true to false
        // after ApplyValues, and b keeps its value.
        toggled = d.trees.ToggleSelected(40);
        d.trees.ApplyValues(40);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    d.ModalRun(nullptr);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(toggled);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

TEST_F(CheckTreeWindow, AnItemTooDeepIsReportedEachTimeTheTreeIsFilledAndTakesTheLastLevel)
{
    bool deep = true;
    TreeDialog d;
    ASSERT_TRUE(d.trees.AddCheckTree(40));
    ASSERT_TRUE(d.trees.AddItem(40, 1, "A", nullptr));
    // Captures from before the deep item is added, so a message shown by AddItem itself would be
    // noticed.
    MessageCapture capture;
    ASSERT_TRUE(d.trees.AddItem(40, 14, "profondo", &deep));
    EXPECT_TRUE(capture.texts().empty());  // nothing shown yet
    // The same dialog runs twice with one capture. Each filling adds one message, so run 1 expects
    // one text and run 2 expects two.
    for (int run = 1; run <= 2; ++run) {
        // Declared inside the loop, so a handle from the first run cannot satisfy the check of the
        // second.
        HTREEITEM second = nullptr;
        TVITEMA item{};
        whenModal(d, [&] {
            second = d.Next(TVGN_NEXT, d.Next(TVGN_ROOT, nullptr));
            if (second)
                item = d.Item(second);
            kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
        });
        d.ModalRun(nullptr);
        // No item of the levels above: the level-11 slot's parent is the root.
        ASSERT_NE(second, nullptr) << "run " << run;
        // The item keeps its index 1 and its value true, although it was placed at another level
        // than the one asked for.
        EXPECT_EQ(item.lParam, 1);
        EXPECT_EQ(item.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
        EXPECT_EQ(capture.texts(),
                  std::vector<std::string>(static_cast<size_t>(run), "Consentiti Max 10 livelli di indentazione!"));
    }
}

TEST_F(CheckTreeWindow, ATreeWithoutItemsIsFilledByItsDialogWithImagesFromItsList)
{
    TreeDialog d;
    // AddTree takes the picture size and the bitmaps for unchecked, node and checked, in the order
    // of image numbers 0, 1 and 2. It returns 1 when the tree is added and 0 when the id is
    // already taken.
    ASSERT_EQ(d.trees.AddTree(41, 16, 12, "KVRBTMP_SpuntatoNo", "KVRBTMP_SpuntatoNode", "KVRBTMP_SpuntatoYes"), 1);
    EXPECT_EQ(d.trees.AddTree(41, 24, 16, "a", "b", "c"), 0);
    EXPECT_FALSE(d.trees.AddItem(41, 1, "x", nullptr));  // it has no item list
    EXPECT_FALSE(d.trees.SetSelectedText(41, "x"));       // no window, no selection
    EXPECT_FALSE(d.trees.SetSelectedImage(99, 1));
    // An unknown tree also answers 0, so this result alone does not prove that item 0 is selected.
    EXPECT_EQ(d.trees.GetSelected(99), 0);
    MessageCapture capture;  // a level of 14 is an error
    HTREEITEM root = nullptr, leaf = nullptr, leaf2 = nullptr, deep = nullptr;
    TVITEMA rootItem{}, leafItem{}, leaf2Item{}, deepItem{}, renamed{};
    std::vector<TVITEMA> otherKinds;
    std::string rootText, renamedText;
    int images = 0, selected = -2;
    bool attached = false, iconShown = false, textSet = false, imageSet = false, toggled = true;
    COLORREF corner = 0;
    whenModal(d, [&] {
        const HIMAGELIST list = d.trees.ImageList(41);
        images = kvr::imageListCount(list);
        // The control must hold the very list that the tree list owns, not an equal copy.
        attached = d.SendItemMessage(41, TVM_GETIMAGELIST, TVSIL_NORMAL, 0) == reinterpret_cast<LRESULT>(list);
        const std::vector<QImage> pictures = kvr::imageListImages(list);
        if (!pictures.empty())
            corner = kvr::fromQColor(pictures[0].pixelColor(0, 0));
        const auto next = [&](unsigned how, HTREEITEM h) {
            return reinterpret_cast<HTREEITEM>(d.SendItemMessage(41, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
        };
        root = next(TVGN_ROOT, nullptr);
        leaf = next(TVGN_CHILD, root);
        leaf2 = next(TVGN_NEXT, leaf);
        deep = next(TVGN_NEXT, root);
        rootItem = d.ItemOf(41, root);
        rootText = d.text;
        leafItem = d.ItemOf(41, leaf);
        leaf2Item = d.ItemOf(41, leaf2);
        deepItem = d.ItemOf(41, deep);
        // The two leaves after leaf2 are those inserted with kinds -1 and 7. The loop collects
        // however many siblings there are, and the size check later expects two.
        for (HTREEITEM h = next(TVGN_NEXT, leaf2); h; h = next(TVGN_NEXT, h))
            otherKinds.push_back(d.ItemOf(41, h));
        auto* tree = qtControl<QTreeWidget>(d.GetHWND(), 41);
        iconShown = tree && !tree->topLevelItem(0)->icon(0).isNull();
        // The user picks the second leaf; the dialog renames it and gives it the node image.
        d.SendItemMessage(41, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(leaf2));
        selected = d.trees.GetSelected(41);
        textSet = d.trees.SetSelectedText(41, "rinominata");
        imageSet = d.trees.SetSelectedImage(41, kvrtools::CheckTree::NodeImage);
        renamed = d.ItemOf(41, leaf2);
        renamedText = d.text;
        // toggled starts as true, so the later check fails if this call is skipped.
        toggled = d.trees.ToggleSelected(41);  // nothing to flip in a tree without items
        doubleClick(kvr::getDlgItem(d.GetHWND(), 41), leaf2);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    d.ModalRun(nullptr);
    EXPECT_EQ(images, 3);
    EXPECT_TRUE(attached);
    // Loaded a second time for the comparison. The handle belongs to the test, which deletes it
    // below.
    HBITMAP unchecked = kvr::loadBitmap("KVRBTMP_SpuntatoNo");
    ASSERT_NE(unchecked, nullptr);
    EXPECT_EQ(corner, kvr::getPixel(unchecked, 0, 0));  // the first image is the unchecked bitmap
    kvr::deleteBitmap(unchecked);
    EXPECT_TRUE(iconShown);
    EXPECT_EQ(d.empties, std::vector<int>{41});
    EXPECT_NE(d.emptyTree, nullptr);
    EXPECT_EQ(rootText, "radice");
    EXPECT_EQ(rootItem.lParam, 10);
    EXPECT_EQ(rootItem.iImage, 1);  // inserted without image, then the parent of a leaf
    EXPECT_EQ(leafItem.lParam, 11);
    EXPECT_EQ(leafItem.iImage, 0);
    EXPECT_EQ(leaf2Item.iImage, 2);
    ASSERT_EQ(otherKinds.size(), 2u);
    for (const TVITEMA& other : otherKinds) {
        SCOPED_TRACE(other.lParam);
        EXPECT_EQ(other.iImage, 2);
        EXPECT_EQ(other.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    }
    EXPECT_EQ(deepItem.lParam, 13);  // level 14 took the level-11 slot, under the root
    // The selection is reported as the number passed to InsertItem, 12, and not as the leaf's
    // position.
    EXPECT_EQ(selected, 12);
    EXPECT_TRUE(textSet);
    EXPECT_TRUE(imageSet);
    EXPECT_EQ(renamedText, "rinominata");
    EXPECT_EQ(renamed.iImage, 1);
    EXPECT_FALSE(toggled);
    EXPECT_NE(std::find(d.selections.begin(), d.selections.end(), std::make_pair(41, 12)), d.selections.end());
    // The double click still reaches OnTreeItemToggle in a tree without an item list, though
    // ToggleSelected found nothing to flip.
    EXPECT_EQ(d.toggles, (std::vector<std::pair<int, int>>{{41, 12}}));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Consentiti Max 10 livelli di indentazione!"});
}

TEST_F(CheckTreeWindow, ATreeMissingOneOfItsBitmapsShowsNoImages)
{
    TreeDialog d;
    // The tree is accepted although its first bitmap does not exist, because AddTree does not
    // report that.
    ASSERT_EQ(d.trees.AddTree(41, 16, 12, "Manca_Uno", "KVRBTMP_SpuntatoNode", "KVRBTMP_SpuntatoYes"), 1);
    MessageCapture capture;  // a bitmap the library does not carry is no error
    int images = -1;
    bool attached = true, iconShown = true;
    whenModal(d, [&] {
        images = kvr::imageListCount(d.trees.ImageList(41));
        attached = d.SendItemMessage(41, TVM_GETIMAGELIST, TVSIL_NORMAL, 0) != 0;
        auto* tree = qtControl<QTreeWidget>(d.GetHWND(), 41);
        // A missing or empty tree counts as a failure here. Otherwise the loop would look at no
        // item and the test would pass without having checked an icon.
        iconShown = !tree || tree->topLevelItemCount() == 0;
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            iconShown = iconShown || !tree->topLevelItem(i)->icon(0).isNull();
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    d.ModalRun(nullptr);
    // Two of the three bitmaps load. Image numbers 0 to 2 no longer fit a list of two pictures,
    // and the list is not attached to the control.
    EXPECT_EQ(images, 2);
    EXPECT_FALSE(attached);
    EXPECT_FALSE(iconShown);  // the dialog filled the tree, with images, but it has none to show
    EXPECT_EQ(d.empties, std::vector<int>{41});
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"Consentiti Max 10 livelli di indentazione!"});
}

TEST_F(CheckTreeWindow, ATreeViewRefusesHandlesThatAreNotItsOwn)
{
    TreeDialog d;
    LRESULT foreign = -1, badParent = -1, selectForeign = -1;
    whenModal(d, [&] {
        TVITEMA tv{};
        // The address of a local variable is not null and belongs to no item, so the control can
        // reject it only by looking for it among its own items.
        int local = 0;
        tv.hItem = reinterpret_cast<HTREEITEM>(&local);
        tv.mask = TVIF_HANDLE | TVIF_TEXT;
        foreign = d.SendItemMessage(40, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        TVINSERTSTRUCTA ins{};
        ins.hParent = reinterpret_cast<HTREEITEM>(&local);
        ins.hInsertAfter = TVI_LAST;
        badParent = d.SendItemMessage(40, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&ins));
        selectForeign = d.SendItemMessage(40, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(&local));
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    d.ModalRun(nullptr);
    // Zero is the refusal in all three cases: no item data, no new handle, no selection. The
    // results start at -1, so unrun steps cannot pass.
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(badParent, 0);
    EXPECT_EQ(selectForeign, 0);
}
