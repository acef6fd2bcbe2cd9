#pragma once
// TPropDataRender: what one kind of vegetation instance looks like in full
// detail (class type 125): up to eight meshes, each with its placement
// relative to the instance. Instances name their record by the data index
// byte of their packed quad.

#include "core/math/TMatrix.h"

#include <cstdint>

class TClassDescription;
class TMesh;
class TNode;

class TPropDataRender
{
public:
    static constexpr uint16_t TypeId = 125;
    static constexpr int MaxMeshes = 8;

    // The mesh count cut into 0..MaxMeshes; a larger count is logged once.
    int GetMeshCount() const;

    static TClassDescription& GetDescription();

    TNode* pRoot = nullptr;
    int32_t meshCount = 0;
    TMesh* aMesh[MaxMeshes] = {};
    TMatrix aMatrix[MaxMeshes];
};
