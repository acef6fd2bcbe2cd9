#include "qgame/loading/TUIIntro.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"

#include <cstddef>
#include <type_traits>

// Copied bytewise into and out of images: no virtual table, no prototype.
static_assert(std::is_standard_layout_v<TUIIntro> && std::is_trivially_copyable_v<TUIIntro>);
// The 32-bit words lie where the intro format puts them; the pictures are
// pointer-sized words from offset 104 on.
static_assert(offsetof(TUIIntro, crossFade) == 12);
static_assert(offsetof(TUIIntro, referenceWidth) == 16);
static_assert(offsetof(TUIIntro, fadeIn) == 28);
static_assert(offsetof(TUIIntro, fadeOut) == 32);
static_assert(offsetof(TUIIntro, displayTimes) == 36);
static_assert(offsetof(TUIIntro, pictureCount) == 100);
static_assert(offsetof(TUIIntro, aTexture) == 104);

TClassDescription& TUIIntro::Description()
{
    static TClassDescription description("TUIIntro", TypeId, sizeof(TUIIntro), nullptr, 0,
                                         {
                                             TFieldDescription(TFieldDescription::Pointer, "aTexture",
                                                               offsetof(TUIIntro, aTexture), TTexture::TypeId,
                                                               MaxPictures),
                                         });
    return description;
}

namespace {

// Registered with the other descriptions during static initialisation.
[[maybe_unused]] TClassDescription& s_UIIntroDescription = TUIIntro::Description();

} // namespace
