#include "engine/system/nodes/TNodeObject.h"

#include "core/cluster/TClassDescription.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

TNode* TNodeObject::GetNodeOrRoot() const
{
    return pNode ? pNode : TNode::GetEmptyNode();
}

// Made on first use, like every node class's description, so that managers
// constructed in an earlier stage of static initialisation can name it.
TClassDescription& TNodeObject::GetDescription()
{
    static const TNodeObject prototype;
    static TClassDescription description(
        "TNodeObject", TypeId, sizeof(TNodeObject), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TNodeObject, pNode),
                              TNode::TypeId),
        });
    return description;
}
