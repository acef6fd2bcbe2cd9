#include "qgame/effects/ScreenMotion.h"

#include "core/math/TMatrix.h"

#include <cmath>
#include <limits>

namespace ScreenMotion {

float LargestShift(const TMatrix& viewBefore, const TMatrix& worldNow, const TMatrix& projection, float nearClip,
                   int width, int height)
{
    constexpr float Unbounded = std::numeric_limits<float>::infinity();
    const float* p = projection.m;
    // Row vectors: a plain perspective scales x and y, may shift them by the
    // depth, and divides by w = +-z.
    for (int zero : {1, 2, 3, 4, 6, 7, 12, 13, 15})
    {
        if (p[zero] != 0.0f)
            return Unbounded;
    }
    if (std::fabs(p[11]) != 1.0f || p[0] == 0.0f || p[5] == 0.0f || !(nearClip > 0.0f))
        return Unbounded;

    // A point p of the view now lies at p x Q + t in the view before.
    const TMatrix motion = TMatrix::MultiplyAffine(worldNow, viewBefore);
    float turn = 0.0f;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            const float d = motion.m[row * 4 + column] - (row == column ? 1.0f : 0.0f);
            turn += d * d;
        }
    }
    // |p x (Q - I)| is at most |p| times the Frobenius norm of Q - I.
    turn = std::sqrt(turn);
    const float travel = std::sqrt(motion.m[12] * motion.m[12] + motion.m[13] * motion.m[13] + motion.m[14] * motion.m[14]);

    // Inside the view |x| <= ax |z| and |y| <= ay |z|, so |p| <= k |z|.
    const float ax = (1.0f + std::fabs(p[8])) / std::fabs(p[0]);
    const float ay = (1.0f + std::fabs(p[9])) / std::fabs(p[5]);
    const float k = std::sqrt(1.0f + ax * ax + ay * ay);
    // The point moves by e, |e| <= turn |p| + travel: at most this share of
    // its depth, the largest at the near plane.
    const float share = turn * k + travel / nearClip;
    if (!(share < 1.0f))
        return Unbounded;
    // x/z changes by (e.x - (x/z) e.z) / z', at most share (1 + ax) / (1 - share);
    // the screen's half width spans x/z = 1 / |p[0]|.
    const float across = 0.5f * static_cast<float>(width) * std::fabs(p[0]) * share * (1.0f + ax) / (1.0f - share);
    const float down = 0.5f * static_cast<float>(height) * std::fabs(p[5]) * share * (1.0f + ay) / (1.0f - share);
    return across + down;
}

} // namespace ScreenMotion
