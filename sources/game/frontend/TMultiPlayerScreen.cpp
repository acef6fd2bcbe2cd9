// TMultiPlayerScreen: the multiplayer menu and its three planks.
#include "game/frontend/TMultiPlayerScreen.h"

#include "game/frontend/MultiPlayerParts.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/logic/TLevelFlowMethods.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

namespace {


// Fills one menu window with planks and answers their clicks. The table below pairs a plank's item
// name with its handler; Create makes the planks from it, and ShowMultiPlayerMenu walks it again
// to find them by name and set which are enabled. Joining and creating just open a further dialog,
// while disconnecting also leaves the level and then shows this menu again.
constexpr TScreenPlank<TMultiPlayerScreen> MultiPlayerButtons[] = {
    {"MultiPlayerJoinServer", &TMultiPlayerScreen::OnMultiPlayerJoinClick},
    {"MultiPlayerCreateServer", &TMultiPlayerScreen::OnMultiPlayerCreateClick},
    {"MultiPlayerDisconnect", &TMultiPlayerScreen::OnMultiPlayerDisconnect},
};

} // namespace

void TMultiPlayerScreen::Create()
{
    TUIButton* window = manager.CreateMenuWindow("MultiPlayer", TMenuWindowFrame::None, nullptr);
    // Without a window the manager's menu slot stays unset, which ShowMultiPlayerMenu tests for.
    if (!window)
        return;
    TUIMenu* menu = CreateHeldPlankMenu(manager, window, "MultiPlayerMenuStacker");
    manager.aMenu[TGameMenuManager::MultiPlayerMenu] = menu;
    manager.CreateMenuMarker(window, "ButtonAxeMultiPlayer", menu, TGameMenuManager::MultiPlayerMarker);
    AddPlanks(manager, this, menu, MultiPlayerButtons, "Wood");
}

int TMultiPlayerScreen::ShowMultiPlayerMenu(TUIItem* item)
{
    (void)item;
    // A missing manager counts as not connected, so joining and creating are offered then.
    const bool connected = g_MultiPlayerManager && g_MultiPlayerManager->IsConnected();
    if (TUIMenu* menu = manager.aMenu[TGameMenuManager::MultiPlayerMenu])
    {
        for (const auto& entry : MultiPlayerButtons)
        {
            // The handler tells the planks apart: the one bound to OnMultiPlayerDisconnect is
            // enabled while connected, the other two while not.
            if (TUIItem* button = menu->FindItem(TName(entry.textId)))
                button->SetEnabled(entry.action == &TMultiPlayerScreen::OnMultiPlayerDisconnect ? connected : !connected);
        }
    }
    manager.ShowDialog(TName("MultiPlayer"));
    return 0;
}

int TMultiPlayerScreen::OnMultiPlayerJoinClick(TUIItem* item)
{
    (void)item;
    manager.ShowDialog(TName("MultiPlayerJoinServer"));
    return 0;
}

int TMultiPlayerScreen::OnMultiPlayerCreateClick(TUIItem* item)
{
    (void)item;
    manager.ShowDialog(TName("MultiPlayerCreateServer"));
    return 0;
}

// The game clock stands still under the menu, so a leave timed by it would
// never end: the connection closes at once.
int TMultiPlayerScreen::OnMultiPlayerDisconnect(TUIItem* item)
{
    if (g_MultiPlayerManager)
        g_MultiPlayerManager->Disconnect(TMultiPlayerManager::CloseNow);
    manager.multiplayerSession = 0;
    LevelFlow()->LeaveLevel();
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->StopAllVehicleSounds();
    // Asks for the connection state again, now after the disconnect, and sets the planks by the
    // answer.
    return ShowMultiPlayerMenu(item);
}
