/*
 * Decides whether a point lies in a trigger shape and whether a path enters, leaves, stays in or
 * crosses it. TestPath picks the sphere or the box test by shape; both classify the two ends first
 * and search the path between them only when both ends are outside. Spheres are tested in world
 * space, boxes in the space of the node, where their bounds are aligned with the axes. An unknown
 * shape contains nothing and is crossed by nothing.
 */
#include "engine/render/triggers/TTriggerGeometry.h"
#include "engine/system/commands/TScript.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/triggers/TTriggerManager.h"
#include "engine/system/nodes/TNode.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {

// Scripts are objects of a class that has no description; their fields are
// typed by its id and stay null in images.

float Axis(const TVector& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

TVector PointAlong(const TVector& start, const TVector& direction, float distance)
{
    return TVector::Add(start, TVector::Multiply(direction, distance));
}

} // namespace

TClassDescription& TTriggerGeometry::GetDescription()
{
    using F = TFieldDescription;
    static const TTriggerGeometry prototype;
    static TClassDescription description(
        "TTriggerGeometry", TypeId, sizeof(TTriggerGeometry), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TTriggerGeometry, pNode), TNode::TypeId),
            F(F::Pointer, "TTriggerGeometry::pScriptOnEnter", offsetof(TTriggerGeometry, pScriptOnEnter),
              TScript::TypeId),
            F(F::Pointer, "TTriggerGeometry::pScriptOnExit", offsetof(TTriggerGeometry, pScriptOnExit),
              TScript::TypeId),
        });
    return description;
}

TClassDescription& TTriggerGeometryLink::GetDescription()
{
    using F = TFieldDescription;
    static TClassDescription description(
        "TTriggerGeometryLink", TypeId, sizeof(TTriggerGeometryLink), nullptr, 0,
        {
            F(F::Pointer, "TTriggerGeometryLink::pGeometry", offsetof(TTriggerGeometryLink, pGeometry),
              TTriggerGeometry::TypeId),
        });
    return description;
}

TTriggerGeometry::TTriggerGeometry() : TNodeObject(ClassNames::TTriggerGeometry)
{
}

// Nothing is stored here, because the tests read the node's world matrix when they run.
void TTriggerGeometry::OnTransform(TName cause)
{
    (void)cause;
    if (g_TriggerManager)
        g_TriggerManager->__OnGeometryMoved(this);
}

float TTriggerGeometry::GetRadius() const
{
    // Half the diagonal, so the sphere reaches the corners of the bounds: from (-1, -1, -1) to (1,
    // 1, 1) the radius is about 1.73, not 1.
    return 0.5f * TVector::Distance(bounds.minimum, bounds.maximum);
}

bool TTriggerGeometry::_InsideBounds(const TVector& local) const
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const float value = Axis(local, axis);
        // Points on a face count as inside. The negated form also puts a coordinate that is not a
        // number outside.
        if (!(value >= Axis(bounds.minimum, axis) && value <= Axis(bounds.maximum, axis)))
            return false;
    }
    return true;
}

bool TTriggerGeometry::Contains(const TVector& point) const
{
    const TMatrix& world = GetNodeOrRoot()->worldMatrix;
    switch (shape)
    {
    case ShapeSphere:
        return TVector::Distance(point, world.GetRow(3)) <= GetRadius();
    case ShapeBox:
        // Moving the point into the node's space lets a rotated box be tested by plain
        // comparisons.
        return _InsideBounds(world.InverseTransformPoint(point));
    default:
        return false;
    }
}

int TTriggerGeometry::TestPath(const TVector& newPosition, const TVector& oldPosition) const
{
    switch (shape)
    {
    case ShapeSphere:
        return _TestSpherePath(newPosition, oldPosition);
    case ShapeBox:
        return _TestBoxPath(newPosition, oldPosition);
    default:
        return PathOutside;
    }
}

namespace {

// The result when at least one end is inside; -1 when both are outside.
int EndsResult(bool oldInside, bool newInside)
{
    if (oldInside && newInside)
        return TTriggerGeometry::PathInside;
    if (newInside)
        return TTriggerGeometry::PathEntered;
    if (oldInside)
        return TTriggerGeometry::PathLeft;
    // The callers take any result of 0 or more as final, so the Path values must not be negative.
    return -1;
}

} // namespace

