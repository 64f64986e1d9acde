// The tool window and its buttons, driven through their messages offscreen: the three
// ways of adding a button, clicks of push, toggle and radio buttons reaching the listener
// (or the parent), the right button, enabling, showing and toggling by command, the images
// made from a bitmap, the tool tip, the named groups swapped in and out; and the bitmaps
// the library carries for its windows.
#include "documents/dokp_fixture.h"
#include "geometry/newcbitmapkvr.h"
#include "graphics/platewin.h"
#include "graphics/toolwin.h"
#include "messages.h"
#include "windows/cdc.h"
#include "windows/kernel.h"
#include "windows/winwidget.h"
#include "windows_fixture.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

class ToolWinTest : public WindowsTest {};

// What a tool window sends on: message, command and the button that came with it.
struct Sent {
    unsigned msg;
    int command;
    CButton* button;
    bool operator==(const Sent&) const = default;
};

class Listener : public CObj {
public:
    Listener() : CObj(21030103) {}
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        got.push_back({msg, static_cast<int>(wParam), reinterpret_cast<CButton*>(lParam)});
        if (onMessage)
            onMessage(msg, static_cast<int>(wParam));
        return answer;
    }
    std::vector<Sent> got;
    std::function<void(unsigned, int)> onMessage;
    int answer = 1;
};

// A parent window that records the commands that reach it without a listener.
class ToolParent : public CWin {
public:
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (msg == WM_COMMAND || msg == KVR_MSG_TOOL_RBUTTON || msg == KVR_MSG_BUTTON_MOUSE ||
            msg == KVR_MSG_BUTTON_CLICK)
            got.push_back({msg, static_cast<int>(wParam), reinterpret_cast<CButton*>(lParam)});
        if (msg == KVR_MSG_BUTTON_MOUSE)
            records.push_back(*reinterpret_cast<const CButton::LastMessage*>(lParam));
        return CWin::WndProc(msg, wParam, lParam);
    }
    std::vector<Sent> got;
    std::vector<CButton::LastMessage> records;
};

LPARAM toolAt(int x, int y) { return MAKELPARAM(x, y); }

// A click on a button as its window receives it, with the click it posts delivered.
void press(CButton* b, int x = 2, int y = 2)
{
    ASSERT_NE(b, nullptr);
    kvr::sendMessage(b->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, toolAt(x, y));
    kvr::processPending();
}
void release(CButton* b, int x = 2, int y = 2)
{
    ASSERT_NE(b, nullptr);
    kvr::sendMessage(b->GetHWND(), WM_LBUTTONUP, 0, toolAt(x, y));
    kvr::processPending();
}
void clickButton(CButton* b)
{
    press(b);
    release(b);
}

// A created parent and tool window under it, listened to by `listener` when given.
struct Bar {
    explicit Bar(CObj* listener = nullptr)
    {
        parent.SetPosSize(0, 0, 400, 200);
        EXPECT_EQ(parent.Create(), 1);
        tool.SetParent(&parent);
        tool.SetListener(listener);
        tool.SetPosSize(0, 0, 300, 40);
        EXPECT_EQ(tool.Create(), 1);
    }
    ToolParent parent;
    CToolWin tool;
};

} // namespace

