// Saving: the header and the five passes into a temporary file, packed and
// then moved over the previous save.
#include "engine/system/TStateManager.h"

#include "core/cluster/TCluster.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TFileStream.h"
#include "core/system/TSystemLog.h"
#include "engine/system/TStateFile.h"

#include <cstdio>

namespace {

constexpr const char* SavePrefix = "TStateManager::Save(): error: ";

} // namespace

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
            if (after != before && stream->WriteDword(static_cast<uint32_t>(after)) != 4)
            {
                LOG_ERROR(prefix, "'%s': unable to write a check word", path);
                return StateNoFile;
            }
        }
    }
    return StateDone;
}

int TStateManager::Save(const char* name)
{
    _Progress(PhaseSave, 0);
    SString<PathSize> path(saveFolder.c_str());
    path.Append("/");
    path.Append(name);
    path.Append(".save");
    SString<PathSize> temporary(path.c_str());
    temporary.Append(".comp");
    SString<PathSize> packed(path.c_str());
    packed.Append(".new");

    TFileStream stream;
    if (stream.Open(TName(temporary.c_str(), 1), FileStreamWrite | FileStreamCreateFolders) != FileStreamOpened)
    {
        LOG_ERROR(SavePrefix, "'%s': unable to create the file", path.c_str());
        return StateNoFile;
    }

    int result = StateDone;
    if (__WriteStateHeader(&stream, _GetRepositoryName()) != 0)
    {
        LOG_ERROR(SavePrefix, "'%s': unable to write the header", path.c_str());
        result = StateNoFile;
    }
    // Cached cluster objects are looked up again after the save.
    if (g_Cluster)
        g_Cluster->__ClearPointers();
    if (result == StateDone)
        result = _WriteParts(&stream, SavePrefix, path.c_str(), 1);
    stream.Close();

    // Only a whole save replaces the previous one.
    if (result == StateDone)
    {
        if (__CompressFile(temporary.c_str(), packed.c_str()) != CompressDone)
        {
            LOG_ERROR(SavePrefix, "'%s': unable to compress the state", path.c_str());
            result = StateNoFile;
        }
        else if (std::rename(packed.c_str(), path.c_str()) != 0)
        {
            LOG_ERROR(SavePrefix, "'%s': unable to replace the previous save", path.c_str());
            result = StateNoFile;
        }
    }
    std::remove(temporary.c_str());
    if (result != StateDone)
        std::remove(packed.c_str());
    return result;
}
