// Check trees in a dialog: the tree-view control filled from the caller's variables, the
// selection followed, a double click flipping an item and the values written back.
#include "graphics/checktree.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QMouseEvent>
#include <QTreeWidget>

namespace {

class TreeDialog : public CDialog {
public:
    TreeDialog() : trees(this)
    {
        using C = kvr::DlgCtl;
        kvr::addDialogTemplate({"CheckTreeTestDlg", "Alberi", 8, 200, 120,
                                {{40, C::TreeView, "", 5, 5, 150, 100, TVS_CHECKBOXES | WS_BORDER},
                                 {IDCANCEL, C::Button, "Chiudi", 160, 100, 36, 12, 0}}});
        ResourceName("CheckTreeTestDlg");
    }
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (CDialog::WndProc(msg, wParam, lParam))
            return 1;
        if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL)
            End(0);
        return 0;
    }
    void OnTreeSelChange() override { ++selChanges; }
    void OnTreeItemToggle() override { ++toggles; }
    TVITEMA Item(HTREEITEM h) const
    {
        TVITEMA tv{};
        tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_IMAGE | TVIF_PARAM | TVIF_TEXT;
        tv.hItem = h;
        tv.pszText = text;
        tv.cchTextMax = sizeof text;
        SendItemMessage(40, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        return tv;
    }
    HTREEITEM Next(unsigned how, HTREEITEM h) const
    {
        return reinterpret_cast<HTREEITEM>(SendItemMessage(40, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
    }
    TreeViewListkvr trees;
    int selChanges = 0, toggles = 0;
    mutable char text[32] = {};
};

// The user double-clicks the item on the screen.
void doubleClick(HWND treeControl, HTREEITEM h)
{
    auto* tree = qobject_cast<QTreeWidget*>(kvr::WinWidget::from(treeControl)->inner);
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* item = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (reinterpret_cast<HTREEITEM>(*it) == h)
            item = *it;
    ASSERT_NE(item, nullptr);
    const QPointF at = tree->visualItemRect(item).center();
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
    EXPECT_FALSE(d.trees.AddCheckTree(40));
    ASSERT_TRUE(d.trees.AddItem(40, 1, "A", &a));
    ASSERT_TRUE(d.trees.AddItem(40, 2, "B", &b));
    ASSERT_TRUE(d.trees.AddItem(40, 1, "etichetta", nullptr));
    EXPECT_FALSE(d.trees.AddItem(41, 1, "x", nullptr));
    TVITEMA itemA{}, itemB{}, itemL{}, afterToggle{};
    std::string nameB;
    int count = 0, selected = -2;
    bool bInTheTree = true;
    whenModal(d, [&] {
        count = static_cast<int>(d.SendItemMessage(40, TVM_GETCOUNT, 0, 0));
        HTREEITEM ha = d.Next(TVGN_ROOT, nullptr);
        HTREEITEM hb = d.Next(TVGN_CHILD, ha);
        HTREEITEM hl = d.Next(TVGN_NEXT, ha);
        itemA = d.Item(ha);
        itemB = d.Item(hb);
        nameB = d.text;
        itemL = d.Item(hl);
        d.trees.ExpandAll(40);
        doubleClick(kvr::getDlgItem(d.GetHWND(), 40), hb);
        selected = d.trees.GetSelected(40);
        afterToggle = d.Item(hb);
        bInTheTree = b;
        d.trees.ApplyValues(40);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(itemA.iImage, kvrtools::CheckTree::NodeImage);  // the parent of B
    EXPECT_EQ(itemA.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));  // its value: checked
    EXPECT_EQ(itemB.iImage, kvrtools::CheckTree::Unchecked);
    EXPECT_EQ(itemB.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(1));
    EXPECT_EQ(itemB.lParam, 1);
    EXPECT_EQ(nameB, "B");
    EXPECT_EQ(itemL.iImage, kvrtools::CheckTree::NoImage);
    EXPECT_EQ(itemL.state & TVIS_STATEIMAGEMASK, 0u);
    EXPECT_EQ(selected, 1);
    EXPECT_GE(d.selChanges, 1);
    EXPECT_EQ(d.toggles, 1);
    EXPECT_EQ(afterToggle.iImage, kvrtools::CheckTree::Checked);
    EXPECT_EQ(afterToggle.state & TVIS_STATEIMAGEMASK, INDEXTOSTATEIMAGEMASK(2));
    EXPECT_FALSE(bInTheTree);  // written back only by ApplyValues
    EXPECT_TRUE(b);
    EXPECT_TRUE(a);
}

TEST_F(CheckTreeWindow, ATreeViewRefusesHandlesThatAreNotItsOwn)
{
    TreeDialog d;
    LRESULT foreign = -1, badParent = -1, selectForeign = -1;
    whenModal(d, [&] {
        TVITEMA tv{};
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
    EXPECT_EQ(foreign, 0);
    EXPECT_EQ(badParent, 0);
    EXPECT_EQ(selectForeign, 0);
}
