#pragma once
// The particle tests' fixture: the scene fixture (cluster registry, node
// manager, unlocked manager system, command manager) with a camera manager
// whose main and active camera stands on node "camera" at the origin, and a
// fresh qFX particle manager installed as the program's one. The engine's
// generator is seeded, so every run draws the same numbers.

#include "core/math/TRandom.h"
#include "engine/render/SceneFixture.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "qfx/ParticleLock.h"
#include "qfx/TQFXParticleManager.h"

class ParticleTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Random.Seed(7);
        previousCameras = g_CameraManager;
        cameras = TrackedNew<TCameraManager>();
        g_CameraManager = cameras;
        cameraNode.name = TName("camera");
        camera.pNode = &cameraNode;
        cameras->SetMainCamera(&camera);
        cameras->pActiveCamera = &camera;
        previousParticles = g_ParticleManager;
        particles = TrackedNew<TQFXParticleManager>();
        g_ParticleManager = particles;
        particles->SetVisible(TParticleManager::On, TParticleManager::Absolute);
    }
    void TearDown() override
    {
        TrackedDelete(particles);
        g_ParticleManager = previousParticles;
        g_CameraManager = previousCameras;
        TrackedDelete(cameras);
        SceneTest::TearDown();
    }

    // Emitter data that emits nothing on its own: particles live 1 s and
    // stand still; a system holds count particles.
    TQParticleEmitterData* MakeData(const char* name, int32_t count = 16)
    {
        auto* data = static_cast<TQParticleEmitterData*>(particles->CreateEmitterData(TName(name)));
        data->lifetime = {1.0f, 0.0f};
        data->particleCount = count;
        data->timeScale = {1.0f, 0.0f};
        return data;
    }

    // A placed system on a fresh node, its emitter fed by the data.
    TQParticleSystem* MakeSystem(TNode& node, TParticleEmitterData* data)
    {
        TParticleEmitter* emitter = particles->CreateEmitter(&node, data);
        return static_cast<TQParticleSystem*>(particles->CreateSystem(emitter));
    }

    static int LiveParticles(const TParticleSystem& system)
    {
        int live = 0;
        for (int i = 0; i < system.particles.Count(); ++i)
            live += system.particles[i].age != TParticle::Dead ? 1 : 0;
        return live;
    }

    TCameraManager* cameras = nullptr;
    TCameraManager* previousCameras = nullptr;
    TNode cameraNode;
    TCamera camera;
    TQFXParticleManager* particles = nullptr;
    TParticleManager* previousParticles = nullptr;
};
