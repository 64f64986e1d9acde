#include "graphics/toolwin.h"

#include "graphics/toolimages.h"
#include "windows/cdc.h"
#include "windows/kernel.h"
#include "windows/winwidget.h"

#include <QCursor>
#include <QTimer>

#include <string>
#include <strings.h>

namespace {

int lowSigned(intptr_t l) { return static_cast<int16_t>(l & 0xFFFF); }
int highSigned(intptr_t l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

} // namespace

CToolWin::CToolWin() : popup_(std::make_unique<CLittleWin>())
{
    SetStyle(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS);
    SetTitle("Ti piace?");
    CWin::SetBkColor(KVR::GetIndexColor(7));
    SetSize(200, 50);
}

CToolWin::~CToolWin()
{
    if (timer_)
        timer_->stop();
    popup_->Hide();
    RemoveAllButtons();
}

CToolWin::Btn* CToolWin::Find(int command)
{
    for (Btn& b : buttons_)
        if (b.command == command)
            return &b;
    return nullptr;
}

int CToolWin::AddButton(const char* bitmapName, int command, int x, int y, const char* tip, int mode, int group)
{
    if (Find(command))
        return 0;
    Btn b{command, x, y, buttonSize_, buttonSize_, tip ? tip : "", nullptr, nullptr};
    HBITMAP source = kvr::loadBitmap(bitmapName);
    if (source) {
        b.raised = kvrtools::MakeRaisedImage(source);
        b.pressed = kvrtools::MakePressedImage(source, GetBkColor());
        int w = 0, h = 0;
        if (kvr::bitmapSize(b.raised, w, h)) {
            b.w = w;
            b.h = h;
        }
        kvr::deleteBitmap(source);
    } else {
        const std::string label = std::to_string(command);
        b.raised = kvr::placeholderBitmap(b.w, b.h, label.c_str(), false);
        b.pressed = kvr::placeholderBitmap(b.w, b.h, label.c_str(), true);
    }
    buttons_.push_back(b);
    logic_.Add(command, mode == 1, group);
    Invalidate();
    return int(buttons_.size());
}

bool CToolWin::RemoveButton(int command)
{
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i].command != command)
            continue;
        kvr::deleteBitmap(buttons_[i].raised);
        kvr::deleteBitmap(buttons_[i].pressed);
        if (hovered_ == command)
            hovered_ = 0;
        buttons_.erase(buttons_.begin() + long(i));
        kvrtools::ToolButtons rest;
        for (const auto& lb : logic_.Buttons())
            if (lb.command != command) {
                rest.Add(lb.command, lb.toggle, lb.group);
                rest.Find(lb.command)->pressed = lb.pressed;
            }
        logic_ = rest;
        Invalidate();
        return true;
    }
    return false;
}

int CToolWin::FindGroup(const char* groupName) const
{
    if (!groupName)
        return -1;
    for (size_t i = 0; i < groups_.size(); ++i)
        if (strcasecmp(groups_[i].name.c_str(), groupName) == 0)
            return int(i);
    return -1;
}

bool CToolWin::DefineGroupButton(const char* groupName, const char* bitmapName, int command, int x, int y,
                                 const char* tip, int mode, int group)
{
    if (!groupName)
        return false;
    int g = FindGroup(groupName);
    if (g < 0) {
        groups_.push_back({groupName, {}});
        g = int(groups_.size()) - 1;
    }
    groups_[size_t(g)].defs.push_back({bitmapName ? bitmapName : "", command, x, y, tip ? tip : "", mode, group});
    return true;
}

bool CToolWin::HideGroup()
{
    if (shownGroup_ < 0)
        return false;
    for (const GroupDef& d : groups_[size_t(shownGroup_)].defs)
        RemoveButton(d.command);
    shownGroup_ = -1;
    return true;
}

bool CToolWin::ShowGroup(const char* groupName)
{
    const int g = FindGroup(groupName);
    if (g < 0)
        return false;
    if (g == shownGroup_)
        return true;
    HideGroup();
    for (const GroupDef& d : groups_[size_t(g)].defs)
        AddButton(d.bitmap.c_str(), d.command, d.x, d.y, d.tip.c_str(), d.mode, d.group);
    shownGroup_ = g;
    return true;
}

void CToolWin::RemoveAllButtons()
{
    groups_.clear();
    shownGroup_ = -1;
    for (Btn& b : buttons_) {
        kvr::deleteBitmap(b.raised);
        kvr::deleteBitmap(b.pressed);
    }
    buttons_.clear();
    logic_ = kvrtools::ToolButtons();
}

