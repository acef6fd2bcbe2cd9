#pragma once
// A level's damage actors, built from plain values into the running
// program's damage manager: each actor hangs on a node at or below its prop
// (the prop whose "health" it keeps, which the actor finds again when its
// node is enabled) with the nodes of its stages, a second node per
// stage where one is given (null for none), its stage thresholds as
// fractions of the maximum and the nodes whose hits count as direct. The
// level's cluster image is then saved from the managers; the same values
// give the same bytes.
//
// An actor whose prop is not on its node or above it, with more than four
// entries of any list, or whose node holds no room for another object is
// refused.

#include "qgame/damage/TDamageActor.h"
#include "tools/content/ShaderContent.h"

#include <string>
#include <vector>

class TNode;
class TProp;

struct TDamageActorSource
{
    // Null for an actor without a prop (it then needs a node with no prop
    // above it).
    TProp* prop = nullptr;
    // Where the actor hangs; null for the prop's own node.
    TNode* node = nullptr;
    float maxHealth = 100.0f;
    // TDamageActor::DirectFactorA ... AreaReductionB.
    float response[6] = {};
    std::vector<TNode*> stageNodes;
    std::vector<TNode*> secondNodes;
    std::vector<float> thresholds;
    std::vector<TNode*> impactNodes;
    // Where the values came from, for errors (0: unknown).
    int line = 0;
};

struct TDamageContent
{
    // The records the manager's array and the nodes refer to until the
    // image is saved.
    std::vector<TDamageActor> actors;
};

// Fills the manager and attaches each actor to its node; false with the
// first error, reported against file, and then nothing is attached.
bool BuildDamageActors(const std::string& file, const std::vector<TDamageActorSource>& sources,
                       TDamageContent& content, TContentError& error);
