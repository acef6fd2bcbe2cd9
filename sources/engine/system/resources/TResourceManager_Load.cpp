// Loading a repository: read it whole, open what it depends on, load its
// cluster image in place.
#include "engine/system/resources/TResourceManager.h"

#include "core/cluster/TCluster.h"
#include "core/stream/CompressedFile.h"
#include "core/stream/TFileStream.h"
#include "core/stream/TMemoryMappedStream.h"
#include "core/system/Abort.h"
#include "core/system/FileAttributes.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "core/system/TrackedMemory.h"
#include "engine/system/resources/TResourceManager_Private.h"

#include <cstring>

namespace {

// Steps of the progress marker.
enum : int
{
    // A dependency's nested load writes the same marker, so the steps can start over in the middle
    // of an outer load. StepUnload is skipped by additive loads.
    StepStart = 1,
    StepUnload = 2,
    StepRead = 3,
    StepDependency = 4,
    StepCluster = 5,
    StepDone = 6,
};

} // namespace

// Returns true when the caller must give up. The length is counted without the terminator, and a
// name of exactly MaxNameLength characters still passes.
bool __RefuseLongName(const char* prefix, const char* name)
{
    const size_t length = strlen(name);
    if (length <= static_cast<size_t>(TResourceManager::MaxNameLength))
        return false;
    // Only the first 40 characters are printed, since the refused name may be of any length.
    TSystemLog::Report(g_SystemLog, "", TSystemLog::LevelError, prefix,
                       "'%.40s...': name of %zu characters (at most %d)", name, length,
                       TResourceManager::MaxNameLength);
    return true;
}

// Returns 0 when loaded and 1 when refused; unreadable or missing files abort instead.
// Dependencies are opened before the repository's own record is inserted and its cluster image
// loaded. A load without LoadAdditive has dropped the old cluster before it reads the new file, so
// a later refusal does not bring the old state back.
int TResourceManager::LoadRepository(const char* requested, int loadFlags)
{
    __SetResourceProgress(StepStart);
    __CheckResourceUnlocked("TResourceManager::LoadRepository");
    if (!requested)
        requested = "";
    // Checked before anything changes: an overlong name leaves the current repositories and
    // cluster as they were.
    if (__RefuseLongName(LoadErrorPrefix, requested))
        return 1;
    // The caller's text may be the pending name, which a listener may change.
    const SString<NameCapacity> local(requested);
    const char* name = local.c_str();

    progressFraction.store(0.0f);
    // A nested load adds to the totals of the load that started it; resetting them here would wipe
    // the outer load's progress.
    if (loadFlags & LoadNested)
    {
        progressLoaded.fetch_add(1);
    }
    else
    {
        progressLoaded.store(0);
        progressExpected.store(2);
    }

    if (!(loadFlags & LoadAdditive))
    {
        for (int i = 0; i < listeners.Count(); ++i)
            listeners[i]->OnRepositoryLoad(name);
        __SetResourceProgress(StepUnload);
        // The order matters. Queued jobs hold raw pointers into repository buffers, so CancelJobs
        // must drop them and wait for a running copy before those buffers are closed. The cluster
        // goes before the repositories because its image lies inside a record's buffer.
        loader.CancelJobs();
        g_Cluster->__Unload();
        _CloseDetached();
        _CloseRepositories(false);
    }

    LOG_PRINT(LoadPrefix, "'%s'", name);
    DArray<uint8_t, 0>* bytes = TrackedNew<DArray<uint8_t, 0>>();
    TRepositoryHeader header;
    // The buffer still belongs to this function, so each refusal up to AdoptBuffer must delete it.
    if (_ReadRepository(name, bytes, &header) != 0)
    {
        TrackedDelete(bytes);
        return 1;
    }

    // A nested load of a repository whose load is running would never end.
    if (_IsLoading(header.id) || loading.Count() >= loading.Capacity)
    {
        LOG_ERROR(LoadErrorPrefix, "'%s': repository 0x%04x is loading already", name, header.id);
        TrackedDelete(bytes);
        return 1;
    }
    // The id is listed only while its dependencies open, which is when a nested load could come
    // back to it. It is taken off before the result is tested, so a refusal leaves the list
    // balanced.
    loading.SetCount(loading.Count() + 1);
    loading[loading.Count() - 1] = header.id;
    const int refused = _OpenDependencies(name, header);
    loading.SetCount(loading.Count() - 1);
    if (refused)
    {
        TrackedDelete(bytes);
        return 1;
    }

    // Resident repositories stay open from load to load: a file can ask for
    // more than there is room for.
    if (repositories.Find(header.id) < 0 && repositories.Count() >= MaxRepositories)
    {
        LOG_ERROR(LoadErrorPrefix, "'%s': %d repositories are open already", name, MaxRepositories);
        TrackedDelete(bytes);
        return 1;
    }
    TRepository* record = TrackedNew<TRepository>(header.id, header.flags);
    // The record takes the buffer over here; later paths close or detach the record and never
    // delete the bytes themselves.
    record->AdoptBuffer(bytes);
    // An id that is already open keeps its record; this one lives on beside
    // it while its cluster image may be in use.
    const bool inserted = repositories.Insert({header.id, record}) == 0;
    if (!inserted)
        _Detach(record);

    // An offset of 0 means that the file has no cluster image, and opening it is then the whole
    // load.
    if (header.clusterOffset != 0 && _LoadCluster(name, record, header.clusterOffset, loadFlags) != 0)
    {
        if (inserted)
        {
            // A refused image must not leave its id open, so the pair is cut out of the sorted set
            // before the record is closed. With 5 pairs and index 2, the 2 pairs from 3 on move
            // down to 2 and the count becomes 4. A detached record is not closed here.
            const int index = repositories.Find(header.id);
            repositories.MovePairs(index + 1, index, repositories.Count() - index - 1);
            repositories._SetCount(repositories.Count() - 1);
            _CloseRecord(record);
        }
        return 1;
    }
    // The record is named only once its load has succeeded; during the cluster load the name is in
    // __LoadingRepositoryName.
    record->name = TName(name, 1);
    __SetResourceProgress(StepDone);
    return 0;
}

