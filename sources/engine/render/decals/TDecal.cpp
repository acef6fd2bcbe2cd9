/*
 * Reads decal types out of image records and describes the records and the decal vertex to the
 * cluster and mesh code. The class descriptions list the pointer fields together with the type
 * each one points at.
 */
#include "engine/render/decals/TDecal.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"

#include <cstring>

float TDecalType::UStart() const
{
    float value;
    // The word holds the bits of a float; memcpy reinterprets them without breaking the aliasing
    // rules, where a cast would convert the integer's value.
    memcpy(&value, &aWord[1], sizeof(value));
    return value;
}

float TDecalType::UEnd() const
{
    float value;
    memcpy(&value, &aWord[3], sizeof(value));
    return value;
}

const TDecalType* TDecalData::GetType(int index) const
{
    // The count may come from an image: the array has room for MaxTypes.
    const int count = types.Count() < 0 ? 0 : types.Count() > MaxTypes ? MaxTypes : types.Count();
    // With a stored count of 20, indices 0 to 15 are valid and 16 gives null.
    if (index < 0 || index >= count)
        return nullptr;
    return &types[index];
}

TClassDescription& TDecalData::GetDescription()
{
    using F = TFieldDescription;
    static TClassDescription description(
        "TDecalData", TypeId, sizeof(TDecalData), nullptr, 0,
        {
            F(F::Pointer, "TDecalData::pTextureColor", offsetof(TDecalData, pTextureColor), TTexture::TypeId),
            F(F::Pointer, "TDecalData::pTextureNormal", offsetof(TDecalData, pTextureNormal), TTexture::TypeId),
            F(F::Pointer, "TDecalData::pTextureMask", offsetof(TDecalData, pTextureMask), TTexture::TypeId),
        });
    return description;
}

TClassDescription& TDecal::GetDescription()
{
    using F = TFieldDescription;
    static const TDecal prototype;
    static TClassDescription description(
        "TDecal", TypeId, sizeof(TDecal), &prototype, 1,
        {
            F(F::Pointer, "TDecal::pDecalData", offsetof(TDecal, pDecalData), TDecalData::TypeId),
        });
    return description;
}

// The elements must follow the field order of TDecalVertex, whose bytes are copied unchanged: 12
// for the position, 3 x 8 for the frames, 3 x 8 for the texture coordinates and 4 for the colour
// make 64. The last number tells repeated elements apart, 0 to 2.
void MakeDecalVertexFormat(TVertexFormat* format)
{
    const TVertexElement elements[8] = {
        {TName(), 1, 3, 0}, {TName(), 4, 16, 0}, {TName(), 4, 16, 1}, {TName(), 4, 16, 2},
        {TName(), 6, 2, 0}, {TName(), 6, 2, 1},  {TName(), 6, 2, 2},  {TName(), 11, 5, 0},
    };
    TVertexFormat::Set(format, 8, elements);
}
