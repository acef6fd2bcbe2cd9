/*
 * Holds one material description by value and serves the material interface straight from it, so a
 * setter's change shows in the next read through a getter, Desc() or saveToDesc. Values are stored
 * as given, without range checks. Combine is static and works on plain numbers, so its caller
 * picks which coefficient and which combine mode of each material to pass.
 */
#pragma once
// A scene material: the description's values, read by the contact callback
// when two shapes touch.

#include "platform/physx/NxMaterial.h"

class TBulletScene;

class TBulletMaterial : public NxMaterial
{
public:
    // The description is copied, so the caller's may go away afterwards; the scene is kept by
    // reference.
    TBulletMaterial(TBulletScene& owner, NxMaterialIndex materialIndex, const NxMaterialDesc& values)
        : scene(owner), index(materialIndex), desc(values)
    {
    }

    const NxMaterialDesc& Desc() const { return desc; }

    NxMaterialIndex getMaterialIndex() override { return index; }
    // Replaces the whole description at once, fields without a setter here included; the index and
    // the scene stay as constructed.
    void loadFromDesc(const NxMaterialDesc& values) override { desc = values; }
    void saveToDesc(NxMaterialDesc& values) const override { values = desc; }
    NxScene& getScene() const override;
    void setDynamicFriction(NxReal value) override { desc.dynamicFriction = value; }
    NxReal getDynamicFriction() const override { return desc.dynamicFriction; }
    void setStaticFriction(NxReal value) override { desc.staticFriction = value; }
    NxReal getStaticFriction() const override { return desc.staticFriction; }
    void setRestitution(NxReal value) override { desc.restitution = value; }
    NxReal getRestitution() const override { return desc.restitution; }
    void setDynamicFrictionV(NxReal value) override { desc.dynamicFrictionV = value; }
    NxReal getDynamicFrictionV() const override { return desc.dynamicFrictionV; }
    void setStaticFrictionV(NxReal value) override { desc.staticFrictionV = value; }
    NxReal getStaticFrictionV() const override { return desc.staticFrictionV; }
    void setDirOfAnisotropy(const NxVec3& direction) override { desc.dirOfAnisotropy = direction; }
    NxVec3 getDirOfAnisotropy() const override { return desc.dirOfAnisotropy; }
    void setFlags(NxU32 flags) override { desc.flags = flags; }
    NxU32 getFlags() const override { return desc.flags; }
    void setFrictionCombineMode(NxCombineMode mode) override { desc.frictionCombineMode = mode; }
    NxCombineMode getFrictionCombineMode() const override { return desc.frictionCombineMode; }
    void setRestitutionCombineMode(NxCombineMode mode) override { desc.restitutionCombineMode = mode; }
    NxCombineMode getRestitutionCombineMode() const override { return desc.restitutionCombineMode; }

    // The value two materials give a contact: the mode of higher rank
    // (average < minimum < multiply < maximum) decides.
    static float Combine(float a, NxCombineMode modeA, float b, NxCombineMode modeB);

private:
    // Must outlive the material. As a reference it cannot be rebound.
    TBulletScene& scene;
    NxMaterialIndex index;
    NxMaterialDesc desc;
};
