// How a page's client area is split into the gradient and the solid band.
#include "src/kit/mainpanelwithgradient.h"

#include <gtest/gtest.h>

TEST(PageLook, TheGradientCoversFourHundredPixelsAndASolidBandTheRest)
{
    const struct {
        int height;
        wxRect solid;
    } cases[] = {
        {100, wxRect()},
        {400, wxRect()},
        {401, wxRect(0, 399, 300, 2)},
        {1000, wxRect(0, 399, 300, 601)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        const pagelook::Bands bands = pagelook::BandsFor(wxRect(0, 0, 300, c.height));
        EXPECT_EQ(bands.gradient, wxRect(0, 0, 300, 400));
        EXPECT_EQ(bands.solid, c.solid);
    }
}
