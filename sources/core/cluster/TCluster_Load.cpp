// Loading cluster images: checking, handing out arrays, relocation, memory
// blocks, user ids.
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterImage.h"
#include "core/stream/TStream.h"
#include "core/system/Abort.h"
#include "core/system/TCpuTimer.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/DArray.h"

#include <cstring>

using namespace ClusterImage;

int TCluster::LoadFromStream(TStream* stream)
{
    uint8_t header[HeaderSize];
    const int start = stream->GetPosition();
    const int got = stream->Read(header, HeaderSize);
    stream->Seek(start, StreamOriginStart);
    int32_t arrayCount = 0;
    int32_t dataSize = 0;
    memcpy(&dataSize, header + 8, sizeof(dataSize));
    memcpy(&arrayCount, header + 12, sizeof(arrayCount));
    const int64_t available = static_cast<int64_t>(stream->GetSize()) - start;
    const int64_t size = HeaderSize + static_cast<int64_t>(arrayCount) * TableEntrySize + dataSize;
    if (got != HeaderSize || arrayCount < 0 || dataSize < 0 || size > available)
    {
        LOG_ERROR("TCluster::LoadFromStream(): error: ", "the stream holds no whole cluster image");
        return 1;
    }

    // The image is copied out of, so its buffer only ever grows and is kept
    // for the next load: a state's image is megabytes, read on every load.
    DArray<uint8_t, 0>& buffer = streamImage;
    if (buffer.Capacity() < size)
    {
        buffer.Clear();
        buffer._Resize(static_cast<int>(size));
    }
    buffer.SetCount(static_cast<int>(size));
    if (stream->Read(buffer.Data(), static_cast<int>(size)) != size)
    {
        LOG_ERROR("TCluster::LoadFromStream(): error: ", "unable to read the cluster image");
        return 1;
    }
    return Load(buffer.Data(), static_cast<size_t>(size), LoadCopy | LoadSilent | LoadAdditive);
}

int TCluster::Load(void* image, size_t size, int flags)
{
    LOG_PRINT("TCluster::Load(): ", "load");
    TClusterImage parsed;
    if (parsed.Parse(*this, static_cast<uint8_t*>(image), size, flags) != 0)
        return 1;

    if (loaded && !(flags & LoadAdditive))
        __Unload();
    loaded = 1;

    TCpuTimer timer;
    timer.Start();

    // Where each array's elements end up: the existing arrays, or the image.
    DArray<uint8_t*, 0> targets;
    targets._Resize(parsed.arrays.Count());
    for (int i = 0; i < parsed.arrays.Count(); ++i)
    {
        const TClusterImage::TArray& array = parsed.arrays[i];
        if (flags & LoadCopy)
        {
            uint8_t* base = types[array.typeId].base;
            if (array.byteSize > 0)
                _CopyKeepingRunTimeFields(base, array.data, array.count, *array.description);
            targets.Add(base);
        }
        else
        {
            // A manager adopts objects of its classes: their virtual tables
            // (the leading words and those of embedded objects) are this
            // program's before it sees them.
            const TClassDescription& description = *array.description;
            const int32_t objectSize = description.GetObjectSize();
            for (int32_t element = 0; element < array.count; ++element)
            {
                uint8_t* object = array.data + static_cast<int64_t>(element) * objectSize;
                if (description.GetPrototype() && description.GetFlag() > 0)
                    memcpy(object, description.GetPrototype(), description.GetFlag() * sizeof(void*));
                for (int f = 0; f < description.GetFieldCount(); ++f)
                {
                    const TFieldDescription& field = description.GetField(f);
                    for (int w = 0; field.kind == TFieldDescription::VirtualTable && w < field.count; ++w)
                        memcpy(object + field.offset + w * sizeof(uintptr_t),
                               types[field.typeId].description->GetPrototype(), sizeof(uintptr_t));
                }
            }
            if (array.manager->SetArray(array.typeId, array.data, array.count) != 0)
                ABORT("TCluster::Load", "unable to set manager");
            targets.Add(array.data);
        }
    }
    if (!(flags & LoadCopy))
        _RefreshTypes();

    int nulled = 0;
    for (int i = 0; i < parsed.arrays.Count(); ++i)
    {
        const TClusterImage::TArray& array = parsed.arrays[i];
        const int32_t objectSize = array.description->GetObjectSize();
        for (int32_t element = 0; element < array.count; ++element)
        {
            uint8_t* object = targets[i] + static_cast<int64_t>(element) * objectSize;
            nulled += _Relocate(object, *array.description, (flags & LoadCopy) != 0);
            if (!(flags & LoadCopy))
                _ResetRunTimeFields(object, *array.description);
        }
    }
    if (nulled > 0)
        LOG_ERROR("TCluster::Load(): error: ", "%d pointers lead outside the arrays their managers took; now null",
                  nulled);

    for (int i = 0; i < parsed.records.Count(); ++i)
    {
        const TClusterImage::TRecord& record = parsed.records[i];
        const uint8_t* cursor = record.blocks;
        for (int block = 0; block < record.blockCount; ++block)
        {
            int32_t blockSize;
            memcpy(&blockSize, cursor, sizeof(blockSize));
            if (record.manager->SetBlock(block, cursor + sizeof(blockSize), blockSize) != 0)
                LOG_ERROR("TCluster::Load(): error: ", "memory manager %d refused block %d", record.key, block);
            cursor += sizeof(blockSize) + blockSize;
        }
    }

    timer.Stop();

    if (parsed.userIdCount > 0)
    {
        userIds._SetCount(parsed.userIdCount);
        for (int i = 0; i < parsed.userIdCount; ++i)
        {
            uint32_t pair[2];
            memcpy(pair, parsed.userIds + i * sizeof(pair), sizeof(pair));
            userIds[i] = TUserId{TName(pair[0]), TClusterHandle(pair[1])};
        }
    }

    LOG_PRINT("TCluster::Load(): ", "cluster data %.3fkb, update time %.3fms", parsed.dataSize / 1024.0,
              static_cast<double>(timer.GetTime()));

    if (!(flags & LoadSilent))
        __NotifyLoad();
    return 0;
}

