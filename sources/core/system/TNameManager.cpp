/*
 * Maps name hashes to texts that sit one after another in a fixed pool, and moves the main half of
 * that data in and out of cluster images. Both adding methods share InsertName, which looks a hash
 * up in a sorted store and appends its text to the matching pool. Saving turns text pointers into
 * pool offsets. Loading must deliver blocks 0, 1 and 2 in that order: the first two are only
 * checked and staged, and the last one replaces the live data, so a rejected image leaves the
 * current names as they were.
 */
#include "core/system/TNameManager.h"

#include "core/cluster/TCluster.h"

#include <cstddef>
#include <cstring>

TNameManager* g_NameManager = nullptr;

namespace {

// Does nothing when the hash is already stored, so a second text with the same hash is dropped
// without taking pool space. A null text is stored as an empty one.
template <class Store, class Pool>
void InsertName(Store& store, Pool& pool, uint32_t hash, const char* text)
{
    const int32_t key = static_cast<int32_t>(hash);
    const int index = store.Search(key);
    if (index >= 0)
        return;
    if (!text)
        text = "";
    const int length = TextLength(text);
    // The new text starts on the last counted byte, which is the spare zero. In a new pool (count
    // 1) "abc" goes to positions 0 to 3 and the count becomes 5, so the next text starts at 4.
    const int start = pool.Count() - 1;
    pool.SetCount(pool.Count() + length + 1);
    memcpy(&pool[start], text, length + 1);
    TNameManager::TEntry entry{key, &pool[start]};
    // A failed Search tells where the key belongs: -1 means after the last pair, otherwise -10
    // minus the position, so -13 inserts at 3.
    store.InsertAt(entry, index == -1 ? store.Count() : -10 - index);
}

// Clears the whole capacity, not just the first byte: InsertName never writes the spare byte it
// counts after a text, and _StagePool requires that byte to be zero.
template <class Pool>
void EmptyPool(Pool& pool)
{
    memset(pool.Data(), 0, Pool::Capacity);
    pool.SetCount(1);
}

} // namespace

TNameManager::TNameManager()
{
    EmptyPool(mainPool);
    EmptyPool(keptPool);
    if (g_Cluster)
        g_Cluster->AddMemoryManager(this, ClusterKey);
}

TNameManager::~TNameManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

void TNameManager::Add(uint32_t hash, const char* text)
{
    InsertName(mainStore, mainPool, hash, text);
}

void TNameManager::AddKept(uint32_t hash, const char* text)
{
    InsertName(keptStore, keptPool, hash, text);
}

// Looks in the main store only; a name given to AddKept alone is not found here until a load has
// copied it over.
const char* TNameManager::Find(uint32_t hash) const
{
    const int index = mainStore.Find(static_cast<int32_t>(hash));
    return index >= 0 ? mainStore[index].value : nullptr;
}

namespace {

template <class Pair, int N, class K, int Flag>
void SetItemCount(SSet<Pair, N, K, Flag>& set, int count)
{
    set._SetCount(count);
}

template <class T, int N, int Flag>
void SetItemCount(SArray<T, N, Flag>& array, int count)
{
    array.SetCount(count);
}

template <class Set, class Item>
void SaveItems(const Set& set, std::vector<Item>* items)
{
    items->assign(set.Data(), set.Data() + set.Count());
}

// Texts point into their pool, whose place never changes, so the pairs go
// back as they were; the pool's bytes past its count are zero, as a pool
// that only ever grew from empty has them.
template <class Set, class Item>
void RestoreItems(Set& set, const std::vector<Item>& items)
{
    const int before = set.Count();
    SetItemCount(set, static_cast<int>(items.size()));
    if (!items.empty())
        memcpy(static_cast<void*>(set.Data()), items.data(), sizeof(Item) * items.size());
    if (before > set.Count())
        memset(static_cast<void*>(set.Data() + set.Count()), 0, sizeof(Item) * static_cast<size_t>(before - set.Count()));
}

} // namespace

