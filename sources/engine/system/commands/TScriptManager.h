#pragma once
// TScriptManager: the manager of a script system, reached through
// g_ScriptManager like every manager. This program registers none, so the
// pointer stays null and the script commands report that there is no script
// system; a script system that is added registers its manager into it. Its
// file format (Load, Save) and what rebuilding means are its own.

#include "engine/system/managers/TManager.h"
#include "engine/system/commands/TScript.h"

class TStream;

class TScriptManager : public TManager
{
public:
    virtual int GetFunctionCount() = 0;
    virtual TScript* GetFunction(int index) = 0;
    // Null when there is no function of that name.
    virtual TScript* FindFunction(const TName* name) = 0;
    virtual int GetThreadCount() = 0;
    virtual TScriptThread* GetThread(int index) = 0;
    // The stream is open for reading, respectively writing.
    virtual void Load(TStream* stream) = 0;
    virtual void Save(TStream* stream) = 0;
    virtual void Rebuild() = 0;
};

// Null while no script system is registered.
extern TScriptManager* g_ScriptManager;
