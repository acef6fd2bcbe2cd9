// A tree's life after the cut: it falls as the standing prop's body, lies as
// the lying prop (with its own body and branches) and leaves the world once
// delivered.
#include "game/logic/TTree.h"

#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/GameSession.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

namespace {

// Passed to WakeUp when the fall starts; 1000 seconds is a little under 17 minutes.
constexpr float FallWakeSeconds = 1000.0f;

} // namespace

void TTree::EnableCutting(int on)
{
    // Any nonzero argument is stored as 1, and the sign's flag and node follow the same value.
    cuttingenabled = on ? 1 : 0;
    showsign = cuttingenabled;
    if (pCrossSign)
        pCrossSign->Enable(cuttingenabled, TNode::Own);
}

void TTree::StartFall()
{
    // A tree whose body is already enabled is left alone, so a second call neither wakes it nor
    // plays the sound again.
    if (bodyenabled || !pProp)
        return;
    if (!pBody)
    {
        // The forced instance binds the body through the activation.
        const uint32_t flagsBefore = pProp->flags;
        pProp->flags |= TProp::FlagKeepWhenDisabled;
        pProp->Activate(2);
        if (!pBody)
        {
            // Only the keep bit goes back to its earlier value: set before, it stays set; clear
            // before, it is cleared. Changes the activation made to other flags survive.
            pProp->flags = (pProp->flags & ~TProp::FlagKeepWhenDisabled) |
                           (flagsBefore & TProp::FlagKeepWhenDisabled);
            LOG_ERROR("TTree::StartFall(): error: ", "no standing body bound (no instance free)");
            return;
        }
    }
    pProp->SetVisible(false);
    pProp->flags |= TProp::FlagKeepWhenDisabled;
    pBody->SetDynamic(1);
    bodyenabled = 1;
    cutted = 1;
    pBody->WakeUp(FallWakeSeconds);
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayTreeFalling(pBodyNode);
    // Only the host asks for control, and only while no player holds the tree (-1).
    if (GameSession::InGame() && GameSession::LocalPlayerId() == 0 && GetControlPlayerId() == -1)
        g_MultiPlayerManager->RequestControl(this);
}

bool TTree::_LieDown(int32_t cutBy)
{
    // Checked before anything is changed, so a false return leaves the tree's state as it was.
    if (!pBody || !pProp)
    {
        LOG_ERROR("TTree::_LieDown(): error: ", "no standing body bound");
        return false;
    }
    cuttingVehicle = cutBy;
    bodyvisible = 0;
    dead = 1;
    bodyenabled = 0;
    pBody->SetDynamic(0);
    pProp->SetVisible(false);
    if (pBodyNode)
        pBodyNode->Enable(TNode::Off, TNode::Own);
    // The standing body's last pose is stored before the lying prop is activated below.
    if (pBody->pNode)
        CurrentImposterBodyMatrix = pBody->pNode->worldMatrix;
    if (pImposterProp && pImposterProp->pNode)
    {
        // The lying prop takes over the standing prop's transform before it is enabled and
        // activated.
        if (pProp->pNode)
            pImposterProp->pNode->SetWorldTransform(pProp->pNode->worldMatrix, TName());
        pImposterProp->pNode->Enable(TNode::On, TNode::Own);
        pImposterProp->flags |= TProp::FlagKeepWhenDisabled;
        pImposterProp->Activate(2);
    }
    return true;
}

void TTree::Land()
{
    // Fetched before _LieDown switches the bodies, for the landing sound afterwards.
    TNode* node = pBody ? pBody->pNode : nullptr;
    if (!_LieDown(CutByCutter))
        return;
    mpmessage |= MessageLanded;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayTreeLanding(node);
}

TDynamicsBody* TTree::TakeByFeller()
{
    // Unlike Land, this sets no landed message and plays no sound. The result is also null when
    // the tree lies down but no lying body is bound.
    return _LieDown(CutByFeller) ? pImposterBody : nullptr;
}

void TTree::FellByChainsaw()
{
    TNode* node = pBody ? pBody->pNode : nullptr;
    if (!_LieDown(CutByChainsaw))
        return;
    mpmessage |= MessageLanded;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayTreeLanding(node);
}

void TTree::Remove()
{
    // Added with |= so that a landed bit already set is kept.
    mpmessage |= MessageRemoved;
    if (pImposterBody)
        pImposterBody->SetDynamic(0);
    if (pImposterProp && pImposterProp->pNode)
        pImposterProp->pNode->Enable(TNode::Off, TNode::Own);
}
