#pragma once
// TDxTextureAnimation: a texture animation whose frames are the textures it
// depends on (its resource links, in order). Each step shows the current
// frame's Direct3D texture through the placeholder texture.

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTextureAnimation.h"

class TDxTextureAnimation : public TTextureAnimation
{
public:
    int OnResourceLoad() override;
    int OnResourceUnload() override;

    void Update(float frameTime) override;
    TTexture* GetTexture() override { return pTexture; }
    // Null past the frames.
    TTexture* GetFrame(int index) override;

    static TClassDescription& GetDescription();
};
