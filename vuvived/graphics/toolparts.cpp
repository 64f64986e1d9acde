#include "graphics/toolparts.h"

namespace kvrtools {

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