TEST_F(ToolWinTest, TheLibraryCarriesEveryBitmapItsWindowsName)
{
    std::vector<std::string> names = {"kvrBtmpPanOn", "kvrBtmpPanOff", "kvrBtmpZoomPlusOn", "kvrBtmpZoomPlusOff",
                                      "kvrBtmpZoomMinusOn", "kvrBtmpZoomMinusOff", "kvrBtmpZoomWinOn",
                                      "kvrBtmpZoomWinOff", "kvrBtmpZoomCustomOn", "kvrBtmpZoomCustomOff",
                                      "kvr32Bitmpap", "KVRBTMP_SpuntatoNo", "KVRBTMP_SpuntatoNode",
                                      "KVRBTMP_SpuntatoYes"};
    for (const char* kind : {"ColoriBtmp", "StilizzataBtmp", "Stilizzata_bnBtmp"})
        for (const char* logo : {"FendorPonte01_", "FendorPonte02_"})
            names.push_back(std::string(logo) + kind);
    for (const auto* table : {&GraficiCelleWin::HorizontalButtons(), &GraficiCelleWin::VerticalButtons()})
        for (const GraficiCelleWin::ButtonDef& d : *table)
            names.push_back(d.bitmap);
    for (const std::string& name : names) {
        HBITMAP b = kvr::loadBitmap(name.c_str());
        int w = 0, h = 0;
        EXPECT_TRUE(kvr::bitmapSize(b, w, h) && w > 0 && h > 0) << name;
        kvr::deleteBitmap(b);
        // The resource is a .bmp file the library's own bitmap class takes.
        const std::string bmp = kvr::bitmapResource(name.c_str());
        ASSERT_GT(bmp.size(), 14u) << name;
        EXPECT_EQ(bmp.substr(0, 2), "BM") << name;
        NewCBitmapkvr dib;
        EXPECT_TRUE(dib.CreateByPackedData(bmp.data() + 14, static_cast<int>(bmp.size() - 14))) << name;
        EXPECT_EQ(dib.GetWidth(), w) << name;
    }
    // The tool bar icons stand on the light grey that the hover image replaces.
    HBITMAP zoom = kvr::loadBitmap("zoompiubtmp");  // resource names ignore letter case
    int w = 0, h = 0;
    ASSERT_TRUE(kvr::bitmapSize(zoom, w, h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(kvr::getPixel(zoom, 0, 0), RGB(192, 192, 192));
    kvr::deleteBitmap(zoom);
    EXPECT_EQ(kvr::loadBitmap("NoSuchBtmp"), nullptr);
    EXPECT_EQ(kvr::loadBitmap(""), nullptr);
    EXPECT_EQ(kvr::loadBitmap(nullptr), nullptr);
    EXPECT_TRUE(kvr::bitmapResource("NoSuchBtmp").empty());
    // The kernel's own bitmaps come from the same resources.
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(kvr::kernel().GetToolBitmap(i), nullptr) << i;
    EXPECT_NE(kvr::kernel().GetExtraBitmap(), nullptr);
}

TEST_F(ToolWinTest, ImagesFollowThePixelRules)
{
    CToolWin bar;
    bar.SetBkColor(RGB(200, 100, 50));
    HBITMAP src = kvr::createBitmap(4, 3, RGB(1, 2, 3));
    kvr::setPixel(src, 1, 1, RGB(192, 192, 192));
    HBITMAP raised = bar.MakeRaisedImage(nullptr, src);
    HBITMAP pressed = bar.MakePressedImage(nullptr, src);
    HBITMAP hover = bar.MakeHoverImage(nullptr, src);
    for (HBITMAP b : {raised, pressed, hover}) {
        int w = 0, h = 0;
        ASSERT_TRUE(kvr::bitmapSize(b, w, h));
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 7);
    }
    const struct {
        HBITMAP b;
        const char* what;
        int x, y;
        COLORREF c;
    } cases[] = {
        // Raised: the bitmap at (2, 2), inner frame light over dark, outer white over black.
        {raised, "raised", 2, 2, RGB(1, 2, 3)},
        {raised, "raised", 5, 4, RGB(1, 2, 3)},
        {raised, "raised", 3, 3, RGB(192, 192, 192)},
        {raised, "raised", 1, 1, RGB(215, 215, 215)},
        {raised, "raised", 5, 1, RGB(215, 215, 215)},   // top ends before w + 2
        {raised, "raised", 1, 4, RGB(215, 215, 215)},   // left ends before h + 2
        {raised, "raised", 6, 1, RGB(90, 90, 90)},
        {raised, "raised", 6, 4, RGB(90, 90, 90)},
        {raised, "raised", 1, 5, RGB(90, 90, 90)},      // the bottom starts at x 1
        {raised, "raised", 2, 5, RGB(90, 90, 90)},
        {raised, "raised", 6, 5, RGB(90, 90, 90)},
        {raised, "raised", 0, 0, RGB(255, 255, 255)},
        {raised, "raised", 6, 0, RGB(255, 255, 255)},
        {raised, "raised", 0, 5, RGB(255, 255, 255)},
        {raised, "raised", 7, 0, RGB(0, 0, 0)},
        {raised, "raised", 7, 5, RGB(0, 0, 0)},
        {raised, "raised", 0, 6, RGB(0, 0, 0)},
        {raised, "raised", 7, 6, RGB(0, 0, 0)},
        // Pressed: the bitmap at (3, 3), grey corners, dark top and left, white right and
        // bottom, a band of 80 % of the background along the top and the left.
        {pressed, "pressed", 3, 3, RGB(1, 2, 3)},
        {pressed, "pressed", 6, 5, RGB(1, 2, 3)},
        {pressed, "pressed", 7, 0, RGB(192, 192, 192)},
        {pressed, "pressed", 0, 6, RGB(192, 192, 192)},
        {pressed, "pressed", 0, 0, RGB(80, 80, 80)},
        {pressed, "pressed", 6, 0, RGB(80, 80, 80)},
        {pressed, "pressed", 0, 5, RGB(80, 80, 80)},
        {pressed, "pressed", 7, 1, RGB(255, 255, 255)},
        {pressed, "pressed", 7, 6, RGB(255, 255, 255)},
        {pressed, "pressed", 1, 6, RGB(255, 255, 255)},
        {pressed, "pressed", 1, 1, RGB(160, 80, 40)},
        {pressed, "pressed", 6, 2, RGB(160, 80, 40)},
        {pressed, "pressed", 2, 5, RGB(160, 80, 40)},
        // Hover: the bitmap lightened at (2, 2), its light grey in the lightened background,
        // white top and left, dark grey right and bottom.
        {hover, "hover", 2, 2, RGB(1, 2, 3)},
        {hover, "hover", 3, 3, RGB(240, 120, 60)},
        {hover, "hover", 0, 0, RGB(255, 255, 255)},
        {hover, "hover", 0, 5, RGB(255, 255, 255)},
        {hover, "hover", 7, 0, RGB(80, 80, 80)},
        {hover, "hover", 3, 6, RGB(80, 80, 80)},
    };
    for (const auto& p : cases)
        EXPECT_EQ(kvr::getPixel(p.b, p.x, p.y), p.c) << p.what << " " << p.x << "," << p.y;
    // Lightening caps each component at 255.
    HBITMAP bright = kvr::createBitmap(1, 1, RGB(100, 200, 250));
    HBITMAP lit = bar.MakeHoverImage(nullptr, bright);
    EXPECT_EQ(kvr::getPixel(lit, 2, 2), RGB(120, 240, 255));
    EXPECT_EQ(bar.MakeRaisedImage(nullptr, nullptr), nullptr);
    EXPECT_EQ(bar.MakePressedImage(nullptr, nullptr), nullptr);
    EXPECT_EQ(bar.MakeHoverImage(nullptr, nullptr), nullptr);
    for (HBITMAP b : {src, raised, pressed, hover, bright, lit})
        kvr::deleteBitmap(b);
}

namespace {

// A tool window whose image makers and mouse hook are its own.
class OwnImages : public CToolWin {
public:
    HBITMAP MakeRaisedImage(CDc*, HBITMAP bitmap) override
    {
        ++raised;
        int w = 0, h = 0;
        kvr::bitmapSize(bitmap, w, h);
        return kvr::createBitmap(w, h, RGB(0, 255, 0));
    }
    HBITMAP MakeHoverImage(CDc* dc, HBITMAP bitmap) override
    {
        ++hover;
        return CToolWin::MakeHoverImage(dc, bitmap);
    }
    int OnButtonMouse(CButton* button, int command, unsigned msg, uintptr_t wParam, intptr_t lParam) override
    {
        mouse.push_back({msg, command, button});
        return CToolWin::OnButtonMouse(button, command, msg, wParam, lParam);
    }
    int raised = 0;
    int hover = 0;
    std::vector<Sent> mouse;
};

} // namespace

TEST_F(ToolWinTest, AddingByOneNameMakesTheImagesAndReportsAMissingBitmap)
{
    Listener listener;
    Bar bar(&listener);
    MessageCapture capture;
    ASSERT_EQ(bar.tool.AddButton("ZoomPiuBtmp", 360, 4, 6, "Incrementa Zoom", 0, 0), 1);
    ASSERT_EQ(bar.tool.AddButton("PanBtmp", 300, 30, 6, nullptr, 0, 0), 2);
    CButtonInfo* info = bar.tool.GetButtonInfo(0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->shared, 0);
    EXPECT_EQ(info->group, -360);  // group 0: a group of its own
    EXPECT_EQ(info->hover, nullptr);
    CButton* b = bar.tool.FindButton(360);
    ASSERT_EQ(b, info->button);
    EXPECT_EQ(b->GetCommand(), 360);
    EXPECT_EQ(b->GetMode(), 0);
    EXPECT_STREQ(b->GetTip().c_str(), "Incrementa Zoom");
    EXPECT_STREQ(bar.tool.FindButton(300)->GetTip().c_str(), "");
    EXPECT_EQ(b->GetPressedBitmap(), info->pressed);
    EXPECT_EQ(b->GetRaisedBitmap(), info->raised);
    // The images are the makers' from the 16 x 16 bitmap, with the bar's background.
    HBITMAP source = kvr::loadBitmap("ZoomPiuBtmp");
    HBITMAP expected = bar.tool.MakePressedImage(nullptr, source);
    int w = 0, h = 0;
    ASSERT_TRUE(kvr::bitmapSize(info->pressed, w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 20);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(kvr::getPixel(info->pressed, x, y), kvr::getPixel(expected, x, y)) << x << "," << y;
    kvr::deleteBitmap(source);
    kvr::deleteBitmap(expected);
    // A child window of the bar at its place, 100 x 100 until it is painted.
    EXPECT_TRUE(b->IsLive());
    EXPECT_EQ(kvr::getParent(b->GetHWND()), bar.tool.GetHWND());
    EXPECT_EQ(b->GetX(), 4);
    EXPECT_EQ(b->GetY(), 6);
    EXPECT_EQ(kvr::getClientRect(b->GetHWND()).right, 100);
    EXPECT_TRUE(capture.messages().empty());

    // A bitmap the library does not carry.
    EXPECT_EQ(bar.tool.AddButton("NoSuchBtmp", 1, 60, 6, "x", 0, 0), 0);
    ASSERT_EQ(capture.messages().size(), 1u);
    EXPECT_EQ(capture.messages()[0].text, "BITMAP: NoSuchBtmp NON CARICATA in CToolWin::AddButton()");
    EXPECT_EQ(capture.messages()[0].caption, "ERRORE");
    EXPECT_EQ(bar.tool.ButtonCount(), 2);
    EXPECT_EQ(bar.tool.FindButton(1), nullptr);

    // The makers are the tool window's virtual operations; the hover maker is not asked.
    OwnImages own;
    own.SetParent(&bar.parent);
    ASSERT_EQ(own.Create(), 1);
    ASSERT_EQ(own.AddButton("PanBtmp", 1, 0, 0, "", 1, 0), 1);
    EXPECT_EQ(own.raised, 1);
    EXPECT_EQ(own.hover, 0);
    EXPECT_EQ(kvr::getPixel(own.GetButtonInfo(0)->raised, 0, 0), RGB(0, 255, 0));
}

TEST_F(ToolWinTest, AddingByTwoNamesOrHandlesKeepsTheImagesAsTheyAre)
{
    Bar bar;
    MessageCapture capture;
    ASSERT_EQ(bar.tool.AddButton("kvrBtmpPanOn", "kvrBtmpPanOff", 300, 0, 0, "Sposta", 1, 0), 1);
    CButtonInfo* info = bar.tool.GetButtonInfo(0);
    EXPECT_EQ(info->shared, 0);
    HBITMAP on = kvr::loadBitmap("kvrBtmpPanOn");
    int w = 0, h = 0, w2 = 0, h2 = 0;
    ASSERT_TRUE(kvr::bitmapSize(on, w, h));
    ASSERT_TRUE(kvr::bitmapSize(info->pressed, w2, h2));
    EXPECT_EQ(w2, w);  // not framed again
    EXPECT_EQ(kvr::getPixel(info->pressed, 5, 5), kvr::getPixel(on, 5, 5));
    kvr::deleteBitmap(on);

    const struct {
        const char *pressed, *raised, *text;
    } missing[] = {{"NoSuchBtmp", "kvrBtmpPanOff", "BITMAP -ON- NON CARICATA in CToolWin::AddButton()"},
                   {"kvrBtmpPanOn", "NoSuchBtmp", "BITMAP -OFF- NON CARICATA in CToolWin::AddButton()"}};
    for (const auto& m : missing) {
        capture.clear();
        EXPECT_EQ(bar.tool.AddButton(m.pressed, m.raised, 310, 30, 0, "", 0, 0), 0);
        ASSERT_EQ(capture.messages().size(), 1u);
        EXPECT_EQ(capture.messages()[0].text, m.text);
        EXPECT_EQ(capture.messages()[0].caption, "ERRORE");
    }
    EXPECT_EQ(bar.tool.ButtonCount(), 1);

    // The caller's images: shared, and still the caller's after the button is gone.
    HBITMAP pressed = kvr::createBitmap(10, 8, RGB(1, 1, 1));
    HBITMAP raised = kvr::createBitmap(10, 8, RGB(2, 2, 2));
    ASSERT_EQ(bar.tool.AddButton(pressed, raised, 7, 60, 0, "mio", 0, 0), 2);
    EXPECT_EQ(bar.tool.GetButtonInfo(1)->shared, 1);
    EXPECT_EQ(bar.tool.FindButton(7)->GetPressedBitmap(), pressed);
    EXPECT_EQ(bar.tool.RemoveButton(7), 1);
    EXPECT_EQ(bar.tool.FindButton(7), nullptr);
    EXPECT_EQ(kvr::getPixel(pressed, 9, 7), RGB(1, 1, 1));
    ASSERT_EQ(bar.tool.AddButton(pressed, raised, 7, 60, 0, "mio", 0, 0), 2);
    bar.tool.RemoveAllButtons();
    EXPECT_EQ(bar.tool.ButtonCount(), 0);
    EXPECT_EQ(kvr::getPixel(raised, 0, 0), RGB(2, 2, 2));
    // A tool window destroyed with the caller's images on it leaves them too.
    {
        CToolWin other;
        other.SetParent(&bar.parent);
        ASSERT_EQ(other.Create(), 1);
        ASSERT_EQ(other.AddButton(pressed, raised, 7, 0, 0, nullptr, 0, 0), 1);
    }
    EXPECT_EQ(kvr::getPixel(raised, 9, 7), RGB(2, 2, 2));
    kvr::deleteBitmap(pressed);
    kvr::deleteBitmap(raised);
}

TEST_F(ToolWinTest, ACommandAlreadyOnTheBarGetsAFurtherButtonInEveryForm)
{
    HBITMAP pressed = kvr::createBitmap(10, 8, RGB(1, 1, 1));
    HBITMAP raised = kvr::createBitmap(10, 8, RGB(2, 2, 2));
    const std::vector<std::function<int(CToolWin&)>> forms = {
        [](CToolWin& t) { return t.AddButton("SaveBtmp", 360, 60, 6, "again", 0, 0); },
        [](CToolWin& t) { return t.AddButton("kvrBtmpPanOn", "kvrBtmpPanOff", 360, 60, 6, "again", 0, 0); },
        [&](CToolWin& t) { return t.AddButton(pressed, raised, 360, 60, 6, "again", 0, 0); },
    };
    for (size_t form = 0; form < forms.size(); ++form) {
        SCOPED_TRACE(form);
        Listener listener;
        Bar bar(&listener);
        MessageCapture capture;
        ASSERT_EQ(bar.tool.AddButton("ZoomPiuBtmp", 360, 4, 6, "first", 0, 0), 1);
        ASSERT_EQ(forms[form](bar.tool), 2);
        EXPECT_TRUE(capture.messages().empty());
        CButton* first = bar.tool.GetButtonInfo(0)->button;
        CButton* second = bar.tool.GetButtonInfo(1)->button;
        ASSERT_NE(second, first);
        EXPECT_EQ(second->GetCommand(), 360);
        EXPECT_STREQ(second->GetTip().c_str(), "again");
        EXPECT_TRUE(second->IsLive());
        // Both report the command; the operations by command find the first.
        clickButton(second);
        clickButton(first);
        EXPECT_EQ(listener.got, (std::vector<Sent>{{WM_COMMAND, 360, second}, {WM_COMMAND, 360, first}}));
        EXPECT_EQ(bar.tool.FindButton(360), first);
        EXPECT_EQ(bar.tool.RemoveButton(360), 1);
        EXPECT_EQ(bar.tool.FindButton(360), second);
    }
    kvr::deleteBitmap(pressed);
    kvr::deleteBitmap(raised);
}

TEST_F(ToolWinTest, ClicksOfRadioToggleAndPushButtonsReachTheListener)
{
    Listener listener;
    Bar bar(&listener);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(bar.tool.AddButton("GraphPesoCella1Btmp", 1 + i, 30 * i, 0, "radio", 1, 5), i + 1);
    ASSERT_EQ(bar.tool.AddButton("ShowPuntiBtmp", 4, 100, 0, "toggle", 1, 0), 4);
    ASSERT_EQ(bar.tool.AddButton("ZoomPiuBtmp", 9, 130, 0, "push", 0, 0), 5);
    CButton* r1 = bar.tool.FindButton(1);
    CButton* r2 = bar.tool.FindButton(2);
    CButton* r3 = bar.tool.FindButton(3);
    CButton* t = bar.tool.FindButton(4);
    CButton* p = bar.tool.FindButton(9);

    // Three radio buttons of group 5: pressing the second releases the others; pressing it
    // again leaves it pressed and sends nothing.
    press(r1);
    press(r2);
    EXPECT_EQ(r1->pressed, 0);
    EXPECT_EQ(r2->pressed, 1);
    EXPECT_EQ(r3->pressed, 0);
    press(r2);
    EXPECT_EQ(r2->pressed, 1);
    release(r2);  // a toggle button does nothing on release
    EXPECT_EQ(listener.got, (std::vector<Sent>{{WM_COMMAND, 1, r1}, {WM_COMMAND, 2, r2}}));

    // A toggle button of its own flips at each click and reports each, radio untouched.
    listener.got.clear();
    clickButton(t);
    EXPECT_EQ(t->pressed, 1);
    clickButton(t);
    EXPECT_EQ(t->pressed, 0);
    EXPECT_EQ(r2->pressed, 1);
    EXPECT_EQ(listener.got, (std::vector<Sent>{{WM_COMMAND, 4, t}, {WM_COMMAND, 4, t}}));

    // A push button: pressed while held, reported on the release, also when the cursor left
    // the button meanwhile.
    listener.got.clear();
    press(p);
    EXPECT_EQ(p->pressed, 1);
    EXPECT_EQ(kvr::getCapture(), p->GetHWND());  // it holds the mouse until the release
    EXPECT_TRUE(listener.got.empty());
    release(p, 250, 35);
    EXPECT_EQ(p->pressed, 0);
    EXPECT_EQ(kvr::getCapture(), nullptr);
    EXPECT_EQ(listener.got, (std::vector<Sent>{{WM_COMMAND, 9, p}}));

    // The right button: 2989 with the command and the button, the button left as it was.
    listener.got.clear();
    kvr::sendMessage(r3->GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, toolAt(2, 2));
    kvr::sendMessage(r3->GetHWND(), WM_RBUTTONUP, 0, toolAt(2, 2));
    kvr::processPending();
    EXPECT_EQ(listener.got, (std::vector<Sent>{{KVR_MSG_TOOL_RBUTTON, 3, r3}}));
    EXPECT_EQ(r3->pressed, 0);
}

TEST_F(ToolWinTest, WithoutAListenerTheParentGetsTheCommandsAndEveryButtonMessage)
{
    Bar bar;
    OwnImages own;
    own.SetParent(&bar.parent);
    ASSERT_EQ(own.Create(), 1);
    ASSERT_EQ(own.AddButton("PanBtmp", 300, 0, 0, "Sposta foglio", 0, 0), 1);
    CButton* b = own.FindButton(300);
    kvr::sendMessage(b->GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, toolAt(3, 4));
    EXPECT_EQ(b->GetLastMessage().message, unsigned(WM_RBUTTONDOWN));
    EXPECT_EQ(b->GetLastMessage().lParam, toolAt(3, 4));
    EXPECT_EQ(b->GetLastMessage().button, b);
    clickButton(b);
    const std::vector<Sent> parent = {{KVR_MSG_TOOL_RBUTTON, 300, b}, {WM_COMMAND, 300, b}};
    std::vector<Sent> commands;
    for (const Sent& s : bar.parent.got)
        if (s.msg == WM_COMMAND || s.msg == KVR_MSG_TOOL_RBUTTON)
            commands.push_back(s);
    EXPECT_EQ(commands, parent);
    // Every message of the button reached the tool window as 1282, its own hook seeing the
    // button, its command and the message.
    std::vector<unsigned> seen;
    for (const Sent& s : own.mouse) {
        EXPECT_EQ(s.command, 300);
        EXPECT_EQ(s.button, b);
        seen.push_back(s.msg);
    }
    const auto has = [&](unsigned m) { return std::find(seen.begin(), seen.end(), m) != seen.end(); };
    EXPECT_TRUE(has(WM_RBUTTONDOWN));
    EXPECT_TRUE(has(WM_LBUTTONDOWN));
    EXPECT_TRUE(has(WM_LBUTTONUP));

    // A button whose parent is a plain window passes it every message as 1282 with the
    // record of that message.
    CButton plain;
    HBITMAP image = kvr::createBitmap(12, 10);
    ASSERT_EQ(plain.Init(5, nullptr, &bar.parent, image, image, 200, 100, 0, nullptr), 1);
    EXPECT_TRUE(plain.NotifiesParent());
    bar.parent.records.clear();
    kvr::sendMessage(plain.GetHWND(), WM_MOUSEMOVE, 0, toolAt(7, 8));
    ASSERT_FALSE(bar.parent.records.empty());
    EXPECT_EQ(bar.parent.records.back().message, unsigned(WM_MOUSEMOVE));
    EXPECT_EQ(bar.parent.records.back().lParam, toolAt(7, 8));
    EXPECT_EQ(bar.parent.records.back().button, &plain);
    plain.SetNotifyParent(false);
    bar.parent.records.clear();
    kvr::sendMessage(plain.GetHWND(), WM_MOUSEMOVE, 0, toolAt(7, 8));
    EXPECT_TRUE(bar.parent.records.empty());
    // Its click is posted to that window as 1281.
    plain.SetNotifyParent(true);
    bar.parent.got.clear();
    clickButton(&plain);
    EXPECT_EQ(plain.pressed, 0);
    EXPECT_NE(std::find(bar.parent.got.begin(), bar.parent.got.end(), Sent{KVR_MSG_BUTTON_CLICK, 5, &plain}),
              bar.parent.got.end());
    EXPECT_STREQ(plain.GetTip().c_str(), "");
    plain.SetExtra(1, 2, 3, 4);
    EXPECT_EQ(plain.GetExtra(0) + plain.GetExtra(3), 5);
    EXPECT_EQ(plain.GetExtra(4), 0);
    kvr::destroyWindow(plain.GetHWND());
    kvr::deleteBitmap(image);
}

TEST_F(ToolWinTest, EnableShowAndToggleByCommand)
{
    Listener listener;
    Bar bar(&listener);
    ASSERT_EQ(bar.tool.AddButton("ShowPuntiBtmp", 201, 0, 0, "punti", 1, 0), 1);
    ASSERT_EQ(bar.tool.AddButton("ZoomPiuBtmp", 11, 30, 0, "a", 1, 3), 2);
    ASSERT_EQ(bar.tool.AddButton("ZoomMenoBtmp", 12, 60, 0, "b", 1, 3), 3);
    CButton* b = bar.tool.FindButton(201);
    const HWND h = b->GetHWND();

    EXPECT_EQ(bar.tool.DisableButton(201), 1);
    EXPECT_FALSE(kvr::isEnabled(h));
    leftClick(h);  // the user's click on a disabled button does nothing
    kvr::processPending();
    EXPECT_EQ(b->pressed, 0);
    EXPECT_TRUE(listener.got.empty());
    EXPECT_EQ(bar.tool.EnableButton(201), 1);
    EXPECT_TRUE(kvr::isEnabled(h));
    leftClick(h);
    kvr::processPending();
    EXPECT_EQ(b->pressed, 1);
    EXPECT_EQ(listener.got, (std::vector<Sent>{{WM_COMMAND, 201, b}}));

    EXPECT_EQ(bar.tool.HideButton(201), 1);
    EXPECT_FALSE(kvr::isVisible(h));
    EXPECT_EQ(bar.tool.ShowButton(201), 1);
    EXPECT_TRUE(kvr::isVisible(h));

    // Toggling flips the state and is handled as a click.
    listener.got.clear();
    EXPECT_TRUE(bar.tool.ToggleButton(201));
    EXPECT_EQ(b->pressed, 0);
    EXPECT_TRUE(bar.tool.ToggleButton(11));
    EXPECT_EQ(bar.tool.FindButton(11)->pressed, 1);
    EXPECT_TRUE(bar.tool.ToggleButton(12));
    EXPECT_EQ(bar.tool.FindButton(11)->pressed, 0);
    EXPECT_EQ(bar.tool.FindButton(12)->pressed, 1);
    EXPECT_TRUE(bar.tool.ToggleButton(12));  // a radio button stays pressed, nothing sent
    EXPECT_EQ(bar.tool.FindButton(12)->pressed, 1);
    EXPECT_EQ(listener.got, (std::vector<Sent>{{WM_COMMAND, 201, b},
                                               {WM_COMMAND, 11, bar.tool.FindButton(11)},
                                               {WM_COMMAND, 12, bar.tool.FindButton(12)}}));

    // An unknown command: 0, false or null, and nothing changes.
    listener.got.clear();
    EXPECT_EQ(bar.tool.EnableButton(99), 0);
    EXPECT_EQ(bar.tool.DisableButton(99), 0);
    EXPECT_EQ(bar.tool.ShowButton(99), 0);
    EXPECT_EQ(bar.tool.HideButton(99), 0);
    EXPECT_FALSE(bar.tool.ToggleButton(99));
    EXPECT_EQ(bar.tool.RemoveButton(99), 0);
    EXPECT_EQ(bar.tool.FindButton(99), nullptr);
    EXPECT_EQ(bar.tool.ButtonCount(), 3);
    EXPECT_TRUE(listener.got.empty());
    EXPECT_TRUE(kvr::isEnabled(h) && kvr::isVisible(h));

    // A click that is no longer a button's (the button went before its click arrived) is
    // dropped.
    EXPECT_EQ(kvr::sendMessage(bar.tool.GetHWND(), KVR_MSG_BUTTON_CLICK, 7, reinterpret_cast<LPARAM>(&listener)), 0);
    EXPECT_TRUE(listener.got.empty());
}

TEST_F(ToolWinTest, ButtonsAddedBeforeTheWindowGetTheirsWithIt)
{
    ToolParent parent;
    parent.SetPosSize(0, 0, 300, 100);
    ASSERT_EQ(parent.Create(), 1);
    CToolWin bar;
    bar.SetParent(&parent);
    ASSERT_EQ(bar.AddButton("OpenBtmp", 301, 5, 4, "Apre", 0, 0), 1);
    ASSERT_EQ(bar.AddButton("SaveBtmp", 302, 25, 4, "Salva", 1, 0), 2);
    EXPECT_EQ(bar.DisableButton(302), 1);
    bar.FindButton(302)->pressed = 1;
    EXPECT_FALSE(bar.FindButton(301)->IsLive());
    ASSERT_EQ(bar.Create(), 1);
    CButton* open = bar.FindButton(301);
    ASSERT_TRUE(open->IsLive());
    EXPECT_EQ(kvr::getParent(open->GetHWND()), bar.GetHWND());
    EXPECT_FALSE(kvr::isEnabled(bar.FindButton(302)->GetHWND()));
    EXPECT_EQ(bar.FindButton(302)->pressed, 1);
    clickButton(open);
    EXPECT_EQ(parent.got, (std::vector<Sent>{{WM_COMMAND, 301, open}}));

    // Destroying the window deletes its buttons; the bar stays usable.
    kvr::destroyWindow(bar.GetHWND());
    EXPECT_EQ(bar.ButtonCount(), 0);
    ASSERT_EQ(bar.Create(), 1);
    ASSERT_EQ(bar.AddButton("OpenBtmp", 301, 5, 4, "Apre", 0, 0), 1);
    EXPECT_TRUE(bar.FindButton(301)->IsLive());
}

TEST_F(ToolWinTest, TheSecondConstructorCreatesTheWindowAtOnce)
{
    ToolParent parent;
    ASSERT_EQ(parent.Create(), 1);
    CToolWin bar(instance(), &parent);
    EXPECT_TRUE(bar.IsLive());
    EXPECT_EQ(kvr::getParent(bar.GetHWND()), parent.GetHWND());
    EXPECT_STREQ(bar.GetTitle(), "Ti piace?");
    EXPECT_EQ(bar.GetStyle() & WS_CLIPSIBLINGS, 0u);
    EXPECT_EQ(bar.GetWidth(), 200);
    EXPECT_EQ(bar.GetHeight(), 50);
    CToolWin plain;
    EXPECT_EQ(plain.GetStyle(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CAPTION | WS_THICKFRAME);
    EXPECT_EQ(plain.GetBkColor(), RGB(192, 192, 192));
}

TEST_F(ToolWinTest, APaintedButtonTakesTheSizeOfItsImage)
{
    Bar bar;
    ASSERT_EQ(bar.tool.AddButton("ZoomPiuBtmp", 360, 4, 6, "", 1, 0), 1);
    CButton* b = bar.tool.FindButton(360);
    kvr::WinWidget* w = kvr::WinWidget::from(b->GetHWND());
    ASSERT_NE(w, nullptr);
    w->grab();  // paints it
    const RECT r = kvr::getClientRect(b->GetHWND());
    EXPECT_EQ(r.right, 20);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_EQ(b->GetX(), 4);
    // What it shows: the raised image, then the pressed one.
    QImage shown = w->grab().toImage();
    EXPECT_EQ(kvr::fromQColor(shown.pixelColor(0, 0)), RGB(255, 255, 255));
    press(b);
    shown = w->grab().toImage();
    EXPECT_EQ(kvr::fromQColor(shown.pixelColor(0, 0)), RGB(80, 80, 80));
}

TEST_F(ToolWinTest, RestingOnAButtonShowsItsToolTipAndLeavingHidesIt)
{
    [[maybe_unused]] NoPaintingUnderTsan noPainting;  // the tool tip is a text window
    Bar bar;
    ASSERT_EQ(bar.tool.AddButton("ZoomPiuBtmp", 360, 4, 6, "Incrementa Zoom", 0, 0), 1);
    ASSERT_EQ(bar.tool.AddButton("PanBtmp", 300, 30, 6, "", 0, 0), 2);
    CButton* b = bar.tool.FindButton(360);
    const HWND h = b->GetHWND();
    kvr::setWindowPos(h, 0, 0, 20, 20, kvr::SWP_NOMOVE);
    const QPoint inside = QPoint(0, 0) + kvr::WinWidget::from(h)->mapToGlobal(QPoint(5, 5));
    QCursor::setPos(inside);
    if (QCursor::pos() != inside)
        GTEST_SKIP() << "no cursor to move on this platform";

    // A button without a tip starts nothing.
    kvr::sendMessage(bar.tool.FindButton(300)->GetHWND(), WM_MOUSEMOVE, 0, toolAt(5, 5));
    EXPECT_FALSE(CButton::ToolTipRunning());

    kvr::sendMessage(h, WM_MOUSEMOVE, 0, toolAt(5, 5));
    EXPECT_TRUE(CButton::ToolTipRunning());
    EXPECT_EQ(CButton::ToolTipButton(), b);
    EXPECT_TRUE(kvr::hasTimer(h, CButton::ToolTipTimer));
    CLittleWin* popup = CButton::ToolTipPopup();
    ASSERT_NE(popup, nullptr);
    for (int tick = 1; tick <= 10; ++tick) {
        kvr::sendMessage(h, WM_TIMER, CButton::ToolTipTimer, 0);
        EXPECT_FALSE(popup->IsShown()) << tick;
    }
    kvr::sendMessage(h, WM_TIMER, CButton::ToolTipTimer, 0);  // the eleventh tick
    EXPECT_TRUE(popup->IsShown());
    EXPECT_STREQ(popup->GetText().c_str(), "Incrementa Zoom");
    // Moving out of the button hides it and stops the timer.
    QCursor::setPos(inside + QPoint(100, 100));
    kvr::sendMessage(h, WM_TIMER, CButton::ToolTipTimer, 0);
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(CButton::ToolTipRunning());
    EXPECT_FALSE(kvr::hasTimer(h, CButton::ToolTipTimer));

    // The real timer: the tip comes after about 550 ms of rest.
    QCursor::setPos(inside);
    kvr::sendMessage(h, WM_MOUSEMOVE, 0, toolAt(5, 5));
    QElapsedTimer clock;
    clock.start();
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (popup->IsShown() || clock.elapsed() > 3000)
                loop.quit();
        });
        poll.start(10);
        loop.exec();
    }
    EXPECT_TRUE(popup->IsShown());
    EXPECT_GE(clock.elapsed(), 500);
    // A press hides it.
    kvr::sendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, toolAt(5, 5));
    EXPECT_FALSE(popup->IsShown());
    EXPECT_FALSE(CButton::ToolTipRunning());
    kvr::sendMessage(h, WM_LBUTTONUP, 0, toolAt(5, 5));
    kvr::processPending();
}

