// The opening geometry of the full-screen forms: the screen's free area, grown to the
// design size where the area is smaller.

#include "provacomune/aperturaform.h"

#include <gtest/gtest.h>

TEST(AperturaForm, GeometryByScreenAndDesign)
{
    struct Caso {
        const char* nome;
        QRect area;
        QSize progetto;
        QRect attesa;
    };
    // Width and height are settled separately, each the larger of area and design, and the corner
    // stays the area's: 1280x600 against 1024x720 gives 1280x720. With no screen the QRect is
    // null, at 0,0 with width and height 0, so the design size wins both.
    const Caso casi[] = {
        {"a larger screen: all of it", {0, 0, 1280, 720}, {1024, 720}, {0, 0, 1280, 720}},
        {"the design's own screen", {0, 0, 1024, 720}, {1024, 720}, {0, 0, 1024, 720}},
        {"a service form on a small screen", {0, 0, 1024, 720}, {800, 600}, {0, 0, 1024, 720}},
        {"a panel takes the top of the screen", {0, 30, 1280, 690}, {800, 600}, {0, 30, 1280, 690}},
        {"a smaller screen: the design size", {0, 0, 800, 600}, {1024, 720}, {0, 0, 1024, 720}},
        {"wider but lower: as wide, design high", {0, 0, 1280, 600}, {1024, 720}, {0, 0, 1280, 720}},
        {"a second screen on the right", {1280, 0, 1920, 1080}, {1024, 720}, {1280, 0, 1920, 1080}},
        {"no screen", {}, {1024, 720}, {0, 0, 1024, 720}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // The forms are not opened here; only the calculation is checked.
        EXPECT_EQ(geometriaApertura(c.area, c.progetto), c.attesa);
    }
}
