/*
 * Runs __SetFlag over a table of words, masks and switches: a nonzero switch, even -5, sets the
 * masked bits, zero clears them, and the others stay.
 */
#include "core/math/MathFunctions.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(MathFunctions, SetFlagSetsOrClearsOnlyTheGivenBits)
{
    struct TCase
    {
        uint32_t word;
        uint32_t bits;
        int on;
        uint32_t result;
    };
    const TCase cases[] = {
        {0x00F0u, 0x000Fu, 1, 0x00FFu},
        {0x00FFu, 0x000Fu, 1, 0x00FFu},
        {0x00FFu, 0x0030u, 0, 0x00CFu},
        {0x00F0u, 0x000Fu, 0, 0x00F0u},
        {0x80000001u, 0x80000000u, 0, 0x00000001u},
        {0x0u, 0x4u, -5, 0x4u},
    };
    for (const TCase& c : cases)
    {
        uint32_t word = c.word;
        __SetFlag(&word, c.bits, c.on);
        EXPECT_EQ(word, c.result);
    }
    // Signed words work too: -1 has every bit set, so clearing bit 0 gives -2.
    int32_t signedWord = -1;
    __SetFlag(&signedWord, 1, 0);
    EXPECT_EQ(signedWord, -2);
}

} // namespace
