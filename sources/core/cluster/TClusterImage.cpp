/*
 * Checks a cluster image against its own bytes and the registry, and keeps what it finds for a
 * load to use. Parse reads the header, then a single cursor, position, runs through the arrays,
 * the memory records and the user ids, each pass starting where the previous one stopped and
 * staying below end. Pointer words and the classes' own checks come last, when byteSizes holds the
 * size of each type's array as it will be after the load. A refusal logs its reason through _Fail,
 * whose 1 is passed up to Parse's caller.
 */
#include "core/cluster/TClusterImage.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using namespace ClusterImage;

namespace {

const char* const LoadPrefix = "TCluster::Load(): error: ";

} // namespace

// Returns 1 so that a check can log and refuse in one return statement. A reason longer than the
// buffer is cut by vsnprintf, not overrun.
int TClusterImage::_Fail(const char* format, ...)
{
    char reason[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof(reason), format, arguments);
    va_end(arguments);
    LOG_ERROR(LoadPrefix, "image refused: %s", reason);
    return 1;
}

// Copies the bytes because record and user id words may lie at unaligned offsets after blocks of
// odd sizes. It checks no bounds: callers must first make sure that four bytes remain.
int32_t TClusterImage::_ReadInt(int64_t offset) const
{
    int32_t value;
    memcpy(&value, image + offset, sizeof(value));
    return value;
}

int TClusterImage::Parse(TCluster& cluster, uint8_t* bytes, size_t size, int flags)
{
    registry = &cluster;
    image = bytes;
    // This must come before the magic and the header words are read, since those reads rely on a
    // full header being present.
    if (!image || size < static_cast<size_t>(TCluster::HeaderSize))
        return _Fail("%zu bytes hold no header", size);
    if (memcmp(image, Magic, sizeof(Magic)) != 0)
        return _Fail("not a cluster image");
    dataSize = _ReadInt(8);
    const int32_t arrayCount = _ReadInt(12);
    const int32_t recordCount = _ReadInt(16);
    if (dataSize < 0 || arrayCount < 0 || arrayCount > TCluster::MaxTypes || recordCount < 0 ||
        recordCount > TCluster::MaxMemoryManagers)
        return _Fail("invalid header (data size %d, %d arrays, %d memory records)", dataSize, arrayCount,
                     recordCount);
    // The data starts right after the table, which takes 8 bytes per array; dataSize covers all
    // that follows: arrays with their padding, records and user ids.
    position = TCluster::HeaderSize + static_cast<int64_t>(arrayCount) * TableEntrySize;
    end = position + dataSize;
    // As dataSize is not negative here, this also proves that the array table lies within the
    // buffer, so _ParseArrays can read its entries unchecked. Bytes beyond end are tolerated.
    if (end > static_cast<int64_t>(size))
        return _Fail("%" PRId64 " bytes announced, %zu present", end, size);

    // The sizes start as the registry's current ones and _ParseArrays overwrites those of the
    // types in the image. Pointers and user ids may therefore name objects of a type the image
    // does not bring.
    cluster._RefreshTypes();
    for (int typeId = 0; typeId < TCluster::MaxTypes; ++typeId)
        byteSizes[typeId] = cluster.types[typeId].byteSize;

    // The order matters: the passes share position, and user ids are checked against the sizes
    // that _ParseArrays records.
    if (_ParseArrays(cluster, arrayCount, flags) || _ParseRecords(cluster, recordCount) || _ParseUserIds(cluster))
        return 1;
    if (position != end)
        return _Fail("%" PRId64 " bytes follow the user ids", end - position);
    // Pointers can name arrays that come later in the image, so they are checked only after the
    // whole table has been read.
    return _CheckPointers(cluster) || _CheckClasses();
}

