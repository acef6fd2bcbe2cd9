#include "core/system/TName.h"
#include "engine/system/TCommand.h"
#include "engine/system/TManagerManager.h"
#include "engine/system/TVariable.h"
#include "qgame/damage/TDamageManager.h"
#include "qgame/effects/TLensFlareManager.h"
#include "qgame/gamematerial/TGameMaterialManager.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/terrain/TTerrainManager.h"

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

    ASSERT_NE(g_PlayerProfileManager, nullptr);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("PlayerProfile")), g_PlayerProfileManager);
    EXPECT_EQ(g_PlayerProfileManager->implementationName, TName("PlayerProfile"));
    ASSERT_NE(g_DamageManager, nullptr);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("Damage")), g_DamageManager);
    EXPECT_EQ(g_DamageManager->implementationName, TName("Damage"));
    EXPECT_EQ(g_DamageManager->tier, 2);
    EXPECT_EQ(g_DamageManager->workerPreference, 1);

    struct TRegistration
    {
        const char* kind;
        const char* implementation;
        TManager* global;
    };
    const TRegistration registrations[] = {
        {"LensFlare", "LensFlare", g_LensFlareManager},
        {"Terrain", "Terrain", g_TerrainManager},
    };
    for (const TRegistration& registration : registrations)
    {
        ASSERT_NE(registration.global, nullptr) << registration.kind;
        TManager* manager = g_ManagerManager->FindManager(TName(registration.kind));
        EXPECT_EQ(manager, registration.global) << registration.kind;
        EXPECT_EQ(registration.global->implementationName, TName(registration.implementation));
    }

    const TVariable* lensFlares = nullptr;
    for (const TVariable* variable = TVariable::First(); variable; variable = variable->next)
        if (TName(variable->identifier) == TName("effect_lensflares"))
            lensFlares = variable;
    ASSERT_NE(lensFlares, nullptr);
    EXPECT_STREQ(lensFlares->helpText, "Enable lens flares effect.");
    EXPECT_EQ(lensFlares->value.ToInt(), 1);

    const TCommand* commandLine = nullptr;
    for (const TCommand* command = TCommand::First(); command; command = command->next)
        if (TName(command->identifier) == TName("commandline"))
            commandLine = command;
    ASSERT_NE(commandLine, nullptr);
    EXPECT_EQ(commandLine->flags, 0);
    EXPECT_STREQ(commandLine->shortHelp, "apply command line parameters");
    EXPECT_STREQ(commandLine->longHelp, "Apply application specific command line parameters");
}

} // namespace
