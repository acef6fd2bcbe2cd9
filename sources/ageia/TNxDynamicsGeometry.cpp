/*
 * Keeps one collision shape as an SDK description in raw bytes inside the record, and mirrors
 * changes to the live shape while there is one. Nearly all access goes through _Description, which
 * makes the bytes usable as the class that the kind selects. When the body builds its actor,
 * _AddShapeDesc hands over a pointer to that description, and the body then fills in the shape
 * pointer. Setters therefore write the description for the next creation and the shape for the
 * present one, while getters read the description and also answer without a shape.
 */
#include "ageia/TNxDynamicsGeometry.h"

#include "ageia/TNxCollisionMeshData.h"
#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsManager.h"
#include "ageia/TNxPose.h"
#include "ageia/TNxSimulationReports.h"
#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"
#include "engine/system/nodes/TNode.h"
#include "platform/physx/NxWheelShape.h"

#include <cstring>
#include <new>

static_assert(sizeof(NxBoxShapeDesc) <= TNxDynamicsGeometry::DescriptionBytes, "a box description fits the record");
static_assert(sizeof(NxCapsuleShapeDesc) <= TNxDynamicsGeometry::DescriptionBytes,
              "a capsule description fits the record");
static_assert(sizeof(NxSphereShapeDesc) <= TNxDynamicsGeometry::DescriptionBytes,
              "a sphere description fits the record");
static_assert(sizeof(NxConvexShapeDesc) <= TNxDynamicsGeometry::DescriptionBytes,
              "a convex description fits the record");
static_assert(sizeof(NxTriangleMeshShapeDesc) <= TNxDynamicsGeometry::DescriptionBytes,
              "a triangle-mesh description fits the record");
static_assert(sizeof(NxWheelShapeDesc) <= TNxDynamicsGeometry::DescriptionBytes, "a wheel description fits the record");

namespace {

// Both bits are switched together, so a disabled geometry neither collides nor is hit by raycasts.
constexpr uint32_t DisabledShapeFlags = NX_SF_DISABLE_COLLISION | NX_SF_DISABLE_RAYCASTING;

// A default description of the kind's class, or null for a kind without one.
const NxShapeDesc* PrototypeOf(int32_t kind)
{
    // Built once, on the first call, and only read: _Description borrows the interface word and
    // the type from them.
    static const NxBoxShapeDesc box;
    static const NxCapsuleShapeDesc capsule;
    static const NxSphereShapeDesc sphere;
    static const NxConvexShapeDesc convex;
    static const NxTriangleMeshShapeDesc triangles;
    static const NxWheelShapeDesc wheel;
    switch (kind)
    {
    case TDynamicsGeometry::KindConvex:
        return &convex;
    case TDynamicsGeometry::KindTriangleMesh:
        return &triangles;
    case TDynamicsGeometry::KindBox:
        return &box;
    case TDynamicsGeometry::KindCapsule:
        return &capsule;
    case TDynamicsGeometry::KindSphere:
        return &sphere;
    case TDynamicsGeometry::KindWheel:
        return &wheel;
    default:
        return nullptr;
    }
}

} // namespace

TClassDescription& TNxDynamicsGeometry::GetDescription()
{
    using F = TFieldDescription;
    static const TNxDynamicsGeometry prototype;
    // These fields hold addresses that mean nothing in another run; __ClearRunTime sets them anew.
    static const TRunTimeField runTime[] = {
        {"shape", offsetof(TNxDynamicsGeometry, shape), sizeof(TNxDynamicsGeometry::shape)},
        {"tag", offsetof(TNxDynamicsGeometry, tag), sizeof(TNxDynamicsGeometry::tag)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TDynamicsGeometry", TypeId, sizeof(TNxDynamicsGeometry), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TNxDynamicsGeometry, pNode), TNode::TypeId),
            F(F::Pointer, "pBody", offsetof(TNxDynamicsGeometry, pBody), TDynamicsBody::TypeId),
            F(F::Pointer, "pSkeleton", offsetof(TNxDynamicsGeometry, pSkeleton), 53),
            F(F::Pointer, "pCollisionData", offsetof(TNxDynamicsGeometry, pCollisionData), 64),
        },
        &rules);
    return description;
}

