#pragma once
// A scene's batch of queries. Synchronous objects answer each query when it
// is submitted; asynchronous ones collect queries until execute, run them on
// a worker thread under the scene's lock taken shared, and hand the results
// to the report from finish.

#include "platform/physx/NxSceneQuery.h"

#include <atomic>
#include <thread>
#include <vector>

class TBulletScene;

class TBulletSceneQuery : public NxSceneQuery
{
public:
    TBulletSceneQuery(TBulletScene& owner, const NxSceneQueryDesc& desc);
    ~TBulletSceneQuery() override;

    NxSceneQueryReport& getQueryReport() override { return *report; }
    NxSceneQueryExecuteMode getExecuteMode() override { return mode; }
    bool raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxU32 groups, NxReal maxDist,
                             NxU32 hintFlags, const NxGroupsMask* groupsMask, void* userData) override;
    void execute() override;
    bool finish(bool block) override;

private:
    struct TRay
    {
        NxRay ray;
        NxShapesType shapeType = NX_ALL_SHAPES;
        NxU32 groups = 0xffffffff;
        NxReal maxDist = NX_MAX_F32;
        NxGroupsMask groupsMask;
        bool hasGroupsMask = false;
        void* userData = nullptr;
        bool found = false;
        NxRaycastHit hit;
    };

    void Run(std::vector<TRay>& rays);
    // Hands the answered rays to the report; false when it asked to stop.
    void Deliver(std::vector<TRay>& rays);

    TBulletScene& scene;
    NxSceneQueryReport* report;
    NxSceneQueryExecuteMode mode;
    std::vector<TRay> queued;
    std::vector<TRay> running;
    std::thread worker;
    std::atomic<bool> done{true};
};
