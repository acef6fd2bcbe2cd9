#pragma once
// The device texture behind an engine texture. The texture back end installs
// the function that answers it; until one is installed every texture answers
// null and shaders bind nothing for it.

#include "platform/d3d9/D3D9.h"

class TTexture;

using TDxNativeTextureFunction = IDirect3DBaseTexture9* (*)(TTexture* texture);

void DxSetNativeTextureFunction(TDxNativeTextureFunction function);
// Null for a null texture or without an installed function.
IDirect3DBaseTexture9* DxNativeTexture(TTexture* texture);
