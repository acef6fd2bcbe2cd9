// A tree's sync payload: the seconds since the last one, what the tree is
// (dead, which bodies are bound), the lying prop's pose, the physical pose
// of the bound body's subtree, whether the lying prop is shown and the three
// stored matrices. The reader lays the payload out by the writer's
// attributes, whatever this process's tree is, and puts the poses into its
// own bodies.
#include "game/logic/TTree.h"

#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/GameSession.h"
#include "game/logic/SaveFields.h"
#include "game/logic/SyncContext.h"

namespace {

constexpr const char* TreeSyncSavePrefix = "TTree::OnSaveSync(): error: ";
constexpr const char* TreeSyncLoadPrefix = "TTree::OnLoadSync(): error: ";

// The attribute bits.
constexpr int32_t AttributeDead = 0x02;
constexpr int32_t AttributeBody = 0x04;
constexpr int32_t AttributeImposterProp = 0x08;
constexpr int32_t AttributeImposterBody = 0x10;
constexpr int32_t AttributeLanded = 0x20;

TNode* PropNode(const TProp* prop)
{
    return prop ? prop->pNode : nullptr;
}

// The instance held, pinned, for a body that a payload's record needs.
void ForceInstance(TProp* prop)
{
    if (!prop || prop->pPropData)
        return;
    prop->flags |= TProp::FlagKeepWhenDisabled;
    prop->Activate(2);
}

} // namespace

int TTree::OnSaveSync(TSyncStream* stream)
{
    if (!stream || !stream->stream)
        return 1;
    TGameSaveContext context = SyncContext::Over(*stream);
    SaveFields::TWriter out(context, TreeSyncSavePrefix);
    TNode* lyingNode = PropNode(pImposterProp);
    int32_t attributes = 0;
    attributes |= dead ? AttributeDead : 0;
    attributes |= pBody ? AttributeBody : 0;
    attributes |= lyingNode ? AttributeImposterProp : 0;
    attributes |= pImposterBody ? AttributeImposterBody : 0;
    attributes |= (mpmessage & MessageLanded) ? AttributeLanded : 0;

    out.Float(SyncContext::SinceLastWrite(lastsynctime), "pTimer->GetTime() - lastsynctime");
    out.Int(attributes, "attributes");
    if (dead && lyingNode)
        out.Matrix(lyingNode->worldMatrix, "pImposterProp->GetNode()->GetWorldMatrix()");
    TDynamicsBody* body = dead ? pImposterBody : pBody;
    if (body && body->pNode && !out.Failed() && _SaveDynamics(body->pNode, context))
    {
        LOG_ERROR(TreeSyncSavePrefix, "save context write error (_SaveDynamics())");
        return 1;
    }
    out.Flag(lyingNode && lyingNode->IsEnabled(), "pImposterProp->GetNode()->isShown()");
    out.Matrix(SyncContext::Orthonormalised(CurrentImposterBodyMatrix), "CurrentImposterBodyMatrix.Normalize()");
    out.Matrix(SyncContext::Orthonormalised(CurrentImposterBodyMatrixLocal),
               "CurrentImposterBodyMatrixLocal.Normalize()");
    out.Matrix(SyncContext::Orthonormalised(CurrentBodyMatrix), "CurrentBodyMatrix.Normalize()");
    return out.Failed();
}

void TTree::OnLoadSync(TSyncStream* stream)
{
    LoadSync(stream);
}

int TTree::LoadSync(TSyncStream* stream)
{
    if (!stream || !stream->stream)
        return 1;
    TGameSaveContext context = SyncContext::Over(*stream);
    SaveFields::TReader in(context, TreeSyncLoadPrefix);
    float time = 0.0f;
    int32_t attributes = 0;
    in.Float(time, "time");
    in.Int(attributes, "attributes");
    if (in.Failed())
        return 1;
    ForceInstance(pProp);
    const bool deadThere = (attributes & AttributeDead) != 0;
    if (!dead && deadThere)
        Land();

    if (deadThere && (attributes & AttributeImposterProp))
    {
        TMatrix lying(1.0f);
        in.Matrix(lying, "mtx");
        if (in.Failed())
            return 1;
        if (TNode* node = PropNode(pImposterProp))
            node->SetWorldTransform(lying, TName());
    }
    // The record's length is the writer's subtree's: it goes into a body of
    // this process or nowhere.
    if (attributes & (deadThere ? AttributeImposterBody : AttributeBody))
    {
        if (deadThere && !pImposterBody)
            ForceInstance(pImposterProp);
        TDynamicsBody* body = deadThere ? pImposterBody : pBody;
        if (!body || !body->pNode)
        {
            LOG_ERROR(TreeSyncLoadPrefix, "no %s bound for its dynamics record", deadThere ? "pImposterBody" : "pBody");
            return 1;
        }
        if (_LoadDynamics(body->pNode, context, time))
            return 1;
    }

    const int32_t lyingShown = in.Flag("isshown");
    TMatrix imposter = CurrentImposterBodyMatrix;
    TMatrix imposterLocal = CurrentImposterBodyMatrixLocal;
    TMatrix standing = CurrentBodyMatrix;
    in.Matrix(imposter, "CurrentImposterBodyMatrix");
    in.Matrix(imposterLocal, "CurrentImposterBodyMatrixLocal");
    in.Matrix(standing, "CurrentBodyMatrix");
    if (in.Failed())
        return 1;
    if (TNode* node = PropNode(pImposterProp))
        node->Enable(lyingShown, TNode::Own);
    CurrentImposterBodyMatrix = imposter;
    CurrentImposterBodyMatrixLocal = imposterLocal;
    CurrentBodyMatrix = standing;
    return 0;
}

// A tree given up is put to sleep after its bodies are switched: switching
// a body to simulated wakes it, and an awake tree nobody controls is taken
// over again by the host's upkeep.
void TTree::_SetControlPlayerId(int32_t id)
{
    controlPlayerId = id;
    if (id != GameSession::LocalPlayerId())
    {
        if (pProp)
            pProp->Activate(2);
        if (pImposterBody && pImposterBody->pNode)
            _SetBodiesDynamic(SyncContext::BodyParent(pImposterBody), GameSession::LocalPlayerId() == 0 ? 1 : 0);
    }
    if (id != -1)
        return;
    mpidletime = SyncContext::Now() + SyncContext::IdleDelay;
    if (pBody)
        pBody->PutToSleep(1);
    if (pImposterBody)
        pImposterBody->PutToSleep(1);
    if (pProp)
        pProp->flags &= ~TProp::FlagKeepWhenDisabled;
}
