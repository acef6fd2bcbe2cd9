// TNewGameScreen: the "NewGame" window's three level menus, their titles,
// which of their planks are open, and the choice of a level.
#include "game/frontend/TNewGameScreen.h"

#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowPlayerProfile.h"

#include <cstdio>
#include <iterator>

namespace {

using MenuParts::AlignCentre;
using MenuParts::AlignLeft;
using MenuParts::LevelCount;
using TNewGameItemCallback = TScreenItemCallback<TNewGameScreen>;

// Builds one window with three plank menus and turns a clicked plank's place in its menu into a
// level code: 21 to 24 for the tutorials, 1 upwards for the levels, and -4, -8 or -12 for the
// bonus levels. Create puts the menus into the manager's aMenu, and the other methods fetch them
// from there. The handlers of the three menus meet in _Choose, which records the code and then
// either asks first or goes on to the game type.
constexpr int TutorialBase = 21;
constexpr int TutorialCount = 4;
constexpr int BonusLevels[] = {-4, -8, -12};
// The bonus button of code c opens with the highest level -c.
constexpr int BonusUnlock[] = {4, 8, 12};

// Anchored on both sides, 85 from the left and 100 from the right, so the title spans the window
// between them; the callers choose the height with top.
TUILabel* CreateTitleLabel(TUIItem* parent, const char* labelName, const char* textId, float top)
{
    TUILabel* label = TUILabel::Create(parent, labelName, 0.0f, 0.0f, 0.0f, textId,
                                       nullptr, AlignCentre, AlignLeft, 30.0f);
    label->fontName = TName(GameMenuStyle::TitleFont);
    label->textColor = GameMenuStyle::White;
    label->textMode = TUILabel::TextModeKey;
    label->anchors.SetLeft(85.0f);
    label->anchors.SetRightFromRight(100.0f);
    label->anchors.SetTop(top);
    return label;
}

} // namespace

void TNewGameScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("NewGame", TMenuWindowFrame::None, nullptr);
    if (!window)
        return;
    // Numbers the text ids first, first + step and so on. The order of adding matters: the click
    // handlers work out the level code from the button's index in its menu.
    auto addButtons = [this](TUIMenu* menu, const char* format, int first, int count, int step, const char* prefix) {
        char textId[32];
        for (int i = 0; i < count; ++i)
        {
            snprintf(textId, sizeof(textId), format, first + i * step);
            TUIButton* button = menu->AddButton(textId, ChooseCaptionStyle(textId, prefix), TUIItem::FlagSilent);
            if (button)
                button->clickList.Add(TrackedNew<TItemCallback>(&manager, &TGameMenuManager::OnMenuItemClick));
        }
    };

    CreateTitleLabel(window, TGameMenuManager::NewGameTitleLabels[0], "Tutorials", 120.0f);
    TUIMenu* tutorials = CreatePlankMenu(manager, window, 4, 0.5f, 0.2f);
    tutorials->itemClickList.Add(TrackedNew<TNewGameItemCallback>(this, &TNewGameScreen::OnTutorialChosen));
    addButtons(tutorials, "LevelTutorial%dTitle", 1, TutorialCount, 1, "Dila");

    CreateTitleLabel(window, TGameMenuManager::NewGameTitleLabels[1], "Levels", 345.0f);
    TUIMenu* levels = CreatePlankMenu(manager, window, 3, 0.5f, 0.5f);
    levels->itemClickList.Add(TrackedNew<TNewGameItemCallback>(this, &TNewGameScreen::OnLevelChosen));
    manager.CreateMenuMarker(window, "ButtonAxeNewGame", levels, TGameMenuManager::NewGameMarker);
    addButtons(levels, "Level%dTitle", 1, LevelCount, 1, "Wood");

    TUIMenu* bonus = CreatePlankMenu(manager, window, 3, 0.5f, 0.8f);
    bonus->itemClickList.Add(TrackedNew<TNewGameItemCallback>(this, &TNewGameScreen::OnBonusChosen));
    CreateTitleLabel(window, TGameMenuManager::NewGameTitleLabels[2], "Bonus", 840.0f);
    // Makes LevelBonus4Title, LevelBonus8Title and LevelBonus12Title, the same order as
    // BonusLevels and BonusUnlock, which are both read by the button's index.
    addButtons(bonus, "LevelBonus%dTitle", 4, 3, 4, "Dila");

    manager.aMenu[TGameMenuManager::TutorialsMenu] = tutorials;
    manager.aMenu[TGameMenuManager::LevelsMenu] = levels;
    manager.aMenu[TGameMenuManager::BonusMenu] = bonus;
    // Takes the menus from aMenu, so it has to follow the three assignments.
    ResetKeys();
}

