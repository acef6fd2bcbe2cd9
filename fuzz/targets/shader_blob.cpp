// Program blob bytes as a file holds them: checked with Fits, then read as
// both stages.
#include "FuzzEnvironment.h"

#include "platform/d3d9/D3D9ShaderBlob.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Whole words, exactly as many as hold the input.
    std::vector<DWORD> words((size + 3) / 4 + 1, 0);
    if (size > 0)
        memcpy(words.data(), data, size);
    words.resize((size + 3) / 4);
    if (!D3D9ShaderBlob::Fits(words.data(), size))
        return 0;
    std::string glsl;
    D3D9ShaderBlob::Read(words.data(), D3D9ShaderBlob::Vertex, glsl);
    D3D9ShaderBlob::Read(words.data(), D3D9ShaderBlob::Pixel, glsl);
    D3D9ShaderBlob::Size(words.data());
    return 0;
}
