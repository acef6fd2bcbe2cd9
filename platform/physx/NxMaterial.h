/*
 * Describes a surface and declares the interface through which a material in a scene is read and
 * changed. NxMaterialDesc is a plain value that can be filled, checked with isValid and passed to
 * loadFromDesc; saveToDesc goes the other way. The individual accessors cover the same properties
 * except the spring, which travels only in the description.
 */
#pragma once
// Surface materials: friction and restitution, referenced by shapes through
// their index in the scene. Index 0 is the scene's default material.

#include "platform/physx/NxFoundation.h"

using NxMaterialIndex = NxU16;

// NxMaterialDesc::isValid tests this as a range, so a new mode must keep the numbering unbroken
// and the bounds there must follow.
enum NxCombineMode
{
    NX_CM_AVERAGE = 0,
    NX_CM_MIN = 1,
    NX_CM_MULTIPLY = 2,
    NX_CM_MAX = 3,
};

// Bits to be combined in flags. Mesh descriptions use the NX_MF_ prefix too, for a flag set of
// their own.
enum NxMaterialFlag
{
    NX_MF_ANISOTROPIC = 1 << 0,
    NX_MF_DISABLE_FRICTION = 1 << 4,
    NX_MF_DISABLE_STRONG_FRICTION = 1 << 5,
};

// A declaration is enough, as the description holds only a pointer.
struct NxSpringDesc;

class NxMaterialDesc
{
public:
    NxReal dynamicFriction = 0;
    NxReal staticFriction = 0;
    NxReal restitution = 0;
    NxReal dynamicFrictionV = 0;
    NxReal staticFrictionV = 0;
    NxVec3 dirOfAnisotropy{1, 0, 0};
    NxU32 flags = 0;
    NxCombineMode frictionCombineMode = NX_CM_AVERAGE;
    NxCombineMode restitutionCombineMode = NX_CM_AVERAGE;
    // Copying a description copies this pointer, not the spring, so both copies refer to one
    // object.
    NxSpringDesc* spring = nullptr;

    // Assigns a fresh object, so the member initialisers above are the single source of the
    // defaults.
    void setToDefault() { *this = NxMaterialDesc(); }
    bool isValid() const;
};

class NxScene;

class NxMaterial
{
public:
    virtual ~NxMaterial() = default;
    virtual NxMaterialIndex getMaterialIndex() = 0;
    virtual void loadFromDesc(const NxMaterialDesc& desc) = 0;
    virtual void saveToDesc(NxMaterialDesc& desc) const = 0;
    virtual NxScene& getScene() const = 0;
    virtual void setDynamicFriction(NxReal value) = 0;
    virtual NxReal getDynamicFriction() const = 0;
    virtual void setStaticFriction(NxReal value) = 0;
    virtual NxReal getStaticFriction() const = 0;
    virtual void setRestitution(NxReal value) = 0;
    virtual NxReal getRestitution() const = 0;
    virtual void setDynamicFrictionV(NxReal value) = 0;
    virtual NxReal getDynamicFrictionV() const = 0;
    virtual void setStaticFrictionV(NxReal value) = 0;
    virtual NxReal getStaticFrictionV() const = 0;
    virtual void setDirOfAnisotropy(const NxVec3& direction) = 0;
    virtual NxVec3 getDirOfAnisotropy() const = 0;
    virtual void setFlags(NxU32 flags) = 0;
    virtual NxU32 getFlags() const = 0;
    virtual void setFrictionCombineMode(NxCombineMode mode) = 0;
    virtual NxCombineMode getFrictionCombineMode() const = 0;
    virtual void setRestitutionCombineMode(NxCombineMode mode) = 0;
    virtual NxCombineMode getRestitutionCombineMode() const = 0;
};
