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

// The handler is a template argument, so the table can hold a plain function pointer before any
// manager exists. The callback itself is made when CreateDialogs calls it, a new one for each
// button.
template <TGameMenuManager::TItemHandler Handler>
TCallback<TUIItem*>* Own(TGameMenuManager& manager)
{
    return TrackedNew<TItemCallback>(&manager, Handler);
}

// The screen is given as a pointer to a member and its class is worked out from that: with
// joinServer the callback's type is TScreenItemCallback<TJoinServerScreen>. The callback points
// into the manager, so the manager must outlive it.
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

constexpr TDialogUse Menu = TDialogUse::Menu;
constexpr TDialogUse Play = TDialogUse::Play;
constexpr TDialogInput Message = TDialogInput::Message;
constexpr TDialogInput Password = TDialogInput::Password;
constexpr TDialogFrame Normal = TDialogFrame::Normal;
constexpr TDialogFrame Medium = TDialogFrame::Medium;

struct TDialogEntry
{
    const char* name;
    TDialogUse use;
    TDialogInput input;
    TDialogFrame frame;
    // The slots are filled from the front. A slot left out of the table is zeroed, and its null
    // caption marks it as absent.
    TDialogButton buttons[2];
};

// The names are the keys that ShowDialog is called with, so a name changed here must change at its
// callers too, CompletedDialogName among them. A button's position in its entry is the index given
// to SetDialogButton.
const TDialogEntry FixedDialogs[] = {
    {"NewGameConfirm", Menu, Message, Normal, {{"ContinueAnyway", Own<&TGameMenuManager::ChooseGameType>}, {"Reconsider", nullptr}}},
    {"ChooseFreePlay",
     Menu,
     Message,
     Normal,
     {{"Regular", Own<&TGameMenuManager::StartNewGame>}, {"FreePlay", Own<&TGameMenuManager::OnFreePlay>}}},
    {"GameDeleteConfirm", Menu, Message, Normal, {{"ContinueAnyway", Of<&TGameMenuManager::loadGame, &TLoadGameScreen::OnDeleteGameConfirmed>}, {"Reconsider", nullptr}}},
    {"GameDeleteFailed", Menu, Message, Normal, {{"TooBad", nullptr}}},
    {"SaveFailed", Menu, Message, Normal, {{"TooBad", nullptr}}},
    {"ProfilesNewFail", Menu, Message, Normal, {{"TooBad", nullptr}}},
    {"ProfilesDeleteConfirm",
     Menu,
     Message,
     Normal,
     {{"ContinueAnyway", Of<&TGameMenuManager::profiles, &TProfilesScreen::OnDeleteProfileConfirmed>}, {"Reconsider", nullptr}}},
    {"ProfilesDeleteFail", Menu, Message, Normal, {{"TooBad", nullptr}}},
    {"ProfilesRenameFailDuplicate", Menu, Message, Normal, {{"TooBad", nullptr}}},
    {"ProfilesRenameFailDisk", Menu, Message, Normal, {{"TooBad", nullptr}}},
    {"ProfilesSelectFail", Menu, Message, Normal, {{"TooBad", nullptr}}},
    // The password dialog's "Cancel" only closes it.
    {"JoinServerPassword", Menu, Password, Normal, {{"OK", Of<&TGameMenuManager::joinServer, &TJoinServerScreen::OnJoinPasswordEntered>}, {"Cancel", nullptr}}},
    {"JoinServer", Menu, Message, Normal, {{"Cancel", Of<&TGameMenuManager::joinServer, &TJoinServerScreen::OnJoinCancel>}}},
    {"JoinServerError", Menu, Message, Normal, {{"TooBad", nullptr}}},
    {"GameOver", Play, Message, Normal, {{"Restart", Own<&TGameMenuManager::OnRestart>}, {"QuitToMainMenu", Own<&TGameMenuManager::OnQuitToMainMenu>}}},
    {"MissionCompleted", Play, Message, Normal, {{"OK", Own<&TGameMenuManager::OnLevelFinished>}}},
    {"GameFinished", Play, Message, Normal, {{"OK", Own<&TGameMenuManager::OnLevelFinished>}}},
    {"TutorialCompleted", Play, Message, Normal, {{"BackToMainMenu", Own<&TGameMenuManager::OnLevelFinished>}, {"NextTutorial", Own<&TGameMenuManager::OnNextTutorial>}}},
    {"LastTutorialCompleted", Play, Message, Normal, {{"OK", Own<&TGameMenuManager::OnLevelFinished>}}},
    {"LoadFailed", Play, Message, Normal, {{"TooBad", nullptr}}},
    {"ConfirmVehicleReset", Play, Message, Normal, {{"Reset", Own<&TGameMenuManager::OnConfirmVehicleReset>}, {"Reconsider", nullptr}}},
    {"TreeChopped", Play, Message, Normal, {{"OK", nullptr}}},
};

