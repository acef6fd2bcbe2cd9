#pragma once
// TGameMaterialManager: the level's game materials and the table that names
// them, registered as ("GameMaterial", "GameMaterial") into
// g_GameMaterialManager. Both come from the level's cluster image: the
// material array (type 101), used in place, and the lookup table, the
// manager's one memory block (key 101), copied in. The ballistics asks
// GetMaterial for the material of a (surface, projectile group) pair; the
// manager has no frame steps.
//
// The table is sorted by group name compared as a signed 32-bit integer,
// then by surface name compared as an unsigned one; images store it sorted.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"
#include "engine/system/managers/TManager.h"

#include <cstdint>

class TGameMaterial;

// One row of the lookup table, 16 bytes in the memory block.
struct TGameMaterialEntry
{
    TName surface;
    TName group;
    // Into the material array.
    int32_t material;
    int32_t reserved;
};

static_assert(sizeof(TGameMaterialEntry) == 16, "a table entry is 16 bytes in the block");

class TGameMaterialManager : public TManager
{
public:
    static constexpr int32_t MemoryKey = 101;

    TGameMaterialManager();
    ~TGameMaterialManager() override;

    // The material of the pair. A pair missing from the table is logged and
    // answered with the first entry's material; an empty table, and an entry
    // whose material index lies outside the array, answer null (a surface
    // without effects) with a log line.
    TGameMaterial* GetMaterial(TName surface, TName group);

    // The table's order: true when a comes before b.
    static bool Precedes(const TGameMaterialEntry& a, const TGameMaterialEntry& b);

    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override;
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    int GetMaterialCount() const { return materialCount; }
    int GetEntryCount() const { return table.Count(); }
    const TGameMaterialEntry& GetEntry(int index) const { return table[index]; }

private:
    TGameMaterial* _MaterialAt(int32_t index, TName surface, TName group);

    TGameMaterial* materials = nullptr;
    int32_t materialCount = 0;
    DArray<TGameMaterialEntry, 0> table;
};

extern TGameMaterialManager* g_GameMaterialManager;
