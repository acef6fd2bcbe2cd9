/*
 * Collects shot hits under a lock and turns them into health loss on the actors that a level's
 * image brings in. SetArray attaches the actors; AddDamage then fills the queue,
 * ThreadUpdateManager copies it out and lowers health, and UpdateManager passes on the stages left
 * pending. BeginManager joins the state manager's listeners, and the two state methods write the
 * props' health and read it back. The one instance registers itself during static initialisation.
 */
#include "qgame/damage/TDamageManager.h"

#include "core/cluster/TCluster.h"
#include "core/cluster/TClusterArray.h"
#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/state/TStateManager.h"

#include <cmath>

// Constant initialisation makes this null before any constructor runs.
TDamageManager* g_DamageManager = nullptr;
std::atomic<int32_t> g_DamageProcessing{0};

namespace {

constexpr const char* SetArrayError = "TDamageManager::SetArray(): error: ";
constexpr const char* DamageLoadError = "TDamageManager::OnLoadState(): error: ";
constexpr const char* DamageSaveError = "TDamageManager::OnSaveState(): error: ";

// The program's manager, registered during static initialisation (its queue
// lock with it).
struct TDamageManagerInstance
{
    TDamageManager manager;
    // The manager member is complete before this body runs, so a finished object is registered.
    // g_ManagerManager is used without a null test and must exist by then.
    TDamageManagerInstance() { g_ManagerManager->RegisterManager("Damage", "Damage", &g_DamageManager, &manager); }
    ~TDamageManagerInstance()
    {
        // This runs before the member is destroyed. A pointer that names another manager is left
        // alone.
        if (g_DamageManager == &manager)
            g_DamageManager = nullptr;
    }
};

TDamageManagerInstance s_DamageManager;

// Cuts an image's count to the four stored entries, saying so.
void CutCount(int actor, const char* what, int32_t& count)
{
    // The count is changed in place: 6 becomes 4 with a log line, while 4 stays as it is.
    if (count <= TDamageActor::MaxEntries)
        return;
    LOG_ERROR(SetArrayError, "actor %d: %s count %d cut to 4", actor, what, count);
    count = TDamageActor::MaxEntries;
}

} // namespace

TDamageManager::TDamageManager()
{
    tier = TierDefault;
    workerPreference = 1;
    // Construction falls in static initialisation, hence the test for the cluster.
    if (g_Cluster)
        g_Cluster->AddManager(this, &TDamageActor::GetDescription());
}

TDamageManager::~TDamageManager() = default;

void TDamageManager::AddDamage(const TVector& position, const float values[TDamageEvent::ValueCount],
                               TNode* hitNode)
{
    std::lock_guard<std::mutex> guard(queueLock);
    // Keeps the index in range: the last event that fits goes to slot 1023.
    if (queueCount >= QueueCapacity)
        return;
    TDamageEvent& event = queue[queueCount++];
    for (int i = 0; i < TDamageEvent::ValueCount; ++i)
        event.values[i] = values[i];
    event.position = position;
    event.pHitNode = hitNode;
}

int TDamageManager::GetQueuedCount()
{
    std::lock_guard<std::mutex> guard(queueLock);
    return queueCount;
}

int TDamageManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        {TDamageActor::TypeId, actors.Data(), actors.Count(), &TDamageActor::GetDescription()},
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TDamageManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    if (typeId != TDamageActor::TypeId)
        return 1;
    // Null data means an empty array, whatever count came with it.
    if (!data)
        count = 0;
    actors.Attach(static_cast<TDamageActor*>(data), count);
    for (int i = 0; i < actors.Count(); ++i)
    {
        TDamageActor& actor = actors[i];
        CutCount(i, "stage", actor.stageCount);
        CutCount(i, "second node", actor.node1Count);
        CutCount(i, "impact node", actor.impactCount);
    }
    return 0;
}

int TDamageManager::InitializeManager()
{
    TName("health", 1);
    return 0;
}

void TDamageManager::BeginManager()
{
    if (g_StateManager)
        g_StateManager->AddMethod(this);
}

void TDamageManager::ThreadUpdateManager(float dt)
{
    (void)dt;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        // An empty queue returns before the flag or any actor is touched. Otherwise the batch is
        // copied out, so that shots can queue new events while it is applied without waiting for
        // the actor loop.
        if (queueCount == 0)
            return;
        processingCount = queueCount;
        for (int i = 0; i < queueCount; ++i)
            processing[i] = queue[i];
        queueCount = 0;
    }
    g_DamageProcessing.store(1, std::memory_order_release);
    for (int a = 0; a < actors.Count(); ++a)
    {
        TDamageActor& actor = actors[a];
        // Health is tested once per actor, ahead of its events, so the rest of a batch still
        // reaches SetHealth after one event has used the health up.
        if (!actor.GetNodeOrRoot()->IsEnabled() || actor.health == 0.0f)
            continue;
        for (int e = 0; e < processingCount; ++e)
        {
            const float damage = actor.DamageOf(processing[e]);
            // Written this way round, the test also skips a NaN damage, which "damage <= 0.0f"
            // would let through.
            if (!(damage > 0.0f))
                continue;
            ++actor.hits;
            actor.SetHealth(true, actor.health - damage, false);
        }
    }
    g_DamageProcessing.store(0, std::memory_order_release);
}

void TDamageManager::UpdateManager(float dt)
{
    (void)dt;
    // Goes through all actors, including those that the last batch did not touch.
    for (int a = 0; a < actors.Count(); ++a)
    {
        TDamageActor& actor = actors[a];
        actor.SwitchStage(actor.pending, true, false);
    }
}

int TDamageManager::OnSaveState(int pass, TStream* stream)
{
    if (pass != StatePass || !g_PropManager)
        return 0;
    // The values carry no count and no prop name, so loading relies on the same props in the same
    // order. Three props take 12 bytes.
    for (int i = 0; i < g_PropManager->GetPropCount(); ++i)
    {
        const float* kept = g_PropManager->GetProp(i)->FindValue(HealthName);
        const float value = kept ? *kept : 1.0f;
        if (stream->Write(&value, 4) != 4)
        {
            LOG_ERROR(DamageSaveError, "save context write error (health)");
            return 1;
        }
    }
    return 0;
}

int TDamageManager::OnLoadState(int pass, TStream* stream)
{
    if (pass != StatePass || !g_PropManager)
        return 0;
    for (int i = 0; i < g_PropManager->GetPropCount(); ++i)
    {
        float value = 0.0f;
        if (stream->Read(&value, 4) != 4)
        {
            LOG_ERROR(DamageLoadError, "load context read error (health)");
            return 1;
        }
        // A value that is no number reads as intact.
        g_PropManager->GetProp(i)->FindOrAddValue(HealthName) = std::isfinite(value) ? value : 1.0f;
    }
    // Follows the loop above because an actor's prop can stand at any index, and its value must be
    // in place before the actor takes it.
    for (int a = 0; a < actors.Count(); ++a)
    {
        TDamageActor& actor = actors[a];
        if (TProp* prop = TDamageActor::FindProp(actor.pNode))
            actor.TakeProp(prop, false);
    }
    return 0;
}
