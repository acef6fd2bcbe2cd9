#pragma once
// TMaterial: a shader with texture slots that override the shader's own when
// the material is drawn (cluster record type 39). The texture mask has bit k
// set when the material supplies slot k.

#include "engine/render/materials/TShader.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TRenderObject;
class TTexture;

class TMaterial : public TResource
{
public:
    static constexpr uint16_t TypeId = 39;
    static constexpr int MaxTextures = TShader::MaxTextures;

    TMaterial() { kind = KindMaterial; }

    // Bit k for every slot k that holds a texture.
    void UpdateTextureMask();
    // Begins and ends the material's shader with the material's textures.
    int Begin(TRenderObject* object, void* context);
    void End();

    TShader* pShader = nullptr;
    TTexture* aTexture[MaxTextures] = {};
    uint32_t textureMask = 0;
};
