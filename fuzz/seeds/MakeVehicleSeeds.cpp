// First inputs of the "vehicles" chunk target, written by the vehicle
// manager itself over the target's two vehicles.
#include "VehicleFuzzScene.h"

#include "core/stream/TMemoryStream.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void WriteVehiclesSeed(const std::filesystem::path& out, const char* what)
{
    TMemoryStream stream;
    TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    if (context.RecurseSave(TGameChunk::Vehicles, *g_VehicleManager))
        return;
    std::filesystem::create_directories(out / "vehicles_chunk");
    std::ofstream(out / "vehicles_chunk" / (std::string("seed-") + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}

} // namespace

void WriteVehicleSeeds(const std::filesystem::path& out)
{
    if (!g_VehicleManager)
        return;
    TVehicleFuzzScene scene;
    WriteVehiclesSeed(out, "still");

    // Driving: the skidder moves with its lights on and is the active one.
    TVehicle& skidder = scene.vehicles[0];
    TMatrix world(1.0f);
    world.m[12] = 12.0f;
    world.m[13] = 0.5f;
    scene.bodyNode.SetWorldTransform(world, TName());
    skidder.StoreStartPosition();
    skidder.SetFrontLights(1);
    skidder.attribute = TVehicle::FrontLights | TVehicle::Throttle;
    skidder.drivingParam.gear = 2;
    skidder.drivingParam.gearCount = 3;
    skidder.drivingParam.driveTorque = 30.0f;
    skidder.drivingParam.speed = 11.5f;
    skidder.td = 0.25f;
    scene.vehicles[1].leftTrackOffset = 0.5f;
    g_VehicleManager->SetActiveVehicle(0);
    WriteVehiclesSeed(out, "driving");
    g_VehicleManager->SetActiveVehicle(-1);
    g_VehicleManager->SetArray(TVehicle::TypeId, nullptr, 0);
}
