/*
 * Covers the manager's lifetime, its cluster callbacks and the saving and loading of projectiles.
 * A static instance registers itself at program start, and BeginManager then hooks it to the
 * cluster, resource and state services that exist. Adding, clearing, saving and loading
 * projectiles all take the same lock, since the array is shared with other threads. Loading checks
 * each record before it enters the array.
 */
#include "qgame/ballistics/TBallisticsManager.h"

#include "core/cluster/TCluster.h"
#include "core/stream/TStream.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/state/TStateManager.h"

TBallisticsManager* g_BallisticsManager = nullptr;

namespace {

constexpr const char* BallisticsLoadError = "TBallisticsManager::OnLoadState(): error: ";
constexpr const char* BallisticsSaveError = "TBallisticsManager::OnSaveState(): error: ";

// The program's manager, registered during static initialisation.
struct TBallisticsManagerInstance
{
    TBallisticsManager manager;
    TBallisticsManagerInstance()
    {
        // Dereferenced without a test, so g_ManagerManager must already be set when this static is
        // constructed.
        g_ManagerManager->RegisterManager("Ballistics", "Ballistics", &g_BallisticsManager, &manager);
    }
    ~TBallisticsManagerInstance()
    {
        // Cleared only if it still names this instance, so that a different manager set there is
        // kept.
        if (g_BallisticsManager == &manager)
            g_BallisticsManager = nullptr;
    }
};

TBallisticsManagerInstance s_Manager;

} // namespace

TBallisticsManager::TBallisticsManager()
{
    tier = TierEveryFrame;
    workerPreference = 3;
    // The ring nodes belong to no node manager: their moves are not queued.
    for (TNode& node : impactNodes)
        node.flags &= ~TNode::FlagDeferred;
}

TBallisticsManager::~TBallisticsManager()
{
    // The cluster holds the addresses of these two members, so they must be withdrawn before the
    // members disappear. g_Cluster may be null by then, as this object is destroyed at program
    // exit.
    if (g_Cluster)
    {
        g_Cluster->RemovePointer(&pTrailTexture);
        g_Cluster->RemovePointer(&pTrailMaterial);
    }
}

void TBallisticsManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_StateManager)
        g_StateManager->AddMethod(this);
    // A failure here is logged but not fatal; the manager goes on without trails.
    if (!trail.Create())
        LOG_ERROR("TBallisticsManager::BeginManager(): error: ", "no dynamic mesh for the trails; none are drawn");
}

void TBallisticsManager::UpdateManager(float dt)
{
    (void)dt;
}

bool TBallisticsManager::AddProjectile(const TProjectile& projectile)
{
    std::lock_guard<std::mutex> guard(projectileLock);
    const int count = projectiles.Count();
    if (count >= MaxProjectiles)
        return false;
    // The count grows first, so that the element written next lies inside the array.
    projectiles.SetCount(count + 1);
    projectiles[count] = projectile;
    return true;
}

void TBallisticsManager::OnClusterLoad()
{
    // missingReported is not reset here, so a missing service is logged once per run, while
    // missing trail objects are logged again after each cluster load.
    ringIndex = 0;
    trailMissingReported = false;
}

void TBallisticsManager::OnClusterUnload()
{
    // Held to the end of the function, so a step or draw that takes the lock sees neither the
    // projectiles nor the trail pointers half cleared.
    std::lock_guard<std::mutex> guard(projectileLock);
    projectiles.SetCount(0);
    if (g_Cluster)
    {
        g_Cluster->RemovePointer(&pTrailTexture);
        g_Cluster->RemovePointer(&pTrailMaterial);
    }
    pTrailTexture = nullptr;
    pTrailMaterial = nullptr;
    trail.Forget();
}

int TBallisticsManager::OnSaveState(int pass, TStream* stream)
{
    // Other passes report success without touching the stream.
    if (pass != StatePass)
        return 0;
    std::lock_guard<std::mutex> guard(projectileLock);
    // The format is a 4-byte count followed by raw TProjectile records, so a change to that
    // struct's layout makes earlier states unreadable. OnLoadState must read in the same order.
    const int32_t count = projectiles.Count();
    if (stream->Write(&count, 4) != 4)
    {
        LOG_ERROR(BallisticsSaveError, "save context write error (projectile count)");
        return 1;
    }
    for (int i = 0; i < count; ++i)
    {
        if (stream->Write(&projectiles[i], sizeof(TProjectile)) != static_cast<int>(sizeof(TProjectile)))
        {
            LOG_ERROR(BallisticsSaveError, "save context write error (projectile)");
            return 1;
        }
    }
    return 0;
}

int TBallisticsManager::OnLoadState(int pass, TStream* stream)
{
    if (pass != StatePass)
        return 0;
    std::lock_guard<std::mutex> guard(projectileLock);
    // Emptied before the first read, so a failed load leaves no projectiles from the previous
    // state.
    projectiles.SetCount(0);
    int32_t count = 0;
    if (stream->Read(&count, 4) != 4)
    {
        LOG_ERROR(BallisticsLoadError, "load context read error (projectile)");
        return 1;
    }
    // Checked before the loop, which therefore cannot grow the array past MaxProjectiles.
    if (count < 0 || count > MaxProjectiles)
    {
        LOG_ERROR(BallisticsLoadError, "projectile count %d out of range (0..512)", static_cast<int>(count));
        return 1;
    }
    for (int i = 0; i < count; ++i)
    {
        TProjectile record;
        if (stream->Read(&record, sizeof(TProjectile)) != static_cast<int>(sizeof(TProjectile)))
        {
            // A short read discards the records already accepted: a broken stream yields no
            // projectiles rather than some of them.
            projectiles.SetCount(0);
            LOG_ERROR(BallisticsLoadError, "load context read error (projectile)");
            return 1;
        }
        // Written as a negation so that NaN is rejected too, since NaN > 0 is false.
        if (!(record.duration > 0.0f))
        {
            LOG_ERROR(BallisticsLoadError, "projectile %d dropped: its duration is not above 0", i);
            continue;
        }
        if (!record.IsSound())
        {
            LOG_ERROR(BallisticsLoadError, "projectile %d dropped: it holds a float that is not finite", i);
            continue;
        }
        // Appends at the current count, not at i, so dropped records leave no gap: if record 1 of
        // 3 is dropped, records 0 and 2 land at 0 and 1.
        const int at = projectiles.Count();
        projectiles.SetCount(at + 1);
        projectiles[at] = record;
    }
    return 0;
}

void TBallisticsManager::_Missing(int service, const char* name)
{
    const uint32_t bit = 1u << service;
    // fetch_or sets the bit and returns the old mask in one atomic step, so of several threads
    // reporting the same service just one logs. Service 3 uses bit value 8; service must lie in
    // 0..31.
    if (missingReported.fetch_or(bit) & bit)
        return;
    LOG_ERROR("TBallisticsManager::ThreadUpdateManager(): error: ", "no %s manager; its part of the shots is skipped",
              name);
}
