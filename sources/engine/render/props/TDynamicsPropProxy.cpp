/*
 * Carries the pose, sleep and breakage of a prop's physical pieces from one lent instance to the
 * next. The proxy's Initialize borrows an instance and records its bodies and joints; after that,
 * detaching captures the pieces and mends the instance, attaching writes the matrices and switches
 * off broken joints, and activation writes the matrices again and puts bodies to sleep. Offsets,
 * matrices and both masks share one entry order: bodies first, then joints. A bit in stateMask
 * means asleep for a body entry and broken for a joint entry.
 */
#include "engine/render/props/TDynamicsPropProxy.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/props/PropNodeBlock.h"
#include "engine/render/imposters/TImposter.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/system/nodes/TNode.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

const TVector Still{0.0f, 0.0f, 0.0f, 1.0f};

TDynamicsBody* BodyOf(TNode* node)
{
    return static_cast<TDynamicsBody*>(node->FindObject(ClassNames::TDynamicsBody));
}

TDynamicsJoint* JointOf(TNode* node)
{
    return static_cast<TDynamicsJoint*>(node->FindObject(ClassNames::TDynamicsJoint));
}

void Gather(TNode* node, std::vector<TNode*>& bodies, std::vector<TNode*>& joints)
{
    // Past 16 bodies or joints further ones are left out, but the walk goes on, as the other list
    // may have room. A node with both objects lands in both lists and so gets two entries.
    if (BodyOf(node) && bodies.size() < TDynamicsStateSave::MaxBodies)
        bodies.push_back(node);
    if (JointOf(node) && joints.size() < TDynamicsStateSave::MaxJoints)
        joints.push_back(node);
    for (int c = 0; c < node->GetChildCount(); ++c)
    {
        if (TNode* child = node->GetChild(c))
            Gather(child, bodies, joints);
    }
}

// Sets a node's own enable bit again after a restore; the node's objects
// hear of it when its parent is enabled, and the children get their
// inherited bit.
void Reenable(TNode* node)
{
    if (!(node->flags & TNode::FlagEnabled))
        node->Enable(TNode::On, TNode::Own);
}

} // namespace

TClassDescription& TDynamicsPropProxy::GetDescription()
{
    static const TDynamicsPropProxy prototype;
    static TClassDescription description(
        "TDynamicsPropProxy", TypeId, sizeof(TDynamicsPropProxy), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TPropProxy::pProp", offsetof(TDynamicsPropProxy, pProp),
                              TProp::TypeId),
        });
    return description;
}

namespace {

[[maybe_unused]] TClassDescription& s_DynamicsPropProxyDescription = TDynamicsPropProxy::GetDescription();

} // namespace

int TDynamicsStateSave::EntryCount() const
{
    return std::clamp<int>(entryCount, 0, MaxEntries);
}

TNode* TDynamicsStateSave::EntryNode(TNode* root, int i) const
{
    return PropNodeAt(root, aNodeOffset[i]);
}

void TDynamicsStateSave::Initialize(TDynamicsStateSave& state, TNode* root)
{
    std::vector<TNode*> bodies;
    std::vector<TNode*> joints;
    if (root)
        Gather(root, bodies, joints);
    // At most 16 + 16 = 32 entries, so the arrays hold them and the shifts below stay within bit
    // 31.
    state.entryCount = static_cast<int32_t>(bodies.size() + joints.size());
    state.bodyMask = 0;
    state.stateMask = 0;
    int entry = 0;
    for (TNode* node : bodies)
    {
        state.aNodeOffset[entry] = static_cast<int32_t>(PropNodeOffset(root, node));
        state.aMatrix[entry] = node->localMatrix;
        // With two bodies and one joint bodyMask ends as 0x3, and entry 2, with its bit clear, is
        // read as a joint.
        state.bodyMask |= 1u << entry;
        ++entry;
    }
    for (TNode* node : joints)
    {
        state.aNodeOffset[entry] = static_cast<int32_t>(PropNodeOffset(root, node));
        state.aMatrix[entry] = node->localMatrix;
        ++entry;
    }
}

void TDynamicsStateSave::Capture(TDynamicsStateSave& state, TNode* root)
{
    state.stateFlags &= ~FlagRestored;
    const int count = state.EntryCount();
    for (int i = 0; i < count; ++i)
    {
        TNode* node = state.EntryNode(root, i);
        if (!node)
            continue;
        state.aMatrix[i] = node->localMatrix;
        const uint32_t bit = 1u << i;
        if (state.bodyMask & bit)
        {
            TDynamicsBody* body = BodyOf(node);
            if (!body)
                continue;
            if (body->IsSleeping())
                state.stateMask |= bit;
            else
            {
                // The state has no room for velocities: an awake body is stopped before the
                // instance goes back, and its motion does not carry over.
                state.stateMask &= ~bit;
                body->SetAngularVelocity(Still);
                body->SetLinearVelocity(Still);
            }
        }
        else if (TDynamicsJoint* joint = JointOf(node))
        {
            // A broken joint's node that a restore disabled has no joint of
            // its own made in this instance, so its joint cannot report the
            // break: the node being off keeps it broken.
            const bool keptOff = (state.stateMask & bit) && !(node->flags & TNode::FlagEnabled);
            if (joint->IsBroken() || keptOff)
                state.stateMask |= bit;
            else
                state.stateMask &= ~bit;
        }
    }
}

