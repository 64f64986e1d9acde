#include "windows/smallwin.h"

#include "windows/cdc.h"
#include "windows/winwidget.h"

#include <QFontMetrics>
#include <algorithm>
#include <cctype>
#include <cstdlib>

// ---- CMovableWin ----

CMovableWin::CMovableWin()
{
    width_ = 500;
    height_ = 300;
    style_ = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_THICKFRAME;
    SetBkColor(KVR::GetIndexColor(7));
    title_ = "";
}

int CMovableWin::Create()
{
    const int created = CWin::Create();
    if (created)
        Invalidate();
    return created;
}

int CMovableWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (!moveEnabled_)
        return 0;
    const POINT cursor = kvr::clientToScreen(hwnd_, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    switch (msg) {
    case WM_LBUTTONDOWN: {
        dragging_ = true;
        const RECT r = kvr::getWindowRect(hwnd_);
        POINT corner{r.left, r.top};
        if (parent_ && parent_->GetHWND())
            corner = kvr::screenToClient(parent_->GetHWND(), corner);
        dragOffsetX_ = corner.x - cursor.x;
        dragOffsetY_ = corner.y - cursor.y;
        // Held until the release, so a fast drag that leaves the window keeps moving it.
        kvr::setCapture(hwnd_);
        break;
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            dragPoint_ = POINT{dragOffsetX_ + cursor.x, dragOffsetY_ + cursor.y};
            x_ = dragPoint_.x;
            y_ = dragPoint_.y;
            kvr::setWindowPos(hwnd_, x_, y_, 0, 0, kvr::SWP_NOSIZE | kvr::SWP_NOZORDER);
        }
        break;
    case WM_LBUTTONUP:
        if (dragging_) {
            kvr::releaseCapture();
            dragging_ = false;
        }
        break;
    default:
        break;
    }
    return 0;
}

// ---- the pop-up text layout ----

namespace kvr {

LittleLayout layoutLittleText(const std::string& text, int popupWidth, const TextMeasure& measure)
{
    LittleLayout out;
    constexpr int left = 4;
    constexpr size_t maxStops = 250;
    std::vector<int> stops;
    size_t i = 0;
    if (!text.empty() && text[0] == '\t') {
        // The header runs over TABs and digits; each TAB followed by digits is a stop.
        while (i < text.size() && text[i] == '\t') {
            ++i;
            if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
                continue;
            long v = 0;
            while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
                v = std::min(v * 10 + (text[i] - '0'), 1000000L);
                ++i;
            }
            if (stops.size() < maxStops)
                stops.push_back(static_cast<int>(v));
        }
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            ++i;
        if (i < text.size() && text[i] == '\r')
            ++i;  // the layout starts at the line end of the header line
    }
    int w = 0, h = 0;
    measure("IO", w, h);
    int lineHeight = h;
    int x = left, y = 1;
    size_t nextStop = 0;
    std::string segment;
    std::string line;  // the whole current line, to recognise commands
    auto drawSegment = [&] {
        int sw = 0, sh = 0;
        measure(segment, sw, sh);
        if (sh > 0)
            lineHeight = sh;
        if (!segment.empty())
            out.ops.push_back({LittleTextOp::Text, x, y, 0, 0, segment});
        // Every segment drawn counts for the width, also one ended by a TAB: a segment wider
        // than its column would otherwise be cut off by the popup's right edge.
        out.width = std::max(out.width, x + sw);
        return sw;
    };
    auto endLine = [&] {
        x = left;
        nextStop = 0;
        segment.clear();
        line.clear();
    };
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r')
            continue;
        if (c == '\n') {
            if (!line.empty() && line[0] == '&') {
                // A command line: drawn as a rule, or nothing; it takes no height.
                if (line.size() > 1 && (line[1] == 'V' || line[1] == 'v')) {
                    const size_t c1 = line.find(',', 2);
                    const size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
                    if (c1 != std::string::npos && c2 != std::string::npos) {
                        const int vx = std::atoi(line.c_str() + 2);
                        const double f1 = std::strtod(line.c_str() + c1 + 1, nullptr);
                        const double f2 = std::strtod(line.c_str() + c2 + 1, nullptr);
                        out.ops.push_back({LittleTextOp::VLine, vx, y + static_cast<int>(f1 * lineHeight), vx,
                                           y + static_cast<int>(f2 * lineHeight), {}});
                    }
                }
            } else {
                drawSegment();
                y += lineHeight;
                out.height += lineHeight;
            }
            endLine();
            continue;
        }
        if (c == '\b' || c == 'k') {
            drawSegment();
            y += lineHeight;
            out.height += lineHeight;
            const int sepY = y + lineHeight / 2;
            out.ops.push_back({LittleTextOp::HLine, 2, sepY, popupWidth - 4, sepY, {}});
            if (c == '\b') {
                y += lineHeight;
                out.height += lineHeight;
            }
            endLine();
            continue;
        }
        line += c;
        if (c == '\t') {
            const int sw = drawSegment();
            segment.clear();
            x = nextStop < stops.size() ? stops[nextStop++] : x + sw;
            continue;
        }
        segment += c;
    }
    // The rest of the text after the last line end is drawn as it is: only a line ended by
    // LF is a command.
    drawSegment();
    out.height += lineHeight;
    return out;
}

} // namespace kvr

// ---- CLittleWin ----

namespace {

bool littleClassTried = false;

QFont littleFont()
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(14);
    return f;
}

} // namespace

