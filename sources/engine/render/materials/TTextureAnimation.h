#pragma once
// TTextureAnimation: a texture whose frames are the textures it depends on
// (cluster record type 37); a placeholder texture shows the current frame.
// Operations the implementation does not offer are fatal "unimplemented";
// they are defined in the header, so the class has no key function.

#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TShaderParameter;
class TTexture;

class TTextureAnimation : public TResource
{
public:
    // Advances the animation by the frame time.
    virtual void Update(float /*frameTime*/) { UNIMPLEMENTED("TTextureAnimation::Update"); }
    // The placeholder texture.
    virtual TTexture* GetTexture() { UNIMPLEMENTED("TTextureAnimation::GetTexture"); }
    // The frame texture at an index.
    virtual TTexture* GetFrame(int /*index*/) { UNIMPLEMENTED("TTextureAnimation::GetFrame"); }

    static constexpr uint16_t TypeId = 37;

    // A texture resource at speed 1, without a placeholder texture, not
    // running.
    TTextureAnimation();

    // Stops the animation at its start.
    void Rewind();

    int32_t running = 0;
    int32_t loop = 0;
    // Frames per second.
    float speed = 1.0f;
    // Current time in frames.
    float time = 0.0f;
    // Receives (0, 0, 0, 0) when the animation wraps or ends; may be null.
    TShaderParameter* pParameter = nullptr;
    TTexture* pTexture = nullptr;
    int32_t frameCount = 0;
    int32_t frameIndex = -1;
};
