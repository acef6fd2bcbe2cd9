// A log's sync payload: the seconds since the last one, the physical pose
// of its instance's bodies when its body is bound, its state and whether it
// is shown.
#include "game/logic/TTrunk.h"

#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/GameSession.h"
#include "game/logic/SaveFields.h"
#include "game/logic/SyncContext.h"

namespace {

constexpr const char* TrunkSyncSavePrefix = "TTrunk::OnSaveSync(): error: ";
constexpr const char* TrunkSyncLoadPrefix = "TTrunk::OnLoadSync(): error: ";

} // namespace

// LoadSync reads the fields back in exactly this order, so a field added, dropped or moved here
// needs the same change there.
int TTrunk::OnSaveSync(TSyncStream* stream)
{
    if (!stream || !stream->stream)
        return 1;
    TGameSaveContext context = SyncContext::Over(*stream);
    SaveFields::TWriter out(context, TrunkSyncSavePrefix);
    TNode* root = SyncContext::BodyParent(pBody);
    out.Float(SyncContext::SinceLastWrite(lastsynctime), "pTimer->GetTime() - lastsynctime");
    // The flag tells the reader whether a dynamics record follows; without a bound body it is 0
    // and the state fields come directly after it.
    out.Flag(root != nullptr, "pBody ? 1 : 0");
    if (root && !out.Failed() && _SaveDynamics(root, context))
    {
        LOG_ERROR(TrunkSyncSavePrefix, "save context write error (_SaveDynamics())");
        return 1;
    }
    out.Int(sleeping, "sleeping");
    out.Int(active, "active");
    out.Int(wakeup, "wakeup");
    out.Flag(pProp && pProp->pNode && pProp->pNode->IsEnabled(), "pProp->GetNode()->isShown()");
    return out.Failed();
}

void TTrunk::OnLoadSync(TSyncStream* stream)
{
    LoadSync(stream);
}

int TTrunk::LoadSync(TSyncStream* stream)
{
    if (!stream || !stream->stream)
        return 1;
    TGameSaveContext context = SyncContext::Over(*stream);
    SaveFields::TReader in(context, TrunkSyncLoadPrefix);
    float time = 0.0f;
    in.Float(time, "time");
    const int32_t bound = in.Flag("pBody");
    if (in.Failed())
        return 1;
    if (bound)
    {
        // The record's length is the writer's instance's: it goes into this
        // process's instance or nowhere.
        if (!pBody && pProp)
            pProp->Activate(2);
        // Looked up only after the activation above, since that is what can bind pBody through
        // OnPropActivate.
        TNode* root = SyncContext::BodyParent(pBody);
        if (!root)
        {
            LOG_ERROR(TrunkSyncLoadPrefix, "no pBody bound for its dynamics record");
            return 1;
        }
        if (_LoadDynamics(root, context, time))
            return 1;
    }
    // The state goes through locals seeded with the present values, so a payload that breaks off
    // here leaves sleeping, active and wakeup unchanged; the bodies may already have taken their
    // record by then.
    int32_t sleepingThere = sleeping, activeThere = active, wakeupThere = wakeup;
    in.Int(sleepingThere, "sleeping");
    in.Int(activeThere, "active");
    in.Int(wakeupThere, "wakeup");
    const int32_t shown = in.Flag("isshown");
    if (in.Failed())
        return 1;
    sleeping = sleepingThere;
    active = activeThere;
    wakeup = wakeupThere;
    if (pProp && pProp->pNode)
        pProp->pNode->Enable(shown, TNode::Own);
    return 0;
}

void TTrunk::_SetControlPlayerId(int32_t id)
{
    controlPlayerId = id;
    if (id == -1)
    {
        // A point in time, not a duration: the present time plus the idle delay.
        mpidletime = SyncContext::Now() + SyncContext::IdleDelay;
        if (pBody)
            pBody->PutToSleep(1);
        return;
    }
    // The local player taking control changes nothing but the stored id.
    if (id == GameSession::LocalPlayerId())
        return;
    // A log in play goes back to spawned and awake, its wait counted from zero. The activation
    // comes before the root lookup below, so that a newly bound body is switched too.
    if (active)
    {
        wakeupmovingdistance = 0.0f;
        wakeup = 1;
        sleeping = 0;
        if (pProp && pProp->pNode)
        {
            pProp->pNode->Enable(TNode::On, TNode::Own);
            pProp->Activate(2);
        }
    }
    // Reached for logs out of play too. Player 0 is the host, so the host passes 1 and a client,
    // say player 3, passes 0.
    if (TNode* root = SyncContext::BodyParent(pBody))
        _SetBodiesDynamic(root, GameSession::LocalPlayerId() == 0 ? 1 : 0);
}
