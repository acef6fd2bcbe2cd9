#pragma once
// TRay: a half-line of a given length from an origin along a unit direction,
// as picking and line-of-sight tests use it.

#include "core/math/TVector.h"

struct TRay
{
    TVector origin{};
    TVector direction{};
    float length = 0.0f;
};
