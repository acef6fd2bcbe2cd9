#pragma once
// TNxDynamicsMaterial: a dynamics material over an SDK material of the same
// index (class type 78). Index 0 is the scene's default material.

#include "core/system/TName.h"
#include "engine/dynamics/TDynamicsMaterial.h"
#include "platform/physx/NxScene.h"

class TClassDescription;

class TNxDynamicsMaterial : public TDynamicsMaterial
{
public:
    uint16_t GetIndex() override { return static_cast<uint16_t>(index); }
    void SetFlags(uint32_t flags) override;
    uint32_t GetFlags() override { return description.flags; }
    void SetDynamicFriction(float value) override;
    float GetDynamicFriction() override { return description.dynamicFriction; }
    void SetStaticFriction(float value) override;
    float GetStaticFriction() override { return description.staticFriction; }
    void SetRestitution(float value) override;
    float GetRestitution() override { return description.restitution; }
    void SetDynamicFrictionV(float value) override;
    float GetDynamicFrictionV() override { return description.dynamicFrictionV; }
    void SetStaticFrictionV(float value) override;
    float GetStaticFrictionV() override { return description.staticFrictionV; }
    void SetDirOfAnisotropy(const TVector& direction) override;
    const float* GetDirOfAnisotropy() override { return &description.dirOfAnisotropy.x; }
    void SetFrictionCombineMode(int32_t mode) override;
    // Modes outside the SDK's ones are taken as the average.
    int32_t GetFrictionCombineMode() override { return description.frictionCombineMode; }
    void SetRestitutionCombineMode(int32_t mode) override;
    int32_t GetRestitutionCombineMode() override { return description.restitutionCombineMode; }

    // Creates scene materials up to the record's index (gaps are filled from
    // this record's description), then takes the one at the index and loads
    // it from the description.
    void _CreateMaterial(NxScene* scene);
    // Clears what a loaded record cannot hold (the SDK material and the
    // spring pointer) and makes combine modes outside the SDK's ones the
    // average, with a log line.
    void __ClearRunTime(int arrayIndex);

    static TClassDescription& GetDescription();

    TName name;
    NxMaterial* material = nullptr;
    uint32_t index = 0;
    NxMaterialDesc description;
};
