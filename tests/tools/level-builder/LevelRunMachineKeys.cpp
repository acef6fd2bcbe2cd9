// A shipped level's machine keys in the program's own run (LevelRun.h): the
// level just loaded is started as the new game's request starts it, set
// running as its start dialog leaves it, and the keyboard's keys 1 to 9 are
// pressed one after another through the game's input step; the game is
// saved before and after each key. No frame is drawn.
#include "LevelRun.h"

#include "SavedGameParameters.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameState.h"
#include "game/logic/TTruckAutopilot.h"

#include <string>

namespace {

// The level's state while it runs.
constexpr int32_t MachineKeysRunning = 2;

// The machine the saved game names; -1 when it does not read as one.
int SavedMachine(const std::string& saved)
{
    TSavedGameParameters read;
    return read.Read(saved) ? read.parameters.machine : -1;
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
    logic->parameters.state = MachineKeysRunning;
    // The running level's first frame: the truck's step ends the start of
    // its autopilot, and the input step sets up the controlled machine's
    // own keys' state.
    logic->GetTruck()->Update(*logic, 0.0f);
    logic->OnInput(0.0f);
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
        const std::string after = SaveRunningGame(*logic);
        seen.saveChanged = after != before;
        seen.savedMachine = SavedMachine(after);
    }
    logic->gameState = kept;
}
