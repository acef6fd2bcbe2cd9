/*
 * Defines the global script manager pointer, null until one is registered.
 */
#include "engine/system/commands/TScriptManager.h"

TScriptManager* g_ScriptManager = nullptr;