void TDynamicsStateSave::Restore(TDynamicsStateSave& state, TNode* root, int flags)
{
    state.stateFlags |= FlagRestored;
    const int count = state.EntryCount();
    // True only for joint entries marked broken, and only when the caller asked for it; without
    // the flag a broken joint's node is neither switched off nor held back from enabling.
    auto brokenJoint = [&](int i) {
        const uint32_t bit = 1u << i;
        return (flags & RestoreBrokenJoints) && !(state.bodyMask & bit) && (state.stateMask & bit);
    };
    // The recorded nodes go off before any matrix is written and come on again only after the
    // matrices are in place.
    if (flags & RestoreReenable)
    {
        for (int i = 0; i < count; ++i)
        {
            if (TNode* node = state.EntryNode(root, i))
                node->Enable(TNode::Off, TNode::Own);
        }
    }
    for (int i = 0; i < count; ++i)
    {
        TNode* node = state.EntryNode(root, i);
        if (!node)
            continue;
        node->localMatrix = state.aMatrix[i];
        node->UpdateTransform(TName());
        if (brokenJoint(i))
            node->Enable(TNode::Off, TNode::Own);
    }
    if (flags & RestoreReenable)
    {
        for (int i = 0; i < count; ++i)
        {
            TNode* node = state.EntryNode(root, i);
            if (node && !brokenJoint(i))
                Reenable(node);
        }
    }
    // Sleep comes last, after the transforms and any enabling above. RestoreSleepAll takes in
    // bodies saved awake too, but has an effect only together with RestoreSleep.
    if (flags & RestoreSleep)
    {
        for (int i = 0; i < count; ++i)
        {
            const uint32_t bit = 1u << i;
            if (!(state.bodyMask & bit) || !((state.stateMask & bit) || (flags & RestoreSleepAll)))
                continue;
            TNode* node = state.EntryNode(root, i);
            TDynamicsBody* body = node ? BodyOf(node) : nullptr;
            if (!body)
                continue;
            body->SetAngularVelocity(Still);
            body->SetLinearVelocity(Still);
            body->PutToSleep(0);
        }
    }
}

void TDynamicsStateSave::Mend(const TDynamicsStateSave& state, TNode* root)
{
    const int count = state.EntryCount();
    for (int i = 0; i < count; ++i)
    {
        const uint32_t bit = 1u << i;
        if ((state.bodyMask & bit) || !(state.stateMask & bit))
            continue;
        TNode* node = state.EntryNode(root, i);
        if (node && JointOf(node))
            Reenable(node);
    }
}

void TDynamicsPropProxy::GetMatrix(TMatrix& matrix)
{
    // Set first so that the early returns, and an offset that names no node, leave the identity.
    matrix = TMatrix(1.0f);
    TPropData* instance = pProp ? pProp->pPropData : nullptr;
    if (!instance || !instance->pNode || state.EntryCount() < 1)
        return;
    if (TNode* node = state.EntryNode(instance->pNode, 0))
        matrix = node->worldMatrix;
}

void TDynamicsPropProxy::Initialize()
{
    TProp* prop = pProp;
    if (!prop)
        return;
    prop->__RequestInstance();
    if (!prop->pPropData)
    {
        const bool shows = prop->pImposter && prop->pImposter->queued;
        if (!shows || (prop->flags & TProp::FlagImposterForced))
        {
            // The key stands at -1 only while the instance is asked for and returns to 0 whether
            // or not one was lent.
            prop->key = -1.0f;
            const int failed = prop->__CreateInstance();
            prop->key = 0.0f;
            if (failed && !prop->__CheckLod(1))
                prop->__Queue();
        }
    }
    // An instance the prop already held is recorded here too and given back in the same way. The
    // prop is queued only if its node is enabled.
    if (TPropData* instance = prop->pPropData)
    {
        TDynamicsStateSave::Initialize(state, instance->pNode);
        if (prop->__IsEnabled())
            prop->__Queue();
        else
            prop->__RemoveFromUpdateList();
        prop->__ReleaseInstance();
        return;
    }
    prop->__RemoveFromUpdateList();
}

void TDynamicsPropProxy::OnInstanceAttach(TPropData* instance)
{
    // Runs before __CreateInstance enables the root, so the pieces stand in their saved pose and
    // broken joints are off by then.
    TDynamicsStateSave::Restore(state, instance->pNode, TDynamicsStateSave::RestoreBrokenJoints);
}

void TDynamicsPropProxy::OnInstanceActive(TPropData* instance)
{
    // Runs after the activation script and the listeners, so matrices they changed on recorded
    // nodes are overwritten. Broken joints stay as the attach step left them.
    TDynamicsStateSave::Restore(state, instance->pNode, TDynamicsStateSave::RestoreSleep);
}

void TDynamicsPropProxy::OnInstanceDetach(TPropData* instance)
{
    // The order matters: Capture takes a joint node that is still off as a sign of the break, and
    // Mend switches such nodes on again.
    TDynamicsStateSave::Capture(state, instance->pNode);
    TDynamicsStateSave::Mend(state, instance->pNode);
}
