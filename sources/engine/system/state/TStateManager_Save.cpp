// Saving: the header and the five passes into memory, packed and then
// written whole over the previous save.
#include "engine/system/state/TStateManager.h"

#include "core/cluster/TCluster.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TMemoryStream.h"
#include "core/stream/WholeFile.h"
#include "core/system/TSystemLog.h"
#include "engine/system/state/TStateFile.h"

#include <cstdio>

namespace {

constexpr const char* SavePrefix = "TStateManager::Save(): error: ";

} // namespace

// Writes the parts for a save file, and also the copy of the present state that Load keeps, then
// without progress markers. After a failure the stream ends in the middle of the parts, so the
// caller must not use it as a state.
int TStateManager::_WriteParts(TStream* stream, const char* prefix, const char* path, int marked)
{
    for (int pass = 0; pass < PassCount; ++pass)
    {
        for (int i = 0; i < methods.Count(); ++i)
        {
            if (marked)
                _Progress(PhaseSave, 1000 * (pass + 1) + i);
            const int before = stream->GetPosition();
            if (methods[i]->OnSaveState(pass, stream) != 0)
            {
                LOG_ERROR(prefix, "'%s': state object %d failed in pass %d", path, i, pass);
                return StateObjectFailed;
            }
            // A part that is not empty ends with its own offset.
            const int after = stream->GetPosition();
            // The offset is taken before the word itself is written. A first part of 12 bytes
            // after the 40-byte header ends at 52, so 52 is written and the next part starts at
            // 56. Empty parts get no word, and _ReadParts relies on that.
            if (after != before && stream->WriteDword(static_cast<uint32_t>(after)) != 4)
            {
                LOG_ERROR(prefix, "'%s': unable to write a check word", path);
                return StateNoFile;
            }
        }
    }
    return StateDone;
}

// Builds the state in one memory stream, packs it into a second and touches the disk only in the
// last step, so each earlier return leaves the old save as it was.
int TStateManager::Save(const char* name)
{
    _Progress(PhaseSave, 0);
    SString<PathSize> path(saveFolder.c_str());
    path.Append("/");
    path.Append(name);
    path.Append(".save");

    TMemoryStream state;
    int result = StateDone;
    // The header has to come first: Load reads it from the start of the data, and the check words
    // count its 40 bytes.
    if (__WriteStateHeader(&state, _GetRepositoryName()) != 0)
    {
        LOG_ERROR(SavePrefix, "'%s': unable to write the header", path.c_str());
        result = StateNoFile;
    }
    // Cached cluster objects are looked up again after the save.
    if (g_Cluster)
        g_Cluster->__ClearPointers();
    // Skipped when the header failed, which keeps that first error as the result.
    if (result == StateDone)
        result = _WriteParts(&state, SavePrefix, path.c_str(), 1);
    if (result != StateDone)
        return result;

    // Only a whole save replaces the previous one.
    TMemoryStream packed;
    // The position stands at the end after writing, and packing has to begin with the header.
    state.Seek(0, SEEK_SET);
    if (__CompressStream(&state, &packed) != CompressDone)
    {
        LOG_ERROR(SavePrefix, "'%s': unable to compress the state", path.c_str());
        return StateNoFile;
    }
    const int error = __WriteWholeFile(path.c_str(), packed.GetBuffer(0), static_cast<size_t>(packed.GetSize()),
                                       WholeFileCreateFolders);
    // Returns the same code as a failed header or a failed packing; the log line carries the
    // reason.
    if (error != 0)
    {
        LOG_ERROR(SavePrefix, "'%s': unable to create the file: %s", path.c_str(), __WholeFileReason(error));
        return StateNoFile;
    }
    return StateDone;
}
