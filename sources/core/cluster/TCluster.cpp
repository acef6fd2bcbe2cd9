/*
 * Keeps the registry's tables and answers lookups in them. Managers register the arrays they own,
 * and the type table, indexed by type id, joins each class description to its manager and to the
 * last known place of its array. _RefreshTypes renews those places, and GetHandle relies on it to
 * turn an address into a type and index; GetObject goes the other way by asking the manager
 * directly. Unloading runs in a fixed order: listeners, arrays, then registered pointers.
 */
#include "core/cluster/TCluster.h"

#include "core/system/Abort.h"

#include <cstring>

TCluster* g_Cluster = nullptr;

TCluster::TCluster()
{
    // Catches up on descriptions constructed before the registry; those constructed once g_Cluster
    // is set arrive through AddClassDescription.
    for (TClassDescription* description = TClassDescription::First(); description; description = description->Next())
        AddClassDescription(description);
}

TCluster::~TCluster() = default;

void TCluster::AddManager(TClusterManager* manager, TClassDescription* description)
{
    const int index = arrays.Count();
    arrays.SetCount(index + 1);
    arrays[index] = TArrayEntry{StaticArray, description, manager};
    // If two arrays share a type id, the one registered last owns the type entry.
    _SetTypeEntry(arrays[index]);
}

TClusterDynManager* TCluster::AddDynManager(TClassDescription* description, int32_t initialCapacity)
{
    const int dynIndex = dynManagers.Count();
    dynManagers.SetCount(dynIndex + 1);
    // The array entry below keeps this address, so the element must stay in place inside
    // dynManagers for as long as the registry is used.
    TClusterDynManager* manager = &dynManagers[dynIndex];
    manager->Setup(description, initialCapacity);

    const int index = arrays.Count();
    arrays.SetCount(index + 1);
    arrays[index] = TArrayEntry{DynamicArray, description, manager};
    _SetTypeEntry(arrays[index]);
    return manager;
}

void TCluster::AddMemoryManager(TClusterManager* manager, int32_t key)
{
    const int index = memoryManagers.Find(key);
    if (index >= 0)
        memoryManagers[index].value = manager;
    else
        memoryManagers.Insert(TMemoryManager{key, manager});
}

void TCluster::RemoveMemoryManager(TClusterManager* manager)
{
    for (int i = 0; i < memoryManagers.Count(); ++i)
    {
        if (memoryManagers[i].value == manager)
        {
            // Closes the gap: with 5 pairs and the match at index 1, the 3 pairs from index 2 move
            // down to index 1 and the count becomes 4. Only the first match is removed, so a
            // manager registered under two keys keeps the other.
            memoryManagers.MovePairs(i + 1, i, memoryManagers.Count() - i - 1);
            memoryManagers._SetCount(memoryManagers.Count() - 1);
            return;
        }
    }
}

TClusterManager* TCluster::FindMemoryManager(int32_t key) const
{
    const int index = memoryManagers.Find(key);
    return index >= 0 ? memoryManagers[index].value : nullptr;
}

int TCluster::_FindMemoryKey(TClusterManager* manager, int32_t* key) const
{
    // The set is searched by key, so finding a manager takes a linear scan. The first match wins,
    // and *key is left alone when there is none.
    for (int i = 0; i < memoryManagers.Count(); ++i)
    {
        if (memoryManagers[i].value == manager)
        {
            *key = memoryManagers[i].key;
            return 1;
        }
    }
    return 0;
}

void TCluster::AddMethods(TClusterMethods* listener)
{
    const int index = listeners.Count();
    // Listeners are called in the order they were added, and one added twice is called twice.
    listeners.SetCount(index + 1);
    listeners[index] = listener;
}

void TCluster::ClearMethods()
{
    listeners.SetCount(0);
}

