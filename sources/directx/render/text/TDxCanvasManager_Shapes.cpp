// The canvas's line shapes: 2-D lines, rectangles and circles in the 2-D
// line batch; 3-D lines, boxes, frusta, axes, arrows and wire spheres in the
// 3-D line batch. Each sets "CanvasColor" to white first: the colour travels
// in the vertices.
#include "directx/render/text/DxCanvasSphere.h"
#include "directx/render/text/TDxCanvasManager.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/meshes/TDynamicMeshData.h"
#include "engine/renderinterfaces/TViewportManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float Pi = 3.14159265358979f;
constexpr float DegreesToRadians = 0.017453292f;
constexpr uint32_t AxisGrey = 0xff808080u;
// The x, y and z axes in opaque red, green and blue, indexed by matrix row in DrawAxes.
constexpr uint32_t AxisColors[3] = {0xffff0000u, 0xff00ff00u, 0xff0000ffu};

// The direction is not normalised here, so f counts in lengths of it: a direction of length 2 with
// f = 3 moves 6 units. A negative f steps backwards, which is how the arrows get from the tip to
// the base of the head.
TVector Along(const TVector& origin, const TVector& direction, float f)
{
    return TVector::Add(origin, TVector::Multiply(direction, f));
}

// The unit direction from a to b; left as it is when shorter than 1e-30.
TVector Direction(const TVector& from, const TVector& to)
{
    TVector d = TVector::Subtract(to, from);
    d.Normalize();
    return d;
}

} // namespace

void TDxCanvasManager::_Put(TCanvasVertex* vertex, const TVector& point, uint32_t color)
{
    *vertex = TCanvasVertex{point.x, point.y, point.z, 0.0f, 0.0f, color};
}

void TDxCanvasManager::_Put2D(TCanvasVertex* vertex, float x, float y, uint32_t color)
{
    *vertex = TCanvasVertex{x, y, 0.0f, 0.0f, 0.0f, color};
}

// The count is in vertices, two per line, and the caller fills exactly that many from the returned
// pointer. The shader the batch already has is handed on to _Alloc, or null while the batch has no
// mesh. On a null result nothing may be written, so the callers return at once.
TCanvasVertex* TDxCanvasManager::_Lines3D(int count)
{
    _SetWhite();
    TDxCanvasBatch& batch = aBatch[BatchLines3D];
    return _Alloc(BatchLines3D, count, batch.pMesh ? batch.pMesh->pShader : nullptr, nullptr);
}

int TDxCanvasManager::CircleSegments(float radius)
{
    // One more segment for every 2 units of radius on a base of 6, truncated: radius 10 gives 11,
    // and 188 or more gives 100. A radius of -12 gives 0, which DrawCircle turns away before it
    // divides by the count.
    return std::min(static_cast<int>(radius * 0.5f + 6.0f), 100);
}

int TDxCanvasManager::SphereDetail(float distance, float radius, float scale)
{
    // The distance in radii, divided by the scale; the floors of 0.1 prevent a division by zero.
    // Distance 100, radius 1 and scale 1 give 100, so detail 1; scale 4 gives 25, so detail 2.
    // Above 1000 the answer is -1 and DrawSphere draws nothing.
    const float e = distance / std::max(radius, 0.1f) / std::max(scale, 0.1f);
    if (e > 1000.0f)
        return -1;
    return e < 50.0f ? 2 : (e < 500.0f ? 1 : 0);
}

void TDxCanvasManager::DrawLine3D(const TVector& from, const TVector& to, const TColor& color)
{
    TCanvasVertex* v = _Lines3D(2);
    if (!v)
        return;
    const uint32_t argb = color.ToARGB();
    _Put(v, from, argb);
    _Put(v + 1, to, argb);
}

void TDxCanvasManager::DrawLine(float x0, float y0, float x1, float y1, const TColor& color)
{
    _SetWhite();
    TDxCanvasBatch& batch = aBatch[BatchLines2D];
    TCanvasVertex* v = _Alloc(BatchLines2D, 2, batch.pMesh ? batch.pMesh->pShader : nullptr, nullptr);
    if (!v)
        return;
    const uint32_t argb = color.ToARGB();
    _Put2D(v, x0, y0, argb);
    _Put2D(v + 1, x1, y1, argb);
}