int TClusterImage::_ParseArrays(TCluster& cluster, int32_t arrayCount, int flags)
{
    arrays._Resize(arrayCount);
    for (int i = 0; i < arrayCount; ++i)
    {
        const int32_t count = _ReadInt(TCluster::HeaderSize + static_cast<int64_t>(i) * TableEntrySize);
        const uint32_t typeId = static_cast<uint32_t>(_ReadInt(TCluster::HeaderSize + i * TableEntrySize + 4));
        if (typeId == 0 || typeId >= static_cast<uint32_t>(TCluster::MaxTypes))
            return _Fail("array #%d: type 0x%02x is beyond the type table", i, typeId);
        const TCluster::TTypeEntry& type = cluster.types[typeId];
        if (!type.description || !type.manager)
            return _Fail("array #%d: type 0x%02x has no array manager", i, typeId);
        // This mismatch lies between the registry and a class description, not in the image, so it
        // takes ABORT rather than an ordinary refusal.
        if (type.description->GetTypeId() != typeId)
            ABORT("TCluster::Load", "array manager #%d type mismatch (type 0x%02x instead of type 0x%02x)", i,
                  typeId, type.description->GetTypeId());
        // A type has a single slot in byteSizes, and FindArray returns the first match, so a
        // second array of the same type would make pointers to it ambiguous.
        for (int j = 0; j < arrays.Count(); ++j)
        {
            if (arrays[j].typeId == typeId)
                return _Fail("array #%d: type 0x%02x appears twice", i, typeId);
        }

        // Padding is counted from the start of the image and can carry position past end, which is
        // why the test below compares the two before subtracting.
        position = AlignArray(position);
        const int64_t byteSize = static_cast<int64_t>(count) * type.description->GetObjectSize();
        if (count < 0 || position > end || byteSize > end - position || byteSize > INT32_MAX)
            return _Fail("array #%d (type 0x%02x): %d elements do not fit the %" PRId64 " bytes present", i, typeId,
                         count, end - position > 0 ? end - position : 0);
        uint8_t* data = image + position;
        // A copying load needs the existing array to have exactly the image's byte size. A load in
        // place uses the image's memory directly, so the real address must be aligned; an aligned
        // offset is not enough when the buffer itself starts unaligned. Empty arrays are exempt
        // from that.
        if (flags & TCluster::LoadCopy)
        {
            if (type.byteSize != byteSize)
                return _Fail("array #%d (type 0x%02x): %d elements for an existing array of %" PRId64 " bytes", i,
                             typeId, count, type.byteSize);
        }
        else if (byteSize > 0 && reinterpret_cast<uintptr_t>(data) % TCluster::ArrayAlignment != 0)
            return _Fail("array #%d (type 0x%02x) is not aligned for use in place", i, typeId);

        byteSizes[typeId] = byteSize;
        arrays.Add(TArray{typeId, count, data, byteSize, type.description, type.manager});
        position += byteSize;
    }
    return 0;
}

// A record is a key followed by the manager's blocks, each a size word and that many bytes: one
// block of 12 bytes makes a record of 4 + 4 + 12 = 20 bytes.
int TClusterImage::_ParseRecords(TCluster& cluster, int32_t recordCount)
{
    records._Resize(recordCount);
    for (int i = 0; i < recordCount; ++i)
    {
        if (end - position < 4)
            return _Fail("memory record #%d is cut short", i);
        const int32_t key = _ReadInt(position);
        position += 4;
        TClusterManager* manager = cluster.FindMemoryManager(key);
        if (!manager)
            return _Fail("memory record #%d: no memory manager has key %d", i, key);
        for (int j = 0; j < records.Count(); ++j)
        {
            if (records[j].key == key)
                return _Fail("memory record #%d: key %d appears twice", i, key);
        }
        // The image does not store the number of blocks. It comes from the manager, so an image
        // can be read only while the manager reports the same count as when it was saved.
        const int blockCount = manager->GetBlockCount();
        const uint8_t* blocks = image + position;
        for (int block = 0; block < blockCount; ++block)
        {
            if (end - position < 4)
                return _Fail("memory record #%d (key %d): block %d is cut short", i, key, block);
            const int32_t blockSize = _ReadInt(position);
            position += 4;
            if (blockSize < 0 || blockSize > end - position)
                return _Fail("memory record #%d (key %d): block %d of %d bytes does not fit", i, key, block,
                             blockSize);
            position += blockSize;
        }
        records.Add(TRecord{key, manager, blockCount, blocks});
    }
    return 0;
}

