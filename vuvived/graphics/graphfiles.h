#pragma once
// The two files of a graph window, as plain records:
//
// Colour state (.clr), 131 bytes little-endian: the window block (background colour,
// extended style, x, y, height, width as int32, one byte "colour set"), plot width and
// height (int32), digits x and y (int8), ox, oy, sx, sy, x min, x max, y max, y min
// (binary64), ruler background and text colours, major grid and axes colours, vertical
// ruler width, horizontal ruler height, middle and minor grid colours (int32).
//
// Graph settings (.gfi), 72 bytes: eighteen little-endian int32 — flags, the seven
// colours (axes, major, middle, minor grid, background, ruler text, ruler background),
// snap, minimum tick spacings x and y, minimum grid spacings x and y, horizontal ruler
// height, vertical ruler width, digits x and y, ruler font size.
//
// Both are written whole (a temporary file renamed over the target) and refused when
// short. A colour state whose scales are not positive and finite, or whose origin or
// extent is not finite, is refused.

#include <cstdint>
#include <string>

namespace kvrgraph {

struct ClrState {
    uint32_t bkColour = 0xF2F7F7;
    uint32_t exStyle = 0;
    int32_t x = 0, y = 0, height = 0, width = 0;
    uint8_t colourSet = 1;
    int32_t plotWidth = 1, plotHeight = 1;
    int8_t digitsX = 7, digitsY = 7;
    double ox = 200.0, oy = -100.0, sx = 10.0, sy = 10.0;
    double xmin = 0, xmax = 0, ymax = 0, ymin = 0;
    uint32_t rulerBk = 0xF4F4F7, rulerText = 0x00338F, majorGrid = 0xAAAAFF, axes = 0x3F6AFF;
    int32_t vRulerWidth = 52, hRulerHeight = 28;
    uint32_t middleGrid = 0xBEBEFF, minorGrid = 0xDCDCFF;

    static constexpr int Size = 131;
    std::string Encode() const;
    // False (the record untouched) when short or not sound.
    bool Decode(const std::string& bytes);
};

struct GfiSettings {
    int32_t flags = 0x3FFF;
    uint32_t axes = 0, majorGrid = 0, middleGrid = 0, minorGrid = 0, background = 0, rulerText = 0, rulerBk = 0;
    int32_t snap = 0;
    int32_t minTickX = 5, minTickY = 5;
    int32_t minGridX = 15, minGridY = 15;
    int32_t hRulerHeight = 28, vRulerWidth = 52;
    int32_t digitsX = 7, digitsY = 7;
    int32_t fontSize = 11;

    static constexpr int Size = 72;
    std::string Encode() const;
    // False when short.
    bool Decode(const std::string& bytes);
};

// Whole-file helpers: ReadWhole gives false when the file cannot be read (or exceeds
// maxBytes); WriteWhole writes through a temporary file and a rename.
bool ReadWhole(const std::string& path, std::string& out, int64_t maxBytes = 1 << 20);
bool WriteWhole(const std::string& path, const std::string& bytes);

} // namespace kvrgraph
