/*
 * Checks the noise tables first and then the noise built on them. The constructor fills a
 * permutation and gradient tables from a fixed pseudo-random sequence, so any two instances agree
 * and the shared one from Get can stand in for them. Noise1 and Noise2 look up gradients through
 * the permutation and blend them across a cell; Fractal2D and the vector functions add octaves of
 * that noise. Expected values are rebuilt from the tables themselves.
 */
#include "core/math/TPerlinNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace {

// The first outputs of the sequence (state x 214013 + 2531011 from 1, bits 16
// to 30), as published for that generator; the tables draw six a cell: one
// 1-D, two 2-D and three 3-D gradient components, each (output mod 512 - 256)
// / 256.
constexpr int g_FirstOutputs[12] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464, 5705, 28145};

// Maps an output to the range -1 to 255/256: 41 gives (41 - 256) / 256 = -0.83984375, and 18467,
// which is 35 modulo 512, gives -221/256.
double Component(int output)
{
    return (output % 512 - 256) / 256.0;
}

TEST(TPerlinNoise, GradientsComeFromTheRunTimesUnseededSequence)
{
    const auto noise = std::make_unique<TPerlinNoise>();
    for (int cell = 0; cell < 2; ++cell)
    {
        // A cell takes six outputs in a row, so cell 1 starts at 11478. Drawing them in another
        // order would change the tables and all the noise made from them.
        const int* o = g_FirstOutputs + 6 * cell;
        EXPECT_EQ(noise->gradient1[cell], Component(o[0]));
        const double g2[2] = {Component(o[1]), Component(o[2])};
        // Two- and three-component gradients are scaled to unit length; the single component above
        // is kept as drawn.
        const double length2 = std::hypot(g2[0], g2[1]);
        EXPECT_NEAR(noise->gradient2[cell][0], g2[0] / length2, 1e-6);
        EXPECT_NEAR(noise->gradient2[cell][1], g2[1] / length2, 1e-6);
        const double g3[3] = {Component(o[3]), Component(o[4]), Component(o[5])};
        const double length3 = std::sqrt(g3[0] * g3[0] + g3[1] * g3[1] + g3[2] * g3[2]);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(noise->gradient3[cell][i], g3[i] / length3, 1e-6);
    }
}

TEST(TPerlinNoise, TablesAreAPermutationAndUnitGradientsRepeatedPastTheEnd)
{
    const auto noise = std::make_unique<TPerlinNoise>();
    const std::set<int32_t> values(noise->permutation, noise->permutation + TPerlinNoise::Size);
    // 256 distinct values with least 0 and greatest 255 can only be a permutation of 0..255.
    EXPECT_EQ(values.size(), 256u);
    EXPECT_EQ(*values.begin(), 0);
    EXPECT_EQ(*values.rbegin(), 255);
    // The tables run on for Size + 2 entries, so a sum such as permutation[x] + y can index them
    // without being wrapped first.
    for (int i = 0; i < TPerlinNoise::Size + 2; ++i)
        EXPECT_EQ(noise->permutation[TPerlinNoise::Size + i], noise->permutation[i]);
    for (int i = 0; i < TPerlinNoise::Size + 2; ++i)
    {
        const int source = i % TPerlinNoise::Size;
        EXPECT_EQ(noise->gradient1[i], noise->gradient1[source]);
        EXPECT_NEAR(std::hypot(noise->gradient2[i][0], noise->gradient2[i][1]), 1.0, 1e-6);
        EXPECT_EQ(noise->gradient2[i][0], noise->gradient2[source][0]);
        const float* g = noise->gradient3[i];
        EXPECT_NEAR(std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]), 1.0, 1e-6);
        EXPECT_EQ(g[2], noise->gradient3[source][2]);
    }
    // The same in every build of the tables.
    const auto again = std::make_unique<TPerlinNoise>();
    // Compares bytes and not values, so the tables must match down to the sign of a zero.
    EXPECT_EQ(std::memcmp(noise.get(), again.get(), sizeof(TPerlinNoise)), 0);
    EXPECT_EQ(std::memcmp(noise.get(), &TPerlinNoise::Get(), sizeof(TPerlinNoise)), 0);
}

TEST(TPerlinNoise, NoiseIsZeroOnTheLattice)
{
    const TPerlinNoise& noise = TPerlinNoise::Get();
    // On a lattice point the offset to the near corner is 0 and the far corner has no weight, so
    // the result is exactly zero. The large values check that wrapping holds far from the origin.
    for (float x : {0.0f, 1.0f, 17.0f, 255.0f, 256.0f, -1.0f, -300.0f, -4096.0f, -5000.0f, -1e6f, 1e6f})
    {
        EXPECT_EQ(noise.Noise1(x), 0.0f) << x;
        EXPECT_EQ(noise.Noise2(x, -3.0f), 0.0f) << x;
        EXPECT_EQ(noise.Noise2(12.0f, x), 0.0f) << x;
    }
}