// Each entry is 8 bytes, the id and then a handle. Once position has moved past an entry, the
// previous id lies 16 bytes back; the strict comparison refuses duplicates as well as wrong order.
int TClusterImage::_ParseUserIds(TCluster& cluster)
{
    if (end - position < 4)
        return _Fail("the user ids are missing");
    userIdCount = _ReadInt(position);
    position += 4;
    if (userIdCount < 0 || userIdCount > TCluster::MaxUserIds || userIdCount * int64_t(8) > end - position)
        return _Fail("%d user ids do not fit", userIdCount);
    userIds = image + position;
    for (int i = 0; i < userIdCount; ++i)
    {
        const int32_t id = _ReadInt(position);
        const uint32_t handle = static_cast<uint32_t>(_ReadInt(position + 4));
        position += 8;
        // Look-ups are binary searches over the ids as signed numbers.
        if (i > 0 && !(_ReadInt(position - 16) < id))
            return _Fail("user ids are not sorted at #%d", i);
        const uint32_t typeId = handle >> 16;
        // A null handle is allowed and names nothing, but its id has already been held to the sort
        // order.
        if (handle == 0)
            continue;
        const TClassDescription* description =
            typeId < static_cast<uint32_t>(TCluster::MaxTypes) ? cluster.types[typeId].description : nullptr;
        // Handle 0x00030002 is element 2 of type 3; with 48-byte objects it starts at byte 96, so
        // that type's array must be larger than 96 bytes.
        if (!description ||
            static_cast<int64_t>(handle & 0xFFFF) * description->GetObjectSize() >= byteSizes[typeId])
            return _Fail("user id 0x%08x names no object (handle 0x%08x)", static_cast<uint32_t>(id), handle);
    }
    return 0;
}

// Visits the described pointer words and embedded arrays of each element in the image. The words
// are still encoded as byte offsets, so 0 names a first element and only NullWord means null.
int TClusterImage::_CheckPointers(TCluster& cluster)
{
    for (int a = 0; a < arrays.Count(); ++a)
    {
        const TArray& array = arrays[a];
        const TClassDescription& description = *array.description;
        for (int element = 0; element < array.count; ++element)
        {
            const uint8_t* object = array.data + static_cast<int64_t>(element) * description.GetObjectSize();
            for (int f = 0; f < description.GetFieldCount(); ++f)
            {
                const TFieldDescription& field = description.GetField(f);
                for (int w = 0; w < field.count; ++w)
                {
                    int64_t word;
                    memcpy(&word, object + field.offset + w * sizeof(word), sizeof(word));
                    if (_CheckWord(cluster, field, word, array, element))
                        return 1;
                }
            }
            if (const TImageRules* rules = description.GetRules())
            {
                for (const TEmbeddedArray& embedded : rules->arrays)
                {
                    if (_CheckEmbeddedArray(cluster, embedded, object, array, element))
                        return 1;
                }
            }
        }
    }
    return 0;
}

// Reads the embedded array's capacity, count and pointer word in place. Capacity 0 demands a null
// word, and the only other capacity accepted is -1, which marks elements that lie in the image.
int TClusterImage::_CheckEmbeddedArray(TCluster& cluster, const TEmbeddedArray& embedded, const uint8_t* object,
                                       const TArray& array, int element)
{
    const char* className = array.description->GetName();
    int32_t capacity;
    int32_t count;
    int64_t word;
    memcpy(&capacity, object + embedded.offset, sizeof(capacity));
    memcpy(&count, object + embedded.offset + sizeof(capacity), sizeof(count));
    memcpy(&word, object + embedded.offset + TClassDescription::EmbeddedArrayPointer, sizeof(word));
    if (count < 0 || (capacity >= 0 && count > capacity))
        return _Fail("'%s' #%d array '%s': count %d exceeds capacity %d", className, element, embedded.name, count,
                     capacity);
    // An image's arrays own no memory: they refer to the image or are empty.
    if (capacity == 0 ? word != NullWord : capacity != -1)
        return _Fail("'%s' #%d array '%s': capacity %d does not refer to the image", className, element,
                     embedded.name, capacity);
    if (count == 0)
        return 0;
    if (word == NullWord)
        return _Fail("'%s' #%d array '%s': %d elements at a null pointer", className, element, embedded.name, count);
    const TClassDescription* target = cluster.types[embedded.elementTypeId].description;
    if (!target)
        return _Fail("'%s' #%d array '%s': type 0x%02x has no description", className, element, embedded.name,
                     embedded.elementTypeId);
    // The range may end exactly at the end of the target array: 3 elements of 16 bytes from offset
    // 64 end at 112, which fits an array of 112 bytes.
    const int64_t last = word + static_cast<int64_t>(count) * target->GetObjectSize();
    if (last > byteSizes[embedded.elementTypeId])
        return _Fail("'%s' #%d array '%s': %d elements from offset 0x%" PRIx64 " pass the end of type 0x%02x",
                     className, element, embedded.name, count, static_cast<uint64_t>(word), embedded.elementTypeId);
    return 0;
}

