#pragma once
// TDamageActor (class type 100): a node object that lets shots wear down the
// nearest prop above it in the scene graph. It keeps a health value, shows
// one of up to four damage stages by enabling that stage's nodes and
// disabling the others', and keeps its prop's named value "health" as the
// fraction of its maximum that is left. Levels bring actors in their cluster
// image; the damage manager applies hits to them on its worker step, and
// while it does (g_DamageProcessing) stage switches only wait as the pending
// stage, which the main thread shows at its next update.

#include "core/system/TName.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TNode;
class TProp;
struct TDamageEvent;

class TDamageActor : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 100;
    // Entries of each node list and of the thresholds.
    static constexpr int MaxEntries = 4;

    // Indices of response.
    static constexpr int DirectFactorA = 0;
    static constexpr int AreaFactorA = 1;
    static constexpr int AreaReductionA = 2;
    static constexpr int DirectFactorB = 3;
    static constexpr int AreaFactorB = 4;
    static constexpr int AreaReductionB = 5;

    // Hits below this health leave nothing.
    static constexpr float DestroyedBelow = 0.1f;

    TDamageActor();

    // On enable, takes the nearest prop and restores the health it keeps.
    void OnEnable(int flag) override;
    void OnTransform(TName cause) override { (void)cause; }

    // The first "TProp" object on the node or on a node above it; null when
    // there is none.
    static TProp* FindProp(TNode* node);
    // Makes prop the actor's and restores the health it keeps: ResetHealth
    // when it keeps none, else SetHealth (quiet as given, forced).
    void TakeProp(TProp* prop, bool quiet);

    // The fraction of the maximum that h is; 0 for a maximum of 0 or less.
    float Fraction(float h) const;
    int StageOf(float h) const;
    void SwitchStage(int32_t s, bool quiet, bool force);
    void SetHealth(bool quiet, float h, bool force);
    void ResetHealth();
    // What one event does to this actor (0 when out of reach).
    float DamageOf(const TDamageEvent& event) const;
    bool IsImpactNode(const TNode* node) const;

    static TClassDescription& GetDescription();

    TProp* pProp = nullptr;
    float maxHealth = 100.0f;
    float response[6] = {};
    int32_t stageCount = 0;
    TNode* aNode[MaxEntries] = {};
    int32_t node1Count = 0;
    TNode* aNode1[MaxEntries] = {};
    int32_t thresholdCount = 0;
    float thresholds[MaxEntries] = {};
    int32_t impactCount = 0;
    TNode* aImpactNode[MaxEntries] = {};
    float health = 100.0f;
    int32_t stage = -1;
    int32_t pending = -1;
    int32_t hits = 0;

private:
    // Enables stage s's nodes after disabling the others' (all when forced).
    void _ShowStage(int32_t s, bool force);
    void _SetPropHealth(float fraction);
};
