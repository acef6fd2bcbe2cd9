/*
 * Samples linear, spline and Bezier curves at known parameters and compares the points with values
 * worked out by hand. A curve is a fixed-size record whose type and count decide how its point
 * array is read; Sample takes t from 0 to 1, and _Sample also takes the type and reports where it
 * landed through a status. Other tests cover records with too few points, unknown types, counts
 * beyond the array and parameters outside the range.
 */
#include "core/math/TCurve.h"

#include "MathReference.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <memory>

namespace {

std::unique_ptr<TCurve> MakeCurve(int32_t type, std::initializer_list<TVector> points)
{
    auto curve = std::make_unique<TCurve>();
    curve->type = type;
    curve->count = static_cast<int32_t>(points.size());
    int i = 0;
    // The odd w of 7 makes a sample that copied w from its points stand out. The list must not be
    // longer than the record's point array, as nothing here checks it.
    for (const TVector& p : points)
        curve->points[i++] = TVector(p.x, p.y, p.z, 7.0f); // w is not carried over
    return curve;
}

// In the cases below, state is 0 at the start of a curve, 1 between its ends and 2 at its end.
// Parameter is the fraction within the segment, which is why it alone gets a tolerance.
void ExpectStatus(const TCurveSampleStatus& status, float state, float segment, float parameter)
{
    EXPECT_EQ(status.state, state);
    EXPECT_EQ(status.segment, segment);
    EXPECT_NEAR(status.parameter, parameter, 1e-6f);
}

struct TSampleCase
{
    float t;
    TVector point;
};

void ExpectSamples(const TCurve& curve, std::initializer_list<TSampleCase> cases)
{
    for (const TSampleCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "t = " << c.t);
        ExpectVectorNear(curve.Sample(c.t), c.point, 1e-5f);
    }
}

TEST(TCurve, LinearCurveAtItsKnotsAndBetween)
{
    // The segments share t equally, whatever their lengths. At t = 0.75, two segments give 1.5:
    // segment 1, halfway along, so x is 1 + 0.5 x 2 = 2.
    const auto curve = MakeCurve(TCurve::Linear, {TVector(0, 0, 0), TVector(1, 0, 0), TVector(3, 0, 0)});
    ExpectSamples(*curve, {{-1.0f, TVector(0, 0, 0)}, {0.0f, TVector(0, 0, 0)}, {0.25f, TVector(0.5f, 0, 0)},
                           {0.5f, TVector(1, 0, 0)}, {0.75f, TVector(2, 0, 0)}, {1.0f, TVector(3, 0, 0)},
                           {4.0f, TVector(3, 0, 0)}});
    TCurveSampleStatus status;
    TCurve::_Sample(TCurve::Linear, &status, curve.get(), 0.75f);
    ExpectStatus(status, 1.0f, 1.0f, 0.5f);
}

TEST(TCurve, LinearCurvesOfOneOrNoPointStayInTheirPoints)
{
    auto curve = MakeCurve(TCurve::Linear, {TVector(4, 5, 6)});
    ExpectSamples(*curve, {{-1.0f, TVector(4, 5, 6)}, {0.3f, TVector(4, 5, 6)}, {1.0f, TVector(4, 5, 6)}});
    // The record's first point is not part of an empty curve.
    curve->count = 0;
    for (int32_t type : {TCurve::Linear, TCurve::Spline, TCurve::Bezier})
    {
        curve->type = type;
        ExpectSamples(*curve, {{0.0f, TVector(0, 0, 0)}, {0.5f, TVector(0, 0, 0)}, {1.0f, TVector(0, 0, 0)}});
    }
}

TEST(TCurve, SplinePassesThroughItsPoints)
{
    const auto curve =
        MakeCurve(TCurve::Spline, {TVector(0, 0, 0), TVector(1, 1, 0), TVector(2, 0, 0), TVector(3, 1, 0)});
    const float third = 1.0f / 3.0f;
    ExpectSamples(*curve, {{0.0f, TVector(0, 0, 0)}, {third, TVector(1, 1, 0)}, {2.0f * third, TVector(2, 0, 0)},
                           {1.0f, TVector(3, 1, 0)}});
    // Inside the middle segment, worked by hand: 0.5 x (2 + (-6) / 4 + 4 / 8).
    TCurveSampleStatus status;
    // That sum is the y part, from the Catmull-Rom formula with y values 0, 1, 0, 1. For x the
    // square and cube terms cancel, leaving 0.5 x (2 + 2 x 0.5) = 1.5.
    ExpectVectorNear(TCurve::_Sample(TCurve::Spline, &status, curve.get(), 0.5f), TVector(1.5f, 0.5f, 0.0f), 1e-5f);
    ExpectStatus(status, 1.0f, 1.0f, 0.5f);
    TCurve::_Sample(TCurve::Spline, &status, curve.get(), 0.0f);
    ExpectStatus(status, 0.0f, 0.0f, 0.0f);
    TCurve::_Sample(TCurve::Spline, &status, curve.get(), 1.0f);
    EXPECT_EQ(status.state, 2.0f);
}

