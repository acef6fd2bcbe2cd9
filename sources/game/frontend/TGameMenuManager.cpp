// TGameMenuManager: registration, start-up, the frame steps, menu and game,
// the listener and the fader.
#include "game/frontend/TGameMenuManager.h"

#include "core/cluster/TCluster.h"
#include "core/system/SystemServices.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputCursor.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/sound/TSoundManager.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/managers/TManagerManager.h"
#include "game/frontend/MenuParts.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIManager.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/player/TLeaderboard.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

#include <cstring>

TGameMenuManager* g_GameMenuManager = nullptr;
TGameMenuState g_GameMenuState;

namespace {

using MenuParts::SetPause;
using MenuParts::CurrentLevel;

constexpr const char* UpdatePrefix = "TGameMenuManager::UpdateManager(): ";
constexpr const char* UpdateError = "TGameMenuManager::UpdateManager(): error: ";
// The leaderboard: twelve lists of 40 scores, a player's every score kept.
constexpr int32_t LeaderboardLists = 12;
constexpr int32_t LeaderboardKeepsDuplicates = 1;
constexpr int32_t LeaderboardListLength = 40;
// TInputCursor::Show's set argument: 0 steps the cursor's nesting count.
constexpr int CursorStep = 0;
// The next tutorial starts as a regular game, not in free play.
constexpr int NotFreePlay = 0;
// The longest profile name the player files hold, in UTF-16 units.
constexpr int MaxProfileNameUnits = 31;

// Owns the manager and registers it as this static object is built, so g_ManagerManager must exist
// by then. The manager member is declared first because registering passes its address.
struct TGameMenuManagerInstance
{
    TGameMenuManager manager;
    int registered;
    TGameMenuManagerInstance()
        : registered(g_ManagerManager->RegisterManager("GameMenu", "GameMenu", &g_GameMenuManager, &manager))
    {
    }
    ~TGameMenuManagerInstance()
    {
        // The global pointer is cleared only while it still names this manager.
        if (g_GameMenuManager == &manager)
            g_GameMenuManager = nullptr;
    }
};

TGameMenuManagerInstance s_GameMenuManager;

// Rebuilds the interface on command, in the same order as _Rebuild: build the items, run the
// device reset on the UI manager and then here, show the menu, and hide the fader last. The old
// items are cleared before anything is built.
class TCommandui_reset : public TCommand
{
public:
    TCommandui_reset() : TCommand("ui_reset", "recreates all ui elements", "", 0) {}

    void Execute(TCommandInstruction& instruction, int resolve) override
    {
        (void)instruction;
        // A call with resolve set does nothing, as does one made before both managers exist.
        if (resolve || !g_GameMenuManager || !g_UIManager)
            return;
        g_UIManager->Clear();
        g_GameMenuManager->BuildUI();
        g_UIManager->OnDeviceReset();
        g_GameMenuManager->OnDeviceReset();
        g_GameMenuManager->ShowMenu(TMenuView::Menu, TMenuSwitch::Unforced);
        g_GameMenuManager->HideFader();
    }
};

TCommandui_reset s_ui_reset;

} // namespace

TGameMenuManager::TGameMenuManager()
{
    tier = TierEveryFrame;
    // Runs while its own menu stops game time.
    flags &= ~FlagSkipIdle;
}

TGameMenuManager::~TGameMenuManager()
{
    modalStack.Clear();
    if (g_GameMenuMethods == this)
        g_GameMenuMethods = nullptr;
}

void TGameMenuManager::BeginManager()
{
    if (g_Cluster)
        g_Cluster->AddMethods(this);
    if (g_DeviceManager)
        g_DeviceManager->AddMethod(this);
    g_GameMenuMethods = this;
    // Every start opens on the main menu, whose "Continue" loads the newest
    // save: an earlier start in this process may have left a game behind.
    showMenuAfterRebuild = 1;
}

void TGameMenuManager::EndManager()
{
    if (g_GameMenuMethods == this)
        g_GameMenuMethods = nullptr;
}

// Only raises a flag; the next UpdateManager does the rebuild. Until then HideFader does nothing,
// so the fader cannot uncover the old items.
void TGameMenuManager::OnClusterLoad()
{
    g_GameMenuState.rebuildRequested = 1;
}

