// The RGB colour dialog run modally: typed components modulo 256, cancel keeps the colour.
#include "graphics/colours.h"
#include "windows_fixture.h"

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
        c.SetItemInt(200, 1002);
        kvr::sendMessage(c.GetHWND(), WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(c.ModalRun(nullptr), 0);
    EXPECT_EQ(c.GetColor(), RGB(1, 2, 3));
}
