// Feeds arbitrary bytes, as a file, to the graph windows' loaders: the colour state
// (.clr) into a graph window and the settings (.gfi) record. A refused file leaves the
// window as it was; an accepted one leaves a view whose transforms stay finite.
//
//   graphfiles_fuzz -runs=200000 [corpus folder]
#include "framework/obj.h"
#include "graphics/graphfiles.h"
#include "graphics/graphmath.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void quiet(int, const char*, const char*) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvr::setMessageSink(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    kvrgraph::ClrState clr;
    const std::string before = clr.Encode();
    if (!clr.Decode(bytes)) {
        check(clr.Encode() == before);
    } else {
        check(size >= size_t(kvrgraph::ClrState::Size));
        kvrgraph::GraphView view;
        view.SetPlotSize(clr.plotWidth, clr.plotHeight);
        if (view.SetView({clr.sx, clr.sy, clr.ox, clr.oy})) {
            check(std::isfinite(view.Sx()) && view.Sx() > 0);
            view.ZoomIn();
            view.ZoomOut();
            (void)view.ToScreenX(clr.xmax);
            (void)view.ToScreenY(clr.ymin);
            view.SetExtent({clr.xmin, clr.ymin, clr.xmax, clr.ymax});
            view.ZoomAll();
            (void)kvrgraph::GridTicks(view.PlotWidth(), view.TickX(), view.Ox());
        }
    }
    kvrgraph::GfiSettings gfi;
    if (gfi.Decode(bytes)) {
        check(gfi.Encode() == bytes.substr(0, kvrgraph::GfiSettings::Size));
        kvrgraph::GraphView view;
        view.SetMinTickX(gfi.minTickX);
        view.SetMinTickY(gfi.minTickY);
        view.ZoomIn();
        check(view.TickX() >= 10);
    }
    return 0;
}
