#pragma once
// TImposterData: one kind of imposter (class type 44): its colour and normal
// atlases, the per-data shader vectors that TImposterDataParameters hands to
// the imposter shaders, the bounding box of every imposter of this kind and
// the prop data it stands for. Records live in the imposter manager's
// cluster array; the array index is the data index packed into each quad.

#include "core/math/TBox.h"
#include "core/math/TVector.h"

#include <cstdint>

class TClassDescription;
class TPropData;
class TTexture;

class TImposterData
{
public:
    static constexpr uint16_t TypeId = 44;
    static constexpr uint16_t PropDataTypeId = 29;
    static constexpr int ShaderVectorCount = 16;
    // Vectors of the first array that reach the shaders.
    static constexpr int SharedVectorCount = 8;
    static constexpr int ExtraVectorCount = 2;

    static TClassDescription& GetDescription();

    int32_t reserved0 = 0;
    TTexture* pTextureColor = nullptr;
    TTexture* pTextureNormal = nullptr;
    // Given to the shaders as a float (vector 9, w).
    int32_t dataValue = 0;
    int32_t reserved1 = 1;
    TVector shaderVectors[ShaderVectorCount] = {};
    TVector shaderVectors2[ExtraVectorCount] = {};
    TBox bounds{};
    TPropData* pSource = nullptr;
    int32_t reserved2 = 0;
};
