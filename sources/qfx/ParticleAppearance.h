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
#include "qfx/ParticleLanes.h"

#include <cstdint>

#include <emmintrin.h>

namespace ParticleAppearance {

constexpr int FacingModes = 10;

// The fraction of a segment of the given length from its start at x, held
// within 0..1; 1 (the end value) for a segment of no length. Four segments
// side by side, one per lane.
inline __m128 Fractions(__m128 from, __m128 length, __m128 x)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    // Computed for every lane; the lanes of empty segments take 1 instead.
    const __m128 t = _mm_div_ps(_mm_sub_ps(x, from), length);
    // Below 0 gives 0, above 1 gives 1, anything else (a NaN too) stays.
    const __m128 held = SelectLanes(_mm_cmplt_ps(t, zero), zero, SelectLanes(_mm_cmpgt_ps(t, one), one, t));
    return SelectLanes(_mm_cmpgt_ps(length, zero), held, one);
}

// a + (b - a) t, with b - a given.
inline __m128 Mix(__m128 a, __m128 difference, __m128 t)
{
    return _mm_add_ps(a, _mm_mul_ps(difference, t));
}

// The level of detail at a distance: particles of a lower class are skipped.
int LodLevel(float distance);

// The sizes of four particles at their ages, one per lane: before the middle
// time from the start size to the middle size, from then on from the middle
// size to the end size.
inline __m128 Sizes(__m128 age, __m128 middleTime, __m128 start, __m128 middle, __m128 end)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 early = _mm_cmplt_ps(age, middleTime);
    const __m128 from = SelectLanes(early, zero, middleTime);
    const __m128 length = SelectLanes(early, _mm_sub_ps(middleTime, zero), _mm_sub_ps(_mm_set1_ps(1.0f), middleTime));
    const __m128 a = SelectLanes(early, start, middle);
    const __m128 difference = SelectLanes(early, _mm_sub_ps(middle, start), _mm_sub_ps(end, middle));
    return Mix(a, difference, Fractions(from, length, age));
}

// The particle's size at its age.
inline float Size(const TParticle& p)
{
    return _mm_cvtss_f32(Sizes(_mm_set1_ps(p.age), _mm_set1_ps(p.sizeMiddleTime), _mm_set1_ps(p.startSize),
                               _mm_set1_ps(p.middleSize), _mm_set1_ps(p.endSize)));
}

// The colour curve of emitter data: its three segments taken apart once, so
// that colours cost a comparison per segment passed, one division for four
// ages and the mixing of the four channels side by side.
class TColorCurve
{
public:
    explicit TColorCurve(const TParticleEmitterData& data)
        : keyTime1(_mm_set1_ps(data.keyTime1)), keyTime2(_mm_set1_ps(data.keyTime2)), tint(Lanes(data.tint)),
          segments{{data.colorKeys[0], data.colorKeys[1], 0.0f, data.keyTime1},
                   {data.colorKeys[1], data.colorKeys[2], data.keyTime1, data.keyTime2},
                   {data.colorKeys[2], data.colorKeys[3], data.keyTime2, 1.0f}}
    {
    }

    // The colour at an age, times the tint.
    TColor At(float age) const
    {
        TColor color;
        _mm_storeu_ps(&color.r, _ChannelsAt(_mm_set1_ps(age))[0]);
        return color;
    }

    // The colours of four ages packed as TColor::ToARGB packs them, one per
    // 32-bit lane.
    __m128i ARGBAt(__m128 ages) const
    {
        const TChannels channels = _ChannelsAt(ages);
        // Each channel held within 0..1 (a NaN gives 0: the maximum takes
        // its second operand), times 255, truncated; blue, green, red and
        // alpha in that order, then narrowed into the bytes of one word.
        __m128i bgra[4];
        for (int k = 0; k < 4; ++k)
        {
            __m128 held = _mm_max_ps(channels[k], _mm_setzero_ps());
            held = _mm_min_ps(held, _mm_set1_ps(1.0f));
            const __m128i bytes = _mm_cvttps_epi32(_mm_mul_ps(held, _mm_set1_ps(255.0f)));
            bgra[k] = _mm_shuffle_epi32(bytes, _MM_SHUFFLE(3, 0, 1, 2));
        }
        return _mm_packus_epi16(_mm_packs_epi32(bgra[0], bgra[1]), _mm_packs_epi32(bgra[2], bgra[3]));
    }

private:
    static __m128 Lanes(const TVector& v) { return _mm_setr_ps(v.x, v.y, v.z, v.w); }

    struct TSegment
    {
        TSegment(const TVector& a, const TVector& b, float from, float to)
            : start(Lanes(a)), difference(_mm_sub_ps(Lanes(b), Lanes(a))), from(_mm_set1_ps(from)),
              length(_mm_set1_ps(to - from))
        {
        }
        __m128 start;
        __m128 difference;
        // In every lane.
        __m128 from;
        __m128 length;
    };

    // Red, green, blue and alpha of each of four ages.
    struct TChannels
    {
        const __m128& operator[](int k) const { return lanes[k]; }
        __m128 lanes[4];
    };

    // Each age's segment (the first one it is below the end key of) gives
    // the fraction; each key is mixed as Mix mixes, times the tint.
    TChannels _ChannelsAt(__m128 ages) const
    {
        const __m128 first = _mm_cmplt_ps(ages, keyTime1);
        const __m128 second = _mm_cmplt_ps(ages, keyTime2);
        const auto pick = [&](__m128 TSegment::*field) {
            return SelectLanes(first, segments[0].*field, SelectLanes(second, segments[1].*field, segments[2].*field));
        };
        float t[4];
        _mm_storeu_ps(t, Fractions(pick(&TSegment::from), pick(&TSegment::length), ages));
        const int firstBits = _mm_movemask_ps(first);
        const int secondBits = _mm_movemask_ps(second);
        TChannels channels;
        for (int k = 0; k < 4; ++k)
        {
            const int bit = 1 << k;
            const TSegment& s = (firstBits & bit) ? segments[0] : ((secondBits & bit) ? segments[1] : segments[2]);
            channels.lanes[k] = _mm_mul_ps(Mix(s.start, s.difference, _mm_set1_ps(t[k])), tint);
        }
        return channels;
    }

    // In every lane.
    __m128 keyTime1;
    __m128 keyTime2;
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
