/*
 * Describes the imposter data record to the class system by listing its three pointer fields with
 * the type id each points to.
 */
#include "engine/render/imposters/TImposterData.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"

#include <cstddef>

TClassDescription& TImposterData::GetDescription()
{
    // Built once, on the first call. The source field uses the type id number kept in the header,
    // so the prop data class need not be included here.
    static TClassDescription description(
        "TImposterData", TypeId, sizeof(TImposterData), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TImposterData::pTextureColor",
                              offsetof(TImposterData, pTextureColor), TTexture::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TImposterData::pTextureNormal",
                              offsetof(TImposterData, pTextureNormal), TTexture::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TImposterData::pSource", offsetof(TImposterData, pSource),
                              PropDataTypeId),
        });
    return description;
}
