/*
 * Turns plain material descriptions and surface rows into the records and the sorted lookup table
 * that the game-material manager takes. BuildGameMaterials first fills one record for each source,
 * resolving effect and sound ids through the cluster, then turns each row's material name into an
 * index and sorts the rows. The manager is given both only after every check has passed. The
 * emitter and sound data must already be findable in the cluster by then.
 */
#include "tools/content/GameMaterialContent.h"

#include "core/cluster/TCluster.h"
#include "engine/particle/TParticleEmitterData.h"
#include "engine/sound/TSoundData.h"
#include "qgame/gamematerial/TGameMaterialManager.h"

#include <algorithm>
#include <cstddef>

namespace {

// The object of a user id of the given type; null for an empty id. False
// with the error when the id names no such object.
template <class T>
bool Resolve(const std::string& userId, uint16_t typeId, const char* kind, const std::string& file,
             const TGameMaterialSource& source, T** object, TContentError& error)
{
    *object = nullptr;
    if (userId.empty())
        return true;
    // The handle's type is compared before the object is fetched, so the cast below is made only
    // on an object of the type asked for. An id that belongs to another type fails like an unknown
    // one.
    const TClusterHandle handle = g_Cluster->FindUserIdObject(TName(userId.c_str(), 1));
    void* found = handle.TypeId() == typeId ? g_Cluster->GetObject(handle) : nullptr;
    if (!found)
        return FailContent(error, file, source.line,
                           "material '" + source.name + "': no " + kind + " has the user id '" + userId + "'");
    *object = static_cast<T*>(found);
    return true;
}

bool MakeMaterial(const std::string& file, const TGameMaterialSource& source, TGameMaterial& material,
                  TContentError& error)
{
    material.ricochetAngle = source.ricochetAngle;
    material.ricochetChance = source.ricochetChance;
    material.ricochetScatter = source.ricochetScatter;
    material.ricochetKeep = source.ricochetKeep;
    material.ricochetEffectChance = source.ricochetEffectChance;
    material.impactEffectChance = source.impactEffectChance;
    const uint16_t effect = TParticleEmitterData::TypeId;
    const uint16_t sound = TSoundData::TypeId;
    // The chain stops at the first id that fails, so the error reported is the first one's and the
    // later pointers are not looked up.
    return Resolve(source.ricochetEffect, effect, "emitter data", file, source, &material.pRicocheEffect, error) &&
           Resolve(source.ricochetSound, sound, "sound data", file, source, &material.pRicocheSoundData, error) &&
           Resolve(source.impactEffect, effect, "emitter data", file, source, &material.pImpactEffect, error) &&
           Resolve(source.impactSound, sound, "sound data", file, source, &material.pImpactSoundData, error);
}

} // namespace

bool BuildGameMaterials(const std::string& file, const std::vector<TGameMaterialSource>& sources,
                        const std::vector<TGameMaterialRow>& rows, TGameMaterialContent& content,
                        TContentError& error)
{
    if (!g_GameMaterialManager || !g_Cluster)
        return FailContent(error, file, 0, "the program has no game-material manager");

    // Value-initialised: padding and reserved words are zero in the image.
    content.materials = std::vector<TGameMaterial>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        // Compares with the earlier sources only, so the error carries the line of the second
        // declaration.
        for (size_t k = 0; k < i; ++k)
            if (sources[k].name == sources[i].name)
                return FailContent(error, file, sources[i].line, "material '" + sources[i].name + "' is made twice");
        if (!MakeMaterial(file, sources[i], content.materials[i], error))
            return false;
    }

    std::vector<TGameMaterialEntry> table;
    std::vector<int> lines;
    for (const TGameMaterialRow& row : rows)
    {
        // Material names end here: the table stores the position in sources, which is also the
        // position in content.materials. A row naming the third source gets index 2.
        const auto named = std::find_if(sources.begin(), sources.end(),
                                        [&](const TGameMaterialSource& source) { return source.name == row.material; });
        if (row.material.empty() || named == sources.end())
            return FailContent(error, file, row.line,
                               "'" + row.surface + ":" + row.group + "' names no material" +
                                   (row.material.empty() ? std::string() : " '" + row.material + "'"));
        const TGameMaterialEntry entry = {TName(row.surface.c_str(), 1), TName(row.group.c_str(), 1),
                                          static_cast<int32_t>(named - sources.begin()), 0};
        table.push_back(entry);
        lines.push_back(row.line);
    }
    // Sorting brings equal pairs together, so the check below needs to compare neighbours only.
    // After the sort, a neighbour that does not precede the next one must be equal to it.
    std::stable_sort(table.begin(), table.end(), TGameMaterialManager::Precedes);
    for (size_t i = 1; i < table.size(); ++i)
    {
        if (!TGameMaterialManager::Precedes(table[i - 1], table[i]))
            return FailContent(error, file, 0,
                               std::string("'") + table[i].surface.asChar() + ":" + table[i].group.asChar() +
                                   "' is declared twice");
    }

    // The array is passed by pointer into content, so the vector must not be resized while the
    // manager refers to it.
    g_GameMaterialManager->SetArray(TGameMaterial::TypeId, content.materials.data(),
                                    static_cast<int32_t>(content.materials.size()));
    // The block's length is given in bytes, unlike the array's count of records above.
    g_GameMaterialManager->SetBlock(0, table.data(), static_cast<int32_t>(table.size() * sizeof(TGameMaterialEntry)));
    return true;
}
