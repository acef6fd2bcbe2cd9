/*
 * Makes an actor's shapes from their descriptions, changes their size and place, and measures them
 * for the actor's mass. CreateShape pairs an SDK shape with a Bullet shape, and the core inside
 * the SDK shape owns the Bullet one. A change of size makes a new Bullet shape and passes it to
 * SetBullet, a change of pose goes through SetLocalPose, and both have the actor rebuild its
 * collision. Convex and triangle mesh shapes hold a counted reference on their mesh from
 * CreateShape to their destructor.
 */
#include "platform/physx/TBulletShape.h"

#include "platform/physx/TBulletActor.h"
#include "platform/physx/TBulletMeshes.h"
#include "platform/physx/TBulletQuery.h"
#include "platform/physx/TBulletScene.h"
#include "platform/physx/TBulletWheel.h"
#include "platform/physx/TConvert.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>
#include <shared_mutex>
#include <vector>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
// Poses closer than this (rotation entries, and metres) are the same pose:
// a pose taken through a product with an inverse comes back rounded.
constexpr float PoseRounding = 1.0e-5f;

// Compares entry by entry: a shift of 0.000005 m is the same pose, one of 0.00002 m is not. A NaN
// fails every comparison, so a pose with one counts as different.
bool SamePose(const NxMat34& a, const NxMat34& b)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            if (!(std::fabs(a.M.m[i][j] - b.M.m[i][j]) <= PoseRounding))
                return false;
    }
    return std::fabs(a.t.x - b.t.x) <= PoseRounding && std::fabs(a.t.y - b.t.y) <= PoseRounding &&
           std::fabs(a.t.z - b.t.z) <= PoseRounding;
}

std::unique_ptr<btCollisionShape> MakeBox(const NxVec3& halfExtents, float skin)
{
    auto box = std::make_unique<btBoxShape>(ToBullet(halfExtents));
    float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
    // Bullet takes a box's margin out of its extents, so a margin as large as the smallest half
    // extent would leave no core. Half extents of 0.02, 1 and 1 with a skin of 0.025 get a margin
    // of 0.01.
    box->setMargin(std::clamp(skin, 0.0f, smallest * 0.5f));
    return box;
}

}  // namespace

// Defined here, where btCollisionShape is complete: the header only declares it, and the unique
// pointer needs the full type to delete it.
TShapeCore::TShapeCore() = default;
TShapeCore::~TShapeCore() = default;

TShapeCore* TShapeCore::Of(const btCollisionShape* shape)
{
    // The cast is unchecked, so a user pointer set on a Bullet shape that comes here must be a
    // TShapeCore.
    return shape ? static_cast<TShapeCore*>(shape->getUserPointer()) : nullptr;
}

void TShapeCore::SetBullet(std::unique_ptr<btCollisionShape> shape)
{
    shape->setUserPointer(this);
    bool replacing = bullet != nullptr;
    // The old shape is kept to the end of the function, past RebuildCollision, because the actor's
    // collision may refer to it until it has been rebuilt.
    std::unique_ptr<btCollisionShape> old = std::move(bullet);
    bullet = std::move(shape);
    if (replacing)
        actor->RebuildCollision();
}

NxMat34 TShapeCore::GlobalPose() const
{
    // This starts from where the actor is, SetGlobalPose from where it goes. For a kinematic actor
    // moved since the last simulate, a pose set and read back at once may therefore differ.
    return actor->getGlobalPose() * localPose;
}

void TShapeCore::SetGlobalPose(const NxMat34& pose)
{
    // Relative to where the actor goes: a kinematic actor moved since the
    // last simulate takes its shapes with it, so a shape set to the pose of
    // its moved node keeps its place on the actor.
    SetLocalPose(actor->PoseAhead().inverseRigid() * pose);
}

void TShapeCore::SetLocalPose(const NxMat34& pose)
{
    // A shape set where it lies leaves the body's collision as it is: node
    // updates and loaded chunks set every shape's pose, most of them
    // unchanged but for the rounding of the way to the local pose.
    if (SamePose(pose, localPose))
        return;
    // The test above is against the last pose stored, not the last one asked for, so tiny moves
    // are not lost: they add up until one passes the rounding and is stored whole.
    localPose = pose;
    actor->RebuildCollision();
}

