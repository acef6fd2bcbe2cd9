/*
 * Describes the actor's pointer fields for clusters and turns a move of its node into a path, from
 * the old position to the new one, which it hands to the trigger manager.
 */
#include "engine/render/triggers/TTriggerActor.h"
#include "engine/system/commands/TScript.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/render/triggers/TTriggerManager.h"
#include "engine/system/nodes/TNode.h"

#include <cstddef>

TClassDescription& TTriggerActor::GetDescription()
{
    using F = TFieldDescription;
    static const TTriggerActor prototype;
    static TClassDescription description(
        "TTriggerActor", TypeId, sizeof(TTriggerActor), &prototype, 1,
        {
            F(F::Pointer, "TNodeObject::pNode", offsetof(TTriggerActor, pNode), TNode::TypeId),
            F(F::Pointer, "TTriggerActor::pScriptOnEnter", offsetof(TTriggerActor, pScriptOnEnter), TScript::TypeId),
            F(F::Pointer, "TTriggerActor::pScriptOnExit", offsetof(TTriggerActor, pScriptOnExit), TScript::TypeId),
        });
    return description;
}

TTriggerActor::TTriggerActor() : TNodeObject(ClassNames::TTriggerActor)
{
}

void TTriggerActor::OnTransform(TName cause)
{
    (void)cause;
    // Saved before the overwrite, since the manager needs both ends of the path.
    const TVector previous = position;
    // Row 3 holds the translation. It is stored even without a manager, so a later path starts
    // from here.
    position = GetNodeOrRoot()->worldMatrix.GetRow(3);
    if (g_TriggerManager)
        g_TriggerManager->__OnActorMoved(this, previous);
}
