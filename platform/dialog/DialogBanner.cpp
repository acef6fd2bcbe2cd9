/*
 * Computes the banner from each pixel's position, once, and hands out a pointer to that one
 * buffer.
 */
#include "platform/dialog/DialogBanner.h"

#include <cmath>
#include <vector>

namespace {

std::vector<uint32_t> MakeBanner()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(DialogBannerWidth) * DialogBannerHeight);
    for (int y = 0; y < DialogBannerHeight; ++y)
        for (int x = 0; x < DialogBannerWidth; ++x)
        {
            // A dusk sky over a line of fir trees.
            const float t = static_cast<float>(y) / DialogBannerHeight;
            int r = static_cast<int>(30 + 60 * t);
            int g = static_cast<int>(60 + 90 * t);
            int b = static_cast<int>(110 + 40 * t);
            // Trees are 23, 27 or 31 columns wide, changing every 97 columns.
            const int period = 23 + (x / 97) % 3 * 4;
            const int centre = x % period - period / 2;
            const int treeTop = 22 + (x / period * 7) % 13;
            // A tree widens by one column a side for every two rows down. In columns 0 to 22
            // treeTop is 22, so column 11 is tree from row 23 and column 0 from row 45.
            if (y > treeTop + std::abs(centre) * 2 || y > 52)
            {
                r = 18;
                g = 52 + (x * 7 + y * 3) % 11;
                b = 30;
            }
            pixels[static_cast<size_t>(y) * DialogBannerWidth + x] =
                static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
        }
    return pixels;
}

} // namespace

const uint32_t* DialogBannerPixels()
{
    static const std::vector<uint32_t> banner = MakeBanner();
    return banner.data();
}
