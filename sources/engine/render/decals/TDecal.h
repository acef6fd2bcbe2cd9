#pragma once
// Decal records of cluster images and the decal vertex.
//
// TDecalData (class type 91) names the three textures of a family of decals
// and holds up to 16 decal types; a type's words 1 and 3 are the u range of
// its texture column, and its surface names (ended by a zero name) pick
// further columns of the same width for the surfaces they name.
// TDecal (type 92) picks one type of one decal data.
//
// TDecalVertex is the 64-byte vertex of the static pools' repository data
// and of the dynamic pools: it is copied to the dynamic mesh as it stands.

#include "core/system/TName.h"
#include "core/system/templates/SArray.h"
#include "engine/render/meshes/TVertexFormat.h"

#include <cstddef>
#include <cstdint>

class TClassDescription;
class TTexture;

struct TDecalType
{
    static constexpr int WordCount = 17;
    static constexpr int MaxSurfaces = 8;

    // Word 1 is the u start and word 3 the u end (floats); the others are
    // carried along.
    uint32_t aWord[WordCount] = {};
    TName aSurface[MaxSurfaces] = {};

    float UStart() const;
    float UEnd() const;
};
static_assert(sizeof(TDecalType) == 100, "a decal type is 25 words");

struct TDecalData
{
    static constexpr uint16_t TypeId = 91;
    static constexpr int MaxTypes = 16;

    TTexture* pTextureColor = nullptr;
    TTexture* pTextureNormal = nullptr;
    TTexture* pTextureMask = nullptr;
    uint32_t aWord[2] = {};
    SArray<TDecalType, MaxTypes, 0> types;

    // The type of an index, or null outside the types held.
    const TDecalType* GetType(int index) const;

    static TClassDescription& GetDescription();
};

struct TDecal
{
    static constexpr uint16_t TypeId = 92;

    uint32_t aWord[2] = {0, 1};
    TDecalData* pDecalData = nullptr;
    int32_t typeIndex = 0;

    static TClassDescription& GetDescription();
};

#pragma pack(push, 1)
struct TDecalVertex
{
    float position[3];
    uint16_t frame0[4];
    uint16_t frame1[4];
    uint16_t frame2[4];
    float texture0[2];
    float texture1[2];
    float texture2[2];
    uint32_t color;
};
#pragma pack(pop)
static_assert(sizeof(TDecalVertex) == 64, "the decal vertex is 64 bytes");
static_assert(offsetof(TDecalVertex, frame0) == 12 && offsetof(TDecalVertex, frame1) == 20 &&
                  offsetof(TDecalVertex, frame2) == 28 && offsetof(TDecalVertex, texture0) == 36 &&
                  offsetof(TDecalVertex, texture1) == 44 && offsetof(TDecalVertex, texture2) == 52 &&
                  offsetof(TDecalVertex, color) == 60,
              "the decal vertex's fields");

// The decal vertex format: position, three half4 frame vectors, three float2
// texture coordinates and an A8R8G8B8 colour.
void MakeDecalVertexFormat(TVertexFormat* format);
