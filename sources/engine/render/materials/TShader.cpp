/*
 * Stores textures in a shader's slots and keeps textureMask in step, with or without moving the
 * resource dependency.
 */
#include "engine/render/materials/TShader.h"

#include "engine/render/materials/TTexture.h"

#include <cassert>

TShader* TShader::SetTexture(int slot, TTexture* texture)
{
    assert(slot >= 0 && slot < MaxTextures);
    aTexture[slot] = texture;
    // Slot 2 sets the bit of value 4; the other slots' bits stay as they are.
    if (texture)
        textureMask |= 1u << slot;
    else
        textureMask &= ~(1u << slot);
    return this;
}

int TShader::SetTextureLinked(int slot, TTexture* texture)
{
    assert(slot >= 0 && slot < MaxTextures);
    TTexture* held = aTexture[slot];
    // Leaving early spares the existing dependency from being removed and added again.
    if (held == texture)
        return slot;
    if (held)
        TResource::RemoveDependency(this, held);
    if (texture)
        TResource::AddDependency(this, texture);
    aTexture[slot] = texture;
    UpdateTextureMask();
    return slot;
}

void TShader::UpdateTextureMask()
{
    textureMask = 0;
    for (int slot = 0; slot < MaxTextures; ++slot)
    {
        if (aTexture[slot])
            textureMask |= 1u << slot;
    }
}
