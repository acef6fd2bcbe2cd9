// The spawn pool: spawning, releasing and restarting pooled systems.
#include "core/system/TSystemLog.h"
#include "qfx/ParticleLock.h"
#include "qfx/TQFXParticleManager.h"
#include "qfx/TQParticleEmitter.h"

#include <new>

// Takes a position in the live list, not a pool index, and needs 0 <= position < liveCount.
// Positions shift down when an earlier system is released, so they should not be kept.
TQParticleSystem* TQFXParticleManager::GetLiveSystem(int32_t position) const
{
    return pool[live[position]].System();
}

int32_t TQFXParticleManager::PoolIndex(const TParticleSystem* system) const
{
    // Only addresses are compared, so a pointer to a placed or already released system can be
    // passed and gives -1, unless its entry has been reused.
    for (int32_t i = 0; i < liveCount; ++i)
    {
        if (pool[live[i]].System() == system)
            return live[i];
    }
    return -1;
}

TParticleSystem* TQFXParticleManager::SpawnSystem(TParticleEmitterData* data, TTexture* texture,
                                                  const TMatrix& world, TNode* parent)
{
    // Spawns come from worker threads too (the ballistics step).
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    // The system and its sub-systems pre-simulate within one bound.
    TPresimulationScope presimulation;
    if (!data)
    {
        LOG_ERROR("TQFXParticleManager::SpawnSystem(): error: ", "no emitter data; nothing spawned");
        return nullptr;
    }
    // A full pool is an ordinary outcome and logs nothing; callers have to expect null.
    if (liveCount >= PoolSize)
        return nullptr;

    // Released entries are reused first, the latest one foremost. Since liveCount + freeCount
    // equals nextUnused, an empty free stack means nextUnused equals liveCount, which the check
    // above keeps below PoolSize. With three entries used and one released, that is 2 + 1 = 3.
    const int32_t index = freeCount > 0 ? freeStack[--freeCount] : nextUnused++;
    TPoolEntry& entry = pool[index];
    // Only the system is built anew for each spawn; the entry's emitter and node live on between
    // uses. _Release and _ResetPool run the matching destructor by hand.
    TQParticleSystem* system = new (entry.storage) TQParticleSystem();
    live[liveCount] = index;
    livePosition[index] = liveCount++;

    TNode& node = entry.node;
    // Enabled again without telling the emitter, so that the release's
    // disable reaches the emitter and the nodes of the sub-systems.
    node.flags |= TNode::FlagEnabled;
    if (parent)
    {
        // A reused node keeps no offset from its last placement.
        node.localMatrix = TMatrix(1.0f);
        // An attached child array takes the node into an existing slot, which _Release gives back
        // to the placeholder; otherwise the ordinary parent link is made and later undone.
        if (parent->children.IsAttached())
            TNode::SetLink(parent, &node);
        else
            node.SetParent(parent);
    }
    else
    {
        // The world matrix counts only without a parent. Sub-systems are handed it too, but sit at
        // the identity under their parent's node.
        node.SetWorldTransform(world, TName());
    }

    TQParticleEmitter& emitter = entry.emitter;
    if (!emitter.pNode)
        node.AddObject(&emitter);
    emitter.SetEmitterData(data);
    if (!system->pEmitter)
        system->SetEmitter(&emitter);
    if (texture)
        system->SetTexture(texture);

    system->state = TParticleSystem::StateRunning;
    system->Start();

    const int32_t count = static_cast<TQParticleEmitterData*>(data)->SubEmitters();
    for (int32_t i = 0; i < count; ++i)
    {
        // A link the load dropped spawns nothing.
        if (!data->aSubEmitter[i])
            continue;
        // The recursion takes the lock again, which a recursive mutex permits. If the pool fills
        // up midway the result is null and still takes a slot, so readers of aSubSystem must skip
        // null entries, as they must after _Forget.
        TParticleSystem* sub = SpawnSystem(data->aSubEmitter[i], texture, world, &node);
        system->aSubSystem[system->subSystemCount++] = sub;
    }
    return system;
}

void TQFXParticleManager::_Forget(TQParticleSystem* system)
{
    for (int32_t i = 0; i < nodeSystems.Count(); ++i)
    {
        if (nodeSystems[i].pParticleSystem == system)
            nodeSystems[i].pParticleSystem = nullptr;
    }
    // Parents and their node systems must not reach the entry once it is
    // reused.
    auto clear = [system](TQParticleSystem& holder) {
        const int32_t count = holder.SubSystems();
        for (int32_t s = 0; s < count; ++s)
        {
            if (holder.aSubSystem[s] == system)
                holder.aSubSystem[s] = nullptr;
        }
    };
    for (int32_t i = 0; i < liveCount; ++i)
        clear(*GetLiveSystem(i));
    // The sub-system lists of placed systems are read only once the load's check or CreateSystem
    // has set the flag.
    if (placedReady)
    {
        for (int32_t i = 0; i < systems.Count(); ++i)
            clear(systems[i]);
    }
}

// Needs 0 <= position < liveCount. The node is unhooked and disabled while the system still
// exists, and the entry is then given back.
void TQFXParticleManager::_Release(int32_t position)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    const int32_t index = live[position];
    TPoolEntry& entry = pool[index];
    TQParticleSystem* system = entry.System();

    TNode& node = entry.node;
    if (TNode* parent = node.pParent)
    {
        if (parent->children.IsAttached())
        {
            // The slot is emptied only if it still holds this node, as another one may have been
            // linked there since. It gets the placeholder rather than null.
            if (parent->children.Count() > 0 && parent->children[0].pNode == &node)
                parent->children[0].pNode = Placeholder();
            node.pParent = nullptr;
        }
        else
        {
            node.SetParent(nullptr);
        }
    }
    node.Enable(TNode::Off, TNode::Own);

    system->state = TParticleSystem::StateReleased;
    // Has to come before the destructor and the removal from the live list: _Forget reads every
    // listed system, this one included.
    _Forget(system);

    freeStack[freeCount++] = index;
    system->~TQParticleSystem();
    // Closing the gap keeps the remaining systems in spawn order. Releasing position 0 of entries
    // 4, 7, 9 leaves 7, 9 at positions 0 and 1, and entry 4 is the next to be reused.
    for (int32_t i = position; i + 1 < liveCount; ++i)
    {
        live[i] = live[i + 1];
        livePosition[live[i]] = i;
    }
    --liveCount;
    livePosition[index] = -1;
}

void TQFXParticleManager::Restart()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    // Each release moves the rest down by one, so position 0 is the next system until none is
    // left.
    while (liveCount > 0)
        _Release(0);
    drawList.SetCount(0);
}

void TQFXParticleManager::_ResetPool()
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    for (int32_t i = 0; i < liveCount; ++i)
    {
        TPoolEntry& entry = pool[live[i]];
        entry.System()->state = TParticleSystem::StateReleased;
        entry.System()->~TQParticleSystem();
        // The parent is forgotten without being read, because its memory may be gone; _Release
        // would write to its child slot.
        entry.node.pParent = nullptr;
        entry.node.children.Clear();
    }
    // With the counts at zero the old contents of the free stack are out of reach, and spawning
    // starts again at entry 0.
    liveCount = 0;
    freeCount = 0;
    nextUnused = 0;
}
