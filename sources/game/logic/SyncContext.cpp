/*
 * Gives the sync payloads their clock and pose helpers: times come from the global timer, a body
 * leads to the node above its own, and a matrix gets a squared-up rotation. No state is kept here;
 * the last sync time belongs to the caller.
 */
#include "game/logic/SyncContext.h"

#include "core/math/TVector.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/system/nodes/TNode.h"

#include <cmath>

namespace {

// A row shorter than this gives no direction.
constexpr float MinimumRowLength = 1e-6f;

float Length(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

} // namespace

float SyncContext::Now()
{
    return g_Timer ? static_cast<float>(g_Timer->GetTime()) : 0.0f;
}

float SyncContext::SinceLastWrite(float& lastsynctime)
{
    const float now = Now();
    // A negative time means nothing was written yet. With 2.0 stored and the clock at 2.5 the
    // result is 0.5.
    const float since = lastsynctime < 0.0f ? 0.0f : now - lastsynctime;
    lastsynctime = now;
    return since;
}

TNode* SyncContext::BodyParent(const TDynamicsBody* body)
{
    TNode* node = body ? body->pNode : nullptr;
    if (!node)
        return nullptr;
    return node->GetParent() ? node->GetParent() : node;
}

TMatrix SyncContext::Orthonormalised(const TMatrix& matrix)
{
    const float* m = matrix.m;
    const TVector up(m[4], m[5], m[6], 0.0f);
    const TVector forward(m[8], m[9], m[10], 0.0f);
    const TVector across = TVector::Cross(up, forward);
    // The cross product catches parallel rows, which are long enough singly but span no plane.
    if (Length(up.x, up.y, up.z) < MinimumRowLength || Length(forward.x, forward.y, forward.z) < MinimumRowLength ||
        Length(across.x, across.y, across.z) < MinimumRowLength)
        return matrix;
    TMatrix result = matrix;
    result.SetBasis(forward, up);
    return result;
}
