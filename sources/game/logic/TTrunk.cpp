#include "game/logic/TTrunk.h"

#include "core/cluster/TClassDescription.h"
#include "core/system/NameHash.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/props/TProp.h"

#include "engine/render/props/TPropData.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/GameSession.h"

#include <cstddef>

// The two leading words are the interfaces' virtual tables, which a loaded
// log takes from the prototype.
static_assert(offsetof(TTrunk, controlPlayerId) == 2 * sizeof(void*), "a log begins with two virtual tables");

void TTrunk::OnPropActivate(TProp* prop, TPropData* instance)
{
    if (!prop || !instance)
        return;
    pBody = NodeBody(instance->FindNode(TName("Dynamics_Body")));
    TNode* node = pBody ? pBody->pNode : nullptr;
    if (!node)
        return;
    if (initialize)
    {
        InitialBodyMatrix = node->worldMatrix;
        CurrentBodyMatrix = node->worldMatrix;
        initialize = 0;
        // Every log waits hidden until the sawmill spawns it; one the
        // sawmill spawns by this very activation stays out.
        if (!wakeup && !active)
        {
            sleeping = 1;
            if (pProp && pProp->pNode)
                pProp->pNode->Enable(TNode::Off, TNode::Own);
        }
        return;
    }
    node->SetWorldTransform(CurrentBodyMatrix, TName());
}

void TTrunk::OnPropDeactivate(TProp* prop, TPropData* instance)
{
    (void)prop, (void)instance;
    if (pBody && pBody->pNode)
        CurrentBodyMatrix = pBody->pNode->worldMatrix;
    pBody = nullptr;
}

void TTrunk::Spawn()
{
    wakeupmovingdistance = 0.0f;
    wakeup = 1;
    sleeping = 0;
    if (pProp && pProp->pNode)
    {
        pProp->pNode->Enable(TNode::On, TNode::Own);
        pProp->Activate(2);
    }
    if (!pBody)
        return;
    if (pBody->pNode)
        pBody->pNode->SetWorldTransform(InitialBodyMatrix, TName());
    pBody->SetAngularVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
    pBody->SetLinearVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
}

void TTrunk::Release()
{
    active = 1;
    sleeping = 0;
    wakeup = 0;
}

void TTrunk::Consume()
{
    wakeup = 0;
    sleeping = 1;
    active = 0;
    if (pProp && pProp->pNode)
        pProp->pNode->Enable(TNode::Off, TNode::Own);
    // The host's own request: the game passes it on, and every receiver
    // hides the log of that sync index.
    if (GameSession::InGame() && GameSession::LocalPlayerId() == 0)
        GameSession::TellServer(syncIndex, TSpecialCode::HideTrunk, GameSession::NoValue);
}

const TName* TTrunk::GetClassName()
{
    static constexpr TName name{NameHash("TTrunk")};
    return &name;
}

TClassDescription& TTrunk::GetDescription()
{
    using F = TFieldDescription;
    static const TTrunk prototype;
    // Found by the activation in the prop's instance.
    static const TRunTimeField runTime[] = {
        {"TTrunk::pBody", offsetof(TTrunk, pBody), sizeof(TDynamicsBody*)},
    };
    static const TImageRules rules{runTime, {}, nullptr};
    static TClassDescription description(
        "TTrunk", TypeId, sizeof(TTrunk), &prototype, 2,
        {
            F(F::Pointer, "TTrunk::pProp", offsetof(TTrunk, pProp), TProp::TypeId),
            F(F::Pointer, "TTrunk::pBody", offsetof(TTrunk, pBody), TDynamicsBody::TypeId),
        },
        &rules);
    return description;
}

namespace {

// The description joins the registry during static initialisation.
[[maybe_unused]] TClassDescription& s_TrunkDescription = TTrunk::GetDescription();

} // namespace
