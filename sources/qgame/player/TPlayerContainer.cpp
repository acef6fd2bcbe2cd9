/*
 * Puts a common header, magic and patch level, before the data of a player container and checks it
 * on loading. _Load and _Save work on an open stream and pass the rest to the container's own
 * hooks; _SaveWhole runs _Save into memory and then writes the file in one go.
 */
#include "qgame/player/TPlayerContainer.h"

#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/system/TSystemLog.h"
#include "qgame/player/PlayerPaths.h"
#include "qgame/player/TPlayerProfileManager.h"

// Default for containers with nothing to do at this point; 0 means success.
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
    // Result 3 is kept for a wrong magic, so that _LoadFailureText can tell a foreign file from a
    // damaged one.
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
    // A differing level, older or newer, is only logged; the container receives it and has to read
    // the data accordingly.
    if (level != expected)
        LOG_PRINT("TPlayerContainer::_Load(): ", "Container has old patch level %d, expected %d. Will attempt to upgrade.",
                  level, expected);
    return container->OnLoadInternal(level, stream);
}

const char* TPlayerContainer::_LoadFailureText(int result)
{
    return result == 3 ? "not a player file" : "cut short or bad data";
}

int TPlayerContainer::_Save(TStream* stream, TPlayerContainer* container)
{
    // The order must match the reads in _Load: magic first, then level, 4 bytes each.
    const int32_t header[2] = {Magic, TPlayerProfileManager::ExpectedPatchLevel()};
    if (stream->Write(header, 8) != 8)
        return 1;
    return container->OnSaveInternal(stream);
}

int TPlayerContainer::_SaveWhole(const std::u16string& path, TPlayerContainer* container, int* saveResult)
{
    // Saving into memory first means that a container failing halfway leaves the existing file
    // untouched. saveResult must not be null; it receives the container's own code.
    TMemoryStream memory;
    *saveResult = _Save(&memory, container);
    if (*saveResult != 0)
        return SaveWholeObjectFailed;
    const int size = memory.GetSize();
    const void* bytes = size > 0 ? memory.GetBuffer(0) : nullptr;
    const int error = __WriteWholeFileW(path.c_str(), bytes, static_cast<size_t>(size), WholeFileCreateFolders);
    if (error == 0)
        return SaveWholeDone;
    LOG_ERROR("TPlayerContainer::_SaveWhole(): error: ", "can't write '%s': %s", PlayerPaths::Utf8(path).c_str(),
              __WholeFileReason(error));
    return SaveWholeFileFailed;
}
