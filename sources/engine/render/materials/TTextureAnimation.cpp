/*
 * Marks an animation as a texture resource and rewinds its playback.
 */
#include "engine/render/materials/TTextureAnimation.h"

TTextureAnimation::TTextureAnimation()
{
    kind = KindTexture;
}

void TTextureAnimation::Rewind()
{
    running = 0;
    time = 0.0f;
}
