#include "LeaderboardFixture.h"

#include "engine/system/variables/TVariable.h"

#include <gtest/gtest.h>

namespace {

using namespace LeaderboardTesting;
using PlayerStartUpTest = LeaderboardTest;

// The front end's first update: profiles, then the board.
TEST_F(PlayerStartUpTest, TheFrontEndsStartSucceedsOnAnEmptySaveFolder)
{
    TLeaderboard::RegisterItemFactory(NewScoreItem);
    EXPECT_EQ(manager->Initialize(6), 0);
    EXPECT_EQ(board->Initialize(12, 1, 40), 0);
    EXPECT_EQ(board->GetListCount(), 12);
    EXPECT_EQ(manager->GetProfileCount(), 0);

    // Each start runs once.
    EXPECT_EQ(manager->Initialize(6), 1);
    EXPECT_EQ(board->Initialize(12, 1, 40), 1);
}

TEST_F(PlayerStartUpTest, StartsWithoutTheGameClassesFail)
{
    for (int kind = 0; kind < TPlayerProfileManager::GameClassKindCount; ++kind)
        TPlayerProfileManager::RegisterGameClasses(static_cast<TPlayerProfileManager::TGameClassKind>(kind), nullptr);
    EXPECT_EQ(manager->Initialize(6), 1);
    EXPECT_EQ(board->Initialize(12, 1, 40), 1);
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::Initialize(): error: Game classes not registered.").size(), 1u);
    EXPECT_EQ(LogLinesHolding("TLeaderboard::Initialize(): error: Item factory not registered.").size(), 1u);
}

TEST_F(PlayerStartUpTest, TheManagersEndReleasesEverything)
{
    WriteProfile("ann", 1, u"Ann");
    TLeaderboard::RegisterItemFactory(NewScoreItem);
    ASSERT_EQ(manager->Initialize(6), 0);
    ASSERT_EQ(board->Initialize(12, 1, 40), 0);
    ASSERT_EQ(board->AddItem(0, Item(u"Ann", 3)), 0);
    EXPECT_EQ(manager->InitializeManager(), 0);

    TLeaderboard* previousBoard = g_Leaderboard;
    g_Leaderboard = board;
    manager->FinalizeManager();
    g_Leaderboard = previousBoard;
    EXPECT_EQ(Destroyed(), 1);
    EXPECT_EQ(board->GetListCount(), 0);
    EXPECT_EQ(board->initialized, 1);
    EXPECT_EQ(manager->GetProfileCount(), 0);
    EXPECT_EQ(manager->GetSettings(), nullptr);
    EXPECT_EQ(manager->profileFactory, nullptr);
    EXPECT_EQ(manager->savedGameFactory, nullptr);
    // Files stay.
    EXPECT_TRUE(std::filesystem::exists(Root() / "save" / "ann" / "ann.profile"));
    EXPECT_TRUE(std::filesystem::exists(BoardFile()));
}

TEST_F(PlayerStartUpTest, TheProfileSettingsAreStartUpVariables)
{
    struct TCase
    {
        const char* identifier;
        int value;
        const char* help;
    };
    const TCase cases[] = {
        {"sound_menufadetime", 4, "Time required to crossfade between game and menu audio."},
        {"device_mouse_sensitivity", 5, ""},
        {"device_invert_axis", 0, ""},
    };
    for (const TCase& test : cases)
    {
        const int index = commands->FindVariable(TCommand::DottedName(test.identifier, 0));
        ASSERT_GE(index, 0) << test.identifier;
        const TVariable* variable = commands->GetVariable(index);
        EXPECT_EQ(variable->GetValue().type, TVariableValue::TypeInt) << test.identifier;
        EXPECT_EQ(variable->GetValue().ToInt(), test.value) << test.identifier;
        EXPECT_EQ(variable->flags & ~TVariable::FlagModified, TVariable::FlagStartup) << test.identifier;
        EXPECT_STREQ(variable->helpText, test.help) << test.identifier;
    }
}

} // namespace
