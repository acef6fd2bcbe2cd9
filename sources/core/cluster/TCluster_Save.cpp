// Writing cluster images.
#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterImage.h"
#include "core/stream/TStream.h"
#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "core/system/templates/DArray.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

using namespace ClusterImage;

namespace {

// Counts what the stream did not take, so that a full disk is reported.
class TImageWriter
{
public:
    explicit TImageWriter(TStream* stream) : stream(stream) {}

    // A short write only sets failed and later writes still go ahead, so the caller tests the flag
    // once at the end.
    void Write(const void* data, int64_t size)
    {
        if (size > 0 && stream->Write(data, static_cast<int>(size)) != size)
            failed = true;
    }
    void WriteInt(int32_t value) { Write(&value, sizeof(value)); }
    void WriteFloat(float value) { Write(&value, sizeof(value)); }
    // Alignment is measured from the image's own start, so an image may begin at any stream
    // position.
    void Pad(int64_t start)
    {
        static const uint8_t zeros[TCluster::ArrayAlignment] = {};
        const int64_t offset = stream->GetPosition() - start;
        Write(zeros, AlignArray(offset) - offset);
    }

    TStream* stream;
    bool failed = false;
};

// The description is the one GetArray handed back, which may differ from the registered entry's;
// it sets the element size.
struct TSavedArray
{
    uint32_t typeId;
    int32_t count;
    const uint8_t* base;
    TClassDescription* description;
};

// Called twice for one image, first with placeholders and then with final values, so both calls
// must emit the same number of bytes. LoadFromStream reads dataSize at byte 8 and arrayCount at
// byte 12.
void WriteHeader(TImageWriter& writer, int32_t dataSize, int32_t arrayCount, int32_t recordCount)
{
    writer.Write(Magic, sizeof(Magic));
    writer.WriteFloat(Version);
    writer.WriteInt(dataSize);
    writer.WriteInt(arrayCount);
    writer.WriteInt(recordCount);
}

} // namespace

// Writes header, array table, padded elements, memory records and user ids in that order, then
// returns to fill in the header. Inconsistent manager data aborts; a stream that takes too little
// gives 1.
int TCluster::__SaveManagers(TStream* stream, std::span<TClusterManager* const> managers)
{
    TImageWriter writer(stream);
    const int64_t start = stream->GetPosition();
    // _Save measures pointers against the base and byteSize in types, so that table has to be
    // refreshed before any element is encoded.
    _RefreshTypes();

    const auto listed = [&](TClusterManager* manager) {
        return std::find(managers.begin(), managers.end(), manager) != managers.end();
    };

    SArray<TSavedArray, MaxArrays, 0> saved;
    int32_t largestObject = 0;
    for (int i = 0; i < arrays.Count(); ++i)
    {
        const TArrayEntry& entry = arrays[i];
        if (!listed(entry.manager) || entry.description->GetTypeId() == TClassDescription::NoArray)
            continue;
        void* base = nullptr;
        int32_t count = 0;
        TClassDescription* description = entry.description;
        if (entry.manager->GetArray(entry.description->GetTypeId(), &base, &count, &description) != 0 ||
            !description || count < 0)
            ABORT("TCluster::__SaveManagers", "'%s': undeclared array", entry.description->GetName());
        const int index = saved.Count();
        saved.SetCount(index + 1);
        saved[index] = TSavedArray{entry.description->GetTypeId(), count, static_cast<const uint8_t*>(base),
                                   description};
        // One scratch buffer serves every array, so it must fit the largest element.
        largestObject = std::max(largestObject, description->GetObjectSize());
    }

    // The data size and record count are not known yet. LoadFromStream refuses a negative size, so
    // an image whose header was never completed does not load.
    WriteHeader(writer, -1, saved.Count(), 0);
    for (int i = 0; i < saved.Count(); ++i)
    {
        writer.WriteInt(saved[i].count);
        writer.WriteInt(static_cast<int32_t>(saved[i].typeId));
    }

    DArray<uint8_t, 0> copy;
    copy._Resize(largestObject);
    for (int i = 0; i < saved.Count(); ++i)
    {
        // Padding comes before each array, even an empty one, and counts towards dataSize.
        writer.Pad(start);
        const int32_t objectSize = saved[i].description->GetObjectSize();
        for (int32_t element = 0; element < saved[i].count; ++element)
        {
            // Pointers are encoded in a copy, so the living objects stay usable after the save.
            _Save(saved[i].base + static_cast<int64_t>(element) * objectSize, *saved[i].description,
                  copy.Data());
            writer.Write(copy.Data(), objectSize);
        }
    }

    int32_t recordCount = 0;
    for (TClusterManager* manager : managers)
    {
        const int blockCount = manager->GetBlockCount();
        if (blockCount <= 0)
            continue;
        int32_t key = 0;
        if (!_FindMemoryKey(manager, &key))
            ABORT("TCluster::__SaveManagers", "manager '%s' has memory blocks but no memory key",
                  manager->GetName().asChar());
        // A record is the key, then a size and the bytes for each block. The number of blocks is
        // not written, so a reader has to learn it elsewhere.
        ++recordCount;
        writer.WriteInt(key);
        for (int block = 0; block < blockCount; ++block)
        {
            const void* data = nullptr;
            int32_t size = 0;
            if (manager->GetBlock(block, &data, &size) != 0 || size < 0 || (size > 0 && !data))
                ABORT("TCluster::__SaveManagers", "memory manager %d: unable to get block %d", key, block);
            writer.WriteInt(size);
            writer.Write(data, size);
        }
    }

    // All user ids are written, even when managers covers only some of the arrays.
    writer.WriteInt(userIds.Count());
    for (int i = 0; i < userIds.Count(); ++i)
    {
        writer.WriteInt(static_cast<int32_t>(userIds[i].key.Value()));
        writer.WriteInt(static_cast<int32_t>(userIds[i].value.Value()));
    }

    const int64_t finish = stream->GetPosition();
    // Header and table are left out because LoadFromStream adds them back from arrayCount when it
    // works out the whole size.
    const int64_t dataSize = finish - start - HeaderSize - static_cast<int64_t>(saved.Count()) * TableEntrySize;
    stream->Seek(static_cast<int>(start), StreamOriginStart);
    WriteHeader(writer, static_cast<int32_t>(dataSize), saved.Count(), recordCount);
    // Leaves the stream behind the image, so that the caller can go on writing there.
    stream->Seek(static_cast<int>(finish), StreamOriginStart);

    if (writer.failed)
    {
        LOG_ERROR("TCluster::__SaveManagers(): error: ", "the stream did not take the whole image");
        return 1;
    }
    return 0;
}