int TTriggerGeometry::_TestSpherePath(const TVector& newPosition, const TVector& oldPosition) const
{
    const int ends = EndsResult(Contains(oldPosition), Contains(newPosition));
    if (ends >= 0)
        return ends;

    const TVector path = TVector::Subtract(newPosition, oldPosition);
    const float length = TVector::Length(path);
    // Also refuses a length that is not a number.
    if (!(length >= MinPathLength))
        return PathOutside;
    const TVector direction = TVector::Multiply(path, 1.0f / length);
    const TVector centre = GetNodeOrRoot()->worldMatrix.GetRow(3);
    // The distance along the path to its point nearest the centre. With both ends outside, a
    // nearest point at or beyond an end means that the path misses. A path from (0, 0, 0) to (10,
    // 0, 0) and a centre at (4, 3, 0) give 4 and a distance of 3, crossed from radius 3 on.
    const float along = TVector::Dot(TVector::Subtract(centre, oldPosition), direction);
    if (!(along > 0.0f && along < length))
        return PathOutside;
    const float distance = TVector::Distance(centre, PointAlong(oldPosition, direction, along));
    return distance <= GetRadius() ? PathCrossed : PathOutside;
}

int TTriggerGeometry::_TestBoxPath(const TVector& newPosition, const TVector& oldPosition) const
{
    const TMatrix& world = GetNodeOrRoot()->worldMatrix;
    const TVector from = world.InverseTransformPoint(oldPosition);
    const TVector to = world.InverseTransformPoint(newPosition);
    const int ends = EndsResult(_InsideBounds(from), _InsideBounds(to));
    if (ends >= 0)
        return ends;

    const TVector path = TVector::Subtract(to, from);
    const float length = TVector::Length(path);
    // An infinite length would give no usable direction or sample count.
    if (!(length >= MinPathLength) || !std::isfinite(length))
        return PathOutside;
    const TVector direction = TVector::Multiply(path, 1.0f / length);

    // Slab test: the parameters (distances from the old end) at which the
    // segment's line enters and leaves the box.
    float entry = -FLT_MAX;
    float exit = FLT_MAX;
    bool missed = false;
    for (int axis = 0; axis < 3 && !missed; ++axis)
    {
        const float start = Axis(from, axis);
        const float step = Axis(direction, axis);
        const float low = Axis(bounds.minimum, axis);
        const float high = Axis(bounds.maximum, axis);
        // The path runs parallel to this pair of faces, so only its start decides; dividing by the
        // zero step would give infinities or no number at all.
        if (step == 0.0f)
        {
            missed = start < low || start > high;
            continue;
        }
        // From -5 with step 1, bounds of -1 and 1 are reached at 4 and 6. From 5 with step -1 the
        // two come out as 6 and 4, hence the swap.
        float near = (low - start) / step;
        float far = (high - start) / step;
        if (near > far)
            std::swap(near, far);
        // The line is in the box only while it is between the faces of all three axes: from the
        // latest entry to the earliest exit. An entry after the exit is a miss.
        entry = std::fmax(entry, near);
        exit = std::fmin(exit, far);
        missed = entry > exit;
    }
    // The slabs are tested for the endless line, so a hit counts only within the segment. A box
    // behind the start has both distances negative, one past the end has both above length.
    if (!missed && ((entry >= 0.0f && entry <= length) || (exit >= 0.0f && exit <= length)))
        return PathCrossed;

    // The sampled points lie in the segment's own box: when that box misses
    // the bounds no point can be inside, and the walk is skipped.
    for (int axis = 0; axis < 3; ++axis)
    {
        const float a = Axis(from, axis);
        const float b = Axis(to, axis);
        if (std::fmax(a, b) < Axis(bounds.minimum, axis) || std::fmin(a, b) > Axis(bounds.maximum, axis))
            return PathOutside;
    }
    // Starts at 1 because the old end is known to be outside; a path shorter than one step takes
    // no samples.
    const int64_t samples = static_cast<int64_t>(std::floor(length / PathSampleStep));
    for (int64_t i = 1; i <= samples; ++i)
    {
        if (_InsideBounds(PointAlong(from, direction, static_cast<float>(i) * PathSampleStep)))
            return PathCrossed;
    }
    return PathOutside;
}