// The tag holds the object's own address, so a record that was loaded or copied to another place
// needs __ClearRunTime before its tag is used.
TNxDynamicsGeometry::TNxDynamicsGeometry() : TDynamicsGeometry(TName("TDynamicsGeometry"))
{
    tag.kind = TNxUserTag::KindGeometry;
    tag.object = this;
}

// Returns the record's description as the class of the current kind, or null for a kind without
// one. The interface word is renewed on each call because a loaded one would point into another
// run's code. Other fields are left alone, so after a change of kind __ResetDescription is needed,
// or the old kind's values would be read as the new kind's.
NxShapeDesc* TNxDynamicsGeometry::_Description()
{
    const NxShapeDesc* prototype = PrototypeOf(kind);
    if (!prototype)
        return nullptr;
    // The interface word of the kind's class, then the class's type.
    memcpy(description, static_cast<const void*>(prototype), sizeof(void*));
    // The object's class was just set through its bytes; launder keeps the compiler from relying
    // on what it knew of the storage before.
    NxShapeDesc* shapeDescription = std::launder(reinterpret_cast<NxShapeDesc*>(description));
    shapeDescription->type = prototype->type;
    if (kind == KindWheel)
    {
        // The tire function descriptions carry interface words of their own.
        static const NxTireFunctionDesc function;
        // Only the two interface words are replaced; the stored tire parameters stay as they are.
        auto* wheel = static_cast<NxWheelShapeDesc*>(shapeDescription);
        memcpy(static_cast<void*>(&wheel->longitudalTireForceFunction), static_cast<const void*>(&function),
               sizeof(void*));
        memcpy(static_cast<void*>(&wheel->lateralTireForceFunction), static_cast<const void*>(&function),
               sizeof(void*));
    }
    return shapeDescription;
}

// Gives the description the SDK's defaults for the current kind, so kind must be set first. Sizes,
// flags, mass and material stored before are lost.
void TNxDynamicsGeometry::__ResetDescription()
{
    // The descriptions differ in size; clearing first leaves no remains of a larger one behind a
    // smaller one. For a kind without a description the bytes stay zero.
    memset(description, 0, sizeof(description));
    switch (kind)
    {
    case KindBox:
        new (description) NxBoxShapeDesc();
        break;
    case KindCapsule:
        new (description) NxCapsuleShapeDesc();
        break;
    case KindSphere:
        new (description) NxSphereShapeDesc();
        break;
    case KindConvex:
        new (description) NxConvexShapeDesc();
        break;
    case KindTriangleMesh:
        new (description) NxTriangleMeshShapeDesc();
        break;
    case KindWheel:
        new (description) NxWheelShapeDesc();
        break;
    default:
        break;
    }
}

// Drops what cannot outlive a run, namely the shape, the addresses in the description and the
// mesh, and keeps stored values such as size, flags and mass. The mesh comes back from the
// collision data in _AddShapeDesc.
void TNxDynamicsGeometry::__ClearRunTime()
{
    shape = nullptr;
    tag.kind = TNxUserTag::KindGeometry;
    tag.object = this;
    if (NxShapeDesc* shapeDescription = _Description())
    {
        shapeDescription->ccdSkeleton = nullptr;
        shapeDescription->userData = nullptr;
        shapeDescription->name = nullptr;
        __SetMesh(nullptr);
    }
}

// Does nothing for kinds without a mesh, so callers need not check. The pointer is untyped: it
// must be a convex mesh for KindConvex and a triangle mesh for KindTriangleMesh, as the casts
// cannot tell.
void TNxDynamicsGeometry::__SetMesh(void* mesh)
{
    NxShapeDesc* shapeDescription = _Description();
    if (!shapeDescription)
        return;
    if (kind == KindConvex)
        static_cast<NxConvexShapeDesc*>(shapeDescription)->meshData = static_cast<NxConvexMesh*>(mesh);
    else if (kind == KindTriangleMesh)
        static_cast<NxTriangleMeshShapeDesc*>(shapeDescription)->meshData = static_cast<NxTriangleMesh*>(mesh);
}

