/*
 * Moves a prop between its lent full-detail instance and its imposter. Enabling, Activate and
 * SetVisible either queue the prop in its pool or ask for an instance; __CreateInstance hooks the
 * instance under the prop's node and tells the proxy, script, listeners and methods, and
 * __ReleaseInstance unhooks it and hands it back. FlagQueued mirrors membership of the pool's
 * update list and FlagInView mirrors a count in the pool, so flag and pool must change together.
 * FlagImposterForced marks a prop that could not get an instance or was told to stay on its
 * imposter.
 */
#include "engine/render/props/TProp.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "core/math/TRandom.h"
#include "core/system/TTimer.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/props/PropNodeBlock.h"
#include "engine/render/scene/ScriptObjectArgument.h"
#include "engine/render/imposters/TImposter.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropManager.h"
#include "engine/render/props/TPropProxy.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/commands/TScript.h"

#include <cstddef>

namespace {

constexpr TName PropCause{NameHash("TProp")};
constexpr float ParkingRange = 1000.0f;

} // namespace

TClassDescription& TProp::GetDescription()
{
    static const TProp prototype;
    static TClassDescription description(
        "TProp", TypeId, sizeof(TProp), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TProp, pNode), TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pPropData", offsetof(TProp, pPropData),
                              TPropData::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pPropDataPool", offsetof(TProp, pPropDataPool),
                              TPropDataPool::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pImposter", offsetof(TProp, pImposter),
                              TImposter::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pMethods", offsetof(TProp, pMethods), 0),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pProxy", offsetof(TProp, pProxy), 0),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pNext", offsetof(TProp, pNext), TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pPrev", offsetof(TProp, pPrev), TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pNext2", offsetof(TProp, pNext2), TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TProp::pPrev2", offsetof(TProp, pPrev2), TypeId),
        });
    return description;
}

TClassDescription& TPropProxy::GetDescription()
{
    static TClassDescription description(
        "TPropProxy", TypeId, sizeof(TPropProxy), nullptr, 0,
        {
            TFieldDescription(TFieldDescription::Pointer, "TPropProxy::pProp", offsetof(TPropProxy, pProp),
                              TProp::TypeId),
        });
    return description;
}

namespace {

[[maybe_unused]] TClassDescription& s_PropDescription = TProp::GetDescription();
[[maybe_unused]] TClassDescription& s_ProxyDescription = TPropProxy::GetDescription();

} // namespace

TProp::TProp() : TNodeObject(ClassNames::TProp)
{
}

bool TProp::__IsEnabled() const
{
    return pNode && pNode->IsEnabled();
}

float& TProp::FindOrAddValue(TName valueName)
{
    int index = namedValues.Find(valueName);
    if (index < 0)
    {
        namedValues.Insert(TMapKey<TName, float>{valueName, 0.0f});
        index = namedValues.Find(valueName);
    }
    return namedValues[index].value;
}

float* TProp::FindValue(TName valueName)
{
    const int index = namedValues.Find(valueName);
    return index < 0 ? nullptr : &namedValues[index].value;
}

void TProp::__Queue()
{
    // A prop without a pool is not flagged, so a later call, once it has one, still queues it.
    if ((flags & FlagQueued) || !pPropDataPool)
        return;
    flags |= FlagQueued;
    pPropDataPool->__InsertUpdate(this);
}

void TProp::__RemoveFromUpdateList()
{
    if (!(flags & FlagQueued))
        return;
    flags &= ~FlagQueued;
    if (pPropDataPool)
        pPropDataPool->__RemoveUpdate(this);
}

void TProp::_Notify(TPropData* instance, bool activate)
{
    // Global listeners hear of the change only with FlagNotify set, and before pMethods, which is
    // called whatever the flag.
    if ((flags & FlagNotify) && g_PropManager)
    {
        for (int i = 0; i < g_PropManager->GetListenerCount(); ++i)
        {
            TPropMethods* listener = g_PropManager->GetListener(i);
            activate ? listener->OnPropActivate(this, instance) : listener->OnPropDeactivate(this, instance);
        }
    }
    if (pMethods)
        activate ? pMethods->OnPropActivate(this, instance) : pMethods->OnPropDeactivate(this, instance);
}

void TProp::_RunScript(TScript* script)
{
    TScript::SetArgument(0, MakeScriptObjectArgument(this), script);
    TVariableValue result;
    script->Run(&result);
}