// The copied pairs hold raw pointers into this object's pools, so a snapshot fits only the manager
// it was taken from.
void TNameManager::__Save(TSnapshot* snapshot) const
{
    SaveItems(mainStore, &snapshot->main);
    SaveItems(keptStore, &snapshot->kept);
    SaveItems(mainPool, &snapshot->mainPool);
    SaveItems(keptPool, &snapshot->keptPool);
}

void TNameManager::__Restore(const TSnapshot& snapshot)
{
    RestoreItems(mainStore, snapshot.main);
    RestoreItems(keptStore, snapshot.kept);
    RestoreItems(mainPool, snapshot.mainPool);
    RestoreItems(keptPool, snapshot.keptPool);
}

// Block 0: the main store from its reserved word to the last pair in use.
int TNameManager::_StoreBlockSize() const
{
    return static_cast<int>(TMainStore::PairsOffset() + sizeof(TEntry) * mainStore.Count());
}

// Must equal the sum of the sizes GetBlock reports for its three blocks.
int TNameManager::GetDataSize()
{
    return _StoreBlockSize() + static_cast<int>(TMainPool::DataOffset()) + mainPool.Count() +
           static_cast<int>(sizeof(blockPoolAddress));
}

int TNameManager::GetBlock(int index, const void** data, int32_t* size)
{
    switch (index)
    {
    case 0:
        // The texts' places as offsets into the pool (block 2 names pool
        // address 0), every other byte but the count and keys zero: the same
        // names always save to the same bytes.
        {
            const int32_t blockSize = _StoreBlockSize();
            const size_t header = TMainStore::PairsOffset();
            savedStore.Clear();
            savedStore._Resize(blockSize);
            for (int32_t i = 0; i < blockSize; ++i)
                savedStore.Add(0);
            const int32_t count = mainStore.Count();
            memcpy(savedStore.Data() + TMainStore::CountOffset(), &count, sizeof(count));
            for (int32_t i = 0; i < count; ++i)
            {
                char* entry = savedStore.Data() + header + sizeof(TEntry) * i;
                const uintptr_t offset = static_cast<uintptr_t>(mainStore[i].value - mainPool.Data());
                memcpy(entry + offsetof(TEntry, key), &mainStore[i].key, sizeof(mainStore[i].key));
                memcpy(entry + offsetof(TEntry, value), &offset, sizeof(offset));
            }
            *data = savedStore.Data();
            *size = blockSize;
        }
        return 0;
    // The pool is handed out in place, its count followed by the counted bytes, so later additions
    // change what the pointer shows. Block 0 is instead a copy in savedStore, rebuilt by each
    // request for it.
    case 1:
        *data = &mainPool;
        *size = static_cast<int32_t>(TMainPool::DataOffset()) + mainPool.Count();
        return 0;
    case 2:
        blockPoolAddress = 0;
        *data = &blockPoolAddress;
        *size = sizeof(blockPoolAddress);
        return 0;
    default:
        return 1;
    }
}

// Each step depends on the one before: block 0 discards anything staged earlier, block 1 is
// refused without a staged store, and block 2 is refused without both.
int TNameManager::SetBlock(int index, const void* data, int32_t size)
{
    switch (index)
    {
    case 0:
        return _StageStore(data, size);
    case 1:
        return _StagePool(data, size);
    case 2:
        return _CommitBlocks(data, size);
    default:
        return 1;
    }
}

// Block 0 must be a whole store: its count matches its size, fits the
// capacity, and its hashes ascend.
int TNameManager::_StageStore(const void* data, int32_t size)
{
    stagedStore.Clear();
    stagedPool.Clear();
    const size_t header = TMainStore::PairsOffset();
    // The signed comparison comes first because the subtraction after it is unsigned and would
    // wrap for a size below the header.
    if (!data || size < static_cast<int32_t>(header) || (size - header) % sizeof(TEntry) != 0)
        return 1;
    const auto* bytes = static_cast<const char*>(data);
    int32_t count;
    memcpy(&count, bytes + TMainStore::CountOffset(), sizeof(count));
    if (count < 0 || count > MainStoreCapacity || static_cast<size_t>(count) != (size - header) / sizeof(TEntry))
        return 1;
    // Equal neighbours fail too, so a hash cannot occur twice; the binary search and InsertName
    // rely on this order.
    for (int32_t i = 1; i < count; ++i)
    {
        TEntry previous, next;
        memcpy(&previous, bytes + header + sizeof(TEntry) * (i - 1), sizeof(TEntry));
        memcpy(&next, bytes + header + sizeof(TEntry) * i, sizeof(TEntry));
        if (!(previous.key < next.key))
            return 1;
    }
    stagedStore._Resize(size);
    for (int32_t i = 0; i < size; ++i)
        stagedStore.Add(bytes[i]);
    return 0;
}

