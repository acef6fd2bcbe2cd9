/*
 * Moves skeleton poses from evaluation to display and attaches the skeleton records of cluster
 * images. SetArray takes over an image's arrays, drops the pointers that meant something only to
 * the saving program, and logs counts and parents outside the limits without correcting them.
 * After that, ThreadUpdateManager evaluates active skeletons into the poses' back arrays, and
 * UpdateManager requests resources, swaps back with front, and then evaluates the skeleton from
 * the result. Both steps write the same poses, so they must not overlap. A static instance
 * registers the manager and installs the dynamics access.
 */
#include "engine/render/animation/TSkeletonManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TSkeletonDynamicsAccess.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"

#include <utility>

// The null is a constant initialiser, in place before s_SkeletonManager is constructed, so it
// cannot overwrite a pointer stored during registration.
TSkeletonManager* g_SkeletonManager = nullptr;

namespace {

// The program's skeleton manager, registered as ("Skeleton", "Skeleton"),
// and the way dynamics bodies reach its skeletons for as long as it lives.
struct TSkeletonManagerInstance
{
    // Members are built in declaration order: the manager must stand before registered, whose
    // initialiser passes its address on.
    TSkeletonManager manager;
    TSkeletonDynamicsAccess dynamicsAccess;
    int registered;
    TSkeletonManagerInstance()
        : registered(g_ManagerManager->RegisterManager("Skeleton", "Skeleton", &g_SkeletonManager, &manager))
    {
        g_DynamicsSkeletonAccess = &dynamicsAccess;
    }
    ~TSkeletonManagerInstance()
    {
        // Both globals are cleared only while they still point at this instance's members, so a
        // replacement installed meanwhile survives.
        if (g_DynamicsSkeletonAccess == &dynamicsAccess)
            g_DynamicsSkeletonAccess = nullptr;
        if (g_SkeletonManager == &manager)
            g_SkeletonManager = nullptr;
    }
};

TSkeletonManagerInstance s_SkeletonManager;

} // namespace

// Reading the static instance here ties this object file to whoever calls the function; without
// such a reference a linker may drop it from a library, and the registration with it.
int __SkeletonManagerLinkAnchor()
{
    return s_SkeletonManager.registered;
}

TSkeletonManager::TSkeletonManager()
{
    tier = TierEveryFrame;
    workerPreference = 1;
    // With the skip flag cleared, the step also runs when the manager would count as idle.
    flags &= ~FlagSkipIdle;
    if (g_Cluster)
    {
        g_Cluster->AddManager(this, &TSkeletonData::GetDescription());
        g_Cluster->AddManager(this, &TSkeletonMeshData::GetDescription());
        g_Cluster->AddManager(this, &TSkeleton::GetDescription());
        g_Cluster->AddManager(this, &TSkeletonPose::GetDescription());
    }
}

TSkeletonManager::~TSkeletonManager()
{
    // Skeletons go first because they point at the poses and skeleton data cleared after them.
    skeletons.Clear();
    poses.Clear();
    meshData.Clear();
    skeletonData.Clear();
}

int TSkeletonManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TSkeletonData::TypeId, skeletonData, TSkeletonData::GetDescription()),
        ClusterArray(TSkeletonMeshData::TypeId, meshData, TSkeletonMeshData::GetDescription()),
        ClusterArray(TSkeleton::TypeId, skeletons, TSkeleton::GetDescription()),
        ClusterArray(TSkeletonPose::TypeId, poses, TSkeletonPose::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

// Returns 0 when the type is one of the four held here and 1 for any other.
int TSkeletonManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Missing data or a negative count becomes an empty array, so the loops below do not run.
    if (!data || count < 0)
        count = 0;
    switch (typeId)
    {
    case TSkeletonData::TypeId:
        skeletonData.Attach(static_cast<TSkeletonData*>(data), count);
        _CheckSkeletonData();
        return 0;
    case TSkeletonMeshData::TypeId:
        meshData.Attach(static_cast<TSkeletonMeshData*>(data), count);
        for (int i = 0; i < count; ++i)
        {
            TSkeletonMeshData& mesh = meshData[i];
            // The pointer comes from the saving program's memory and must not be followed here.
            mesh.pLastSkeleton = nullptr;
            if (mesh.meshBoneCount < 0 || mesh.meshBoneCount > TSkeletonMeshData::MaxBones)
                LOG_ERROR("TSkeletonManager::SetArray(): error: ", "skeleton mesh data %d: %d bones, %d used", i,
                          mesh.meshBoneCount, mesh.GetMeshBoneCount());
        }
        return 0;
    case TSkeleton::TypeId:
        skeletons.Attach(static_cast<TSkeleton*>(data), count);
        _CheckSkeletons();
        return 0;
    case TSkeletonPose::TypeId:
        poses.Attach(static_cast<TSkeletonPose*>(data), count);
        // An image carries the matrix block its saving program had: none of
        // it exists here.
        for (int i = 0; i < count; ++i)
        {
            TSkeletonPose& pose = poses[i];
            // This has to happen before anything loads or frees the pose: the image's block
            // address was never allocated in this run, and freeing it would corrupt the heap.
            pose.__ResetRuntime();
            // The stored counts stay as they are; readers go through the clamping getters. A pose
            // with 70 bones is logged as 70 and used as 60.
            if (pose.boneCount < 0 || pose.boneCount > TSkeletonPose::MaxBones ||
                pose.jointCount < 0 || pose.jointCount > TSkeletonPose::MaxJoints)
                LOG_ERROR("TSkeletonManager::SetArray(): error: ", "'%s': %d bones and %d joints, %d and %d used",
                          pose.name.asChar(), pose.boneCount, pose.jointCount, pose.GetBoneCount(),
                          pose.GetJointCount());
        }
        return 0;
    default:
        return 1;
    }
}

