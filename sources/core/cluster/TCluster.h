#pragma once
// TCluster: the cluster registry. It knows which manager owns the array of
// each class type, writes chosen arrays into a cluster image with every
// pointer turned into an offset, and loads an image by handing each array to
// its manager, relocating the pointers by the class descriptions, restoring
// the memory blocks of the memory managers and telling every listener.
// Between loads, objects are named by cluster handles and by user ids.
//
// Registration (static initialisers and manager constructors):
//
//     g_Cluster->AddManager(this, &s_TreeDescription);      // an array manager, per class it owns
//     g_Cluster->AddDynManager(&s_MarkDescription, 64);     // a class without a manager of its own
//     g_Cluster->AddMemoryManager(this, 50);                // raw blocks under a key
//     g_Cluster->AddMethods(this);                          // a TClusterMethods listener
//     g_Cluster->AddPointer(&pCachedShader);                // nulled at the next unload
//
// Every fixed table is fatal ("count too big") when it overflows.
//
// Image (every integer 32-bit little-endian; "QCMH", float 0.5, data size,
// array count A, memory-record count M, then A entries {element count, type
// id}). Then each array's elements, each starting at a multiple of
// ArrayAlignment bytes from the image start (zero bytes fill the gap), every
// element sizeof its class with its pointer words encoded as pointer-sized
// words: the byte offset of the target in its type's array, (type << 24) |
// offset for an untyped pointer, -1 for null, -2 for an embedded virtual-table
// pointer. Then M records {key, then per block of the manager: byte size,
// bytes}, then the user ids {count, pairs {user id, handle}}.
//
// A loaded image is used in place: Load needs it aligned to ArrayAlignment
// (unless it copies into existing arrays) and keeps it alive until the next
// unload. An image that does not hold together (sizes, type ids, offsets,
// memory keys, user ids) is refused with a log line before anything changes.

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TClusterDynManager.h"
#include "core/cluster/TClusterHandle.h"
#include "core/cluster/TClusterManager.h"
#include "core/cluster/TClusterMethods.h"
#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

class TStream;
class TClusterImage;

class TCluster
{
public:
#ifdef QUELLARY_UPDATER
    static constexpr int MaxPointers = 512;
    static constexpr int MaxArrays = 128;
    static constexpr int MaxMemoryManagers = 128;
#else
    static constexpr int MaxPointers = 2048;
    static constexpr int MaxArrays = 256;
    static constexpr int MaxMemoryManagers = 256;
#endif
    static constexpr int MaxDynManagers = 32;
    static constexpr int MaxTypes = TClassDescription::MaxTypeIds;
    static constexpr int MaxDescriptions = 1024;
    static constexpr int MaxListeners = 48;
    static constexpr int MaxUserIds = 256;
    static constexpr int ArrayAlignment = 16;
    static constexpr int HeaderSize = 20;

    // Array kinds.
    static constexpr int32_t StaticArray = 0;
    static constexpr int32_t DynamicArray = 1;

    // Load flags.
    static constexpr int LoadCopy = 0x01;     // copy into the existing arrays
    static constexpr int LoadSilent = 0x02;   // do not notify the listeners
    static constexpr int LoadAdditive = 0x04; // do not unload the previous cluster

    struct TArrayEntry
    {
        int32_t kind;
        TClassDescription* description;
        TClusterManager* manager;
    };

    // What the registry knows of one class type.
    struct TTypeEntry
    {
        int32_t kind;
        TClassDescription* description;
        TClusterManager* manager;
        uint8_t* base;
        int64_t byteSize;
    };

    using TUserId = TMapKey<TName, TClusterHandle>;
    using TMemoryManager = TMapKey<int32_t, TClusterManager*>;

    // Takes every class description constructed so far.
    TCluster();
    ~TCluster();
    TCluster(const TCluster&) = delete;
    TCluster& operator=(const TCluster&) = delete;

