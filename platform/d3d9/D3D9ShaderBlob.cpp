/*
 * Packs GLSL text behind a three-word header and takes it out again, checking magic, stage and
 * length on the way.
 */
#include "platform/d3d9/D3D9ShaderBlob.h"

#include <cstring>

namespace {
// A program's text stays well below this; a larger length is a damaged blob.
constexpr DWORD MaxText = 16u << 20;
} // namespace

std::vector<DWORD> D3D9ShaderBlob::Build(Stage stage, std::string_view glsl)
{
    // Rounds the text up to whole zeroed words, so the padding needs no extra step: 5 bytes of
    // text take 3 + 2 words, the 20 bytes Size reports.
    std::vector<DWORD> blob(3 + (glsl.size() + 3) / 4, 0);
    blob[0] = Magic;
    blob[1] = stage;
    blob[2] = static_cast<DWORD>(glsl.size());
    std::memcpy(blob.data() + 3, glsl.data(), glsl.size());
    return blob;
}

bool D3D9ShaderBlob::Read(const DWORD* blob, Stage stage, std::string& glsl)
{
    if (!blob || blob[0] != Magic || blob[1] != stage || blob[2] == 0 || blob[2] > MaxText)
        return false;
    const char* text = reinterpret_cast<const char*>(blob + 3);
    if (std::memchr(text, 0, blob[2]))
        return false;
    glsl.assign(text, blob[2]);
    return true;
}

UINT D3D9ShaderBlob::Size(const DWORD* blob)
{
    return 12 + (blob[2] + 3) / 4 * 4;
}

bool D3D9ShaderBlob::Fits(const void* bytes, size_t available)
{
    if (!bytes || available < 12)
        return false;
    DWORD header[3];
    // Copied out because bytes from a file need not be aligned for DWORD reads.
    std::memcpy(header, bytes, sizeof(header));
    if (header[0] != Magic || header[2] == 0 || header[2] > MaxText)
        return false;
    return available >= 12 + (static_cast<size_t>(header[2]) + 3) / 4 * 4;
}
