#pragma once
// The geometry of scene queries on single shapes: rays, convex overlaps and
// the triangles of a mesh inside a box, on Bullet's shapes at the shapes'
// world poses. Everything here only reads the shapes, so queries may run on
// several threads at once while the scene is not stepping.

#include "platform/physx/NxSceneQuery.h"

#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <LinearMath/btTransform.h>

#include <memory>
#include <vector>

class TBulletActor;
class TBulletScene;
class TShapeCore;
class btCollisionObject;

// Which shapes of a scene a query looks at.
struct TQueryFilter
{
    NxU32 shapesType = NX_ALL_SHAPES;
    NxU32 groups = 0xffffffff;
    const NxGroupsMask* groupsMask = nullptr;
    bool ray = false;
};

// A query volume: a Bullet convex shape at a world pose.
struct TQueryVolume
{
    std::unique_ptr<btConvexShape> shape;
    btTransform pose;

    static TQueryVolume Sphere(const NxSphere& sphere);
    static TQueryVolume Box(const NxBox& box);
    static TQueryVolume Capsule(const NxCapsule& capsule);
    // World bounding box.
    void Bounds(btVector3& min, btVector3& max) const;
};

// The shapes of the scene that the filter lets through, in actor order.
std::vector<TShapeCore*> QueryCandidates(const TBulletScene& scene, const TQueryFilter& filter);
// Whether the filter lets a shape of the actor through.
bool QueryTakesActor(const TBulletActor& actor, const TQueryFilter& filter);
bool QueryTakesShape(const TBulletScene& scene, const TShapeCore& core, const TQueryFilter& filter);

// How far a ray of maxDist reaches: far ends are cut so that they stay
// finite; negative for a ray that reaches nothing.
float RayLength(NxReal maxDist);
// The ray's first hit on the shape within maxDist; false without one.
bool RaycastShape(const TShapeCore& core, const NxRay& ray, NxReal maxDist, NxRaycastHit& hit);
// The same on the shape as the body `object` holds it at its pose, for a
// hit nearer than `nearer` (a fraction of the ray's length).
bool RaycastShapeOf(const TShapeCore& core, const btCollisionObject& object, const NxRay& ray, NxReal maxDist,
                    float nearer, NxRaycastHit& hit);

// Whether the volume overlaps the shape: their bounding boxes only (coarse)
// or the shapes themselves.
bool OverlapsShape(const TShapeCore& core, const TQueryVolume& volume, bool accurate);

// Indices of the triangles of a mesh shape that overlap the box given in
// the shape's space (min, max); stops after the first with `first`.
void TrianglesInBounds(const TShapeCore& core, const btVector3& min, const btVector3& max, bool first,
                       std::vector<NxU32>& found);
// Indices of the triangles within (min, max) of the shape's space that
// overlap the volume at `pose` in the shape's space.
void TrianglesInVolume(const TShapeCore& core, const btConvexShape& volume, const btTransform& pose,
                       const btVector3& min, const btVector3& max, bool first, std::vector<NxU32>& found);