CLittleWin::CLittleWin()
{
    className_ = "Kvr32LittleToolWin";
    SetBkColor(RGB(255, 255, 225));
    style_ = WS_CHILD | WS_CLIPSIBLINGS | WS_BORDER;
    exStyle_ = WS_EX_TOOLWINDOW;
    parent_ = &kvr::kernel().Desktop();
    width_ = 100;
    height_ = 16;
    text_ = "  ";
    if (!littleClassTried) {
        littleClassTried = true;
        if (!kvr::kernel().RegisterNewClass(nullptr, nullptr, "Kvr32LittleToolWin", nullptr, CS_SAVEBITS, nullptr,
                                            nullptr)) {
            // A class the kernel already holds (registered before a restart of the library)
            // is no failure: the box would report a fault that is not there.
            KVR::ClassInfo info;
            if (!kvr::kernel().GetClassInfo(nullptr, "Kvr32LittleToolWin", info))
                CObj::ShowError(CString("IMPOSSIBILE REGISTRARE CLASSE"), CString("CLittleWin::CLittleWin()"));
        }
    }
}

CLittleWin::~CLittleWin()
{
    if (!destroyed_ && kvr::WinWidget::from(hwnd_))
        kvr::destroyWindow(hwnd_);
}

int CLittleWin::Create()
{
    if (!instance_)
        instance_ = kvr::kernel().GetInstance();
    if (!instance_) {
        CObj::ShowError(CString("CHIAMARE kvr.StartDefaultKernel() prima di creare oggetti CWin!"));
        return 0;
    }
    if (!kvr::guiThread("CLittleWin::Create()"))
        return 0;
    // No box for the pop-up when its window cannot be created. Created top-most, as every
    // showing makes it: the toolkit hides a window whose stay-on-top flag changes, and the
    // pop-up's first showing would otherwise hide it and show it again (a flash).
    return CreateFromFields(parent_ ? parent_->GetHWND() : nullptr, WS_EX_TOPMOST) ? 1 : 0;
}

kvr::LittleLayout CLittleWin::Layout(const std::string& text, int popupWidth)
{
    const QFontMetrics metrics(littleFont());
    return kvr::layoutLittleText(text, popupWidth, [&](const std::string& s, int& w, int& h) {
        w = metrics.horizontalAdvance(kvr::toQt(s.c_str()));
        h = metrics.height();
    });
}

void CLittleWin::Measure()
{
    const kvr::LittleLayout layout = Layout(text_.c_str(), popupWidth_);
    popupWidth_ = layout.width + 10;
    popupHeight_ = layout.height + 4;
}

int CLittleWin::SetText(const char* text)
{
    if (destroyed_) {
        x_ = offsetX_;
        y_ = offsetY_;
        if (!Create())
            return 0;
    }
    text_ = text;
    Measure();
    width_ = popupWidth_;
    height_ = popupHeight_;
    kvr::setWindowPos(hwnd_, 0, 0, popupWidth_, popupHeight_, kvr::SWP_NOMOVE | kvr::SWP_NOZORDER);
    return 0;
}

POINT CLittleWin::Place(int x, int y, int w, int h, int R, int B, int offsetX, int offsetY)
{
    x = R < x + w + 10 ? x - offsetX - w : x + offsetX;
    y = B < y + h ? y - offsetY - h : y + offsetY;
    return POINT{x, y};
}

void CLittleWin::MoveTo(int x, int y)
{
    if (!kvr::isWindow(hwnd_))
        return;
    const RECT desk = kvr::desktopRect();
    const POINT p = Place(x, y, popupWidth_, popupHeight_, desk.right, desk.bottom, offsetX_, offsetY_);
    const bool wasShown = shown_;
    x_ = p.x;
    y_ = p.y;
    kvr::setWindowPos(hwnd_, p.x, p.y, 0, 0, kvr::SWP_NOSIZE | kvr::SWP_BOTTOM | kvr::SWP_SHOWWINDOW);
    kvr::setWindowPos(hwnd_, 0, 0, 0, 0, kvr::SWP_NOSIZE | kvr::SWP_NOMOVE | kvr::SWP_TOPMOST);
    shown_ = true;
    if (wasShown)
        if (kvr::WinWidget* w = kvr::WinWidget::from(hwnd_))
            w->repaint();  // the text at once, not at the next pass of the loop
}

void CLittleWin::ShowAt(const char* text, int x, int y)
{
    SetText(text);
    MoveTo(x, y);
}

void CLittleWin::ShowTextAt(const char* text, int x, int y)
{
    SetText(text);
    MoveTo(x, y);
}

void CLittleWin::Hide()
{
    if (shown_ && kvr::isWindow(hwnd_))
        kvr::showWindow(hwnd_, false);
    shown_ = false;
}

int CLittleWin::WndProc(unsigned msg, uintptr_t wParam, intptr_t lParam)
{
    if (CWin::WndProc(msg, wParam, lParam))
        return 1;
    if (msg == WM_PAINT) {
        CDc dc;
        if (dc.BeginPaint(hwnd_)) {
            if (QPainter* p = dc.GetPainter()) {
                p->save();
                p->setFont(littleFont());
                const QFontMetrics metrics(littleFont());
                for (const kvr::LittleTextOp& op : Layout(text_.c_str(), popupWidth_).ops) {
                    if (op.kind == kvr::LittleTextOp::Text) {
                        const QString s = kvr::toQt(op.text.c_str());
                        p->fillRect(QRect(op.x, op.y, metrics.horizontalAdvance(s), metrics.height()),
                                    kvr::toQColor(bkColor_));
                        p->setPen(Qt::black);
                        p->drawText(QPoint(op.x, op.y + metrics.ascent()), s);
                    } else {
                        p->setPen(Qt::black);
                        p->drawLine(op.x, op.y, op.x2, op.y2);
                    }
                }
                p->restore();
            }
            dc.EndPaint(hwnd_);
        }
    }
    return 0;
}
