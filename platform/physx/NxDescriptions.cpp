// Validity of the descriptions, as the SDK checks them before it creates
// anything.
#include "platform/physx/NxPhysicsSDK.h"

#include <cmath>

namespace {

// Decides whether descriptions hold usable values and sets the common shape defaults. The checks
// change nothing and report nothing; they only return false. Each specific shape first applies the
// common NxShapeDesc rules and then adds its own, while this helper turns away vectors with an
// infinite or NaN component.
bool IsFinite(const NxVec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

bool NxMaterialDesc::isValid() const
{
    if (dynamicFriction < 0 || staticFriction < 0 || restitution < 0 || restitution > 1)
        return false;
    if (dynamicFrictionV < 0 || staticFrictionV < 0)
        return false;
    // The range test relies on the combine modes being numbered without gaps from NX_CM_AVERAGE to
    // NX_CM_MAX.
    return frictionCombineMode >= NX_CM_AVERAGE && frictionCombineMode <= NX_CM_MAX &&
           restitutionCombineMode >= NX_CM_AVERAGE && restitutionCombineMode <= NX_CM_MAX;
}

// Resets only the common members; sizes and mesh pointers of derived descriptions keep their
// values.
void NxShapeDesc::setShapeDefaults()
{
    localPose.id();
    shapeFlags = NX_SF_VISUALIZATION;
    group = 0;
    materialIndex = 0;
    ccdSkeleton = nullptr;
    density = 1.0f;
    // The negative mass and skin width pass validation, because isValid looks at neither.
    mass = -1.0f;
    skinWidth = -1.0f;
    userData = nullptr;
    name = nullptr;
    groupsMask = NxGroupsMask();
}

bool NxShapeDesc::isValid() const
{
    // Groups run from 0 to 31.
    return group < 32 && density >= 0 && IsFinite(localPose.t);
}

bool NxBoxShapeDesc::isValid() const
{
    // Zero extents are accepted; negative, infinite or NaN ones are not.
    return NxShapeDesc::isValid() && dimensions.x >= 0 && dimensions.y >= 0 && dimensions.z >= 0 &&
           IsFinite(dimensions);
}

bool NxSphereShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && radius >= 0 && std::isfinite(radius);
}

bool NxCapsuleShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && radius >= 0 && height >= 0 && std::isfinite(radius) && std::isfinite(height);
}

bool NxConvexShapeDesc::isValid() const
{
    // Only the presence of a mesh is checked, not its contents.
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxTriangleMeshShapeDesc::isValid() const
{
    return NxShapeDesc::isValid() && meshData != nullptr;
}

bool NxBodyDesc::isValid() const
{
    if (mass < 0 || wakeUpCounter < 0 || linearDamping < 0 || angularDamping < 0)
        return false;
    if (massSpaceInertia.x < 0 || massSpaceInertia.y < 0 || massSpaceInertia.z < 0)
        return false;
    return IsFinite(linearVelocity) && IsFinite(angularVelocity) && IsFinite(massLocalPose.t);
}

bool NxSceneDesc::isValid() const
{
    // Only the fixed method needs a positive step. Written as a negated comparison, the test
    // refuses NaN as well as zero.
    if (timeStepMethod == NX_TIMESTEP_FIXED && !(maxTimestep > 0))
        return false;
    return IsFinite(gravity);
}
