/*
 * Creates the core's global singletons in tracked memory, frees them again and keeps the project
 * name. CoreInitialize fills the global pointers in a fixed order and then sets coreAlive;
 * CoreFinalize frees the objects only while that flag is set, so a repeated call finds nothing to
 * free.
 */
#include "core/system/CoreStartup.h"

#include "core/cluster/ClassNames.h"
#include "core/cluster/TCluster.h"
#include "core/system/TFileSystemLock.h"
#include "core/system/TNameManager.h"
#include "core/system/TPluginRegistry.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "core/system/TrackedMemory.h"

#include <cassert>
#include <new>

namespace {

bool coreAlive = false;
TProjectName projectName;

// A singleton through the tracked allocator; null when the allocation fails.
template <class T>
T* CreateSingleton()
{
    // The block has to come from the tracked allocator because FreeSingleton returns it through
    // TrackedDelete.
    void* block = TrackedMalloc(sizeof(T));
    return block ? new (block) T() : nullptr;
}

template <class T>
void FreeSingleton(T*& singleton)
{
    TrackedDelete(singleton);
    singleton = nullptr;
}

} // namespace

int CoreInitialize()
{
    assert(!coreAlive && "the core starts once");
    g_Timer = CreateSingleton<TTimer>();
    g_Cluster = CreateSingleton<TCluster>();
    g_NameManager = CreateSingleton<TNameManager>();
    ClassNames::InternClassNames();
    g_PluginRegistry = CreateSingleton<TPluginRegistry>();
    g_FileSystemLock = CreateSingleton<TFileSystemLock>();
    // A log that outlived an earlier run of the core is kept.
    if (!g_SystemLog)
        g_SystemLog = CreateSingleton<TSystemLog>();
    coreAlive = true;
    return 0;
}

int CoreFinalize()
{
    // Has to run before the frees, since it works through g_Cluster.
    if (g_Cluster)
        g_Cluster->__ClearStaticArrays();
    if (coreAlive)
    {
        FreeSingleton(g_Timer);
        FreeSingleton(g_Cluster);
        FreeSingleton(g_NameManager);
        FreeSingleton(g_PluginRegistry);
        FreeSingleton(g_FileSystemLock);
        coreAlive = false;
    }
    // Reset even when the core was not alive, so that another call skips the array clearing above.
    g_Timer = nullptr;
    g_Cluster = nullptr;
    g_NameManager = nullptr;
    g_PluginRegistry = nullptr;
    g_FileSystemLock = nullptr;
    return 0;
}

bool IsCoreAlive()
{
    return coreAlive;
}

void __SetProjectName(TName name, TName second)
{
    projectName = TProjectName{name, second};
}

const TProjectName& GetProjectName()
{
    return projectName;
}