// Forgets the item pointers without deleting the items. A new item pointer in the manager or a
// screen must be cleared here too, or it would outlive the tree it points into.
void TGameMenuManager::ResetItems()
{
    pMainUI = pGameUI = pModalLayer = pFader = nullptr;
    pMainMenuBackground = pMainMenuLayer = nullptr;
    pLevelNumTrees = pLevelNumLogs = pLevelNumChips = nullptr;
    pLabelLevelTrees = pLabelLevelLogs = pLabelLevelChips = nullptr;
    for (TUIMenu*& menu : aMenu)
        menu = nullptr;
    for (TMenuMarker& marker : aMarker)
        marker = TMenuMarker{};
    mainMenu.ResetItems();
    leaderboard.ResetItems();
    loadSave.ResetItems();
    loadGame.ResetItems();
    profiles.ResetItems();
    createServer.ResetItems();
    hud.ResetItems();
    tutorial.ResetItems();
    pSavedListener = nullptr;
    listenerReset = 0;
    // The open dialogs go with the old tree: the pause they held goes too,
    // or a level loaded over one would never run.
    if (modalStack.Count() > 0)
        SetPause(GameMenuStyle::PauseModal, 1.0f);
    modalStack.Clear();
    pAutoCloseDialog = nullptr;
    autoCloseTimeLeft = 0.0f;
    // Lets the next UpdateManager hide the fader once, if the last fade asked for that.
    pendingFirstHide = 1;
}

// The order matters: the profiles and the leaderboard are set up once before the first rebuild,
// and the rebuild comes before the steps that use the item pointers.
void TGameMenuManager::UpdateManager(float dt)
{
    (void)dt;
    if (!g_GameMenuState.started)
    {
        g_GameMenuState.started = 1;
        _StartUp();
    }
    if (g_GameMenuState.rebuildRequested)
        _Rebuild();
    if (pendingFirstHide)
    {
        pendingFirstHide = 0;
        if (faderOnRebuild == TFaderOnRebuild::Hide)
            HideFader();
    }
    // The help key counts only while the main menu is hidden and nothing holds the input focus, so
    // typing into an edit cannot open the help.
    if (g_UIManager && !g_UIManager->HasInputFocus() && g_UIManager->pHelpToggle &&
        g_UIManager->pHelpToggle->WasPressed() && pMainUI && !pMainUI->IsVisible())
        hud.OnHelpIconClick(nullptr);
    // Zero means no countdown is running. With 0.05 left, a frame of 0.1 gives -0.05, which closes
    // the dialog and sets the time back to 0. Time passes only while the main menu is hidden.
    if (pMainUI && !pMainUI->IsVisible() && autoCloseTimeLeft != 0.0f)
    {
        autoCloseTimeLeft -= g_Timer ? g_Timer->GetSmoothedTime() : 0.0f;
        if (autoCloseTimeLeft < 0.0f)
        {
            autoCloseTimeLeft = 0.0f;
            // If another dialog was opened on top, closing the top one would take the wrong
            // dialog, so nothing is closed then.
            if (pAutoCloseDialog && GetTopDialog() == pAutoCloseDialog)
                CloseDialog();
            pAutoCloseDialog = nullptr;
        }
    }
    hud.UpdateKeysPanel();
    if (g_RenderManager)
        g_RenderManager->sceneHidden = MenuHidesScene() ? 1 : 0;
}

void TGameMenuManager::_StartUp()
{
    // Initialize answers 0 for success, and a missing manager counts as a failure. Either failure
    // is only logged, and start-up goes on.
    if (!g_PlayerProfileManager || g_PlayerProfileManager->Initialize(TPlayerProfileManager::CurrentPatchLevel) != 0)
        LOG_ERROR(UpdateError, "Player profile manager init failed.");
    if (!g_Leaderboard ||
        g_Leaderboard->Initialize(LeaderboardLists, LeaderboardKeepsDuplicates, LeaderboardListLength) != 0)
        LOG_ERROR(UpdateError, "Leaderboard init failed.");
    if (g_PlayerProfileManager && g_PlayerProfileManager->GetProfileCount() == 0)
        _CreateDefaultProfile();
}

// Named after the login name, cut to what a profile name holds; a name the
// profile manager refuses (one that cannot be a folder) gives "Player".
void TGameMenuManager::_CreateDefaultProfile()
{
    LOG_PRINT(UpdatePrefix, "Creating default profile.");
    // One unit longer than the loop can fill, so the name ends in a zero even when it is cut.
    char16_t name[MaxProfileNameUnits + 1] = {};
    const char16_t* login = userNameSource ? userNameSource() : __GetUserName();
    for (int i = 0; login && login[i] && i < MaxProfileNameUnits; ++i)
        name[i] = login[i];
    for (const char16_t* candidate : {static_cast<const char16_t*>(name), u"Player"})
    {
        // An empty login name is skipped, which leads straight to "Player".
        if (!candidate[0])
            continue;
        auto* profile = new TFernhollowPlayerProfile(candidate);
        // An accepted profile stays with the profile manager; a refused one still belongs to this
        // loop and is deleted.
        if (g_PlayerProfileManager->AddProfile(profile) == 0)
            return;
        delete profile;
    }
    LOG_ERROR(UpdateError, "Default profile creation failed.");
}