// Adds this geometry's description to an actor under construction. On a kind without description
// or a missing mesh it returns without adding, so the actor may have fewer shapes than the body
// has geometries.
void TNxDynamicsGeometry::_AddShapeDesc(NxActorDesc& actorDescription)
{
    NxShapeDesc* shapeDescription = _Description();
    if (!shapeDescription)
        return;
    if (kind == KindConvex || kind == KindTriangleMesh)
    {
        // The mesh comes from the collision data, loaded just before use.
        auto* data = static_cast<TNxCollisionMeshData*>(pCollisionData);
        void* mesh = nullptr;
        if (data)
        {
            data->Request();
            mesh = kind == KindConvex ? static_cast<void*>(data->GetConvexMesh())
                                      : static_cast<void*>(data->GetTriangleMesh());
        }
        // Stored even when null, so no mesh pointer from an earlier creation remains in the
        // description.
        __SetMesh(mesh);
        if (!mesh)
        {
            LOG_ERROR("TNxDynamicsGeometry::_AddShapeDesc(): error: ",
                      "'%s': mesh data '%s' holds no SDK mesh of kind %d; the geometry gets no shape",
                      GetNodeOrRoot()->GetPath(), data ? data->GetNameText() : "(none)", kind);
            return;
        }
    }
    if (kind == KindWheel)
    {
        // A stored contact modification only says that the wheel wants one:
        // the engine's wheel contact report takes its place.
        auto* wheel = static_cast<NxWheelShapeDesc*>(shapeDescription);
        if (wheel->wheelContactModify)
            wheel->wheelContactModify = &TNxWheelContactReport::Get();
    }
    // The SDK copies userData to the shape it makes, which is how _CreateActor finds its way back
    // from shape to geometry.
    shapeDescription->userData = &tag;
    // The list takes a pointer into this record, not a copy, so the geometry must stay in place
    // until the actor has been created.
    actorDescription.shapes.pushBack(shapeDescription);
}

void* TNxDynamicsGeometry::GetShapeDesc(int triggerRequest)
{
    NxShapeDesc* shapeDescription = _Description();
    // Bit 0 of the request turns the stored description into a trigger for good: nothing here
    // clears the flag again, and a live shape is not changed.
    if (shapeDescription && (triggerRequest & 1))
        shapeDescription->shapeFlags |= NX_TRIGGER_ENABLE;
    return shapeDescription;
}

// The pointer leads into the record. A write through it changes the stored flags alone and reaches
// the SDK when the actor is next created.
uint32_t* TNxDynamicsGeometry::GetShapeFlags()
{
    NxShapeDesc* shapeDescription = _Description();
    return shapeDescription ? &shapeDescription->shapeFlags : nullptr;
}

bool TNxDynamicsGeometry::IsTrigger()
{
    const uint32_t* flags = GetShapeFlags();
    return flags && (*flags & NX_TRIGGER_ON_ENTER);
}

TDynamicsBody* TNxDynamicsGeometry::GetBody()
{
    return pBody;
}

void TNxDynamicsGeometry::OnEnable(int flag)
{
    // The stored flags change even without a shape, so an actor created later starts with the same
    // state.
    if (NxShapeDesc* shapeDescription = _Description())
    {
        if (flag)
            shapeDescription->shapeFlags &= ~DisabledShapeFlags;
        else
            shapeDescription->shapeFlags |= DisabledShapeFlags;
    }
    if (shape)
    {
        // The SDK flags say "disable", hence the negation: enabling with flag 1 passes false.
        shape->setFlag(NX_SF_DISABLE_COLLISION, !flag);
        shape->setFlag(NX_SF_DISABLE_RAYCASTING, !flag);
    }
}

void TNxDynamicsGeometry::OnTransform(TName cause)
{
    (void)cause;
    // Moves made while g_DynamicsUpdating is set are not passed on to the shape.
    if (g_DynamicsUpdating || !shape || !pNode)
        return;
    // A shape on its body's own node keeps the place on the body its
    // description gives it (a grab's tine at its jaw's foot): the body's own
    // hook moves the actor, and the shape with it. Placed at the node, such
    // a shape jumped to the body's middle whenever the node was moved.
    const NxShapeDesc* shapeDescription = _Description();
    if (pBody && pBody->pNode == pNode && shapeDescription)
    {
        shape->setLocalPose(shapeDescription->localPose);
        return;
    }
    // A geometry on a node of its own follows that node, so its world pose is set directly.
    shape->setGlobalPose(ToNxPose(pNode->worldMatrix));
}

