#pragma once
// A placed particle system for drawing tests: square particles (eight
// unless told) of one colour and size 4, emitted at once at the emitter
// node's place, facing the camera and standing still for their long life.
#include "engine/particle/TParticleEmitterData.h"
#include "engine/system/nodes/TNode.h"
#include "qfx/TQFXParticleManager.h"

inline void PlaceStillParticles(TQFXParticleManager& particles, TNode& node, const TVector& at, TTexture* texture,
                                const TVector& colour, int32_t blendMode = 0, int32_t count = 8)
{
    TParticleEmitterData* data = particles.CreateEmitterData(TName("still"));
    data->particleCount = count;
    data->burst = {static_cast<float>(count), 0.001f};
    data->lifetime = {100.0f, 0.0f};
    data->timeScale = {1.0f, 0.0f};
    data->startSize = data->middleSize = data->endSize = {4.0f, 0.0f};
    data->sizeMiddleTime = {0.5f, 0.0f};
    data->sizeFactor = {1.0f, 0.0f};
    data->widthFactor = {1.0f, 0.0f};
    data->spriteForm = 1;
    data->facingMode = 0;
    data->blendMode = blendMode;
    data->keyTime1 = 0.3f;
    data->keyTime2 = 0.6f;
    for (TVector& key : data->colorKeys)
        key = colour;
    data->tint = TVector(1.0f, 1.0f, 1.0f, 1.0f);
    data->textureRect[1] = data->textureRect[3] = 1.0f;
    data->SetTexture(texture);
    node.worldMatrix = TMatrix(1.0f);
    node.worldMatrix.SetRow(3, at);
    particles.CreateSystem(particles.CreateEmitter(&node, data));
    particles.OnClusterLoad();
    particles.GetSystem(0)->Start();
}
