// The two footer logos of a document come from the library's bitmaps, by logo kind.
#include "dokp_fixture.h"

#include "geometry/newcbitmapkvr.h"

#include <gtest/gtest.h>
#include <utility>

namespace {

// A canvas that keeps the size of every bitmap stretched onto it.
class ImageCanvas : public FixedMetricCanvas {
public:
    void StretchImage(int, int, int, int, const NewCBitmapkvr& bitmap) override
    {
        stretched.emplace_back(bitmap.GetWidth(), bitmap.GetHeight());
    }
    std::vector<std::pair<int, int>> stretched;
};

} // namespace

TEST(DokpLogos, EveryKindDrawsTheLibrarysTwoLogosUnderTheFooter)
{
    for (const int kind : {1, 2, 3}) {
        auto d = fixedDocument();
        auto footer = fixedDocument();
        footer->Append("Pie di pagina");
        d->SetFooter(100, *footer, true);
        d->SetLogoKind(kind);
        ImageCanvas dc;
        d->DrawHeaderFooter(dc);
        const std::vector<std::pair<int, int>> logos = {{162, 77}, {320, 77}};
        EXPECT_EQ(dc.stretched, logos) << kind;
    }
    // Without logos the footer draws none.
    auto d = fixedDocument();
    auto footer = fixedDocument();
    d->SetFooter(100, *footer, false);
    ImageCanvas dc;
    d->DrawHeaderFooter(dc);
    EXPECT_TRUE(dc.stretched.empty());
}
