// TGameMenuManager: the named dialogs of the modal layer.
#include "game/frontend/TGameMenuManager.h"

#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIWindow.h"

#include <cstdio>
#include <type_traits>

namespace {

// A dialog button's action, made for the manager's own handlers and for
// those of one of its screens.
using TMakeAction = TCallback<TUIItem*>* (*)(TGameMenuManager& manager);

template <TGameMenuManager::TItemHandler Handler>
TCallback<TUIItem*>* Own(TGameMenuManager& manager)
{
    return TrackedNew<TItemCallback>(&manager, Handler);
}

template <auto Screen, auto Handler>
TCallback<TUIItem*>* Of(TGameMenuManager& manager)
{
    auto& screen = manager.*Screen;
    return TrackedNew<TScreenItemCallback<std::remove_reference_t<decltype(screen)>>>(&screen, Handler);
}

struct TDialogButton
{
    const char* caption;
    // Runs after the dialog has closed; null when closing is all.
    TMakeAction action;
};

struct TDialogEntry
{
    const char* name;
    int userValue;
    int inputKind;
    int medium;
    TDialogButton buttons[2];
};

const TDialogEntry FixedDialogs[] = {
    {"NewGameConfirm", 0, 0, 0, {{"ContinueAnyway", Own<&TGameMenuManager::ChooseGameType>}, {"Reconsider", nullptr}}},
    {"ChooseFreePlay",
     0,
     0,
     0,
     {{"Regular", Own<&TGameMenuManager::StartNewGame>}, {"FreePlay", Own<&TGameMenuManager::OnFreePlay>}}},
    {"GameDeleteConfirm", 0, 0, 0, {{"ContinueAnyway", Of<&TGameMenuManager::loadGame, &TLoadGameScreen::OnDeleteGameConfirmed>}, {"Reconsider", nullptr}}},
    {"GameDeleteFailed", 0, 0, 0, {{"TooBad", nullptr}}},
    {"SaveFailed", 0, 0, 0, {{"TooBad", nullptr}}},
    {"ProfilesNewFail", 0, 0, 0, {{"TooBad", nullptr}}},
    {"ProfilesDeleteConfirm",
     0,
     0,
     0,
     {{"ContinueAnyway", Of<&TGameMenuManager::profiles, &TProfilesScreen::OnDeleteProfileConfirmed>}, {"Reconsider", nullptr}}},
    {"ProfilesDeleteFail", 0, 0, 0, {{"TooBad", nullptr}}},
    {"ProfilesRenameFailDuplicate", 0, 0, 0, {{"TooBad", nullptr}}},
    {"ProfilesRenameFailDisk", 0, 0, 0, {{"TooBad", nullptr}}},
    {"ProfilesSelectFail", 0, 0, 0, {{"TooBad", nullptr}}},
    // The password dialog's "Cancel" only closes it.
    {"JoinServerPassword", 0, 2, 0, {{"OK", Of<&TGameMenuManager::joinServer, &TJoinServerScreen::OnJoinPasswordEntered>}, {"Cancel", nullptr}}},
    {"JoinServer", 0, 0, 0, {{"Cancel", Of<&TGameMenuManager::joinServer, &TJoinServerScreen::OnJoinCancel>}}},
    {"JoinServerError", 0, 0, 0, {{"TooBad", nullptr}}},
    {"GameOver", 1, 0, 0, {{"Restart", Own<&TGameMenuManager::OnRestart>}, {"QuitToMainMenu", Own<&TGameMenuManager::OnQuitToMainMenu>}}},
    {"MissionCompleted", 1, 0, 0, {{"OK", Own<&TGameMenuManager::OnLevelFinished>}}},
    {"GameFinished", 1, 0, 0, {{"OK", Own<&TGameMenuManager::OnLevelFinished>}}},
    {"TutorialCompleted", 1, 0, 0, {{"BackToMainMenu", Own<&TGameMenuManager::OnLevelFinished>}, {"NextTutorial", Own<&TGameMenuManager::OnNextTutorial>}}},
    {"LastTutorialCompleted", 1, 0, 0, {{"OK", Own<&TGameMenuManager::OnLevelFinished>}}},
    {"LoadFailed", 1, 0, 0, {{"TooBad", nullptr}}},
    {"ConfirmVehicleReset", 1, 0, 0, {{"Reset", Own<&TGameMenuManager::OnConfirmVehicleReset>}, {"Reconsider", nullptr}}},
    {"TreeChopped", 1, 0, 0, {{"OK", nullptr}}},
};

int ButtonCount(const TDialogEntry& entry)
{
    return entry.buttons[1].caption ? 2 : 1;
}

} // namespace

void TGameMenuManager::CreateDialogs()
{
    // The level briefings follow the fixed dialogs: the tutorials, the
    // regular levels (on the medium window) and the bonus levels.
    char names[4 + 12 + 3][32];
    TDialogEntry levels[4 + 12 + 3] = {};
    int count = 0;
    for (int i = 1; i <= 4; ++i, ++count)
    {
        snprintf(names[count], sizeof(names[count]), "LevelTutorial%d", i);
        levels[count] = {names[count], 1, 0, 0, {{"OK", nullptr}}};
    }
    for (int i = 1; i <= 12; ++i, ++count)
    {
        snprintf(names[count], sizeof(names[count]), "Level%d", i);
        levels[count] = {names[count], 1, 0, 1, {{"OK", nullptr}}};
    }
    for (int i = 4; i <= 12; i += 4, ++count)
    {
        snprintf(names[count], sizeof(names[count]), "LevelBonus%d", i);
        levels[count] = {names[count], 1, 0, 0, {{"OK", nullptr}}};
    }

    TUIWindow* fixed[std::size(FixedDialogs)] = {};
    TUIWindow* briefings[std::size(levels)] = {};
    for (size_t i = 0; i < std::size(FixedDialogs); ++i)
    {
        const TDialogEntry& entry = FixedDialogs[i];
        fixed[i] = CreateDialog(entry.name, ButtonCount(entry), entry.userValue, entry.inputKind, entry.medium);
    }
    for (int i = 0; i < count; ++i)
        briefings[i] = CreateDialog(levels[i].name, 1, levels[i].userValue, 0, levels[i].medium);

    auto bind = [this](TUIWindow* dialog, const TDialogEntry& entry) {
        if (!dialog)
            return;
        for (int b = 0; b < ButtonCount(entry); ++b)
        {
            TUIButton* button = SetDialogButton(dialog, b, entry.buttons[b].caption);
            if (button && entry.buttons[b].action)
                button->clickList.Add(entry.buttons[b].action(*this));
        }
    };
    for (size_t i = 0; i < std::size(FixedDialogs); ++i)
        bind(fixed[i], FixedDialogs[i]);
    for (int i = 0; i < count; ++i)
        bind(briefings[i], levels[i]);
    if (TUIItem* password = pModalLayer ? pModalLayer->FindItem(TName("JoinServerPassword")) : nullptr)
        password->showList.Add(
            TrackedNew<TScreenItemCallback<TJoinServerScreen>>(&joinServer, &TJoinServerScreen::OnJoinPasswordShow));
}

int TGameMenuManager::OnNextTutorial(TUIItem* item)
{
    (void)item;
    FadeAndCall(&TGameMenuManager::DoNextTutorial, 0, 0, 1, 0);
    return 0;
}
