/*
 * Looks a texture up by name and creates it only when none exists, so the size arguments do not
 * alter an existing texture.
 */
#include "engine/render/materials/TTextureManager.h"

TTextureManager* g_TextureManager = nullptr;

TTexture* TTextureManager::FindOrCreateTexture(TName name, int width, int height, int depth, int levels, int type,
                                               int format, int flags)
{
    if (TTexture* texture = FindTexture(name))
        return texture;
    return CreateTextureSized(name, width, height, depth, levels, type, format, flags);
}
