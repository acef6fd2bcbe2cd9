#pragma once
// The core library's start and end. CoreInitialize creates the core
// singletons before any other static initialiser registers anything (the
// program calls it from its first stage of static initialisation), in this
// order: the frame timer (g_Timer), the cluster registry (g_Cluster), the
// name manager (g_NameManager, which registers with the cluster registry),
// the plug-in registry (g_PluginRegistry), the file-system lock
// (g_FileSystemLock, locked) and the log (g_SystemLog, whose file waits for
// the lock). CoreFinalize empties the static cluster arrays and frees them
// again, except the log, which lives on so that static destructors can still
// write to it.
//
// The project name is a pair of names, both empty until the program sets
// them once with __SetProjectName; the first is the application's name.

#include "core/system/TName.h"

// 0. Called once.
int CoreInitialize();
// 0.
int CoreFinalize();
// True between CoreInitialize and CoreFinalize.
bool IsCoreAlive();

struct TProjectName
{
    TName name;
    TName second;
};

void __SetProjectName(TName name, TName second);
const TProjectName& GetProjectName();
