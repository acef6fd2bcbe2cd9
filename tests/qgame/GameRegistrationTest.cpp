/*
 * Checks what the game library's static objects leave in the engine's shared lists: managers found
 * by kind, variables and commands found by walking their linked lists. Those two tests only read
 * process-wide state and have no set-up of their own, so they rely on static initialisation having
 * filled the lists before the tests run. The lookup names are tested apart, on a fixture, because
 * interning them changes the name store.
 */
#include "core/system/NameManagerFixture.h"
#include "core/system/TName.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/variables/TVariable.h"
#include "qgame/GameNames.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "qgame/damage/TDamageManager.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/effects/TLensFlareManager.h"
#include "qgame/gamematerial/TGameMaterialManager.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/sound/TGameSoundManager.h"
#include "qgame/terrain/TTerrainManager.h"
#include "qgame/vegetation/TVegetationManager.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// The library's statics registered themselves: a dropped unit shows here.
TEST(GameRegistrationTest, TheGameSystemsAreRegistered)
{
    // Checked before the comparison below, since a null global and a failed lookup that gave null
    // would compare equal.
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
    // Filled inside the test body, so the globals are read after static initialisation; a table at
    // namespace scope could copy a pointer before it was set.
    const TRegistration registrations[] = {
        {"LensFlare", "LensFlare", g_LensFlareManager},
        {"Terrain", "Terrain", g_TerrainManager},
        {"GameSound", "GameSound", g_GameSoundManager},
        {"DynamicWeather", "DynamicWeather", g_DynamicWeatherManager},
        {"Vegetation", "Vegetation", g_VegetationManager},
    };
    for (const TRegistration& registration : registrations)
    {
        // A failure here ends the whole test, so the remaining rows and the variable and command
        // checks after the loop don't run; going on would dereference null at implementationName.
        ASSERT_NE(registration.global, nullptr) << registration.kind;
        TManager* manager = g_ManagerManager->FindManager(TName(registration.kind));
        EXPECT_EQ(manager, registration.global) << registration.kind;
        EXPECT_EQ(registration.global->implementationName, TName(registration.implementation));
    }

    const TVariable* lensFlares = nullptr;
    // The walk doesn't stop at a match, so if two variables shared the identifier, the later one
    // in the list would be checked.
    for (const TVariable* variable = TVariable::First(); variable; variable = variable->next)
        if (TName(variable->identifier) == TName("effect_lensflares"))
            lensFlares = variable;
    ASSERT_NE(lensFlares, nullptr);
    EXPECT_STREQ(lensFlares->helpText, "Enable lens flares effect.");
    // Reads the live value, so this holds only while nothing else in the process has changed the
    // variable from 1.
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

TEST(GameRegistrationTest, TheSkyAndTheEffectsAreRegistered)
{
    EXPECT_EQ(g_ManagerManager->FindManager(TName("Atmosphere")), g_AtmosphereManager);
    EXPECT_EQ(g_ManagerManager->FindManager(TName("Effects")), g_EffectsManager);
    // These follow the comparisons, which two nulls would pass; a missing manager still fails the
    // test here.
    ASSERT_NE(g_AtmosphereManager, nullptr);
    ASSERT_NE(g_EffectsManager, nullptr);

    struct Expected
    {
        const char* identifier;
        const char* help;
        int32_t type;
    };
    const Expected variables[] = {
        {"atmosphere_enable", "Enable atmosphere rendering.", TVariableValue::TypeInt},
        {"atmosphere_transition", "Atmosphere transition.", TVariableValue::TypeFloat},
        {"atmosphere_clouds", "Atmosphere clouds density.", TVariableValue::TypeFloat},
        {"atmosphere_overrideclouds", "Atmosphere override clouds density.", TVariableValue::TypeFloat},
    };
    for (const Expected& expected : variables)
    {
        const TVariable* found = nullptr;
        // Each row searches from the head of the list again, so the table's order need not follow
        // the order of registration.
        for (const TVariable* variable = TVariable::First(); variable; variable = variable->next)
            if (TName(variable->identifier) == TName(expected.identifier))
                found = variable;
        ASSERT_NE(found, nullptr) << expected.identifier;
        EXPECT_STREQ(found->helpText, expected.help);
        // The modified flag is masked out because setting a variable raises it, and that says
        // nothing about how it was registered. Flags holding just FlagModified give 0 and pass;
        // any other bit fails.
        EXPECT_EQ(found->flags & ~TVariable::FlagModified, 0);
        EXPECT_EQ(found->GetValue().type, expected.type) << expected.identifier;
    }

    const TCommand* transition = nullptr;
    for (const TCommand* command = TCommand::First(); command; command = command->next)
        if (TName(command->identifier) == TName("effect_transition"))
            transition = command;
    ASSERT_NE(transition, nullptr);
    EXPECT_STREQ(transition->shortHelp, "effect transition");
    EXPECT_STREQ(transition->longHelp, "Effects settings transition.");
}

// The game's 29 lookup names: each constant is its text's name, and once
// interned (in a name manager of the test's own) every text prints.
class GameNamesTest : public NameManagerTest
{
};

TEST_F(GameNamesTest, TheGamesLookupNamesAreInternedWithTheirTexts)
{
    // Interning comes first because the loop below needs the texts in the store to print them. The
    // count is a literal, so adding or removing a game name means changing it here too.
    EXPECT_EQ(GameNames::InternGameNames(), 29);
    for (const char* text : GameNames::Texts)
        EXPECT_STREQ(TName(text, 0).asChar(), text);
    const TName constants[] = {GameNames::IgnoreNodeObjectUpdate, GameNames::TSoundGeometry, GameNames::Health,
                               GameNames::Default, GameNames::TAtmosphere, GameNames::TLensFlare,
                               GameNames::TVehicle, GameNames::TWeatherOcclusionBox};
    const char* const texts[] = {"IgnoreNodeObjectUpdate", "TSoundGeometry", "health", "Default",
                                 "TAtmosphere", "TLensFlare", "TVehicle", "TWeatherOcclusionBox"};
    // Constants and texts are paired by position, and the length of texts bounds the loop, so both
    // arrays must keep the same length and order. Index 2, for example, pairs GameNames::Health
    // with "health": the text is what counts, not the spelling of the C++ identifier.
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_EQ(constants[i], TName(texts[i], 0)) << texts[i];
}

} // namespace
