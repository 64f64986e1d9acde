#pragma once
// The logic of the tool bars' buttons apart from any window: toggle and radio groups,
// push buttons that report on release, and the tool-tip tick counter.

#include <string>
#include <vector>

namespace kvrtools {

// Buttons of a tool bar: toggle buttons may form radio groups (group < 0: alone).
class ToolButtons {
public:
    struct Button {
        int command;
        bool toggle;
        int group;
        bool pressed = false;
    };
    // Group 0 from the caller means a group of its own (the negated command).
    void Add(int command, bool toggle, int group);
    Button* Find(int command);
    // Left button down / up on a button. Each returns the command to send, or 0.
    int LButtonDown(int command);
    int LButtonUp(int command);
    // A right button down: the command to send as 2989.
    int RButtonDown(int command) { return Find(command) ? command : 0; }
    const std::vector<Button>& Buttons() const { return buttons_; }

private:
    int Click(Button& b);
    std::vector<Button> buttons_;
};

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