    // Registration.
    void AddManager(TClusterManager* manager, TClassDescription* description);
    TClusterDynManager* AddDynManager(TClassDescription* description, int32_t initialCapacity);
    // A later manager under the same key replaces the earlier one.
    void AddMemoryManager(TClusterManager* manager, int32_t key);
    void RemoveMemoryManager(TClusterManager* manager);
    void AddMethods(TClusterMethods* listener);
    void ClearMethods();
    // The existing index, or the new count when appended.
    int AddPointer(void* pointerVariable);
    // The index it had; the count when absent.
    int RemovePointer(void* pointerVariable);
    // Sets every registered pointer to null and forgets them all, so that
    // cached cluster objects are looked up again.
    void __ClearPointers();
    void AddClassDescription(TClassDescription* description);
    void __BuildTypeTable();

    // Handles and user ids.
    TClusterHandle GetHandle(const void* object);
    TClusterHandle __GetUserIdObject(TName userId);
    void GetUserIdObject(TClusterHandle* handle, TName userId);
    // The handle, or the null handle when absent.
    TClusterHandle FindUserIdObject(TName userId) const;
    // Names an object for the images saved from now on.
    void AddUserId(TName userId, TClusterHandle handle);
    // Drops a user id from the images saved from now on; an absent one is
    // no change.
    void RemoveUserId(TName userId);
    // The object of a handle, or null.
    void* GetObject(TClusterHandle handle);

    // Images.
    // 0, or 1 when the stream did not take every byte.
    int __SaveManagers(TStream* stream, std::span<TClusterManager* const> managers);
    int __SaveManagers(TStream* stream, std::initializer_list<TClusterManager*> managers)
    {
        return __SaveManagers(stream, std::span<TClusterManager* const>(managers.begin(), managers.size()));
    }
    // Reads one image from the stream's position and copies it into the
    // existing arrays, silently and additively; 0, or 1 when refused.
    int LoadFromStream(TStream* stream);
    // 0, or 1 when the image was refused.
    int Load(void* image, size_t size, int flags);
    void __Unload();
    void __NotifyLoad();
    void __ClearStaticArrays();

    // Reading the tables.
    bool IsLoaded() const { return loaded != 0; }
    const TTypeEntry& GetType(uint32_t typeId) const { return types[typeId]; }
    int GetPointerCount() const { return pointers.Count(); }
    int GetArrayCount() const { return arrays.Count(); }
    const TArrayEntry& GetArrayEntry(int index) const { return arrays[index]; }
    int GetDescriptionCount() const { return descriptions.Count(); }
    TClassDescription* GetDescription(int index) const { return descriptions[index]; }
    int GetListenerCount() const { return listeners.Count(); }
    const SSet<TUserId, MaxUserIds, TName, 0>& GetUserIds() const { return userIds; }
    TClusterManager* FindMemoryManager(int32_t key) const;

private:
    void _RefreshTypes();
    void _SetTypeEntry(const TArrayEntry& entry);
    int _FindArrayType(const void* object) const;
    int _FindMemoryKey(TClusterManager* manager, int32_t* key) const;
    void _Save(const uint8_t* element, const TClassDescription& description, uint8_t* copy);
    int _Relocate(uint8_t* element, const TClassDescription& description, bool keptRunTime);
    static void _ResetRunTimeFields(uint8_t* element, const TClassDescription& description);
    static void _CopyKeepingRunTimeFields(uint8_t* target, const uint8_t* source, int32_t count,
                                          const TClassDescription& description);

    friend class TClusterImage;

    int32_t loaded = 0;
    SArray<void*, MaxPointers, 0> pointers;
    SArray<TArrayEntry, MaxArrays, 0> arrays;
    SArray<TClusterDynManager, MaxDynManagers, 1> dynManagers;
    SSet<TMemoryManager, MaxMemoryManagers, int32_t, 0> memoryManagers;
    TTypeEntry types[MaxTypes] = {};
    SArray<TClassDescription*, MaxDescriptions, 0> descriptions;
    SArray<TClusterMethods*, MaxListeners, 0> listeners;
    SSet<TUserId, MaxUserIds, TName, 0> userIds;
    // LoadFromStream's copy of the image, kept from one load to the next.
    DArray<uint8_t, 0> streamImage;
};

// The cluster registry; null before the core starts and after it ends.
extern TCluster* g_Cluster;
