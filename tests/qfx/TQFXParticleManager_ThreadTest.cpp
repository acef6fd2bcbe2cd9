#include "ParticleFixture.h"

#include <atomic>
#include <thread>

namespace {

class TQFXParticleManager_ThreadTest : public ParticleTest
{
};

// A worker's update step, a reader of the draw list (as the render step
// reads it) and a spawning thread (as the ballistics step spawns) run at
// once; the particle lock keeps each of them from seeing the others' half
// work.
TEST_F(TQFXParticleManager_ThreadTest, UpdateDrawAndSpawnTogether)
{
    TQParticleEmitterData* data = MakeData("sparks", 32);
    data->rate = {200.0f, 0.0f};
    data->lifetime = {0.2f, 0.0f};
    data->duration = 0.3f;
    TNode placedNode;
    MakeSystem(placedNode, data)->Start();

    std::atomic<bool> stop{false};
    std::atomic<int> spawned{0};
    std::atomic<int> drawn{0};
    std::thread updater([&] {
        // Until the other two have had their turns, within a bound.
        for (int i = 0; i < 200000 && (i < 400 || spawned < 100 || drawn == 0); ++i)
            particles->ThreadUpdateManager(0.02f);
        stop = true;
    });
    std::thread reader([&] {
        while (!stop)
        {
            std::lock_guard<std::recursive_mutex> guard(ParticleLock());
            for (int32_t i = 0; i < particles->GetDrawCount(); ++i)
            {
                const TQParticleSystem* system = particles->GetDrawSystem(i);
                ASSERT_NE(system, nullptr);
                ASSERT_NE(system->state, TParticleSystem::StateReleased);
                for (int32_t p = 0; p < system->particles.Count(); ++p)
                    drawn += system->particles[p].age >= 0.0f ? 1 : 0;
            }
        }
    });
    std::thread spawner([&] {
        TMatrix at(1.0f);
        for (int i = 0; !stop; ++i)
        {
            std::lock_guard<std::recursive_mutex> guard(ParticleLock());
            at.m[12] = static_cast<float>(i % 50);
            if (TParticleSystem* system = particles->SpawnSystem(data, nullptr, at, nullptr))
            {
                ++spawned;
                if (i % 3 == 0)
                    system->state = TParticleSystem::StateReleaseRequested;
            }
        }
    });
    updater.join();
    reader.join();
    spawner.join();

    EXPECT_GT(spawned.load(), 0);
    EXPECT_GT(drawn.load(), 0);
    EXPECT_LE(particles->GetLiveCount(), TQFXParticleManager::PoolSize);
    // No released system stays in the live list.
    for (int32_t i = 0; i < particles->GetLiveCount(); ++i)
        EXPECT_NE(particles->GetLiveSystem(i)->state, TParticleSystem::StateReleased);
    particles->Restart();
    EXPECT_EQ(particles->GetLiveCount(), 0);
}

} // namespace
