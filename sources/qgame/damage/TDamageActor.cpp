#include "qgame/damage/TDamageActor.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TClassDescription.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/damage/TDamageEvent.h"
#include "qgame/damage/TDamageManager.h"

#include <cmath>
#include <cstddef>

namespace {

constexpr TName DamageActorName{NameHash("TDamageActor")};

// A count from an image, within the four stored entries.
int Entries(int32_t count)
{
    return count < 0 ? 0 : (count > TDamageActor::MaxEntries ? TDamageActor::MaxEntries : count);
}

void EnableNode(TNode* node, int value)
{
    if (node)
        node->Enable(value, TNode::Own);
}

} // namespace

TClassDescription& TDamageActor::GetDescription()
{
    static const TDamageActor prototype;
    static TClassDescription description(
        "TDamageActor", TypeId, sizeof(TDamageActor), &prototype, 1,
        {
            TFieldDescription(TFieldDescription::Pointer, "TNodeObject::pNode", offsetof(TDamageActor, pNode),
                              TNode::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TDamageActor::pProp", offsetof(TDamageActor, pProp),
                              TProp::TypeId),
            TFieldDescription(TFieldDescription::Pointer, "TDamageActor::aNode", offsetof(TDamageActor, aNode),
                              TNode::TypeId, MaxEntries),
            TFieldDescription(TFieldDescription::Pointer, "TDamageActor::aNode1", offsetof(TDamageActor, aNode1),
                              TNode::TypeId, MaxEntries),
            TFieldDescription(TFieldDescription::Pointer, "TDamageActor::aImpactNode",
                              offsetof(TDamageActor, aImpactNode), TNode::TypeId, MaxEntries),
        });
    return description;
}

namespace {

[[maybe_unused]] TClassDescription& s_DamageActorDescription = TDamageActor::GetDescription();

} // namespace

TDamageActor::TDamageActor() : TNodeObject(DamageActorName)
{
}

TProp* TDamageActor::FindProp(TNode* node)
{
    for (; node; node = node->GetParent())
        if (TNodeObject* object = node->FindObject(ClassNames::TProp))
            return static_cast<TProp*>(object);
    return nullptr;
}

void TDamageActor::OnEnable(int flag)
{
    if (!flag)
        return;
    TProp* prop = FindProp(pNode);
    if (!prop || prop == pProp)
        return;
    TakeProp(prop, true);
}

void TDamageActor::TakeProp(TProp* prop, bool quiet)
{
    pProp = prop;
    const float* kept = prop->FindValue(TDamageManager::HealthName);
    if (!kept)
        ResetHealth();
    else
        SetHealth(quiet, maxHealth * *kept, true);
}

float TDamageActor::Fraction(float h) const
{
    // A maximum of 0 or less has no fraction to give: such an actor shows
    // as worn through rather than dividing by zero.
    if (!(maxHealth > 0.0f))
        return 0.0f;
    const float fraction = h / maxHealth;
    return std::isfinite(fraction) ? fraction : 0.0f;
}

int TDamageActor::StageOf(float h) const
{
    const float f = Fraction(h);
    const int n = Entries(stageCount);
    if (f >= 1.0f || n == 0)
        return 0;
    if (f <= 0.0f)
        return n - 1;
    // As many thresholds as stages, never past the four stored.
    for (int i = 0; i < n; ++i)
        if (thresholds[i] <= f)
            return i;
    return n - 1;
}

void TDamageActor::SwitchStage(int32_t s, bool quiet, bool force)
{
    if (!force && (s == stage || s == -1))
        return;
    if (g_DamageProcessing.load(std::memory_order_acquire))
    {
        pending = s;
        return;
    }
    pending = -1;
    stage = s;
    if (!quiet && g_ParticleManager)
        g_ParticleManager->SetVisible(TParticleManager::Off, TParticleManager::Absolute);
    _ShowStage(s, force);
    if (!quiet && g_ParticleManager)
        g_ParticleManager->SetVisible(TParticleManager::On, TParticleManager::Absolute);
}

void TDamageActor::_ShowStage(int32_t s, bool force)
{
    const int stages = Entries(stageCount);
    const int seconds = Entries(node1Count);
    for (int i = 0; i < stages; ++i)
    {
        if (i == s && !force)
            continue;
        EnableNode(aNode[i], 0);
        if (i < seconds)
            EnableNode(aNode1[i], 0);
    }
    if (s < 0 || s >= stages)
        return;
    EnableNode(aNode[s], 1);
    if (s < seconds)
        EnableNode(aNode1[s], 1);
}

void TDamageActor::SetHealth(bool quiet, float h, bool force)
{
    if (!(h > 0.0f))
        h = 0.0f;
    if (h > maxHealth)
        h = maxHealth > 0.0f ? maxHealth : 0.0f;
    if (h < DestroyedBelow)
        h = 0.0f;
    health = h;
    SwitchStage(StageOf(h), quiet, force);
    _SetPropHealth(Fraction(h));
}

void TDamageActor::ResetHealth()
{
    health = maxHealth;
    stage = -1;
    if (g_DamageProcessing.load(std::memory_order_acquire))
        pending = 0;
    else
    {
        stage = 0;
        _ShowStage(0, false);
    }
    _SetPropHealth(1.0f);
}

void TDamageActor::_SetPropHealth(float fraction)
{
    if (pProp)
        pProp->FindOrAddValue(TDamageManager::HealthName) = fraction;
}

bool TDamageActor::IsImpactNode(const TNode* node) const
{
    if (!node)
        return false;
    const int count = Entries(impactCount);
    for (int i = 0; i < count; ++i)
        if (aImpactNode[i] == node)
            return true;
    return false;
}

float TDamageActor::DamageOf(const TDamageEvent& event) const
{
    const float* v = event.values;
    float d = 0.0f;
    if (!IsImpactNode(event.pHitNode))
    {
        const TMatrix& world = GetNodeOrRoot()->worldMatrix;
        d = TVector::Distance(event.position, TVector(world.m[12], world.m[13], world.m[14]));
    }
    if (d == 0.0f)
        return response[DirectFactorA] * v[TDamageEvent::DirectA] + response[DirectFactorB] * v[TDamageEvent::DirectB];
    float damage = 0.0f;
    if (d < v[TDamageEvent::RadiusA])
        damage += (1.0f - response[AreaReductionA]) * response[AreaFactorA] * v[TDamageEvent::AreaA];
    if (d < v[TDamageEvent::RadiusB])
        damage += (1.0f - response[AreaReductionB]) * response[AreaFactorB] * v[TDamageEvent::AreaB];
    return damage;
}
