/*
 * Describes the help category's layout to the class registry: its size, type number and the
 * offset, type and count of its texture pointers.
 */
#include "game/logic/THelpCategory.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"

#include <cstddef>

TClassDescription& THelpCategory::GetDescription()
{
    // Built on the first call and returned by each later one, so the initialiser below shares it.
    static TClassDescription description(
        "THelpCategory", TypeId, sizeof(THelpCategory), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "THelpCategory::pTexture", offsetof(THelpCategory, pTexture),
                              TTexture::TypeId, TextureCount),
        });
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_HelpCategoryDescription = THelpCategory::GetDescription();

} // namespace
