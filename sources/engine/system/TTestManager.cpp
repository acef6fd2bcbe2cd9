#include "engine/system/TTestManager.h"

TTestManager* g_TestManager = nullptr;

TTestManager::TTestManager()
{
    tier = TierEveryFrame;
}
