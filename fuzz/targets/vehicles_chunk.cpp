// A saved game's "vehicles" chunk read from memory into the two vehicles of
// a small level (VehicleFuzzScene.h): the active index, then each vehicle's
// "vehicle" chunk with its bodies, lights and driving block.
#include "FuzzEnvironment.h"
#include "FuzzFolder.h"
#include "VehicleFuzzScene.h"

#include "core/stream/TMemoryStream.h"
#include "qgame/savegame/TGameSaveContext.h"

namespace {

TVehicleFuzzScene* s_Scene = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzInitialize(argc, argv);
    s_Scene = new TVehicleFuzzScene;
    FuzzKeepNames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    if (size > (1u << 20) || !g_VehicleManager)
        return -1;
    s_Scene->Reset();
    std::vector<uint8_t> bytes(data, data + size);
    TMemoryStream stream;
    stream.Open(bytes.data(), static_cast<int>(bytes.size()));
    TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
    context.RecurseLoad(TGameChunk::Vehicles, *g_VehicleManager);
    return 0;
}
