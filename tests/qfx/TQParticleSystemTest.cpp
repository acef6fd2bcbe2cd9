/*
 * Checks what an update does to a system's particles as a whole: the live box, the order by
 * distance, the time scale, and finishing and restarting. The fixture starts a system of two
 * long-lived particles and emits both, so each test begins with a full array. Tests then overwrite
 * particles by index, update, and read the array or box back.
 */
#include "ParticleFixture.h"

namespace {

class TQParticleSystemTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        data = MakeData("still", 2);
        data->lifetime = {100.0f, 0.0f};
        system = MakeSystem(node, data);
        system->Start();
        ASSERT_EQ(system->Emitter()->Emit(2), 2);
    }

    void Put(int index, const TVector& position)
    {
        system->particles[index].SetPosition(position);
        // Standing still, the particle is measured exactly where it was put.
        system->particles[index].speed = 0.0f;
    }

    TNode node;
    TQParticleEmitterData* data = nullptr;
    TQParticleSystem* system = nullptr;
};

TEST_F(TQParticleSystemTest, BoxGrowsByTheLargestSize)
{
    data->startSize = {1.0f, 0.5f};
    data->middleSize = {4.0f, 0.0f};
    data->endSize = {2.0f, 3.0f};
    Put(0, TVector(-1.0f, 0.0f, 2.0f));
    Put(1, TVector(1.0f, 2.0f, 2.0f));
    // The bases 1, 4 and 2 decide u; the ranges have no part in it.
    EXPECT_EQ(system->Update(0.01f), 0);
    EXPECT_EQ(system->liveCount, 2);
    // u = 4: each side grows by 3.
    EXPECT_FLOAT_EQ(system->box.minimum.x, -4.0f);
    EXPECT_FLOAT_EQ(system->box.maximum.x, 4.0f);
    EXPECT_FLOAT_EQ(system->box.minimum.y, -3.0f);
    EXPECT_FLOAT_EQ(system->box.maximum.z, 5.0f);
    EXPECT_FLOAT_EQ(system->box.size.x, 8.0f);
    EXPECT_FLOAT_EQ(system->box.size.y, 8.0f);
    EXPECT_FLOAT_EQ(system->box.centre.y, 1.0f);
}

TEST_F(TQParticleSystemTest, SortingKeepsNearerParticlesFirst)
{
    Put(0, TVector(0.0f, 0.0f, 50.0f));
    Put(1, TVector(0.0f, 0.0f, 5.0f));
    system->Update(0.01f);
    EXPECT_FLOAT_EQ(system->particles[0].position[2], 50.0f);

    data->flags = TParticleEmitterData::FlagSortByDistance;
    system->Update(0.01f);
    EXPECT_FLOAT_EQ(system->particles[0].position[2], 5.0f);
    // The stored distance is squared: 5 x 5 = 25.
    EXPECT_FLOAT_EQ(system->particles[0].cameraDistance, 25.0f);
    EXPECT_FLOAT_EQ(system->particles[1].position[2], 50.0f);
}

TEST_F(TQParticleSystemTest, TimeScaleAndStop)
{
    system->Emitter()->timeScale = 0.5f;
    system->particles[0].speed = 2.0f;
    system->particles[0].SetDirection(TVector(1.0f, 0.0f, 0.0f));
    // Speed 2 x 1 s x time scale 0.5 moves it by 1.
    system->Update(1.0f);
    EXPECT_FLOAT_EQ(system->particles[0].position[0], 1.0f);
    EXPECT_EQ(system->Update(0.0f), 0);

    system->Stop(0);
    EXPECT_EQ(system->IsActive(), 0);
    // Live particles keep it from finishing.
    EXPECT_EQ(system->Update(1.0f), 0);
    system->Restart();
    EXPECT_EQ(system->IsActive(), 1);
    // Both slots are free again, and the free list starts at the highest index.
    EXPECT_EQ(system->freeHead, 1);
}

} // namespace
