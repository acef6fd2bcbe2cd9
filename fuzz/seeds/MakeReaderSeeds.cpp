// First inputs of the readers that need no running engine: cooked meshes,
// collision mesh resources, OBJ texts, sound data, program blobs and glyph
// tables; and of mesh data.
#include "MeshDataInput.h"
#include "platform/xaudio2/XAudio2.h"
#include "tools/content/SoundContent.h"
#include "ageia/CollisionMeshBytes.h"
#include "engine/render/text/TextureGlyphTable.h"
#include "platform/d3d9/D3D9ShaderBlob.h"
#include "platform/physx/TCookedMesh.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds byte images in memory and writes each one to its target's folder as a file named
// seed-<what>. WriteReaderSeeds makes the inputs, largely through the writer of the format in
// question, and hands them to Seed. It changes one mesh object from seed to seed, so the order of
// its steps decides what a file holds. The two input builders put a small prefix before a payload:
// type and size for a collision mesh, a declared count for a glyph table.
void Seed(const fs::path& out, const char* target, const char* what, const void* bytes, size_t size)
{
    // Makes missing parent folders too and accepts an existing one; the stream below creates a
    // file but no folder.
    fs::create_directories(out / target);
    // The stream is a temporary, so the file is flushed and closed when this statement ends.
    std::ofstream(out / target / (std::string("seed-") + what), std::ios::binary)
        .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void Seed(const fs::path& out, const char* target, const char* what, const std::vector<uint8_t>& bytes)
{
    Seed(out, target, what, bytes.data(), bytes.size());
}

// A collision mesh input: {data type, cooked size}, then the resource's
// bytes.
std::vector<uint8_t> CollisionMeshInput(int32_t dataType, const std::vector<uint8_t>& cooked,
                                        const std::vector<float>& normals)
{
    // The size counts the cooked bytes alone; the normals are not part of it.
    const int32_t header[2] = {dataType, static_cast<int32_t>(cooked.size())};
    std::vector<uint8_t> input(reinterpret_cast<const uint8_t*>(header),
                               reinterpret_cast<const uint8_t*>(header) + sizeof(header));
    const std::vector<uint8_t> bytes = WriteCollisionMeshBytes(cooked, normals);
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

// A glyph table behind its declared count, as the glyph-table target reads it.
std::vector<uint8_t> GlyphTableSeed(int32_t declared, const std::vector<TTextureGlyph>& glyphs)
{
    // The count goes out low byte first whatever the host's byte order: 96 becomes 60 00 00 00 in
    // hex. It is not compared with the glyphs, so a seed can declare a false count.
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
    // Four corners and four triangles that close the solid: each edge is used once in either
    // direction, so the faces all wind the same way.
    box.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    Seed(out, "cooked_mesh", "convex", box.Write());
    box.kind = TCookedMeshKind::Triangles;
    box.materials = {1, 2, 3};
    // Drops the last triangle, which leaves three triangles for the three materials.
    box.indices.resize(9);
    Seed(out, "cooked_mesh", "materials", box.Write());
    Seed(out, "collision_mesh", "triangles",
         CollisionMeshInput(2, box.Write(), {0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0}));
    box.kind = TCookedMeshKind::Convex;
    // Undoes the changes made for the materials seed, as the same object is written again.
    box.materials.clear();
    box.indices = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    Seed(out, "collision_mesh", "convex", CollisionMeshInput(1, box.Write(), {}));

    // The second face counts back from the latest vertex: with four vertices, -4, -2 and -1 mean
    // 1, 3 and 4.
    const std::string obj = "# a quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                            "usemtl bark\nf 1/1/1 2/1/1 3/1/1 4/1/1\nusemtl leaf\nf -4 -2 -1\n";
    Seed(out, "obj_mesh", "quad", obj.data(), obj.size());

    Seed(out, "sound_data", "pcm", SoundDataWriter::ConstantPcm(2, 2, 1000));
    Seed(out, "sound_data", "adpcm", SoundDataWriter::SilentAdpcm(2));
    Seed(out, "sound_data", "packets",
         SoundDataWriter::Bytes(WAVE_FORMAT_WMAUDIO2, 1, 44100, 64, 16, {0, 0}, {128, 256}, std::vector<uint8_t>(128, 7)));

    const std::vector<DWORD> vertex = D3D9ShaderBlob::Build(
        D3D9ShaderBlob::Vertex, "in vec4 POSITION0; uniform vec4 vc[4];\nvoid main() { gl_Position = POSITION0 * vc[0]; }\n");
    // Seed counts bytes while the blob is a vector of DWORDs, hence the multiplication.
    Seed(out, "shader_blob", "vertex", vertex.data(), vertex.size() * sizeof(DWORD));
    const std::vector<DWORD> pixel = D3D9ShaderBlob::Build(
        D3D9ShaderBlob::Pixel, "#version 330 core\nout vec4 COLOR0;\nvoid main() { COLOR0 = vec4(1.0); }");
    Seed(out, "shader_blob", "pixel", pixel.data(), pixel.size() * sizeof(DWORD));

    // A rectangle of float3 positions in one surface; the same with an index
    // past its vertices; counts that claim more bytes than there are.
    TMeshDataInput mesh;
    mesh.vertexCount = 4;
    mesh.indexCount = 6;
    mesh.stride = 12;
    mesh.elements = {{1, 3}};
    mesh.surfaces = {{0, 0, 4, 0, 2}};
    const float positions[12] = {-1, 1, 0.5f, 0, 1, 0.5f, -1, 0, 0.5f, 0, 0, 0.5f};
    const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    // Vertices come first, 4 * 12 = 48 bytes, then six 16-bit indices, 12 bytes: 60 in all.
    mesh.bytes.resize(sizeof(positions) + sizeof(indices));
    std::memcpy(mesh.bytes.data(), positions, sizeof(positions));
    std::memcpy(mesh.bytes.data() + sizeof(positions), indices, sizeof(indices));
    mesh.claimedSize = static_cast<uint32_t>(mesh.bytes.size());
    Seed(out, "mesh_data", "rectangle", MeshDataInput::Write(mesh));
    // Byte 10 of the indices is the low byte of the sixth one, which becomes 9 with only four
    // vertices present.
    mesh.bytes[sizeof(positions) + 10] = 9;
    Seed(out, "mesh_data", "stray-index", MeshDataInput::Write(mesh));
    mesh.bytes[sizeof(positions) + 10] = 3;
    // 40 vertices of 12 bytes would need 480 bytes and 1000 are claimed, while the buffer still
    // holds 60.
    mesh.vertexCount = 40;
    mesh.claimedSize = 1000;
    Seed(out, "mesh_data", "short", MeshDataInput::Write(mesh));
    // Position, a dec3n normal and a half4 colour: 24 bytes a vertex.
    mesh.vertexCount = 4;
    mesh.elements = {{1, 3}, {3, 14}, {4, 16}};
    mesh.stride = 24;
    // Replaces the old contents, indices included. Only positions are copied in below, so normals
    // and colours stay zero.
    mesh.bytes.assign(4 * 24, 0);
    for (int v = 0; v < 4; ++v)
        std::memcpy(mesh.bytes.data() + 24 * v, positions + 3 * v, 12);
    mesh.bytes.insert(mesh.bytes.end(), reinterpret_cast<const uint8_t*>(indices),
                      reinterpret_cast<const uint8_t*>(indices) + sizeof(indices));
    mesh.claimedSize = static_cast<uint32_t>(mesh.bytes.size());
    Seed(out, "mesh_data", "three-elements", MeshDataInput::Write(mesh));

    // Codes 32-126 at code - 32 and the euro sign searched for at the end.
    std::vector<TTextureGlyph> glyphs;
    // Each glyph gets a cell 0.01 wide: code 65 runs from 0.33 to 0.34.
    for (int code = 32; code <= 126; ++code)
        glyphs.push_back(TTextureGlyph{static_cast<uint16_t>(code), 0, 0.01f * static_cast<float>(code - 32), 0.0f,
                                       0.01f * static_cast<float>(code - 31), 0.1f, code == 32 ? 0.0f : 0.5f, 8.0f,
                                       1.5f});
    glyphs.push_back(TTextureGlyph{0x20AC, 0, 0.95f, 0.0f, 0.96f, 0.1f, 0.5f, 8.0f, 1.5f});
    Seed(out, "texture_glyph_table", "ascii", GlyphTableSeed(static_cast<int32_t>(glyphs.size()), glyphs));
    // Declares ten glyphs but carries the bytes of three.
    Seed(out, "texture_glyph_table", "declared-past-bytes",
         GlyphTableSeed(10, std::vector<TTextureGlyph>(glyphs.begin(), glyphs.begin() + 3)));
    Seed(out, "texture_glyph_table", "empty", GlyphTableSeed(0, {}));
}
