// Records made at run time. An array that grows moves its records: every
// reference the particle objects and their nodes hold into the old block is
// moved with them.
#include "qfx/ParticleLock.h"
#include "qfx/TQFXParticleManager.h"

namespace {

// Maps pointers into a moved block to the same element of the new block.
template <class T>
struct TMoved
{
    // The block's address and element count from before the growth; the address serves only for
    // comparing, as the block may be freed by the time it is used.
    const T* from;
    int32_t count;
    T* to;

    // False when there was no block before or it stayed in place; every stored pointer is then
    // still right.
    bool Moved() const { return from && from != to; }
    template <class P>
    void operator()(P*& pointer) const
    {
        // The comparison is made on byte addresses because the pointer may be typed as a base
        // class of T. The division drops any offset within the element: an address in the third
        // element gives index 2 and becomes to + 2, converted back to P. Null and pointers outside
        // the old block stay as they are.
        const auto* p = reinterpret_cast<const unsigned char*>(pointer);
        const auto* begin = reinterpret_cast<const unsigned char*>(from);
        if (p && p >= begin && p < begin + sizeof(T) * count)
            pointer = to + (p - begin) / sizeof(T);
    }
};

// The node object slots of the moved objects' nodes.
template <class T>
void MoveNodeObjects(DArray<T, 1>& array, const TMoved<T>& moved)
{
    // The array has already grown here, so its elements are read from the new block; their nodes
    // still hold the old addresses.
    for (int32_t i = 0; i < array.Count(); ++i)
    {
        TNode* node = array[i].pNode;
        if (!node)
            continue;
        // The second bound keeps an objectCount larger than the slot array from leading past its
        // end.
        for (int32_t k = 0; k < node->objectCount && k < TNode::MaxObjects; ++k)
        {
            // Taken by reference so that the slot itself is rewritten. Objects of other kinds on
            // the same node lie outside the old block and keep their address.
            TNodeObject*& object = node->aObject[k];
            const auto* p = reinterpret_cast<const unsigned char*>(object);
            const auto* begin = reinterpret_cast<const unsigned char*>(moved.from);
            // Element addresses only: the old block is gone.
            if (p >= begin && p < begin + sizeof(T) * moved.count)
                object = moved.to + (p - begin) / sizeof(T);
        }
    }
}

} // namespace

// Adds a record with only its name set. The returned pointer holds until a later call makes the
// array grow again, so callers should not keep it across further creations.
TParticleEmitterData* TQFXParticleManager::CreateEmitterData(TName name)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    TQParticleEmitterData data;
    data.name = name;
    // Address and count have to be taken before Add, which may replace the block.
    const TMoved<TQParticleEmitterData> moved{emitterData.Data(), emitterData.Count(), nullptr};
    emitterData.Add(data);
    TMoved<TQParticleEmitterData> now = moved;
    now.to = emitterData.Data();
    if (now.Moved())
    {
        // Records refer to each other, so the copies in the new block still point at their
        // siblings in the old one.
        for (int32_t i = 0; i < emitterData.Count(); ++i)
        {
            now(emitterData[i].pEmitEmitter);
            for (TParticleEmitterData*& sub : emitterData[i].aSubEmitter)
                now(sub);
        }
        for (int32_t i = 0; i < emitters.Count(); ++i)
            now(emitters[i].pEmitter);
        // Covers the whole pool and not just the live entries, since a released entry keeps its
        // emitter for the next spawn.
        for (int32_t i = 0; i < PoolSize; ++i)
            now(pool[i].emitter.pEmitter);
        for (int32_t i = 0; i < nodeSystems.Count(); ++i)
            now(nodeSystems[i].pEmitterData);
    }
    return &emitterData[emitterData.Count() - 1];
}

TParticleEmitterAnimation* TQFXParticleManager::CreateEmitterAnimation(TName name)
{
    TQParticleEmitterAnimation animation;
    animation.name = name;
    const TMoved<TQParticleEmitterAnimation> moved{animations.Data(), animations.Count(), nullptr};
    animations.Add(animation);
    TMoved<TQParticleEmitterAnimation> now = moved;
    now.to = animations.Data();
    if (now.Moved())
    {
        for (int32_t i = 0; i < emitters.Count(); ++i)
            now(emitters[i].pAnimation);
    }
    // Fetched by index after Add, so it lies in the current block.
    return &animations[animations.Count() - 1];
}

