#pragma once
// A shipped level loaded headless into the program's managers for the
// "game" chunk: its repository read (and unpacked) from the build's data,
// its cluster image loaded through the registry with the dynamics manager
// started, so that the game logic, the vehicles and their bodies hold the
// level's records. The game chunk target reads into level 11 loaded so;
// the seed writer writes the chunk of every shipped level from it.
#include "core/cluster/TCluster.h"
#include "core/stream/CompressedFile.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/templates/DArray.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/system/resources/TRepositoryHeader.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class TGameChunkLevel
{
public:
    // Starts the dynamics manager once per process.
    static bool StartDynamics()
    {
        static const bool started = [] {
            if (!g_DynamicsManager || g_DynamicsManager->InitializeManager() != 0)
                return false;
            g_DynamicsManager->BeginManager();
            if (g_CollisionManager)
                g_CollisionManager->BeginManager();
            return true;
        }();
        return started;
    }

    // Loads the level's image: false when the file or its image is not
    // there, or the registry refused it (nothing stays loaded then).
    bool Load(const std::string& path)
    {
        if (!StartDynamics())
            return false;
        if (g_FileSystemLock && g_FileSystemLock->IsLocked())
            g_FileSystemLock->Unlock(TName("data"));
        DArray<uint8_t, 0> bytes;
        if (__ReadFileOverlapped(path.c_str(), &bytes) != 0 || bytes.Count() < TRepositoryHeader::Size)
            return false;
        TRepositoryHeader header;
        header.Read(bytes.Data());
        if (header.clusterOffset <= 0 || header.clusterOffset >= bytes.Count())
            return false;
        // The level loads into an empty registry: the unload also empties
        // the node manager's moved list, which nodes made before may still
        // be in.
        g_Cluster->__Unload();
        const size_t size = static_cast<size_t>(bytes.Count() - header.clusterOffset);
        // The registry uses the image in place until the unload.
        image.assign(size / sizeof(uint64_t) + 1, 0);
        std::memcpy(image.data(), bytes.Data() + header.clusterOffset, size);
        if (g_Cluster->Load(image.data(), static_cast<int>(size), TCluster::LoadSilent) != 0)
        {
            g_Cluster->__Unload();
            return false;
        }
        g_Cluster->__NotifyLoad();
        return true;
    }

    void Unload() { g_Cluster->__Unload(); }

private:
    std::vector<uint64_t> image;
};
