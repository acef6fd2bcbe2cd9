#pragma once
// TVegetationBlock: the vegetation manager's raw block, 152 bytes as level
// images carry it (memory key 122): two parameter vectors for the vegetation
// shaders (their components every other float), the third component of
// parameter vector 0, the materials that receive the vegetation texture, the
// texture itself and the scale of packed instance positions.

#include "core/cluster/TClusterHandle.h"
#include "core/math/TVector.h"

#include <cstddef>
#include <cstdint>

struct TVegetationBlock
{
    static constexpr int Size = 152;
    static constexpr int MaxMaterials = 8;

    // Parameter vector 1 from floats 0, 2, 4, 6; vector 2 from 20, 22, 24, 26.
    TVector GetVector1() const { return TVector(vector1[0], vector1[2], vector1[4], vector1[6]); }
    TVector GetVector2() const { return TVector(vector2[0], vector2[2], vector2[4], vector2[6]); }
    // The material count cut into 0..8.
    int GetMaterialCount() const;

    float vector1[8] = {};
    float vectorZ = 1.0f;
    int32_t materialCount = 0;
    TClusterHandle aMaterial[MaxMaterials] = {};
    TClusterHandle texture;
    float positionScale = 1.0f;
    float vector2[8] = {};
    uint8_t reserved[40] = {};
};

static_assert(sizeof(TVegetationBlock) == TVegetationBlock::Size, "the vegetation block is 152 bytes");
static_assert(offsetof(TVegetationBlock, vectorZ) == 32 && offsetof(TVegetationBlock, materialCount) == 36 &&
                  offsetof(TVegetationBlock, aMaterial) == 40 && offsetof(TVegetationBlock, texture) == 72 &&
                  offsetof(TVegetationBlock, positionScale) == 76 && offsetof(TVegetationBlock, vector2) == 80,
              "the vegetation block's layout");
