#pragma once
// A level's game materials, built from plain values into the running
// program's game-material manager: the material records (their effects and
// sounds named by the user ids of emitter data and sound data that the
// program's particle and sound managers already hold) and the lookup table
// of (surface, group) pairs, sorted as the manager searches it. The level's
// cluster image is then saved from the managers; the same values give the
// same bytes.
//
// A row that names no declared material, a pair declared twice and a user id
// that names no emitter data or sound data are refused.

#include "qgame/gamematerial/TGameMaterial.h"
#include "tools/content/ShaderContent.h"

#include <string>
#include <vector>

struct TGameMaterialSource
{
    // What the rows call the material; not stored.
    std::string name;
    float ricochetAngle = 0.0f;
    float ricochetChance = 0.0f;
    float ricochetScatter = 0.0f;
    float ricochetKeep = 0.0f;
    // User ids; empty for none.
    std::string ricochetEffect;
    float ricochetEffectChance = 0.0f;
    std::string ricochetSound;
    std::string impactEffect;
    float impactEffectChance = 0.0f;
    std::string impactSound;
    // Where the values came from, for errors (0: unknown).
    int line = 0;
};

struct TGameMaterialRow
{
    std::string surface;
    std::string group;
    std::string material;
    int line = 0;
};

struct TGameMaterialContent
{
    // The records the manager's array refers to until the image is saved.
    std::vector<TGameMaterial> materials;
};

// Fills the manager; false with the first error, reported against file.
bool BuildGameMaterials(const std::string& file, const std::vector<TGameMaterialSource>& sources,
                        const std::vector<TGameMaterialRow>& rows, TGameMaterialContent& content,
                        TContentError& error);