void TSkeletonManager::_CheckSkeletonData()
{
    for (int i = 0; i < skeletonData.Count(); ++i)
    {
        const TSkeletonData& data = skeletonData[i];
        if (data.boneCount < 0 || data.boneCount > TSkeletonData::MaxBones)
            LOG_ERROR("TSkeletonManager::SetArray(): error: ", "'%s': %d bones, %d used", data.name.asChar(),
                      data.boneCount, data.GetBoneCount());
        for (int b = 0; b < data.GetBoneCount(); ++b)
        {
            const int parent = data.bones[b].parent;
            // The hierarchy loop in __ApplyJoints runs through the bones in ascending order and
            // needs a parent finished before its child. For bone 3 the accepted parents are
            // therefore -1 to 2, and for bone 0 only -1.
            if (parent < -1 || parent >= b)
                LOG_ERROR("TSkeletonManager::SetArray(): error: ",
                          "'%s': bone %d names parent %d, not an earlier bone; it stands as a root",
                          data.name.asChar(), b, parent);
        }
    }
}

void TSkeletonManager::_CheckSkeletons()
{
    for (int i = 0; i < skeletons.Count(); ++i)
    {
        const TSkeleton& skeleton = skeletons[i];
        const int count = skeleton.function.instructionCount;
        // Only logged: _Run caps the instruction count itself, and a negative count runs nothing.
        if (count < 0 || count > TSkeletonFunction::MaxInstructions)
            LOG_ERROR("TSkeletonManager::SetArray(): error: ", "skeleton %d: %d instructions, at most %d used", i,
                      count, TSkeletonFunction::MaxInstructions);
        if (skeleton.nodeMap.Count() < 0 || skeleton.nodeMap.Count() > TSkeleton::MaxNodes)
            LOG_ERROR("TSkeletonManager::SetArray(): error: ", "skeleton %d: %d mapped nodes, at most %d used", i,
                      skeleton.nodeMap.Count(), TSkeleton::MaxNodes);
    }
}

TSkeleton* TSkeletonManager::FindSkeleton(TName skeletonName)
{
    for (int i = 0; i < skeletons.Count(); ++i)
    {
        const TSkeletonData* data = skeletons[i].pSkeletonData;
        if (data && data->name == skeletonName)
            return &skeletons[i];
    }
    return nullptr;
}

// An exact pair ends the search; otherwise the first entry of the mesh is returned, whatever its
// skeleton data. With entries (A, X) and (A, Y), asking for (A, Z) gives (A, X), so a caller that
// needs the exact pair must compare pSkeletonData.
TSkeletonMeshData* TSkeletonManager::FindSkeletonMeshData(const TMeshData* mesh, const TSkeletonData* data)
{
    TSkeletonMeshData* found = nullptr;
    for (int i = 0; i < meshData.Count(); ++i)
    {
        TSkeletonMeshData& entry = meshData[i];
        if (entry.pMeshData != mesh)
            continue;
        if (entry.pSkeletonData == data)
            return &entry;
        if (!found)
            found = &entry;
    }
    return found;
}

bool TSkeletonManager::_IsActive(const TSkeleton& skeleton)
{
    // The manual flag is tested first, so the node of a manual skeleton is not looked at.
    return !(skeleton.flags & TSkeleton::FlagManual) && skeleton.GetNodeOrRoot()->IsEnabled();
}

void TSkeletonManager::ThreadUpdateManager(float dt)
{
    (void)dt;
    // Resources are requested by the main-thread step: a load must not run
    // on a worker.
    for (int i = 0; i < skeletons.Count(); ++i)
    {
        TSkeleton& skeleton = skeletons[i];
        if (_IsActive(skeleton))
            skeleton.__EvaluatePose(false);
    }
}

void TSkeletonManager::UpdateManager(float dt)
{
    (void)dt;
    for (int i = 0; i < skeletons.Count(); ++i)
    {
        TSkeleton& skeleton = skeletons[i];
        if (!_IsActive(skeleton))
            continue;
        // Requests come before the test for a writable pose; otherwise a pose that is not loaded
        // would be skipped without ever being asked for here.
        if (skeleton.pSkeletonPose)
            skeleton.pSkeletonPose->Request();
        for (TAnimation* animation : skeleton.function.aAnimation)
            if (animation && animation->pAnimationData)
                animation->pAnimationData->Request();
        TSkeletonPose* pose = skeleton.__GetWritablePose();
        if (!pose)
            continue;
        // Only pointers change places, no matrices are copied. With n bones, the first exchange
        // after a load makes frontModel block + n and backModel block, frontLocal block + 3n and
        // backLocal block + 2n. The block pointer itself stays, since it is the address to free.
        std::swap(pose->frontModel, pose->backModel);
        std::swap(pose->frontLocal, pose->backLocal);
        if (pose->GetJointCount() > 0)
        {
            pose->complete = 0;
            // Both front names now share one array, and a later exchange passes that sharing to
            // the back pair. This is why __ApplyJoints compares the two pointers before its
            // memcpy.
            pose->frontModel = pose->frontLocal;
            skeleton.__ApplyJoints();
        }
        // Must follow the exchange, so that it works with the arrays of this step.
        skeleton.Evaluate(0);
    }
}
