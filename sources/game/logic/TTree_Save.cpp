// A tree's "tree" chunk: its stored poses and state, then whether its
// props held instances and its bodies and nodes were shown. The poses are
// refreshed from the bound bodies before writing; reading releases both
// instances, takes the stored values and forces the instances back that
// were held, which puts the bodies where the file says.
#include "game/logic/TTree.h"

#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/SaveFields.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>

namespace {

constexpr const char* TreeSavePrefix = "TTree::OnSaveGame(): error: ";
constexpr const char* TreeLoadPrefix = "TTree::OnLoadGame(): error: ";

bool Shown(const TNode* node)
{
    return node && node->IsEnabled();
}

bool Active(const TProp* prop)
{
    return prop && prop->pPropData;
}

// The payload's rows up to the flags, in stream order, for the writer and
// the reader alike (SaveFields' TWriter or TReader): the poses, the steps,
// the branch count and as many branch poses, the state. The writer passes
// the count it writes; the reader gets the count it read.
template <class TFields>
void TransferRows(TTree& tree, TFields& fields, int32_t& branches)
{
    fields.Matrix(tree.CurrentImposterBodyMatrix, "CurrentImposterBodyMatrix");
    fields.Matrix(tree.InitialBodyMatrix, "InitialBodyMatrix");
    fields.Matrix(tree.CurrentBodyMatrix, "CurrentBodyMatrix");
    fields.Int(tree.bodyvisible, "bodyvisible");
    fields.Int(tree.bodyenabled, "bodyenabled");
    fields.Int(tree.initialize, "initialize");
    fields.Int(tree.initializebranches, "initializebranches");
    fields.Int(branches, "branchescount");
    for (int i = 0; i < std::min(branches, static_cast<int32_t>(TTree::MaxBranches)); ++i)
        fields.Matrix(tree.aBranchMtx[i], "aBranchMtx[i]");
    fields.Int(tree.dead, "dead");
    fields.Int(tree.cutted, "cutted");
    fields.Int(tree.cuttingVehicle, "cuttingVehicle");
    fields.Int(tree.cuttingenabled, "cuttingenabled");
    fields.Int(tree.showsign, "showsign");
    fields.Int(tree.mpmessage, "mpmessage");
    fields.Float(tree.mpidletime, "mpidletime");
}

} // namespace

void TTree::_StorePoses()
{
    if (pBody && pBodyNode)
        CurrentBodyMatrix = pBodyNode->worldMatrix;
    if (pImposterBody && pImposterBody->pNode)
        CurrentImposterBodyMatrix = pImposterBody->pNode->worldMatrix;
    _StoreBranches();
}

int TTree::OnSaveGame(TGameSaveContext& context)
{
    _StorePoses();
    SaveFields::TWriter out(context, TreeSavePrefix);
    int32_t branches = pDebranching ? pDebranching->GetChildCount() : 0;
    TransferRows(*this, out, branches);
    out.Flag(Active(pProp), "pProp->isActive()");
    out.Flag(Active(pImposterProp), "pImposterProp->isActive()");
    out.Flag(pBody != nullptr, "pBody ? 1 : 0");
    if (pBody)
        out.Flag(Shown(pBody->pNode), "pBody->GetNode()->isShown()");
    out.Flag(pImposterBody != nullptr, "pImposterBody ? 1 : 0");
    if (pImposterBody)
    {
        out.Flag(Shown(pImposterBody->pNode), "pImposterBody->GetNode()->isShown()");
        out.Flag(pImposterBody->GetDynamic() != 0, "pImposterBody->isEnabled()");
    }
    out.Flag(pImposterProp != nullptr, "pImposterProp ? 1 : 0");
    if (pImposterProp)
        out.Flag(Shown(pImposterProp->pNode), "pImposterProp->GetNode()->isShown()");
    return out.Failed();
}

int TTree::OnLoadGame(TGameSaveContext& context)
{
    // The instances come back by the stored flags, with the stored poses.
    if (pProp)
        pProp->Deactivate(false);
    if (pImposterProp)
        pImposterProp->Deactivate(false);

    SaveFields::TReader in(context, TreeLoadPrefix);
    int32_t branches = 0;
    TransferRows(*this, in, branches);
    const int32_t propActive = in.Flag("isactive");
    const int32_t imposterActive = in.Flag("isactive");
    const int32_t bodyBound = in.Flag("pBody");
    const int32_t bodyShown = bodyBound ? in.Flag("isshown") : 0;
    const int32_t imposterBodyBound = in.Flag("pImposterBody");
    const int32_t imposterBodyShown = imposterBodyBound ? in.Flag("isshown") : 0;
    const int32_t imposterBodyEnabled = imposterBodyBound ? in.Flag("isenabled") : 0;
    const int32_t imposterPropPresent = in.Flag("pImposterProp");
    const int32_t imposterPropShown = imposterPropPresent ? in.Flag("isshown") : 0;
    if (in.Failed())
        return 1;

    if (propActive && pProp)
        pProp->Activate(2);
    if (imposterActive && pImposterProp)
        pImposterProp->Activate(2);
    if (bodyBound && !pBody)
        LOG_PRINT("TTree::OnLoadGame(): ", "pBody-TreeLoad: Something is not right.");
    else if (bodyBound && pBody->pNode)
        pBody->pNode->Enable(bodyShown, TNode::Own);
    if (imposterBodyBound && !pImposterBody)
        LOG_PRINT("TTree::OnLoadGame(): ", "pImposterBody-TreeLoad: Something is not right.");
    else if (imposterBodyBound)
    {
        if (pImposterBody->pNode)
            pImposterBody->pNode->Enable(imposterBodyShown, TNode::Own);
        pImposterBody->SetDynamic(imposterBodyEnabled ? 1 : 0);
    }
    if (imposterPropPresent && !pImposterProp)
        LOG_PRINT("TTree::OnLoadGame(): ", "pImposterProp-TreeLoad: Something is not right.");
    else if (imposterPropPresent && pImposterProp->pNode)
        pImposterProp->pNode->Enable(imposterPropShown, TNode::Own);
    return 0;
}