int TCluster::AddPointer(void* pointerVariable)
{
    const int count = pointers.Count();
    for (int i = 0; i < count; ++i)
    {
        if (pointers[i] == pointerVariable)
            return i;
    }
    // What is stored is the address of the caller's pointer variable, which must stay valid until
    // RemovePointer or the next __ClearPointers writes through it. With 3 registered, adding the
    // second again returns 1, while a new one returns 4, not its index 3.
    pointers.SetCount(count + 1);
    pointers[count] = pointerVariable;
    return count + 1;
}

int TCluster::RemovePointer(void* pointerVariable)
{
    const int count = pointers.Count();
    for (int i = 0; i < count; ++i)
    {
        if (pointers[i] == pointerVariable)
        {
            // The last entry fills the gap, so the order changes and an index returned earlier by
            // AddPointer may no longer fit.
            pointers[i] = pointers[count - 1];
            pointers.SetCount(count - 1);
            return i;
        }
    }
    return count;
}

void TCluster::AddClassDescription(TClassDescription* description)
{
    const int index = descriptions.Count();
    descriptions.SetCount(index + 1);
    descriptions[index] = description;
    // The latest description of a type id is the one the type table uses.
    if (description->GetTypeId() != TClassDescription::NoArray)
        types[description->GetTypeId()].description = description;
}

void TCluster::_SetTypeEntry(const TArrayEntry& entry)
{
    if (entry.description->GetTypeId() == TClassDescription::NoArray)
        return;
    TTypeEntry& type = types[entry.description->GetTypeId()];
    type.kind = entry.kind;
    type.description = entry.description;
    type.manager = entry.manager;
}

void TCluster::__BuildTypeTable()
{
    // Wiping the entries also drops base and byteSize, which stay empty until _RefreshTypes runs.
    // Descriptions go in first and arrays second, so a description registered with an array wins
    // over a bare one of the same type id.
    for (TTypeEntry& type : types)
        type = TTypeEntry{};
    for (int i = 0; i < descriptions.Count(); ++i)
    {
        if (descriptions[i]->GetTypeId() != TClassDescription::NoArray)
            types[descriptions[i]->GetTypeId()].description = descriptions[i];
    }
    for (int i = 0; i < arrays.Count(); ++i)
        _SetTypeEntry(arrays[i]);
}

// Asks every array's manager where its array lies now. A manager that does
// not answer for the type counts as holding no objects.
void TCluster::_RefreshTypes()
{
    for (int i = 0; i < arrays.Count(); ++i)
    {
        const TArrayEntry& entry = arrays[i];
        const uint16_t typeId = entry.description->GetTypeId();
        if (typeId == TClassDescription::NoArray)
            continue;
        void* base = nullptr;
        int32_t count = 0;
        TClassDescription* description = entry.description;
        // The manager may answer with another description, whose object size then counts. After a
        // refusal the registered one is restored, since the call may have changed all three
        // variables.
        if (entry.manager->GetArray(typeId, &base, &count, &description) != 0 || count < 0 || !description)
        {
            base = nullptr;
            count = 0;
            description = entry.description;
        }
        TTypeEntry& type = types[typeId];
        type.kind = entry.kind;
        type.description = description;
        type.manager = entry.manager;
        type.base = static_cast<uint8_t*>(base);
        type.byteSize = static_cast<int64_t>(count) * description->GetObjectSize();
    }
}

// The type whose array holds the address, or 0.
int TCluster::_FindArrayType(const void* object) const
{
    const uint8_t* address = static_cast<const uint8_t*>(object);
    // Works on the base and byteSize last stored, so _RefreshTypes must run first. The scan starts
    // at 1 because type id 0 means untyped, which leaves 0 free for "not found"; the address just
    // past an array's end does not belong to it.
    for (int typeId = 1; typeId < MaxTypes; ++typeId)
    {
        const TTypeEntry& type = types[typeId];
        if (type.base && address >= type.base && address < type.base + type.byteSize)
            return typeId;
    }
    return 0;
}

