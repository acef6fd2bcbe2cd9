#pragma once
// Controls for tests only: they reach behaviour that real hardware shows
// rarely (failed creations, lost devices, no Ex entry, little memory) and
// what a test needs to see (the window's pixels, the bytes uploaded).

#include "platform/d3d9/D3D9.h"

#include <cstdint>
#include <vector>

namespace D3D9Control {

// The next count device creations fail with D3DERR_NOTAVAILABLE.
void FailNextCreations(int count);
// The next count D3DXCreateFontA calls fail with E_OUTOFMEMORY, as when the
// driver has no room for the font's textures.
void FailNextFontCreations(int count);
// The device is lost: Present reports D3DERR_DEVICELOST and
// TestCooperativeLevel D3DERR_DEVICENOTRESET (D3DERR_DEVICELOST while a
// full-screen window is minimised) until Reset.
void LoseDevice(IDirect3DDevice9* device);
// Direct3DCreate9Ex looks absent: Direct3DCreate9ExEntry() returns null.
void HideExEntry(bool hide);
// What GetAvailableTextureMem reports; 0 returns to the driver's figure.
void SetTextureMemory(uint64_t bytes);
// Bytes the device has uploaded to GL since it was made.
uint64_t UploadedBytes(IDirect3DDevice9* device);
// The window's pixels after the last Present, as A8R8G8B8 rows top first.
bool ReadWindow(IDirect3DDevice9* device, std::vector<uint32_t>& pixels, int& width, int& height);
// Every query's GetData answers S_FALSE ("not yet") while set.
void KeepQueriesPending(bool keep);
// The devices report D3DCAPS2_FULLSCREENGAMMA also where the window system
// does not take ramps (the headless driver); false returns to what the
// window system says.
void OfferFullScreenGamma(bool offer);

// Read by the back end.
bool TakeCreationFailure();
bool TakeFontCreationFailure();
bool ExEntryHidden();
uint64_t TextureMemory();
bool QueriesKeptPending();
bool FullScreenGammaOffered();

} // namespace D3D9Control
