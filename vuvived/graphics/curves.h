#pragma once
// Drawables of a graph window: CGraphic (y samples at equal x steps) and CurvaCella (a
// polyline of recorded plate forces against time), and the eleven curves built from a
// recording. They draw through a CDc and answer hit tests and hover texts in world
// coordinates, so they are used and tested without a window.

#include "engine/pstrfrenikvr.h"
#include "framework/obj.h"
#include "graphics/graphmath.h"
#include "windows/winapi.h"

#include <memory>
#include <string>
#include <vector>

class CDc;
class CWin;

// One transform handed to the drawables: pixel = world * scale + origin (y reversed).
struct PlotTransform {
    int width = 1, height = 1;
    double sx = 10, sy = 10, ox = 200, oy = -100;
    int X(double x) const { return kvrgraph::TruncPixel(ox + sx * x); }
    int Y(double y) const { return kvrgraph::TruncPixel(-sy * y - oy); }
};

class CGraphic : public CObj {
public:
    CGraphic();
    ~CGraphic() override;

    virtual void Draw(CDc& dc, const kvrgraph::WorldRect& visible, const PlotTransform& t) const;
    virtual bool HitTest(const kvrgraph::WorldRect& r, const PlotTransform& t) const;
    virtual bool OnClick(const kvrgraph::WorldRect&, int, int) { return false; }
    virtual bool OnClickInWin(CWin*, const kvrgraph::WorldRect&, int, int) { return false; }
    virtual bool GetText(const kvrgraph::WorldRect&, int, int, std::string&, int) const { return false; }
    // ChooseRgbColor from the current colour; true.
    virtual bool EditColour(CWin* owner);

    void SetFunction(float xStep, float xMin, int capacity);
    void AddSample(float y);
    kvrgraph::WorldRect Box() const { return {xmin, ymin, xmax, ymax}; }

    std::string name = "Generic";
    int8_t penWidth = 1;
    std::vector<float> samples;
    float xmin = -1.0f, ymin = -1.0f, xmax = 1.0f, ymax = 1.0f;
    float xStep = 0.0f;
    COLORREF colour = 0x00FF00;
};

class CurvaCella : public CGraphic {
public:
    struct Point {
        double x = 1.0, y = 0.0;
    };

    // Quantity indexes of SetData: 0..3 weight, 4..7 brake force, 8 pedal 1, 11 total
    // weight, 12 total brake force, 13 |a[2] - a[3]|; others leave the points unassigned.
    void SetData(int id, const CellInfo* data, int count, int quantity, int zoneStart, int zoneEnd);
    void SetPoints(std::vector<Point> points);

    void Draw(CDc& dc, const kvrgraph::WorldRect& visible, const PlotTransform& t) const override;
    bool HitTest(const kvrgraph::WorldRect& r, const PlotTransform& t) const override;
    // "<title> t = %.3f millisec. V = %.1f Newton" of the point under r; also when hidden.
    bool GetText(const kvrgraph::WorldRect& r, int width, int height, std::string& out, int flag) const override;

    // The process-wide switch that marks the sample points (off at start).
    static void SetPointsShown(bool on);
    static bool PointsShown();

    int identifier = 0;
    std::string title;
    std::vector<Point> points;
    bool shown = true;
    bool zoneShown = false;
    int zoneStart = -1, zoneEnd = -1;
};

// The eleven curves of a recording, in list order (names, colours, widths and hidden
// flags fixed); filled when there are at least two samples. Returns 1 when filled.
int BuildPlateCurves(const CellInfo* data, int count, std::vector<std::unique_ptr<CurvaCella>>& out);
