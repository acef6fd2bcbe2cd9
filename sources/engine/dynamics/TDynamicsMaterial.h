#pragma once
// TDynamicsMaterial: one set of friction and restitution values that shapes
// name by index. Each setter stores the value in the record and, while the
// SDK material exists, gives it to that material; each getter answers the
// record's value.

#include "core/math/TVector.h"

#include <cstdint>

class TDynamicsMaterial
{
public:
    static constexpr uint16_t TypeId = 78;

    virtual ~TDynamicsMaterial() = default;
    virtual uint16_t GetIndex() = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    virtual uint32_t GetFlags() = 0;
    virtual void SetDynamicFriction(float value) = 0;
    virtual float GetDynamicFriction() = 0;
    virtual void SetStaticFriction(float value) = 0;
    virtual float GetStaticFriction() = 0;
    virtual void SetRestitution(float value) = 0;
    virtual float GetRestitution() = 0;
    virtual void SetDynamicFrictionV(float value) = 0;
    virtual float GetDynamicFrictionV() = 0;
    virtual void SetStaticFrictionV(float value) = 0;
    virtual float GetStaticFrictionV() = 0;
    virtual void SetDirOfAnisotropy(const TVector& direction) = 0;
    virtual const float* GetDirOfAnisotropy() = 0;
    virtual void SetFrictionCombineMode(int32_t mode) = 0;
    virtual int32_t GetFrictionCombineMode() = 0;
    virtual void SetRestitutionCombineMode(int32_t mode) = 0;
    virtual int32_t GetRestitutionCombineMode() = 0;
};
