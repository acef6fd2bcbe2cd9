/*
 * Checks the sound player that the program registers for itself, before a test has loaded a level
 * or chosen a machine.
 */
#include "qgame/sound/SoundPlayerFixture.h"

#include "engine/system/managers/TManagerManager.h"

#include <gtest/gtest.h>

using TSoundPlayerManagerTest = SoundPlayerTest;

// The program's own manager, as its static registered it.
TEST(SoundPlayerRegistrationTest, TheSoundPlayerIsRegisteredToRunEveryFrame)
{
    ASSERT_NE(g_SoundPlayerManager, nullptr);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("SoundPlayer")), g_SoundPlayerManager);
    EXPECT_EQ(g_SoundPlayerManager->implementationName, TName("SoundPlayer"));
    EXPECT_EQ(g_SoundPlayerManager->tier, TManager::TierEveryFrame);
    EXPECT_EQ(g_SoundPlayerManager->flags & TManager::FlagSkipIdle, TManager::FlagSkipIdle);
    EXPECT_EQ(g_SoundPlayerManager->flags & TManager::FlagOwnAccumulator, 0);
    // No machine is chosen, which the player expresses as kind -1, the same value an unload leaves
    // behind.
    EXPECT_EQ(g_SoundPlayerManager->GetCurrentKind(), -1);
    EXPECT_EQ(g_SoundPlayerManager->IsMuted(), 0);
}
