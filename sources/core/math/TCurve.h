#pragma once
// TCurve: a curve record as level and vehicle data store it: a type (0
// linear, 1 spline through the points, 2 cubic Bezier segments of four
// control points each), a word the curve's owner may use, the point count and
// room for 1,024 points. Sampling runs over the parameter 0..1 and gives a
// point with w = 1; the count is held within 0..1,024, and a curve without
// points samples as (0, 0, 0).

#include "core/math/TVector.h"

#include <cstdint>
#include <type_traits>

// Where a sample fell: state 0 at or before the start, 1 inside, 2 at or
// after the end; the segment's first point index; the parameter within the
// segment.
struct TCurveSampleStatus
{
    float state;
    float segment;
    float parameter;
};

class TCurve
{
public:
    static constexpr int32_t Linear = 0;
    static constexpr int32_t Spline = 1;
    static constexpr int32_t Bezier = 2;
    static constexpr int32_t MaxPoints = 1024;

    // The point at t by the curve's own type.
    TVector Sample(float t) const;
    // The point at t by the given type; status may be null. Any other type
    // gives (0, 0, 0).
    static TVector _Sample(int32_t type, TCurveSampleStatus* status, const TCurve* curve, float t);

    int32_t type;
    int32_t word;
    int32_t count;
    TVector points[MaxPoints];
};

static_assert(sizeof(TCurve) == 12 + 1024 * 16, "a curve record holds three words and 1,024 points");
static_assert(std::is_standard_layout_v<TCurve> && std::is_trivially_copyable_v<TCurve>,
              "curves are stored in images as they stand");