TClusterHandle TCluster::GetHandle(const void* object)
{
    if (!object)
        return TClusterHandle();
    // Arrays can move or grow between calls, so their places are asked for afresh each time.
    _RefreshTypes();
    const int typeId = _FindArrayType(object);
    if (typeId == 0)
        return TClusterHandle();
    const TTypeEntry& type = types[typeId];
    const int64_t offset = static_cast<const uint8_t*>(object) - type.base;
    // The division rounds down, so a pointer into the middle of an element gives that element's
    // handle: 100 bytes past the base with 48-byte objects is index 2.
    return TClusterHandle::Make(typeId, static_cast<uint32_t>(offset / type.description->GetObjectSize()));
}

void* TCluster::GetObject(TClusterHandle handle)
{
    if (handle.IsNull() || handle.TypeId() >= static_cast<uint32_t>(MaxTypes))
        return nullptr;
    const TTypeEntry& type = types[handle.TypeId()];
    if (!type.manager)
        return nullptr;
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = type.description;
    // Asks the manager rather than using the stored base, so no refresh is needed. An index at or
    // beyond the current count gives null, as happens when the array has shrunk since the handle
    // was made.
    if (type.manager->GetArray(handle.TypeId(), &base, &count, &description) != 0 || !base || !description ||
        handle.Index() >= static_cast<uint32_t>(count))
        return nullptr;
    return static_cast<uint8_t*>(base) + static_cast<int64_t>(handle.Index()) * description->GetObjectSize();
}

TClusterHandle TCluster::FindUserIdObject(TName userId) const
{
    const int index = userIds.Find(userId);
    return index >= 0 ? userIds[index].value : TClusterHandle();
}

TClusterHandle TCluster::__GetUserIdObject(TName userId)
{
    const int index = userIds.Find(userId);
    if (index < 0)
        ABORT("TCluster::__GetUserIdObject", "unable to find cluster object with user id 0x%08x ('%s')",
              userId.Value(), userId.asChar());
    return userIds[index].value;
}

void TCluster::GetUserIdObject(TClusterHandle* handle, TName userId)
{
    *handle = __GetUserIdObject(userId);
}

void TCluster::AddUserId(TName userId, TClusterHandle handle)
{
    const int index = userIds.Find(userId);
    // An id names one object at a time; adding it again replaces the handle.
    if (index >= 0)
        userIds[index].value = handle;
    else
        userIds.Insert(TUserId{userId, handle});
}

void TCluster::RemoveUserId(TName userId)
{
    userIds.Remove(userId);
}

void TCluster::__Unload()
{
    // Listeners are told first, while the arrays are still attached, so they can still reach the
    // objects they must let go of.
    for (int i = 0; i < listeners.Count(); ++i)
        listeners[i]->OnClusterUnload();
    // Static and dynamic arrays are both emptied here, unlike in __ClearStaticArrays.
    for (int i = 0; i < arrays.Count(); ++i)
        arrays[i].manager->SetArray(arrays[i].description->GetTypeId(), nullptr, 0);
    __ClearPointers();
}

void TCluster::__ClearPointers()
{
    // The variables have different pointer types, so each is cleared as raw bytes. The list is
    // emptied too: a variable that caches an object again must be registered again to be nulled at
    // the next unload.
    for (int i = 0; i < pointers.Count(); ++i)
        memset(pointers[i], 0, sizeof(void*));
    pointers.SetCount(0);
}

void TCluster::__NotifyLoad()
{
    for (int i = 0; i < listeners.Count(); ++i)
        listeners[i]->OnClusterLoad();
}

void TCluster::__ClearStaticArrays()
{
    for (int i = 0; i < arrays.Count(); ++i)
    {
        // Dynamic arrays keep their objects. Listeners are not told and registered pointers are
        // not nulled here, so a caller that needs either must see to it separately.
        if (arrays[i].kind == StaticArray)
            arrays[i].manager->SetArray(arrays[i].description->GetTypeId(), nullptr, 0);
    }
}
