/*
 * Turns the movement of a node into strips of track. Enabling the node records its placement as
 * the last segment; each transform is then measured against that segment and is ignored, restarts
 * the track, or makes a new segment. For a new one __PlaceQuad works out which edge of the stamp
 * trailed, stores the strip it swept in the last segment and hands it to __PlaceArea. The new
 * segment then replaces the last one, so the recorded segment, position and angles must change
 * together.
 */
#include "engine/render/decals/TTrackDecal.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/NameHash.h"
#include "engine/render/decals/TDecal.h"
#include "engine/system/nodes/TNode.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr TName TrackDecalName{NameHash("TTrackDecal")};
// Moving farther than this many step distances at once restarts the track.
constexpr float RestartSteps = 10.0f;

TVector Vector3(const TVector& v)
{
    return TVector(v.x, v.y, v.z, 0.0f);
}

TVector Plane(const TVector& normal, float d)
{
    return TVector(normal.x, normal.y, normal.z, d);
}

TVector Point(const TVector& origin, const TVector& x, float fx, const TVector& z, float fz)
{
    return TVector(origin.x + x.x * fx + z.x * fz, origin.y + x.y * fx + z.y * fz, origin.z + x.z * fx + z.z * fz,
                   1.0f);
}

float Distance3(const TVector& a, const TVector& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

TClassDescription& TTrackDecal::GetDescription()
{
    using F = TFieldDescription;
    static const TTrackDecal prototype;
    static TClassDescription description(
        "TTrackDecal", TypeId, sizeof(TTrackDecal), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TTrackDecal, pNode), TNode::TypeId),
            F(F::Pointer, "TTrackDecal::pDecal", offsetof(TTrackDecal, pDecal), TDecal::TypeId),
        });
    return description;
}

TTrackDecal::TTrackDecal() : TNodeObject(TrackDecalName)
{
}

TTrackDecal::TTrackDecal(const TTrackDecal& other) : TNodeObject(other)
{
    *this = other;
}

// Copies the settings and the last placement but clears pOwner and pNext, which belong to a
// placement running in the other object; pNext may point at a local variable of its OnTransform.
TTrackDecal& TTrackDecal::operator=(const TTrackDecal& other)
{
    if (this == &other)
        return *this;
    pNode = other.pNode;
    typeName = other.typeName;
    pDecal = other.pDecal;
    stampBox = other.stampBox;
    vScale = other.vScale;
    turnThreshold = other.turnThreshold;
    stepDistance = other.stepDistance;
    color = other.color;
    lastSegment = other.lastSegment;
    pOwner = nullptr;
    pNext = nullptr;
    lastPosition = other.lastPosition;
    lastAngles = other.lastAngles;
    return *this;
}

void TTrackDecal::__ResetRuntime()
{
    pOwner = nullptr;
    pNext = nullptr;
}

// For a box of size (2, 1, 4) centred on an unrotated node at the origin, c1 is (1, 0, 2) and c3
// is (-1, 0, -2). c1 lies on the front and right sides and c3 on the back and left ones, so these
// two corners fix all four planes; the front one becomes z - 2 = 0. The corners lie at the height
// of the box centre, and halfHeight carries the vertical extent.
void TTrackDecal::__UpdateSegment(TDecalSegment* segment)
{
    const TMatrix& m = segment->matrix;
    const TVector x = Vector3(m.GetRow(0));
    const TVector z = Vector3(m.GetRow(2));
    const TVector& size = segment->stampBox.size;
    TVector origin = m.TransformPoint(segment->stampBox.centre);
    const float hx = size.x / 2.0f;
    const float hz = size.z / 2.0f;
    segment->aCorner[0] = Point(origin, x, -hx, z, hz);
    segment->aCorner[1] = Point(origin, x, hx, z, hz);
    segment->aCorner[2] = Point(origin, x, hx, z, -hz);
    segment->aCorner[3] = Point(origin, x, -hx, z, -hz);
    const TVector& c1 = segment->aCorner[1];
    const TVector& c3 = segment->aCorner[3];
    segment->aPlane[0] = Plane(z, -TVector::Dot(c1, z));
    segment->aPlane[1] = Plane(x, -TVector::Dot(c1, x));
    segment->aPlane[2] = Plane(TVector(-z.x, -z.y, -z.z, 0.0f), TVector::Dot(c3, z));
    segment->aPlane[3] = Plane(TVector(-x.x, -x.y, -x.z, 0.0f), TVector::Dot(c3, x));
    segment->halfHeight = size.y / 2.0f;
}

