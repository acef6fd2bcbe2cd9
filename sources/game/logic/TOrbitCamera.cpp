/*
 * Sets up what the class registry needs to know of the orbit camera, namely a prototype, its
 * pointer fields and its run-time field, and keeps the preset numbers in range. Input and
 * placement both call ClampTargets before they index the presets, because the counts may come from
 * a level's image.
 */
#include "game/logic/TOrbitCamera.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/NameHash.h"
#include "engine/input/TInputAction.h"
#include "engine/render/scene/TCamera.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cstddef>

namespace {

// Fixed at compile time: the prototype may be made by any static initialiser.
constexpr TName OrbitCameraName{NameHash("TOrbitCamera")};

} // namespace

// Only the type name is set here; the other fields start from the defaults in the class, such as
// pitch limits of -5 and 60.
TOrbitCamera::TOrbitCamera() : TNodeObject(OrbitCameraName)
{
}

void TOrbitCamera::ClampTargets()
{
    targetcount = std::clamp(targetcount, 0, MaxTargets);
    // The count is clamped first because it bounds the index: a count of 6 with preset 5 becomes 4
    // with preset 3. Without presets the upper bound would be -1, below the lower one, which
    // std::clamp does not allow, so 0 is set directly.
    currenttarget = targetcount > 0 ? std::clamp(currenttarget, 0, targetcount - 1) : 0;
}

TClassDescription& TOrbitCamera::GetDescription()
{
    using F = TFieldDescription;
    // Static because the description keeps to this one object, whose type name the constructor has
    // set.
    static const TOrbitCamera prototype;
    // Listed as run-time state so that the type name is not taken from the image.
    static const TRunTimeField runTime[] = {
        {"TNodeObject::typeName", offsetof(TOrbitCamera, typeName), sizeof(TName)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TOrbitCamera", TypeId, sizeof(TOrbitCamera), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TOrbitCamera, pNode), TNode::TypeId),
            F(F::Pointer, "TOrbitCamera::pNodeX", offsetof(TOrbitCamera, pNodeX), TNode::TypeId),
            F(F::Pointer, "TOrbitCamera::pCamera", offsetof(TOrbitCamera, pCamera), TCamera::TypeId),
            F(F::Pointer, "TOrbitCamera::pRotateLeft", offsetof(TOrbitCamera, pRotateLeft), TInputAction::TypeId),
            F(F::Pointer, "TOrbitCamera::pRotateRight", offsetof(TOrbitCamera, pRotateRight), TInputAction::TypeId),
            F(F::Pointer, "TOrbitCamera::pRotateUp", offsetof(TOrbitCamera, pRotateUp), TInputAction::TypeId),
            F(F::Pointer, "TOrbitCamera::pRotateDown", offsetof(TOrbitCamera, pRotateDown), TInputAction::TypeId),
            F(F::Pointer, "TOrbitCamera::pMouseRightKey", offsetof(TOrbitCamera, pMouseRightKey),
              TInputAction::TypeId),
            F(F::Pointer, "TOrbitCamera::pZoomIn", offsetof(TOrbitCamera, pZoomIn), TInputAction::TypeId),
            F(F::Pointer, "TOrbitCamera::pZoomOut", offsetof(TOrbitCamera, pZoomOut), TInputAction::TypeId),
            F(F::Pointer, "TOrbitCamera::pCamMode", offsetof(TOrbitCamera, pCamMode), TInputAction::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_OrbitCameraDescription = TOrbitCamera::GetDescription();

} // namespace
