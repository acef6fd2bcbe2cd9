#pragma once
// A headless Direct3D device for the targets whose readers fill device
// resources: the offscreen video driver, a hidden window of its own class,
// device messages silenced.
#include "platform/d3d9/D3D9.h"

// A windowed size x size device, or null when none could be made.
IDirect3DDevice9* FuzzOpenDevice(const char16_t* className, int size);
