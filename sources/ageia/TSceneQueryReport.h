#pragma once
// The report of the dynamics manager's scene-query object: a batched ray's
// user data is the collision result it fills. Stateless.

#include "platform/physx/NxSceneQuery.h"

class TSceneQueryReport : public NxSceneQueryReport
{
public:
    NxQueryReportResult onBooleanQuery(void* userData, bool result) override;
    NxQueryReportResult onShapeQuery(void* userData, NxU32 nbHits, NxShape** hits) override;
    // Fills the result from the first hit; always goes on.
    NxQueryReportResult onRaycastQuery(void* userData, NxU32 nbHits, const NxRaycastHit* hits) override;
    NxQueryReportResult onSweepQuery(void* userData, NxU32 nbHits, NxSweepQueryHit* hits) override;

    static TSceneQueryReport& Get();
};
