#include "engine/system/TScriptManager.h"

TScriptManager* g_ScriptManager = nullptr;
