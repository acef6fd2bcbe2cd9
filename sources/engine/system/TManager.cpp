#include "engine/system/TManager.h"

#include "core/system/Abort.h"
#include "core/system/TSystemLog.h"

#include <cstring>

namespace {

// One record per living manager; a record is cleared when it is handed out
// and returned when its manager goes away, so tests that construct managers
// again and again never run out.
TManagerStatistics s_Statistics[TManager::MaxStatistics];
bool s_StatisticsInUse[TManager::MaxStatistics];

TManagerStatistics* TakeStatistics()
{
    for (int i = 0; i < TManager::MaxStatistics; ++i)
    {
        if (!s_StatisticsInUse[i])
        {
            s_StatisticsInUse[i] = true;
            memset(&s_Statistics[i], 0, sizeof(s_Statistics[i]));
            return &s_Statistics[i];
        }
    }
    ABORT("TManager::TManager", "count too big");
}

} // namespace

TManager::TManager() : statistics(TakeStatistics()) {}

TManager::~TManager()
{
    s_StatisticsInUse[statistics - s_Statistics] = false;
}

void TManager::RenderManager()
{
    LOG_WARNING("TManager::RenderManager(): warning: ", "manager '%s' removed from render queue", name.asChar());
}

void TManager::UpdateManager(float)
{
    LOG_WARNING("TManager::UpdateManager(): warning: ", "manager '%s' removed from update queue", name.asChar());
}
