#include "windows/progress.h"

#include "windows/question.h"
#include "windows/winwidget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <atomic>
#include <cstdio>

// ---- ProgressBarData ----

ProgressBarData::ProgressBarData()
{
    SetColors(bkColor, barColor, rangeColor);
}

ProgressBarData::~ProgressBarData()
{
    kvr::deleteBrush(bkBrush);
    kvr::deleteBrush(barBrush);
    kvr::deleteBrush(rangeBrush);
}

void ProgressBarData::SetColors(COLORREF background, COLORREF bar, COLORREF range)
{
    kvr::deleteBrush(bkBrush);
    kvr::deleteBrush(barBrush);
    kvr::deleteBrush(rangeBrush);
    bkColor = background;
    barColor = bar;
    rangeColor = range;
    bkBrush = kvr::createSolidBrush(bkColor);
    barBrush = kvr::createSolidBrush(barColor);
    rangeBrush = kvr::createSolidBrush(rangeColor);
}

// ---- CProgressBar ----

CProgressBar::CProgressBar() : data_(new ProgressBarData)
{
    width_ = 100;
    height_ = 10;
}

CProgressBar::~CProgressBar()
{
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
    delete data_;
}

void CProgressBar::SetColors(COLORREF background, COLORREF bar, COLORREF range)
{
    data_->SetColors(background, bar, range);
}

void CProgressBar::SetBkColor(COLORREF c)
{
    data_->SetColors(c, data_->barColor, data_->rangeColor);
}

void CProgressBar::SetBarColor(COLORREF c)
{
    data_->SetColors(data_->bkColor, c, data_->rangeColor);
}

void CProgressBar::SetRangeColor(COLORREF c)
{
    data_->SetColors(data_->bkColor, data_->barColor, c);
}

void CProgressBar::Draw(CDc& dc, const ProgressBarData& d, int W, int H)
{
    if (d.maximum <= 0)
        return;
    const double m = d.maximum;
    dc.FillRect(RECT{0, 0, W + 1, H + 1}, d.bkColor);
    if (d.position != 0) {
        if (d.horizontal)
            dc.FillRect(RECT{0, 0, static_cast<int>(d.position * static_cast<double>(W) / m) + 1, H + 1}, d.barColor);
        else
            dc.FillRect(RECT{0, H - static_cast<int>(d.position * static_cast<double>(H) / m), W + 1, H + 1}, d.barColor);
    }
    if (d.rangeStart < d.rangeEnd) {
        if (d.horizontal) {
            const int left = static_cast<int>(static_cast<double>(static_cast<int>(d.rangeStart * static_cast<double>(W))) / m);
            const int right = static_cast<int>(d.rangeEnd * static_cast<double>(W) / m) + 1;
            dc.FillRect(RECT{left, 1, right, H - 1}, d.rangeColor);
        } else {
            const int top = H - static_cast<int>(d.rangeEnd * static_cast<double>(H) / m);
            const int bottom = H - static_cast<int>(d.rangeStart * static_cast<double>(H) / m);
            dc.FillRect(RECT{1, top, W, bottom}, d.rangeColor);
        }
    }
}

int CProgressBar::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_PAINT) {
        CDc dc;
        if (dc.BeginPaint(hwnd_)) {
            Draw(dc, *data_, width_, height_);
            dc.EndPaint(hwnd_);
        }
    }
    return 0;
}

void CProgressBar::SetPos(int position, int maximum, int rangeStart, int rangeEnd)
{
    kvr::WinWidget* w = kvr::WinWidget::from(hwnd_);
    if (!w || destroyed_)
        return;
    data_->position = position;
    data_->maximum = maximum;
    data_->rangeStart = rangeStart;
    data_->rangeEnd = rangeEnd;
    w->repaint();
}

namespace {

// During SetPosInteractive every waiting message is looked at: those for the bar and its
// children, for windows outside the parent's family, and every paint go their way; of the
// messages for the parent and its children (input, posted messages, timer ticks) a left
// press asks whether to interrupt and the others are dropped.
class InterruptFilter : public QObject {
public:
    InterruptFilter(HWND bar, HWND parent) : bar_(bar), parent_(parent) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Once interrupted the call is over: what is still waiting goes its normal way.
        if (interrupted || !parent_)
            return false;
        // The toolkit hands input first to the top-level window the system gave it, then to
        // the widget of the library it is for; only the second is a message of a window.
        if (o->isWindowType())
            return false;
        // Null for what is no message (paints among them) and for a widget that is no
        // window of the library.
        kvr::WinWidget* win = kvr::queuedMessageWindow(o, e);
        if (!win)
            return false;
        const HWND h = win->handle();
        if (h == bar_ || kvr::isChild(bar_, h))
            return false;
        if (h != parent_ && !kvr::isChild(parent_, h))
            return false;
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            if (kvr::askQuestion(parent_, "Si desidera interrompere il processo in corso ?", "PROCESSO IN CORSO",
                                 MB_ICONQUESTION | MB_YESNO) == IDYES)
                interrupted = true;
        }
        return true;
    }
    bool interrupted = false;