void TShapeCore::Refilter()
{
    actor->Refilter();
}

template <class Interface>
NxActor& TShapeOf<Interface>::getActor() const
{
    return *core.actor;
}

template <class Interface>
void TShapeOf<Interface>::setSkinWidth(NxReal width)
{
    // Stored before the box is made again, since setDimensions reads it back from the core.
    core.skinWidth = width;
    // A box keeps its margin inside its extents, so it is made again;
    // spheres and capsules are their own margin.
    if (auto* box = this->isBox())
        box->setDimensions(box->getDimensions());
    else if (core.type != NX_SHAPE_SPHERE && core.type != NX_SHAPE_CAPSULE && core.type != NX_SHAPE_WHEEL)
    {
        // The margin can be changed in place here, but it alters the shape's bounds, so the
        // actor's bounds have to follow.
        core.bullet->setMargin(width);
        core.actor->UpdateBounds();
    }
}

void TBoxShape::setDimensions(const NxVec3& halfExtents)
{
    dimensions = halfExtents;
    // The core keeps the skin width unclamped, so a box made thin and then thick again gets its
    // full margin back.
    core.SetBullet(MakeBox(halfExtents, core.skinWidth));
}

void TSphereShape::setRadius(NxReal value)
{
    radius = value;
    core.SetBullet(std::make_unique<btSphereShape>(value));
}

void TCapsuleShape::setDimensions(NxReal radiusValue, NxReal heightValue)
{
    radius = radiusValue;
    height = heightValue;
    // The height is the distance between the centres of the two end spheres, along Y: radius 0.5
    // and height 1 make a capsule 2 long.
    core.SetBullet(std::make_unique<btCapsuleShape>(radiusValue, heightValue));
}

TConvexShape::~TConvexShape()
{
    // Gives back the reference taken in CreateShape; while it is held, releaseConvexMesh refuses
    // to free the mesh.
    core.convex->RemoveReference();
}

NxConvexMesh& TConvexShape::getConvexMesh()
{
    return *core.convex;
}

TTriangleMeshShape::~TTriangleMeshShape()
{
    core.triangles->RemoveReference();
}

NxTriangleMesh& TTriangleMeshShape::getTriangleMesh()
{
    return *core.triangles;
}

bool TTriangleMeshShape::overlapAABBTriangles(const NxBounds3& bounds, NxU32 flags,
                                              NxUserEntityReport<NxU32>* callback) const
{
    std::vector<NxU32> found;
    {
        // The lock covers the search alone. The indices are copied out, and the callback runs
        // after it is let go.
        std::shared_lock guard(core.actor->Scene().Lock());
        btVector3 min = ToBullet(bounds.min), max = ToBullet(bounds.max);
        if (flags & NX_QUERY_WORLD_SPACE)
        {
            // The shape-space box around the world box; triangles are then
            // tested against the world box itself.
            btTransform toShape = ToBullet(core.GlobalPose()).inverse();
            btBoxShape box((max - min) * 0.5f);
            box.setMargin(0);
            btTransform local = toShape * btTransform(btMatrix3x3::getIdentity(), (min + max) * 0.5f);
            // Overwrites min and max with the shape-space bounds, so the half extents and centre
            // had to be taken from them before. For a cube of half extent 1 seen from a shape
            // turned 45 degrees about Y, the bounds grow to about 1.414 by 1 by 1.414, which is
            // why the box itself is tested too.
            box.getAabb(local, min, max);
            TrianglesInVolume(core, box, local, min, max, flags & NX_QUERY_FIRST_CONTACT, found);
        }
        else
            TrianglesInBounds(core, min, max, flags & NX_QUERY_FIRST_CONTACT, found);
    }
    // Leaves each triangle index once, in rising order, however often the search found it.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // Batches of this many indices.
    constexpr size_t Batch = 64;
    // 150 triangles come as batches of 64, 64 and 22. A false from onEvent ends the reports, and a
    // null callback skips them; the result is the same either way.
    for (size_t start = 0; callback && start < found.size(); start += Batch)
        if (!callback->onEvent(NxU32(std::min(Batch, found.size() - start)), found.data() + start))
            break;
    return !found.empty();
}

