/*
 * Checks the conversions between float colours and the two packed 32-bit layouts: Pack and Unpack
 * keep red in the lowest byte, ToARGB and FromARGB keep blue there, and both hold alpha on top.
 * Round trips run through all 256 values of a byte in each position, and a table covers fractions,
 * out-of-range channels and NaN.
 */
#include "core/math/TColor.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(TColor, UnpackPutsRedInTheLowestByteAndReturnsAlpha)
{
    TColor colour(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(colour.Unpack(0x80FF3300u), 0x80);
    EXPECT_FLOAT_EQ(colour.r, 0.0f);
    EXPECT_FLOAT_EQ(colour.g, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(colour.b, 1.0f);
    EXPECT_FLOAT_EQ(colour.a, 0x80 / 255.0f);
}

TEST(TColor, PackOfAnUnpackedColourGivesItBackForEveryByteOfEveryChannel)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        for (uint32_t byte = 0; byte < 256; ++byte)
        {
            // The next byte up, wrapping from the top to the bottom, holds 0x5A, so a channel that
            // leaks or lands in the wrong place shows. Packing truncates, so a byte that came back
            // even slightly low after the division by 255 would lose one.
            const uint32_t packed = byte << shift | (0x5Au << ((shift + 8) % 32));
            EXPECT_EQ(TColor(packed).Pack(), packed) << std::hex << packed;
        }
    }
}

TEST(TColor, FromARGBReadsAlphaOnTopAndGivesEveryByteBackToToARGB)
{
    const TColor colour = TColor::FromARGB(0x80FF3300u);
    EXPECT_FLOAT_EQ(colour.r, 1.0f);
    EXPECT_FLOAT_EQ(colour.g, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(colour.b, 0.0f);
    EXPECT_FLOAT_EQ(colour.a, 0x80 / 255.0f);
    for (int shift = 0; shift < 32; shift += 8)
    {
        for (uint32_t byte = 0; byte < 256; ++byte)
        {
            const uint32_t argb = byte << shift | (0x5Au << ((shift + 8) % 32));
            EXPECT_EQ(TColor::FromARGB(argb).ToARGB(), argb) << std::hex << argb;
        }
    }
}

TEST(TColor, PackingTruncatesAndHoldsEveryChannelWithinZeroToOne)
{
    struct TCase
    {
        TColor colour;
        uint32_t packed;
        uint32_t argb;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Channels scale by 255 and drop the fraction: 0.5 gives 127.5 and so 0x7F, 0.999 gives 254.7
    // and so 0xFE, 0.25 gives 63.75 and so 0x3F. NaN packs as 0.
    const TCase cases[] = {
        {TColor(1.0f, 0.5f, 0.0f, 1.0f), 0xFF007FFFu, 0xFFFF7F00u},
        {TColor(0.999f, 0.0f, 0.0f, 0.0f), 0x000000FEu, 0x00FE0000u},
        // Above 1 or below 0, a channel must not spill into its neighbours.
        {TColor(2.0f, 0.0f, 0.0f, 0.0f), 0x000000FFu, 0x00FF0000u},
        {TColor(0.0f, 0.0f, 1.5f, 0.25f), 0x3FFF0000u, 0x3F0000FFu},
        {TColor(-0.5f, 1.0f, -3.0f, 1.0f), 0xFF00FF00u, 0xFF00FF00u},
        {TColor(nan, 0.0f, 0.0f, 1.0f), 0xFF000000u, 0xFF000000u},
    };
    for (const TCase& c : cases)
    {
        EXPECT_EQ(c.colour.Pack(), c.packed) << std::hex << c.packed;
        EXPECT_EQ(c.colour.ToARGB(), c.argb) << std::hex << c.argb;
    }
}

} // namespace