// The meaning of the components depends on the kind. A box takes half extents, so (1, 2, 3) spans
// 2 x 4 x 6. A capsule takes its radius from x and the distance between its cap centres from y, so
// (0.5, 1) is 2 long in all. A sphere uses x alone.
void TNxDynamicsGeometry::SetSize(const TVector& value)
{
    size = value;
    if (NxShapeDesc* shapeDescription = _Description())
    {
        if (kind == KindBox)
            static_cast<NxBoxShapeDesc*>(shapeDescription)->dimensions = NxVec3(value.x, value.y, value.z);
        else if (kind == KindCapsule)
        {
            static_cast<NxCapsuleShapeDesc*>(shapeDescription)->radius = value.x;
            static_cast<NxCapsuleShapeDesc*>(shapeDescription)->height = value.y;
        }
        else if (kind == KindSphere)
            static_cast<NxSphereShapeDesc*>(shapeDescription)->radius = value.x;
        else if (kind == KindWheel)
            static_cast<NxWheelShapeDesc*>(shapeDescription)->radius = value.x;
    }
    if (!shape)
        return;
    // The live shape is asked for its own type here, rather than trusting kind to match it.
    if (NxBoxShape* box = shape->isBox())
        box->setDimensions(NxVec3(value.x, value.y, value.z));
    else if (NxCapsuleShape* capsule = shape->isCapsule())
        capsule->setDimensions(value.x, value.y);
    else if (NxSphereShape* sphere = shape->isSphere())
        sphere->setRadius(value.x);
    else if (NxWheelShape* wheel = shape->isWheel())
    {
        wheel->setRadius(value.x);
        wheel->setSuspensionTravel(value.y);
    }
    else if (!shape->isConvexMesh())
        LOG_ERROR("TNxDynamicsGeometry::SetSize(): error: ", "invalid geometry type %d", kind);
}

void TNxDynamicsGeometry::SetMass(float mass)
{
    NxShapeDesc* shapeDescription = _Description();
    // Mass counts only when the shape is created, so a call while a shape exists changes nothing,
    // not even the stored value.
    if (shapeDescription && !shape)
        shapeDescription->mass = mass;
}

float TNxDynamicsGeometry::GetMass()
{
    NxShapeDesc* shapeDescription = _Description();
    return shapeDescription ? shapeDescription->mass : 0.0f;
}

void TNxDynamicsGeometry::SetGroup(uint16_t group)
{
    // Stored and live group are set independently: either may be absent, and the other still gets
    // the value.
    if (NxShapeDesc* shapeDescription = _Description())
        shapeDescription->group = group;
    if (shape)
        shape->setGroup(group);
}

uint16_t TNxDynamicsGeometry::GetGroup()
{
    NxShapeDesc* shapeDescription = _Description();
    return shapeDescription ? shapeDescription->group : 0;
}

void TNxDynamicsGeometry::SetGroupsMask(uint32_t value)
{
    NxShapeDesc* shapeDescription = _Description();
    if (!shapeDescription)
        return;
    // Only the low 16 bits are kept: 0x12345 is stored as 0x2345. The other words of the mask keep
    // their values and go to the shape with it.
    shapeDescription->groupsMask.bits0 = static_cast<uint16_t>(value);
    if (shape)
        shape->setGroupsMask(shapeDescription->groupsMask);
}

uint16_t TNxDynamicsGeometry::GetGroupsMask()
{
    NxShapeDesc* shapeDescription = _Description();
    return shapeDescription ? static_cast<uint16_t>(shapeDescription->groupsMask.bits0) : 0;
}

void TNxDynamicsGeometry::SetSkinWidth(float width)
{
    if (NxShapeDesc* shapeDescription = _Description())
        shapeDescription->skinWidth = width;
    if (shape)
        shape->setSkinWidth(width);
}

float TNxDynamicsGeometry::GetSkinWidth()
{
    NxShapeDesc* shapeDescription = _Description();
    return shapeDescription ? shapeDescription->skinWidth : 0.0f;
}

void TNxDynamicsGeometry::SetMaterial(uint16_t index)
{
    // The index is stored as given, with no check that the scene has such a material.
    if (NxShapeDesc* shapeDescription = _Description())
        shapeDescription->materialIndex = index;
    if (shape)
        shape->setMaterial(index);
}

uint16_t TNxDynamicsGeometry::GetMaterial()
{
    NxShapeDesc* shapeDescription = _Description();
    // Index 0 is also the answer for a kind without description, so it does not prove that a
    // material was set.
    return shapeDescription ? shapeDescription->materialIndex : 0;
}
