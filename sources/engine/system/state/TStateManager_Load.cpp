// Loading: the file's header, the level it belongs to, and the five passes
// with their check words; a failed pass puts the previous state back.
#include "engine/system/state/TStateManager.h"

#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "core/system/FileAttributes.h"
#include "core/system/TFindFile.h"
#include "core/system/TSystemLog.h"
#include "engine/system/state/TStateFile.h"

#include <cstdio>
#include <strings.h>

namespace {

constexpr const char* StateLoadPrefix = "TStateManager::Load(): error: ";

} // namespace

// Mirrors _WriteParts, with the same loops in the same order, because nothing in the stream says
// whose part comes next. It stops at the first failure and leaves the objects partly loaded;
// putting them back is the caller's task.
int TStateManager::_ReadParts(TStream* stream, const char* prefix, const char* path, int marked)
{
    for (int pass = 0; pass < PassCount; ++pass)
    {
        for (int i = 0; i < methods.Count(); ++i)
        {
            // The thousands give the pass and the rest the object: object 7 in pass 2 is marked
            // 3007. With at most 32 objects the passes cannot overlap, and 0 is left for the start
            // of the load.
            if (marked)
                _Progress(PhaseLoad, 1000 * (pass + 1) + i);
            const int before = stream->GetPosition();
            if (methods[i]->OnLoadState(pass, stream) != 0)
            {
                LOG_ERROR(prefix, "'%s': state object %d failed in pass %d", path, i, pass);
                return StateObjectFailed;
            }
            const int after = stream->GetPosition();
            // _WriteParts adds no check word to an empty part, so reading one here would take four
            // bytes of the next part.
            if (after == before)
                continue;
            uint8_t word[4];
            if (stream->Read(word, 4) != 4)
            {
                LOG_ERROR(prefix, "'%s': the part of state object %d in pass %d has no check word", path, i,
                          pass);
                return StateCheckFailed;
            }
            // Only the top byte needs the cast, since the lower three cannot reach the sign bit of
            // an int.
            const uint32_t check = word[0] | word[1] << 8 | word[2] << 16 | static_cast<uint32_t>(word[3]) << 24;
            // Catches an object that reads more or less than it wrote. If a part of 12 bytes
            // starts at offset 40 and the object reads only 8, after is 48, while the proper check
            // word, 52, lies four bytes further on.
            if (check != static_cast<uint32_t>(after))
            {
                LOG_ERROR(prefix, "'%s': the part of state object %d in pass %d ends at %d, its check word says %u",
                          path, i, pass, after, check);
                return StateCheckFailed;
            }
        }
    }
    return StateDone;
}

// Everything that can be refused is tested before an object is touched: the file, its header and
// the level. Only then is the present state kept and the new one read.
int TStateManager::Load(const char* path)
{
    _Progress(PhaseLoad, 0);
    DArray<uint8_t, 0> bytes;
    if (__ReadFileOverlapped(path, &bytes) != ReadDone)
    {
        LOG_ERROR(StateLoadPrefix, "'%s': unable to read the file", path);
        return StateNoFile;
    }
    TMemoryStream stream;
    stream.Open(bytes.Data(), bytes.Count());

    TStateFileHeader header;
    const int headerResult = __ReadStateHeader(&stream, &header);
    if (headerResult == StateHeaderBadMagic)
    {
        LOG_ERROR(StateLoadPrefix, "'%s': not a game-state file", path);
        return StateNoFile;
    }
    if (headerResult == StateHeaderBadVersion)
    {
        LOG_ERROR(StateLoadPrefix, "'%s': version %u, expected %u", path, header.version, StateFileVersion);
        return StateBadVersion;
    }

    // A state saved without a level belongs to whatever level is open.
    if (header.repository[0] && strcasecmp(header.repository, _GetRepositoryName()) != 0)
        _RequestRepository(header.repository);
    // This also catches a request that was already waiting, even if the state names the open level
    // or none. Reading now would fill objects of a level about to be replaced, so the path is
    // remembered and nothing is read.
    if (_IsRepositoryPending())
    {
        waitingStateFile.Set(nullptr);
        waitingStateFile.Append(path, 1);
        return StateDone;
    }
    waitingStateFile.Set(nullptr);

    TMemoryStream& previous = previousState;
    // Emptied and rewound, because check words hold stream offsets. These parts have no header
    // before them, so they count from 0: a first part of 12 bytes is followed by the word 12.
    previous.SetSize(0);
    previous.Seek(0, StreamOriginStart);
    // A failure here does not stop the load. It only matters if the load fails as well.
    const int saved = _WriteParts(&previous, StateLoadPrefix, "previous state", 0);

    const int result = _ReadParts(&stream, StateLoadPrefix, path, 1);
    if (result != StateDone)
    {
        // An incomplete copy is not read back; the objects then stay as the failed load left them.
        if (saved != StateDone)
        {
            LOG_ERROR(StateLoadPrefix, "'%s': the previous state could not be kept and is lost", path);
        }
        else
        {
            // Writing left the position at the end, and the offsets only match when reading starts
            // at 0 again.
            previous.Seek(0, StreamOriginStart);
            if (_ReadParts(&previous, StateLoadPrefix, "previous state", 0) != StateDone)
                LOG_ERROR(StateLoadPrefix, "'%s': unable to restore the previous state", path);
        }
    }
    // The caller gets the failure of the load even when the previous state was restored.
    return result;
}

// Searches the save folder once, remembers the name with the latest write time and hands its path
// to Load.
int TStateManager::LoadLatest()
{
    char pattern[PathSize];
    if (snprintf(pattern, sizeof(pattern), "%s/%s", saveFolder.c_str(), "*.save") >= PathSize)
        return StateNoFile;

    TFindFile search;
    char newest[sizeof(TFindData::name)] = {};
    int64_t newestTime = 0;
    for (int found = search.First(pattern); found == 0; found = search.Next())
    {
        const TFindData& match = search.Match();
        if (match.attributes & FileAttributeFolder)
            continue;
        // The first file is taken whatever its time, since newestTime has no meaning before that.
        // Of two files with equal times the one found first stays.
        if (!newest[0] || match.writeTime > newestTime)
        {
            // The name is copied because the search moves on to other files before it is used.
            snprintf(newest, sizeof(newest), "%s", match.name);
            newestTime = match.writeTime;
        }
    }
    if (!newest[0])
        return StateNoFile;

    // The file that was found, as it is spelled on the disk.
    char path[PathSize];
    // The pattern fitted, but a real file name can be longer than "*.save", so the length is
    // tested again.
    if (snprintf(path, sizeof(path), "%s/%s", saveFolder.c_str(), newest) >= PathSize)
    {
        LOG_ERROR("TStateManager::LoadLatest(): error: ", "'%s/%s': the path is too long", saveFolder.c_str(), newest);
        return StateNoFile;
    }
    return Load(path);
}