TEST_F(ToolWinTest, AHoverImageIsDrawnWhileTheMouseRestsOnTheRaisedButton)
{
    Bar bar;
    HBITMAP pressed = kvr::createBitmap(16, 16, RGB(1, 1, 1));
    HBITMAP raised = kvr::createBitmap(16, 16, RGB(2, 2, 2));
    HBITMAP hover = bar.tool.MakeHoverImage(nullptr, raised);
    {
        CButton b;
        ASSERT_EQ(b.Init3(9, &bar.tool, pressed, raised, hover, 0, 0, 1, "suggerimento"), 1);
        EXPECT_EQ(b.GetInstance(), instance());
        EXPECT_EQ(b.GetHoverBitmap(), hover);
        kvr::sendMessage(b.GetHWND(), WM_MOUSEMOVE, 0, toolAt(3, 3));
        EXPECT_TRUE(b.IsHoverShown());
        kvr::sendMessage(b.GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, toolAt(3, 3));  // ends the tip
        EXPECT_FALSE(b.IsHoverShown());
        b.pressed = 1;
        kvr::sendMessage(b.GetHWND(), WM_MOUSEMOVE, 0, toolAt(3, 3));
        EXPECT_FALSE(b.IsHoverShown());  // not on a pressed button
        EXPECT_TRUE(CButton::ToolTipRunning());
        kvr::sendMessage(b.GetHWND(), WM_LBUTTONUP, 0, toolAt(3, 3));
        EXPECT_FALSE(CButton::ToolTipRunning());
    }
    // The last button gone, the shared pop-up goes with it (Bar's tool window has none).
    EXPECT_EQ(CButton::ToolTipPopup(), nullptr);
    for (HBITMAP x : {pressed, raised, hover})
        kvr::deleteBitmap(x);
}

