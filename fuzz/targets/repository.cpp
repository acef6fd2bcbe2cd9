// A repository file, plain or packed, loaded by the resource manager, then a
// request and a release of every resource its image holds.
//
// Fatal on purpose, and so skipped here: a file the reader cannot read
// ("missing resource"), a header with another signature or version ("header
// error"), and a dependency id that is neither open nor associated
// ("unassociated repository id").
#include "FuzzEnvironment.h"
#include "FuzzResource.h"

#include "core/stream/CompressedFile.h"
#include "engine/system/resources/TRepositoryHeader.h"
#include "engine/system/resources/TResourceManager.h"

namespace {

bool MeansToEnd(const char* path)
{
    DArray<uint8_t, 0> bytes;
    if (__ReadFileOverlapped(path, &bytes) != ReadDone)
        return true;
    if (bytes.Count() < TRepositoryHeader::Size)
        return false;
    TRepositoryHeader header;
    header.Read(bytes.Data());
    if (!TRepositoryHeader::isValid(nullptr, &header))
        return true;
    if (header.dependencyCount < 0 || header.dependencyCount > TRepositoryHeader::MaxDependencies)
        return false;
    for (int i = 0; i < header.dependencyCount; ++i)
    {
        const int32_t id = header.dependencies[i];
        if (id != header.id && !g_ResourceManager->FindRepository(id) && !g_ResourceManager->FindAssociation(id))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    const std::string path = FuzzWriteFile("input.data", data, size);
    if (MeansToEnd(path.c_str()))
        return -1;
    if (g_ResourceManager->LoadRepository(path.c_str(), 0) == 0)
    {
        for (int i = 0; i < g_FuzzResources.count; ++i)
            g_FuzzResources.items[i].Request();
        g_ResourceManager->UpdateManager(1.0f / 60.0f);
        for (int i = 0; i < g_FuzzResources.count; ++i)
            g_FuzzResources.items[i].Release();
    }
    // A refused load may have opened dependencies; resident repositories
    // would stay open for the next run.
    g_ResourceManager->CloseAll();
    return 0;
}
