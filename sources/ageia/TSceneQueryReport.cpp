/*
 * Takes the results of batched scene queries: a raycast's first hit goes into the TCollisionResult
 * passed as user data, while boolean, shape and sweep results are ignored.
 */
#include "ageia/TSceneQueryReport.h"

#include "ageia/TNxCollisionManager.h"

NxQueryReportResult TSceneQueryReport::onBooleanQuery(void* userData, bool result)
{
    (void)userData;
    (void)result;
    return NX_SQR_CONTINUE;
}

NxQueryReportResult TSceneQueryReport::onShapeQuery(void* userData, NxU32 nbHits, NxShape** hits)
{
    (void)userData;
    (void)nbHits;
    (void)hits;
    return NX_SQR_CONTINUE;
}

NxQueryReportResult TSceneQueryReport::onRaycastQuery(void* userData, NxU32 nbHits, const NxRaycastHit* hits)
{
    auto* result = static_cast<TCollisionResult*>(userData);
    // On a miss the result keeps what the caller put there, so a caller that must tell a miss from
    // a hit has to initialise it beforehand.
    if (result && nbHits > 0 && hits)
    {
        // Batched rays report the collision mesh only.
        TDynamicsGeometry* geometry = result->pGeometry;
        TNxCollisionManager::_FillResult(hits[0], result);
        result->pGeometry = geometry;
    }
    return NX_SQR_CONTINUE;
}

NxQueryReportResult TSceneQueryReport::onSweepQuery(void* userData, NxU32 nbHits, NxSweepQueryHit* hits)
{
    (void)userData;
    (void)nbHits;
    (void)hits;
    return NX_SQR_CONTINUE;
}

TSceneQueryReport& TSceneQueryReport::Get()
{
    static TSceneQueryReport report;
    return report;
}