// Runs after the generic pointer checks, so a class's check sees words that have already passed
// them and can follow them with FindArray and Target.
int TClusterImage::_CheckClasses()
{
    for (int a = 0; a < arrays.Count(); ++a)
    {
        const TArray& array = arrays[a];
        const TImageRules* rules = array.description->GetRules();
        if (!rules || !rules->check)
            continue;
        for (int element = 0; element < array.count; ++element)
        {
            char reason[256] = {};
            if (rules->check(*this, array.typeId, element, reason, sizeof(reason)) != 0)
                return _Fail("'%s' #%d: %s", array.description->GetName(), element, reason);
        }
    }
    return 0;
}

const TClusterImage::TArray* TClusterImage::FindArray(uint32_t typeId) const
{
    for (int i = 0; i < arrays.Count(); ++i)
    {
        if (arrays[i].typeId == typeId)
            return &arrays[i];
    }
    return nullptr;
}

// Asks the registry rather than the image, so a type can have a description here while FindArray
// returns null for it. Parse must have set registry first.
const TClassDescription* TClusterImage::GetDescription(uint32_t typeId) const
{
    return typeId < static_cast<uint32_t>(TCluster::MaxTypes) ? registry->types[typeId].description : nullptr;
}

// Unlike _CheckWord, this accepts only arrays held by the image itself. With typeId 0, word
// 0x3000040 splits into type 3 and offset 64, which is element 2 if the objects are 32 bytes.
const uint8_t* TClusterImage::Target(int32_t typeId, int64_t word, uint32_t* targetType) const
{
    if (word == NullWord || word < 0)
        return nullptr;
    int64_t type = typeId;
    int64_t offset = word;
    if (typeId == 0)
    {
        type = word >> UntypedShift;
        offset = word & UntypedOffsetMask;
    }
    const TArray* array = type > 0 && type < TCluster::MaxTypes ? FindArray(static_cast<uint32_t>(type)) : nullptr;
    if (!array || offset >= array->byteSize || offset % array->description->GetObjectSize() != 0)
        return nullptr;
    if (targetType)
        *targetType = static_cast<uint32_t>(type);
    return array->data + offset;
}

// The inverse of the split in Target: type 3 and offset 64 give 0x3000040 for an untyped field and
// plain 64 for a typed one. The offset must stay below 2^24 in the untyped form, or it would run
// into the type bits.
int64_t TClusterImage::EncodeWord(int32_t fieldTypeId, uint32_t typeId, int64_t offset)
{
    return fieldTypeId == 0 ? (static_cast<int64_t>(typeId) << UntypedShift) | offset : offset;
}

int TClusterImage::_CheckWord(TCluster& cluster, const TFieldDescription& field, int64_t word,
                              const TArray& array, int element)
{
    const char* className = array.description->GetName();
    // The stored word is not examined for this kind; what counts is that the field's type has a
    // prototype.
    if (field.kind == TFieldDescription::VirtualTable)
    {
        const TClassDescription* target = cluster.types[field.typeId].description;
        if (!target || !target->GetPrototype())
            return _Fail("'%s' #%d field '%s': type 0x%02x has no prototype", className, element, field.name,
                         field.typeId);
        return 0;
    }
    // Null passes before any type is looked up, so a field may stay null even when its type has no
    // description.
    if (word == NullWord)
        return 0;
    int64_t typeId = field.typeId;
    int64_t offset = word;
    if (typeId == 0)
    {
        typeId = word >> UntypedShift;
        offset = word & UntypedOffsetMask;
        if (word < 0 || typeId == 0 || typeId >= TCluster::MaxTypes)
            return _Fail("'%s' #%d field '%s': untyped word 0x%" PRIx64 " names no type", className, element,
                         field.name, static_cast<uint64_t>(word));
    }
    if (!cluster.types[typeId].description)
        return _Fail("'%s' #%d field '%s': type 0x%02x has no description, the word must be null", className,
                     element, field.name, static_cast<int>(typeId));
    // A pointer names an element: its first byte, never the end of the array.
    if (offset < 0 || offset >= byteSizes[typeId])
        return _Fail("'%s' #%d field '%s': offset 0x%" PRIx64 " lies outside the %" PRId64 " bytes of type 0x%02x",
                     className, element, field.name, static_cast<uint64_t>(offset), byteSizes[typeId],
                     static_cast<int>(typeId));
    // With 48-byte objects, offset 96 names element 2 while 100 is refused, as it points into the
    // middle of that element.
    const int32_t objectSize = cluster.types[typeId].description->GetObjectSize();
    if (offset % objectSize != 0)
        return _Fail("'%s' #%d field '%s': offset 0x%" PRIx64 " lies inside an element of %d bytes of type 0x%02x",
                     className, element, field.name, static_cast<uint64_t>(offset), objectSize,
                     static_cast<int>(typeId));
    return 0;
}
