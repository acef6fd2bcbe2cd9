#pragma once
// TBox: an axis-aligned box of four vectors in this order:
// - centre: (minimum + maximum) / 2, its w the bounding sphere's radius (half
//   the diagonal);
// - size: maximum - minimum, its w the length of the diagonal;
// - minimum corner, its w the valid flag: 1 once the box holds a point, 0
//   while it is empty;
// - maximum corner.
// Centre and size are derived: whoever changes the corners calls Update.
// TBox{} is the empty box.

#include "core/math/TVector.h"
#include "core/system/templates/MinMax.h"

#include <type_traits>

class TMatrix;

class TBox
{
public:
    // Recomputes centre and size from the corners; the corners, their w
    // included, are left as they are.
    void Update();
    TVector& GetSize() { return size; }
    const TVector& GetSize() const { return size; }
    bool IsEmpty() const { return minimum.w == 0.0f; }

    // Widens the corners to hold the point; an empty box takes it as both
    // corners (w = 1) and becomes valid. Centre and size are not updated.
    void AddPoint(const TVector& point)
    {
        if (IsEmpty())
        {
            minimum = TVector(point.x, point.y, point.z, 1.0f);
            maximum = TVector(point.x, point.y, point.z, 1.0f);
            return;
        }
        minimum.x = Min(minimum.x, point.x);
        minimum.y = Min(minimum.y, point.y);
        minimum.z = Min(minimum.z, point.z);
        maximum.x = Max(maximum.x, point.x);
        maximum.y = Max(maximum.y, point.y);
        maximum.z = Max(maximum.z, point.z);
    }

    // The bounding box of the source box's eight corners transformed by the
    // matrix, updated.
    static void Transform(const TMatrix& matrix, const TBox& source, TBox& result);

    // The box placed by the world matrix, against the frustum of the
    // view-projection (clip space -w <= x, y <= w, 0 <= z <= w): 0 outside,
    // 1 inside, 2 intersecting.
    static int IsInFrustum(const TBox& box, const TMatrix& world, const TMatrix& viewProjection);

    TVector centre;
    TVector size;
    TVector minimum;
    TVector maximum;
};

static_assert(sizeof(TBox) == 64, "a box is four vectors");
static_assert(std::is_standard_layout_v<TBox> && std::is_trivially_copyable_v<TBox>,
              "boxes are stored in images and files as they stand");