// Only the second caption is looked at, so every entry counts as having at least one button and
// must fill its first slot.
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
    // The entries point into the names array above, so neither may be used once this function
    // returns. Both have room for 19 briefings: 4 tutorials, 12 levels and 3 bonus levels.
    TDialogEntry levels[4 + 12 + 3] = {};
    int count = 0;
    for (int i = 1; i <= 4; ++i, ++count)
    {
        snprintf(names[count], sizeof(names[count]), "LevelTutorial%d", i);
        levels[count] = {names[count], Play, Message, Normal, {{"OK", nullptr}}};
    }
    for (int i = 1; i <= 12; ++i, ++count)
    {
        snprintf(names[count], sizeof(names[count]), "Level%d", i);
        levels[count] = {names[count], Play, Message, Medium, {{"OK", nullptr}}};
    }
    // Steps of four give "LevelBonus4", "LevelBonus8" and "LevelBonus12", which fill the last
    // three places and bring the count to 19. Another range here needs a matching change of the
    // array sizes.
    for (int i = 4; i <= 12; i += 4, ++count)
    {
        snprintf(names[count], sizeof(names[count]), "LevelBonus%d", i);
        levels[count] = {names[count], Play, Message, Normal, {{"OK", nullptr}}};
    }

    // The windows are kept between the two passes: all dialogs are created first, and only then do
    // their buttons get captions and actions. Index i refers to the same dialog in both passes.
    TUIWindow* fixed[std::size(FixedDialogs)] = {};
    TUIWindow* briefings[std::size(levels)] = {};
    for (size_t i = 0; i < std::size(FixedDialogs); ++i)
    {
        const TDialogEntry& entry = FixedDialogs[i];
        fixed[i] = CreateDialog(entry.name, ButtonCount(entry), entry.use, entry.input, entry.frame);
    }
    for (int i = 0; i < count; ++i)
        briefings[i] = CreateDialog(levels[i].name, 1, levels[i].use, levels[i].input, levels[i].frame);

    auto bind = [this](TUIWindow* dialog, const TDialogEntry& entry) {
        // A dialog that could not be created is passed over, and the others still get their
        // buttons.
        if (!dialog)
            return;
        for (int b = 0; b < ButtonCount(entry); ++b)
        {
            TUIButton* button = SetDialogButton(dialog, b, entry.buttons[b].caption);
            // The action is a maker, not the callback: calling it with this manager builds the
            // callback that the button's list takes. With a null action nothing is added.
            if (button && entry.buttons[b].action)
                button->clickList.Add(entry.buttons[b].action(*this));
        }
    };
    for (size_t i = 0; i < std::size(FixedDialogs); ++i)
        bind(fixed[i], FixedDialogs[i]);
    for (int i = 0; i < count; ++i)
        bind(briefings[i], levels[i]);
    // The table has no place for a show handler, so this one is added by name after the dialog
    // exists.
    if (TUIItem* password = pModalLayer ? pModalLayer->FindItem(TName("JoinServerPassword")) : nullptr)
        password->showList.Add(
            TrackedNew<TScreenItemCallback<TJoinServerScreen>>(&joinServer, &TJoinServerScreen::OnJoinPasswordShow));
}

// The other button of "TutorialCompleted" runs OnLevelFinished, which goes back to the "NewGame"
// window; this one goes on through DoNextTutorial, called once the fader allows it.
int TGameMenuManager::OnNextTutorial(TUIItem* item)
{
    (void)item;
    FadeAndCall(&TGameMenuManager::DoNextTutorial, OnManager, NoArgument,
                TPageOnFade::HideAtOnce, TFaderOnRebuild::Stay);
    return 0;
}