// The template's longer members are defined in this file, so each interface has to be instantiated
// here; a new kind of shape needs its own line to link.
template class TShapeOf<NxBoxShape>;
template class TShapeOf<NxSphereShape>;
template class TShapeOf<NxCapsuleShape>;
template class TShapeOf<NxConvexShape>;
template class TShapeOf<NxTriangleMeshShape>;
template class TShapeOf<NxWheelShape>;

// On null the reason is set and core is left untouched. On success core points into the shape
// returned and lives as long as it does.
std::unique_ptr<NxShape> CreateShape(TBulletActor& actor, const NxShapeDesc& desc, bool moving, NxReal defaultSkin,
                                     TShapeCore*& core, const char*& reason)
{
    // Comes before isValid so that a missing mesh gets its own reason instead of the general one.
    if ((desc.type == NX_SHAPE_CONVEX && !static_cast<const NxConvexShapeDesc&>(desc).meshData) ||
        (desc.type == NX_SHAPE_MESH && !static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData))
    {
        reason = "a mesh shape without mesh";
        return nullptr;
    }
    if (!desc.isValid())
    {
        reason = "an invalid shape description";
        return nullptr;
    }
    // A negative width asks for the default: -1 with a default of 0.025 gives 0.025, while 0 stays
    // 0.
    float skin = desc.skinWidth >= 0 ? desc.skinWidth : defaultSkin;
    std::unique_ptr<NxShape> shape;
    std::unique_ptr<btCollisionShape> bullet;
    switch (desc.type)
    {
    case NX_SHAPE_BOX:
    {
        auto box = std::make_unique<TBoxShape>();
        box->dimensions = static_cast<const NxBoxShapeDesc&>(desc).dimensions;
        bullet = MakeBox(box->dimensions, skin);
        // Taken before the move, which empties the local pointer. The shape itself stays where it
        // is on the heap, so the core's address holds; the other cases do the same.
        core = &box->core;
        shape = std::move(box);
        break;
    }
    case NX_SHAPE_SPHERE:
    {
        auto sphere = std::make_unique<TSphereShape>();
        sphere->radius = static_cast<const NxSphereShapeDesc&>(desc).radius;
        bullet = std::make_unique<btSphereShape>(sphere->radius);
        core = &sphere->core;
        shape = std::move(sphere);
        break;
    }
    case NX_SHAPE_CAPSULE:
    {
        auto capsule = std::make_unique<TCapsuleShape>();
        capsule->radius = static_cast<const NxCapsuleShapeDesc&>(desc).radius;
        capsule->height = static_cast<const NxCapsuleShapeDesc&>(desc).height;
        bullet = std::make_unique<btCapsuleShape>(capsule->radius, capsule->height);
        core = &capsule->core;
        shape = std::move(capsule);
        break;
    }
    case NX_SHAPE_CONVEX:
    {
        auto convex = std::make_unique<TConvexShape>();
        convex->core.convex = static_cast<TBulletConvexMesh*>(static_cast<const NxConvexShapeDesc&>(desc).meshData);
        // Counted as soon as the pointer is set, because the shape's destructor gives a reference
        // back in any case.
        convex->core.convex->AddReference();
        bullet = convex->core.convex->CreateShape();
        bullet->setMargin(skin);
        core = &convex->core;
        shape = std::move(convex);
        break;
    }
    case NX_SHAPE_MESH:
    {
        auto mesh = std::make_unique<TTriangleMeshShape>();
        mesh->core.triangles =
            static_cast<TBulletTriangleMesh*>(static_cast<const NxTriangleMeshShapeDesc&>(desc).meshData);
        mesh->core.triangles->AddReference();
        // The one kind of shape for which it matters whether the actor moves.
        bullet = mesh->core.triangles->CreateShape(moving);
        bullet->setMargin(skin);
        core = &mesh->core;
        shape = std::move(mesh);
        break;
    }
    case NX_SHAPE_WHEEL:
    {
        auto wheel = std::make_unique<TWheelShape>(static_cast<const NxWheelShapeDesc&>(desc));
        bullet = MakeWheelVolume(wheel->getRadius());
        core = &wheel->core;
        shape = std::move(wheel);
        break;
    }
    default:
        reason = "a shape type this SDK does not make";
        return nullptr;
    }
    shape->userData = desc.userData;
    core->actor = &actor;
    core->type = desc.type;
    core->localPose = desc.localPose;
    core->flags = desc.shapeFlags;
    core->group = desc.group;
    core->groupsMask = desc.groupsMask;
    core->material = desc.materialIndex;
    // The width after the default was put in, so getSkinWidth does not return the negative value
    // of the description.
    core->skinWidth = skin;
    core->mass = desc.mass;
    core->density = desc.density;
    // The core has no Bullet shape yet, so this first call only stores it and sets its user
    // pointer, without a rebuild of the actor's collision.
    core->SetBullet(std::move(bullet));
    return shape;
}

