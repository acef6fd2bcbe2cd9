#pragma once
// TDxTextureManager: the texture manager of the back end, registered as
// ("Texture", "Dx"). It holds the textures (class type 36) and the texture
// animations (type 37), adopted from a loaded cluster or grown by the create
// operations, and advances every animation once a frame.

#include "core/cluster/TClusterManager.h"
#include "core/system/templates/DArray.h"
#include "directx/render/materials/TDxTexture.h"
#include "directx/render/materials/TDxTextureAnimation.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/variables/TVariable.h"

class TDxTextureManager : public TTextureManager
{
public:
    TDxTextureManager();
    ~TDxTextureManager() override;

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    void UpdateManager(float dt) override;
    // Direct3D textures are the device's objects, and the device goes before
    // the resource manager releases what is left: every texture lets go of
    // its own now (the animations first, which only borrow their frames').
    void EndManager() override;

    int GetTextureCount() override { return textures.Count(); }
    TTexture* GetTexture(int index) override { return &textures[index]; }
    TTexture* FindTexture(TName name) override;
    TTexture* CreateTextureSized(TName name, int width, int height, int depth, int levels, int type, int format,
                                 int flags) override;
    TTexture* CreateTexture(TName name) override;
    int GetTextureAnimationCount() override { return animations.Count(); }
    TTextureAnimation* GetTextureAnimation(int index) override { return &animations[index]; }
    TTextureAnimation* FindTextureAnimation(TName name) override;
    TTextureAnimation* CreateTextureAnimation(TName name) override;

private:
    DArray<TDxTexture, 1> textures;
    DArray<TDxTextureAnimation, 1> animations;
};

namespace TextureVariables {
extern TVariable& mipmapSkip; // device_texture_mipmap_skip
extern TVariable& mipmapTest; // texture_mipmap_test
} // namespace TextureVariables

int __DxTextureManagerLinkAnchor();
