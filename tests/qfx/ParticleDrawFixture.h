#pragma once
// The particle drawing fixture: the frame fixture (recording device, render
// manager, canvas, shaders found by cluster user id) with a recording dynamic
// mesh manager, the four particle blend shaders, a camera at the origin
// looking down +z (90 degrees, 1 to 1,000 units) and a fresh qFX particle
// manager. Systems are filled with particles by hand (Place), so every draw
// sees exactly the particles a test made.
#include "TRecordingDynamicMesh.h"
#include "engine/render/FrameFixture.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "qfx/TQFXParticleManager.h"

#include <deque>

class ParticleDrawTest : public FrameTest
{
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        previousMeshes = g_DynamicMeshManager;
        g_DynamicMeshManager = &dynamicMeshes;
        alphaBlend = &AddShader("Shader_particle_alphablend", "alphablend");
        add = &AddShader("Shader_particle_add", "add");
        subtract = &AddShader("Shader_particle_subtract", "subtract");
        multiply = &AddShader("Shader_particle_multiply", "multiply");
        // Made before the name manager existed.
        ownTexture.name = TName("own");
        ownTexture.state = TResource::StateLoaded;
        for (TRecordingShader* shader : {alphaBlend, add, subtract, multiply})
            shader->SetTexture(0, &ownTexture);

        cameraNode.name = TName("camera");
        ActivateCamera(camera, cameraNode);
        PlaceCamera(TMatrix(1.0f));

        previousParticles = g_ParticleManager;
        particles = TrackedNew<TQFXParticleManager>();
        g_ParticleManager = particles;
    }
    void TearDown() override
    {
        TrackedDelete(particles);
        g_ParticleManager = previousParticles;
        g_DynamicMeshManager = previousMeshes;
        FrameTest::TearDown();
    }

    void PlaceCamera(const TMatrix& world)
    {
        cameraNode.worldMatrix = world;
        camera.UpdateMatrices();
    }

    // A loaded texture of the given width.
    TRecordingTexture& Texture(const char* name, int32_t width)
    {
        TRecordingTexture& texture = textures.emplace_back(name);
        texture.width = width;
        texture.height = width;
        texture.state = TResource::StateLoaded;
        return texture;
    }

    // Emitter data drawing quads (form 1) facing the world axes with the
    // alpha-blend shader, white at every key, untinted; each particle 2 units
    // across.
    TQParticleEmitterData* MakeData(const char* name, int32_t count = 16)
    {
        auto* data = static_cast<TQParticleEmitterData*>(particles->CreateEmitterData(TName(name)));
        data->lifetime = {1.0f, 0.0f};
        data->particleCount = count;
        data->timeScale = {1.0f, 0.0f};
        data->spriteForm = 1;
        data->facingMode = 4;
        data->widthFactor = {1.0f, 0.0f};
        data->sizeFactor = {1.0f, 0.0f};
        data->keyTime1 = 0.25f;
        data->keyTime2 = 0.75f;
        for (TVector& key : data->colorKeys)
            key = TVector(1.0f, 1.0f, 1.0f, 1.0f);
        data->tint = TVector(1.0f, 1.0f, 1.0f, 1.0f);
        data->textureRect[1] = 1.0f;
        data->textureRect[3] = 1.0f;
        return data;
    }

    TQParticleEmitterData* Data(int index)
    {
        return static_cast<TQParticleEmitterData*>(particles->GetEmitterData(index));
    }
    TQParticleSystem* System(int index) { return static_cast<TQParticleSystem*>(particles->GetSystem(index)); }

    // A placed system on a node of its own, with its emitter. Records move
    // when their arrays grow: a pointer holds until the next record is made.
    TQParticleSystem* MakeSystem(TQParticleEmitterData* data, TTexture* texture = nullptr)
    {
        TNode& node = nodes.emplace_back();
        node.worldMatrix = TMatrix(1.0f);
        TParticleEmitter* emitter = particles->CreateEmitter(&node, data);
        auto* system = static_cast<TQParticleSystem*>(particles->CreateSystem(emitter));
        system->SetTexture(texture);
        return system;
    }

    // A live particle of size 2 at the point, of LOD class 15.
    static TParticle Particle(const TVector& at, float age = 0.5f, uint8_t lodClass = 15)
    {
        TParticle p{};
        p.age = age;
        p.SetPosition(at);
        p.SetDirection(TVector(0.0f, 0.0f, 1.0f));
        p.sizeFactor = 1.0f;
        p.sizeMiddleTime = 0.5f;
        p.startSize = p.middleSize = p.endSize = 2.0f;
        p.lodClass = lodClass;
        p.nextFree = TParticle::Alive;
        return p;
    }

    // Makes the particles the system's own, with the live count and the box
    // an update step would give them.
    static void Place(TQParticleSystem* system, const std::vector<TParticle>& list)
    {
        const auto count = static_cast<int32_t>(list.size());
        if (system->particles.Capacity() < count)
            system->particles._Resize(count);
        system->particles.SetCount(count);
        TBox box{};
        for (size_t i = 0; i < list.size(); ++i)
        {
            system->particles[static_cast<int32_t>(i)] = list[i];
            box.AddPoint(list[i].Position());
        }
        box.Update();
        system->box = box;
        system->liveCount = static_cast<int32_t>(list.size());
        system->freeHead = -1;
    }

    // Draws the systems in order through the manager's batch and flushes it.
    void DrawSystems(std::initializer_list<TQParticleSystem*> systems)
    {
        for (TQParticleSystem* system : systems)
            system->Draw(particles->GetBatch(), particles->GetBlendShaders(), camera);
        particles->GetBatch().Flush();
    }

    TRecordingDynamicMesh& Mesh() { return *dynamicMeshes.meshes.at(0); }

    TRecordingDynamicMeshManager dynamicMeshes{journal};
    TRecordingShader* alphaBlend = nullptr;
    TRecordingShader* add = nullptr;
    TRecordingShader* subtract = nullptr;
    TRecordingShader* multiply = nullptr;
    TRecordingTexture ownTexture{"own"};
    std::deque<TRecordingTexture> textures;
    TNode cameraNode;
    TCamera camera;
    std::deque<TNode> nodes;
    TQFXParticleManager* particles = nullptr;

private:
    TDynamicMeshManager* previousMeshes = nullptr;
    TParticleManager* previousParticles = nullptr;
};
