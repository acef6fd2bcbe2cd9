/*
 * Draws a mesh after writing its rotation and motion vectors to the shared block
 * g_MotionBlurParameters. UpdateMotion compares the parent of the mesh's node with the values kept
 * from its previous call and stores the differences, which ComputeMotionParameters uses when no
 * fixed angle, body or wheel takes precedence. Because the block is shared, both render calls fill
 * it immediately before the mesh draws.
 */
#include "qgame/effects/TMotionBlurObject.h"

#include "core/cluster/TClassDescription.h"
#include "core/math/TBox.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/scene/TRenderQueue.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/system/nodes/TNode.h"
#include "core/system/TTimer.h"
#include "qgame/effects/EffectsParameters.h"

#include <cmath>
#include <cstddef>

TMotionBlurObject::TMotionBlurObject() : TRenderObject(TName("TMotionBlurObject", 1))
{
}

bool TMotionBlurObject::IsShown() const
{
    return pMesh && pMesh->pNode && pMesh->pNode->IsEnabled();
}

void TMotionBlurObject::Render(TShader* shader)
{
    if (!IsShown())
        return;
    ComputeMotionParameters();
    pMesh->Render(shader);
}

void TMotionBlurObject::RenderInstanced()
{
    if (!IsShown())
        return;
    ComputeMotionParameters();
    pMesh->RenderInstanced();
}

const TBox* TMotionBlurObject::GetBoundingBox()
{
    // Without a mesh there is nothing to bound.
    static const TBox empty{};
    return pMesh ? pMesh->GetBoundingBox() : &empty;
}

namespace {

// The w component passes through unscaled.
TVector Scaled(const TVector& v, float scale)
{
    return TVector(v.x * scale, v.y * scale, v.z * scale, v.w);
}

} // namespace

void TMotionBlurObject::ComputeMotionParameters()
{
    TMotionBlurParameters& block = g_MotionBlurParameters;
    TMatrix rotation(1.0f);
    if (fixedAngle != 0.0f)
    {
        // The vectors of the object drawn before stay.
        rotation.SetRotationY(fixedAngle);
    }
    else if (pBody)
    {
        TVector w = pBody->GetAngularVelocity();
        if (pBody->pNode)
            w = pBody->pNode->worldMatrix.TransformVector(w);
        const float frameTime = g_Timer ? g_Timer->GetFrameTime() : 0.0f;
        // Only the x component turns the matrix, while all three go into the second vector row. A
        // frame time of 0.02 and w.x of 5 give -0.1; without a timer the angle is 0, but the
        // vectors are still written.
        rotation.SetRotationX(-(frameTime * w.x));
        block.vectors.SetRow(0, Scaled(pBody->GetLinearVelocity(), linearScale));
        block.vectors.SetRow(1, Scaled(w, angularScale));
    }
    else if (pWheel)
    {
        const float v = pWheel->GetParameter(WheelValue);
        // Both scales act on the one angle, as no vector row is written here: a value of 20 with
        // both scales at 1 gives -2.
        rotation.SetRotationY(-(v * 0.1f * angularScale * linearScale));
    }
    else
    {
        rotation.SetRotationY(-(angleDelta.x * angularScale));
        block.vectors.SetRow(0, Scaled(positionDelta, linearScale));
        block.vectors.SetRow(1, Scaled(angleDelta, angularScale));
    }
    block.rotation = rotation;
}

// Each call measures from the one before, so it belongs once in each update: a second call without
// movement in between would set the position delta to 0 and lose the motion.
void TMotionBlurObject::UpdateMotion()
{
    if (pSkeleton)
        return;
    // Records of the data may lack the mesh, its node or the node's parent.
    if (!pMesh || !pMesh->pNode || !pMesh->pNode->pParent)
        return;
    const float* m = pMesh->pNode->pParent->localMatrix.m;
    // The factor is 180 / pi, so the angle is in degrees.
    const float a = std::atan2(m[10], m[9]) * 57.29578f;
    float b = a < -180.0f ? a + 360.0f : a;
    if (b > 180.0f)
        b -= 360.0f;
    // The factor is 1 / 360, turning degrees into fractions of a turn: 90 degrees become 0.25.
    const float y = b * 0.0027777778f;
    const float z = a * 0.0027777778f;

    positionDelta = TVector(m[12] - previousPosition.x, m[13] - previousPosition.y, m[14] - previousPosition.z, 1.0f);
    angleDelta = TVector(y - previousAngles.x, z - previousAngles.y, z - previousAngles.z, 1.0f);
    // Takes the shorter way round when the angle crosses the half turn. Going from 0.49 to -0.49
    // gives -0.98, which becomes 0.02 instead of almost a full turn backwards.
    if (angleDelta.x >= 0.5f)
        angleDelta.x -= 1.0f;
    else if (angleDelta.x <= -0.5f)
        angleDelta.x += 1.0f;
    // Stored only after both deltas are formed, since they need the old values.
    previousPosition = TVector(m[12], m[13], m[14], m[15]);
    previousAngles = TVector(y, z, z, 1.0f);
}

TClassDescription& TMotionBlurObject::GetDescription()
{
    using F = TFieldDescription;
    // Constructed before the description that points to it, and therefore destroyed after it. The
    // description is built on the first call and the same object is returned from then on.
    static const TMotionBlurObject prototype;
    static TClassDescription description(
        "TMotionBlurObject", TypeId, sizeof(TMotionBlurObject), &prototype, 1,
        {
            F(F::Pointer, "TRenderObject::TNodeObject::pNode", offsetof(TMotionBlurObject, pNode), TNode::TypeId),
            F(F::Pointer, "TRenderObject::pRenderQueue", offsetof(TMotionBlurObject, pRenderQueue),
              TRenderQueue::TypeId),
            F(F::Pointer, "TRenderObject::pPrev", offsetof(TMotionBlurObject, pPrev), 0),
            F(F::Pointer, "TRenderObject::pNext", offsetof(TMotionBlurObject, pNext), 0),
            F(F::Pointer, "TMotionBlurObject::pMesh", offsetof(TMotionBlurObject, pMesh), TMesh::TypeId),
            F(F::Pointer, "TMotionBlurObject::pBody", offsetof(TMotionBlurObject, pBody), TDynamicsBody::TypeId),
            F(F::Pointer, "TMotionBlurObject::pWheel", offsetof(TMotionBlurObject, pWheel),
              TDynamicsGeometry::TypeId),
            F(F::Pointer, "TMotionBlurObject::pSkeleton", offsetof(TMotionBlurObject, pSkeleton), TSkeleton::TypeId),
        });
    return description;
}
