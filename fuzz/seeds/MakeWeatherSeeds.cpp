// First inputs of the cluster image target for the rain: an image of the
// weather manager's settings block (rain with a drop texture id) and two
// roofed areas, as a level carries them.
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <filesystem>
#include <fstream>
#include <vector>

void WriteWeatherSeeds(const std::filesystem::path& out)
{
    TDynamicWeatherManager* weather = g_DynamicWeatherManager;
    if (!weather || !g_Cluster)
        return;
    const TWeatherBlock before = weather->block;
    weather->block.current.intensity = 12.5f;
    weather->block.current.textureName = TName("Texture_raindrop", 1).Value();
    weather->block.to = weather->block.current;
    weather->block.duration = 4.0f;
    TWeatherOcclusionBox boxes[2];
    boxes[1].sizeX = 12.0f;
    boxes[1].sizeZ = 8.0f;
    weather->SetArray(TWeatherOcclusionBox::TypeId, boxes, 2);
    TMemoryStream stream;
    const std::vector<TClusterManager*> managers = {weather};
    const int saved = g_Cluster->__SaveManagers(&stream, managers);
    weather->SetArray(TWeatherOcclusionBox::TypeId, nullptr, 0);
    weather->block = before;
    if (saved != 0)
        return;
    std::filesystem::create_directories(out / "cluster_image");
    std::ofstream(out / "cluster_image" / "seed-weather", std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}
