#pragma once
// Progress windows: CProgressBar, a flat bar drawn by the library (background, a bar that
// grows with the position, an optional highlighted range), and ProgressBarDlgkvr, the
// modeless dialog with the bar, the elapsed, estimated total and remaining times and an
// "Interrompi" button. A long operation calls SetProgress in its loop and stops when it
// returns false.

#include "windows/cdc.h"
#include "windows/cdialog.h"
#include "windows/cwin.h"

#include <cstdint>

class ProgressBarData {
public:
    ProgressBarData();
    virtual ~ProgressBarData();
    void SetColors(COLORREF background, COLORREF bar, COLORREF range);

    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF barColor = RGB(0, 0, 255);
    COLORREF rangeColor = RGB(0, 255, 0);
    int position = 0;
    int maximum = 100;
    int rangeStart = -1;
    int rangeEnd = -1;
    unsigned char horizontal = 1;
    HBRUSH bkBrush = nullptr;
    HBRUSH barBrush = nullptr;
    HBRUSH rangeBrush = nullptr;
};

class CProgressBar : public CWin {
public:
    CProgressBar();
    ~CProgressBar() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    void SetColors(COLORREF background, COLORREF bar, COLORREF range);
    void SetBkColor(COLORREF c);
    void SetBarColor(COLORREF c);
    void SetRangeColor(COLORREF c);
    COLORREF GetBkColor() const { return data_->bkColor; }
    COLORREF GetBarColor() const { return data_->barColor; }
    COLORREF GetRangeColor() const { return data_->rangeColor; }
    void SetHorizontal() { data_->horizontal = 1; }
    void SetVertical() { data_->horizontal = 0; }
    bool IsHorizontal() const { return data_->horizontal != 0; }
    void SetPos(int position, int maximum, int rangeStart, int rangeEnd);
    // The same after the waiting messages; 0 when the user chose to interrupt.
    int SetPosInteractive(int position, int maximum, int rangeStart, int rangeEnd);
    const ProgressBarData& Data() const { return *data_; }

    // Draws the bar of W x H pixels (nothing when the maximum is 0 or less).
    static void Draw(CDc& dc, const ProgressBarData& data, int W, int H);

private:
    ProgressBarData* data_;
};

class ProgressBarDlgkvr : public CDialog {
public:
    ProgressBarDlgkvr();
    ~ProgressBarDlgkvr() override;
    int WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

    bool Open(const char* title, CWin* owner);
    bool SetTitle(const char* title);
    // Times, bar and message pump; false once the user pressed "Interrompi". done 0
    // restarts the clock.
    bool SetProgress(int done, int total);
    void Close();
    bool IsInterrupted() const { return interrupted_ != 0; }

    // The millisecond tick the times are measured with (tests install their own).
    using TickSource = uint32_t (*)();
    static TickSource SetTickSource(TickSource source);

    CProgressBar bar;

private:
    unsigned char interrupted_ = 0;
    unsigned char restart_ = 0;
};
