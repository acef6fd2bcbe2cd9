/*
 * Describes the sheltered box class to the class registry, through a description built on first
 * use and requested during static initialisation.
 */
#include "qgame/weather/TWeatherOcclusionBox.h"

#include "core/cluster/TClassDescription.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/GameNames.h"

#include <cstddef>

TWeatherOcclusionBox::TWeatherOcclusionBox() : TNodeObject(GameNames::TWeatherOcclusionBox)
{
}

TClassDescription& TWeatherOcclusionBox::GetDescription()
{
    // Must come before the description, which takes its address. Both are static, so that pointer
    // stays good after the call returns.
    static const TWeatherOcclusionBox prototype;
    static TClassDescription description(
        "TWeatherOcclusionBox", TypeId, sizeof(TWeatherOcclusionBox), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode",
                              offsetof(TWeatherOcclusionBox, pNode), TNode::TypeId),
        });
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_OcclusionBoxDescription = TWeatherOcclusionBox::GetDescription();

} // namespace
