// Copies of resource bytes, at once or through the loader.
#include "engine/system/resources/TResourceManager.h"

#include "core/system/TSystemLog.h"

#include <cinttypes>
#include <cstring>

// With ReadQueued the copy is left to the loader thread and destination must stay valid until the
// resource is told. Otherwise the bytes are copied before this returns. Returns 1, with a log
// line, when the read is refused.
int TResourceManager::QueueRead(TRepository* repository, int readFlags, int32_t size, TResource* resource,
                                int32_t user, void* destination, int64_t offset)
{
    const char* const prefix = "TResourceManager::QueueRead(): error: ";
    if (!repository)
    {
        LOG_ERROR(prefix, "no repository");
        return 1;
    }
    if (size < 0 || !repository->Contains(offset, size))
    {
        LOG_ERROR(prefix, "'%s': %d bytes at %" PRId64 " lie outside the repository (%" PRId64 " bytes)",
                  resource ? resource->name.asChar() : "", size, offset, repository->GetSize());
        return 1;
    }
    if (readFlags & TResource::ReadQueued)
    {
        // The loader copies from a plain pointer, so a repository without one can only be read at
        // once.
        if (!repository->Data())
        {
            LOG_ERROR(prefix, "repository 0x%04x has no bytes in memory to copy from", repository->id);
            return 1;
        }
        TResourceThreadLoadData job;
        job.resource = resource;
        job.user = user;
        job.destination = destination;
        job.offset = static_cast<int32_t>(offset);
        job.size = size;
        job.flags = readFlags;
        job.source = repository->Data() + offset;
        // The resource's offset counts twice: the job's offset holds it already.
        job.key = static_cast<int64_t>(resource ? resource->offset : 0) + offset;
        loader.Queue(job);
        return 0;
    }

    // The pages stay locked until the resource's handler has returned.
    if (readFlags & TResource::ReadLockPages)
        repository->LockRange(offset, size);
    const uint8_t* source = repository->Read(offset, size);
    // A size of 0 copies nothing, yet the resource is still notified.
    if (source && size > 0)
        memcpy(destination, source, static_cast<size_t>(size));
    // Runs on the calling thread, inside this call; queued reads are reported later by
    // CompleteJobs.
    if (!(readFlags & TResource::ReadNoNotify) && resource)
        resource->OnResourceData(user, 0);
    if (readFlags & TResource::ReadLockPages)
        repository->UnlockRange(offset, size);
    return 0;
}