// Builds the interface anew after a cluster load. Sound suppression is raised for the duration, so
// each way out has to lower it again.
void TGameMenuManager::_Rebuild()
{
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->RaiseSuppression();
    // Cleared before the work because HideFader, called further down, does nothing while the flag
    // is set.
    g_GameMenuState.rebuildRequested = 0;
    if (g_UIManager && g_UIManager->styles.Count() == 0)
    {
        // A cluster without the front end's records (a level built without
        // them) gets no menus: nothing of them could be drawn, and its game
        // runs.
        if (g_SoundPlayerManager)
            g_SoundPlayerManager->LowerSuppression();
        SetPause(GameMenuStyle::PauseMenu, 1.0f);
        // The listener is given up only if this manager holds it; another handler is left alone.
        if (g_SoundManager && g_SoundManager->GetListenerHandler() == static_cast<TSoundListenerMethods*>(this))
            g_SoundManager->SetListenerHandler(nullptr);
        return;
    }
    BuildUI();
    if (g_UIManager)
        g_UIManager->OnDeviceReset();
    OnDeviceReset();
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->LowerSuppression();
    ShowMenu(showMenuAfterRebuild ? TMenuView::Menu : TMenuView::Game, TMenuSwitch::Unforced);
    HideFader();
    // A one-time request: it is cleared first, and then the game view replaces whatever was shown
    // above.
    if (g_GameMenuState.hideMenuAfterRebuild)
    {
        g_GameMenuState.hideMenuAfterRebuild = 0;
        ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    }
}

// Switches between the main menu and the game view, together with the pause, the sound mode and
// the listener. An open dialog or help screen blocks the switch; the answer is 0 either way.
int TGameMenuManager::ShowMenuResult(TMenuView view, TMenuSwitch force)
{
    const int show = view == TMenuView::Menu ? 1 : 0;
    TGameMenuState& state = g_GameMenuState;
    if (modalStack.Count() > 0)
    {
        state.toggleSuppressed = 0;
        return 0;
    }
    // A forced switch makes the next unforced one do nothing: after a forced Menu the first
    // unforced Game only clears the flag, and the second one switches.
    if (state.toggleSuppressed && force == TMenuSwitch::Unforced)
    {
        state.toggleSuppressed = 0;
        return 0;
    }
    if (hud.IsHelpScreenOpen())
    {
        state.toggleSuppressed = 0;
        return 0;
    }
    if (!pMainUI)
        return 0;
    // Taken before the change, so that the device reset below runs only when the menu goes from
    // hidden to visible, not when it is shown again.
    const bool wasVisible = pMainUI->IsVisible();
    state.toggleSuppressed = force == TMenuSwitch::Forced ? 1 : 0;
    pMainUI->SetVisible(show, TUIItem::Faded);
    if (pGameUI)
        pGameUI->SetVisible(!show, TUIItem::Faded);
    // The menu's pause factor is 0 while it is shown, which stops game time, and 1 in the game.
    SetPause(GameMenuStyle::PauseMenu, show ? 0.0f : 1.0f);
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->SetMenuMode(show);
    if (!wasVisible && pMainUI->IsVisible())
        OnDeviceReset();
    if (show)
    {
        // If this manager is already installed, saving the handler again would make it its own
        // predecessor, and the game's listener could not be restored on hiding.
        TSoundListenerMethods* installed = g_SoundManager ? g_SoundManager->GetListenerHandler() : nullptr;
        if (g_SoundManager && installed != static_cast<TSoundListenerMethods*>(this))
        {
            pSavedListener = installed;
            g_SoundManager->SetListenerHandler(this);
            listenerReset = 1;
        }
    }
    else
    {
        if (g_SoundManager)
            g_SoundManager->SetListenerHandler(pSavedListener);
        pSavedListener = nullptr;
    }
    if (pMainMenuLayer)
        pMainMenuLayer->SetVisible(show, TUIItem::AtOnce);
    return 0;
}