// The node must not be null, as it is used without a check. The emitter is hung on it only after
// the growth is dealt with, so the node receives the final address.
TParticleEmitter* TQFXParticleManager::CreateEmitter(TNode* node, TParticleEmitterData* data)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    const TMoved<TQParticleEmitter> moved{emitters.Data(), emitters.Count(), nullptr};
    emitters.Add(TQParticleEmitter());
    TMoved<TQParticleEmitter> now = moved;
    now.to = emitters.Data();
    if (now.Moved())
    {
        MoveNodeObjects(emitters, now);
        // Only placed systems are followed: a spawned one uses the emitter inside its own pool
        // entry, which does not move when this array grows.
        for (int32_t i = 0; i < systems.Count(); ++i)
            now(systems[i].pEmitter);
    }
    TQParticleEmitter* emitter = &emitters[emitters.Count() - 1];
    node->AddObject(emitter);
    emitter->SetEmitterData(data);
    return emitter;
}

TParticleGlobalArea* TQFXParticleManager::CreateGlobalArea(TNode* node)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    const TMoved<TQParticleGlobalArea> moved{globalAreas.Data(), globalAreas.Count(), nullptr};
    globalAreas.Add(TQParticleGlobalArea());
    TMoved<TQParticleGlobalArea> now = moved;
    now.to = globalAreas.Data();
    // Nodes are the holders of area pointers that are followed here, through their object slots.
    if (now.Moved())
        MoveNodeObjects(globalAreas, now);
    TQParticleGlobalArea* area = &globalAreas[globalAreas.Count() - 1];
    node->AddObject(area);
    area->reserved[1] = 0.0f;
    area->reserved[2] = 1.0f;
    area->reserved[3] = 0.5f;
    return area;
}

TParticleSystem* TQFXParticleManager::CreateSystem(TParticleEmitter* emitter)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    const TMoved<TQParticleSystem> moved{systems.Data(), systems.Count(), nullptr};
    systems.Add(TQParticleSystem());
    // A grown array holds copies, whose particle arrays are all empty.
    placedReady = true;
    TMoved<TQParticleSystem> now = moved;
    now.to = systems.Data();
    if (now.Moved())
    {
        // Three kinds of holders point at placed systems: their emitters, the sub-system lists of
        // other systems and the node systems.
        for (int32_t i = 0; i < emitters.Count(); ++i)
            now(emitters[i].pSystem);
        for (int32_t i = 0; i < systems.Count(); ++i)
        {
            for (TParticleSystem*& sub : systems[i].aSubSystem)
                now(sub);
        }
        for (int32_t i = 0; i < nodeSystems.Count(); ++i)
            now(nodeSystems[i].pParticleSystem);
        // The list holds bare pointers, some perhaps into the old block. Emptying it means nothing
        // is drawn from it until an update step fills it again.
        drawList.SetCount(0);
    }
    TQParticleSystem* system = &systems[systems.Count() - 1];
    system->SetEmitter(emitter);
    return system;
}

// Stores the data and texture without spawning anything. A null node is allowed and gives a node
// system that hangs on no node.
TParticleNodeSystem* TQFXParticleManager::CreateNodeSystem(TNode* node, TParticleEmitterData* data,
                                                           TTexture* texture)
{
    std::lock_guard<std::recursive_mutex> guard(ParticleLock());
    const TMoved<TQParticleNodeSystem> moved{nodeSystems.Data(), nodeSystems.Count(), nullptr};
    nodeSystems.Add(TQParticleNodeSystem());
    TMoved<TQParticleNodeSystem> now = moved;
    now.to = nodeSystems.Data();
    if (now.Moved())
        MoveNodeObjects(nodeSystems, now);
    TQParticleNodeSystem* nodeSystem = &nodeSystems[nodeSystems.Count() - 1];
    nodeSystem->pEmitterData = data;
    nodeSystem->pTexture = texture;
    if (node)
    {
        // Reserves the child slot that spawned systems are linked into.
        node->children.Add(TNodeLink{Placeholder()});
        node->AddObject(nodeSystem);
    }
    return nodeSystem;
}
