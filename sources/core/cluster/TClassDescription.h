#pragma once
// TClassDescription: how the objects of one class lie in cluster arrays. The
// cluster registry copies every object as raw bytes and converts exactly the
// pointer fields listed here; a class with virtual functions names a static
// prototype object whose leading virtual-table words every loaded object gets.
//
// Each class that lives in cluster arrays registers one static description in
// its own source file, with offsets from offsetof and the size from sizeof:
//
//     static const TTree s_TreePrototype;
//     static TClassDescription s_TreeDescription("TTree", 159, sizeof(TTree), &s_TreePrototype, 1,
//         {
//             TFieldDescription(TFieldDescription::Pointer, "TTree::pTrunk", offsetof(TTree, pTrunk), 158),
//             TFieldDescription(TFieldDescription::Pointer, "TTree::pAny", offsetof(TTree, pAny), 0),
//         });
//     static TClassDescription s_MarkDescription = TClassDescription::Init("TMark", 160, sizeof(TMark), nullptr, 0);
//
// A class whose objects hold words that only mean something while the
// program runs (a cached pointer, a state, a count of holders), or that embed
// growable arrays, states so in TImageRules beside its fields; see below.
//
// Rules: every pointer field is one pointer-sized word (count consecutive
// words for an array of pointers); type id 0 marks an untyped pointer whose
// stored word carries its target's type. Type ids lie below MaxTypeIds, or
// are NoArray for a description that only serves as a template. Registration
// works at any point of static initialisation: descriptions link themselves
// into a list that the cluster registry reads when it is created, and go
// straight into the registry when it already exists.

#include "core/system/templates/SArray.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

// Descriptions of classes with virtual functions take their offsets from
// offsetof too; g++ gives them for such classes (without virtual bases) and
// they are what this build lays out, so the files that describe classes do
// not hear that offsetof is only conditionally supported there.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

struct TFieldDescription
{
    enum TKind : int32_t
    {
        // Pointer(s) to objects of the element type.
        Pointer = 1,
        // An embedded record whose first word points into the element type's array.
        Embedded = 3,
        // The virtual-table pointer of an embedded object of the element type.
        VirtualTable = 4,
    };

    constexpr TFieldDescription() = default;
    constexpr TFieldDescription(TKind kind, const char* memberName, size_t offset, int32_t typeId, int32_t count = 1)
        : kind(kind), offset(static_cast<int32_t>(offset)), typeId(typeId), count(count)
    {
        int i = 0;
        for (; memberName && memberName[i] && i < static_cast<int>(sizeof(name)) - 1; ++i)
            name[i] = memberName[i];
        name[i] = 0;
    }

    int32_t kind = 0;
    // Byte offset of the first word inside the object.
    int32_t offset = 0;
    // The element type id; 0 for an untyped pointer.
    int32_t typeId = 0;
    // Consecutive pointer-sized words.
    int32_t count = 0;
    char name[48] = {};
};

static_assert(sizeof(TFieldDescription) == 64, "a field description is 64 bytes wherever it is kept");

class TClusterImage;

// A field an image never decides: every load gives it the value the class's
// prototype holds there (zero bytes for a class without prototype), whatever
// the image's bytes say.
struct TRunTimeField
{
    const char* name;
    int32_t offset;
    int32_t size;
};

// A growable array {32-bit capacity, 32-bit count, pointer} embedded in the
// object, whose pointer word is one of the class's fields. In an image it is
// empty (capacity 0, count 0, null) or refers to count elements of its
// element type's array (capacity -1), all of which must lie inside that
// array.
struct TEmbeddedArray
{
    const char* name;
    int32_t offset;
    int32_t elementTypeId;
};

// What the cluster registry must know of a class beyond its pointer fields
// to load its objects safely. Every class that lives in cluster arrays states
// its run-time fields and embedded arrays here; a class with neither needs
// no rules.
struct TImageRules
{
    std::span<const TRunTimeField> runTime;
    std::span<const TEmbeddedArray> arrays;
    // The class's own check of one element of a checked image, before the
    // load changes anything (every pointer word and embedded array of the
    // image already holds together): 0, or 1 with the reason written.
    int (*check)(const TClusterImage& image, uint32_t typeId, int32_t element, char* reason, size_t size) = nullptr;
};

class TClassDescription
{
public:
    static constexpr int MaxFields = 64;
    static constexpr int MaxTypeIds = 1024;
    // An embedded growable array: capacity and count, then the pointer word.
    static constexpr int32_t EmbeddedArrayPointer = 2 * sizeof(int32_t);
    static constexpr int32_t EmbeddedArraySize = EmbeddedArrayPointer + sizeof(void*);
    static constexpr uint16_t NoArray = 0xFFFF;
    using TFields = SArray<TFieldDescription, MaxFields, 0>;

    // Fills the record and registers it; a field list longer than MaxFields is
    // fatal ("count too big"), a field outside the object or a type id beyond
    // the type table is fatal too.
    TClassDescription(const char* name, uint16_t typeId, int32_t objectSize, const void* prototype, uint16_t flag,
                      std::initializer_list<TFieldDescription> fields, const TImageRules* rules = nullptr);
    // A class without pointer fields.
    static TClassDescription Init(const char* name, uint16_t typeId, int32_t objectSize, const void* prototype,
                                  uint16_t flag)
    {
        return TClassDescription(name, typeId, objectSize, prototype, flag, {});
    }

    // Registered descriptions outlive every user; they are never copied.
    TClassDescription(const TClassDescription&) = delete;
    TClassDescription& operator=(const TClassDescription&) = delete;

    const char* GetName() const { return name; }
    uint16_t GetTypeId() const { return typeId; }
    int32_t GetObjectSize() const { return objectSize; }
    const void* GetPrototype() const { return prototype; }
    // The number of leading pointer-sized words copied from the prototype.
    uint16_t GetFlag() const { return flag; }
    int GetFieldCount() const { return fields.Count(); }
    const TFieldDescription& GetField(int index) const { return fields[index]; }
    // Null for a class whose every non-pointer byte is plain data.
    const TImageRules* GetRules() const { return rules; }

    // Every description constructed so far, in construction order.
    static TClassDescription* First() { return first; }
    TClassDescription* Next() const { return next; }

private:
    char name[48] = {};
    uint16_t typeId = NoArray;
    int32_t objectSize = 0;
    const void* prototype = nullptr;
    uint16_t flag = 0;
    TFields fields;
    const TImageRules* rules = nullptr;

    TClassDescription* next = nullptr;
    static inline constinit TClassDescription* first = nullptr;
    static inline constinit TClassDescription* last = nullptr;
};
