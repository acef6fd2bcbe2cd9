// The content library's skeleton and animation writers: bones with their
// inverse bind matrices, keys in the repository as the engine reads them in
// place, and the limits of both records.
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TSkeletonData.h"
#include "tools/content/SkeletonContent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// A bind matrix that only moves. The translation stands in row 3, which is m[12] to m[14] in the
// flat array.
TMatrix Offset(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.SetRow(3, TVector(x, y, z, 1.0f));
    return m;
}

// The root is turned as well as moved, so that a wrong order of multiplication or an inverse taken
// in the parent's space would show.
TEST(SkeletonContentTest, BonesKeepTheirParentsAndInvertTheirBindPoseInTheSkeletonsSpace)
{
    auto data = std::make_unique<TSkeletonData>();
    std::string fault;
    TMatrix turned;
    turned.SetRotationY(90.0f);
    turned.SetRow(3, TVector(0.0f, 1.0f, 0.0f, 1.0f));
    // Parents are indices into the same list: -1 marks the root, and the hand's 0 names the bone
    // before it.
    ASSERT_TRUE(FillSkeletonData("Arm", {{"Root", -1, turned}, {"Hand", 0, Offset(0.0f, 0.0f, 2.0f)}}, *data, fault))
        << fault;
    EXPECT_EQ(data->name, TName("Arm"));
    EXPECT_EQ(data->GetBoneCount(), 2);
    EXPECT_EQ(data->GetParent(1), 0);
    EXPECT_EQ(data->bones[1].name, TName("Hand"));
    // The hand's bind pose in the skeleton's space: two metres along the
    // root's turned z, one metre up; its inverse brings that back home.
    const TMatrix model = TMatrix::Multiply(data->bones[1].bindLocal, data->bones[0].bindLocal);
    // The hand's origin (0, 0, 2) becomes (2, 0, 0) by the root's quarter turn about y and (2, 1,
    // 0) by its move.
    EXPECT_NEAR(model.m[12], 2.0f, 1e-5f);
    EXPECT_NEAR(model.m[13], 1.0f, 1e-5f);
    const TMatrix home = TMatrix::Multiply(model, data->bones[1].inverseBind);
    // The product must be the identity: i % 5 is 0 at 0, 5, 10 and 15, the diagonal.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(home.m[i], i % 5 == 0 ? 1.0f : 0.0f, 1e-5f) << i;
}

// Two limits: the number of bones, and parents that come before their children.
TEST(SkeletonContentTest, SkeletonsBeyondTheRecordAreRefused)
{
    auto data = std::make_unique<TSkeletonData>();
    std::string fault;
    EXPECT_FALSE(FillSkeletonData("Arm", std::vector<TBoneSource>(61), *data, fault));
    EXPECT_EQ(fault, "61 bones (at most 60)");
    // The hand is bone 1 and names 1, itself, as its parent; an index equal to the bone's own is
    // already too late.
    EXPECT_FALSE(FillSkeletonData("Arm", {{"Root", -1}, {"Hand", 1}}, *data, fault));
    EXPECT_EQ(fault, "bone 'Hand' names a parent that is not an earlier bone");
}

TEST(SkeletonContentTest, KeysStandInTheRepositoryTrackAfterTrackAsTheEngineReadsThem)
{
    RepositoryBuilder repository(4321);
    // Other content goes in before the keys, and the keys are then looked for at data->offset, not
    // at a fixed place.
    repository.AddPattern(3, 1);
    const std::vector<std::vector<TAnimationKey>> tracks = {
        {RotationKey(0, 0, 0, TVector(0, 0, 0, 1)), RotationKey(90, 0, 0, TVector(1, 2, 3, 1))},
        {RotationKey(0, 45, 0, TVector(-1, 0, 0, 1)), RotationKey(0, 0, 30, TVector(0, 0, -2, 1))},
    };
    auto data = std::make_unique<TAnimationData>();
    std::string fault;
    // A length of 1 takes two keys a track, for frame 0 and frame 1.
    ASSERT_TRUE(FillAnimationData("Swing", 1, {"Root", "Hand"}, tracks, repository, *data, fault)) << fault;
    EXPECT_EQ(data->name, TName("Swing"));
    EXPECT_EQ(data->length, 1);
    EXPECT_EQ(data->GetTrackCount(), 2);
    EXPECT_EQ(data->trackNames[1], TName("Hand"));
    EXPECT_EQ(data->repositoryId, 4321);
    ASSERT_EQ(data->size, 4 * sizeof(TAnimationKey));
    const std::vector<uint8_t> file = repository.Build();
    // Stops the test here if the range runs past the file, since the memcmp below would read
    // beyond its end.
    ASSERT_LE(data->offset + data->size, file.size());
    // Key f of track t is at f + t * 2, so the second track's first key is the third in the block.
    for (int t = 0; t < 2; ++t)
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(std::memcmp(file.data() + data->offset + (f + t * 2) * sizeof(TAnimationKey), &tracks[t][f],
                                  sizeof(TAnimationKey)),
                      0)
                << t << " " << f;
    // A quarter turn about x packs as (sin 45, 0, 0, cos 45).
    EXPECT_NEAR(std::abs(tracks[0][1].GetRotation().x), std::sqrt(0.5f), 1e-4f);
    // The absolute value is taken because a quaternion and its negative are the same turn.
    EXPECT_NEAR(std::abs(tracks[0][1].GetRotation().w), std::sqrt(0.5f), 1e-4f);
}

TEST(SkeletonContentTest, AnimationsBeyondTheRecordAreRefused)
{
    RepositoryBuilder repository(4321);
    auto data = std::make_unique<TAnimationData>();
    std::string fault;
    const std::vector<TAnimationKey> twoKeys(2, RotationKey(0, 0, 0, TVector(0, 0, 0, 1)));
    // Two keys span a length of 1; a length of 2 would take three.
    EXPECT_FALSE(FillAnimationData("Swing", 2, {"Root"}, {twoKeys}, repository, *data, fault));
    EXPECT_EQ(fault, "a track of 2 keys for 2 frames");
    // The names and the tracks agree in number here, both 61, so it is the limit of 60 that
    // refuses them.
    EXPECT_FALSE(FillAnimationData("Swing", 1, std::vector<std::string>(61, "Bone"),
                                   std::vector<std::vector<TAnimationKey>>(61, twoKeys), repository, *data, fault));
    EXPECT_EQ(fault, "61 tracks (at most 60, each named)");
}

} // namespace
