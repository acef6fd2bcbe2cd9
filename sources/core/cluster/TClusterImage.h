#pragma once
// The cluster image's layout as TCluster's save and load share it (private to
// the cluster registry), and TClusterImage, the checked view of one image
// that a load works from: every count, size, offset, type id, memory key and
// user id of the image is checked against the bytes present and against the
// registry before the load changes anything.

#include "core/cluster/TCluster.h"
#include "core/system/templates/DArray.h"

#include <cstddef>
#include <cstdint>

namespace ClusterImage {

constexpr char Magic[4] = {'Q', 'C', 'M', 'H'};
constexpr float Version = 0.5f;
constexpr int TableEntrySize = 8;

// Pointer words in an image.
constexpr int64_t NullWord = -1;
constexpr int64_t VirtualTableWord = -2;
constexpr int UntypedShift = 24;
constexpr int64_t UntypedOffsetMask = (int64_t(1) << UntypedShift) - 1;
// What uninitialised memory of the original debug heap looked like; saved as null.
constexpr uintptr_t FillWord32 = 0xCDCDCDCDu;
constexpr uintptr_t FillWord64 = 0xCDCDCDCDCDCDCDCDu;

constexpr int64_t AlignArray(int64_t offset)
{
    return (offset + TCluster::ArrayAlignment - 1) / TCluster::ArrayAlignment * TCluster::ArrayAlignment;
}

} // namespace ClusterImage

class TClusterImage
{
public:
    struct TArray
    {
        uint32_t typeId;
        int32_t count;
        uint8_t* data;
        int64_t byteSize;
        TClassDescription* description;
        TClusterManager* manager;
    };

    struct TRecord
    {
        int32_t key;
        TClusterManager* manager;
        int blockCount;
        // The first block's size word.
        const uint8_t* blocks;
    };

    // 0 when the image holds together; 1 with the reason logged.
    int Parse(TCluster& cluster, uint8_t* image, size_t size, int flags);

    // For the classes' own checks (TImageRules::check), on the image as it
    // lies before relocation: its array of a type, the element an encoded
    // word names in this image (null for a null word, a word that names no
    // element, or a type whose array is not in the image; typeId 0 reads the
    // word as untyped), and the description of a type.
    const TArray* FindArray(uint32_t typeId) const;
    const uint8_t* Target(int32_t typeId, int64_t word, uint32_t* targetType = nullptr) const;
    const TClassDescription* GetDescription(uint32_t typeId) const;
    // The word that names an element of this image, as a field of the given
    // type id (0: untyped) holds it.
    static int64_t EncodeWord(int32_t fieldTypeId, uint32_t typeId, int64_t offset);

    int32_t dataSize = 0;
    DArray<TArray, 0> arrays;
    DArray<TRecord, 0> records;
    int32_t userIdCount = 0;
    const uint8_t* userIds = nullptr;

private:
    int _ParseArrays(TCluster& cluster, int32_t arrayCount, int flags);
    int _ParseRecords(TCluster& cluster, int32_t recordCount);
    int _ParseUserIds(TCluster& cluster);
    int _CheckPointers(TCluster& cluster);
    int _CheckWord(TCluster& cluster, const TFieldDescription& field, int64_t word, const TArray& array,
                   int element);
    int _CheckEmbeddedArray(TCluster& cluster, const TEmbeddedArray& embedded, const uint8_t* object,
                            const TArray& array, int element);
    int _CheckClasses();
    int _Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int32_t _ReadInt(int64_t offset) const;

    TCluster* registry = nullptr;
    uint8_t* image = nullptr;
    int64_t position = 0;
    int64_t end = 0;
    // The byte size each type's array will have once the image is in.
    int64_t byteSizes[TCluster::MaxTypes] = {};
};