TShapeMass MeasureShape(const NxShape& shape, const TShapeCore& core)
{
    TShapeMass result;
    // The isBox family is not const; the shape is only read here.
    auto& editable = const_cast<NxShape&>(shape);
    // A wheel has no volume of its own.
    if (core.type == NX_SHAPE_WHEEL)
        return result;
    if (auto* box = editable.isBox())
    {
        NxVec3 h = box->getDimensions();
        // The dimensions are half extents, hence the 8 and the division by 3 where full sides
        // would take 12. A cube of half extent 0.5 has volume 1 and inertia 0.5 / 3, about 0.167,
        // on each axis.
        result.volume = 8 * h.x * h.y * h.z;
        result.inertia[0][0] = (h.y * h.y + h.z * h.z) / 3;
        result.inertia[1][1] = (h.x * h.x + h.z * h.z) / 3;
        result.inertia[2][2] = (h.x * h.x + h.y * h.y) / 3;
        return result;
    }
    if (auto* sphere = editable.isSphere())
    {
        float r = sphere->getRadius();
        result.volume = 4.0f / 3.0f * Pi * r * r * r;
        result.inertia[0][0] = result.inertia[1][1] = result.inertia[2][2] = 0.4f * r * r;
        return result;
    }
    if (auto* capsule = editable.isCapsule())
    {
        float r = capsule->getRadius(), h = capsule->getHeight();
        float cylinder = Pi * r * r * h, ends = 4.0f / 3.0f * Pi * r * r * r;
        result.volume = cylinder + ends;
        // A cylinder and a sphere split between its ends.
        float along = (cylinder * 0.5f * r * r + ends * 0.4f * r * r) / result.volume;
        // The terms with h in the second part move each half sphere out to its end of the
        // cylinder. For radius 1 and height 2 the cylinder is 0.6 of the volume and the ends 0.4:
        // 0.6 * 0.583 + 0.4 * 2.15 gives 1.21, against 0.46 along the axis.
        float across = (cylinder * (0.25f * r * r + h * h / 12) +
                        ends * (0.4f * r * r + h * h / 4 + 3 * h * r / 8)) /
                       result.volume;
        result.inertia[0][0] = result.inertia[2][2] = across;
        result.inertia[1][1] = along;
        return result;
    }
    // Convex and triangle meshes are what is left, and CreateShape has set the one pointer that
    // fits. Their centre may lie off the shape's origin, so it is copied too; the kinds above
    // leave it at zero.
    const TMeshVolume& volume = core.convex ? core.convex->Volume() : core.triangles->Volume();
    result.volume = volume.volume;
    std::copy(volume.centre, volume.centre + 3, result.centre);
    for (int row = 0; row < 3; ++row)
        std::copy(volume.inertia[row], volume.inertia[row] + 3, result.inertia[row]);
    return result;
}
