// TCreateServerScreen: the create-server window's rows, read back into
// the hosted game and the player's settings when "Create" is clicked.
#include "game/frontend/TCreateServerScreen.h"

#include "game/frontend/MenuParts.h"
#include "game/frontend/MultiPlayerParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/OptionRows.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUISlider.h"
#include "game/frontend/TUIStacker.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/browser/TServerBrowser.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

using MenuParts::LevelCount;
using MultiPlayerParts::GameSettings;
using MultiPlayerParts::GameTextLength;
using TCreateServerItemCallback = TScreenItemCallback<TCreateServerScreen>;

// The player slider starts at 0, so this is taken off when filling it and added when reading it:
// slider value 1 means 3 players.
constexpr int MinimumPlayers = 2;
constexpr float CheckBoxSize = 20.0f;
// The check box sits this far left of the row's right end.
constexpr float CheckBoxFromRight = 347.0f;

// Copies through a zero-filled buffer, cut to the length a game text holds; a null text is shown
// as an empty one.
void SetEditText(TUIEdit* edit, const char16_t* text)
{
    char16_t shown[TGameSettings::TextUnits] = {};
    for (int i = 0; text && i < GameTextLength && text[i]; ++i)
        shown[i] = text[i];
    edit->SetText(shown);
}

// The edit's text, cut to the 31 units a game's texts hold.
void ReadEditText(const TUIEdit* edit, char16_t (&text)[TGameSettings::TextUnits])
{
    // Clearing the whole array first ends a shorter text with zeros and makes a missing edit read
    // as an empty text.
    std::fill(std::begin(text), std::end(text), u'\0');
    for (int i = 0; edit && i < GameTextLength && i < edit->GetLength(); ++i)
        text[i] = edit->editText[i];
}

int SliderValue(const TUIItem* slider)
{
    // A missing slider reads as 0, which the Create click turns into 2 players, map 1 and LAN
    // only. The cast drops any fraction.
    return slider ? static_cast<int>(static_cast<const TUISlider*>(slider)->value) : 0;
}

} // namespace

void TCreateServerScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("MultiPlayerCreateServer", TMenuWindowFrame::Normal, "CreateServer");
    TUIStacker* stacker = OptionRows::CreateRowStacker(window, "StackerCreateServer");
    if (!stacker)
        return;
    // The map slider's range depends on the selected profile, so it is left to the show callback
    // instead of being fixed while the window is built.
    window->showList.Add(TrackedNew<TCreateServerItemCallback>(this, &TCreateServerScreen::OnCreateServerShow));
    const TGameSettings* settings = GameSettings();
    TUIEdit* name = OptionRows::CreateEditRow(stacker, "ServerName", GameTextLength);
    name->pParent->text = "MPServerName";
    name->textMargins.y = 4.0f;
    TUIEdit* password = OptionRows::CreateEditRow(stacker, "Password", GameTextLength);
    password->pParent->text = "MPPassword";
    password->password = 1;
    if (settings)
    {
        SetEditText(name, settings->serverName.Data());
        SetEditText(password, settings->serverPassword.Data());
    }

    // The maximum of 2 gives the values 0, 1 and 2, matching the three labels added below in the
    // same order.
    TUISlider* players = OptionRows::CreateSliderRow(stacker, "NumPlayers", 2.0f, false, nullptr);
    players->pParent->text = "MPNumPlayers";
    for (const char* label : {"2", "3", "4"})
        players->AddValueLabel(label);
    // Value 0 stands for level 1, hence a maximum one below the level count; the labels must be
    // added in level order to agree with it.
    TUISlider* map = OptionRows::CreateSliderRow(stacker, "Map", LevelCount - 1.0f, false, nullptr);
    map->pParent->text = "MPMap";
    char titleId[32];
    for (int i = 1; i <= LevelCount; ++i)
    {
        snprintf(titleId, sizeof(titleId), "Level%dTitle", i);
        map->AddValueLabel(titleId);
    }
    TUISlider* network = OptionRows::CreateSliderRow(stacker, "LANWAN", 1.0f, false, nullptr);
    network->pParent->text = "MPLANWAN";
    network->AddValueLabel("MPLanOnly");
    network->AddValueLabel("MPInternet");
    // Stored numbers become slider values: 4 players gives 2 and map 3 gives 2. Without settings
    // the sums are 0 - 2, clamped to 0, and 1 - 1 = 0. The clamps also keep an out-of-range stored
    // number on the slider.
    players->value = static_cast<float>(std::clamp((settings ? settings->maxPlayers : 0) - MinimumPlayers, 0, 2));
    map->value = static_cast<float>(std::clamp((settings ? settings->map : 1) - 1, 0, LevelCount - 1));
    network->value = 0.0f;
    // The values above were assigned directly, so the layout is refreshed and the value listeners
    // are fired by hand here.
    for (TUISlider* slider : {players, map, network})
    {
        slider->UpdateLayout();
        slider->valueChangedList.Fire(slider);
    }

    TUIButton* box = OptionRows::CreateCheckBoxRow(
        stacker, "Freeplay", TrackedNew<TCreateServerItemCallback>(this, &TCreateServerScreen::OnFreePlayClick));
    box->pParent->FindItem(TName("FreeplayLabel"))->text = "MPFreeplay";
    box->SetSize(TVector(CheckBoxSize, CheckBoxSize, 0.0f, 1.0f));
    // The offset is measured from the right end, so it follows the stacker's parent: a width of
    // 800 gives 800 - 347 = 453.
    static_cast<TUILabel*>(box->pParent->FindItem(TName("FreeplayLabel")))->attachedX =
        stacker->pParent->size.x - CheckBoxFromRight;
    // The choice lives on the manager, not in the item, so building the check box takes its state
    // from there.
    box->SetChecked(manager.serverFreePlay);
    pFreePlayCheckBox = box;

    TUIMenu* actions = CreatePlankMenu(manager, window, 1, 0.5f, 0.7f);
    manager.aMenu[TGameMenuManager::CreateActionMenu] = actions;
    if (TUIButton* create = actions->AddButton("CreateTitle", ChooseCaptionStyle("CreateTitle", "Dila"),
                                               TUIItem::FlagSilent))
    {
        // Click callbacks fire in the order they are added: the common menu click runs before the
        // one that closes the dialogs and starts the fade.
        create->clickList.Add(TrackedNew<TItemCallback>(&manager, &TGameMenuManager::OnMenuItemClick));
        create->clickList.Add(TrackedNew<TCreateServerItemCallback>(this, &TCreateServerScreen::OnCreateServerClick));
    }
    TGameMenuManager::PlaceBelowFrame(actions, window->FindItem(TName("Window")));
}