// Block 1 must be a pool's count and exactly that many bytes, ending in a zero.
int TNameManager::_StagePool(const void* data, int32_t size)
{
    stagedPool.Clear();
    const int32_t header = static_cast<int32_t>(TMainPool::DataOffset());
    if (stagedStore.Count() == 0 || !data || size < header + 1)
        return 1;
    const auto* bytes = static_cast<const char*>(data);
    int32_t count;
    memcpy(&count, bytes, sizeof(count));
    // The final zero guarantees that a text starting anywhere before it ends inside the pool,
    // which lets _CommitBlocks check only where texts start.
    if (count < 1 || count > MainPoolCapacity || size != header + count || bytes[header + count - 1] != 0)
        return 1;
    stagedPool._Resize(size);
    for (int32_t i = 0; i < size; ++i)
        stagedPool.Add(bytes[i]);
    return 0;
}

// Block 2 is the saving process's pool address. Every stored text pointer,
// shifted by it, must start a text inside the staged pool; only then do the
// staged blocks replace the main store and pool, and the kept names return.
int TNameManager::_CommitBlocks(const void* data, int32_t size)
{
    const bool staged = stagedStore.Count() > 0 && stagedPool.Count() > 0;
    if (!staged || !data || size != static_cast<int32_t>(sizeof(uintptr_t)))
    {
        stagedStore.Clear();
        stagedPool.Clear();
        return 1;
    }
    uintptr_t savedPool;
    memcpy(&savedPool, data, sizeof(savedPool));

    const size_t header = TMainStore::PairsOffset();
    int32_t count;
    memcpy(&count, stagedStore.Data() + TMainStore::CountOffset(), sizeof(count));
    int32_t poolCount;
    memcpy(&poolCount, stagedPool.Data(), sizeof(poolCount));
    for (int32_t i = 0; i < count; ++i)
    {
        TEntry entry;
        memcpy(&entry, stagedStore.Data() + header + sizeof(TEntry) * i, sizeof(TEntry));
        // The subtraction is unsigned, so a pointer below the saved pool address wraps to a huge
        // offset and fails the same test as one past the end. With a pool count of 5, offsets 0 to
        // 3 pass and 4, the spare byte, does not.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(entry.value) - savedPool;
        if (offset >= static_cast<uintptr_t>(poolCount - 1))
        {
            stagedStore.Clear();
            stagedPool.Clear();
            return 1;
        }
    }

    // The count arrives with these bytes, so it needs no separate update. From here until the loop
    // below, the pairs still hold the saving side's pointers.
    memcpy(static_cast<void*>(&mainStore), stagedStore.Data(), stagedStore.Count());
    // Texts found before the load pointed into this pool, so their pointers must not be used
    // afterwards.
    memset(static_cast<void*>(&mainPool), 0, sizeof(mainPool));
    memcpy(static_cast<void*>(&mainPool), stagedPool.Data(), stagedPool.Count());
    stagedStore.Clear();
    stagedPool.Clear();

    char* pool = mainPool.Data();
    for (int32_t i = 0; i < mainStore.Count(); ++i)
    {
        // A text saved at 0x5010 with its pool at 0x5000 has offset 16 and now points to pool +
        // 16. With a saved address of 0 the stored value is itself the offset.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(mainStore[i].value) - savedPool;
        mainStore[i].value = pool + offset;
    }
    // The kept texts have their own pool, which the load did not touch. Where the image already
    // holds a kept hash, the image's text stays.
    for (int32_t i = 0; i < keptStore.Count(); ++i)
        Add(static_cast<uint32_t>(keptStore[i].key), keptStore[i].value);
    return 0;
}