// Fills the buffer and the header, and checks the two header values that later code uses as a loop
// bound and as an offset. Returns 1 for contents it refuses, leaving the buffer to the caller.
int TResourceManager::_ReadRepository(const char* name, DArray<uint8_t, 0>* bytes, TRepositoryHeader* header)
{
    const int64_t start = TTimer::MonotonicNanoseconds();
    __SetResourceProgress(StepRead);
    // The reader's own progress is a plain float; the loading screen sees
    // the file's fraction once it is read.
    float fraction = 0.0f;
    // A file that is there but cannot be read whole is told apart from an
    // absent one: a damaged download is not a missing one.
    const int read = __ReadFileOverlapped(name, bytes, &fraction);
    if (read == ReadInconsistent)
        ABORT("TResourceManager::LoadRepository", "damaged resource '%s' (truncated / bad data)", name);
    if (read != ReadDone && __GetFileAttributes(name) >= 0)
        ABORT("TResourceManager::LoadRepository", "damaged resource '%s' (unreadable)", name);
    if (read != ReadDone)
        ABORT("TResourceManager::LoadRepository", "missing resource '%s'", name);
    progressFraction.store(fraction);

    const double seconds = static_cast<double>(TTimer::MonotonicNanoseconds() - start) * 1e-9;
    // 52428800 bytes read in half a second are logged as 50.000MB in 0.50s (100.00MB/s). A
    // measured time of zero prints a rate of 0 instead of dividing by it.
    const double megabytes = static_cast<double>(bytes->Count()) / (1024.0 * 1024.0);
    LOG_PRINT(LoadPrefix, "%.3fMB data loaded in %.2fs (%.2fMB/s)", megabytes, seconds,
              seconds > 0.0 ? megabytes / seconds : 0.0);

    const int size = bytes->Count();
    // Must come before the header is read, which needs TRepositoryHeader::Size bytes in the
    // buffer.
    if (size < TRepositoryHeader::Size)
    {
        LOG_ERROR(LoadErrorPrefix, "'%s': %d bytes hold no repository header (%d bytes)", name, size,
                  TRepositoryHeader::Size);
        return 1;
    }
    header->Read(bytes->Data());
    TRepositoryHeader::isValid(name, header);
    // _OpenDependencies indexes the dependency array up to this count, so the limit keeps it
    // inside the array.
    if (header->dependencyCount < 0 || header->dependencyCount > TRepositoryHeader::MaxDependencies)
    {
        LOG_ERROR(LoadErrorPrefix, "'%s': %d dependencies (at most %d)", name, header->dependencyCount,
                  TRepositoryHeader::MaxDependencies);
        return 1;
    }
    // The image may not overlap the repository header and must leave room for at least a cluster
    // header. An offset of exactly size - TCluster::HeaderSize still passes.
    if (header->clusterOffset != 0 &&
        (header->clusterOffset < TRepositoryHeader::Size || header->clusterOffset > size - TCluster::HeaderSize))
    {
        LOG_ERROR(LoadErrorPrefix, "'%s': cluster image at offset %d lies outside the file (%d bytes)", name,
                  header->clusterOffset, size);
        return 1;
    }
    return 0;
}

