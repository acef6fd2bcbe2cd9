/*
 * Turns damage actor sources into actors, attaches each to its node and gives the array to the
 * damage manager. It works in two passes: the first checks every source, the second builds. No
 * node, actor list or manager array is changed until all sources have passed, so a failure needs
 * no undoing.
 */
#include "tools/content/DamageContent.h"

#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "qgame/damage/TDamageManager.h"

#include <cstddef>

namespace {

// False with the error when a list holds more than the actor stores.
bool CheckEntries(const std::string& file, size_t actor, const TDamageActorSource& source, const char* what,
                  size_t count, TContentError& error)
{
    if (count <= static_cast<size_t>(TDamageActor::MaxEntries))
        return true;
    return FailContent(error, file, source.line,
                       "damage actor " + std::to_string(actor) + ": " + std::to_string(count) + " " + what +
                           " (at most 4)");
}

// An explicit node wins over the prop's own; the result is null when the source has neither.
TNode* ActorNode(const TDamageActorSource& source)
{
    if (source.node)
        return source.node;
    return source.prop ? source.prop->pNode : nullptr;
}

// Copies without a bounds check, relying on CheckEntries having passed for the same list. The
// array reference makes the compiler refuse a target of another length.
template <class T>
int32_t CopyEntries(const std::vector<T>& from, T (&to)[TDamageActor::MaxEntries])
{
    for (size_t i = 0; i < from.size(); ++i)
        to[i] = from[i];
    return static_cast<int32_t>(from.size());
}

} // namespace

bool BuildDamageActors(const std::string& file, const std::vector<TDamageActorSource>& sources,
                       TDamageContent& content, TContentError& error)
{
    if (!g_DamageManager)
        return FailContent(error, file, 0, "the program has no damage manager");
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const TDamageActorSource& source = sources[i];
        TNode* node = ActorNode(source);
        // The prop found from the node has to be the very one the source names, so a source with a
        // node but no prop passes only if the search finds none.
        if (!node || TDamageActor::FindProp(node) != source.prop)
            return FailContent(error, file, source.line,
                               "damage actor " + std::to_string(i) + ": its prop is not on its node or above it");
        if (!CheckEntries(file, i, source, "stage nodes", source.stageNodes.size(), error) ||
            !CheckEntries(file, i, source, "second nodes", source.secondNodes.size(), error) ||
            !CheckEntries(file, i, source, "thresholds", source.thresholds.size(), error) ||
            !CheckEntries(file, i, source, "impact nodes", source.impactNodes.size(), error))
            return false;
        // Nothing is attached during this pass, so the node's object count misses the earlier
        // sources that share it. With one place left on a node, the first source there passes with
        // taken 0 and a second fails with taken 1.
        int taken = 0;
        for (size_t k = 0; k < i; ++k)
            taken += ActorNode(sources[k]) == node ? 1 : 0;
        if (node->GetObjectCount() + taken >= TNode::MaxObjects)
            return FailContent(error, file, source.line,
                               "damage actor " + std::to_string(i) + ": its node holds no room for another object");
    }

    // The vector gets its full size at once because the nodes and the manager are given addresses
    // of its elements; growing it later could move them.
    content.actors = std::vector<TDamageActor>(sources.size());
    for (size_t i = 0; i < sources.size(); ++i)
    {
        const TDamageActorSource& source = sources[i];
        TDamageActor& actor = content.actors[i];
        actor.pNode = ActorNode(source);
        actor.maxHealth = source.maxHealth;
        // An actor starts at full health.
        actor.health = source.maxHealth;
        for (int k = 0; k < 6; ++k)
            actor.response[k] = source.response[k];
        actor.stageCount = CopyEntries(source.stageNodes, actor.aNode);
        actor.node1Count = CopyEntries(source.secondNodes, actor.aNode1);
        actor.thresholdCount = CopyEntries(source.thresholds, actor.thresholds);
        actor.impactCount = CopyEntries(source.impactNodes, actor.aImpactNode);
        actor.pNode->AddObject(&actor);
    }
    g_DamageManager->SetArray(TDamageActor::TypeId, content.actors.data(),
                              static_cast<int32_t>(content.actors.size()));
    return true;
}
