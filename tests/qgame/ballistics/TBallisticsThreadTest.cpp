// The step on the manager system's worker while the main thread draws random
// numbers and updates the particles (under ThreadSanitizer in the tsan
// build): shots ricochet off the ground, spawning sparks into the qFX
// particle manager and sounds from the worker, frame after frame.
#include "BallisticsFixture.h"

#include "qfx/TQFXParticleManager.h"

#include <chrono>

namespace {

TEST_F(BallisticsTest, TheStepOnItsWorkerSharesRandomNumbersAndParticlesWithTheMainThread)
{
    auto* qfx = TrackedNew<TQFXParticleManager>();
    g_ParticleManager = qfx;
    auto* spark = static_cast<TQParticleEmitterData*>(qfx->CreateEmitterData(TName("spark")));
    spark->lifetime = {0.5f, 0.0f};
    spark->particleCount = 4;
    gameMaterials[Metal].pRicocheEffect = spark;
    gameMaterials[Metal].ricochetScatter = 0.05f;

    system->AddUpdateManager(ballistics, 0);
    system->__ActivateSystem(TName("Normal"));
    system->__SetProcessorCount(2, 1);
    constexpr int Frames = 30;
    constexpr int ShotsPerFrame = 4;
    float drawn = 0.0f;
    for (int frame = 0; frame < Frames; ++frame)
    {
        for (int i = 0; i < ShotsPerFrame; ++i)
            ballistics->AddProjectile(
                Shot(TVector(float(i) * 4.0f - 8.0f, 1.0f, float(frame)), TVector(0, -1, 1), 4.0f, 1.0f));
        // Joins the last frame's step and releases this frame's.
        system->Update(BallisticsStepTime);
        for (int i = 0; i < 1000; ++i)
            drawn += g_Random.GetFloat();
        qfx->UpdateManager(BallisticsStepTime);
    }
    system->Update(BallisticsStepTime);
    system->Update(BallisticsStepTime);
    system->__SetProcessorCount(1, 1);
    // Every shot met the ground once, at 45 degrees: one ricochet sound each.
    EXPECT_EQ(sound->starts.size(), size_t(Frames * ShotsPerFrame));
    EXPECT_EQ(damage->GetQueuedCount(), 0);
    EXPECT_GT(drawn, 0.0f);
    g_ParticleManager = particles;
    TrackedDelete(qfx);
}

} // namespace
