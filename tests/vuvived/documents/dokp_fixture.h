#pragma once
// A drawing surface with a fixed metric for the document engine's tests: every visible
// character is half the font height wide, a line is the font height plus a fifth high, so
// layouts do not depend on the fonts of the machine. It records what is drawn.

#include "documents/dokpkvr.h"

// Under ThreadSanitizer windows are not painted and no child process is started: Qt paints
// and starts processes with its own pooled threads, which the sanitizer cannot follow into
// the uninstrumented Qt libraries.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define DOKP_NO_PAINTING_OR_CHILDREN 1
#endif
#endif

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

// While one lives in a build under ThreadSanitizer, no widget is painted: an application
// filter drops every paint event, so Qt never reaches its painting threads.
class NoPaintingUnderTsan {
#ifdef DOKP_NO_PAINTING_OR_CHILDREN
    class Filter : public QObject {
    protected:
        bool eventFilter(QObject*, QEvent* e) override { return e->type() == QEvent::Paint; }
    } filter_;

public:
    NoPaintingUnderTsan() { QCoreApplication::instance()->installEventFilter(&filter_); }
    ~NoPaintingUnderTsan() { QCoreApplication::instance()->removeEventFilter(&filter_); }
#endif
};

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

struct DrawnText {
    int x, y;
    std::string text;
    DokpFont font;
};

struct DrawnLine {
    int x1, y1, x2, y2, pen;
    uint32_t colour;
};

class FixedMetricCanvas : public DokpCanvas {
public:
    bool TextExtent(const char* text, int n, int& width, int& height) override
    {
        const int h = std::abs(font_.height);
        int visible = 0;
        for (int i = 0; i < n; ++i)
            visible += static_cast<unsigned char>(text[i]) >= 32;
        width = visible * h / 2;
        height = h + h / 5;
        return true;
    }
    void TextOut(int x, int y, const char* text, int n) override { texts.push_back({x, y, std::string(text, n), font_}); }
    void Line(int x1, int y1, int x2, int y2, int pen, uint32_t colour) override
    {
        lines.push_back({x1, y1, x2, y2, pen, colour});
    }
    void Circle(int, int, int, uint32_t, int) override { ++circles; }
    void FilledCircle(int, int, int, uint32_t) override { ++circles; }
    void FillRect(int, int, int, int, uint32_t) override { ++fills; }
    void SetPixel(int, int, uint32_t) override { ++pixels; }
    void Polyline(const std::vector<int>&, int, uint32_t) override { ++polylines; }
    void StretchImage(int, int, int, int, const NewCBitmapkvr&) override { ++images; }

    std::vector<DrawnText> texts;
    std::vector<DrawnLine> lines;
    int circles = 0, fills = 0, pixels = 0, polylines = 0, images = 0;
};

// A document that measures with the fixed metric.
inline std::unique_ptr<Dokpkvr> fixedDocument()
{
    auto d = std::make_unique<Dokpkvr>();
    d->SetMeasureDc(std::make_unique<FixedMetricCanvas>());
    d->m_bShowProgress = 0;
    return d;
}

inline std::vector<unsigned char> bytesOf(const CBufferkvr& b)
{
    const auto* p = reinterpret_cast<const unsigned char*>(b.GetData());
    return std::vector<unsigned char>(p, p + b.GetLength());
}
