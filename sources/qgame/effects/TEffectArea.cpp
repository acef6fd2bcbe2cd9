/*
 * Builds on the first call the class description of TEffectArea: its size, a default-constructed
 * prototype that must outlive it, and its one pointer field, pNode.
 */
#include "qgame/effects/TEffectArea.h"

#include "core/cluster/TClassDescription.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

TClassDescription& TEffectArea::GetDescription()
{
    static const TEffectArea prototype;
    static TClassDescription description(
        "TEffectArea", TypeId, sizeof(TEffectArea), &prototype, 1,
        {TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TEffectArea, pNode),
                           TNode::TypeId)});
    return description;
}
