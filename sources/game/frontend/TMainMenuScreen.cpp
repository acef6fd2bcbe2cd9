// TMainMenuScreen: the main menu's title, corner labels, seven planks and
// what each plank does.
#include "game/frontend/TMainMenuScreen.h"

#include "engine/system/localization/TLocalizationManager.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowPlayerProfile.h"

#include <cstdio>
#include <iterator>

namespace {

using MenuParts::AlignLeft;
using MenuParts::AlignRight;
using TMainMenuItemCallback = TScreenItemCallback<TMainMenuScreen>;

constexpr float LabelFontSize = 30.0f;
constexpr const char* LabelFont = "Fontin Bold Shadow 30";

// Ties a plank's text id to the method its click runs. Each action takes the clicked item and
// returns an int, as TMainMenuItemCallback needs.
struct TMainButton
{
    const char* textId;
    int (TMainMenuScreen::*action)(TUIItem*);
};

// In the menu's order; "WoodStyle<n>" with n the position from 1.
constexpr TMainButton MainButtons[] = {
    {"MainContinue", &TMainMenuScreen::OnContinue},
    {"MainNewGame", &TMainMenuScreen::OnNewGame},
    {"MainProfiles", &TMainMenuScreen::OnProfiles},
    {"MainMultiPlayer", &TMainMenuScreen::OnMultiPlayer},
    {"MainOptions", &TMainMenuScreen::OnOptionsClick},
    {"MainCredits", &TMainMenuScreen::OnCredits},
    {"MainQuit", &TMainMenuScreen::OnQuit},
};

} // namespace

// Builds the title, the two corner labels and the planks on the manager's main menu layer. What
// changes later is left to others: UpdateTitle sets the title's picture, and OnMainUpdate the
// profile's name and the state of "MainContinue".
void TMainMenuScreen::Create()
{
    TUIItem* layer = manager.pMainMenuLayer;
    // UpdateTitle finds this button again by the name "Title", so the two names must stay equal.
    auto* title = static_cast<TUIButton*>(layer->CreateChild("Title", "TUIButton"));
    title->anchors.SetLeftCentre(0.455f);
    title->anchors.SetTopCentre(0.13f);

    struct TCornerLabel
    {
        const char* name;
        // Does double duty: besides aligning the text it picks the corner, left for AlignLeft and
        // right for anything else.
        int32_t alignment;
        const char* text;
    };
    const TCornerLabel labels[] = {{"PlayerProfileLabel", AlignLeft, ""}, {"WebPageLabel", AlignRight, " "}};
    for (const TCornerLabel& entry : labels)
    {
        TUILabel* label = TUILabel::Create(layer, entry.name, 0.0f, 0.0f, 0.0f, entry.text, nullptr, entry.alignment,
                                           AlignLeft, LabelFontSize);
        label->fontName = TName(LabelFont);
        // Written as it stands (the profile's name), not looked up.
        label->textMode = TUILabel::TextModeLiteral;
        if (entry.alignment == AlignLeft)
            label->anchors.SetLeft(22.0f);
        else
            label->anchors.SetRightFromRight(22.0f);
        label->anchors.SetBottomFromBottom(50.0f);
        // Only the left label is kept, since OnMainUpdate rewrites its text with the selected
        // profile's name.
        if (entry.alignment == AlignLeft)
            pPlayerProfileLabel = label;
    }

    TUIMenu* menu = CreatePlankMenu(manager, layer, 1, 0.5f, 0.66f);
    manager.aMenu[TGameMenuManager::MainMenu] = menu;

    manager.CreateMenuMarker(layer, "ButtonAxeMain", menu, TGameMenuManager::MainMarker);

    char styleName[32];
    // The style number is the position plus one: index 0 gets "WoodStyle1" and index 6
    // "WoodStyle7". A new plank in the table therefore needs a style of the matching number.
    for (size_t i = 0; i < std::size(MainButtons); ++i)
    {
        snprintf(styleName, sizeof(styleName), "WoodStyle%d", static_cast<int>(i) + 1);
        TUIButton* button = menu->AddButton(MainButtons[i].textId, styleName, TUIItem::FlagSilent);
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TMainMenuItemCallback>(this, MainButtons[i].action));
        // Index 0 has to remain "MainContinue". It starts disabled, and OnMainUpdate opens it once
        // there is something to continue.
        if (i == 0)
        {
            button->SetEnabled(0);
            pMainContinue = button;
        }
    }
}