int TProp::__CreateInstance()
{
    if (pPropData)
        return 0;
    TPropData* instance = pPropDataPool ? pPropDataPool->__AllocateInstance(this) : nullptr;
    if (!instance)
    {
        // The pool had nothing to lend or there is no pool. The flag lets Activate ask again later
        // even where __CheckLod reports the imposter, and a successful request clears it.
        flags |= FlagImposterForced;
        return 1;
    }
    flags &= ~FlagImposterForced;
    pPropData = instance;
    TNode* root = instance->pNode;
    if (root && pNode)
        TNode::SetLink(pNode, root);
    instance->stamp = g_Timer ? g_Timer->GetUpdateCount() : 0;
    instance->pProp = this;
    if (root)
        root->SetLocalTransform(TMatrix(1.0f), PropCause);

    // Particles are switched off while the instance is posed, enabled and scripted. The relative
    // On further down pairs with this Off, so a return added between the two would leave the pair
    // unbalanced.
    if (g_ParticleManager)
        g_ParticleManager->SetVisible(TParticleManager::Off, TParticleManager::Relative);
    if (pProxy)
        pProxy->OnInstanceAttach(instance);
    if (root)
        root->Enable(TNode::On, TNode::Own);
    if (TScript* script = instance->pScriptActivate)
    {
        script->Prepare();
        _RunScript(script);
    }
    if (g_ParticleManager)
        g_ParticleManager->SetVisible(TParticleManager::On, TParticleManager::Relative);

    // Without an imposter there is nothing to cross-fade, so the prop leaves the update list once
    // it has its instance.
    if (pImposter)
    {
        if (root)
            pImposter->LinkMeshes(root, PropNodeBlockLength(root));
    }
    else
        __RemoveFromUpdateList();

    _Notify(instance, true);
    if (pProxy)
        pProxy->OnInstanceActive(instance);
    return 0;
}

void TProp::__ReleaseInstance()
{
    TPropData* instance = pPropData;
    if (!instance)
        return;
    // Listeners and proxy come first, while the instance is still linked under the prop's node and
    // its pose can be read.
    _Notify(instance, false);
    if (pProxy)
        pProxy->OnInstanceDetach(instance);

    TNode* root = instance->pNode;
    if (root)
    {
        // The child slot is emptied, not removed, so the child count stays and code walking the
        // children must expect null. Only the first slot is checked.
        if (pNode && pNode->GetChildCount() > 0 && pNode->children[0].pNode == root)
            pNode->children[0].pNode = nullptr;
        if (root->pParent == pNode)
            root->pParent = nullptr;
    }
    if (TScript* script = instance->pScriptDeactivate)
        _RunScript(script);

    if (pPropDataPool)
        pPropDataPool->__FreeInstance(instance);
    instance->pProp = nullptr;
    if (root)
    {
        root->Enable(TNode::Off, TNode::Own);
        // The idle root goes back to the identity, or, with parking on, gets a random row 3 drawn
        // with a range of 1000.
        TMatrix parked(1.0f);
        if (g_PropManager && g_PropManager->parking)
            parked.SetRow(3, g_Random.GetVector(ParkingRange));
        root->SetLocalTransform(parked, TName());
    }

    pPropData = nullptr;
    // Flag and counter go down together, so one prop is not taken out of the pool's in-view count
    // twice.
    if (flags & FlagInView)
    {
        flags &= ~FlagInView;
        if (pPropDataPool)
            --pPropDataPool->inView;
    }
}

void TProp::Deactivate(bool stayOnImposter)
{
    if (!pPropData)
    {
        __RemoveFromUpdateList();
        return;
    }
    const bool enabled = __IsEnabled();
    if (enabled)
        __Queue();
    // The flag is already set when __CheckLod(1) runs below, and it outlasts the release; a later
    // successful __CreateInstance clears it.
    if (stayOnImposter)
        flags |= FlagImposterForced;
    else if (!enabled)
        __RemoveFromUpdateList();
    __ReleaseInstance();
    if (stayOnImposter)
        __CheckLod(1);
}

int TProp::Activate(int mode)
{
    // Mode 0 respects the node's enable state and, without FlagRequestOnEnable, only queues. Other
    // modes skip both checks and can ask the pool at once, and mode 2 does so with the key at -1.
    if (mode == 0 && !__IsEnabled())
        return 0;
    if (!(flags & FlagRequestOnEnable) && mode == 0)
    {
        __Queue();
        return 1;
    }
    // A showing imposter normally ends the call, but one forced by an earlier failure does not, so
    // the request is tried again.
    if (__CheckLod(0) && !(flags & FlagImposterForced))
        return 0;
    if (mode == 2)
        key = -1.0f;
    const int created = __CreateInstance();
    if (mode == 2)
        key = 0.0f;
    if (created == 0)
        return 0;
    if (__CheckLod(1))
        return 2;
    __Queue();
    return 1;
}

void TProp::SetVisible(bool show)
{
    if (show)
    {
        flags &= ~FlagFrozen;
        if (!pImposter || !pImposter->queued)
            __CheckLod(1);
        return;
    }
    flags |= FlagFrozen;
    if (!pImposter)
        return;
    if (pImposter->queued)
    {
        if (__IsEnabled())
        {
            if (flags & FlagRequestOnEnable)
                __RequestInstance();
            else
                __Queue();
        }
        pImposter->SetMeshFade(1.0f);
    }
    pImposter->SetFade(0.0f, -1.0f);
}

void TProp::OnEnable(int flag)
{
    if (flag)
    {
        if (!__IsEnabled())
            return;
        if (flags & FlagRequestOnEnable)
            __RequestInstance();
        else
            __Queue();
        return;
    }
    // With FlagKeepWhenDisabled the prop holds on to both its instance and its place in the update
    // list.
    if (flags & FlagKeepWhenDisabled)
        return;
    if (!pPropData)
    {
        __RemoveFromUpdateList();
        return;
    }
    if (__IsEnabled())
        __Queue();
    else
        __RemoveFromUpdateList();
    __ReleaseInstance();
}
