// Mesh data as a cluster image and a repository bring it (MeshDataInput.h):
// the record's counts, vertex format and surfaces, and the resource bytes,
// loaded through the resource manager's loader into buffers of the Direct3D
// stand-in on the headless driver (one device for the whole run), then
// released.
//
// Fatal on purpose, and so skipped here: more than 16 surfaces ("count too
// big"). Without an OpenGL context no device exists and every input is
// skipped after one line on standard error.
#include "FuzzDevice.h"
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"
#include "MeshDataInput.h"

#include "directx/render/meshes/TDxMeshData.h"
#include "directx/render/meshes/TDxMeshManager.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/resources/TResourceThreadLoad.h"
#include "platform/d3d9/D3D9.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <thread>

namespace {

constexpr int32_t RepositoryId = 0x4D44;

// The record every run loads, of the program's mesh manager, which makes
// its buffers on the device; null when there is no device. The record
// stands alone, so no cluster unload takes it.
TDxMeshData* s_Record = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    IDirect3DDevice9* device = FuzzOpenDevice(u"QuellaryMeshFuzz", 16);
    TDxMeshManager* meshes = TDxMeshManager::Instance();
    if (!device || !meshes)
        fprintf(stderr, "mesh_data: no Direct3D device; inputs are skipped\n");
    else
    {
        meshes->SetDevice(device, nullptr);
        s_Record = new TDxMeshData(meshes);
    }
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TMeshDataInput input;
    if (!s_Record || !MeshDataInput::Parse(data, size, &input) || input.surfaces.size() > TDxMeshData::MaxSurfaces)
        return -1;
    TDxMeshData& record = *s_Record;

    // A repository of the bytes alone: the header, the bytes, an empty
    // update table.
    TRepositoryHeader header = TRepositoryHeader::Make();
    header.id = RepositoryId;
    const uint32_t offset = TRepositoryHeader::Size;
    header.updateTableOffset = static_cast<int32_t>(offset + input.bytes.size());
    std::vector<uint8_t> file(TRepositoryHeader::Size);
    header.Write(file.data());
    file.insert(file.end(), input.bytes.begin(), input.bytes.end());
    file.resize(file.size() + 4, 0);
    const std::string path = FuzzWriteFile("mesh.data", file.data(), file.size());
    if (g_ResourceManager->LoadRepository(path.c_str(), 0) != 0)
    {
        g_ResourceManager->CloseAll();
        return 0;
    }

    TVertexFormat format;
    std::vector<TVertexElement> elements;
    for (const auto& [usage, type] : input.elements)
        elements.push_back({TName(), usage, type, 0});
    // A format record as an image holds it: its count and stride as given.
    for (size_t i = 0; i < elements.size() && i < TVertexFormat::MaxElements; ++i)
        format.aElement[i] = elements[i];
    format.count = static_cast<int32_t>(elements.size());
    format.stride = input.stride;
    std::vector<TMeshSurface> surfaces;
    for (const auto& fields : input.surfaces)
        surfaces.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], nullptr});

    record.vertexFormat = TVertexFormat();
    record.SetVertexFormat(&format);
    record.SetGeometry(input.vertexCount, input.indexCount, surfaces.data(), static_cast<int32_t>(surfaces.size()));
    record.repositoryId = RepositoryId;
    record.offset = offset;
    record.size = input.claimedSize;

    record.Request();
    TResourceThreadLoad& loader = g_ResourceManager->GetLoader();
    for (int wait = 0; record.state == TResource::StateLoading && wait < 10000; ++wait)
    {
        if (loader.PendingCount() > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        g_ResourceManager->UpdateManager(0.0f);
    }
    // Reads still on their way are dropped before their buffers go.
    if (record.state == TResource::StateLoading)
        loader.CancelJobs();
    if (record.state != TResource::StateUnloaded)
        record.Release();
    g_ResourceManager->CloseAll();
    return 0;
}
