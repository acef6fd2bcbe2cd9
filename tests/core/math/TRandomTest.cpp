/*
 * Runs the generator and std::mt19937 from the same seed and compares their outputs draw by draw.
 * Integers, floats and vectors are recomputed here from raw reference outputs, so the two must use
 * up outputs at the same rate: one draw too many or too few would put the later comparisons out of
 * step. The thread test compares collections instead of sequences, because the order in which two
 * threads draw is not fixed.
 */
#include "core/math/TRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(TRandom, OutputsAreThoseOfTheStandardMersenneTwister)
{
    for (uint32_t seed : {0u, 1u, 5489u, 0xDEADBEEFu})
    {
        auto random = std::make_unique<TRandom>(seed);
        std::mt19937 reference(seed);
        // Past three regenerations of the 624-word state.
        for (int i = 0; i < 3 * TRandom::StateWords + 5; ++i)
            ASSERT_EQ(random->Next(), reference()) << "seed " << seed << ", output " << i;
        // Seeding again starts the sequence again.
        random->Seed(seed);
        // The reference has given 3 * 624 + 5 = 1877 outputs by now, so it must restart as well
        // for the two to agree.
        reference.seed(seed);
        EXPECT_EQ(random->Next(), reference());
    }
}

TEST(TRandom, FloatsAreOutputsTimesTwoToTheMinus32BelowOne)
{
    auto random = std::make_unique<TRandom>(42u);
    std::mt19937 reference(42u);
    for (int i = 0; i < 1000; ++i)
    {
        const float f = random->GetFloat();
        // A 32-bit output scaled in double is exact, so the conversion to float is the only
        // rounding and the values can be compared for equality.
        EXPECT_EQ(f, static_cast<float>(std::ldexp(static_cast<double>(reference()), -32)));
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    // The top outputs would round to 1.
    EXPECT_EQ(TRandom::__UnitFloat(0u), 0.0f);
    EXPECT_EQ(TRandom::__UnitFloat(0x80000000u), 0.5f);
    // Floats just below 1 are 2^-24 apart, which is 256 steps of the output. 0xFFFFFF7F lies 127
    // steps above 0xFFFFFF00 and rounds down to it; from 0xFFFFFF80 on, plain rounding would give
    // 1.
    EXPECT_EQ(TRandom::__UnitFloat(0xFFFFFF7Fu), std::nextafter(1.0f, 0.0f));
    EXPECT_EQ(TRandom::__UnitFloat(0xFFFFFFFFu), std::nextafter(1.0f, 0.0f));
}

TEST(TRandom, VectorsTakeXFromTheThirdOutputAndZFromTheFirst)
{
    auto random = std::make_unique<TRandom>(7u);
    std::mt19937 reference(7u);
    for (float r : {1.0f, 1000.0f, 0.25f})
    {
        // Each initialiser is finished before the next starts, so u1 is certain to be the first
        // output.
        const double u1 = reference(), u2 = reference(), u3 = reference();
        const TVector v = random->GetVector(r);
        // Scaling by 2^-31 and subtracting 1 maps the outputs onto -1 up to just below 1: 0 gives
        // -1 and 0x80000000 gives 0.
        EXPECT_NEAR(v.x, (u3 * std::ldexp(1.0, -31) - 1.0) * r, 1e-6 * r);
        EXPECT_NEAR(v.y, (u2 * std::ldexp(1.0, -31) - 1.0) * r, 1e-6 * r);
        EXPECT_NEAR(v.z, (u1 * std::ldexp(1.0, -31) - 1.0) * r, 1e-6 * r);
        EXPECT_EQ(v.w, 1.0f);
    }
    for (int i = 0; i < 1000; ++i)
    {
        const TVector v = random->GetVector(3.0f);
        for (float c : {v.x, v.y, v.z})
        {
            EXPECT_GE(c, -3.0f);
            EXPECT_LT(c, 3.0f);
        }
    }
}

TEST(TRandom, IntegersKeepTheFirstMaskedOutputNotAboveTheBound)
{
    struct TCase
    {
        uint32_t bound;
        uint32_t mask;
    };
    for (const TCase& c : {TCase{0, 0}, TCase{1, 1}, TCase{6, 7}, TCase{255, 255}, TCase{1000, 1023},
                           TCase{0xFFFFFFFFu, 0xFFFFFFFFu}})
    {
        auto random = std::make_unique<TRandom>(99u);
        std::mt19937 reference(99u);
        std::set<uint32_t> seen;
        for (int i = 0; i < 200; ++i)
        {
            // With bound 6 and mask 7, an output whose low three bits are 7 is thrown away and
            // another is drawn. The reference must skip the same outputs to stay in step.
            uint32_t expected;
            do
                expected = static_cast<uint32_t>(reference()) & c.mask;
            while (expected > c.bound);
            const uint32_t value = random->GetInt(c.bound);
            ASSERT_EQ(value, expected) << "bound " << c.bound;
            seen.insert(value);
        }
        if (c.bound < 8)
        {
            // The bound itself can be drawn: bound 6 must show all seven values 0 to 6 within the
            // 200 draws.
            EXPECT_EQ(seen.size(), c.bound + 1);
        }
    }
}

TEST(TRandom, ClockSeedsDifferFromOneGeneratorToTheNext)
{
    std::set<uint32_t> firsts;
    for (int i = 0; i < 4; ++i)
        firsts.insert(std::make_unique<TRandom>()->Next());
    // A first output that occurred twice would leave fewer than four entries in the set.
    EXPECT_EQ(firsts.size(), 4u);
    // The shared generator is ready before any test runs.
    const uint32_t a = g_Random.Next();
    const uint32_t b = g_Random.Next();
    EXPECT_NE(a, b);
}

} // namespace

// Two threads drawing at once take every output exactly once: the draws of
// both together are the first outputs of the sequence.
TEST(TRandom, DrawsFromTwoThreadsShareOneSequence)
{
    constexpr int PerThread = 20000;
    auto random = std::make_unique<TRandom>(7u);
    std::mt19937 reference(7u);
    // A multiset keeps repeated values, so an output handed to both threads is not hidden.
    std::multiset<uint32_t> expected;
    for (int i = 0; i < 2 * PerThread; ++i)
        expected.insert(reference());
    std::vector<uint32_t> drawn[2];
    // Each thread fills its own vector, which leaves the generator as the only object both of them
    // change.
    auto draw = [&random](std::vector<uint32_t>& out) {
        for (int i = 0; i < PerThread; ++i)
            out.push_back(random->Next());
    };
    std::thread other(draw, std::ref(drawn[1]));
    draw(drawn[0]);
    // The other thread's vector may be read only after the join.
    other.join();
    std::multiset<uint32_t> both(drawn[0].begin(), drawn[0].end());
    both.insert(drawn[1].begin(), drawn[1].end());
    EXPECT_TRUE(both == expected);
}
