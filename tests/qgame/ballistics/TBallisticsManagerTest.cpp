/*
 * Checks how the ballistics manager flies projectiles and what it does when they hit something.
 * The first two tests look at the registered manager and at the arc formula alone. The others add
 * shots to the fixture's manager, step it by hand with ThreadUpdateManager and read the results
 * from the recorded particle spawns and sound starts and from the damage queue. A shot may miss
 * and time out, stop with marks and damage, or ricochet into a new segment. Finished shots leave
 * the array during the step, so indices are valid only until the next one.
 */
#include "BallisticsFixture.h"

#include "engine/system/managers/TManagerManager.h"

namespace {

// A shot of length 4 and duration 1 covers 4 * 0.5 = 2 in one step, enough to reach the ground
// from a height of 1.
constexpr float BallisticsStep = 0.5f;

TEST(BallisticsRegistrationTest, TheManagerIsRegisteredAsBallistics)
{
    ASSERT_NE(g_BallisticsManager, nullptr);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("Ballistics")), g_BallisticsManager);
    EXPECT_EQ(g_BallisticsManager->implementationName, TName("Ballistics"));
    EXPECT_EQ(g_BallisticsManager->tier, 0);
    EXPECT_EQ(g_BallisticsManager->workerPreference, 3);
}

TEST(TProjectileTest, TheArcPeaksHalfWayWithItsFade)
{
    TProjectile p;
    EXPECT_EQ(p.materialName, TName("Default"));
    p.frame = TMatrix(1.0f);
    p.frame.SetRow(3, TVector(1.0f, 2.0f, 3.0f, 1.0f));
    p.length = 10.0f;
    p.height = 3.0f;
    p.fade = 0.25f;
    p.duration = 2.0f;
    // Time 1 of duration 2 is half way: the path has covered 5 of its length of 10 along z, the
    // arc adds its whole height of 3 to y, and the whole fade is taken off alpha, 1 - 0.25 = 0.75.
    p.time = 1.0f;
    p.Evaluate();
    EXPECT_NEAR(p.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.position.y, 2.0f + 3.0f, 1e-5f);
    EXPECT_NEAR(p.position.z, 3.0f + 5.0f, 1e-5f);
    EXPECT_FLOAT_EQ(p.alpha, 0.75f);
    // Just past the peak the arc turns down.
    EXPECT_LT(p.direction.y, 0.0f);
    EXPECT_NEAR(TVector::Length(p.direction), 1.0f, 1e-5f);
    EXPECT_NEAR(p.direction.x, 0.0f, 1e-6f);
}

TEST_F(BallisticsTest, WithoutAHitAShotEndsWhenItsTimePassesOneAndAHalfDurations)
{
    ASSERT_TRUE(ballistics->AddProjectile(Shot(TVector(0, 1, 0), TVector(0, 1, 0), 4.0f, 1.0f)));
    for (int step = 1; step <= 3; ++step)
    {
        ballistics->ThreadUpdateManager(0.4f);
        ASSERT_EQ(ballistics->GetProjectileCount(), 1) << step;
        const TProjectile& p = ballistics->GetProjectile(0);
        // The previous position follows the current one.
        EXPECT_EQ(p.previous.y, p.position.y);
        // The path is not clamped at the duration: the third step is at time 1.2 and y = 1 + 4 *
        // 1.2 = 5.8, beyond the length of 4.
        EXPECT_NEAR(p.position.y, 1.0f + 4.0f * 0.4f * float(step), 1e-4f);
    }
    // The fourth step brings the time to 1.6, above the limit of 1.5 * 1, and the shot goes
    // without a damage event.
    ballistics->ThreadUpdateManager(0.4f);
    EXPECT_EQ(ballistics->GetProjectileCount(), 0);
    EXPECT_EQ(damage->GetQueuedCount(), 0);
}