// Gives the title the picture of the current language, so it has to run again after the language
// changes. Without a layer or a title it does nothing.
void TMainMenuScreen::UpdateTitle()
{
    TUIItem* layer = manager.pMainMenuLayer;
    auto* title = static_cast<TUIButton*>(layer ? layer->FindItem(TName("Title")) : nullptr);
    if (!title)
        return;
    char iconName[64];
    const TName language = g_LocalizationManager ? g_LocalizationManager->GetCurrentLanguageName() : TName();
    // The language name may be null, which %s must not receive; an empty string then gives
    // "MenuTitle." as the icon's name.
    snprintf(iconName, sizeof(iconName), "MenuTitle.%s", language.asChar() ? language.asChar() : "");
    // Clears the old size before the new icon is set, so the measure of another language's title
    // isn't carried along.
    title->SetSize(TVector(0.0f, 0.0f, 0.0f, 1.0f));
    title->SetIconByName(iconName);
}

// Brings the plank and the label up to date with the selected profile and the game's state. Both
// pointers are tested because they are null until Create has run.
int TMainMenuScreen::OnMainUpdate(TUIItem* item)
{
    (void)item;
    const TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    if (pMainContinue)
    {
        // The same condition as in OnContinue, so the plank is open just when a click would do
        // something. Change both together.
        const bool savedGames = manager.showMenuAfterRebuild && profile && profile->GetSavedGameCount() > 0;
        pMainContinue->SetEnabled(savedGames || LevelFlow()->IsInGame());
    }
    // Without a selected profile the label is emptied, so no earlier name remains.
    if (pPlayerProfileLabel)
        SetWideText(pPlayerProfileLabel, profile ? profile->name.Data() : u"");
    return 0;
}

// The newest saved game loads behind the fader, once: after it only the
// running game is continued.
int TMainMenuScreen::OnContinue(TUIItem* item)
{
    (void)item;
    const TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    if (manager.showMenuAfterRebuild && profile && profile->GetSavedGameCount() > 0)
    {
        // Cleared before the fade starts, so another click on "MainContinue" can't begin a second
        // load.
        manager.showMenuAfterRebuild = 0;
        // Index 0 is the newest saved game. It must be set before FadeAndCall, because DoLoadGame
        // gets no argument and the choice reaches it through this field.
        manager.savedGameToLoad = 0;
        manager.FadeAndCall(&TGameMenuManager::DoLoadGame, TGameMenuManager::OnManager, TGameMenuManager::NoArgument,
                            TPageOnFade::HideAtOnce, TFaderOnRebuild::Stay);
    }
    // Tested whether or not a load was begun above. With no game running the view isn't switched
    // here.
    if (LevelFlow()->IsInGame())
        manager.ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    return 0;
}

// The new game screen is prepared before it is shown: the level buttons are opened according to
// AreAllLevelsOpen, the keys are reset and the level menus brought up, so nothing from an earlier
// visit is carried over.
int TMainMenuScreen::OnNewGame(TUIItem* item)
{
    (void)item;
    manager.newGame.EnableLevelButtons(LevelFlow()->AreAllLevelsOpen());
    manager.newGame.ResetKeys();
    manager.newGame.ShowLevelMenus(true);
    manager.ShowDialog(TName("NewGame"));
    return 0;
}

int TMainMenuScreen::OnProfiles(TUIItem* item)
{
    (void)item;
    // Opens the small "LoadSave" menu, from which the "Profiles" window is one step further.
    manager.ShowDialog(TName("LoadSave"));
    return 0;
}

// The one plank that hands on the clicked item and returns the other screen's result.
int TMainMenuScreen::OnMultiPlayer(TUIItem* item)
{
    return manager.multiPlayer.ShowMultiPlayerMenu(item);
}

int TMainMenuScreen::OnOptionsClick(TUIItem* item)
{
    (void)item;
    manager.ShowDialog(TName("Options"));
    return 0;
}

int TMainMenuScreen::OnCredits(TUIItem* item)
{
    (void)item;
    manager.ShowDialog(TName("Credits"));
    return 0;
}

int TMainMenuScreen::OnQuit(TUIItem* item)
{
    (void)item;
    // Quitting goes through the fader instead of ending the program within the click. Unlike
    // loading a game, it keeps the page during the fade.
    manager.FadeAndCall(&TGameMenuManager::DoQuit, TGameMenuManager::OnManager, TGameMenuManager::NoArgument,
                        TPageOnFade::Keep, TFaderOnRebuild::Hide);
    return 0;
}
