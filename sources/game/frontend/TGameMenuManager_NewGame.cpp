// TGameMenuManager: the "NewGame" window with its tutorials, levels and bonus
// levels, the choice of free play, the start of a level behind the fader and
// the chain of levels after one ends.
#include "game/frontend/TGameMenuManager.h"

#include "core/system/TSystemLog.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "network/TMultiPlayerManager.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

using MenuParts::CurrentLevel;
using MenuParts::LevelCount;

constexpr int TutorialBase = 21;
constexpr int TutorialCount = 4;
constexpr int BonusLevels[] = {-4, -8, -12};
// The bonus button of code c opens with the highest level -c.
constexpr int BonusUnlock[] = {4, 8, 12};
// Reaching the last bonus level opens level 12 and bonus 12 together.
constexpr int HighestAfterLastBonus = 13;
constexpr const char* TitleLabels[] = {"Title Label Tutorials", "Title Label Levels", "Title Label Bonus"};

struct TChainLink
{
    int finished;
    int next;
};

constexpr TChainLink LevelChain[] = {
    {1, 2},   {2, 3},   {3, 4},    {4, -4},   {-4, 5},
    {5, 6},   {6, 7},   {7, 8},    {8, -8},   {-8, 9},
    {9, 10},  {10, 11}, {11, -12}, {12, TGameMenuManager::EndOfChain},
    {-12, TGameMenuManager::EndOfChain},
};

int HighestLevel(const TFernhollowPlayerProfile* profile)
{
    return profile ? profile->highestLevel : 0;
}

TUILabel* CreateTitleLabel(TUIItem* parent, const char* labelName, const char* textId, float top)
{
    TUILabel* label = TUILabel::Create(parent, labelName, 0.0f, 0.0f, 0.0f, textId, nullptr, 1, 0, 30.0f);
    label->fontName = TName(GameMenuStyle::TitleFont);
    label->textColor = GameMenuStyle::White;
    label->textMode = TUILabel::TextModeKey;
    label->anchors.SetLeft(85.0f);
    label->anchors.SetRightFromRight(100.0f);
    label->anchors.SetTop(top);
    return label;
}

} // namespace

int TGameMenuManager::NextLevel(int levelCode)
{
    for (const TChainLink& link : LevelChain)
    {
        if (link.finished == levelCode)
            return link.next;
    }
    return EndOfChain;
}

TUIMenu* TGameMenuManager::_CreateLevelMenu(TUIItem* parent, int columns, float centreY)
{
    auto* menu = static_cast<TUIMenu*>(parent->CreateChild("Menu", "TUIMenu"));
    menu->columns = columns;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    menu->anchors.SetLeftCentre(0.5f);
    menu->anchors.SetTopCentre(centreY);
    return menu;
}

void TGameMenuManager::_CreateNewGameWindow()
{
    TUIButton* window = CreateMenuWindow("NewGame", 0, nullptr);
    if (!window)
        return;
    auto addButtons = [this](TUIMenu* menu, const char* format, int first, int count, int step, const char* prefix) {
        char textId[32];
        for (int i = 0; i < count; ++i)
        {
            snprintf(textId, sizeof(textId), format, first + i * step);
            TUIButton* button = menu->AddButton(textId, ChooseCaptionStyle(textId, prefix), TUIItem::FlagSilent);
            if (button)
                button->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMenuItemClick));
        }
    };

    CreateTitleLabel(window, TitleLabels[0], "Tutorials", 120.0f);
    TUIMenu* tutorials = _CreateLevelMenu(window, 4, 0.2f);
    tutorials->selectionList.Add(TrackedNew<TSelectionCallback>(this, &TGameMenuManager::OnMenuSelectionChanged));
    tutorials->itemClickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnTutorialChosen));
    addButtons(tutorials, "LevelTutorial%dTitle", 1, TutorialCount, 1, "Dila");

    CreateTitleLabel(window, TitleLabels[1], "Levels", 345.0f);
    TUIMenu* levels = _CreateLevelMenu(window, 3, 0.5f);
    levels->selectionList.Add(TrackedNew<TSelectionCallback>(this, &TGameMenuManager::OnMenuSelectionChanged));
    levels->itemClickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnLevelChosen));
    CreateMenuMarker(window, "ButtonAxeNewGame", levels, NewGameMarker);
    addButtons(levels, "Level%dTitle", 1, LevelCount, 1, "Wood");

    TUIMenu* bonus = _CreateLevelMenu(window, 3, 0.8f);
    bonus->selectionList.Add(TrackedNew<TSelectionCallback>(this, &TGameMenuManager::OnMenuSelectionChanged));
    bonus->itemClickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnBonusChosen));
    CreateTitleLabel(window, TitleLabels[2], "Bonus", 840.0f);
    addButtons(bonus, "LevelBonus%dTitle", 4, 3, 4, "Dila");

    aMenu[1] = tutorials;
    aMenu[2] = levels;
    aMenu[3] = bonus;
    _ResetNewGameKeys();
}

// The three menus share one set of keys and the axe: the keys start in the
// levels, go on past them into the bonus levels and round to the tutorials
// above; Up from the levels reaches the tutorials.
void TGameMenuManager::_ResetNewGameKeys()
{
    TUIMenu* ring[] = {aMenu[2], aMenu[3], aMenu[1]};
    if (ring[0] && ring[1] && ring[2])
        TUIMenu::ShareKeys(ring, static_cast<int>(std::size(ring)));
}