TEST_F(BallisticsTest, ASteepHitStopsTheShotWithOneDamageEventAndItsImpactMarks)
{
    ballistics->AddProjectile(DownShot(3.0f, 4.0f));
    ballistics->ThreadUpdateManager(BallisticsStep);
    EXPECT_EQ(ballistics->GetProjectileCount(), 0);
    EXPECT_EQ(damage->GetQueuedCount(), 1);
    ASSERT_EQ(particles->spawns.size(), 1u);
    // Index 1 is the impact effect and sound of the ground's material; the ricochet test expects
    // index 0 for both.
    EXPECT_EQ(particles->spawns[0].data, &effects[1]);
    // Placed at the hit point, its Y axis along the normal.
    const TMatrix& world = particles->spawns[0].world;
    EXPECT_NEAR(world.m[12], 3.0f, 1e-4f);
    EXPECT_NEAR(world.m[13], 0.0f, 1e-4f);
    EXPECT_NEAR(world.m[14], 4.0f, 1e-4f);
    EXPECT_NEAR(world.m[5], 1.0f, 1e-5f);
    ASSERT_EQ(sound->starts.size(), 1u);
    EXPECT_EQ(sound->starts[0].data, &sounds[1]);
    EXPECT_EQ(sound->starts[0].node, ballistics->GetImpactNode(0));
    EXPECT_EQ(sound->starts[0].play, 1);
    EXPECT_NEAR(ballistics->GetImpactNode(0)->worldMatrix.m[14], 4.0f, 1e-4f);
    // The ground is the actor's impact node: a direct hit.
    damage->ThreadUpdateManager(0.05f);
    EXPECT_FLOAT_EQ(damage->GetActor(0)->health, 70.0f);
}

TEST_F(BallisticsTest, AFlatHitRicochetsByTheReflection)
{
    struct Case
    {
        float effectChance;
        size_t spawns;
    };
    // Chances of 1 and 0 make the random choice certain. The effect depends on it, while the
    // ricochet sound is expected in both cases.
    for (const Case c : {Case{1.0f, 1u}, Case{0.0f, 0u}})
    {
        particles->spawns.clear();
        gameMaterials[Metal].ricochetEffectChance = c.effectChance;
        // 45 degrees down: the step of 0.5 s reaches 2 along the path, the
        // ground at 1.414.
        const TVector forward(0.0f, -1.0f, 1.0f);
        ASSERT_TRUE(ballistics->AddProjectile(Shot(TVector(0, 1, 0), forward, 4.0f, 1.0f)));
        ballistics->ThreadUpdateManager(BallisticsStep);
        ASSERT_EQ(ballistics->GetProjectileCount(), 1);
        const TProjectile& p = ballistics->GetProjectile(0);
        const float s = std::sqrt(0.5f);
        // The new segment runs up the reflection from 0.01 above the hit.
        EXPECT_NEAR(p.frame.m[8], 0.0f, 1e-5f);
        EXPECT_NEAR(p.frame.m[9], s, 1e-5f);
        EXPECT_NEAR(p.frame.m[10], s, 1e-5f);
        EXPECT_NEAR(p.frame.m[12], 0.0f, 1e-4f);
        EXPECT_NEAR(p.frame.m[13], 0.01f, 1e-5f);
        EXPECT_NEAR(p.frame.m[14], 1.0f, 1e-4f);
        EXPECT_EQ(p.time, 0.0f);
        // 4 * (1 - 0.293 * 0.5) = 3.414. The 1.414 flown before the hit is not simply subtracted,
        // which would leave 2.586.
        EXPECT_NEAR(p.length, 4.0f * (1.0f - (1.0f - s) * 0.5f), 1e-4f);
        // The bounce: its point, the direction before it and the progress.
        EXPECT_EQ(p.bounce.w, 1.0f);
        EXPECT_NEAR(p.bounce.y, 0.0f, 1e-5f);
        EXPECT_NEAR(p.bounce.z, 1.0f, 1e-4f);
        EXPECT_NEAR(p.bounceDirection.y, -s, 1e-5f);
        EXPECT_NEAR(p.bounceDirection.z, s, 1e-5f);
        // The step reaches 2 and the hit is at 1.414, which leaves 0.586 past the bounce; 0.586 /
        // 2 = 0.293.
        EXPECT_NEAR(p.bounceDirection.w, (2.0f - std::sqrt(2.0f)) / 2.0f, 1e-4f);
        EXPECT_EQ(particles->spawns.size(), c.spawns);
        if (c.spawns)
        {
            EXPECT_EQ(particles->spawns[0].data, &effects[0]);
        }
        // Unlike the spawns, the recorded sounds are not cleared between the cases, so the last
        // one is checked.
        EXPECT_EQ(sound->starts.back().data, &sounds[0]);
        EXPECT_EQ(damage->GetQueuedCount(), 0);
        // Drops the ricocheted shot, so the next case starts with no projectile and its count of 1
        // holds.
        ballistics->OnClusterUnload();
    }
}

