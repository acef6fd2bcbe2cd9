#pragma once
// TMotionBlurObject (class type 119): a render object that draws one mesh
// with per-object motion parameters. The effects manager's update keeps the
// motion record of objects without a physics body: the movement of the mesh
// node's parent since the last update, as a position delta and an angle
// delta in fractions of a turn.

#include "core/math/TVector.h"
#include "engine/render/scene/TRenderObject.h"

#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TDynamicsGeometry;
class TMesh;
class TSkeleton;

class TMotionBlurObject : public TRenderObject
{
public:
    static constexpr uint16_t TypeId = 119;

    TMotionBlurObject();

    // The wheel geometry's value that turns the wheel.
    static constexpr int WheelValue = 3;

    // Whether the object draws: it has a mesh whose node is enabled.
    bool IsShown() const;
    // Draws the mesh while its node is enabled, after writing the object's
    // motion parameters for the shader.
    void Render(TShader* shader) override;
    void RenderInstanced() override;
    const TBox* GetBoundingBox() override;
    int CastsShadow() override { return 0; }

    // The motion record from the parent of the mesh's node; skipped for a
    // skinned object, and left as it is without a mesh, node or parent.
    void UpdateMotion();
    // Into the motion-blur parameter block, by the first that applies: the
    // fixed angle, the body, the wheel, the motion record. The fixed angle
    // and the wheel leave the vectors of the object drawn before.
    void ComputeMotionParameters();

    static TClassDescription& GetDescription();

    TMesh* pMesh = nullptr;
    TDynamicsBody* pBody = nullptr;
    TDynamicsGeometry* pWheel = nullptr;
    TSkeleton* pSkeleton = nullptr;
    int32_t reserved = -1;
    TVector previousPosition{};
    // The wrapped fraction of a turn, the unwrapped one twice, 1.
    TVector previousAngles{};
    TVector positionDelta{};
    TVector angleDelta{};
    float linearScale = 1.0f;
    float angularScale = 1.0f;
    // Not 0: replaces every computed motion.
    float fixedAngle = 0.0f;
};
