// The skeleton manager's threaded step for 200 skeletons of 60 bones whose
// blend function layers two animations, against the same skeletons posed
// from their bind pose (no instructions) in the same run: the ratio is the
// cost of sampling, blending and building the bone matrices from keys.
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TSkeletonManager.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A TSkeletonScene builds one bone chain and two clips that its skeletons share, and gives each
// skeleton a pose of its own. The animated flag decides whether the skeletons also get two
// animations and their blend instructions. Each benchmark then steps the scene's own manager
// directly by a fixed sixtieth of a second, so both variants run the same call on the same bones.
constexpr int SkeletonCount = 200;
constexpr int BoneCount = 60;
constexpr int Length = 30;

struct TSkeletonScene
{
    explicit TSkeletonScene(bool animated)
        : data(std::make_unique<TSkeletonData>()), poses(std::make_unique<TSkeletonPose[]>(SkeletonCount)),
          skeletons(std::make_unique<TSkeleton[]>(SkeletonCount)),
          animations(std::make_unique<TAnimation[]>(2 * SkeletonCount))
    {
        data->boneCount = BoneCount;
        for (int b = 0; b < BoneCount; ++b)
        {
            // Bone 0 gets parent -1 and starts the chain. Every other bone hangs from the one
            // before it, so parents precede their children.
            data->bones[b].parent = static_cast<int16_t>(b - 1);
            data->bones[b].bindLocal = TMatrix(1.0f);
            data->bones[b].bindLocal.SetRow(3, TVector(0.0f, 1.0f, 0.0f));
            data->bones[b].inverseBind = TMatrix(1.0f);
        }
        for (int a = 0; a < 2; ++a)
        {
            clips[a].length = Length;
            clips[a].trackCount = BoneCount;
            // Keys are stored track by track with both end frames included, 31 a track. Track 2,
            // frame 5 is at 2 * 31 + 5 = 67, and a clip holds 60 * 31 = 1,860 keys.
            for (int t = 0; t < BoneCount; ++t)
                for (int f = 0; f <= Length; ++f)
                {
                    const float angle = 0.05f * static_cast<float>(f + t + a);
                    TAnimationKey key;
                    // Sine and cosine of one angle give a quaternion of length one, so no
                    // normalising is needed.
                    key.SetRotation(TQuaternion(std::sin(angle), 0.0f, 0.0f, std::cos(angle)));
                    key.position = TVector(0.0f, 1.0f, 0.1f * static_cast<float>(a));
                    key.scale = TVector(1.0f, 1.0f, 1.0f);
                    keys[a].push_back(key);
                }
            // Attached only after the last push_back, since growing the vector later could move
            // the keys away from the address passed here.
            clips[a].keys.Attach(keys[a].data(), static_cast<int>(keys[a].size()));
            clips[a].state = TResource::StateLoaded;
        }
        for (int s = 0; s < SkeletonCount; ++s)
        {
            TSkeleton& skeleton = skeletons[s];
            poses[s].boneCount = BoneCount;
            // The bone count is set first so that it is in place when this call runs.
            poses[s].OnResourceLoad();
            skeleton.pSkeletonData = data.get();
            skeleton.pSkeletonPose = &poses[s];
            if (!animated)
                continue;
            for (int a = 0; a < 2; ++a)
            {
                // Each skeleton owns two neighbouring entries: skeleton 3 uses 6 and 7.
                TAnimation& animation = animations[2 * s + a];
                animation.pAnimationData = &clips[a];
                // Staggers the start times from 0 to 29 * 0.37 = 10.73, which stays below the clip
                // length; skeleton 30 starts at 0 again.
                animation.time = 0.37f * static_cast<float>(s % Length);
                // The second animation drives every other bone.
                animation.boneMap.SetCount(BoneCount);
                // The first animation maps each bone to the track of the same number. The second
                // does so for odd bones only and gives even ones NoTrack.
                for (int b = 0; b < BoneCount; ++b)
                    animation.boneMap[b] = a == 0 || b % 2 ? static_cast<uint8_t>(b) : TAnimation::NoTrack;
                skeleton.function.aAnimation[a] = &animation;
                // The second argument names the slot filled just above, so the slot is set first.
                skeleton.AddAnimationBlend(32, a);
            }
        }
        manager.SetArray(TSkeleton::TypeId, skeletons.get(), SkeletonCount);
    }
    ~TSkeletonScene()
    {
        // The manager is declared first and so is destroyed last; it must let go of the skeletons
        // before their array is freed.
        manager.SetArray(TSkeleton::TypeId, nullptr, 0);
        for (int a = 0; a < 2; ++a)
            clips[a].keys.Clear();
    }

    TSkeletonManager manager;
    std::unique_ptr<TSkeletonData> data;
    std::unique_ptr<TSkeletonPose[]> poses;
    std::unique_ptr<TSkeleton[]> skeletons;
    std::unique_ptr<TAnimation[]> animations;
    TAnimationData clips[2];
    std::vector<TAnimationKey> keys[2];
};

void BlendTwoAnimations(benchmark::State& state)
{
    TSkeletonScene scene(true);
    for (auto _ : state)
    {
        scene.manager.ThreadUpdateManager(1.0f / 60.0f);
        // Reads the last bone of the chain, which depends on all its ancestors, so that the result
        // counts as used.
        benchmark::DoNotOptimize(scene.poses[0].backModel[BoneCount - 1].m[12]);
    }
    state.SetItemsProcessed(state.iterations() * SkeletonCount);
}

// The baseline: the same skeletons without instructions.
void BindPose(benchmark::State& state)
{
    TSkeletonScene scene(false);
    for (auto _ : state)
    {
        scene.manager.ThreadUpdateManager(1.0f / 60.0f);
        benchmark::DoNotOptimize(scene.poses[0].backModel[BoneCount - 1].m[12]);
    }
    state.SetItemsProcessed(state.iterations() * SkeletonCount);
}

BENCHMARK(BindPose);
BENCHMARK(BlendTwoAnimations);

} // namespace