void TDxCanvasManager::DrawOrientedBox(const TMatrix& matrix, const TBox& box, const TColor& color)
{
    // Twelve edges of two vertices each; the edge loop below has to write exactly this many.
    TCanvasVertex* v = _Lines3D(24);
    if (!v)
        return;
    // Corner i takes the maximum on x, y, z for its bits 1, 2, 4; an edge
    // joins two corners that differ in one bit.
    TVector corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = matrix.TransformPoint(TVector(i & 1 ? box.maximum.x : box.minimum.x,
                                                   i & 2 ? box.maximum.y : box.minimum.y,
                                                   i & 4 ? box.maximum.z : box.minimum.z));
    const uint32_t argb = color.ToARGB();
    // Taking an edge only from the corner whose bit is clear writes it once: corner 0 yields 0-1,
    // 0-2 and 0-4, corner 6 yields 6-7, and corner 7 yields none.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
            {
                _Put(v++, corners[i], argb);
                _Put(v++, corners[i | bit], argb);
            }
}

void TDxCanvasManager::DrawRectangle(float left, float top, float right, float bottom, const TColor& color)
{
    _SetWhite();
    TDxCanvasBatch& batch = aBatch[BatchLines2D];
    TCanvasVertex* v = _Alloc(BatchLines2D, 8, batch.pMesh ? batch.pMesh->pShader : nullptr, nullptr);
    if (!v)
        return;
    const uint32_t argb = color.ToARGB();
    // The first corner is repeated at the end so that edge 3 closes the outline without a special
    // case.
    const float points[5][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    for (int edge = 0; edge < 4; ++edge)
    {
        _Put2D(v++, points[edge][0], points[edge][1], argb);
        _Put2D(v++, points[edge + 1][0], points[edge + 1][1], argb);
    }
}

void TDxCanvasManager::DrawCircle(float x, float y, float radius, const TColor& color)
{
    _SetWhite();
    const int segments = CircleSegments(radius);
    if (segments < 1)
        return;
    TDxCanvasBatch& batch = aBatch[BatchLines2D];
    TCanvasVertex* v = _Alloc(BatchLines2D, segments * 2, batch.pMesh ? batch.pMesh->pShader : nullptr, nullptr);
    if (!v)
        return;
    const uint32_t argb = color.ToARGB();
    float previousX = x + radius;
    float previousY = y;
    for (int k = 1; k <= segments; ++k)
    {
        // The last step, k = segments, is a full turn, so the outline closes on its starting point
        // up to rounding. Radius 10 takes 11 steps and fills 22 vertices.
        const float angle = 2.0f * Pi * static_cast<float>(k) / static_cast<float>(segments);
        const float nextX = x + radius * std::cos(angle);
        const float nextY = y + radius * std::sin(angle);
        _Put2D(v++, previousX, previousY, argb);
        _Put2D(v++, nextX, nextY, argb);
        previousX = nextX;
        previousY = nextY;
    }
}

void TDxCanvasManager::DrawSphere(const TVector& centre, float radius, const TColor& color, float scale)
{
    _SetWhite();
    // The middle detail stands when there is no current viewport or camera to measure a distance
    // from; the sphere is then drawn however far away it is.
    int detail = 1;
    if (g_ViewportManager && g_ViewportManager->pCurrentViewport && g_CameraManager)
    {
        const TMatrix& camera = g_CameraManager->GetActiveCameraMatrix();
        // Elements 12 to 14 hold the translation, here the eye's position; DrawAxes reads its
        // origin from the same place.
        const TVector eye(camera.m[12], camera.m[13], camera.m[14]);
        detail = SphereDetail(TVector::Distance(eye, centre), radius, scale);
        if (detail < 0)
            return;
    }
    int count = 0;
    const DxCanvasSphere::TTriangle* triangles = DxCanvasSphere::Triangles(detail, &count);
    // Four vertices per triangle, for the edges a-b and b-c. The edge c-a is not written; adding
    // it in the loop would need count * 6 here.
    TCanvasVertex* v = _Lines3D(count * 4);
    if (!v)
        return;
    const uint32_t argb = color.ToARGB();
    for (int i = 0; i < count; ++i)
    {
        const TVector a = Along(centre, triangles[i].a, radius);
        const TVector b = Along(centre, triangles[i].b, radius);
        const TVector c = Along(centre, triangles[i].c, radius);
        _Put(v++, a, argb);
        _Put(v++, b, argb);
        _Put(v++, b, argb);
        _Put(v++, c, argb);
    }
}

void TDxCanvasManager::DrawAxesAt(const TVector& point, float length)
{
    // An identity matrix with the point as its translation gives axes parallel to the world's.
    TMatrix matrix(1.0f);
    matrix.m[12] = point.x;
    matrix.m[13] = point.y;
    matrix.m[14] = point.z;
    DrawAxes(matrix, length);
}

void TDxCanvasManager::DrawAxes(const TMatrix& matrix, float length)
{
    // Two lines for each of three axes, both starting at the origin: grey towards the negative
    // side, coloured towards the positive.
    TCanvasVertex* v = _Lines3D(12);
    if (!v)
        return;
    const TVector origin(matrix.m[12], matrix.m[13], matrix.m[14]);
    for (int row = 0; row < 3; ++row)
    {
        // The row is used at its own length, so a scaled matrix stretches the axes: a row of
        // length 2 with length 5 reaches 10 units from the origin.
        const TVector axis(matrix.m[row * 4], matrix.m[row * 4 + 1], matrix.m[row * 4 + 2]);
        _Put(v++, origin, AxisGrey);
        _Put(v++, Along(origin, axis, -length), AxisGrey);
        _Put(v++, origin, AxisColors[row]);
        _Put(v++, Along(origin, axis, length), AxisColors[row]);
    }
}

void TDxCanvasManager::DrawFrustum(const TMatrix& matrix, float angle1, float angle2, float nearDistance,
                                   float farDistance, const TColor& color)
{
    TCanvasVertex* v = _Lines3D(24);
    if (!v)
        return;
    // Both angles are in degrees; angle2 spreads the corners along x and angle1 along y. The
    // corners are laid out in the matrix's own space, with the near and far planes at positive z,
    // and then transformed.
    const float sinX = std::sin(angle2 * DegreesToRadians);
    const float sinY = std::sin(angle1 * DegreesToRadians);
    // Corner i: bit 1 the sign of x, bit 2 that of y, bit 4 the far plane.
    TVector corners[8];
    for (int i = 0; i < 8; ++i)
    {
        const float d = i & 4 ? farDistance : nearDistance;
        corners[i] = matrix.TransformPoint(TVector(i & 1 ? sinX * d : -sinX * d, i & 2 ? sinY * d : -sinY * d, d));
    }
    const uint32_t argb = color.ToARGB();
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
            {
                _Put(v++, corners[i], argb);
                _Put(v++, corners[i | bit], argb);
            }
}

void TDxCanvasManager::DrawFlatArrow(const TVector& from, const TVector& to, const TVector& side, float head,
                                     const TColor& color, float width)
{
    TCanvasVertex* v = _Lines3D(6);
    if (!v)
        return;
    const TVector d = Direction(from, to);
    const TVector base = Along(to, d, -head);
    // With head 2 and width 0.5 the base lies 2 units behind the tip and the wing 1 unit from the
    // base, provided that side has unit length; it is not normalised here.
    const TVector wing = Along(base, side, head * width);
    const uint32_t argb = color.ToARGB();
    // Three lines: the shaft, the tip to the wing, and the base to the wing. The head therefore
    // lies on one side of the shaft only, and a negated side flips it.
    const TVector points[6] = {from, to, to, wing, base, wing};
    for (const TVector& point : points)
        _Put(v++, point, argb);
}

void TDxCanvasManager::DrawArrow(const TVector& from, const TVector& to, float head, const TColor& color, float scale)
{
    TCanvasVertex* v = _Lines3D(14);
    if (!v)
        return;
    const TVector d = Direction(from, to);
    // The other two axes of the orientation whose z axis is d.
    TVector x(1.0f, 0.0f, 0.0f);
    TVector y(0.0f, 1.0f, 0.0f);
    // When both ends coincide there is no direction to build a basis from, so the world's x and y
    // axes are kept for the head.
    if (TVector::Length(d) >= 1e-30f)
    {
        TMatrix basis(1.0f);
        // The up vector must not be parallel to d, or no sideways axis can be derived from the
        // two. An arrow within about 8 degrees of vertical therefore takes z as up.
        const TVector up = std::fabs(d.y) > 0.99f ? TVector(0.0f, 0.0f, 1.0f) : TVector(0.0f, 1.0f, 0.0f);
        basis.SetBasis(d, up);
        x = basis.GetRow(0);
        y = basis.GetRow(1);
    }
    const TVector base = Along(to, d, -head);
    const float s = head * scale;
    const TVector px = Along(base, x, s);
    const TVector nx = Along(base, x, -s);
    const TVector py = Along(base, y, s);
    const TVector ny = Along(base, y, -s);
    const uint32_t argb = color.ToARGB();
    // Seven lines: the shaft, then two triangles that cross at right angles, each from the tip to
    // a pair of opposite base points and across between them. The order is in pairs, so a new line
    // has to add two points here and to the count above.
    const TVector points[14] = {from, to, to, px, to, nx, px, nx, to, py, to, ny, py, ny};
    for (const TVector& point : points)
        _Put(v++, point, argb);
}
