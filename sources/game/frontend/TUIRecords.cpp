// The class descriptions of the toolkit's cluster records.
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIStyle.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"

#include <cstddef>

// The static is built on the first call, and later calls return the same object. Its entries give
// each texture pointer's offset and target type; offsetof keeps the offsets right when members are
// reordered.
TClassDescription& TUIIcon::GetDescription()
{
    using F = TFieldDescription;
    static TClassDescription description(
        "TUIIcon", TypeId, sizeof(TUIIcon), nullptr, 0,
        {
            F(F::Pointer, "TUIIcon::pNormal", offsetof(TUIIcon, pNormal), TTexture::TypeId),
            F(F::Pointer, "TUIIcon::pDown", offsetof(TUIIcon, pDown), TTexture::TypeId),
            F(F::Pointer, "TUIIcon::pMouseOver", offsetof(TUIIcon, pMouseOver), TTexture::TypeId),
            F(F::Pointer, "TUIIcon::pDisabled", offsetof(TUIIcon, pDisabled), TTexture::TypeId),
            F(F::Pointer, "TUIIcon::pGlow", offsetof(TUIIcon, pGlow), TTexture::TypeId),
        });
    return description;
}

// The single entry is the pointer to the icon, whose own textures TUIIcon::GetDescription lists;
// the style's font, text placement and colours have no entry here.
TClassDescription& TUIStyle::GetDescription()
{
    using F = TFieldDescription;
    static TClassDescription description(
        "TUIStyle", TypeId, sizeof(TUIStyle), nullptr, 0,
        {
            F(F::Pointer, "TUIStyle::pIcon", offsetof(TUIStyle, pIcon), TUIIcon::TypeId),
        });
    return description;
}
