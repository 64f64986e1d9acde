/*
 * Converts two sets of graph settings to and from fixed binary records and moves whole files
 * between disk and memory. Encode appends the fields in a set order, low byte first, and Decode
 * reads them back in that same order, so both must change together. Decode fills a local object
 * and assigns it only on success, which leaves the target untouched when it returns false. Records
 * and files meet only as byte strings.
 */
#include "graphics/graphfiles.h"

#include <QFile>
#include <QSaveFile>

#include <cmath>
#include <cstring>

namespace kvrgraph {

namespace {

// Shifting makes the byte order independent of the machine: 0x00F8F4F4 is stored as F4 F4 F8 00.
void put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putDouble(std::string& s, double d)
{
    uint64_t v;
    // Copies the bit pattern, so the value comes back exactly, and avoids the undefined behaviour
    // of a pointer cast.
    std::memcpy(&v, &d, 8);
    for (int i = 0; i < 8; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Reads forward through a string that it only refers to, so the string must outlive it. The reads
// don't check the length; both Decode functions compare it with Size beforehand.
struct Reader {
    const std::string& s;
    size_t at = 0;
    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(s[at + size_t(i)])) << (8 * i);
        at += 4;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    uint8_t u8() { return uint8_t(s[at++]); }
    double f64()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= uint64_t(uint8_t(s[at + size_t(i)])) << (8 * i);
        at += 8;
        double d;
        std::memcpy(&d, &v, 8);
        return d;
    }
};

bool scaleOk(double s) { return std::isfinite(s) && s > 0.0; }

} // namespace

std::string ClrState::Encode() const
{
    // The record has no padding: 24 bytes up to width, 1 for colourSet, 8 for the plot size, 2 for
    // the digits, 64 for the doubles and 32 for the last eight words, 131 in all.
    std::string s;
    s.reserve(Size);
    put32(s, bkColour);
    put32(s, exStyle);
    // Signed values travel as their 32-bit pattern: -1 is written as FF FF FF FF, and i32 turns it
    // back into -1.
    put32(s, uint32_t(x));
    put32(s, uint32_t(y));
    put32(s, uint32_t(height));
    put32(s, uint32_t(width));
    s.push_back(static_cast<char>(colourSet));
    put32(s, uint32_t(plotWidth));
    put32(s, uint32_t(plotHeight));
    s.push_back(static_cast<char>(digitsX));
    s.push_back(static_cast<char>(digitsY));
    for (double d : {ox, oy, sx, sy, xmin, xmax, ymax, ymin})
        putDouble(s, d);
    for (uint32_t v : {rulerBk, rulerText, majorGrid, axes, uint32_t(vRulerWidth), uint32_t(hRulerHeight),
                       middleGrid, minorGrid})
        put32(s, v);
    return s;
}

bool ClrState::Decode(const std::string& bytes)
{
    // Longer input is accepted and the surplus ignored.
    if (bytes.size() < size_t(Size))
        return false;
    Reader r{bytes};
    ClrState c;
    c.bkColour = r.u32();
    c.exStyle = r.u32();
    c.x = r.i32();
    c.y = r.i32();
    c.height = r.i32();
    c.width = r.i32();
    c.colourSet = r.u8();
    c.plotWidth = r.i32();
    c.plotHeight = r.i32();
    c.digitsX = static_cast<int8_t>(r.u8());
    c.digitsY = static_cast<int8_t>(r.u8());
    c.ox = r.f64();
    c.oy = r.f64();
    c.sx = r.f64();
    c.sy = r.f64();
    c.xmin = r.f64();
    c.xmax = r.f64();
    c.ymax = r.f64();
    c.ymin = r.f64();
    c.rulerBk = r.u32();
    c.rulerText = r.u32();
    c.majorGrid = r.u32();
    c.axes = r.u32();
    c.vRulerWidth = r.i32();
    c.hRulerHeight = r.i32();
    c.middleGrid = r.u32();
    c.minorGrid = r.u32();
    // Scales must be finite and above zero, since converting pixels to world coordinates divides
    // by them. The origin and limits need only be finite.
    if (!scaleOk(c.sx) || !scaleOk(c.sy))
        return false;
    for (double d : {c.ox, c.oy, c.xmin, c.xmax, c.ymax, c.ymin})
        if (!std::isfinite(d))
            return false;
    *this = c;
    return true;
}

std::string GfiSettings::Encode() const
{
    std::string s;
    s.reserve(Size);
    // Eighteen words of 4 bytes, 72 in all. The digit counts take a full word here, unlike the
    // single bytes in ClrState.
    for (uint32_t v : {uint32_t(flags), axes, majorGrid, middleGrid, minorGrid, background, rulerText, rulerBk,
                       uint32_t(snap), uint32_t(minTickX), uint32_t(minTickY), uint32_t(minGridX), uint32_t(minGridY),
                       uint32_t(hRulerHeight), uint32_t(vRulerWidth), uint32_t(digitsX), uint32_t(digitsY),
                       uint32_t(fontSize)})
        put32(s, v);
    return s;
}

bool GfiSettings::Decode(const std::string& bytes)
{
    if (bytes.size() < size_t(Size))
        return false;
    Reader r{bytes};
    GfiSettings g;
    g.flags = r.i32();
    g.axes = r.u32();
    g.majorGrid = r.u32();
    g.middleGrid = r.u32();
    g.minorGrid = r.u32();
    g.background = r.u32();
    g.rulerText = r.u32();
    g.rulerBk = r.u32();
    g.snap = r.i32();
    g.minTickX = r.i32();
    g.minTickY = r.i32();
    g.minGridX = r.i32();
    g.minGridY = r.i32();
    g.hRulerHeight = r.i32();
    g.vRulerWidth = r.i32();
    g.digitsX = r.i32();
    g.digitsY = r.i32();
    g.fontSize = r.i32();
    *this = g;
    return true;
}

bool ReadWhole(const std::string& path, std::string& out, int64_t maxBytes)
{
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A file of exactly maxBytes is still accepted. The size is checked before reading, so a
    // larger file is refused without loading it, and out keeps its content.
    if (f.size() > maxBytes)
        return false;
    const QByteArray data = f.read(maxBytes);
    out.assign(data.constData(), size_t(data.size()));
    return true;
}

bool WriteWhole(const std::string& path, const std::string& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves the previous file as it was.
    QSaveFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace kvrgraph