TEST(TPerlinNoise, CellCentresBlendTheirCornersGradients)
{
    const TPerlinNoise& noise = TPerlinNoise::Get();
    // Cells are wrapped to 0..255 after the shift by 4096; 255.5 and -0.5 sit
    // in the last cell, whose far corner is cell 0.
    const int* p = noise.permutation;
    for (float x : {0.5f, 77.5f, 255.5f, -0.5f})
    {
        // For -0.5 the floor is -1, which the mask turns into 255, and the far corner wraps to 0.
        const int b0 = static_cast<int>(std::floor(x)) & 255;
        const int b1 = (b0 + 1) & 255;
        // Halfway across, both corners weigh 0.5, and the offsets to them are 0.5 and -0.5.
        const double expected = 0.5 * (0.5 * noise.gradient1[p[b0]] - 0.5 * noise.gradient1[p[b1]]);
        EXPECT_NEAR(noise.Noise1(x), expected, 1e-6) << x;
        for (float y : {0.5f, 200.5f, 255.5f})
        {
            const int c0 = static_cast<int>(std::floor(y)) & 255;
            const int c1 = (c0 + 1) & 255;
            auto corner = [&](int bx, int by, float rx, float ry) {
                // The permutation is applied twice: x first, then y added to the result. The
                // reference wraps the sum with % 256, where the repeated tables would give the
                // same entry.
                const float* g = noise.gradient2[p[(p[bx] + by) % 256]];
                return rx * g[0] + ry * g[1];
            };
            const double sum = corner(b0, c0, 0.5f, 0.5f) + corner(b1, c0, -0.5f, 0.5f) +
                               corner(b0, c1, 0.5f, -0.5f) + corner(b1, c1, -0.5f, -0.5f);
            // Each corner weighs 0.5 x 0.5, hence the quarter.
            EXPECT_NEAR(noise.Noise2(x, y), sum / 4.0, 1e-6) << x << ", " << y;
        }
    }
}

TEST(TPerlinNoise, InputsFarBelowZeroWrapTheirCells)
{
    const TPerlinNoise& noise = TPerlinNoise::Get();
    // Below -4096 the shifted input is negative: the lattice goes on, with
    // the same cells every 256.
    for (float x : {-5000.25f, -70000.75f, -3e9f})
    {
        EXPECT_EQ(noise.Noise1(x - 256.0f), noise.Noise1(x)) << x;
        EXPECT_EQ(noise.Noise1(x + 256.0f * 64.0f), noise.Noise1(x)) << x;
        EXPECT_EQ(noise.Noise2(x - 512.0f, x), noise.Noise2(x, x)) << x;
    }
    // 4608 is 18 x 256: -4692.75 + 4608 = -84.75, and -5096.5 + 4608 = -488.5.
    EXPECT_EQ(noise.Noise1(-4692.75f), noise.Noise1(-84.75f));
    EXPECT_EQ(noise.Noise2(-4692.75f, -5096.5f), noise.Noise2(-84.75f, -488.5f));
    // The noise passes -4096 without a jump and stays within its range.
    for (float x = -4097.0f; x < -4095.0f; x += 0.0625f)
    {
        EXPECT_NEAR(noise.Noise1(x + 0.001f), noise.Noise1(x), 0.01f) << x;
        EXPECT_LE(std::fabs(noise.Noise1(x)), 1.0f);
        EXPECT_LE(std::fabs(noise.Noise2(x, x)), 1.0f);
    }
}

TEST(TPerlinNoise, FractalSumsAndNoiseVectors)
{
    const TPerlinNoise& noise = TPerlinNoise::Get();
    EXPECT_EQ(TPerlinNoise::Fractal2D(3.3f, 1.7f, 2.0f, 2.0f, 1), noise.Noise2(3.3f, 1.7f));
    // The third argument divides the amplitude at each octave and the fourth multiplies the
    // frequency: 3.3 becomes 9.9 and then 29.7, weighted 1, 1/2 and 1/4. No octaves give 0.
    EXPECT_NEAR(TPerlinNoise::Fractal2D(3.3f, 1.7f, 2.0f, 3.0f, 3),
                noise.Noise2(3.3f, 1.7f) + noise.Noise2(9.9f, 5.1f) / 2.0f + noise.Noise2(29.7f, 15.3f) / 4.0f, 1e-5);
    EXPECT_EQ(TPerlinNoise::Fractal2D(3.3f, 1.7f, 2.0f, 2.0f, 0), 0.0f);

    // The vector functions use three octaves, doubling the frequency and halving the amplitude.
    // Vector1D makes three components from one input by shifting it by 0, 0.15 and 0.3.
    auto fractal = [&noise](float x) { return noise.Noise1(x) + noise.Noise1(2.0f * x) / 2.0f + noise.Noise1(4.0f * x) / 4.0f; };
    const TVector v = TPerlinNoise::Vector1D(2.6f, 3.0f);
    EXPECT_NEAR(v.x, fractal(2.6f) * 3.0f, 1e-6);
    EXPECT_NEAR(v.y, fractal(2.75f) * 3.0f, 1e-6);
    EXPECT_NEAR(v.z, fractal(2.9f) * 3.0f, 1e-6);
    EXPECT_EQ(v.w, 1.0f);
    // Here each component comes from its own coordinate, and w is 1 whatever the scale.
    const TVector p = TPerlinNoise::Vector3D(TVector(0.4f, 5.0f, -7.3f), 2.0f);
    EXPECT_NEAR(p.x, fractal(0.4f) * 2.0f, 1e-6);
    EXPECT_EQ(p.y, 0.0f); // on the lattice in every octave
    EXPECT_NEAR(p.z, fractal(-7.3f) * 2.0f, 1e-6);
    EXPECT_EQ(p.w, 1.0f);
}

} // namespace
