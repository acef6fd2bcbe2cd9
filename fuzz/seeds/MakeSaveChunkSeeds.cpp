// First inputs of the saved-game chunk target, written by the save context
// itself with the target's owner.
#include "SaveChunkOwner.h"

#include "core/stream/TMemoryStream.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

void WriteChunkSeed(const std::filesystem::path& out, const char* what, TFuzzChunkOwner& game)
{
    TMemoryStream stream;
    TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
    if (context.RecurseSave(TGameChunk::Game, game))
        return;
    std::filesystem::create_directories(out / "save_chunk");
    std::ofstream(out / "save_chunk" / (std::string("seed-") + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}

} // namespace

void WriteSaveChunkSeeds(const std::filesystem::path& out)
{
    TFuzzChunkOwner lone(TGameChunk::Game);
    WriteChunkSeed(out, "lone", lone);

    // game > vehicles > vehicle, tree; game > vehicle > tree ... three deep,
    // with trailing bytes read by what is left.
    TFuzzChunkOwner game(TGameChunk::Game);
    game.number = 12;
    game.real = 0.5f;
    game.byte = 200;
    game.flag = 1;
    game.vector = TVector(1, 2, 3, 1);
    TFuzzChunkOwner& vehicles = game.AddChild();
    vehicles.trailing = {9, 8, 7};
    vehicles.AddChild().number = 3;
    vehicles.AddChild().AddChild().flag = 1;
    game.AddChild().matrix.m[12] = 40.0f;
    game.trailing = {1};
    WriteChunkSeed(out, "nested", game);
}
