/*
 * Keeps a material's settings in its own description and mirrors them into an SDK material once
 * there is one. Each setter writes the description first and the SDK material second, so values
 * set before _CreateMaterial are kept and loaded by it in one go. A loaded record has to pass
 * through __ClearRunTime before a setter runs, because the setters trust any non-null material
 * pointer.
 */
#include "ageia/TNxDynamicsMaterial.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/TSystemLog.h"

#include <cstring>

TClassDescription& TNxDynamicsMaterial::GetDescription()
{
    static const TNxDynamicsMaterial prototype;
    // Both fields are pointers, whose values mean nothing outside the process that wrote them. The
    // spring lies inside the nested description, so its offset is the sum of two.
    static const TRunTimeField runTime[] = {
        {"material", offsetof(TNxDynamicsMaterial, material), sizeof(TNxDynamicsMaterial::material)},
        {"spring", offsetof(TNxDynamicsMaterial, description) + offsetof(NxMaterialDesc, spring),
         sizeof(NxMaterialDesc::spring)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description("TDynamicsMaterial", TypeId, sizeof(TNxDynamicsMaterial), &prototype, 1,
                                         {}, &rules);
    return description;
}

namespace {

// A combine mode word of a loaded record, read as the integer it is; one
// outside the SDK's modes becomes the average.
void CheckCombineMode(NxCombineMode& mode, const char* field, int index)
{
    // Copied as bytes, since a loaded word may hold a number that is no enumerator of the mode
    // type.
    int32_t raw = 0;
    memcpy(&raw, &mode, sizeof(raw));
    if (raw >= NX_CM_AVERAGE && raw <= NX_CM_MAX)
        return;
    LOG_ERROR("TNxDynamicsMaterial::__ClearRunTime(): error: ", "material %d has %s %d; it averages", index, field,
              raw);
    mode = NX_CM_AVERAGE;
}

} // namespace

void TNxDynamicsMaterial::__ClearRunTime(int arrayIndex)
{
    material = nullptr;
    description.spring = nullptr;
    CheckCombineMode(description.frictionCombineMode, "friction combine mode", arrayIndex);
    CheckCombineMode(description.restitutionCombineMode, "restitution combine mode", arrayIndex);
}

void TNxDynamicsMaterial::_CreateMaterial(NxScene* scene)
{
    const NxMaterialIndex wanted = static_cast<NxMaterialIndex>(index);
    // If the highest index is 2 and this record wants 5, three creations that each raise it by one
    // fill 3, 4 and 5.
    while (scene->getHighestMaterialIndex() < wanted)
    {
        // A failed creation leaves the highest index where it was, so going on could loop forever.
        if (!scene->createMaterial(description))
            break;
    }
    material = scene->getMaterialFromIndex(wanted);
    // The material may have existed already, as the default one at index 0 does, or been made as a
    // filler from another record's description, so this record's values are loaded in either case.
    if (material)
        material->loadFromDesc(description);
}

void TNxDynamicsMaterial::SetFlags(uint32_t flags)
{
    description.flags = flags;
    if (material)
        material->setFlags(flags);
}

void TNxDynamicsMaterial::SetDynamicFriction(float value)
{
    description.dynamicFriction = value;
    if (material)
        material->setDynamicFriction(value);
}

void TNxDynamicsMaterial::SetStaticFriction(float value)
{
    description.staticFriction = value;
    if (material)
        material->setStaticFriction(value);
}

void TNxDynamicsMaterial::SetRestitution(float value)
{
    description.restitution = value;
    if (material)
        material->setRestitution(value);
}

void TNxDynamicsMaterial::SetDynamicFrictionV(float value)
{
    description.dynamicFrictionV = value;
    if (material)
        material->setDynamicFrictionV(value);
}

void TNxDynamicsMaterial::SetStaticFrictionV(float value)
{
    description.staticFrictionV = value;
    if (material)
        material->setStaticFrictionV(value);
}

void TNxDynamicsMaterial::SetDirOfAnisotropy(const TVector& direction)
{
    description.dirOfAnisotropy = NxVec3(direction.x, direction.y, direction.z);
    if (material)
        material->setDirOfAnisotropy(description.dirOfAnisotropy);
}

void TNxDynamicsMaterial::SetFrictionCombineMode(int32_t mode)
{
    // Checked before the cast, so the description holds only valid modes; -1, for example, is
    // stored as the average. Unlike __ClearRunTime, this logs nothing.
    if (mode < NX_CM_AVERAGE || mode > NX_CM_MAX)
        mode = NX_CM_AVERAGE;
    description.frictionCombineMode = static_cast<NxCombineMode>(mode);
    if (material)
        material->setFrictionCombineMode(description.frictionCombineMode);
}

void TNxDynamicsMaterial::SetRestitutionCombineMode(int32_t mode)
{
    if (mode < NX_CM_AVERAGE || mode > NX_CM_MAX)
        mode = NX_CM_AVERAGE;
    description.restitutionCombineMode = static_cast<NxCombineMode>(mode);
    if (material)
        material->setRestitutionCombineMode(description.restitutionCombineMode);
}
