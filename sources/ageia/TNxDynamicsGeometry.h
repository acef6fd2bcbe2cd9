#pragma once
// TNxDynamicsGeometry: a dynamics geometry (class type 79). The record keeps
// the SDK shape description of its kind in a 256-byte field; its interface
// word is set from the kind whenever the description is handed out, since a
// loaded image cannot carry it. Boxes, capsules, spheres, convex and
// triangle meshes and wheels have a description; kinds 3 and 4 none. The
// mesh kinds take their SDK mesh from their collision data (pCollisionData)
// when their body's actor is made.
//
// Wheels (kind 7) keep their model in their SDK wheel shape: the wheel
// parameters are set on and read from the shape, and do nothing (or answer
// -1.0) without one. While the body is not dynamic the axle speed and the
// suspension value are the stored ones. The wheel's pose is written into
// the skeleton that shows it: the hub joint follows the suspension, the
// rotating joint also rolls and steers.

#include "ageia/TNxUserTag.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "platform/physx/NxActor.h"

class TClassDescription;
class NxWheelShape;
class TNxDynamicsBody;
class TSkeleton;

class TNxDynamicsGeometry : public TDynamicsGeometry
{
public:
    static constexpr int DescriptionBytes = 256;

    TNxDynamicsGeometry();

    void OnEnable(int flag) override;
    void OnTransform(TName cause) override;

    void* GetShapeDesc(int triggerRequest) override;
    uint32_t* GetShapeFlags() override;
    uint32_t* GetShapeFlags2() override { return GetShapeFlags(); }
    int32_t GetKind() override { return kind; }
    TVector GetSize() override { return size; }
    void SetSize(const TVector& size) override;
    bool IsTrigger() override;
    TDynamicsBody* GetBody() override;
    void SetParameter(int id, float a, float b, float c, float d, float e) override;
    float GetParameter(int id) override;
    void SetMass(float mass) override;
    float GetMass() override;
    void SetGroup(uint16_t group) override;
    uint16_t GetGroup() override;
    void SetGroupsMask(uint32_t value) override;
    uint16_t GetGroupsMask() override;
    void SetSkinWidth(float width) override;
    float GetSkinWidth() override;
    void SetMaterial(uint16_t index) override;
    uint16_t GetMaterial() override;
    void SetSkeletonPose(int which, const TMatrix& matrix) override;

    // Clears the description and builds the one of the kind (empty for a
    // kind without description).
    void __ResetDescription();
    // Makes a loaded record usable: its tag, no shape, and no run-time
    // pointers in its description.
    void __ClearRunTime();
    // Puts the description, with its user data pointing at the tag, into the
    // actor description's shape list; nothing for a kind without one.
    void _AddShapeDesc(NxActorDesc& actorDescription);
    // The SDK mesh of a convex or triangle-mesh description.
    void __SetMesh(void* mesh);
    // The wheel's pose in its skeleton after a frame of dt: for a body
    // driven by its interpolation record from the node and the stored
    // values, else from the simulated shape.
    void __UpdateWheelPose(float dt, bool interpolated);
    // The SDK wheel shape, or null.
    NxWheelShape* _Wheel() const;

    static TClassDescription& GetDescription();

    int32_t kind = KindBox;
    TVector size{1.0f, 1.0f, 1.0f, 1.0f};
    // Values of the tools that write images; not read here.
    int32_t toolValues0 = 2;
    int32_t toolValues1 = 0;
    int32_t toolValues2 = 0;
    float toolValues3 = 0.0f;
    float toolValues4 = 0.1f;
    TNxDynamicsBody* pBody = nullptr;
    NxShape* shape = nullptr;
    TNxUserTag tag;
    TSkeleton* pSkeleton = nullptr;
    int32_t rotatingJoint = -1;
    int32_t hubJoint = -1;
    TMatrix binding{1.0f};
    float rollingAngle = 0.0f;
    alignas(8) unsigned char description[DescriptionBytes] = {};
    float storedAxleSpeed = 0.0f;
    float storedSuspension = 0.0f;
    void* pCollisionData = nullptr;
    int32_t reserved = 0;

private:
    // The description with its interface set from the kind, or null.
    NxShapeDesc* _Description();
};
