#pragma once
// The drawing surface of the document engine: a device context in the metric mapping of
// 0.1 mm per logical unit with y growing upwards, text on the baseline (or the bottom of
// the character cell) and a transparent background. Page points reach it already mapped
// (x, -y); the surface only scales to its device.
//
// DokpPainterCanvas draws with QPainter on any paint device (an image for the screen, a
// printer or PDF writer for paper), so text stays text and lines stay vectors; with a
// null painter it only measures. Tests give the engine a surface of their own with a fixed
// metric, so that layouts do not depend on the machine's fonts.

#include "documents/dokpdefs.h"

#include <cstdint>
#include <memory>
#include <vector>

class NewCBitmapkvr;
class QPainter;
class QFont;
class QFontMetricsF;

// A logical font: the record the engine asks for; the surface maps it to an installed font.
struct DokpFont {
    int height = -33;  // negative: character height without internal leading
    int weight = 400;
    bool italic = false;
    bool underline = false;
    int face = 1;  // 1 Arial, 2 Times New Roman, 3 Symbol, 4 Courier New
    bool operator==(const DokpFont&) const = default;
};

class DokpCanvas {
public:
    enum Align { AlignBaseline = 0, AlignBottom = 1 };

    virtual ~DokpCanvas() = default;

    virtual void SelectFont(const DokpFont& font) { font_ = font; }
    const DokpFont& GetFont() const { return font_; }
    // Width and height of the characters in the selected font; false (0, 0) when the
    // surface cannot say.
    virtual bool TextExtent(const char* text, int n, int& width, int& height) = 0;
    // Draws the characters at a logical point, aligned as set, in the text colour.
    virtual void TextOut(int x, int y, const char* text, int n) = 0;
    virtual void SetTextColor(uint32_t colour) { textColour_ = colour; }
    virtual void SetTextAlign(Align align) { align_ = align; }
    Align GetTextAlign() const { return align_; }
    uint32_t GetTextColor() const { return textColour_; }

    virtual void Line(int x1, int y1, int x2, int y2, int penWidth, uint32_t colour) = 0;
    virtual void Circle(int x, int y, int radius, uint32_t colour, int penWidth) = 0;
    virtual void FilledCircle(int x, int y, int radius, uint32_t colour) = 0;
    // Fills the rectangle between two logical corners.
    virtual void FillRect(int x1, int y1, int x2, int y2, uint32_t colour) = 0;
    virtual void SetPixel(int x, int y, uint32_t colour) = 0;
    virtual void Polyline(const std::vector<int>& xy, int penWidth, uint32_t colour) = 0;
    // Stretches the whole bitmap to the rectangle from (x, y) with width and height in
    // logical units (a negative height goes downwards on the page).
    virtual void StretchImage(int x, int y, int width, int height, const NewCBitmapkvr& bitmap) = 0;
    // Fills the whole surface white (a new printed page).
    virtual void Clear() {}

protected:
    DokpFont font_;
    uint32_t textColour_ = 0;
    Align align_ = AlignBaseline;
};

namespace dokp {

// The installed families that stand for the document's four faces, in order of preference.
struct FaceEntry {
    int face;
    const char* name;         // the face the document asks for
    const char* families[3];  // installed families tried in turn
    bool fixedPitch;
};
const FaceEntry& faceEntry(int face);
// The Qt font for a logical font, its pixel size in logical units.
QFont qtFont(const DokpFont& font);
// The screen's resolution in dots per inch (96 without a screen).
double screenDpi();

} // namespace dokp

class DokpPainterCanvas : public DokpCanvas {
public:
    // painter may be null (measuring only); scale = device pixels per logical unit.
    DokpPainterCanvas(QPainter* painter, double scale);
    ~DokpPainterCanvas() override;

    bool TextExtent(const char* text, int n, int& width, int& height) override;
    void TextOut(int x, int y, const char* text, int n) override;
    void Line(int x1, int y1, int x2, int y2, int penWidth, uint32_t colour) override;
    void Circle(int x, int y, int radius, uint32_t colour, int penWidth) override;
    void FilledCircle(int x, int y, int radius, uint32_t colour) override;
    void FillRect(int x1, int y1, int x2, int y2, uint32_t colour) override;
    void SetPixel(int x, int y, uint32_t colour) override;
    void Polyline(const std::vector<int>& xy, int penWidth, uint32_t colour) override;
    void StretchImage(int x, int y, int width, int height, const NewCBitmapkvr& bitmap) override;
    void Clear() override;

private:
    // The Qt font and its metrics for the selected font, made again only when it changes.
    const QFontMetricsF& Metrics();

    QPainter* painter_;
    double scale_;
    std::unique_ptr<QFont> qfont_;
    std::unique_ptr<QFontMetricsF> metrics_;
    DokpFont cached_;
};
