/*
 * Paints rectangles, grain, triangles and discs into a picture's pixel array and builds its chain
 * of halved levels. The rectangle operations write through PixelAt directly and need a rectangle
 * inside the picture; triangles and discs clip their bounding box to the picture and hand each
 * pixel to BlendPixel with a coverage. Colours are taken apart and put together one 8-bit channel
 * at a time. No state is kept between calls, so a later call paints on whatever the earlier ones
 * left.
 */
#include "tools/content/PicturePaint.h"

#include <algorithm>
#include <cmath>

namespace {

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFFu;
}

// Rows lie one after another: with a width of 4, pixel (1, 2) is at index 9. Nothing is checked
// here, and an x outside the row would land in a neighbouring row, so callers must pass a place
// inside the picture.
uint32_t& PixelAt(TPicture& picture, int x, int y)
{
    return picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)];
}

// Half the divisor is added before dividing, so a channel rising from 0 to 255 over 4 steps gives
// 0, 85, 170 and 255. With one step the divisor would be 0, so the first colour is kept.
uint32_t Mix(uint32_t first, uint32_t second, int step, int steps)
{
    uint32_t mixed = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = static_cast<int>(Channel(first, shift)), b = static_cast<int>(Channel(second, shift));
        const int value = steps <= 1 ? a : a + ((b - a) * step + (steps - 1) / 2) / (steps - 1);
        mixed |= static_cast<uint32_t>(value) << shift;
    }
    return mixed;
}

// A well-mixed 32-bit value of the seed and the place.
uint32_t Hash(uint32_t seed, int x, int y)
{
    uint32_t h = seed ^ (static_cast<uint32_t>(x) * 0x9E3779B1u) ^ (static_cast<uint32_t>(y) * 0x85EBCA77u);
    // A multiplication carries a change only towards higher bits, so each shift folds the high
    // bits back down.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// Twice the signed area of the triangle a, b, p: its sign tells on which side of the line from a
// to b the point lies, and 0 means on the line. For a = (0, 0), b = (4, 0) and p = (1, 2) it is 8;
// swapping a and b gives -8.
float Edge(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

} // namespace

void FillPicture(TPicture& picture, const TPaintRect& rect, uint32_t colour)
{
    for (int y = rect.top; y < rect.bottom; ++y)
        std::fill_n(&PixelAt(picture, rect.left, y), rect.right - rect.left, colour);
}

void FillGradient(TPicture& picture, const TPaintRect& rect, uint32_t first, uint32_t second, bool across)
{
    // Counts pixels along the gradient, so the last column or row is step steps - 1, the divisor
    // Mix uses.
    const int steps = across ? rect.right - rect.left : rect.bottom - rect.top;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            PixelAt(picture, x, y) = Mix(first, second, across ? x - rect.left : y - rect.top, steps);
}

// A width of 2 on columns 0 to 9 paints columns 0, 1, 8 and 9. Once the width reaches half of
// either side, the whole rectangle is painted.
void PaintBorder(TPicture& picture, const TPaintRect& rect, int width, uint32_t colour)
{
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (x < rect.left + width || x >= rect.right - width || y < rect.top + width || y >= rect.bottom - width)
                PixelAt(picture, x, y) = colour;
}

void PaintGrain(TPicture& picture, const TPaintRect& rect, uint32_t seed, int amount)
{
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
        {
            // An amount of 3 gives a remainder of 0 to 6 and so a delta of -3 to 3. The amount
            // must not be negative. The place is the picture's, not the rectangle's, so a pixel
            // gets the same delta whichever rectangle covers it.
            const int delta = static_cast<int>(Hash(seed, x, y) % static_cast<uint32_t>(2 * amount + 1)) - amount;
            uint32_t& pixel = PixelAt(picture, x, y);
            uint32_t moved = pixel & 0xFF000000u;
            // Without the clamp, a channel leaving 0 to 255 would spill into the bits of its
            // neighbours.
            for (int shift = 0; shift < 24; shift += 8)
                moved |= static_cast<uint32_t>(std::clamp(static_cast<int>(Channel(pixel, shift)) + delta, 0, 255))
                         << shift;
            pixel = moved;
        }
}

void BlendPixel(TPicture& picture, int x, int y, uint32_t colour, int coverage)
{
    // Checked before PixelAt, which would take a place outside for some other pixel.
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return;
    const uint32_t alpha = Channel(colour, 24) * static_cast<uint32_t>(coverage) / 255u;
    if (alpha == 0)
        return;
    uint32_t& pixel = PixelAt(picture, x, y);
    const uint32_t below = Channel(pixel, 24);
    // Source over: the result's alpha, then each channel weighted by what
    // each layer gives.
    const uint32_t out = alpha + below * (255u - alpha) / 255u;
    // 0x80FF0000 at full coverage over opaque 0xFF0000FF: alpha is 128 and out 128 + 127 = 255,
    // red becomes 128 and blue 127, which gives 0xFF80007F.
    uint32_t blended = out << 24;
    for (int shift = 0; shift < 24; shift += 8)
    {
        const uint32_t top = Channel(colour, shift) * alpha;
        const uint32_t under = Channel(pixel, shift) * below * (255u - alpha) / 255u;
        blended |= (out ? (top + under + out / 2) / out : 0u) << shift;
    }
    pixel = blended;
}

void PaintTriangle(TPicture& picture, const float (&c)[6], uint32_t colour)
{
    // Corners on one line make every edge value 0 for a point on that line, which the test below
    // would accept, so such a triangle is left out here.
    const float area = Edge(c[0], c[1], c[2], c[3], c[4], c[5]);
    if (area == 0.0f)
        return;
    const int left = std::max(0, static_cast<int>(std::floor(std::min({c[0], c[2], c[4]}))));
    const int right = std::min(picture.width, static_cast<int>(std::ceil(std::max({c[0], c[2], c[4]}))));
    const int top = std::max(0, static_cast<int>(std::floor(std::min({c[1], c[3], c[5]}))));
    const int bottom = std::min(picture.height, static_cast<int>(std::ceil(std::max({c[1], c[3], c[5]}))));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const float e0 = Edge(c[0], c[1], c[2], c[3], px, py), e1 = Edge(c[2], c[3], c[4], c[5], px, py),
                        e2 = Edge(c[4], c[5], c[0], c[1], px, py);
            // Either sign is accepted, so the corners may run in either direction. A centre
            // exactly on an edge counts as inside.
            if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0))
                BlendPixel(picture, x, y, colour, 255);
        }
}

