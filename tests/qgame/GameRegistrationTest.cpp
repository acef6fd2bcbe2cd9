#include "core/system/TName.h"
#include "engine/system/TCommand.h"
#include "engine/system/TManagerManager.h"
#include "qgame/gamematerial/TGameMaterialManager.h"

#include <gtest/gtest.h>

namespace {

// The library's statics registered themselves: a dropped unit shows here.
TEST(GameRegistrationTest, TheGameSystemsAreRegistered)
{
    ASSERT_NE(g_GameMaterialManager, nullptr);
    TManager* found = g_ManagerManager->FindManager(TName("GameMaterial"));
    EXPECT_EQ(found, g_GameMaterialManager);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->implementationName, TName("GameMaterial"));

    bool commandLine = false;
    for (TCommand* command = TCommand::First(); command; command = command->next)
        commandLine = commandLine || TName(command->identifier) == TName("commandline");
    EXPECT_TRUE(commandLine);
}

} // namespace
