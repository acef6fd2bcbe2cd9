#pragma once
// How many leading mip levels a texture drops when it is created: the levels
// the settings ask to skip, more while a level is wider than the device
// allows, none when the reduced size would be 4 texels or less; and a single
// level for sizes that are not powers of two on a device that needs them.

#include <cstdint>

struct TTextureSize
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t levels;
    // Leading entries of the level table passed over.
    int32_t skipped;
};

// maxSize 0: no limit.
TTextureSize ApplyLevelSkip(int32_t width, int32_t height, int32_t depth, int32_t levels, int32_t skip,
                            int32_t maxSize, bool powerOfTwoOnly, bool blockCompressed);
