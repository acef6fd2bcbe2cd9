#pragma once
// How a particle looks when drawn: its size and colour along its life, the
// level of detail by distance, and the facing frame its sprite lies in.
//
// Curves: each segment runs from its start time to its end time and holds its
// end value outside that range; a segment of length 0 (or less), which data
// can make with equal key times or a middle time of 0 or 1, gives its end
// value.
//
// Facing modes 0 to 9 (axes are rows of the frame):
//   0 the camera's world matrix; 1 and 2 per particle (along its direction,
//   or away from the emitter's node, with the camera's axis 1 made
//   perpendicular); 3 the node's world matrix; 4 x, y, z; 5 x, z, y; 6 z, y, x;
//   7 and 9 the camera's axis 0 with the node's axis 1 or axis 0 made
//   perpendicular; 8 the node's axis 2 as axis 1 with the camera's axis 0
//   made perpendicular.

#include "core/math/TColor.h"
#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/particle/TParticle.h"
#include "engine/particle/TParticleEmitterData.h"

#include <cstdint>

#include <emmintrin.h>

namespace ParticleAppearance {

constexpr int FacingModes = 10;

// The fraction of a segment of the given length from its start at x, held
// within 0..1; 1 (the end value) for a segment of no length.
inline float Fraction(float from, float length, float x)
{
    if (!(length > 0.0f))
        return 1.0f;
    const float t = (x - from) / length;
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// a + (b - a) t, with b - a given.
inline float Mix(float a, float difference, float t)
{
    return a + difference * t;
}

// The level of detail at a distance: particles of a lower class are skipped.
int LodLevel(float distance);

// The particle's size at its age.
inline float Size(const TParticle& p)
{
    const float middle = p.sizeMiddleTime;
    if (p.age < middle)
        return Mix(p.startSize, p.middleSize - p.startSize, Fraction(0.0f, middle - 0.0f, p.age));
    return Mix(p.middleSize, p.endSize - p.middleSize, Fraction(middle, 1.0f - middle, p.age));
}

// The colour curve of emitter data: its three segments taken apart once, so
// that a colour at an age costs one comparison per segment passed, one
// division and the mixing of the four channels side by side.
class TColorCurve
{
public:
    explicit TColorCurve(const TParticleEmitterData& data)
        : keyTime1(data.keyTime1), keyTime2(data.keyTime2), tint(Lanes(data.tint)),
          segments{{data.colorKeys[0], data.colorKeys[1], 0.0f, data.keyTime1},
                   {data.colorKeys[1], data.colorKeys[2], data.keyTime1, data.keyTime2},
                   {data.colorKeys[2], data.colorKeys[3], data.keyTime2, 1.0f}}
    {
    }

    // The colour at an age, times the tint.
    TColor At(float age) const
    {
        TColor color;
        _mm_storeu_ps(&color.r, _Mixed(age));
        return color;
    }

    // The same colour packed as TColor::ToARGB packs it.
    uint32_t ARGBAt(float age) const
    {
        // Each channel held within 0..1 (a NaN gives 0: the maximum takes
        // its second operand), times 255, truncated; then blue, green, red
        // and alpha narrowed into the bytes of one word.
        __m128 channels = _mm_max_ps(_Mixed(age), _mm_setzero_ps());
        channels = _mm_min_ps(channels, _mm_set1_ps(1.0f));
        const __m128i bytes = _mm_cvttps_epi32(_mm_mul_ps(channels, _mm_set1_ps(255.0f)));
        const __m128i bgra = _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 0, 1, 2));
        const __m128i words = _mm_packs_epi32(bgra, bgra);
        return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    }

private:
    static __m128 Lanes(const TVector& v) { return _mm_setr_ps(v.x, v.y, v.z, v.w); }

    struct TSegment
    {
        TSegment(const TVector& a, const TVector& b, float from, float to)
            : start(Lanes(a)), difference(_mm_sub_ps(Lanes(b), Lanes(a))), from(from), length(to - from)
        {
        }
        __m128 start;
        __m128 difference;
        float from;
        float length;
    };

    // Red, green, blue and alpha: each key mixed as Mix mixes, times the tint.
    __m128 _Mixed(float age) const
    {
        const TSegment& s = age < keyTime1 ? segments[0] : (age < keyTime2 ? segments[1] : segments[2]);
        const __m128 t = _mm_set1_ps(Fraction(s.from, s.length, age));
        return _mm_mul_ps(_mm_add_ps(s.start, _mm_mul_ps(s.difference, t)), tint);
    }

    float keyTime1;
    float keyTime2;
    __m128 tint;
    TSegment segments[3];
};

// The colour at an age from the data's four keys, times the tint.
inline TColor Color(const TParticleEmitterData& data, float age)
{
    return TColorCurve(data).At(age);
}
// Axis 0 = a, axis 1 = b made perpendicular to it; rows 0 to 2 of the
// result, row 3 (0, 0, 0, 1).
TMatrix KeepFirst(const TVector& a, const TVector& b);
// Axis 1 = b, axis 0 = a made perpendicular to it.
TMatrix KeepSecond(const TVector& a, const TVector& b);
// The frame of a mode that holds for a whole system (0 and 3 to 9); false for
// the per-particle modes 1 and 2 and for modes outside 0..9.
bool SystemFrame(int mode, const TMatrix& camera, const TMatrix& node, TMatrix& frame);
// The frame of a per-particle mode (1 or 2).
TMatrix ParticleFrame(int mode, const TMatrix& camera, const TMatrix& node, const TParticle& particle);

} // namespace ParticleAppearance
