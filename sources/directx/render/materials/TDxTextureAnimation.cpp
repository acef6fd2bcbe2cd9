/*
 * Plays a texture animation by pointing one placeholder texture at the Direct3D texture of the
 * current frame. The frames are the animation's dependencies, in order. Update advances the time,
 * wraps or stops it, and swaps the placeholder's pointer when the frame number changes. That
 * pointer is borrowed from the frame and carries no reference of its own.
 */
#include "directx/render/materials/TDxTextureAnimation.h"

#include "directx/render/materials/TDxTexture.h"
#include "engine/render/materials/TShaderParameter.h"

#include <cmath>
#include <cstddef>

TClassDescription& TDxTextureAnimation::GetDescription()
{
    static const TDxTextureAnimation prototype;
    static TClassDescription description(
        "TTextureAnimation", TypeId, sizeof(TDxTextureAnimation), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TTextureAnimation::pTexture",
                              offsetof(TDxTextureAnimation, pTexture), TTexture::TypeId),
            TResource::DependenciesField(),
            TResource::DependentsField(),
        });
    return description;
}

int TDxTextureAnimation::OnResourceLoad()
{
    SetLoaded(TResource::Loaded, TResource::KeepPages);
    return 0;
}

int TDxTextureAnimation::OnResourceUnload()
{
    // The pointer belongs to the frame, so it is cleared and not released. The frame index of -1
    // makes the next Update assign a frame again.
    if (auto* placeholder = static_cast<TDxTexture*>(pTexture))
        placeholder->pTexture = nullptr;
    frameIndex = -1;
    return 0;
}

TTexture* TDxTextureAnimation::GetFrame(int index)
{
    if (index < 0 || index >= dependencies.Count())
        return nullptr;
    return static_cast<TTexture*>(dependencies[index].resource);
}

void TDxTextureAnimation::Update(float frameTime)
{
    Request();
    frameCount = dependencies.Count();
    // Without frames there is nothing to wrap around.
    if (frameCount <= 0)
        return;
    static const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (running)
    {
        time += speed * frameTime;
        const float frames = static_cast<float>(frameCount);
        if (time >= frames)
        {
            // With 10 frames, a time of 10.7 wraps to 0.7 and shows frame 0. Without looping the
            // time is set to 9.0, which holds the last frame.
            if (loop)
                time = std::fmod(time, frames);
            else
            {
                running = 0;
                time = frames - 1.0f;
            }
            if (pParameter)
                pParameter->SetVector(zero);
        }
    }
    // The fraction is cut off, so a time of 2.9 still shows frame 2.
    const int index = static_cast<int>(time);
    if (index == frameIndex)
        return;
    frameIndex = index;
    auto* placeholder = static_cast<TDxTexture*>(pTexture);
    auto* frame = static_cast<TDxTexture*>(GetFrame(index));
    if (placeholder && frame)
    {
        frame->Request();
        placeholder->pTexture = frame->pTexture;
    }
}
