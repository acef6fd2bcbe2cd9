// A log's "trunk" chunk: whether its prop held an instance, its state, its
// spawn and current poses and whether it was shown. Reading releases the
// instance, takes the stored values and forces the instance back when it
// was held.
#include "game/logic/TTrunk.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/SaveFields.h"

int TTrunk::OnSaveGame(TGameSaveContext& context)
{
    if (pBody && pBody->pNode)
        CurrentBodyMatrix = pBody->pNode->worldMatrix;
    SaveFields::TWriter out(context, "TTrunk::OnSaveGame(): error: ");
    out.Flag(pProp && pProp->pPropData, "pProp->isActive()");
    out.Int(active, "active");
    out.Int(sleeping, "sleeping");
    out.Int(initialize, "initialize");
    out.Int(wakeup, "wakeup");
    out.Float(wakeupmovingdistance, "wakeupmovingdistance");
    out.Matrix(InitialBodyMatrix, "InitialBodyMatrix");
    out.Matrix(CurrentBodyMatrix, "CurrentBodyMatrix");
    out.Float(mpidletime, "mpidletime");
    out.Flag(pProp && pProp->pNode && pProp->pNode->IsEnabled(), "pProp->GetNode()->isShown()");
    return out.Failed();
}

int TTrunk::OnLoadGame(TGameSaveContext& context)
{
    if (pProp)
        pProp->Deactivate(false);
    SaveFields::TReader in(context, "TTrunk::OnLoadGame(): error: ");
    const int32_t propActive = in.Flag("isactive");
    in.Int(active, "active");
    in.Int(sleeping, "sleeping");
    in.Int(initialize, "initialize");
    in.Int(wakeup, "wakeup");
    in.Float(wakeupmovingdistance, "wakeupmovingdistance");
    in.Matrix(InitialBodyMatrix, "InitialBodyMatrix");
    in.Matrix(CurrentBodyMatrix, "CurrentBodyMatrix");
    in.Float(mpidletime, "mpidletime");
    const int32_t shown = in.Flag("isshown");
    if (in.Failed())
        return 1;
    if (propActive && pProp)
        pProp->Activate(2);
    if (pProp && pProp->pNode)
        pProp->pNode->Enable(shown, TNode::Own);
    return 0;
}
