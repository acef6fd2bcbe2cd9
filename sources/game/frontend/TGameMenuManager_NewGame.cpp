// TGameMenuManager: the road into a level: the "NewGame" window shown again
// after a level, the choice of free play, the start of a level behind the fader and the chain
// of levels after one ends.
#include "game/frontend/TGameMenuManager.h"

#include "core/system/TSystemLog.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

using MenuParts::CurrentLevel;
using MenuParts::LevelCount;

// Reaching the last bonus level opens level 12 and bonus 12 together.
constexpr int HighestAfterLastBonus = 13;

struct TChainLink
{
    int finished;
    int next;
};

// A negative code is the bonus level that follows the level of that number: 4 leads to -4 and -4
// to 5. No link leads to 12, since 11 goes on to -12, and both 12 and -12 end the chain.
constexpr TChainLink LevelChain[] = {
    {1, 2},   {2, 3},   {3, 4},    {4, -4},   {-4, 5},
    {5, 6},   {6, 7},   {7, 8},    {8, -8},   {-8, 9},
    {9, 10},  {10, 11}, {11, -12}, {12, TGameMenuManager::EndOfChain},
    {-12, TGameMenuManager::EndOfChain},
};

// With no profile the result is 0, so no level passes ChooseGameType's test and each one starts
// without the free play question.
int HighestLevel(const TFernhollowPlayerProfile* profile)
{
    return profile ? profile->highestLevel : 0;
}

} // namespace

// A code that is not in the table, such as a tutorial's, also ends the chain.
int TGameMenuManager::NextLevel(int levelCode)
{
    for (const TChainLink& link : LevelChain)
    {
        if (link.finished == levelCode)
            return link.next;
    }
    return EndOfChain;
}

int TGameMenuManager::DoShowNewGameMenu(int argument)
{
    (void)argument;
    g_GameMenuState.toggleSuppressed = 0;
    newGame.EnableLevelButtons(false);
    newGame.ResetKeys();
    ShowMenu(TMenuView::Menu, TMenuSwitch::Unforced);
    HideFader();
    ShowDialog(TName("NewGame"));
    return 0;
}

// A level already reached may be played freely; new levels, tutorials and
// bonus levels start at once.
int TGameMenuManager::ChooseGameType(TUIItem* item)
{
    showMenuAfterRebuild = 0;
    // The "Regular" button runs StartNewGame directly and sets nothing, so the choice has to be
    // cleared before the question is shown.
    freePlayChoice = 0;
    const int highest = HighestLevel(SelectedProfile());
    // With a highest level of 5, level 3 brings up the question, while 6, 21 and -4 start at once.
    if (chosenLevel >= 1 && chosenLevel <= highest && chosenLevel < 20)
    {
        ShowDialog(TName("ChooseFreePlay"));
        newGame.ShowLevelMenus(false);
        return 0;
    }
    return StartNewGame(item);
}

int TGameMenuManager::OnFreePlay(TUIItem* item)
{
    freePlayChoice = 1;
    return StartNewGame(item);
}

int TGameMenuManager::StartNewGame(TUIItem* item)
{
    (void)item;
    newGame.ShowLevelMenus(false);
    if (TUIItem* window = pModalLayer ? pModalLayer->FindItem(TName("NewGame")) : nullptr)
    {
        for (const char* labelName : NewGameTitleLabels)
        {
            if (TUIItem* label = window->FindItem(TName(labelName)))
                label->Hide(TUIItem::Faded);
        }
    }
    if (aMarker[NewGameMarker].marker)
        aMarker[NewGameMarker].marker->Hide(TUIItem::AtOnce);
    // The level starts only once the fader calls OnNewGameFinallyStart, which reads chosenLevel
    // and freePlayChoice then; both must keep their values until that call.
    FadeAndCall(&TGameMenuManager::OnNewGameFinallyStart, OnManager, NoArgument,
                TPageOnFade::HideAtOnce, TFaderOnRebuild::Stay);
    return 0;
}

int TGameMenuManager::OnNewGameFinallyStart(int argument)
{
    (void)argument;
    // The lowered number is for the log alone: tutorial 22 is logged as level 2, yet StartLevel is
    // given 22.
    const int number = chosenLevel > 20 ? chosenLevel - 20 : chosenLevel;
    LOG_PRINT("TGameMenuManager::OnNewGameFinallyStart(): ", "Starting new game at level %d.%s", number,
              freePlayChoice ? " (Free Play)" : " (Regular)");
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->Disconnect(TMultiPlayerManager::CloseLater);
    // Left set, this flag would make OnLevelFinished quit to the main menu instead of following
    // the chain.
    multiplayerSession = 0;
    LevelFlow()->LeaveLevel();
    LevelFlow()->StartLevel(chosenLevel, freePlayChoice);
    // The loop ends only because each CloseDialog lowers the depth.
    while (GetDialogDepth() > 0)
        CloseDialog();
    ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    return 0;
}

int TGameMenuManager::OnRestart(TUIItem* item)
{
    // The level and its free play state are read now, while the level still runs;
    // OnNewGameFinallyStart leaves it later. ChooseGameType is bypassed, so a restart doesn't ask
    // again.
    chosenLevel = CurrentLevel();
    freePlayChoice = LevelFlow()->IsFreePlay() ? 1 : 0;
    return StartNewGame(item);
}

int TGameMenuManager::OnLevelFinished(TUIItem* item)
{
    const int level = CurrentLevel();
    // Tutorials don't follow the chain: the level is left and the "NewGame" window comes back
    // behind the fader.
    if (level > 20)
    {
        while (GetDialogDepth() > 0)
            CloseDialog();
        LevelFlow()->LeaveLevel();
        FadeAndCall(&TGameMenuManager::DoShowNewGameMenu, OnManager, NoArgument,
                    TPageOnFade::Keep, TFaderOnRebuild::Hide);
        return 0;
    }
    // The flag counts as well as the connection, so a hosted game still ends in the main menu when
    // the connection has already gone.
    if ((g_MultiPlayerManager && g_MultiPlayerManager->IsConnected()) || multiplayerSession)
    {
        multiplayerSession = 0;
        if (g_MultiPlayerManager)
            g_MultiPlayerManager->Disconnect(TMultiPlayerManager::CloseLater);
        return OnQuitToMainMenu(item);
    }
    const int next = NextLevel(level);
    if (next == EndOfChain)
        return OnQuitToMainMenu(item);
    // The maximum never lowers a profile that is further on. A profile at 11 goes to 13, so level
    // 12 then passes the free play test in ChooseGameType.
    if (next == -12)
    {
        if (TFernhollowPlayerProfile* profile = SelectedProfile())
            profile->highestLevel = std::max(profile->highestLevel, HighestAfterLastBonus);
    }
    chosenLevel = next;
    // The next level is a regular game even when the finished one was played freely.
    freePlayChoice = 0;
    return StartNewGame(item);
}
