/*
 * Turns the control handles of the UX records into pointers on first use, and describes two of the
 * record types to the cluster. Resolve keeps what it found and registers the cache's own address
 * with the cluster; Forget takes both back. Each description is a function-local static, built at
 * its first call.
 */
#include "ux/manager/TUXRecords.h"

#include "core/cluster/TClassDescription.h"
#include "core/cluster/TCluster.h"
#include "ux/manager/TControlManager.h"

#include <cstddef>

namespace UX {

namespace {

// The class type id of the engine's textures and of the game sounds.
constexpr int32_t TextureTypeId = 36;
constexpr int32_t GameSoundTypeId = 111;

// The offset adds the array's start, i whole transitions and the place of the texture pointer
// within one look; i = 2 skips two transitions.
#define UX_STYLE_IMAGE(i)                                                                                              \
    TFieldDescription(TFieldDescription::Pointer, "UX::TTransitionStyle::aTransition[" #i "].Image.pTexture",          \
                      offsetof(TTransitionStyle, aTransition) + (i) * sizeof(TTransition) +                             \
                          offsetof(TTransition, Image) + offsetof(TImage, pTexture),                                    \
                      TextureTypeId)

} // namespace

TControl* TControlReference::Resolve()
{
    // Returning here also keeps one cache from being registered twice.
    if (cached)
        return cached;
    cached = TControlManager::FindControl(handle);
    // The cluster holds the address of this member, so the reference must stay in place while
    // registered. A failed lookup registers nothing and is tried again at the next call.
    if (cached && g_Cluster)
        g_Cluster->AddPointer(&cached);
    return cached;
}

void TControlReference::Forget()
{
    if (cached && g_Cluster)
        g_Cluster->RemovePointer(&cached);
    cached = nullptr;
}

TClassDescription& TTransitionStyle::Description()
{
    static TClassDescription description(
        "UX::TTransitionStyle", TypeId, sizeof(TTransitionStyle), nullptr, 0,
        {UX_STYLE_IMAGE(0), UX_STYLE_IMAGE(1), UX_STYLE_IMAGE(2), UX_STYLE_IMAGE(3), UX_STYLE_IMAGE(4),
         UX_STYLE_IMAGE(5),
         TFieldDescription(TFieldDescription::Pointer, "UX::TTransitionStyle::pSoundOnClick",
                           offsetof(TTransitionStyle, pSoundOnClick), GameSoundTypeId)});
    return description;
}

TClassDescription& TInstanceObject::Description()
{
    static TClassDescription description =
        TClassDescription::Init("UX::TInstanceObject", TypeId, sizeof(TInstanceObject), nullptr, 0);
    return description;
}

} // namespace UX