// Opens the listed ids in order, each one completely before the next. Stops with 1 at the first
// refusal; dependencies opened before it stay open.
int TResourceManager::_OpenDependencies(const char* name, const TRepositoryHeader& header)
{
    for (int i = 0; i < header.dependencyCount; ++i)
    {
        const int32_t id = header.dependencies[i];
        // Comes before the self and cycle checks, so an id that is already open is never reported
        // as a cycle, and an id listed twice is opened once.
        if (FindRepository(id))
            continue;
        if (id == header.id)
        {
            LOG_ERROR(LoadErrorPrefix, "'%s': repository 0x%04x depends on itself", name, id);
            return 1;
        }
        // If A needs B and B needs A, the nested load of B finds A still on the loading list. The
        // refusal then passes back up through both loads.
        if (_IsLoading(id))
        {
            LOG_ERROR(LoadErrorPrefix, "'%s': dependency cycle through repository 0x%04x", name, id);
            return 1;
        }
        progressExpected.fetch_add(1);
        const char* associated = FindAssociation(id);
        if (!associated)
            ABORT("TResourceManager::LoadRepository", "0x%04x: unassociated repository id", id);
        // The association set may change during a nested load.
        const SString<NameCapacity> fileName(associated);
        __SetResourceProgress(StepDependency);

        // Only the header is read at first, to choose between mapping the file and loading it
        // whole.
        TFileStream file;
        if (file.Open(TName(fileName.c_str(), 1), FileStreamModeRead) != FileStreamOpened)
            ABORT("TResourceManager::LoadRepository", "'%s': unable to open repository '%s' dependency repository",
                  fileName.c_str(), name);
        // Zeroed so that a short file still gives the header defined bytes to parse. The test of
        // got then sends it to LoadRepository, which refuses it with a log line.
        uint8_t raw[TRepositoryHeader::Size] = {};
        const int got = file.Read(raw, sizeof(raw));
        const int fileSize = file.GetSize();
        file.Close();

        TRepositoryHeader dependency;
        dependency.Read(raw);
        // A mapped dependency is only made readable: its own dependencies and cluster image are
        // not looked at. The other kind goes through a full nested load, which handles both.
        const bool mapped = got == TRepositoryHeader::Size && TRepositoryHeader::isValid(nullptr, &dependency) &&
                            (dependency.flags & TRepositoryHeader::FlagMapped);
        const int refused = mapped ? _MapDependency(id, fileName.c_str(), dependency, fileSize)
                                   : LoadRepository(fileName.c_str(), LoadDependency);
        if (refused)
        {
            LOG_ERROR(LoadErrorPrefix, "'%s': dependency repository '%s' refused", name, fileName.c_str());
            return 1;
        }
    }
    return 0;
}

int TResourceManager::_MapDependency(int32_t id, const char* fileName, const TRepositoryHeader& header,
                                     int32_t fileSize)
{
    // An id that is already open needs no new slot, so it passes even when the set is full.
    if (repositories.Find(id) < 0 && repositories.Count() >= MaxRepositories)
    {
        LOG_ERROR(LoadErrorPrefix, "'%s': %d repositories are open already", fileName, MaxRepositories);
        return 1;
    }
    TMemoryMappedStream* stream = TrackedNew<TMemoryMappedStream>();
    if (stream->Open(TName(fileName, 1), MappedStreamRead) != MappedStreamOpened)
    {
        LOG_ERROR(LoadErrorPrefix, "'%s': unable to map the repository", fileName);
        TrackedDelete(stream);
        return 1;
    }
    // The view is whole pages; the repository is as long as the file.
    const int32_t size = fileSize < stream->GetSize() ? fileSize : stream->GetSize();
    // Filed under the id that was asked for, not the one in the file's header.
    TRepository* record = TrackedNew<TRepository>(id, header.flags);
    // A 5000-byte file viewed through 8192 bytes of pages gets a size of 5000. From here the
    // record owns the stream.
    record->AdoptMapping(stream, size);
    // When the id is open already, the new record can be closed at once, since no cluster image in
    // it is in use. The dependency is met either way, so the result is still 0.
    if (repositories.Insert({id, record}) != 0)
        _CloseRecord(record);
    return 0;
}

int TResourceManager::_LoadCluster(const char* name, TRepository* record, int64_t clusterOffset, int loadFlags)
{
    pendingRecord = record;
    __LoadingRepositoryName = name;
    __SetResourceProgress(StepCluster);
    // The cluster is loaded inside the record's own buffer, so the record must stay open for as
    // long as the cluster is in use.
    uint8_t* image = record->Data() + clusterOffset;
    // Runs to the end of the file. It cannot wrap below zero, because _ReadRepository left at
    // least a cluster header after the offset.
    const size_t size = static_cast<size_t>(record->GetSize() - clusterOffset);
    if (g_Cluster->Load(image, size, loadFlags) != 0)
    {
        // The caller may close this record after a refusal, so no pointer to it may stay behind.
        pendingRecord = nullptr;
        LOG_ERROR(LoadErrorPrefix, "'%s': cluster image refused", name);
        return 1;
    }
    return 0;
}