// Takes the current placement as the start of the track without stamping. The accumulated length
// is left as it is, so the texture run goes on from its earlier value. The node must not be null.
void TTrackDecal::_Restart()
{
    const TMatrix& world = pNode->worldMatrix;
    lastSegment.stampBox = stampBox;
    lastSegment.matrix = world;
    __UpdateSegment(&lastSegment);
    lastPosition = world.GetRow(3);
    lastAngles = TVector::ToAngles(world.GetRow(0));
}

void TTrackDecal::OnEnable(int flag)
{
    if (flag && pNode)
        _Restart();
}

void TTrackDecal::OnTransform(TName cause)
{
    (void)cause;
    if (!pNode || !pNode->IsEnabled())
        return;
    const TMatrix& world = pNode->worldMatrix;
    const TVector position = world.GetRow(3);
    const TVector angles = TVector::ToAngles(world.GetRow(0));
    const float d = Distance3(position, lastPosition);
    // With the default step of 0.5 and turn threshold of 5, a move of 0.3 stamps only if the
    // angles changed by more than 5, a move of 2 stamps, and a move of 6 exceeds 10 steps and
    // restarts. An ignored move leaves the last position alone, so slow movement adds up until it
    // passes the step.
    if (d <= stepDistance)
    {
        if (Distance3(angles, lastAngles) <= turnThreshold)
            return;
    }
    else if (d > RestartSteps * stepDistance)
    {
        _Restart();
        return;
    }
    TDecalSegment next = {};
    next.stampBox = stampBox;
    next.matrix = world;
    __UpdateSegment(&next);
    // Both lengths must be set before the quad is placed, since __BuildVertices reads them from
    // the last segment. After 3.0 units of track, a move of 0.6 starts the next segment at 3.6.
    lastSegment.segmentLength = d;
    next.accumulatedLength = d + lastSegment.accumulatedLength;
    pOwner = this;
    __PlaceQuad(&lastSegment, &next);
    // The pointer refers to the local segment and must not outlive this call.
    pNext = nullptr;
    lastSegment = next;
    lastPosition = position;
    lastAngles = angles;
}

void TTrackDecal::__PlaceQuad(TDecalSegment* last, TDecalSegment* next)
{
    constexpr float Tolerance = 0.001f;
    last->up = TVector(0.0f, 1.0f, 0.0f, 1.0f);
    if (last == &lastSegment)
        pNext = next;
    auto behind = [](const TVector& plane, const TVector& point) {
        return TVector::Dot(plane, point) + plane.w < -Tolerance;
    };
    // The front edge trails when the node reverses, the back edge when it drives forward. If the
    // back edge moves from z = -2 to z = -1.4, its new corners lie 0.6 behind the old back plane
    // and the second block places the strip between them. One corner is enough, so a turn can
    // place both strips.
    if (behind(last->aPlane[0], next->aCorner[0]) || behind(last->aPlane[0], next->aCorner[1]))
    {
        last->aQuad[0] = next->aCorner[1];
        last->aQuad[1] = next->aCorner[0];
        last->aQuad[2] = last->aCorner[0];
        last->aQuad[3] = last->aCorner[1];
        last->planeA = last->aPlane[0];
        last->planeB = next->aPlane[0];
        last->side = 0;
        __PlaceArea(last);
    }
    if (behind(last->aPlane[2], next->aCorner[2]) || behind(last->aPlane[2], next->aCorner[3]))
    {
        // As in the block above, corners 1 and 2 lie on the left side of the stamp, from which
        // __BuildVertices measures the width.
        last->aQuad[0] = last->aCorner[2];
        last->aQuad[1] = last->aCorner[3];
        last->aQuad[2] = next->aCorner[3];
        last->aQuad[3] = next->aCorner[2];
        last->planeA = last->aPlane[2];
        last->planeB = next->aPlane[2];
        last->side = 2;
        __PlaceArea(last);
    }
}
