#pragma once
// TPerlinNoise: classic gradient noise on a lattice of 256 cells that
// repeats, and fractal sums of it, for shaking and wobble effects. The
// tables (a permutation of 0..255 and 1-, 2- and 3-D gradients) are built
// from a fixed pseudo-random sequence, so they are the same in every run;
// the process-wide tables are built once, on first use.
//
// noise1 and noise2 are 0 on every lattice point. Inputs are shifted by 4096
// before the lattice is taken; the lattice repeats every 256 cells on either
// side of zero.

#include "core/math/TVector.h"

#include <cstdint>

class TPerlinNoise
{
public:
    static constexpr int Size = 256;

    // Builds the tables.
    TPerlinNoise();

    // The process-wide tables.
    static const TPerlinNoise& Get();

    float Noise1(float x) const;
    float Noise2(float x, float y) const;

    // The sum over i < octaves of noise2(x beta^i, y beta^i) / alpha^i.
    static float Fractal2D(float x, float y, float alpha, float beta, int octaves);
    // (F(t), F(t + 0.15), F(t + 0.3)) x s, w = 1, with F(x) the sum over i < 3
    // of noise1(x 2^i) / 2^i.
    static TVector Vector1D(float t, float s);
    // (F(p.x), F(p.y), F(p.z)) x s, w = 1.
    static TVector Vector3D(const TVector& p, float s);

    // A cell's gradient is found through the permutation twice in 2-D, whose
    // first value plus a cell index may reach 2 x 255: the permutation is
    // repeated over twice its size (and two more). The gradients are repeated
    // for indices 256 and 257.
    int32_t permutation[2 * Size + 2];
    double gradient1[Size + 2];
    float gradient2[Size + 2][2];
    float gradient3[Size + 2][3];
};
