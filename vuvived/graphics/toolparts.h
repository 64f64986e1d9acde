#pragma once
// The tool tip of the tool bars' buttons apart from any window: the ticks of its timer.

namespace kvrtools {

// The tool tip of a button: ticks of a 50 ms timer while the mouse rests.
class ToolTipTicker {
public:
    static constexpr int TimerId = 1965;
    static constexpr int PeriodMs = 50;
    // Mouse move at (x, y): starts the timer (true) unless it is running.
    bool Start(int x, int y);
    // One tick with the cursor at (x, y) in a button of w x h (outside = ended). Returns
    // true when the tool tip is to be shown now.
    bool Tick(int x, int y, int w, int h);
    void Hide();
    bool Running() const { return running_; }
    bool Shown() const { return shown_; }

private:
    bool running_ = false;
    bool shown_ = false;
    int count_ = 0;
    int x_ = 0, y_ = 0;
};

} // namespace kvrtools
