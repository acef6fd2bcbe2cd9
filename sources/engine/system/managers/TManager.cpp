/*
 * Gives each live manager a record in a fixed table of draw statistics and supplies the default
 * render and update hooks. The constructor claims a free record and the destructor hands it back,
 * so records are reused as managers come and go. A default hook that gets called takes its manager
 * off the list that called it.
 */
#include "engine/system/managers/TManager.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"

namespace {

// Zero-initialised before any constructor runs, so managers constructed by
// the earliest static initialisers find it ready. Managers are constructed
// and destroyed on the main thread only.
TManagerStatistics s_Records[TManager::MaxStatistics];
// Says which records are taken; it is kept apart from the counters, so clearing a record does not
// free it.
bool s_RecordInUse[TManager::MaxStatistics];

} // namespace

void TManagerStatistics::Clear()
{
    *this = TManagerStatistics{};
}

void TManagerStatistics::Add(const TManagerStatistics& other)
{
    vertices += other.vertices;
    faces += other.faces;
    batches += other.batches;
    dynamicVertices += other.dynamicVertices;
    dynamicFaces += other.dynamicFaces;
    dynamicBatches += other.dynamicBatches;
    renderTargetChanges += other.renderTargetChanges;
    vertexShaderChanges += other.vertexShaderChanges;
    vertexShaderConstantSets += other.vertexShaderConstantSets;
    pixelShaderChanges += other.pixelShaderChanges;
    pixelShaderConstantSets += other.pixelShaderConstantSets;
    textureChanges += other.textureChanges;
}

TManager::TManager()
{
    for (int i = 0; i < MaxStatistics; ++i)
    {
        if (!s_RecordInUse[i])
        {
            s_RecordInUse[i] = true;
            // The record may still hold the counts of a destroyed manager.
            s_Records[i].Clear();
            statisticsRecord = i;
            statistics = &s_Records[i];
            return;
        }
    }
    ABORT("TManager::TManager", "statistics table full (%d managers)", MaxStatistics);
}

TManager::~TManager()
{
    // Only the mark is dropped; the counters stay until the next owner clears them.
    s_RecordInUse[statisticsRecord] = false;
}

int TManager::StatisticsRecordsInUse()
{
    int count = 0;
    for (bool used : s_RecordInUse)
        count += used ? 1 : 0;
    return count;
}

void TManager::RenderManager()
{
    LOG_WARNING("TManager::RenderManager(): warning: ", "manager '%s' removed from render queue", name.asChar());
    // This runs while the render list is being walked; __RemoveFromRenderList() tells the walk
    // that its current entry is gone.
    g_ManagerManager->__RemoveFromRenderList(this);
}

void TManager::UpdateManager(float dt)
{
    (void)dt;
    LOG_WARNING("TManager::UpdateManager(): warning: ", "manager '%s' removed from update queue", name.asChar());
    g_ManagerManager->__RemoveFromUpdateList(this);
}
