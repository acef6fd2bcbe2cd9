/*
 * Sets up the program's one state manager and keeps what saving and loading share: the list of
 * state objects, the save folder and the link to the current level. A static instance registers
 * itself with the manager system. AddMethod builds the list that the save and load passes walk, so
 * the order of registration is also the order of the parts in a file. Questions about the level go
 * through the resource manager and have an answer even when there is none.
 */
#include "engine/system/state/TStateManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/TSystemLog.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/resources/TResourceManager.h"

#include <cstring>

TStateManager* g_StateManager = nullptr;

namespace {

// The program's state manager, registered during static initialisation.
struct TStateManagerInstance
{
    TStateManager manager;
    // g_ManagerManager must already exist when this runs during static initialisation.
    TStateManagerInstance() { g_ManagerManager->RegisterManager("State", "State", &g_StateManager, &manager); }
    ~TStateManagerInstance()
    {
        // The pointer is cleared only while it names this instance, so another manager that has
        // taken its place stays reachable.
        if (g_StateManager == &manager)
            g_StateManager = nullptr;
    }
};

TStateManagerInstance s_StateManager;

} // namespace

TStateManager::TStateManager()
{
    // The same folder as the default of save_directory, whose constructor does not call
    // SetSaveFolder.
    saveFolder = "save";
}

TStateManager::~TStateManager() = default;

void TStateManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

void TStateManager::FinalizeManager()
{
    // Only the pointers are dropped; the state objects belong to the managers that registered
    // them.
    methods.SetCount(0);
}

void TStateManager::AddMethod(TStateMethods* method)
{
    // The new position becomes the object's number in log lines and progress markers.
    const int count = methods.Count();
    methods.SetCount(count + 1);
    methods[count] = method;
}

void TStateManager::SetSaveFolder(const char* folder)
{
    // 255 characters pass and 256 are refused, as one place is needed for the terminator. The
    // previous folder stays in use after a refusal.
    if (!folder || strlen(folder) >= PathSize)
    {
        LOG_ERROR("TStateManager::SetSaveFolder(): error: ", "a save folder has at most %d characters", PathSize - 1);
        return;
    }
    saveFolder = folder;
}

const char* TStateManager::_GetRepositoryName()
{
    // The name is only asked for when a repository is open. The empty text ends up in the header
    // of a save and marks it as belonging to no level.
    if (!g_ResourceManager || g_ResourceManager->GetRepositories().Count() == 0)
        return "";
    return g_ResourceManager->GetRepositoryName()->asChar();
}

void TStateManager::_RequestRepository(const char* name)
{
    if (g_ResourceManager)
        g_ResourceManager->RequestRepository(name);
    else
        LOG_ERROR("TStateManager::_RequestRepository(): error: ", "no resource manager to load '%s'", name);
}

int TStateManager::_IsRepositoryPending()
{
    return g_ResourceManager && g_ResourceManager->GetPendingName()[0] != 0;
}

void TStateManager::_Progress(int phase, int index)
{
    if (g_ManagerManager)
        g_ManagerManager->SetProgress(phase, index);
}