// The names looked up are the row names given in Create plus a suffix, such as "Map" and
// "MapSlider", so renaming a row there means changing the lookups here.
TUIItem* TCreateServerScreen::_FindCreateItem(const char* itemName)
{
    return manager.FindWindowItem("MultiPlayerCreateServer", itemName);
}

// The map slider offers the levels the profile has reached, at least the
// first.
int TCreateServerScreen::OnCreateServerShow(TUIItem* item)
{
    (void)item;
    auto* map = static_cast<TUISlider*>(_FindCreateItem("MapSlider"));
    if (!map)
        return 0;
    const TFernhollowPlayerProfile* profile = TGameMenuManager::SelectedProfile();
    // A highest level of 5 gives 4, so the slider runs from 0 to 4 and offers levels 1 to 5.
    // Without a profile this is -1, which is raised to 0 below.
    const int reached = (profile ? profile->highestLevel : 0) - 1;
    const int highest = LevelFlow()->AreAllLevelsOpen() ? LevelCount - 1 : std::min(reached, LevelCount - 1);
    map->maximum = static_cast<float>(std::max(highest, 0));
    // A value chosen under a wider range would lie past the new maximum, so it is pulled back
    // before the layout and the listeners see it.
    map->value = std::clamp(map->value, 0.0f, map->maximum);
    map->UpdateLayout();
    map->valueChangedList.Fire(map);
    return 0;
}

// Reads the whole window first, then creates the server, stores the choices and closes the
// dialogs. The level itself starts later, when the fader has covered the screen and runs
// DoStartServerLevel.
int TCreateServerScreen::OnCreateServerClick(TUIItem* item)
{
    (void)item;
    char16_t name[TGameSettings::TextUnits];
    char16_t password[TGameSettings::TextUnits];
    ReadEditText(static_cast<TUIEdit*>(_FindCreateItem("ServerNameEdit")), name);
    ReadEditText(static_cast<TUIEdit*>(_FindCreateItem("PasswordEdit")), password);
    const int maxPlayers = SliderValue(_FindCreateItem("NumPlayersSlider")) + MinimumPlayers;
    const int map = SliderValue(_FindCreateItem("MapSlider")) + 1;
    const bool lanOnly = SliderValue(_FindCreateItem("LANWANSlider")) == 0;
    // Read from the box once more at the moment of hosting; a missing box counts as no free play.
    manager.serverFreePlay = pFreePlayCheckBox && (pFreePlayCheckBox->flags & TUIItem::FlagChecked) ? 1 : 0;

    if (g_MultiPlayerManager)
    {
        // A LAN game passes the LAN-only flag and no filter; an internet game passes no flags and
        // the server browser as its connection filter.
        TNetworkConnectionFilter* filter = lanOnly ? nullptr : &GetServerBrowser();
        g_MultiPlayerManager->CreateServer(name, maxPlayers, lanOnly ? TMultiPlayerManager::ServerLanOnly : 0u,
                                           password, filter);
    }
    if (TGameSettings* settings = GameSettings())
    {
        settings->map = map;
        settings->maxPlayers = maxPlayers;
        settings->serverName.Set(name);
        settings->serverPassword.Set(password);
        g_PlayerProfileManager->_SaveSettings();
    }

    // Closes the whole stack, not just this window, because ShowMenuResult refuses to switch while
    // a dialog is open.
    while (manager.GetDialogDepth() > 0)
        manager.CloseDialog();
    manager.FadeAndCall(&TGameMenuManager::DoStartServerLevel, TGameMenuManager::OnManager, map,
                        TPageOnFade::HideAtOnce, TFaderOnRebuild::Stay);
    return 0;
}

// Keeps the manager's flag in step with each click; a null item counts as unchecked.
int TCreateServerScreen::OnFreePlayClick(TUIItem* item)
{
    manager.serverFreePlay = item && (item->flags & TUIItem::FlagChecked) ? 1 : 0;
    return 0;
}
