/*
 * Works out how urgently a prop needs a full-detail instance and moves it between instance and
 * imposter by distance. __ComputeLodKey produces the sort key, where lower is better; __UpdateLod
 * leads through __RequestInstance to __CheckLod, which sets both fades and creates or gives up the
 * instance. Both paths write distance, and both count on GetImposterDistance for the fade range.
 */
#include "core/math/TBox.h"
#include "engine/render/props/PropDistance.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/render/imposters/TImposter.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropProxy.h"
#include "engine/system/nodes/TNode.h"

namespace {

// The share of the cross-fade span by which the instance fades out later
// than the imposter fades in.
constexpr float InstanceFadeOffset = 0.48f;

TCamera* MainCamera()
{
    return g_CameraManager ? g_CameraManager->GetMainCamera() : nullptr;
}

TVector Translation(const TMatrix& matrix)
{
    TVector row = matrix.GetRow(3);
    row.w = 1.0f;
    return row;
}

// The fourth component is set to 0 so that it adds nothing to the length.
float Distance3(const TVector& a, const TVector& b)
{
    return TVector::Length(TVector(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f));
}

} // namespace

// Holds p below a and q above b. With a = 10, b = 40, p = 1 and q = 0, a value of 25 gives 1 -
// 15/30 = 0.5. a and b must differ, or a value equal to both divides zero by zero.
float LinearRamp(float v, float a, float b, float p, float q)
{
    if (v < a)
        return p;
    if (v > b)
        return q;
    return p + (v - a) * (q - p) / (b - a);
}

TMatrix TProp::_Placement()
{
    TMatrix matrix(1.0f);
    if ((flags & FlagProxyMatrix) && pProxy)
        pProxy->GetMatrix(matrix);
    else if (pNode)
        matrix = pNode->worldMatrix;
    return matrix;
}

float TProp::__ComputeLodKey(const TVector& cameraPosition)
{
    const TMatrix placement = _Placement();
    distance = Distance3(Translation(placement), cameraPosition);

    // Without a camera or a pool there is nothing to test against, and the prop counts as in view.
    bool inView = true;
    if (TCamera* camera = MainCamera(); camera && pPropDataPool)
        inView = TBox::IsInFrustum(pPropDataPool->bounds, placement, camera->viewProjection) != 0;

    const float outer = GetImposterDistance().z;
    // Holders beyond the outer range all get the same distance: with outer at 100, props at 150
    // and 900 both get 100 + BeyondOuter.
    if (pImposter && pPropData && distance > outer)
        distance = outer + BeyondOuter;

    key = static_cast<float>(priority * PriorityStep) + distance;
    if (!inView)
        key += OutOfViewPenalty;

    // The pool's counter moves only when the flag changes, so a prop seen in ten successive calls
    // is counted once.
    if (inView && !(flags & FlagInView))
    {
        flags |= FlagInView;
        if (pPropDataPool)
            ++pPropDataPool->inView;
    }
    else if (!inView && (flags & FlagInView))
    {
        flags &= ~FlagInView;
        if (pPropDataPool)
            --pPropDataPool->inView;
    }
    return key;
}

// Returns 1 when the imposter is queued. Without an imposter or camera, or when frozen, it returns
// 0 and changes nothing, not even distance.
int TProp::__CheckLod(int force)
{
    TCamera* camera = MainCamera();
    if (!pImposter || (flags & FlagFrozen) || !camera)
        return 0;

    TVector position;
    if ((flags & FlagProxyMatrix) && pProxy)
    {
        TMatrix matrix(1.0f);
        pProxy->GetMatrix(matrix);
        if (pImposter->pNode)
            pImposter->pNode->SetWorldTransform(matrix, TName());
        position = Translation(matrix);
    }
    else
        position = Translation(pNode ? pNode->worldMatrix : TMatrix(1.0f));

    distance = Distance3(position, Translation(camera->GetNodeOrRoot()->worldMatrix));

    const TVector range = GetImposterDistance();
    // With range.x = 50 and range.z = 100 the offset is 24: the imposter fades in from 50 to 100,
    // the instance fades out from 74 to 124. At 87 both stand at 0.74, so neither is gone while
    // the other is still faint.
    const float offset = (range.z - range.x) * InstanceFadeOffset;
    const float imposterAlpha = LinearRamp(distance, range.x, range.z, 0.0f, 1.0f);
    float instanceAlpha = LinearRamp(distance, range.x + offset, range.z + offset, 1.0f, 0.0f);

    // A forced check ends with an instance fade of 0 and so skips the __CreateInstance below.
    // __AllocateInstance relies on this when it puts a displaced holder back on its imposter.
    if (force || (flags & FlagImposterForced))
    {
        instanceAlpha = 0.0f;
        pImposter->SetFade(1.0f, 1.0f);
    }
    else if (imposterAlpha > 0.0f)
        pImposter->SetFade(imposterAlpha, imposterAlpha);
    else
        pImposter->SetFade(0.0f, 0.0f);

    if (instanceAlpha == 0.0f)
    {
        if (pPropData)
            Deactivate(false);
    }
    else
    {
        if (!pPropData)
            __CreateInstance();
        // Tested again because the creation may have failed, leaving no instance to fade.
        if (pPropData)
            pImposter->SetMeshFade(instanceAlpha);
    }
    __Queue();
    return pImposter->queued ? 1 : 0;
}

void TProp::__RequestInstance()
{
    // A queued imposter is enough, unless it was forced on the prop: then an instance is tried for
    // again.
    if (__CheckLod(0) && !(flags & FlagImposterForced))
        return;
    if (__CreateInstance() == 0)
        return;
    // No instance was to be had, so the imposter is shown in full. If that is not possible either,
    // the prop is queued to be looked at again.
    if (__CheckLod(1))
        return;
    __Queue();
}

void TProp::__UpdateLod(float dt)
{
    // The proxy is updated before the lending decision, whether or not the prop holds an instance.
    if (pProxy)
        pProxy->Update(dt);
    __RequestInstance();
}