// From the profile (a missing one has reached no level), or all open.
void TGameMenuManager::_EnableLevelButtons(bool allOpen)
{
    const int highest = HighestLevel(SelectedProfile());
    if (TUIMenu* levels = aMenu[2])
    {
        for (int i = 0; i < levels->GetChildCount(); ++i)
            levels->GetChild(i)->SetEnabled(allOpen || i + 1 <= highest + 1);
    }
    if (TUIMenu* bonus = aMenu[3])
    {
        for (int i = 0; i < bonus->GetChildCount() && i < static_cast<int>(std::size(BonusUnlock)); ++i)
            bonus->GetChild(i)->SetEnabled(allOpen || highest >= BonusUnlock[i]);
    }
}

void TGameMenuManager::_ShowLevelMenus(int show)
{
    for (int i = 1; i <= 3; ++i)
    {
        if (aMenu[i])
            aMenu[i]->SetVisible(show, TUIItem::AtOnce);
    }
}

int TGameMenuManager::OnNewGame(TUIItem* item)
{
    (void)item;
    _EnableLevelButtons(LevelFlow()->AreAllLevelsOpen());
    _ResetNewGameKeys();
    _ShowLevelMenus(1);
    ShowDialog(TName("NewGame"));
    return 0;
}

int TGameMenuManager::DoShowNewGameMenu(int argument)
{
    (void)argument;
    g_GameMenuState.toggleSuppressed = 0;
    _EnableLevelButtons(false);
    _ResetNewGameKeys();
    ShowMenu(1, 0);
    HideFader();
    ShowDialog(TName("NewGame"));
    return 0;
}

int TGameMenuManager::OnTutorialChosen(TUIItem* item)
{
    chosenLevel = item->indexInParent + TutorialBase;
    if (LevelFlow()->IsInGame())
    {
        ShowDialog(TName("NewGameConfirm"));
        _ShowLevelMenus(0);
        return 0;
    }
    return ChooseGameType(item);
}

int TGameMenuManager::OnLevelChosen(TUIItem* item)
{
    chosenLevel = item->indexInParent + 1;
    if (LevelFlow()->IsInGame())
    {
        ShowDialog(TName("NewGameConfirm"));
        _ShowLevelMenus(0);
        return 0;
    }
    return ChooseGameType(item);
}

int TGameMenuManager::OnBonusChosen(TUIItem* item)
{
    const int index = item->indexInParent;
    chosenLevel = index >= 0 && index < static_cast<int>(std::size(BonusLevels)) ? BonusLevels[index] : 0;
    if (LevelFlow()->IsInGame())
    {
        ShowDialog(TName("NewGameConfirm"));
        _ShowLevelMenus(0);
        return 0;
    }
    return ChooseGameType(item);
}

// A level already reached may be played freely; new levels, tutorials and
// bonus levels start at once.
int TGameMenuManager::ChooseGameType(TUIItem* item)
{
    showMenuAfterRebuild = 0;
    freePlayChoice = 0;
    const int highest = HighestLevel(SelectedProfile());
    if (chosenLevel >= 1 && chosenLevel <= highest && chosenLevel < 20)
    {
        ShowDialog(TName("ChooseFreePlay"));
        _ShowLevelMenus(0);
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
    _ShowLevelMenus(0);
    if (TUIItem* window = pModalLayer ? pModalLayer->FindItem(TName("NewGame")) : nullptr)
    {
        for (const char* labelName : TitleLabels)
        {
            if (TUIItem* label = window->FindItem(TName(labelName)))
                label->Hide(TUIItem::Faded);
        }
    }
    if (aMarker[NewGameMarker].marker)
        aMarker[NewGameMarker].marker->Hide(TUIItem::AtOnce);
    FadeAndCall(&TGameMenuManager::OnNewGameFinallyStart, 0, 0, 1, 0);
    return 0;
}

int TGameMenuManager::OnNewGameFinallyStart(int argument)
{
    (void)argument;
    const int number = chosenLevel > 20 ? chosenLevel - 20 : chosenLevel;
    LOG_PRINT("TGameMenuManager::OnNewGameFinallyStart(): ", "Starting new game at level %d.%s", number,
              freePlayChoice ? " (Free Play)" : " (Regular)");
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->Disconnect(0);
    multiplayerSession = 0;
    LevelFlow()->LeaveLevel();
    LevelFlow()->StartLevel(chosenLevel, freePlayChoice);
    while (GetDialogDepth() > 0)
        CloseDialog();
    ShowMenu(0, 0);
    return 0;
}

int TGameMenuManager::OnRestart(TUIItem* item)
{
    chosenLevel = CurrentLevel();
    freePlayChoice = LevelFlow()->IsFreePlay() ? 1 : 0;
    return StartNewGame(item);
}

int TGameMenuManager::OnLevelFinished(TUIItem* item)
{
    const int level = CurrentLevel();
    if (level > 20)
    {
        while (GetDialogDepth() > 0)
            CloseDialog();
        LevelFlow()->LeaveLevel();
        FadeAndCall(&TGameMenuManager::DoShowNewGameMenu, 0, 0, 0, 1);
        return 0;
    }
    if ((g_MultiPlayerManager && g_MultiPlayerManager->IsConnected()) || multiplayerSession)
    {
        multiplayerSession = 0;
        if (g_MultiPlayerManager)
            g_MultiPlayerManager->Disconnect(0);
        return OnQuitToMainMenu(item);
    }
    const int next = NextLevel(level);
    if (next == EndOfChain)
        return OnQuitToMainMenu(item);
    if (next == -12)
    {
        if (TFernhollowPlayerProfile* profile = SelectedProfile())
            profile->highestLevel = std::max(profile->highestLevel, HighestAfterLastBonus);
    }
    chosenLevel = next;
    freePlayChoice = 0;
    return StartNewGame(item);
}
