/*
 * Gives the class registry a flare's size, a default-built prototype and the offsets of its node
 * and texture pointers, and sets the fade back to zero when the node is switched.
 */
#include "qgame/effects/TLensFlare.h"

#include "core/cluster/TClassDescription.h"
#include "engine/render/materials/TTexture.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/GameNames.h"

#include <cstddef>

TLensFlare::TLensFlare() : TNodeObject(GameNames::TLensFlare)
{
}

void TLensFlare::OnEnable(int flag)
{
    (void)flag;
    visibility = 0.0f;
}

TClassDescription& TLensFlare::GetDescription()
{
    // Built before the description, which takes its address; being static, it outlives this call.
    static const TLensFlare prototype;
    // pQuery is left out of the pointer fields because the query is made at run time and never
    // comes from the image.
    static TClassDescription description(
        "TLensFlare", TypeId, sizeof(TLensFlare), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TLensFlare, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TLensFlare::pTexture", offsetof(TLensFlare, pTexture),
                              TTexture::TypeId),
        });
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_LensFlareDescription = TLensFlare::GetDescription();

} // namespace