std::string CToolWin::ButtonTip(int command) const
{
    for (const Btn& b : buttons_)
        if (b.command == command)
            return b.tip;
    return {};
}

int CToolWin::ButtonAt(int x, int y) const
{
    for (const Btn& b : buttons_)
        if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
            return b.command;
    return 0;
}

bool CToolWin::ButtonRect(int command, RECT& r) const
{
    for (const Btn& b : buttons_)
        if (b.command == command) {
            r = RECT{b.x, b.y, b.x + b.w, b.y + b.h};
            return true;
        }
    return false;
}

void CToolWin::Send(unsigned msg, int command)
{
    CObj* target = listener_ ? listener_ : static_cast<CObj*>(parent_);
    if (target)
        target->WndProc(msg, uintptr_t(command), reinterpret_cast<intptr_t>(this));
}

bool CToolWin::SetHoverImage(int command, HBITMAP hover)
{
    Btn* b = Find(command);
    if (!b)
        return false;
    b->hover = hover;
    if (hovered_ == command && !hover)
        hovered_ = 0;
    Invalidate();
    return true;
}

void CToolWin::HideTip()
{
    if (hovered_) {
        hovered_ = 0;
        Invalidate();  // the normal image again
    }
    tip_.Hide();
    popup_->Hide();
    if (timer_)
        timer_->stop();
    tipButton_ = 0;
}

void CToolWin::ToolTipTick()
{
    const Btn* b = Find(tipButton_);
    if (!b || !IsLive()) {
        HideTip();
        return;
    }
    const POINT p = kvr::screenToClient(hwnd_, POINT{QCursor::pos().x(), QCursor::pos().y()});
    if (tip_.Tick(p.x - b->x, p.y - b->y, b->w, b->h)) {
        popup_->ShowAt(b->tip.c_str(), QCursor::pos().x(), QCursor::pos().y());
    } else if (!tip_.Running()) {
        HideTip();
    }
}

void CToolWin::PaintButtons()
{
    CDc dc;
    if (!dc.BeginPaint(hwnd_))
        return;
    for (Btn& b : buttons_) {
        const auto* state = logic_.Find(b.command);
        const bool down = state && state->pressed;
        HBITMAP img = down ? b.pressed : b.raised;
        if (!down && b.hover && b.command == hovered_)
            img = b.hover;
        if (img)
            dc.DrawBitmapAt(img, b.x, b.y);
    }
    dc.EndPaint(hwnd_);
}

int CToolWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_RBUTTONDOWN) {
        const int x = lowSigned(lParam), y = highSigned(lParam);
        const int hit = msg == WM_LBUTTONUP && captured_ ? captured_ : ButtonAt(x, y);
        if (hit) {
            HideTip();
            int sent = 0;
            if (msg == WM_LBUTTONDOWN) {
                sent = logic_.LButtonDown(hit);
                const auto* b = logic_.Find(hit);
                captured_ = b && !b->toggle ? hit : 0;  // a push button reports on release
            } else if (msg == WM_LBUTTONUP) {
                sent = logic_.LButtonUp(hit);
                captured_ = 0;
            } else {
                Send(KVR_MSG_TOOL_RBUTTON, logic_.RButtonDown(hit));
            }
            Invalidate();
            if (sent)
                Send(WM_COMMAND, sent);
            return 1;
        }
    }
    if (CMovableWin::WndProc(msg, wParam, lParam))
        return 1;
    switch (msg) {
    case WM_CREATE:
        // Mouse moves without a button pressed start the tool tips.
        if (auto* w = kvr::WinWidget::from(hwnd_))
            w->setMouseTracking(true);
        return 0;
    case WM_PAINT:
        PaintButtons();
        return 0;
    case WM_MOUSEMOVE: {
        const int hit = ButtonAt(lowSigned(lParam), highSigned(lParam));
        const Btn* b = Find(hit);
        if (!b || b->tip.empty() || hit == tipButton_)
            return 0;
        HideTip();
        tipButton_ = hit;
        const auto* state = logic_.Find(hit);
        if (b->hover && !(state && state->pressed)) {
            hovered_ = hit;
            Invalidate();
        }
        tip_.Start(lowSigned(lParam) - b->x, highSigned(lParam) - b->y);
        if (!timer_) {
            timer_ = std::make_unique<QTimer>();
            timer_->setInterval(kvrtools::ToolTipTicker::PeriodMs);
            QObject::connect(timer_.get(), &QTimer::timeout, [this] { ToolTipTick(); });
        }
        timer_->start();
        return 0;
    }
    case WM_DESTROY:
        HideTip();
        return 0;
    default:
        return 0;
    }
}
