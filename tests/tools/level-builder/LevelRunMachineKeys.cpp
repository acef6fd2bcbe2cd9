// A shipped level's machine keys in the program's own run (LevelRun.h): the
// level just loaded is started as the new game's request starts it, set
// running as its start dialog leaves it, and the keyboard's keys 1 to 9 are
// pressed one after another through the game's input step; the game is
// saved before and after each key, and the HUD updated as a frame updates
// it. No frame is drawn.
#include "LevelRun.h"

#include "SavedGameParameters.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/THudScreen.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameState.h"
#include "game/logic/TTruckAutopilot.h"

#include <string>

namespace {

// The machine the saved game names; -1 when it does not read as one.
int SavedMachine(const std::string& saved)
{
    TSavedGameParameters read;
    return read.Read(saved) ? read.parameters.machine : -1;
}

// The HUD's update of a frame; then which icon of the machine bar is lit,
// counted from 1 (0 when none is), and how many key rows show. -1 for both
// without a HUD.
void NoteHud(TMachineKeysNote::TKey& seen)
{
    TGameMenuManager* menu = g_GameMenuManager;
    TUIItem* row = menu && menu->pGameUI ? menu->pGameUI->FindItem(TName("AvatarStacker")) : nullptr;
    if (!row || !menu->hud.aKeysLabel[0])
        return;
    menu->hud.OnHudUpdate(menu->pGameUI);
    seen.litIcon = 0;
    int icon = 0;
    for (int i = 0; i < row->GetChildCount(); ++i)
    {
        auto* avatar = dynamic_cast<TUIButton*>(row->GetChild(i));
        if (!avatar)
            continue;
        ++icon;
        if (avatar->overrideState == 1)
            seen.litIcon = icon;
    }
    seen.keyRows = 0;
    for (const TUILabel* label : menu->hud.aKeysLabel)
        seen.keyRows += label && label->pParent && label->pParent->IsVisible() ? 1 : 0;
}

} // namespace

void NoteMachineKeys(TMachineKeysNote& note)
{
    TGameLogicManager* logic = g_GameLogicManager;
    if (!logic || !g_InputManager)
        return;
    const TGameState kept = logic->gameState;
    logic->gameState.pendingRequest = TGameState::RequestStartLevel;
    logic->gameState.freePlay = 0;
    logic->UpdateManager(0.0f);
    logic->parameters.state = TLevelState::Running;
    // The running level's first frame: the truck's step ends the start of
    // its autopilot, and the input step sets up the controlled machine's
    // own keys' state.
    logic->GetTruck()->Update(*logic, 0.0f);
    logic->OnInput(0.0f);
    // The menu manager's next update builds the game's UI, the HUD among
    // it, over the level just loaded.
    if (g_GameMenuManager)
        g_GameMenuManager->UpdateManager(0.0f);
    note.started = logic->GetActiveMachine();
    note.truckDriving = logic->GetTruck()->working != 0;

    // The first save hands the parameters to nobody's control: saved once
    // before, each save shows only what the key changed.
    (void)SaveRunningGame(*logic);
    for (char key = '1'; key <= '9'; ++key)
    {
        TMachineKeysNote::TKey& seen = note.keys.emplace_back();
        const std::string before = SaveRunningGame(*logic);
        seen.before = logic->GetActiveMachine();
        TInput* input = g_InputManager->FindInput(TName(std::string(1, key).c_str()));
        if (input)
        {
            *input->GetFlags() |= TInput::FlagPressed;
            logic->OnInput(0.0f);
            input->ClearPressed();
        }
        seen.after = logic->GetActiveMachine();
        NoteHud(seen);
        const std::string after = SaveRunningGame(*logic);
        seen.saveChanged = after != before;
        seen.savedMachine = SavedMachine(after);
    }
    logic->gameState = kept;
}