TEST_F(ToolWinTest, AListenerMayRemoveTheButtonThatCalledIt)
{
    Listener listener;
    Bar bar(&listener);
    ASSERT_EQ(bar.tool.AddButton("PanBtmp", 300, 0, 0, "Sposta", 0, 0), 1);
    ASSERT_EQ(bar.tool.AddButton("EditBtmp", 181, 30, 0, "Impostazioni", 0, 0), 2);
    listener.onMessage = [&](unsigned msg, int command) {
        if (msg == KVR_MSG_TOOL_RBUTTON)
            bar.tool.RemoveButton(command);
    };
    kvr::sendMessage(bar.tool.FindButton(300)->GetHWND(), WM_RBUTTONDOWN, MK_RBUTTON, toolAt(2, 2));
    flush();
    EXPECT_EQ(bar.tool.FindButton(300), nullptr);
    EXPECT_EQ(bar.tool.ButtonCount(), 1);
    // And one whose click is still on its way.
    listener.onMessage = nullptr;
    kvr::sendMessage(bar.tool.FindButton(181)->GetHWND(), WM_LBUTTONDOWN, MK_LBUTTON, toolAt(2, 2));
    kvr::sendMessage(bar.tool.FindButton(181)->GetHWND(), WM_LBUTTONUP, 0, toolAt(2, 2));
    bar.tool.RemoveButton(181);
    listener.got.clear();
    kvr::processPending();
    EXPECT_TRUE(listener.got.empty());
}

