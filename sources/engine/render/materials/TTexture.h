#pragma once
// TTexture: a texture resource (cluster record type 36). The fields after
// the resource base are those the engine reads; the implementation keeps
// the device texture and its loading state after them. Operations the
// implementation does not offer are fatal "unimplemented"; they are defined
// in the header, so the class has no key function.

#include "engine/renderinterfaces/Unimplemented.h"
#include "engine/system/resources/TResource.h"

#include <cstdint>

class TTextureAnimation;

class TTexture : public TResource
{
public:
    // Copies sourceLevel of source into destinationLevel (the other three
    // words are not read).
    virtual int Copy(int /*reserved1*/, int /*reserved2*/, int /*destinationLevel*/, TTexture* /*source*/,
                     int /*reserved5*/, int /*reserved6*/, int /*sourceLevel*/)
    {
        UNIMPLEMENTED("TTexture::Copy");
    }
    // Mode 0 read-only, 1 discard (dynamic textures), else plain; the bits,
    // with the row pitch and the total size.
    virtual void* Lock(int /*level*/, int /*mode*/, int* /*pitch*/, int* /*size*/) { UNIMPLEMENTED("TTexture::Lock"); }
    virtual int Unlock(int /*level*/) { UNIMPLEMENTED("TTexture::Unlock"); }
    // The texture animation this placeholder belongs to, or null.
    virtual TTextureAnimation* GetTextureAnimation() { UNIMPLEMENTED("TTexture::GetTextureAnimation"); }

    static constexpr uint16_t TypeId = 36;

    // Types.
    static constexpr int Type2D = 3;
    static constexpr int TypeCube = 4;
    static constexpr int TypeVolume = 5;

    TTexture() { kind = KindTexture; }

    // Bit 0 dynamic; bit 1 never creates a device texture itself (animation
    // placeholders); bit 2 set on placeholders too.
    int32_t flags = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t levels = 0;
    int32_t type = 0;
    // The engine format code.
    int32_t format = 0;
};
