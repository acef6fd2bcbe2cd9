#include "ageia/TNxDynamicsMaterial.h"

#include "core/cluster/TClassDescription.h"

TClassDescription& TNxDynamicsMaterial::GetDescription()
{
    static const TNxDynamicsMaterial prototype;
    static TClassDescription description("TDynamicsMaterial", TypeId, sizeof(TNxDynamicsMaterial), &prototype, 1,
                                         {});
    return description;
}

void TNxDynamicsMaterial::__ClearRunTime()
{
    material = nullptr;
    description.spring = nullptr;
}

void TNxDynamicsMaterial::_CreateMaterial(NxScene* scene)
{
    const NxMaterialIndex wanted = static_cast<NxMaterialIndex>(index);
    while (scene->getHighestMaterialIndex() < wanted)
    {
        if (!scene->createMaterial(description))
            break;
    }
    material = scene->getMaterialFromIndex(wanted);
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
    description.frictionCombineMode = static_cast<NxCombineMode>(mode);
    if (material)
        material->setFrictionCombineMode(description.frictionCombineMode);
}

void TNxDynamicsMaterial::SetRestitutionCombineMode(int32_t mode)
{
    description.restitutionCombineMode = static_cast<NxCombineMode>(mode);
    if (material)
        material->setRestitutionCombineMode(description.restitutionCombineMode);
}