TEST_F(BallisticsTest, AfterTheRingIsUsedUpItsFirstNodeComesAgain)
{
    // One shot more than the ring has nodes, spread in rows of 20 so that each has its own hit
    // point; shot 25 lands at x = -5, z = 1.
    for (int i = 0; i <= TBallisticsManager::RingSize; ++i)
        ASSERT_TRUE(ballistics->AddProjectile(DownShot(float(i % 20) - 10.0f, float(i / 20))));
    ballistics->ThreadUpdateManager(BallisticsStep);
    EXPECT_EQ(ballistics->GetProjectileCount(), 0);
    ASSERT_EQ(sound->starts.size(), size_t(TBallisticsManager::RingSize + 1));
    // The starts are in the order of the impacts, not of the adding, because a finished shot's
    // place is taken by the last one. The nodes follow the impacts.
    EXPECT_EQ(sound->starts[1].node, ballistics->GetImpactNode(1));
    EXPECT_EQ(sound->starts[TBallisticsManager::RingSize].node, ballistics->GetImpactNode(0));
    EXPECT_EQ(ballistics->GetRingIndex(), 1);
    // A cluster load starts the ring again.
    ballistics->OnClusterLoad();
    EXPECT_EQ(ballistics->GetRingIndex(), 0);
}

TEST_F(BallisticsTest, TheLastShotTakesAFinishedOnesPlaceAndIsSteppedInTheSamePass)
{
    ballistics->AddProjectile(DownShot(0.0f, 0.0f));
    ballistics->AddProjectile(Shot(TVector(5, 1, 5), TVector(0, 1, 0), 4.0f, 1.0f));
    ballistics->AddProjectile(Shot(TVector(9, 1, 9), TVector(0, 1, 0), 4.0f, 1.0f));
    ballistics->ThreadUpdateManager(BallisticsStep);
    ASSERT_EQ(ballistics->GetProjectileCount(), 2);
    // The third came to the first place; each flew one step.
    EXPECT_EQ(ballistics->GetProjectile(0).position.x, 9.0f);
    // One step exactly: 0 would mean that the moved shot was skipped, 1.0 that it was stepped
    // twice.
    EXPECT_EQ(ballistics->GetProjectile(0).time, BallisticsStep);
    EXPECT_EQ(ballistics->GetProjectile(1).time, BallisticsStep);
}

TEST_F(BallisticsTest, ASurfaceWithoutAMaterialStopsTheShotWithoutMarks)
{
    // With no game materials to look up, the shot must still stop and deal its damage; only the
    // effect and the sound are left out.
    materials->SetBlock(0, nullptr, 0);
    ballistics->AddProjectile(DownShot(0.0f, 0.0f));
    ballistics->ThreadUpdateManager(BallisticsStep);
    EXPECT_EQ(ballistics->GetProjectileCount(), 0);
    EXPECT_EQ(damage->GetQueuedCount(), 1);
    EXPECT_TRUE(particles->spawns.empty());
    EXPECT_TRUE(sound->starts.empty());
}

TEST_F(BallisticsTest, ACollisionMeshWithoutItsOwnMaterialIsDefault)
{
    groundMesh->materialName = TName("Default");
    // The marks must now come from the Plain record. Its effect is set to effects[0], unlike the
    // effects[1] of a normal ground impact, so a lookup that still used the mesh's usual material
    // would show.
    gameMaterials[Plain].pImpactEffect = &effects[0];
    gameMaterials[Plain].impactEffectChance = 1.0f;
    ballistics->AddProjectile(DownShot(0.0f, 0.0f));
    ballistics->ThreadUpdateManager(BallisticsStep);
    ASSERT_EQ(particles->spawns.size(), 1u);
    EXPECT_EQ(particles->spawns[0].data, &effects[0]);
}

} // namespace
