#include "qgame/player/TPlayerContainer.h"

#include "core/stream/TMemoryStream.h"
#include "core/system/TSystemLog.h"
#include "qgame/player/PlayerFile.h"
#include "qgame/player/TPlayerProfileManager.h"

int TPlayerContainer::OnPostLoad(int32_t level, TStream* stream)
{
    (void)level;
    (void)stream;
    return 0;
}

int TPlayerContainer::OnPostSave(TStream* stream)
{
    (void)stream;
    return 0;
}

int TPlayerContainer::_Load(TStream* stream, TPlayerContainer* container)
{
    if (stream->GetSize() < 4)
        return 1;
    const int32_t expected = TPlayerProfileManager::ExpectedPatchLevel();
    int32_t magic = 0;
    if (stream->Read(&magic, 4) != 4)
        return 1;
    if (magic != Magic)
    {
        LOG_ERROR("TPlayerContainer::_Load(): error: ",
                  "Invalid magic: container is in a format (%d) that can not be upgraded to the current version "
                  "(%d, patch %d).",
                  magic, Magic, expected);
        return 3;
    }
    int32_t level = 0;
    if (stream->Read(&level, 4) != 4)
        return 1;
    if (level != expected)
        LOG_PRINT("TPlayerContainer::_Load(): ", "Container has old patch level %d, expected %d. Will attempt to upgrade.",
                  level, expected);
    return container->OnLoadInternal(level, stream);
}

int TPlayerContainer::_Save(TStream* stream, TPlayerContainer* container)
{
    const int32_t header[2] = {Magic, TPlayerProfileManager::ExpectedPatchLevel()};
    if (stream->Write(header, 8) != 8)
        return 1;
    return container->OnSaveInternal(stream);
}

int TPlayerContainer::_SaveWhole(const std::u16string& path, TPlayerContainer* container, int* saveResult)
{
    TMemoryStream memory;
    *saveResult = _Save(&memory, container);
    if (*saveResult != 0)
        return SaveWholeObjectFailed;
    const int size = memory.GetSize();
    const void* bytes = size > 0 ? memory.GetBuffer(0) : nullptr;
    return PlayerFile::WriteWhole(path, bytes, static_cast<size_t>(size)) == 0 ? SaveWholeDone : SaveWholeFileFailed;
}