// Whether the pointer word at that offset lies in one of the class's
// run-time fields.
static bool InRunTimeField(const TClassDescription& description, int64_t offset)
{
    const TImageRules* rules = description.GetRules();
    if (!rules)
        return false;
    for (const TRunTimeField& field : rules->runTime)
        if (offset >= field.offset && offset < field.offset + field.size)
            return true;
    return false;
}

// Restores one element's virtual-table words from its class's prototype and
// turns its encoded words back into pointers. Returns how many words had to
// be nulled because they lead outside the array a manager actually took. A
// copying load kept the living objects' run-time fields: their words are
// pointers already and stay as they are.
int TCluster::_Relocate(uint8_t* element, const TClassDescription& description, bool keptRunTime)
{
    if (description.GetPrototype() && description.GetFlag() > 0)
        memcpy(element, description.GetPrototype(), description.GetFlag() * sizeof(void*));

    int nulled = 0;
    for (int f = 0; f < description.GetFieldCount(); ++f)
    {
        const TFieldDescription& field = description.GetField(f);
        for (int w = 0; w < field.count; ++w)
        {
            const int64_t at = field.offset + w * static_cast<int64_t>(sizeof(uintptr_t));
            if (keptRunTime && field.kind != TFieldDescription::VirtualTable && InRunTimeField(description, at))
                continue;
            uint8_t* slot = element + at;
            int64_t word;
            memcpy(&word, slot, sizeof(word));
            uintptr_t pointer = 0;
            if (field.kind == TFieldDescription::VirtualTable)
                memcpy(&pointer, types[field.typeId].description->GetPrototype(), sizeof(pointer));
            else if (word != NullWord)
            {
                int64_t typeId = field.typeId;
                int64_t offset = word;
                if (typeId == 0)
                {
                    typeId = word >> UntypedShift;
                    offset = word & UntypedOffsetMask;
                }
                // The words were checked before the load; a manager that
                // changed them while adopting its array gets null.
                const bool known = typeId > 0 && typeId < MaxTypes && types[typeId].description;
                if (known && offset >= 0 && offset < types[typeId].byteSize)
                    pointer = reinterpret_cast<uintptr_t>(types[typeId].base) + static_cast<uintptr_t>(offset);
                else
                    ++nulled;
            }
            memcpy(slot, &pointer, sizeof(pointer));
        }
    }
    return nulled;
}

// Copies an image's elements over living objects; what only means something
// while the program runs stays as the objects had it.
void TCluster::_CopyKeepingRunTimeFields(uint8_t* target, const uint8_t* source, int32_t count,
                                         const TClassDescription& description)
{
    const TImageRules* rules = description.GetRules();
    const int64_t objectSize = description.GetObjectSize();
    if (!rules || rules->runTime.empty())
    {
        memcpy(target, source, count * objectSize);
        return;
    }
    for (int32_t element = 0; element < count; ++element)
    {
        uint8_t* object = target + element * objectSize;
        const uint8_t* from = source + element * objectSize;
        for (int64_t at = 0; at < objectSize;)
        {
            // The next run-time field at or after this byte.
            int64_t next = objectSize;
            int64_t skip = 0;
            for (const TRunTimeField& field : rules->runTime)
            {
                if (field.offset + field.size > at && field.offset < next)
                {
                    next = field.offset > at ? field.offset : at;
                    skip = field.offset + field.size - next;
                }
            }
            memcpy(object + at, from + at, next - at);
            at = next + skip;
        }
    }
}

// Fields that only mean something while the program runs take the
// prototype's values, never the image's (a load that hands the image to the
// managers).
void TCluster::_ResetRunTimeFields(uint8_t* element, const TClassDescription& description)
{
    const TImageRules* rules = description.GetRules();
    if (!rules)
        return;
    const uint8_t* prototype = static_cast<const uint8_t*>(description.GetPrototype());
    for (const TRunTimeField& field : rules->runTime)
    {
        if (prototype)
            memcpy(element + field.offset, prototype + field.offset, field.size);
        else
            memset(element + field.offset, 0, field.size);
    }
}
