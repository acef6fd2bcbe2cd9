// The sound player's memory blocks as images and saved games hand them
// over: the input is a run of records {block index (u8), size (u16), bytes},
// each given to the program's sound player as a cluster load does, after
// which every block is read back. Nothing carries over: the handles, the
// machine kind, the mute flag and the process-wide blocks are put back as
// the start left them.
#include "FuzzEnvironment.h"

#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart();
    TSoundPlayerManager* player = g_SoundPlayerManager;
    if (!player)
        return -1;
    size_t at = 0;
    while (size - at >= 3)
    {
        const int index = data[at];
        const size_t length = data[at + 1] | data[at + 2] << 8;
        at += 3;
        const size_t taken = length < size - at ? length : size - at;
        player->SetBlock(index, data + at, static_cast<int32_t>(taken));
        at += taken;
    }
    static volatile uint32_t read;
    for (int i = 0; i < player->GetBlockCount(); ++i)
    {
        const void* block = nullptr;
        int32_t length = 0;
        if (player->GetBlock(i, &block, &length) == 0 && length > 0)
            read = read + static_cast<const uint8_t*>(block)[length - 1];
    }
    // What a level gives the player lives only as long as the level.
    player->OnClusterUnload();
    const int32_t zero = 0;
    player->SetBlock(TSoundPlayerManager::BlockMute, &zero, 4);
    for (TLazyReference& emitter : TSoundPlayerManager::s_MenuEmitters)
        emitter.Set(TClusterHandle());
    std::memset(TSoundPlayerManager::s_Opaque, 0, sizeof(TSoundPlayerManager::s_Opaque));
    return 0;
}
