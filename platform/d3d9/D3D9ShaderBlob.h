#pragma once
// The program blob CreateVertexShader and CreatePixelShader take: three
// 32-bit words (magic "QGSL", stage, text length in bytes) and the GLSL 3.30
// text, padded with zero bytes to a whole word.
//
// How a program's GLSL meets the device:
// - It is a whole program with `void main()`; a first `#version` line is
//   optional ("#version 330 core" is assumed).
// - Vertex inputs are named after the declaration's usage and index:
//   `in vec4 POSITION0; in vec2 TEXCOORD1; in vec4 COLOR0;` ... Inputs the
//   declaration lacks read (0, 0, 0, 1).
// - Constant registers: `uniform vec4 vc[256]; uniform ivec4 vi[16];
//   uniform bool vb[16];` in vertex programs, `pc[224]`, `pi[16]`, `pb[16]` in
//   pixel programs; declare only as many as are read.
// - Samplers: `s0` to `s15` in pixel programs, `vs0` to `vs3` (samplers 257 to
//   260) in vertex programs, of any sampler type.
// - The vertex program writes gl_Position in Direct3D's clip space (depth 0
//   to w, y up); the device turns it into GL's. Pixel programs write
//   `out vec4 COLOR0` (to `COLOR3` for more targets); gl_FragCoord.xy - 0.5
//   is the pixel's position counted from the top left.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace D3D9ShaderBlob {

constexpr DWORD Magic = 0x4C534751; // "QGSL"
enum Stage : DWORD
{
    Vertex = 1,
    Pixel = 2,
};

std::vector<DWORD> Build(Stage stage, std::string_view glsl);
// The text of a blob of the given stage; false for anything else. The
// creating calls get no size, as Direct3D's do: readers of files check the
// blob against the bytes they hold with Fits first.
bool Read(const DWORD* blob, Stage stage, std::string& glsl);
// Whether a well-formed blob lies within the first available bytes.
bool Fits(const void* bytes, size_t available);
// Size in bytes of a well-formed blob.
UINT Size(const DWORD* blob);

} // namespace D3D9ShaderBlob
