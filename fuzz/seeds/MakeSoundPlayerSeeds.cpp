// First inputs of the sound player's block target: its blocks as the
// sound player itself hands them out, with a machine kind, the mute flag,
// menu emitters and handle positions set.
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes one file that holds the blocks the player hands out, back to back. Each record is an
// index byte, a 16-bit size with the low byte first, then the block's bytes, so a 300-byte block 2
// starts 02 2C 01. The index has to fit in one byte and the size in two.
void WriteBlocksSeed(const std::filesystem::path& out, const char* what, TSoundPlayerManager* player)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < player->GetBlockCount(); ++i)
    {
        const void* block = nullptr;
        int32_t size = 0;
        // A block that can't be fetched leaves no record, so indices in the file may have gaps; a
        // reader must go by the index byte, not by the record's position.
        if (player->GetBlock(i, &block, &size) != 0)
            continue;
        bytes.push_back(static_cast<uint8_t>(i));
        bytes.push_back(static_cast<uint8_t>(size));
        bytes.push_back(static_cast<uint8_t>(size >> 8));
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
    }
    std::filesystem::create_directories(out / "sound_player_blocks");
    std::ofstream(out / "sound_player_blocks" / (std::string("seed-") + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void WriteSoundPlayerSeeds(const std::filesystem::path& out)
{
    TSoundPlayerManager* player = g_SoundPlayerManager;
    if (!player)
        return;
    // Written before any block is set below, so it holds the player's state as found.
    WriteBlocksSeed(out, "start", player);

    const int32_t kind = TSoundPlayerManager::KindFeller;
    const int32_t muted = 1;
    const int32_t position = 3;
    player->SetBlock(TSoundPlayerManager::BlockKind, &kind, 4);
    player->SetBlock(TSoundPlayerManager::BlockMute, &muted, 4);
    player->SetBlock(TSoundPlayerManager::BlockFirstHandle, &position, 4);
    for (int i = 0; i < TSoundPlayerManager::MenuEmitterCount; ++i)
        TSoundPlayerManager::s_MenuEmitters[i].Set(TClusterHandle::Make(18, static_cast<uint32_t>(i)));
    WriteBlocksSeed(out, "level", player);

    // The player is shared, so the mute flag and the static emitters are cleared once the second
    // seed is on disk.
    player->OnClusterUnload();
    const int32_t zero = 0;
    player->SetBlock(TSoundPlayerManager::BlockMute, &zero, 4);
    for (TLazyReference& emitter : TSoundPlayerManager::s_MenuEmitters)
        emitter.Set(TClusterHandle());
}