TEST(TCurve, SplineReproducesEvenlySpacedPointsOnALine)
{
    const auto curve = MakeCurve(TCurve::Spline, {TVector(0, 0, 0), TVector(1, 2, -1), TVector(2, 4, -2),
                                                  TVector(3, 6, -3), TVector(4, 8, -4)});
    // These parameters all fall between 0.25 and 0.75, in the two middle segments, where the four
    // points the spline blends are real ones. The end segments lack an outer neighbour and are not
    // tested here.
    for (float t : {0.3f, 0.5f, 0.6f, 0.7f})
        ExpectVectorNear(curve->Sample(t), TVector(4.0f * t, 8.0f * t, -4.0f * t), 1e-5f);
}

TEST(TCurve, SplineThroughTwoPointsMeetsTheMidpointHalfway)
{
    const auto curve = MakeCurve(TCurve::Spline, {TVector(2, 4, 6), TVector(4, 0, -6)});
    ExpectSamples(*curve, {{0.5f, TVector(3, 2, 0)}, {0.0f, TVector(2, 4, 6)}, {1.0f, TVector(4, 0, -6)}});
    const auto single = MakeCurve(TCurve::Spline, {TVector(2, 4, 6)});
    ExpectSamples(*single, {{0.5f, TVector(2, 4, 6)}, {1.0f, TVector(2, 4, 6)}});
}

TEST(TCurve, BezierSegmentsOfFourControlPoints)
{
    // Segments do not share control points, so the joint (8, 0, 0) is stored twice to keep the
    // curve connected.
    const auto curve = MakeCurve(TCurve::Bezier, {TVector(0, 0, 0), TVector(0, 8, 0), TVector(8, 8, 0),
                                                  TVector(8, 0, 0), TVector(8, 0, 0), TVector(8, -8, 0),
                                                  TVector(16, -8, 0), TVector(16, 0, 8)});
    // Halfway along a segment: (P0 + 3 P1 + 3 P2 + P3) / 8.
    ExpectSamples(*curve, {{0.0f, TVector(0, 0, 0)}, {0.25f, TVector(4, 6, 0)}, {0.5f, TVector(8, 0, 0)},
                           {0.75f, TVector(12, -6, 1)}, {1.0f, TVector(16, 0, 8)}});
    TCurveSampleStatus status;
    TCurve::_Sample(TCurve::Bezier, &status, curve.get(), 0.625f);
    // 0.625 over two segments is 1.25, a quarter into the second. The segment value expected here
    // is 5, where the linear and spline cases expect the plain segment number.
    ExpectStatus(status, 1.0f, 5.0f, 0.25f);
}

TEST(TCurve, BezierUsesWholeSegmentsOnly)
{
    auto curve = MakeCurve(TCurve::Bezier, {TVector(0, 0, 0), TVector(0, 8, 0), TVector(8, 8, 0), TVector(8, 0, 0),
                                            TVector(50, 50, 50), TVector(60, 60, 60), TVector(70, 70, 70)});
    // Seven points make one whole segment, so t is used as it stands: at 0.25, y is (3 x 0.5625 x
    // 0.25 + 3 x 0.75 x 0.0625) x 8 = 4.5. The curve nears (8, 0, 0) and then jumps at t = 1.
    ExpectSamples(*curve, {{0.25f, TVector(1.25f, 4.5f, 0)}, {0.5f, TVector(4, 6, 0)}, {0.9f, TVector(7.776f, 2.16f, 0)}});
    // At the end the curve is its last point, whether a segment uses it or not.
    ExpectSamples(*curve, {{1.0f, TVector(70, 70, 70)}});
    // Fewer than four points make no segment: the curve stays on its first.
    curve->points[0] = TVector(1, 2, 3);
    curve->count = 3;
    ExpectSamples(*curve, {{0.5f, TVector(1, 2, 3)}, {1.0f, TVector(1, 2, 3)}});
}

TEST(TCurve, UnknownTypesGiveTheOrigin)
{
    // Even at t = 0 an unknown type must not fall back to the first point.
    const auto curve = MakeCurve(3, {TVector(1, 2, 3), TVector(4, 5, 6)});
    ExpectSamples(*curve, {{0.0f, TVector(0, 0, 0)}, {0.5f, TVector(0, 0, 0)}});
    ExpectVectorNear(TCurve::_Sample(-1, nullptr, curve.get(), 0.5f), TVector(0, 0, 0), 0.0f);
}

TEST(TCurve, CountsAndParametersOutsideTheRecordAreHeld)
{
    auto curve = std::make_unique<TCurve>();
    curve->type = TCurve::Linear;
    for (int i = 0; i < TCurve::MaxPoints; ++i)
        curve->points[i] = TVector(float(i), 0.0f, 0.0f);
    // The count is held to the 1024 points of the array, so t = 1 reads index 1023 and t = 0.5
    // lands at 511.5. A negative count acts as an empty curve.
    curve->count = 5000;
    ExpectVectorNear(curve->Sample(1.0f), TVector(1023.0f, 0.0f, 0.0f), 0.0f);
    ExpectVectorNear(curve->Sample(0.5f), TVector(511.5f, 0.0f, 0.0f), 1e-3f);
    curve->count = -3;
    ExpectVectorNear(curve->Sample(0.5f), TVector(0.0f, 0.0f, 0.0f), 0.0f);
    curve->count = 4;
    ExpectVectorNear(curve->Sample(std::numeric_limits<float>::quiet_NaN()), TVector(0.0f, 0.0f, 0.0f), 0.0f);
    // Just below 1 stays inside the last segment.
    ExpectVectorNear(curve->Sample(0.99999994f), TVector(3.0f, 0.0f, 0.0f), 1e-5f);
}

} // namespace
