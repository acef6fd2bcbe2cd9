#pragma once
// TTextureManager: the manager "Texture", holding the textures and the
// texture animations.
//
// The back end registers its implementation as ("Texture", "Dx"). Operations
// it does not offer are fatal "unimplemented". They are defined here, in the
// header (the class has no key function), so that code below this library
// may call them through the global pointer without linking it.

#include "core/system/TName.h"
#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TTexture;
class TTextureAnimation;

class TTextureManager : public TManager
{
public:
    virtual int GetTextureCount() { UNIMPLEMENTED("TTextureManager::GetTextureCount"); }
    virtual TTexture* GetTexture(int /*index*/) { UNIMPLEMENTED("TTextureManager::GetTexture"); }
    // Null when missing.
    virtual TTexture* FindTexture(TName /*name*/) { UNIMPLEMENTED("TTextureManager::FindTexture"); }
    // type: 3 two-dimensional, 4 cube, 5 volume; format: an engine format code.
    virtual TTexture* CreateTextureSized(TName /*name*/, int /*width*/, int /*height*/, int /*depth*/, int /*levels*/,
                                         int /*type*/, int /*format*/, int /*flags*/)
    {
        UNIMPLEMENTED("TTextureManager::CreateTextureSized");
    }
    virtual TTexture* CreateTexture(TName /*name*/) { UNIMPLEMENTED("TTextureManager::CreateTexture"); }
    virtual int GetTextureAnimationCount() { UNIMPLEMENTED("TTextureManager::GetTextureAnimationCount"); }
    virtual TTextureAnimation* GetTextureAnimation(int /*index*/)
    {
        UNIMPLEMENTED("TTextureManager::GetTextureAnimation");
    }
    virtual TTextureAnimation* FindTextureAnimation(TName /*name*/)
    {
        UNIMPLEMENTED("TTextureManager::FindTextureAnimation");
    }
    virtual TTextureAnimation* CreateTextureAnimation(TName /*name*/)
    {
        UNIMPLEMENTED("TTextureManager::CreateTextureAnimation");
    }

    // The texture of that name, created with the size when there is none.
    TTexture* FindOrCreateTexture(TName name, int width, int height, int depth, int levels, int type, int format,
                                  int flags);
};

// The program's "Texture" manager; null until an implementation registers.
extern TTextureManager* g_TextureManager;
