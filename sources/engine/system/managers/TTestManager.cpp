/*
 * Sets up the global pointer, null at first, and the tier.
 */
#include "engine/system/managers/TTestManager.h"

TTestManager* g_TestManager = nullptr;

TTestManager::TTestManager()
{
    tier = TierEveryFrame;
}
