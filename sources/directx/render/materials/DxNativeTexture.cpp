/*
 * Holds one replaceable function pointer through which callers reach a texture's device object
 * without knowing the back end.
 */
#include "directx/render/materials/DxNativeTexture.h"

namespace {
TDxNativeTextureFunction nativeTexture = nullptr;
}

void DxSetNativeTextureFunction(TDxNativeTextureFunction function) { nativeTexture = function; }

IDirect3DBaseTexture9* DxNativeTexture(TTexture* texture)
{
    return texture && nativeTexture ? nativeTexture(texture) : nullptr;
}
