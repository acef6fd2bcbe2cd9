// First inputs of the cluster image target for the levels: the image of
// tutorial 1 as the build writes it (the level builder packs its
// repository; the image follows the header of the unpacked bytes).
#include "core/stream/CompressedFile.h"
#include "core/system/TFileSystemLock.h"
#include "engine/system/resources/TRepositoryHeader.h"

#include <filesystem>
#include <fstream>
#include <string>

void WriteLevelSeeds(const std::filesystem::path& out)
{
    if (g_FileSystemLock && g_FileSystemLock->IsLocked())
        g_FileSystemLock->Unlock(TName("data"));
    const std::string path = std::string(QUELLARY_DATA_PATH) + "/data/level_tutorial1.data";
    DArray<uint8_t, 0> bytes;
    if (__ReadFileOverlapped(path.c_str(), &bytes) != 0 || bytes.Count() < TRepositoryHeader::Size)
        return;
    TRepositoryHeader header;
    header.Read(bytes.Data());
    if (header.clusterOffset <= 0 || header.clusterOffset >= bytes.Count())
        return;
    std::filesystem::create_directories(out / "cluster_image");
    std::ofstream(out / "cluster_image" / "seed-level-tutorial1", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Data() + header.clusterOffset), bytes.Count() - header.clusterOffset);
}
