/*
 * Raises the requested skip until the size limit is met, then applies it only if the reduced
 * texture keeps a usable size.
 */
#include "directx/render/materials/TextureLevelSkip.h"

namespace {

bool IsPowerOfTwo(int32_t value)
{
    // Only a power of two shares no bit with the number below it: 8 & 7 is 0, 12 & 11 is 8.
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

TTextureSize ApplyLevelSkip(int32_t width, int32_t height, int32_t depth, int32_t levels, int32_t skip,
                            int32_t maxSize, bool powerOfTwoOnly, bool blockCompressed)
{
    TTextureSize size{width, height, depth, levels, 0};
    int32_t s = skip < 0 ? 0 : skip;
    if (maxSize > 0)
    {
        while (s < 31 && (width >> s) > maxSize)
            ++s;
        while (s < 31 && (height >> s) > maxSize)
            ++s;
        while (s < 31 && (depth >> s) > maxSize)
            ++s;
    }
    if (s > 0)
    {
        if (s >= levels && levels > 0)
            s = levels - 1;
        // A size of 1024 x 256 with 9 levels and a skip of 2 becomes 256 x 64 with 7.
        if (s < levels && (width >> s) > 4 && (height >> s) > 4)
        {
            size.levels = levels - s;
            size.skipped = s;
            size.width = width >> s;
            size.height = height >> s;
            size.depth = depth >> s;
            if (blockCompressed)
            {
                // Rounds up to whole blocks, so 10 becomes 12.
                size.width = (size.width + 3) & ~3;
                size.height = (size.height + 3) & ~3;
            }
        }
    }
    if (powerOfTwoOnly && (!IsPowerOfTwo(size.width) || !IsPowerOfTwo(size.height) ||
                           (size.depth > 0 && !IsPowerOfTwo(size.depth))))
        size.levels = 1;
    return size;
}
