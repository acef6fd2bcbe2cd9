/*
 * Finds a game material by its surface and group names. The cluster supplies two separate pieces:
 * SetArray takes the material records, and SetBlock copies in a lookup table whose entries carry
 * indices into them. GetMaterial searches the table by halves in the order defined by Precedes,
 * then _MaterialAt checks the index against the records. Nothing here sorts the table, so it must
 * arrive in that order.
 */
#include "qgame/gamematerial/TGameMaterialManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"
#include "qgame/gamematerial/TGameMaterial.h"

#include <cstring>

TGameMaterialManager* g_GameMaterialManager = nullptr;

namespace {

constexpr const char* GetMaterialPrefix = "TGameMaterialManager::GetMaterial(): ";
constexpr const char* GetMaterialError = "TGameMaterialManager::GetMaterial(): error: ";

// The program's manager, registered during static initialisation.
struct TGameMaterialManagerInstance
{
    TGameMaterialManager manager;
    TGameMaterialManagerInstance()
    {
        g_ManagerManager->RegisterManager("GameMaterial", "GameMaterial", &g_GameMaterialManager, &manager);
    }
    ~TGameMaterialManagerInstance()
    {
        if (g_GameMaterialManager == &manager)
            g_GameMaterialManager = nullptr;
    }
};

TGameMaterialManagerInstance s_GameMaterialManager;

// The name the ballistics gives surfaces without a material.
const TName s_Default("Default");

} // namespace

TGameMaterialManager::TGameMaterialManager()
{
    if (g_Cluster)
    {
        // Two registrations, because the records travel as a typed array and the lookup table as a
        // raw block under MemoryKey.
        g_Cluster->AddManager(this, &TGameMaterial::Description());
        g_Cluster->AddMemoryManager(this, MemoryKey);
    }
}

TGameMaterialManager::~TGameMaterialManager()
{
    if (g_Cluster)
        g_Cluster->RemoveMemoryManager(this);
}

// Orders by group first and by surface within a group. Groups compare as signed numbers, so a
// group value of 0xFFFFFFFF counts as -1 and comes before 1; the table has to be sorted with the
// same signedness or the search misses entries.
bool TGameMaterialManager::Precedes(const TGameMaterialEntry& a, const TGameMaterialEntry& b)
{
    const int32_t groupA = static_cast<int32_t>(a.group.Value());
    const int32_t groupB = static_cast<int32_t>(b.group.Value());
    if (groupA != groupB)
        return groupA < groupB;
    return a.surface.Value() < b.surface.Value();
}

// With five entries the search starts at index 2 and goes on in 3 to 4 or 0 to 1. Two entries are
// equal when neither precedes the other. The result can be null, so callers must check it.
TGameMaterial* TGameMaterialManager::GetMaterial(TName surface, TName group)
{
    const int count = table.Count();
    // Precedes reads only the two names, so the zeros play no part in the search.
    const TGameMaterialEntry wanted = {surface, group, 0, 0};
    int low = 0;
    int high = count - 1;
    while (low <= high)
    {
        const int middle = low + (high - low) / 2;
        const TGameMaterialEntry& entry = table[middle];
        if (Precedes(entry, wanted))
            low = middle + 1;
        else if (Precedes(wanted, entry))
            high = middle - 1;
        else
            return _MaterialAt(entry.material, surface, group);
    }
    // A miss is logged and then answered with the first entry's material, so the caller cannot
    // tell it from a hit by the result.
    LOG_PRINT(GetMaterialPrefix, "'%s:%s' undeclared idenfifier", surface.asChar(), group.asChar());
    // An empty table has no first entry to fall back on.
    return count > 0 ? _MaterialAt(table[0].material, surface, group) : nullptr;
}

TGameMaterial* TGameMaterialManager::_MaterialAt(int32_t index, TName surface, TName group)
{
    // The index comes from the level's block.
    if (index < 0 || index >= materialCount)
    {
        LOG_ERROR(GetMaterialError, "'%s:%s' material index %d out of range (%d materials)", surface.asChar(),
                  group.asChar(), static_cast<int>(index), static_cast<int>(materialCount));
        return nullptr;
    }
    // Points into the cluster's own array, so the pointer is no longer current once SetArray
    // brings in another one.
    return &materials[index];
}

int TGameMaterialManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {TGameMaterial::TypeId, materials, materialCount, &TGameMaterial::Description()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TGameMaterialManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TGameMaterial::TypeId)
        return 1;
    materials = static_cast<TGameMaterial*>(data);
    // With a count of 0, _MaterialAt rejects every index and never touches a null array.
    materialCount = data && count > 0 ? count : 0;
    return 0;
}

int TGameMaterialManager::GetDataSize()
{
    return static_cast<int>(sizeof(TGameMaterialEntry)) * table.Count();
}

// Block 0 is the only one. The caller gets the table's own storage and not a copy, so a later
// SetBlock can change or replace what it points to.
int TGameMaterialManager::GetBlock(int index, const void** data, int32_t* size)
{
    if (index != 0)
        return 1;
    *data = table.Data();
    *size = GetDataSize();
    return 0;
}

int TGameMaterialManager::SetBlock(int index, const void* data, int32_t size)
{
    // A size of 0 is accepted even with null data and simply empties the table. A rejected block
    // leaves the old table as it was.
    if (index != 0 || size < 0 || (size > 0 && !data))
    {
        LOG_ERROR("TGameMaterialManager::SetBlock(): error: ", "block %d of %d bytes is no lookup table", index,
                  static_cast<int>(size));
        return 1;
    }
    // Only whole entries count: bytes for two and a half entries give 2, and the rest is ignored.
    const int count = size / static_cast<int>(sizeof(TGameMaterialEntry));
    // Storage grows when needed and is kept when a smaller table follows.
    if (table.Capacity() < count)
        table._Resize(count);
    table.SetCount(count);
    if (count > 0)
        memcpy(table.Data(), data, sizeof(TGameMaterialEntry) * count);
    return 0;
}
