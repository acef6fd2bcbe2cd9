// A texture's level table and the repository bytes it points into, read
// into a Direct3D texture of the headless device: the table is checked
// against the bytes and the created texture, the levels are locked and read
// by the loader, and the texture is released.
//
// Input: width, height, depth, levels, type and format choice (one byte
// each), the level-table count (32-bit), that many (offset, size) pairs
// (32-bit each, at most 128 read), then the resource's bytes. Sizes, types
// and formats are folded into those the device creates: a texture the
// device cannot make is fatal on purpose ("unable to create").
//
// The textures are made in system memory, so the software renderer makes no
// storage for them and takes no uploads: those were seven tenths of a run.
// The headless device zero-fills a system-memory level only when the loader
// first locks it, so an input the table check refuses costs no level copies
// (which, up to 256 x 256 x 16 for a volume, were most of what was left).
#include "FuzzDevice.h"
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"

#include "directx/render/device/DxState.h"
#include "directx/render/materials/TDxTexture.h"
#include "directx/render/materials/TDxTextureManager.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/resources/TResourceThreadLoad.h"
#include "platform/d3d9/D3D9.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int32_t RepositoryId = 0x7E;
constexpr size_t HeaderBytes = 6 + 4;
// Engine formats the device makes (A8R8G8B8, X8R8G8B8, DXT1, DXT5); the
// block-compressed ones last.
constexpr int Formats[] = {0x102, 0x103, 0x301, 0x305};
constexpr int Types[] = {TTexture::Type2D, TTexture::TypeCube, TTexture::TypeVolume};

// Whether the start made the device every run fills textures on.
bool s_DeviceStarted = false;

uint32_t Word(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}

} // namespace

// The device's textures are made in system memory: the loader locks, fills,
// checks and copies their levels as it does managed ones, and no GL texture
// is made or uploaded to, since nothing here draws with one.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    g_Dx.device = FuzzOpenDevice(u"QuellaryFuzzTextures", 64);
    g_Dx.resourcePool = D3DPOOL_SYSTEMMEM;
    s_DeviceStarted = g_Dx.device != nullptr;
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    auto* textures = dynamic_cast<TDxTextureManager*>(g_TextureManager);
    if (!s_DeviceStarted || !textures || size < HeaderBytes)
        return 0;

    const int type = Types[data[4] % 3];
    // Volume textures of block-compressed formats do not exist; blocks are
    // 4 x 4 pixels.
    const int format = Formats[data[5] % (type == TTexture::TypeVolume ? 2 : 4)];
    const int smallest = format >= 0x301 ? 2 : 0;
    const int width = 1 << (smallest + data[0] % (9 - smallest));
    const int height = type == TTexture::TypeCube ? width : 1 << (smallest + data[1] % (9 - smallest));
    const int depth = type == TTexture::TypeVolume ? 1 << (data[2] % 5) : 1;
    int chain = 1;
    while ((1 << chain) <= std::max(width, std::max(height, depth)))
        ++chain;
    // 0 asks for the whole chain.
    const int levels = data[3] % (chain + 1);
    const int64_t count = static_cast<int32_t>(Word(data + 6));
    size_t at = HeaderBytes;
    const int64_t read = count < 0 ? 0 : count > TDxTexture::MaxLevelEntries ? TDxTexture::MaxLevelEntries : count;
    if (size < at + static_cast<size_t>(read) * 8)
        return 0;
    // The repository: the header, then the resource's bytes.
    TRepositoryHeader header = TRepositoryHeader::Make();
    header.id = RepositoryId;
    std::vector<uint8_t> file(TRepositoryHeader::Size);
    const size_t bytesAt = at + static_cast<size_t>(read) * 8;
    file.insert(file.end(), data + bytesAt, data + size);
    header.Write(file.data());
    const std::string path = FuzzWriteFile("textures.data", file.data(), file.size());
    if (g_ResourceManager->LoadRepository(path.c_str(), 0) != 0)
    {
        g_ResourceManager->CloseAll();
        return 0;
    }

    auto* texture = static_cast<TDxTexture*>(
        textures->CreateTextureSized(TName("fuzzed", 0), width, height, depth, levels, type, format, 0));
    texture->levelCount = static_cast<int32_t>(count);
    for (int64_t i = 0; i < read; ++i, at += 8)
        texture->aLevel[i] = {Word(data + at), Word(data + at + 4)};
    texture->repositoryId = RepositoryId;
    texture->offset = TRepositoryHeader::Size;
    texture->size = static_cast<uint32_t>(size - bytesAt);

    texture->Request();
    // Every queued read arrives, and its level is handed over.
    TResourceThreadLoad& loader = g_ResourceManager->GetLoader();
    for (int pass = 0; pass < 10000 && texture->state == TResource::StateLoading; ++pass)
    {
        if (loader.PendingCount() > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        g_ResourceManager->UpdateManager(0.0f);
    }
    // Reads still on their way are dropped before the texture goes.
    if (texture->state == TResource::StateLoading)
        loader.CancelJobs();
    if (texture->state != TResource::StateUnloaded)
        texture->Release();
    textures->SetArray(TTexture::TypeId, nullptr, 0);
    g_ResourceManager->CloseAll();
    return 0;
}
