// The trigger tests run when actors and geometries move, and the enter, exit
// and crossing sequences.
#include "engine/render/scene/ScriptObjectArgument.h"
#include "engine/render/triggers/TTriggerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/commands/TScript.h"

namespace {

// An object without a node counts as disabled.
bool NodeEnabled(const TNodeObject& object)
{
    return object.pNode && object.pNode->IsEnabled();
}

} // namespace

TTriggerGeometry* TTriggerManager::_TestedGeometry(int link)
{
    // Looked up afresh for every link, so a geometry disabled by a script earlier in the walk is
    // already skipped.
    TTriggerGeometry* geometry = links[link].pGeometry;
    return geometry && NodeEnabled(*geometry) ? geometry : nullptr;
}

// The path alone decides the sequence here; the inside mask is not consulted. PathOutside and
// PathInside change nothing and fall to the default case.
void TTriggerManager::__OnActorMoved(TTriggerActor* actor, const TVector& previous)
{
    if (!active || !NodeEnabled(*actor) || !actor->HasValidIndex())
        return;
    // A move of exactly MinMove is still tested.
    if (TVector::Distance(actor->position, previous) < TTriggerActor::MinMove)
        return;
    for (int i = 0; i < links.Count(); ++i)
    {
        TTriggerGeometry* geometry = _TestedGeometry(i);
        if (!geometry)
            continue;
        switch (geometry->TestPath(actor->position, previous))
        {
        case TTriggerGeometry::PathEntered:
            __Enter(actor, geometry);
            break;
        case TTriggerGeometry::PathLeft:
            __Exit(actor, geometry);
            break;
        case TTriggerGeometry::PathCrossed:
            __Cross(actor, geometry);
            break;
        default:
            break;
        }
    }
}

// The moved geometry only gates the call; the loops then compare each eligible actor with all
// enabled linked geometries, not just this one.
void TTriggerManager::__OnGeometryMoved(TTriggerGeometry* moved)
{
    if (!active || !NodeEnabled(*moved))
        return;
    for (int a = 0; a < actors.Count(); ++a)
    {
        TTriggerActor* actor = &actors[a];
        if (!actor->pNode)
            continue;
        // Row 3 of the world matrix is the translation. It is stored before the checks below, so a
        // disabled actor's position is brought up to date too.
        actor->position = actor->pNode->worldMatrix.GetRow(3);
        if (!actor->pNode->IsEnabled() || !actor->HasValidIndex())
            continue;
        const uint32_t bit = actor->GetMaskBit();
        for (int i = 0; i < links.Count(); ++i)
        {
            TTriggerGeometry* geometry = _TestedGeometry(i);
            if (!geometry)
                continue;
            const bool inside = geometry->Contains(actor->position);
            const bool marked = (geometry->insideMask & bit) != 0;
            // Only a disagreement between position and mask acts. For actor 5 the bit is 0x20:
            // outside with mask 0x20 runs __Exit, while inside with mask 0x20 does nothing. A
            // geometry linked twice therefore normally enters once, as the first __Enter sets the
            // bit the second test reads.
            if (inside && !marked)
                __Enter(actor, geometry);
            else if (!inside && marked)
                __Exit(actor, geometry);
        }
    }
}

void TTriggerManager::__Enter(TTriggerActor* actor, TTriggerGeometry* geometry)
{
    // Set before the callbacks, so a script that moves a geometry and causes a nested re-test
    // finds the actor already marked and does not enter it again.
    geometry->insideMask |= actor->GetMaskBit();
    geometry->OnEnter(actor);
    __RunScript(actor->pScriptOnEnter, actor, geometry);
    __RunScript(geometry->pScriptOnEnter, actor, geometry);
}

void TTriggerManager::__Exit(TTriggerActor* actor, TTriggerGeometry* geometry)
{
    // Clears this actor's bit alone: mask 0x21 without actor 5 becomes 0x01, and actor 0 stays
    // inside.
    geometry->insideMask &= ~actor->GetMaskBit();
    geometry->OnExit(actor);
    __RunScript(actor->pScriptOnExit, actor, geometry);
    __RunScript(geometry->pScriptOnExit, actor, geometry);
}

void TTriggerManager::__Cross(TTriggerActor* actor, TTriggerGeometry* geometry)
{
    // Not the same as __Enter followed by __Exit: both callbacks come before the first script, and
    // the mask is never touched.
    geometry->OnEnter(actor);
    geometry->OnExit(actor);
    __RunScript(actor->pScriptOnEnter, actor, geometry);
    __RunScript(geometry->pScriptOnEnter, actor, geometry);
    __RunScript(actor->pScriptOnExit, actor, geometry);
    __RunScript(geometry->pScriptOnExit, actor, geometry);
}

void TTriggerManager::__RunScript(TScript* script, TTriggerActor* actor, TTriggerGeometry* geometry)
{
    if (!script)
        return;
    // Both arguments are written before each run, because one script may serve many actor and
    // geometry pairs.
    TScript::SetArgument(0, MakeScriptObjectArgument(actor), script);
    TScript::SetArgument(1, MakeScriptObjectArgument(geometry), script);
    // Run needs somewhere to put its result, which is dropped here: a script's return value cannot
    // influence the sequence.
    TVariableValue result;
    script->Run(&result);
}
