#pragma once
// The engine's texture format codes the back end's tests create textures and
// render targets with (the rows of the back end's format table).

inline constexpr int A8R8G8B8 = 0x102;
inline constexpr int D24S8 = 0x204;
inline constexpr int DXT1 = 0x301;
inline constexpr int DXT5 = 0x305;
inline constexpr int A16B16G16R16F = 0x403;