// The three menus share one set of keys and the axe.
void TNewGameScreen::ResetKeys()
{
    TUIMenu* ring[] = {manager.aMenu[TGameMenuManager::LevelsMenu], manager.aMenu[TGameMenuManager::BonusMenu],
                       manager.aMenu[TGameMenuManager::TutorialsMenu]};
    // With one of the menus missing, no keys are shared at all.
    if (ring[0] && ring[1] && ring[2])
        TUIMenu::ShareKeys(ring, static_cast<int>(std::size(ring)));
}

void TNewGameScreen::EnableLevelButtons(bool allOpen)
{
    const TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    // Without a profile this is 0, which leaves just the first level open.
    const int highest = profile ? profile->highestLevel : 0;
    if (TUIMenu* levels = manager.aMenu[TGameMenuManager::LevelsMenu])
    {
        // Plank i stands for level i + 1, and the level after the highest one is open too: with
        // highestLevel 3, planks 0 to 3 are enabled, which are levels 1 to 4.
        for (int i = 0; i < levels->GetChildCount(); ++i)
            levels->GetChild(i)->SetEnabled(allOpen || i + 1 <= highest + 1);
    }
    if (TUIMenu* bonus = manager.aMenu[TGameMenuManager::BonusMenu])
    {
        // The second limit keeps the index inside BonusUnlock even if the menu has more children.
        // A highest level of 8 opens the first two planks.
        for (int i = 0; i < bonus->GetChildCount() && i < static_cast<int>(std::size(BonusUnlock)); ++i)
            bonus->GetChild(i)->SetEnabled(allOpen || highest >= BonusUnlock[i]);
    }
}

void TNewGameScreen::ShowLevelMenus(bool show)
{
    // Runs through the manager's menu indices from TutorialsMenu to BonusMenu, so a menu numbered
    // between them would be shown and hidden as well.
    for (int i = TGameMenuManager::TutorialsMenu; i <= TGameMenuManager::BonusMenu; ++i)
    {
        if (manager.aMenu[i])
            manager.aMenu[i]->SetVisible(show, TUIItem::AtOnce);
    }
}

int TNewGameScreen::OnTutorialChosen(TUIItem* item)
{
    return _Choose(item, item->indexInParent + TutorialBase);
}

int TNewGameScreen::OnLevelChosen(TUIItem* item)
{
    return _Choose(item, item->indexInParent + 1);
}

int TNewGameScreen::OnBonusChosen(TUIItem* item)
{
    const int index = item->indexInParent;
    // The second plank gives -8; an index outside the table gives 0 instead of reading past its
    // end.
    return _Choose(item, index >= 0 && index < static_cast<int>(std::size(BonusLevels)) ? BonusLevels[index] : 0);
}

int TNewGameScreen::_Choose(TUIItem* item, int levelCode)
{
    // Recorded before the question is asked, so the choice is already with the manager when the
    // dialog is answered.
    manager.chosenLevel = levelCode;
    if (LevelFlow()->IsInGame())
    {
        manager.ShowDialog(TName("NewGameConfirm"));
        // The planks go away while the question is up. This method does not bring them back; that
        // takes a call with true.
        ShowLevelMenus(false);
        return 0;
    }
    return manager.ChooseGameType(item);
}
