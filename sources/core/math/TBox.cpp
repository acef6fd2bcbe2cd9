#include "core/math/TBox.h"

#include "core/math/MathFunctions.h"
#include "core/math/TMatrix.h"

void TBox::Update()
{
    centre.x = (minimum.x + maximum.x) * 0.5f;
    centre.y = (minimum.y + maximum.y) * 0.5f;
    centre.z = (minimum.z + maximum.z) * 0.5f;
    size.x = maximum.x - minimum.x;
    size.y = maximum.y - minimum.y;
    size.z = maximum.z - minimum.z;
    size.w = __Sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
    centre.w = 0.5f * size.w;
}

void TBox::Transform(const TMatrix& matrix, const TBox& source, TBox& result)
{
    // Built aside, so that result may be the source.
    TBox box{};
    for (int corner = 0; corner < 8; ++corner)
    {
        const TVector point((corner & 1) ? source.maximum.x : source.minimum.x,
                            (corner & 2) ? source.maximum.y : source.minimum.y,
                            (corner & 4) ? source.maximum.z : source.minimum.z);
        box.AddPoint(matrix.TransformPoint(point));
    }
    box.Update();
    result = box;
}

int TBox::IsInFrustum(const TBox& box, const TMatrix& world, const TMatrix& viewProjection)
{
    // The planes of the combined matrix, in the box's own frame: for a point
    // p (w = 1), clip = p x M, and each plane is a combination of M's
    // columns that is not negative inside.
    const TMatrix m = TMatrix::Multiply(world, viewProjection);
    auto column = [&m](int c) { return TVector(m.m[c], m.m[4 + c], m.m[8 + c], m.m[12 + c]); };
    const TVector cx = column(0), cy = column(1), cz = column(2), cw = column(3);
    const TVector planes[6] = {
        TVector(cw.x + cx.x, cw.y + cx.y, cw.z + cx.z, cw.w + cx.w), // left
        TVector(cw.x - cx.x, cw.y - cx.y, cw.z - cx.z, cw.w - cx.w), // right
        TVector(cw.x + cy.x, cw.y + cy.y, cw.z + cy.z, cw.w + cy.w), // bottom
        TVector(cw.x - cy.x, cw.y - cy.y, cw.z - cy.z, cw.w - cy.w), // top
        cz,                                                          // near
        TVector(cw.x - cz.x, cw.y - cz.y, cw.z - cz.z, cw.w - cz.w), // far
    };
    int result = 1;
    for (const TVector& plane : planes)
    {
        // The corner farthest along the plane's normal, and the nearest.
        const TVector farthest(plane.x >= 0.0f ? box.maximum.x : box.minimum.x,
                               plane.y >= 0.0f ? box.maximum.y : box.minimum.y,
                               plane.z >= 0.0f ? box.maximum.z : box.minimum.z);
        const TVector nearest(plane.x >= 0.0f ? box.minimum.x : box.maximum.x,
                              plane.y >= 0.0f ? box.minimum.y : box.maximum.y,
                              plane.z >= 0.0f ? box.minimum.z : box.maximum.z);
        if (TVector::Dot(plane, farthest) + plane.w < 0.0f)
            return 0;
        if (TVector::Dot(plane, nearest) + plane.w < 0.0f)
            result = 2;
    }
    return result;
}
