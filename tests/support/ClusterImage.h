/*
 * Saves the managers through g_Cluster into a memory stream and returns a copy of its bytes, which
 * outlives the stream.
 */
#pragma once
// What the cluster saves of some managers, as the bytes of an image.
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

inline std::vector<uint8_t> SaveClusterImage(std::span<TClusterManager* const> managers)
{
    TMemoryStream stream;
    EXPECT_EQ(g_Cluster->__SaveManagers(&stream, managers), 0);
    std::vector<uint8_t> image(stream.GetSize());
    std::memcpy(image.data(), stream.GetBuffer(0), image.size());
    return image;
}

// Allows a call with the managers in braces; the span over the list is used only during the call.
inline std::vector<uint8_t> SaveClusterImage(std::initializer_list<TClusterManager*> managers)
{
    return SaveClusterImage(std::span<TClusterManager* const>(managers.begin(), managers.size()));
}
