/*
 * Turns rays into records that Run answers against the scene and Deliver passes to the report in
 * the order they were submitted. Synchronous mode does both inside raycastClosestShape. Otherwise
 * rays gather in queued, execute moves them to running for the worker, and finish joins the worker
 * and delivers on the thread that called it.
 */
#include "platform/physx/TBulletSceneQuery.h"

#include "platform/physx/TBulletScene.h"

TBulletSceneQuery::TBulletSceneQuery(TBulletScene& owner, const NxSceneQueryDesc& desc)
    : scene(owner), report(desc.report), mode(desc.executeMode)
{
}

TBulletSceneQuery::~TBulletSceneQuery()
{
    // Destroying a joinable std::thread ends the program, so a running batch is waited for; its
    // results are not reported.
    if (worker.joinable())
        worker.join();
}

bool TBulletSceneQuery::raycastClosestShape(const NxRay& worldRay, NxShapesType shapeType, NxU32 groups,
                                            NxReal maxDist, NxU32, const NxGroupsMask* groupsMask, void* userData)
{
    TRay ray;
    ray.ray = worldRay;
    ray.shapeType = shapeType;
    ray.groups = groups;
    ray.maxDist = maxDist;
    // Copied, so a queued ray does not depend on the caller's pointer.
    ray.groupsMask = groupsMask ? *groupsMask : NxGroupsMask();
    ray.hasGroupsMask = groupsMask != nullptr;
    ray.userData = userData;
    if (mode == NX_SQE_SYNCHRONOUS)
    {
        std::vector<TRay> one{ray};
        Run(one);
        Deliver(one);
        return true;
    }
    queued.push_back(ray);
    return true;
}

void TBulletSceneQuery::Run(std::vector<TRay>& rays)
{
    for (TRay& ray : rays)
    {
        const NxGroupsMask* mask = ray.hasGroupsMask ? &ray.groupsMask : nullptr;
        ray.found = scene.raycastClosestShape(ray.ray, ray.shapeType, ray.hit, ray.groups, ray.maxDist, 0xffffffff,
                                              mask, nullptr) != nullptr;
    }
}

void TBulletSceneQuery::Deliver(std::vector<TRay>& rays)
{
    for (TRay& ray : rays)
    {
        NxQueryReportResult answer = report->onRaycastQuery(ray.userData, ray.found ? 1 : 0, &ray.hit);
        // An abort skips the remaining reports, but the batch is still cleared.
        if (answer == NX_SQR_ABORT_ALL_QUERIES)
            break;
    }
    rays.clear();
}

void TBulletSceneQuery::execute()
{
    if (mode == NX_SQE_SYNCHRONOUS || queued.empty())
        return;
    // A batch still running is finished first, so that reports keep order.
    finish(true);
    // The worker uses running until it is joined, so it may be refilled only after finish.
    running = std::move(queued);
    queued.clear();
    done = false;
    worker = std::thread([this] {
        Run(running);
        done = true;
    });
}

bool TBulletSceneQuery::finish(bool block)
{
    if (!worker.joinable())
        return true;
    if (!block && !done)
        return false;
    worker.join();
    Deliver(running);
    return true;
}
