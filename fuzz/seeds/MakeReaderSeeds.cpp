// First inputs of the readers that need no running engine: cooked meshes,
// OBJ texts, sound data, program blobs and glyph tables.
#include "SoundDataWriter.h"
#include "engine/render/TextureGlyphTable.h"
#include "platform/d3d9/D3D9ShaderBlob.h"
#include "platform/physx/TCookedMesh.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

void Seed(const fs::path& out, const char* target, const char* what, const void* bytes, size_t size)
{
    fs::create_directories(out / target);
    std::ofstream(out / target / (std::string("seed-") + what), std::ios::binary)
        .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void Seed(const fs::path& out, const char* target, const char* what, const std::vector<uint8_t>& bytes)
{
    Seed(out, target, what, bytes.data(), bytes.size());
}

// A glyph table behind its declared count, as the glyph-table target reads it.
std::vector<uint8_t> GlyphTableSeed(int32_t declared, const std::vector<TTextureGlyph>& glyphs)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(declared) >> (8 * i)));
    const std::vector<uint8_t> table = WriteTextureGlyphTable(glyphs);
    bytes.insert(bytes.end(), table.begin(), table.end());
    return bytes;
}

} // namespace

void WriteReaderSeeds(const fs::path& out)
{
    TCookedMesh box;
    box.kind = TCookedMeshKind::Convex;
    box.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    box.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    Seed(out, "cooked_mesh", "convex", box.Write());
    box.kind = TCookedMeshKind::Triangles;
    box.materials = {1, 2, 3};
    box.indices.resize(9);
    Seed(out, "cooked_mesh", "materials", box.Write());

    const std::string obj = "# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                            "usemtl bark\nf 1/1/1 2/1/1 3/1/1 4/1/1\nusemtl leaf\nf -4 -2 -1\n";
    Seed(out, "obj_mesh", "quad", obj.data(), obj.size());

    Seed(out, "sound_data", "pcm", SoundDataWriter::ConstantPcm(2, 2, 1000));
    Seed(out, "sound_data", "adpcm", SoundDataWriter::SilentAdpcm(2));
    Seed(out, "sound_data", "packets",
         SoundDataWriter::Bytes(WAVE_FORMAT_WMAUDIO2, 1, 44100, 64, 16, {0, 0}, {128, 256}, std::vector<uint8_t>(128, 7)));

    const std::vector<DWORD> vertex = D3D9ShaderBlob::Build(
        D3D9ShaderBlob::Vertex, "in vec4 POSITION0; uniform vec4 vc[4];\nvoid main() { gl_Position = POSITION0 * vc[0]; }\n");
    Seed(out, "shader_blob", "vertex", vertex.data(), vertex.size() * sizeof(DWORD));
    const std::vector<DWORD> pixel = D3D9ShaderBlob::Build(
        D3D9ShaderBlob::Pixel, "#version 330 core\nout vec4 COLOR0;\nvoid main() { COLOR0 = vec4(1.0); }");
    Seed(out, "shader_blob", "pixel", pixel.data(), pixel.size() * sizeof(DWORD));

    // Codes 32-126 at code - 32 and the euro sign searched for at the end.
    std::vector<TTextureGlyph> glyphs;
    for (int code = 32; code <= 126; ++code)
        glyphs.push_back(TTextureGlyph{static_cast<uint16_t>(code), 0, 0.01f * static_cast<float>(code - 32), 0.0f,
                                       0.01f * static_cast<float>(code - 31), 0.1f, code == 32 ? 0.0f : 0.5f, 8.0f,
                                       1.5f});
    glyphs.push_back(TTextureGlyph{0x20AC, 0, 0.95f, 0.0f, 0.96f, 0.1f, 0.5f, 8.0f, 1.5f});
    Seed(out, "texture_glyph_table", "ascii", GlyphTableSeed(static_cast<int32_t>(glyphs.size()), glyphs));
    Seed(out, "texture_glyph_table", "declared-past-bytes",
         GlyphTableSeed(10, std::vector<TTextureGlyph>(glyphs.begin(), glyphs.begin() + 3)));
    Seed(out, "texture_glyph_table", "empty", GlyphTableSeed(0, {}));
}
