// The RGB colour dialog run modally: typed components modulo 256, cancel keeps the colour.
#include "graphics/colours.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QMouseEvent>
#include <QApplication>
#include <QSlider>

// Runs the RGB dialog and the colour palette as a user would, by typing, dragging a slider,
// clicking a cell or pressing a command button, and checks the colour left behind. SetColor gives
// the starting colour, whenModal stores the steps, and ModalRun returns 1 for a confirmed choice
// and 0 for a cancelled one. The last test has one dialog open the other, so a timer finds and
// answers the inner one.
class ColourDialogTest : public WindowsTest {};

TEST_F(ColourDialogTest, ConfirmTakesTheEditsModulo256AndCancelKeepsTheFirstColour)
{
    RgbColorDialog d;
    d.SetColor(RGB(10, 20, 30));
    int r = -1, g = -1, b = -1;
    whenModal(d, [&] {
        r = d.GetItemInt(1001);
        g = d.GetItemInt(1002);
        b = d.GetItemInt(1003);
        // The value comes before the control id. 300 modulo 256 is 44, the red expected after
        // confirming.
        d.SetItemInt(300, 1001);
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(d.GetColor(), RGB(44, 20, 30));

    RgbColorDialog c;
    c.SetColor(RGB(1, 2, 3));
    whenModal(c, [&] {
        // The typed 200 must not reach the colour, because the dialog is left with IDCANCEL.
        c.SetItemInt(200, 1002);
        kvr::sendMessage(c.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(c.ModalRun(nullptr), 0);
    EXPECT_EQ(c.GetColor(), RGB(1, 2, 3));
}

namespace {

// A listener that keeps what the dialog told it.
struct ColourListener : CObj {
    ColourListener() : CObj(1010101) {}
    // Counts each call but takes the colour just from message 1000, which carries it in wParam.
    // One call with the right colour therefore means that nothing else was sent.
    int Notify(int msg, uintptr_t wParam, intptr_t) override
    {
        last = msg == 1000 ? static_cast<COLORREF>(wParam) : last;
        ++calls;
        return 0;
    }
    COLORREF last = 0;
    int calls = 0;
};

// The user drags a track bar: its Qt slider moves, not a message.
void dragSlider(HWND dialog, int id, int pos)
{
    kvr::WinWidget* w = kvr::WinWidget::from(kvr::getDlgItem(dialog, id));
    ASSERT_NE(w, nullptr);
    auto* slider = qobject_cast<QSlider*>(w->inner);
    ASSERT_NE(slider, nullptr);
    // Setting a different value makes Qt emit its change signal, as a drag does. Setting the
    // current position would emit nothing.
    slider->setValue(pos);
}

} // namespace

TEST_F(ColourDialogTest, SlidersStartAtTheColourAndAMovedSliderWritesItsEditAndShowsTheColour)
{
    RgbColorDialog d;
    ColourListener listener;
    d.SetListener(&listener);
    d.SetColor(RGB(10, 20, 30));
    int pos[3] = {-1, -1, -1}, maxPos = -1, paintsBefore = -1;
    whenModal(d, [&] {
        // Sliders 101 to 103 belong to the edits 1001 to 1003, in the order red, green, blue.
        for (int i = 0; i < 3; ++i)
            pos[i] = static_cast<int>(d.SendItemMessage(101 + i, TBM_GETPOS, 0, 0));
        maxPos = static_cast<int>(d.SendItemMessage(101, TBM_GETRANGEMAX, 0, 0));
        EXPECT_EQ(listener.calls, 0);  // setting the positions is no movement
        // The first paint has to be over before the count is read, or it could be mistaken for the
        // one the slider causes.
        QCoreApplication::processEvents();  // the first paint of the shown dialog
        paintsBefore = d.Preview().PaintCount();
        dragSlider(d.GetHWND(), 102, 128);
        EXPECT_EQ(d.GetItemInt(1002), 128);
        EXPECT_EQ(d.Preview().GetColor(), RGB(10, 128, 30));
        // No events are processed since the drag, so the preview has to be repainted during the
        // slider's own handling.
        EXPECT_EQ(d.Preview().PaintCount(), paintsBefore + 1);
        EXPECT_EQ(d.Preview().PaintedColor(), RGB(10, 128, 30));
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(pos[0], 10);
    EXPECT_EQ(pos[1], 20);
    EXPECT_EQ(pos[2], 30);
    EXPECT_EQ(maxPos, 255);
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.last, RGB(10, 128, 30));
    EXPECT_EQ(d.GetColor(), RGB(10, 128, 30));
}

TEST_F(ColourDialogTest, AClickedPaletteCellIsTheChosenColour)
{
    const struct {
        int cell;
        COLORREF colour;
    } cases[] = {{607, RGB(255, 0, 153)}, {1812, RGB(255, 255, 255)}, {2018, RGB(255, 255, 255)},
                 {101, RGB(0, 0, 0)},     {707, RGB(0, 0, 204)}};
    for (const auto& c : cases) {
        FastColor d;
        // The starting colour is none of the expected ones, so a click that chose nothing would be
        // noticed.
        d.SetColor(RGB(1, 2, 3));
        COLORREF shown = 0;
        whenModal(d, [&] {
            // Read before the click, which closes the dialog. The colour a cell shows and the
            // colour it yields must agree.
            d.GetCtrlBkColor(c.cell, &shown);
            leftClick(kvr::getDlgItem(d.GetHWND(), c.cell));
        });
        EXPECT_EQ(d.ModalRun(nullptr), 1) << c.cell;
        EXPECT_EQ(d.GetColor(), c.colour) << c.cell;
        EXPECT_EQ(shown, c.colour) << c.cell;
    }
}

TEST_F(ColourDialogTest, EscOnThePaletteReturnsTheInitialColour)
{
    FastColor d;
    whenModal(d, [&] {
        // Commands that are not a click on a cell choose nothing: the WM_COMMAND (0, 0) that
        // closes a help popup, a double-click notification of a cell.
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, 0, 0);
        // The low word is the cell and the high word the notification. A plain click has
        // notification 0, so the 1 here must not choose the cell's colour.
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, MAKEWPARAM(607, 1 /* STN_DBLCLK */),
                         reinterpret_cast<LPARAM>(kvr::getDlgItem(d.GetHWND(), 607)));
        kvr::sendMessage(d.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    d.SetColor(RGB(7, 8, 9));
    EXPECT_EQ(d.ModalRun(nullptr), 0);
    EXPECT_EQ(d.GetColor(), RGB(7, 8, 9));
}

TEST_F(ColourDialogTest, EnterOnThePaletteOpensTheRgbDialogOnTheCurrentColour)
{
    FastColor d;
    d.SetColor(RGB(10, 20, 30));
    int red = -1;
    // The RGB dialog opened over the grid: its red is read, then changed and confirmed.
    auto* timer = new QTimer(scope());
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, scope(), [timer, &red] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* w = dynamic_cast<kvr::WinWidget*>(top);
            auto* rgb = w && !w->destroyed && w->isVisible() ? dynamic_cast<RgbColorDialog*>(w->object) : nullptr;
            if (!rgb)
                continue;
            timer->stop();
            // The timer is deleted later because this code runs inside its own signal.
            timer->deleteLater();
            red = rgb->GetItemInt(1001);
            rgb->SetItemInt(77, 1001);
            kvr::sendMessage(rgb->GetHWND(), WM_COMMAND, IDOK, 0);
            return;
        }
    });
    timer->start();
    // Posted and not sent, so these steps return before the inner dialog starts its modal loop.
    whenModal(d, [&] { kvr::postMessage(d.GetHWND(), WM_COMMAND, IDOK, 0); });
    EXPECT_EQ(d.ModalRun(nullptr), 1);
    EXPECT_EQ(red, 10);
    // Red comes from the edit, while 20 and 30 show that the inner dialog started from the
    // palette's colour.
    EXPECT_EQ(d.GetColor(), RGB(77, 20, 30));
}