TEST_F(ToolWinTest, GroupsAreSwappedInAndOutByName)
{
    Listener listener;
    Bar bar(&listener);
    MessageCapture capture;
    ASSERT_TRUE(bar.tool.DefineGroupButton("Zoom", "ZoomPiuBtmp", 360, 0, 0, "Incrementa Zoom", 0, 0));
    ASSERT_TRUE(bar.tool.DefineGroupButton("zoom", "ZoomMenoBtmp", 370, 30, 0, "Decrementa Zoom", 1, 2));
    {
        // The caller's texts may go before the group is shown: the group keeps its own.
        std::string bitmap = "PanBtmp", tip = "Sposta foglio";
        ASSERT_TRUE(bar.tool.DefineGroupButton("Pan", bitmap.c_str(), 300, 0, 0, tip.c_str(), 0, 0));
        bitmap.assign(bitmap.size(), 'x');
        tip.assign(tip.size(), 'x');
    }
    EXPECT_FALSE(bar.tool.DefineGroupButton(nullptr, "PanBtmp", 1, 0, 0, "", 0, 0));
    GestToolButtonsGroups& groups = bar.tool.Groups();
    EXPECT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(groups.Find("ZOOM"), 0);
    EXPECT_EQ(groups.Find("pAn"), 1);
    EXPECT_EQ(groups.Find("none"), -1);
    EXPECT_EQ(groups.Find(nullptr), -1);
    ASSERT_EQ(groups.GetGroup(0)->GetCount(), 2);
    EXPECT_STREQ(groups.GetGroup(0)->tips[1].c_str(), "Decrementa Zoom");
    EXPECT_EQ(groups.GetGroup(0)->groups[1], 2);
    EXPECT_EQ(groups.GetShown(), -1);
    EXPECT_FALSE(bar.tool.HideGroup());

    ASSERT_TRUE(bar.tool.ShowGroup("zoom"));
    EXPECT_EQ(bar.tool.ButtonCount(), 2);
    EXPECT_EQ(groups.GetShown(), 0);
    CButton* minus = bar.tool.FindButton(370);
    ASSERT_NE(minus, nullptr);
    EXPECT_EQ(minus->GetMode(), 1);
    EXPECT_EQ(bar.tool.GetButtonInfo(1)->group, 2);
    clickButton(minus);
    EXPECT_EQ(minus->pressed, 1);
    ASSERT_TRUE(bar.tool.ShowGroup("Zoom"));  // already shown: untouched
    EXPECT_EQ(bar.tool.FindButton(370), minus);
    EXPECT_EQ(minus->pressed, 1);
    // A button of no group stays through the swaps.
    ASSERT_EQ(bar.tool.AddButton("EditBtmp", 181, 200, 0, "Impostazioni", 0, 0), 3);
    ASSERT_TRUE(bar.tool.ShowGroup("PAN"));
    ASSERT_NE(bar.tool.FindButton(300), nullptr);
    EXPECT_STREQ(bar.tool.FindButton(300)->GetTip().c_str(), "Sposta foglio");
    EXPECT_EQ(bar.tool.ButtonCount(), 2);
    EXPECT_EQ(bar.tool.FindButton(360), nullptr);
    EXPECT_EQ(bar.tool.FindButton(370), nullptr);
    ASSERT_NE(bar.tool.FindButton(300), nullptr);
    EXPECT_NE(bar.tool.FindButton(181), nullptr);
    EXPECT_TRUE(bar.tool.FindButton(300)->IsLive());
    EXPECT_FALSE(bar.tool.ShowGroup("other"));
    EXPECT_EQ(groups.GetShown(), 1);
    EXPECT_TRUE(bar.tool.HideGroup());
    EXPECT_EQ(bar.tool.ButtonCount(), 1);
    EXPECT_EQ(groups.GetShown(), -1);
    EXPECT_TRUE(capture.messages().empty());

    // The window's end forgets the buttons and which group was shown, not the groups.
    ASSERT_TRUE(bar.tool.ShowGroup("Pan"));
    kvr::destroyWindow(bar.tool.GetHWND());
    EXPECT_EQ(bar.tool.ButtonCount(), 0);
    EXPECT_EQ(groups.GetShown(), -1);
    EXPECT_EQ(groups.GetCount(), 2);
    ASSERT_EQ(bar.tool.Create(), 1);
    ASSERT_TRUE(bar.tool.ShowGroup("Pan"));
    EXPECT_TRUE(bar.tool.FindButton(300)->IsLive());

    // Removing every button forgets the groups too.
    bar.tool.RemoveAllButtons();
    EXPECT_EQ(bar.tool.ButtonCount(), 0);
    EXPECT_EQ(groups.GetCount(), 0);
    EXPECT_EQ(groups.Find("Pan"), -1);
    EXPECT_FALSE(bar.tool.ShowGroup("Pan"));
    // Texts given for a definition are the group's own copies.
    std::string tip = "Temporaneo";
    ASSERT_TRUE(groups.Define("T", "PanBtmp", 1, 0, 0, tip.c_str(), 0, 0));
    tip.assign(tip.size(), 'x');
    ASSERT_TRUE(groups.Show("t", &bar.tool));
    EXPECT_STREQ(bar.tool.FindButton(1)->GetTip().c_str(), "Temporaneo");
    groups.Clear();
    EXPECT_EQ(groups.GetShown(), -1);
    EXPECT_FALSE(groups.Hide(&bar.tool));
}

TEST_F(ToolWinTest, ThePlateGraphWindowsBarsCarryTheirBitmaps)
{
    MessageCapture capture;
    GraficiCelleWin w;
    w.SetSize(800, 600);
    ASSERT_EQ(w.Create(), 1);
    EXPECT_TRUE(capture.messages().empty());  // every bitmap of the two bars is carried
    EXPECT_EQ(w.HorizontalBar().ButtonCount(), int(GraficiCelleWin::HorizontalButtons().size()));
    EXPECT_EQ(w.VerticalBar().ButtonCount(), int(GraficiCelleWin::VerticalButtons().size()));
    CButton* b = w.FindButton(360);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(kvr::getParent(b->GetHWND()), w.VerticalBar().GetHWND());
    EXPECT_EQ(b->GetX(), 4);
    EXPECT_EQ(b->GetY(), 40);
    EXPECT_STREQ(b->GetTip().c_str(), "Incrementa Zoom");
    EXPECT_EQ(w.FindButton(101)->GetMode(), 1);
    EXPECT_EQ(w.FindButton(360)->GetMode(), 0);
}
