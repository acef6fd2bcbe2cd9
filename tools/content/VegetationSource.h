#pragma once
// The readable description of a level's ground vegetation
// (VegetationContent.h gives its lines), read and checked: every name
// known, every number in its range. Errors are "FILE(LINE): error: TEXT".

#include "tools/content/ShaderContent.h"

#include <cstdint>
#include <string>
#include <vector>

struct TVegetationPlantSource
{
    std::string name;
    std::string material;
    float width = 1.0f;
    float height = 1.0f;
    int line = 0;
};

struct TVegetationRecordSource
{
    std::string name;
    // Indices into the plants.
    std::vector<int> plants;
    int line = 0;
};

struct TVegetationPatchSource
{
    int plant = 0;
    int count = 0;
    uint32_t seed = 0;
    int line = 0;
};

struct TVegetationFieldSource
{
    int record = 0;
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    int count = 0;
    uint32_t seed = 0;
    int line = 0;
};

struct TVegetationSource
{
    // Instances a field may hold, and plants a patch may scatter.
    static constexpr int MaxFieldInstances = 20000;
    static constexpr int MaxPatchPlants = 400;

    std::string texture;
    int textureLine = 0;
    std::vector<std::string> materials;
    int materialsLine = 0;
    float scale = 1.0f;
    float height = 1.0f;
    float vector1[4] = {};
    float vector2[4] = {};
    std::vector<TVegetationPlantSource> plants;
    std::vector<TVegetationRecordSource> records;
    std::vector<TVegetationPatchSource> patches;
    int areaCount = 0;
    int areasLine = 0;
    std::vector<TVegetationFieldSource> fields;
};

bool ReadVegetationSource(const std::string& path, TVegetationSource& source, TContentError& error);
