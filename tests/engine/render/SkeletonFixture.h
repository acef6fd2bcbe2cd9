#pragma once
// The animation fixture with one skeleton on an enabled node: its data, a
// loaded pose and helpers that give it bones and animations whose keys come
// from a repository.
#include "AnimationFixture.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonData.h"
#include "engine/render/animation/TSkeletonPose.h"

#include <memory>
#include <vector>

struct TBoneSetup
{
    int parent;
    TVector bind;
};

class SkeletonTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        data = std::make_unique<TSkeletonData>();
        data->name = TName("rig");
        skeleton = std::make_unique<TSkeleton[]>(1);
        skeleton[0].pNode = &node;
        skeleton[0].pSkeletonData = data.get();
        skeletons->SetArray(TSkeleton::TypeId, skeleton.get(), 1);
    }
    void TearDown() override
    {
        skeletons->SetArray(TSkeleton::TypeId, nullptr, 0);
        animations->SetArray(TAnimation::TypeId, nullptr, 0);
        AnimationTest::TearDown();
    }

    // Bones with bind local translations, and a loaded pose of as many bones.
    TSkeletonPose& Bones(const std::vector<TBoneSetup>& bones, int poseBones = -1)
    {
        data->boneCount = static_cast<int32_t>(bones.size());
        for (size_t b = 0; b < bones.size(); ++b)
        {
            TSkeletonBone& bone = data->bones[b];
            bone.name = TName(("bone" + std::to_string(b)).c_str());
            bone.parent = static_cast<int16_t>(bones[b].parent);
            bone.bindLocal = Translation(bones[b].bind.x, bones[b].bind.y, bones[b].bind.z);
            bone.inverseBind = TMatrix(1.0f);
        }
        TSkeletonPose& pose = NewPose(poseBones < 0 ? static_cast<int>(bones.size()) : poseBones);
        pose.pSkeleton = &Skeleton();
        Skeleton().pSkeletonPose = &pose;
        LoadPose(pose);
        return pose;
    }

    // Animations whose track k, at every frame, holds a key at position
    // positions[k]; bone b is driven by track map[b] (255 none).
    void Animations(const std::vector<std::vector<TVector>>& positions, const std::vector<std::vector<uint8_t>>& maps)
    {
        animationList = std::make_unique<TAnimation[]>(positions.size());
        for (size_t a = 0; a < positions.size(); ++a)
        {
            TAnimationData& keys = NewData(1, static_cast<int>(positions[a].size()));
            std::vector<TAnimationKey> written;
            for (const TVector& position : positions[a])
                for (int frame = 0; frame < 2; ++frame)
                    written.push_back(Key(NoTurn, position));
            EXPECT_EQ(LoadKeys(keys, written), 0);
            TAnimation& animation = animationList[a];
            animation.pAnimationData = &keys;
            animation.pSkeleton = &Skeleton();
            animation.boneMap.SetCount(static_cast<int>(maps[a].size()));
            for (size_t b = 0; b < maps[a].size(); ++b)
                animation.boneMap[static_cast<int>(b)] = maps[a][b];
            Skeleton().function.aAnimation[a] = &animation;
        }
        // A repository load hands every manager an empty cluster.
        animations->SetArray(TAnimation::TypeId, animationList.get(), static_cast<int32_t>(positions.size()));
        skeletons->SetArray(TSkeleton::TypeId, skeleton.get(), 1);
    }

    TSkeleton& Skeleton() { return skeleton[0]; }
    TSkeletonPose& Pose() { return *Skeleton().pSkeletonPose; }
    // The threaded step, then the main-thread step.
    void Frame()
    {
        skeletons->ThreadUpdateManager(0.0f);
        skeletons->UpdateManager(0.0f);
    }

    TNode node;
    std::unique_ptr<TSkeletonData> data;
    std::unique_ptr<TSkeleton[]> skeleton;
    std::unique_ptr<TAnimation[]> animationList;
};

// The translation row of a matrix.
inline TVector At(const TMatrix& m)
{
    return TVector(m.m[12], m.m[13], m.m[14]);
}

inline bool Near(const TVector& a, const TVector& b)
{
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}
