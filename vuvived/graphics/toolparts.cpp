/*
 * Counts timer ticks to decide when a button's tool tip appears: Start arms the count, Tick
 * returns true once when the cursor has rested long enough, and Hide or a tick outside the button
 * resets everything.
 */
#include "graphics/toolparts.h"

namespace kvrtools {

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
        // Ten resting ticks give false and the eleventh true: about 550 ms with PeriodMs at 50.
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
