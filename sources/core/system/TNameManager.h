#pragma once
// TNameManager: the texts of interned names. Two sorted stores map a name's
// hash to its text; the texts live one after another in two fixed pools and
// are never removed, so nothing is allocated per name. The main store travels
// in cluster images as three memory blocks; a loaded image replaces it
// wholesale. The second store holds the kept names, which are re-added to the
// main store after every such load.
//
// Pool invariant: the count is one more than the bytes in use; a new pool has
// count 1 and a zero at position 0; a text of length L is copied with its
// zero to position count - 1 and the count grows by L + 1.

#include "core/cluster/TClusterManager.h"
#include "core/system/templates/DArray.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/SSet.h"
#include "core/system/templates/TMapKey.h"

#include <cstdint>
#include <vector>

class TNameManager : public TClusterManager
{
public:
    using TEntry = TMapKey<int32_t, char*>;

#ifdef QUELLARY_UPDATER
    static constexpr int KeptStoreCapacity = 512;
    static constexpr int KeptPoolCapacity = 8192;
#else
    static constexpr int KeptStoreCapacity = 2048;
    static constexpr int KeptPoolCapacity = 90112;
#endif
    static constexpr int MainStoreCapacity = 20000;
    static constexpr int MainPoolCapacity = 1000000;

    using TMainStore = SSet<TEntry, MainStoreCapacity, int32_t, 0>;
    using TKeptStore = SSet<TEntry, KeptStoreCapacity, int32_t, 0>;
    using TMainPool = SArray<char, MainPoolCapacity, 0>;
    using TKeptPool = SArray<char, KeptPoolCapacity, 0>;

    // The key under which the main store travels in cluster images.
    static constexpr int32_t ClusterKey = 1;

    // Registers with the cluster registry when it exists.
    TNameManager();
    ~TNameManager() override;
    TNameManager(const TNameManager&) = delete;
    TNameManager& operator=(const TNameManager&) = delete;

    // Interns a text under its hash; an existing hash keeps its first text.
    void Add(uint32_t hash, const char* text);
    // The same for the kept names.
    void AddKept(uint32_t hash, const char* text);

    // The main store's text for a hash, or null.
    const char* Find(uint32_t hash) const;

    const TMainStore& MainStore() const { return mainStore; }
    const TKeptStore& KeptStore() const { return keptStore; }
    const TMainPool& MainPool() const { return mainPool; }
    const TKeptPool& KeptPool() const { return keptPool; }

    // The stores and pools as they stand, and putting them back exactly:
    // for a process that runs the same work many times from one state (the
    // fuzz targets). Only the parts in use are copied.
    struct TSnapshot
    {
        std::vector<TEntry> main, kept;
        std::vector<char> mainPool, keptPool;
    };
    void __Save(TSnapshot* snapshot) const;
    void __Restore(const TSnapshot& snapshot);

    int GetBlockCount() override { return 3; }
    int GetDataSize() override;
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

private:
    int _StoreBlockSize() const;
    int _StageStore(const void* data, int32_t size);
    int _StagePool(const void* data, int32_t size);
    int _CommitBlocks(const void* data, int32_t size);

    TMainStore mainStore;
    TKeptStore keptStore;
    TMainPool mainPool;
    TKeptPool keptPool;

    // The pool address block 2 hands out (0: block 0 holds offsets) and
    // block 0 as it is saved.
    uintptr_t blockPoolAddress = 0;
    DArray<char, 0> savedStore;
    // Blocks 0 and 1 of an image being loaded; they replace the main store
    // only once block 2 has shown that every text pointer lies in the pool.
    DArray<char, 0> stagedStore;
    DArray<char, 0> stagedPool;
};

// The one name manager; null until the core creates it.
extern TNameManager* g_NameManager;