private:
    HWND bar_;
    HWND parent_;
};

} // namespace

int CProgressBar::SetPosInteractive(int position, int maximum, int rangeStart, int rangeEnd)
{
    if (!kvr::WinWidget::from(hwnd_) || destroyed_)
        return 1;
    InterruptFilter filter(hwnd_, kvr::getParent(hwnd_));
    qApp->installEventFilter(&filter);
    kvr::processPending();
    qApp->removeEventFilter(&filter);
    if (filter.interrupted)
        return 0;
    SetPos(position, maximum, rangeStart, rangeEnd);
    return 1;
}

// ---- ProgressBarDlgkvr ----

namespace {

uint32_t defaultTick()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return static_cast<uint32_t>(timer.elapsed());
}

std::atomic<ProgressBarDlgkvr::TickSource> tickSource{&defaultTick};

// The clock shared by every progress dialog of the library.
struct ProgressTiming {
    uint32_t start = 0;
};

ProgressTiming& timing()
{
    static ProgressTiming t;
    return t;
}

CString minutesSeconds(uint32_t ms)
{
    const uint32_t s = ms / 1000;
    return CString("%02u:%02u ", s / 60, s % 60);
}

} // namespace

ProgressBarDlgkvr::TickSource ProgressBarDlgkvr::SetTickSource(TickSource source)
{
    return tickSource.exchange(source ? source : &defaultTick);
}

ProgressBarDlgkvr::ProgressBarDlgkvr()
{
    resourceName_ = "ProgressBarDialogkvr";
}

ProgressBarDlgkvr::~ProgressBarDlgkvr()
{
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
}

int ProgressBarDlgkvr::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CDialog::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_INITDIALOG) {
        interrupted_ = 0;
        bar.SetPosSize(2, 2, 430, 14);
        bar.SetStyle(WS_CHILD | WS_VISIBLE);
        bar.SetExStyle(WS_EX_STATICEDGE);
        bar.SetParent(this);
        bar.Create();
    } else if (msg == WM_COMMAND && wParam == static_cast<uintptr_t>(IDCANCEL)) {
        interrupted_ = 1;
        End(0);
    } else if (msg == WM_COMMAND && wParam == 45) {
        End(1);
    }
    return 0;
}

bool ProgressBarDlgkvr::Open(const char* title, CWin* owner)
{
    CreateModeless(owner);
    kvr::setWindowText(hwnd_, title);
    restart_ = 1;
    return true;
}

bool ProgressBarDlgkvr::SetTitle(const char* title)
{
    kvr::setWindowText(hwnd_, title);
    restart_ = 1;
    return true;
}

bool ProgressBarDlgkvr::SetProgress(int done, int total)
{
    ProgressTiming& t = timing();
    const uint32_t now = tickSource.load()();
    if (done == 0 || restart_) {
        t.start = now;
        restart_ = 0;
    } else {
        const uint32_t elapsed = now - t.start;
        SetItemText(minutesSeconds(elapsed), 101);
        const double estimate = static_cast<double>(total) / done * elapsed;
        // An estimate out of the millisecond range (a total or done below 0, a done far
        // below the total) would be converted with an undefined result: it shows 00:00.
        const uint32_t total_ms = estimate > 0 && estimate < 4.0e9 ? static_cast<uint32_t>(estimate) : 0;
        SetItemText(minutesSeconds(total_ms), 102);
        // An estimate below the elapsed time (done beyond total) would wrap the unsigned
        // remaining time to some 71 582 minutes: nothing remains instead.
        SetItemText(minutesSeconds(total_ms >= elapsed ? total_ms - elapsed : 0), 103);
    }
    bar.SetPos(done, total, -1, -1);
    kvr::processPending();
    return interrupted_ == 0;
}

void ProgressBarDlgkvr::Close()
{
    End(0);
}