void PaintDisc(TPicture& picture, float centreX, float centreY, float radius, uint32_t colour)
{
    // Four by four samples a pixel.
    constexpr int Samples = 4;
    const int left = std::max(0, static_cast<int>(std::floor(centreX - radius)));
    const int right = std::min(picture.width, static_cast<int>(std::ceil(centreX + radius)));
    const int top = std::max(0, static_cast<int>(std::floor(centreY - radius)));
    const int bottom = std::min(picture.height, static_cast<int>(std::ceil(centreY + radius)));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
        {
            // Only pixels the edge crosses are sampled.
            const float nearX = std::clamp(centreX, static_cast<float>(x), static_cast<float>(x + 1)) - centreX;
            const float nearY = std::clamp(centreY, static_cast<float>(y), static_cast<float>(y + 1)) - centreY;
            const float farX = std::max(std::abs(static_cast<float>(x) - centreX),
                                        std::abs(static_cast<float>(x + 1) - centreX));
            const float farY = std::max(std::abs(static_cast<float>(y) - centreY),
                                        std::abs(static_cast<float>(y + 1) - centreY));
            // The pixel's nearest point is already outside the circle, so no part of it is
            // covered.
            if (nearX * nearX + nearY * nearY > radius * radius)
                continue;
            // Even the farthest corner is inside, so the pixel is covered whole.
            if (farX * farX + farY * farY <= radius * radius)
            {
                BlendPixel(picture, x, y, colour, 255);
                continue;
            }
            int inside = 0;
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx)
                {
                    // Samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel, evenly spaced
                    // about its centre.
                    const float dx = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / Samples - centreX;
                    const float dy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / Samples - centreY;
                    inside += dx * dx + dy * dy <= radius * radius ? 1 : 0;
                }
            // 8 of 16 samples inside give a coverage of 127; with none inside, BlendPixel leaves
            // the pixel alone.
            BlendPixel(picture, x, y, colour, inside * 255 / (Samples * Samples));
        }
}

std::vector<TPicture> PictureLevels(const TPicture& picture)
{
    std::vector<TPicture> levels{picture};
    while (levels.back().width > 1 || levels.back().height > 1)
    {
        // Refers into the vector, so it is valid only until the push_back below, which may move
        // the elements.
        const TPicture& above = levels.back();
        TPicture level;
        level.name = above.name;
        level.width = std::max(1, above.width / 2);
        level.height = std::max(1, above.height / 2);
        level.pixels.resize(static_cast<size_t>(level.width) * static_cast<size_t>(level.height));
        for (int y = 0; y < level.height; ++y)
            for (int x = 0; x < level.width; ++x)
            {
                // The limit matters once a side is 1 pixel long: both indices become 0 and the
                // same row or column counts twice, so the divisor stays 4. An 8 x 2 picture goes
                // through 4 x 1 and 2 x 1 to 1 x 1.
                const int x0 = std::min(2 * x, above.width - 1), x1 = std::min(2 * x + 1, above.width - 1);
                const int y0 = std::min(2 * y, above.height - 1), y1 = std::min(2 * y + 1, above.height - 1);
                const uint32_t* rows[2] = {&above.pixels[static_cast<size_t>(y0) * above.width],
                                           &above.pixels[static_cast<size_t>(y1) * above.width]};
                uint32_t mean = 0;
                for (int shift = 0; shift < 32; shift += 8)
                {
                    const uint32_t sum = Channel(rows[0][x0], shift) + Channel(rows[0][x1], shift) +
                                         Channel(rows[1][x0], shift) + Channel(rows[1][x1], shift);
                    // Adding 2 rounds to nearest: 0, 0, 1 and 1 give 1. Alpha is averaged like the
                    // colours and does not weight them.
                    mean |= ((sum + 2) / 4) << shift;
                }
                level.pixels[static_cast<size_t>(y) * level.width + x] = mean;
            }
        levels.push_back(std::move(level));
    }
    return levels;
}
