/*
 * Constructs controllers and describes their record, listing the node pointer as its one field.
 */
#include "engine/dynamics/TController.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

TController::TController() : TNodeObject(ClassNames::TController)
{
}

TClassDescription& TController::GetDescription()
{
    using F = TFieldDescription;
    // Static, and declared before the description, which is given its address and outlives this
    // call.
    static const TController prototype;
    static TClassDescription description(
        "TController", TypeId, sizeof(TController), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TController, pNode), TNode::TypeId),
        });
    return description;
}