// Copies one element and turns every pointer word of its fields into the
// image's encoding.
void TCluster::_Save(const uint8_t* element, const TClassDescription& description, uint8_t* copy)
{
    memcpy(copy, element, description.GetObjectSize());
    // The leading virtual-table words are the loading program's own (from
    // the prototype); an image holds no address of this one, so that the
    // same objects save to the same bytes in every run.
    if (description.GetPrototype())
        for (int w = 0; w < description.GetFlag(); ++w)
            memcpy(copy + w * sizeof(int64_t), &VirtualTableWord, sizeof(int64_t));
    for (int f = 0; f < description.GetFieldCount(); ++f)
    {
        const TFieldDescription& field = description.GetField(f);
        for (int w = 0; w < field.count; ++w)
        {
            uint8_t* slot = copy + field.offset + w * sizeof(uintptr_t);
            uintptr_t target;
            memcpy(&target, slot, sizeof(target));
            // Null needs a word of its own, since offset 0 means the first byte of an array. The
            // two fill patterns are treated as null too; otherwise they would reach the range
            // checks below, which abort.
            int64_t word;
            if (field.kind == TFieldDescription::VirtualTable)
                word = VirtualTableWord;
            else if (target == 0 || target == FillWord32 || target == FillWord64)
                word = NullWord;
            else if (field.typeId != 0)
            {
                const TTypeEntry& type = types[field.typeId];
                // The subtraction is unsigned, so a target below the base wraps to a huge offset
                // and fails the same check. With base 0x1000, target 0x1040 is saved as 0x40,
                // while 0x0FF0 aborts.
                const uintptr_t offset = target - reinterpret_cast<uintptr_t>(type.base);
                if (offset > static_cast<uint64_t>(type.byteSize))
                    ABORT("TCluster::_Save", "'%s':'%s' address 0x%08" PRIxPTR " is out of base array range",
                          description.GetName(), type.description ? type.description->GetName() : "", target);
                word = static_cast<int64_t>(offset);
            }
            else
            {
                // The field names no type, so the array is found by address and its type id
                // travels in the word's upper bits. Type 3 at offset 0x40 becomes (3 <<
                // UntypedShift) | 0x40, which _Relocate splits again. Id 0 means no array was
                // found.
                const int typeId = _FindArrayType(reinterpret_cast<const void*>(target));
                const uintptr_t offset = target - reinterpret_cast<uintptr_t>(types[typeId].base);
                if (typeId == 0)
                    ABORT("TCluster::_Save", "'%s':'%s' address 0x%08" PRIxPTR " is in no cluster array",
                          description.GetName(), field.name, target);
                // A larger offset would spill into the type id bits and lead the loader to another
                // array.
                if (offset > static_cast<uint64_t>(UntypedOffsetMask))
                    ABORT("TCluster::_Save", "'%s':'%s' offset 0x%" PRIxPTR " does not fit an untyped pointer",
                          description.GetName(), field.name, offset);
                word = (static_cast<int64_t>(typeId) << UntypedShift) | static_cast<int64_t>(offset);
            }
            memcpy(slot, &word, sizeof(word));
        }
    }
}
