#pragma once
// TDynamicsGeometry: one collision shape of a body, on a node of its own.
// Until the body's actor exists every setter works on the stored shape
// description, which the next actor creation uses; with a shape the value
// also goes to the shape.

#include "core/math/TMatrix.h"
#include "core/math/TVector.h"
#include "engine/system/TNodeObject.h"

#include <cstdint>

class TDynamicsBody;

class TDynamicsGeometry : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 79;

    // Kinds.
    static constexpr int32_t KindBox = 0;
    static constexpr int32_t KindCapsule = 1;
    static constexpr int32_t KindConvex = 2;
    static constexpr int32_t KindSphere = 5;
    static constexpr int32_t KindTriangleMesh = 6;
    static constexpr int32_t KindWheel = 7;

    using TNodeObject::TNodeObject;

    // The shape description for an actor description (bit 1 of the request
    // makes it a trigger), or null for a kind without description.
    virtual void* GetShapeDesc(int triggerRequest) = 0;
    virtual uint32_t* GetShapeFlags() = 0;
    virtual uint32_t* GetShapeFlags2() = 0;
    virtual int32_t GetKind() = 0;
    virtual TVector GetSize() = 0;
    virtual void SetSize(const TVector& size) = 0;
    virtual bool IsTrigger() = 0;
    virtual TDynamicsBody* GetBody() = 0;
    virtual void SetParameter(int id, float a, float b, float c, float d, float e) = 0;
    virtual float GetParameter(int id) = 0;
    virtual void SetMass(float mass) = 0;
    virtual float GetMass() = 0;
    virtual void SetGroup(uint16_t group) = 0;
    virtual uint16_t GetGroup() = 0;
    virtual void SetGroupsMask(uint32_t value) = 0;
    virtual uint16_t GetGroupsMask() = 0;
    virtual void SetSkinWidth(float width) = 0;
    virtual float GetSkinWidth() = 0;
    virtual void SetMaterial(uint16_t index) = 0;
    virtual uint16_t GetMaterial() = 0;
    virtual void SetSkeletonPose(int which, const TMatrix& matrix) = 0;
};
