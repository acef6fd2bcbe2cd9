// Scene queries: the shapes are picked and tested under the scene's lock
// taken shared; reports are called after it is let go.
#include "platform/physx/TBulletScene.h"

#include "platform/physx/TBulletQuery.h"
#include "platform/physx/TBulletSceneQuery.h"

#include <algorithm>
#include <mutex>

// Answers overlap queries for spheres, boxes and capsules, and owns the scene's query objects. The
// public overlap methods wrap their volume in a TQueryVolume and go through OverlapShapes, which
// tests the filtered candidates and fills the caller's array, the callback or both. The check
// methods take the same path but stop at the first overlap and ask for no output.
NxU32 TBulletScene::OverlapShapes(const TQueryVolume& volume, NxShapesType shapeType, NxU32 nbShapes,
                                  NxShape** shapes, NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                                  const NxGroupsMask* groupsMask, bool accurate, bool firstOnly)
{
    std::vector<NxShape*> found;
    {
        std::shared_lock guard(lock);
        for (TShapeCore* core : QueryCandidates(*this, {NxU32(shapeType), activeGroups, groupsMask, false}))
        {
            if (!OverlapsShape(*core, volume, accurate))
                continue;
            found.push_back(core->face);
            // One shape settles a yes or no question, so the remaining candidates are not tested
            // and the count is at most 1.
            if (firstOnly)
                break;
        }
    }
    // The array takes no more than nbShapes entries, but the return value counts every shape
    // found: with 5 found and room for 3, 3 are copied and 5 is returned.
    if (shapes)
        std::copy_n(found.begin(), std::min<size_t>(found.size(), nbShapes), shapes);
    // The callback gets the whole result in one call, not cut to nbShapes, and is not called for
    // an empty one. The data is a local vector, gone once this method returns.
    if (callback && !found.empty())
        callback->onEvent(NxU32(found.size()), found.data());
    return NxU32(found.size());
}

NxU32 TBulletScene::overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 nbShapes,
                                        NxShape** shapes, NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                                        const NxGroupsMask* groupsMask, bool accurateCollision)
{
    return OverlapShapes(TQueryVolume::Sphere(worldSphere), shapeType, nbShapes, shapes, callback, activeGroups,
                         groupsMask, accurateCollision, false);
}

NxU32 TBulletScene::overlapOBBShapes(const NxBox& worldBox, NxShapesType shapeType, NxU32 nbShapes, NxShape** shapes,
                                     NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                                     const NxGroupsMask* groupsMask, bool accurateCollision)
{
    return OverlapShapes(TQueryVolume::Box(worldBox), shapeType, nbShapes, shapes, callback, activeGroups,
                         groupsMask, accurateCollision, false);
}

NxU32 TBulletScene::overlapCapsuleShapes(const NxCapsule& worldCapsule, NxShapesType shapeType, NxU32 nbShapes,
                                         NxShape** shapes, NxUserEntityReport<NxShape*>* callback,
                                         NxU32 activeGroups, const NxGroupsMask* groupsMask, bool accurateCollision)
{
    return OverlapShapes(TQueryVolume::Capsule(worldCapsule), shapeType, nbShapes, shapes, callback, activeGroups,
                         groupsMask, accurateCollision, false);
}

bool TBulletScene::checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapeType, NxU32 activeGroups,
                                      const NxGroupsMask* groupsMask)
{
    // With no array and no callback the count is all that comes back. The accurate test is fixed
    // here, while the overlap methods leave it to the caller.
    return OverlapShapes(TQueryVolume::Sphere(worldSphere), shapeType, 0, nullptr, nullptr, activeGroups,
                         groupsMask, true, true) != 0;
}

bool TBulletScene::checkOverlapOBB(const NxBox& worldBox, NxShapesType shapeType, NxU32 activeGroups,
                                   const NxGroupsMask* groupsMask)
{
    return OverlapShapes(TQueryVolume::Box(worldBox), shapeType, 0, nullptr, nullptr, activeGroups, groupsMask,
                         true, true) != 0;
}

bool TBulletScene::checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapeType, NxU32 activeGroups,
                                       const NxGroupsMask* groupsMask)
{
    return OverlapShapes(TQueryVolume::Capsule(worldCapsule), shapeType, 0, nullptr, nullptr, activeGroups,
                         groupsMask, true, true) != 0;
}

NxSceneQuery* TBulletScene::createSceneQuery(const NxSceneQueryDesc& desc)
{
    if (!desc.isValid())
        return nullptr;
    // The scene owns the query. Growth of the vector moves only the unique_ptrs, so pointers given
    // out earlier stay good until releaseSceneQuery.
    sceneQueries.push_back(std::make_unique<TBulletSceneQuery>(*this, desc));
    return sceneQueries.back().get();
}

bool TBulletScene::releaseSceneQuery(NxSceneQuery& query)
{
    auto found = std::find_if(sceneQueries.begin(), sceneQueries.end(),
                              [&](const std::unique_ptr<TBulletSceneQuery>& held) { return held.get() == &query; });
    // The search is by address, so a query this scene does not hold gives false and is left alone.
    if (found == sceneQueries.end())
        return false;
    sceneQueries.erase(found);
    return true;
}
