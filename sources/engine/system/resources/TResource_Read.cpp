// Reads of a resource's bytes from its repository.
#include "engine/system/resources/TResource.h"

#include "core/system/TSystemLog.h"
#include "engine/system/resources/TRepository.h"
#include "engine/system/resources/TResourceManager.h"

// Looks the repository up by its id on first use and keeps the pointer for later reads. A failed
// lookup leaves the pointer null, so the next read tries again, and logs again if it still fails.
TRepository* TResource::_FindRepository(const char* prefix)
{
    if (!repository)
        repository = g_ResourceManager->FindRepository(repositoryId);
    if (!repository)
        LOG_ERROR(prefix, "'%s': repository 0x%04x is not open", name.asChar(), repositoryId);
    return repository;
}

int TResource::ReadAsync(void* destination, int32_t relative, int32_t count, int32_t user, int readFlags)
{
    TRepository* source = _FindRepository("TResource::ReadAsync(): error: ");
    if (!source)
        return 1;
    if (count == 0)
        count = static_cast<int32_t>(size);
    // The position is relative to the start of the resource, and the sum with its offset is formed
    // in 64 bits.
    return g_ResourceManager->QueueRead(source, readFlags, count, this, user, destination,
                                        static_cast<int64_t>(offset) + relative);
}

const uint8_t* TResource::ReadData(int32_t relative, int32_t count)
{
    TRepository* source = _FindRepository("TResource::ReadData(): error: ");
    if (!source)
        return nullptr;
    // A count of 0 asks for the rest of the resource: with size 100 and relative 30, 70 bytes are
    // read from offset + 30.
    const int64_t length = count == 0 ? static_cast<int64_t>(size) - relative : count;
    return source->Read(static_cast<int64_t>(offset) + relative, length);
}