// Places the listener once after the menu takes over: at the origin, looking down negative z, with
// y up and no velocity. Later calls leave it alone until listenerReset is set again.
void TGameMenuManager::UpdateListener(float dt, TSoundListener* listener)
{
    (void)dt;
    if (!listenerReset || !listener)
        return;
    listenerReset = 0;
    listener->position = TVector{0.0f, 0.0f, 0.0f, 1.0f};
    listener->front = TVector{0.0f, 0.0f, -1.0f, 1.0f};
    listener->top = TVector{0.0f, 1.0f, 0.0f, 1.0f};
    listener->velocity = TVector{0.0f, 0.0f, 0.0f, 1.0f};
}

// Shows the fader and keeps one action for OnFaderShown to run once the screen is covered. There
// is a single slot, so a second call before then replaces the first. The mouse cursor stays hidden
// until OnFaderHidden.
void TGameMenuManager::FadeAndCall(TAction action, int adjustment, int argument, TPageOnFade page,
                                   TFaderOnRebuild fader)
{
    ShowMouseCursor(false);
    pendingAction = action;
    pendingAdjustment = adjustment;
    pendingArgument = argument;
    if (page == TPageOnFade::HideAtOnce && pMainMenuLayer)
        pMainMenuLayer->Hide(TUIItem::AtOnce);
    faderOnRebuild = fader;
    if (pFader)
        pFader->Show(TUIItem::Faded);
}

void TGameMenuManager::ShowMouseCursor(bool show)
{
    if (g_UIManager && g_UIManager->pMouseCursor)
        g_UIManager->pMouseCursor->Show(show ? 1 : 0, CursorStep);
}

int TGameMenuManager::OnFaderShown(TUIItem* item)
{
    (void)item;
    if (!pendingAction)
        return 0;
    // Copied and cleared before the call, so an action that itself starts a new fade does not have
    // its request wiped afterwards.
    const TAction action = pendingAction;
    const int argument = pendingArgument;
    // Every receiver adjustment of this program is 0: the action runs on the
    // manager itself.
    pendingAction = nullptr;
    pendingAdjustment = 0;
    pendingArgument = 0;
    return (this->*action)(argument);
}

bool TGameMenuManager::IsGameUIShowing()
{
    return pGameUI && pGameUI->IsVisible();
}

void TGameMenuManager::HideFader()
{
    if (g_GameMenuState.rebuildRequested || !pFader)
        return;
    pFader->Hide(TUIItem::Faded);
}

int TGameMenuManager::OnFaderHidden(TUIItem* item)
{
    (void)item;
    ShowMouseCursor(true);
    return 0;
}

// The next number is read after the level has been left, so it relies on LeaveLevel keeping the
// current level: from 21 this starts 22.
int TGameMenuManager::DoNextTutorial(int argument)
{
    (void)argument;
    LevelFlow()->LeaveLevel();
    const int level = CurrentLevel() + 1;
    LevelFlow()->StartLevel(level, NotFreePlay);
    return 0;
}

int TGameMenuManager::DoReturnToMainMenu(int argument)
{
    (void)argument;
    // Without this, a flag left by a forced switch would swallow the unforced one on the next line
    // and the menu would not appear.
    g_GameMenuState.toggleSuppressed = 0;
    ShowMenu(TMenuView::Menu, TMenuSwitch::Unforced);
    HideFader();
    return 0;
}

int TGameMenuManager::DoQuit(int argument)
{
    (void)argument;
    if (g_DeviceManager)
        g_DeviceManager->Quit();
    return 0;
}

// Leaves the level at once but brings up the menu only when the fader has covered the screen.
int TGameMenuManager::OnQuitToMainMenu(TUIItem* item)
{
    (void)item;
    LevelFlow()->LeaveLevel();
    FadeAndCall(&TGameMenuManager::DoReturnToMainMenu, OnManager, NoArgument, TPageOnFade::Keep, TFaderOnRebuild::Hide);
    return 0;
}

// A mouse click on an empty part of the screen also clicks the root: it is
// refused, so no click sound plays. The Esc key returns to a running game.
int TGameMenuManager::OnEscape(TUIItem* item)
{
    (void)item;
    // Only a click made by a hotkey passes; answering 1 is the refusal.
    if (!g_UIManager || !g_UIManager->hotkeyClick)
        return 1;
    // Outside a running game there is nothing to return to, so the key leaves the menu as it is.
    if (LevelFlow()->IsInGame())
        ShowMenu(TMenuView::Game, TMenuSwitch::Unforced);
    return 0;
}


