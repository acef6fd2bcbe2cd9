#pragma once
// Shared by the files of the resource manager: the manager system's lock and
// progress marker as the resource manager uses them, and the name checks.

constexpr const char* UnnamedRepositoryText = "unnamedrepository";
constexpr const char* LoadPrefix = "TResourceManager::LoadRepository(): ";
constexpr const char* LoadErrorPrefix = "TResourceManager::LoadRepository(): error: ";

// Fatal, in the caller's name, while the manager system is locked.
void __CheckResourceUnlocked(const char* function);
// Writes the manager system's progress marker: the repository phase and a
// step of the load.
void __SetResourceProgress(int step);
// True, with an error line under the prefix, when a repository name does not
// fit the manager's 128-character names.
bool __RefuseLongName(const char* prefix, const char* name);
