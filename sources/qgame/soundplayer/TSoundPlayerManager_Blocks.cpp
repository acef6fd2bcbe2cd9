/*
 * Exposes the sound player's state as numbered blocks that can be read out and put back. GetBlock
 * points the caller at storage held by the manager, and SetBlock copies bytes into the same
 * members after checking index and size. BlockSize supplies the sizes for both directions and for
 * the total of GetDataSize, so a change to a block's layout has to be made there and in both
 * switches together. GetBlock and SetBlock return 0 on success and 1 on refusal.
 */
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include "core/system/TSystemLog.h"

#include <cstring>

namespace {

int32_t BlockSize(int index)
{
    switch (index)
    {
    case TSoundPlayerManager::BlockOpaque:
        return TSoundPlayerManager::OpaqueSize;
    case TSoundPlayerManager::BlockMenuEmitters:
        return TSoundPlayerManager::MenuEmittersSize;
    default:
        return 4;
    }
}

} // namespace

int TSoundPlayerManager::GetDataSize()
{
    int size = 0;
    for (int i = 0; i < BlockCount; ++i)
        size += BlockSize(i);
    return size;
}

// A bad index returns before either output is written. The menu emitter block is rebuilt in one
// member buffer, so another request for it overwrites what an earlier pointer shows.
int TSoundPlayerManager::GetBlock(int index, const void** data, int32_t* size)
{
    if (index < 0 || index >= BlockCount)
        return 1;
    *size = BlockSize(index);
    switch (index)
    {
    case BlockOpaque:
        *data = s_Opaque;
        break;
    case BlockMenuEmitters:
        // The handles only: a cache word means nothing in another run.
        std::memset(menuEmittersBlock, 0, sizeof(menuEmittersBlock));
        for (int i = 0; i < MenuEmitterCount; ++i)
        {
            const uint32_t handle = s_MenuEmitters[i].GetHandle().Value();
            std::memcpy(menuEmittersBlock + i * EmitterRecordSize, &handle, sizeof(handle));
        }
        *data = menuEmittersBlock;
        break;
    case BlockKind:
        *data = &currentKind;
        break;
    case BlockMute:
        *data = &mute;
        break;
    // Other indices map straight to handles, BlockFirstHandle being handles[0]; a new block that
    // is not a handle needs its own case.
    default:
        *data = &handles[index - BlockFirstHandle].position;
        break;
    }
    return 0;
}

int TSoundPlayerManager::SetBlock(int index, const void* data, int32_t size)
{
    if (index < 0 || index >= BlockCount)
        return 1;
    const int32_t expected = BlockSize(index);
    // Tested before anything is copied, so a refused block leaves the old state whole.
    if (size != expected || !data)
    {
        LOG_ERROR("TSoundPlayerManager::SetBlock(): error: ", "block %d size %d (%d expected)", index, size, expected);
        return 1;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    switch (index)
    {
    case BlockOpaque:
        std::memcpy(s_Opaque, bytes, OpaqueSize);
        break;
    case BlockMenuEmitters:
        // Each reference resolves again in this run; the stored cache word
        // is ignored.
        for (int i = 0; i < MenuEmitterCount; ++i)
        {
            uint32_t handle = 0;
            // Copied bytewise because the incoming buffer need not be aligned for a uint32_t.
            std::memcpy(&handle, bytes + i * EmitterRecordSize, sizeof(handle));
            s_MenuEmitters[i].Set(TClusterHandle(handle));
        }
        break;
    case BlockKind:
        std::memcpy(&currentKind, bytes, 4);
        break;
    case BlockMute:
        std::memcpy(&mute, bytes, 4);
        break;
    default:
    {
        int32_t position = -1;
        std::memcpy(&position, bytes, 4);
        handles[index - BlockFirstHandle].Restore(position);
        break;
    }
    }
    return 0;
}
