#include "core/math/TPerlinNoise.h"

#include <cmath>

namespace {

// The fixed sequence the tables are drawn from: a linear congruential
// generator started at 1, state x 214013 + 2531011, whose outputs are bits 16
// to 30 of the state. Tables drawn from it are the same in every run and on
// every platform.
class TTableSequence
{
public:
    int Next()
    {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }

private:
    uint32_t state = 1;
};

// A gradient component in -1..1 - 1/256.
float GradientComponent(TTableSequence& sequence)
{
    return static_cast<float>(sequence.Next() % (2 * TPerlinNoise::Size) - TPerlinNoise::Size) /
           TPerlinNoise::Size;
}

// Scales to unit length; a zero gradient stays zero.
template <int N>
void Normalize(float (&v)[N])
{
    float sum = 0.0f;
    for (float c : v)
        sum += c * c;
    const float length = std::sqrt(sum);
    if (length == 0.0f)
        return;
    for (float& c : v)
        c /= length;
}

// The lattice cell and offsets of one coordinate: t = value + 4096, cells
// b0 = floor(t) and b1 = b0 + 1 wrapped to 0..255, offsets r0 = t - floor(t)
// and r1 = r0 - 1. For t of 0 and more, floor is the integer part; below,
// floor keeps the offset within 0..1 and the lattice going on below zero. A
// value that is not finite gives cell 0 and offset 0.
struct TLattice
{
    int b0;
    int b1;
    float r0;
    float r1;
};

TLattice Lattice(float value)
{
    const float t = value + 4096.0f;
    if (!std::isfinite(t))
        return TLattice{0, 1, 0.0f, -1.0f};
    const float whole = std::floor(t);
    int cell = static_cast<int>(std::fmod(whole, static_cast<float>(TPerlinNoise::Size)));
    if (cell < 0)
        cell += TPerlinNoise::Size;
    const float r0 = t - whole;
    return TLattice{cell, (cell + 1) % TPerlinNoise::Size, r0, r0 - 1.0f};
}

float SCurve(float r)
{
    return r * r * (3.0f - 2.0f * r);
}

float Lerp(float s, float a, float b)
{
    return a + s * (b - a);
}

// F(x): three octaves of noise1, each of twice the frequency and half the
// amplitude of the one before.
float Fractal1D(const TPerlinNoise& noise, float x)
{
    float sum = 0.0f;
    float scale = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        sum += noise.Noise1(x * scale) / scale;
        scale *= 2.0f;
    }
    return sum;
}

} // namespace

TPerlinNoise::TPerlinNoise()
{
    TTableSequence sequence;
    for (int i = 0; i < Size; ++i)
    {
        permutation[i] = i;
        gradient1[i] = static_cast<double>(sequence.Next() % (2 * Size) - Size) / Size;
        for (float& c : gradient2[i])
            c = GradientComponent(sequence);
        Normalize(gradient2[i]);
        for (float& c : gradient3[i])
            c = GradientComponent(sequence);
        Normalize(gradient3[i]);
    }
    for (int i = Size - 1; i > 0; --i)
    {
        const int j = sequence.Next() % Size;
        const int32_t kept = permutation[i];
        permutation[i] = permutation[j];
        permutation[j] = kept;
    }
    for (int i = 0; i < Size + 2; ++i)
        permutation[Size + i] = permutation[i];
    for (int i = 0; i < 2; ++i)
    {
        gradient1[Size + i] = gradient1[i];
        gradient2[Size + i][0] = gradient2[i][0];
        gradient2[Size + i][1] = gradient2[i][1];
        for (int j = 0; j < 3; ++j)
            gradient3[Size + i][j] = gradient3[i][j];
    }
}

const TPerlinNoise& TPerlinNoise::Get()
{
    static const TPerlinNoise tables;
    return tables;
}

float TPerlinNoise::Noise1(float x) const
{
    const TLattice l = Lattice(x);
    const double u = l.r0 * gradient1[permutation[l.b0]];
    const double v = l.r1 * gradient1[permutation[l.b1]];
    return static_cast<float>(u + SCurve(l.r0) * (v - u));
}

float TPerlinNoise::Noise2(float x, float y) const
{
    const TLattice lx = Lattice(x);
    const TLattice ly = Lattice(y);
    const int i = permutation[lx.b0];
    const int j = permutation[lx.b1];
    auto corner = [this](int index, float rx, float ry) {
        const float* g = gradient2[permutation[index]];
        return rx * g[0] + ry * g[1];
    };
    const float sx = SCurve(lx.r0);
    const float sy = SCurve(ly.r0);
    const float a = Lerp(sx, corner(i + ly.b0, lx.r0, ly.r0), corner(j + ly.b0, lx.r1, ly.r0));
    const float b = Lerp(sx, corner(i + ly.b1, lx.r0, ly.r1), corner(j + ly.b1, lx.r1, ly.r1));
    return Lerp(sy, a, b);
}

float TPerlinNoise::Fractal2D(float x, float y, float alpha, float beta, int octaves)
{
    const TPerlinNoise& noise = Get();
    float sum = 0.0f;
    float scale = 1.0f;
    for (int i = 0; i < octaves; ++i)
    {
        sum += noise.Noise2(x, y) / scale;
        scale *= alpha;
        x *= beta;
        y *= beta;
    }
    return sum;
}

TVector TPerlinNoise::Vector1D(float t, float s)
{
    const TPerlinNoise& noise = Get();
    return TVector(Fractal1D(noise, t) * s, Fractal1D(noise, t + 0.15f) * s, Fractal1D(noise, t + 0.3f) * s);
}

TVector TPerlinNoise::Vector3D(const TVector& p, float s)
{
    const TPerlinNoise& noise = Get();
    return TVector(Fractal1D(noise, p.x) * s, Fractal1D(noise, p.y) * s, Fractal1D(noise, p.z) * s);
}
