/*
 * Evaluates a curve record at one parameter. The entry that takes a type settles the special cases
 * first, so the samplers receive t strictly inside 0..1 and, but for a linear curve of one point,
 * enough points for at least one segment. A sampler scales t by its segment count, splits the
 * product into a whole segment and a fraction u, records both in the status and blends the points
 * around it.
 */
#include "core/math/TCurve.h"

#include "core/math/MathFunctions.h"

namespace {

TVector Point(const TVector& p)
{
    return TVector(p.x, p.y, p.z);
}

// a + b x f, w = 1.
TVector AddScaled(const TVector& a, const TVector& b, float f)
{
    return TVector(a.x + b.x * f, a.y + b.y * f, a.z + b.z * f);
}

// floor(value) held within 0..last, for a value that lies in 0..last + 1
// but may round onto its end.
int Segment(float value, int last)
{
    return Clamp(static_cast<int>(__Floor(value)), 0, last);
}

void SetStatus(TCurveSampleStatus* status, float state, float segment, float parameter)
{
    if (status)
        *status = TCurveSampleStatus{state, segment, parameter};
}

TVector SampleLinear(TCurveSampleStatus* status, const TVector* p, int n, float t)
{
    // With one point n - 1 is 0, so the divisions below would have no meaning.
    if (n == 1)
    {
        SetStatus(status, 1.0f, 0.0f, 0.0f);
        return Point(p[0]);
    }
    // With n = 5 and t = 0.6 the product is 2.4, so k = 2, d = 0.25, start = 0.5 and u = 0.4: the
    // sample lies four tenths of the way from point 2 to point 3.
    const int k = Segment(t * static_cast<float>(n - 1), n - 2);
    const float d = 1.0f / static_cast<float>(n - 1);
    const float start = d * static_cast<float>(k);
    if (t == start)
    {
        SetStatus(status, 1.0f, static_cast<float>(k), 0.0f);
        return Point(p[k]);
    }
    const float u = (t - start) / d;
    SetStatus(status, 1.0f, static_cast<float>(k), u);
    return AddScaled(p[k], TVector::Subtract(p[k + 1], p[k]), u);
}

TVector SampleSpline(TCurveSampleStatus* status, const TVector* p, int n, float t)
{
    const int k = Segment(t * static_cast<float>(n - 1), n - 2);
    const float u = (t - static_cast<float>(k) / static_cast<float>(n - 1)) * static_cast<float>(n - 1);
    SetStatus(status, 1.0f, static_cast<float>(k), u);
    // The curve has no point before the first or after the last, so the end segments use the end
    // point twice.
    const TVector& p0 = p[Max(k - 1, 0)];
    const TVector& p1 = p[k];
    const TVector& p2 = p[k + 1];
    const TVector& p3 = k + 1 < n - 1 ? p[k + 2] : p[n - 1];
    const float u2 = u * u;
    const float u3 = u2 * u;
    auto blend = [&](float c0, float c1, float c2, float c3) {
        // A Catmull-Rom blend: u = 0 leaves c1 and u = 1 leaves c2, so the curve passes through
        // its points and neighbouring segments meet.
        return 0.5f * (2.0f * c1 + (c2 - c0) * u + (2.0f * c0 - 5.0f * c1 + 4.0f * c2 - c3) * u2 +
                       (3.0f * c1 - 3.0f * c2 + c3 - c0) * u3);
    };
    return TVector(blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y), blend(p0.z, p1.z, p2.z, p3.z));
}

TVector SampleBezier(TCurveSampleStatus* status, const TVector* p, int n, float t)
{
    // n is at least 4 here, so there is at least one segment. With n = 8 and t = 0.75, v = 1.5
    // selects points 4 to 7 with u = 0.5 and weights 0.125, 0.375, 0.375, 0.125.
    const int segments = n / 4;
    const float v = t * static_cast<float>(segments);
    const int b = Segment(v, segments - 1);
    const float u = v - static_cast<float>(b);
    SetStatus(status, 1.0f, static_cast<float>(4 * b + 1), u);
    const float r = 1.0f - u;
    const float w0 = r * r * r;
    const float w1 = 3.0f * u * r * r;
    const float w2 = 3.0f * u * u * r;
    const float w3 = u * u * u;
    const TVector* c = p + 4 * b;
    return TVector(w0 * c[0].x + w1 * c[1].x + w2 * c[2].x + w3 * c[3].x,
                   w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y,
                   w0 * c[0].z + w1 * c[1].z + w2 * c[2].z + w3 * c[3].z);
}

} // namespace

TVector TCurve::Sample(float t) const
{
    TCurveSampleStatus status;
    return _Sample(type, &status, this, t);
}

TVector TCurve::_Sample(int32_t type, TCurveSampleStatus* status, const TCurve* curve, float t)
{
    // Written before any early return, so that a caller's status is defined on every path; state 0
    // also stands for an unknown type or an empty curve.
    SetStatus(status, 0.0f, 0.0f, 0.0f);
    if (type != Linear && type != Spline && type != Bezier)
        return TVector(0.0f, 0.0f, 0.0f);
    // The stored count is data, and the clamp keeps every index below within the points array.
    const int n = Clamp(curve->count, 0, MaxPoints);
    if (n == 0)
        return TVector(0.0f, 0.0f, 0.0f);
    const TVector* p = curve->points;
    // Curves too short for their kind stay on the first point; a linear
    // curve of one point does too, through its sampler.
    const int shortest = type == Spline ? 1 : type == Bezier ? 3 : 0;
    // A NaN parameter counts as the start.
    if (!(t > 0.0f) || n <= shortest)
        return Point(p[0]);
    if (t >= 1.0f)
    {
        SetStatus(status, 2.0f, 0.0f, 0.0f);
        return Point(p[n - 1]);
    }
    if (type == Linear)
        return SampleLinear(status, p, n, t);
    if (type == Spline)
        return SampleSpline(status, p, n, t);
    return SampleBezier(status, p, n, t);
}
