#pragma once
// The scene fixture with animation: a resource manager and the animation and
// skeleton managers of the test's own, installed as the program's ones, and
// helpers that write animation keys into a repository byte for byte and load
// them.
#include "ResourceSceneFixture.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/animation/TSkeletonManager.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

// A key with rotation q (x, y, z, w in -1..1), a position and a scale.
inline TAnimationKey Key(TQuaternion q, TVector position, TVector scale = TVector(1.0f, 1.0f, 1.0f))
{
    TAnimationKey key;
    key.SetRotation(q);
    key.position = position;
    key.scale = scale;
    return key;
}

inline const TQuaternion NoTurn(0.0f, 0.0f, 0.0f, 1.0f);

// The keys as a repository holds them: per key four little-endian 16-bit
// components, then eight little-endian floats.
inline std::vector<uint8_t> KeyBytes(const std::vector<TAnimationKey>& keys)
{
    std::vector<uint8_t> bytes;
    const auto put = [&bytes](uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    for (const TAnimationKey& key : keys)
    {
        for (int16_t component : key.rotation)
            put(static_cast<uint16_t>(component), 2);
        for (const TVector* v : {&key.position, &key.scale})
            for (float f : {v->x, v->y, v->z, v->w})
            {
                uint32_t word;
                memcpy(&word, &f, 4);
                put(word, 4);
            }
    }
    return bytes;
}

inline bool SameBits(const TAnimationKey& a, const TAnimationKey& b)
{
    return memcmp(&a, &b, sizeof(a)) == 0;
}

inline bool SameMatrix(const TMatrix& a, const TMatrix& b, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::abs(a.m[i] - b.m[i]) <= tolerance))
            return false;
    return true;
}

class AnimationTest : public ResourceSceneTest
{
protected:
    void SetUp() override
    {
        ResourceSceneTest::SetUp();
        previousAnimations = g_AnimationManager;
        animations = TrackedNew<TAnimationManager>();
        g_AnimationManager = animations;
        previousSkeletons = g_SkeletonManager;
        skeletons = TrackedNew<TSkeletonManager>();
        g_SkeletonManager = skeletons;
    }
    void TearDown() override
    {
        ReleaseLoaded();
        g_SkeletonManager = previousSkeletons;
        TrackedDelete(skeletons);
        g_AnimationManager = previousAnimations;
        TrackedDelete(animations);
        ResourceSceneTest::TearDown();
    }

    int LoadKeys(TAnimationData& data, const std::vector<TAnimationKey>& keys)
    {
        const std::vector<uint8_t> bytes = KeyBytes(keys);
        return LoadBytes(data, bytes, static_cast<uint32_t>(bytes.size()));
    }
    // A loaded pose: nothing to read, the request allocates the block.
    void LoadPose(TSkeletonPose& pose)
    {
        loaded.push_back(&pose);
        EXPECT_EQ(pose.Request(), 0);
    }

    // Resources that outlive the test body, released before the managers go.
    TAnimationData& NewData(int length, int tracks)
    {
        TAnimationData& data = dataStore.emplace_back();
        data.name = TName(("animation" + std::to_string(dataStore.size())).c_str());
        data.length = length;
        data.trackCount = tracks;
        return data;
    }
    TSkeletonPose& NewPose(int bones)
    {
        TSkeletonPose& pose = poseStore.emplace_back();
        pose.boneCount = bones;
        return pose;
    }

    std::deque<TAnimationData> dataStore;
    std::deque<TSkeletonPose> poseStore;
    TAnimationManager* animations = nullptr;
    TSkeletonManager* skeletons = nullptr;

private:
    TAnimationManager* previousAnimations = nullptr;
    TSkeletonManager* previousSkeletons = nullptr;
};
