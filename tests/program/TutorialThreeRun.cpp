#include "TutorialThreeRun.h"

#include "FixedStepClock.h"
#include "InProcessRun.h"
#include "ScriptSlot.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "core/system/TSystemLog.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/TDeviceManager.h"
#include "engine/system/TNode.h"
#include "engine/system/TTestManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TPuller.h"
#include "game/logic/TTree.h"
#include "game/logic/TTrunk.h"
#include "qgame/vehicles/TVehicle.h"

#include <cmath>
#include <limits>

namespace {

// Every frame lasts this long for the game, whatever it took.
constexpr float TutorialThreeStep = 0.1f;
// Frames a step may wait for what it waits on before the script gives up
// and closes the window; the reverse waits for the level's end.
constexpr int TutorialThreeStepFrames = 600;
// Frames a key stays down, so that the game's input sees it held.
constexpr int TutorialThreeKeyFrames = 3;
constexpr int TutorialThreeCode = 23;

bool TutorialThreeSettled(TUIItem* item)
{
    return item && item->IsVisible() && !item->IsFading();
}

float TutorialThreeDistance(const TNode* a, const TNode* b)
{
    const float x = a->worldMatrix.m[12] - b->worldMatrix.m[12];
    const float y = a->worldMatrix.m[13] - b->worldMatrix.m[13];
    const float z = a->worldMatrix.m[14] - b->worldMatrix.m[14];
    return std::sqrt(x * x + y * y + z * z);
}

// The level's lying tree, while it lies in the level.
TTree* TutorialThreeLyingTree(TGameLogicManager& logic)
{
    for (int i = 0; i < logic.GetTreeCount(); ++i)
    {
        TTree* tree = logic.GetTree(i);
        TNode* body = tree->dead && tree->pImposterBody ? tree->pImposterBody->pNode : nullptr;
        if (body && body->IsEnabled() && tree->pTreeEndLocator1 && tree->pTreeEndLocator2)
            return tree;
    }
    return nullptr;
}

// How far the lying tree's nearer end is from the sawmill's entrance; the
// largest float without the tree or the entrance.
float TutorialThreeTreeReach(TGameLogicManager& logic)
{
    TTree* tree = TutorialThreeLyingTree(logic);
    if (!tree || !logic.pSawmillEntrance)
        return std::numeric_limits<float>::max();
    return std::min(TutorialThreeDistance(tree->pTreeEndLocator1, logic.pSawmillEntrance),
                    TutorialThreeDistance(tree->pTreeEndLocator2, logic.pSawmillEntrance));
}

float TutorialThreeTractorReach(TGameLogicManager& logic)
{
    const TVehicle* tractor = logic.GetMachineVehicle(TGameLogicManager::MachinePuller);
    if (!tractor || !tractor->pBody || !tractor->pBody->pNode || !logic.pSawmillEntrance)
        return std::numeric_limits<float>::max();
    return TutorialThreeDistance(tractor->pBody->pNode, logic.pSawmillEntrance);
}

// Logs the sawmill has let into the level.
int TutorialThreeLogsOut(TGameLogicManager& logic)
{
    int out = 0;
    for (int i = 0; i < logic.GetTrunkCount(); ++i)
        out += logic.GetTrunk(i)->sleeping ? 0 : 1;
    return out;
}

class TTutorialThreeScript : public TTestManager
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepJaws,
        StepLock,
        StepHandbrake,
        StepReverse,
        StepClose,
        StepClosed,
    };

    TTutorialThreeScript() { flags = 0; }

    void UpdateManager(float dt) override
    {
        (void)dt;
        if (!run || step == StepClosed)
            return;
        if (!FixedStepClock::IsRunning())
            FixedStepClock::Start();
        FixedStepClock::Step(TutorialThreeStep);
        ++frame;
        // In the background, where the device may rest, only the close runs.
        if (step != StepClose && !g_DeviceManager->IsDeviceReady())
            return;
        TGameMenuManager* menu = g_GameMenuManager;
        TGameLogicManager* logic = g_GameLogicManager;
        if (step != StepClose && frame > stepFrame + TutorialThreeStepFrames)
            _Close();
        switch (step)
        {
        case StepMenu:
            if (menu && TutorialThreeSettled(menu->aMenu[0]) && frame > 10 &&
                !(menu->pFader && menu->pFader->IsVisible()))
            {
                UserInput::Click(menu->aMenu[0]->FindItem(TName("MainNewGame")));
                _Next();
            }
            break;
        case StepNewGame:
            if (TutorialThreeSettled(menu->aMenu[1]) && menu->GetDialogDepth() == 1 && frame > stepFrame + 3)
            {
                UserInput::Click(menu->aMenu[1]->FindItem(TName("LevelTutorial3Title")));
                _Next();
            }
            break;
        case StepLevel:
        {
            // The level's start dialog: its OK starts the clock.
            TUIItem* dialog = menu->GetDialogDepth() > 0 ? menu->GetTopDialog() : nullptr;
            TUIItem* ok = dialog ? dialog->FindItem(TName("Button0")) : nullptr;
            if (logic->GetLevel() == TutorialThreeCode && logic->GetPuller()->IsInitialized() && ok &&
                TutorialThreeSettled(dialog) && frame > stepFrame + 3)
            {
                run->levelCode = logic->GetLevel();
                UserInput::Click(ok);
                _Next();
            }
            break;
        }
        case StepRunning:
            if (logic->parameters.state == 2 && menu->GetDialogDepth() == 0 && frame > stepFrame + 10)
            {
                run->levelRunning = true;
                run->activeMachine = logic->GetActiveMachine();
                _Press(SDL_SCANCODE_E);
            }
            break;
        case StepJaws:
            if (_KeyUp(SDL_SCANCODE_E))
                break;
            if (logic->GetPuller()->close == 1)
            {
                run->jawsClosed = true;
                _Press(SDL_SCANCODE_K);
            }
            break;
        case StepLock:
        {
            if (_KeyUp(SDL_SCANCODE_K))
                break;
            const TPuller& puller = *logic->GetPuller();
            if (puller.jointlocked == 1 && puller.pLockJointNode && puller.pLockJointNode->IsEnabled())
            {
                run->locked = true;
                logsOutBefore = TutorialThreeLogsOut(*logic);
                const TVehicle* tractor = logic->GetMachineVehicle(TGameLogicManager::MachinePuller);
                if (tractor && (tractor->attribute & TVehicle::HandbrakeLatched))
                    _Press(SDL_SCANCODE_B);
                else
                    _Next();
            }
            break;
        }
        case StepHandbrake:
            if (_KeyUp(SDL_SCANCODE_B))
                break;
            if (const TVehicle* tractor = logic->GetMachineVehicle(TGameLogicManager::MachinePuller);
                tractor && !(tractor->attribute & TVehicle::HandbrakeLatched))
            {
                treeReachBefore = TutorialThreeTreeReach(*logic);
                tractorReachBefore = TutorialThreeTractorReach(*logic);
                UserInput::Key(SDL_SCANCODE_S, true);
                _Next();
            }
            break;
        case StepReverse:
            if (logic->GetPuller()->jointlocked != 1)
                run->lockHeld = false;
            // The tree goes from the level as it is delivered: its last
            // place before is where it was dragged to.
            if (TutorialThreeLyingTree(*logic))
            {
                run->treeMoved = treeReachBefore - TutorialThreeTreeReach(*logic);
                run->tractorMoved = tractorReachBefore - TutorialThreeTractorReach(*logic);
            }
            if (logic->parameters.state == 5)
            {
                UserInput::Key(SDL_SCANCODE_S, false);
                run->levelStateAtEnd = logic->parameters.state;
                run->treeCount = logic->parameters.treecount;
                run->logsFromDelivery = logic->parameters.logstack + TutorialThreeLogsOut(*logic) - logsOutBefore;
                _Close();
            }
            break;
        case StepClose:
            // The close waits a few passes for the focus to go.
            if (frame > stepFrame + 5)
            {
                FixedStepClock::Stop();
                UserInput::Window(SDL_WINDOWEVENT_CLOSE);
                step = StepClosed;
            }
            break;
        default:
            break;
        }
    }

    TTutorialThreeRun* run = nullptr;

private:
    void _Next()
    {
        ++step;
        stepFrame = frame;
        run->lastStep = step;
        LOG_PRINT("TutorialThree: ", "step %d at frame %d", step, frame);
    }
    // A game key down for a few passes, then up (_KeyUp); the step moves on
    // with it.
    void _Press(SDL_Scancode key)
    {
        UserInput::Key(key, true);
        keyDown = true;
        _Next();
    }
    // While the key of the step is still down: lets it go after its
    // passes; true until then.
    bool _KeyUp(SDL_Scancode key)
    {
        if (!keyDown)
            return false;
        if (frame >= stepFrame + TutorialThreeKeyFrames)
        {
            UserInput::Key(key, false);
            keyDown = false;
        }
        return true;
    }
    void _Close()
    {
        UserInput::Key(SDL_SCANCODE_S, false);
        UserInput::Window(SDL_WINDOWEVENT_FOCUS_LOST);
        step = StepClose;
        stepFrame = frame;
    }

    int step = StepMenu;
    int frame = 0;
    int stepFrame = 0;
    bool keyDown = false;
    int logsOutBefore = 0;
    float treeReachBefore = 0.0f;
    float tractorReachBefore = 0.0f;
};

TTutorialThreeScript s_TutorialThreeScript;

} // namespace

const TTutorialThreeRun& RunTutorialThree()
{
    static TTutorialThreeRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial3.data"});
        s_TutorialThreeScript.run = &run;
        ScriptSlot::Use(&s_TutorialThreeScript);
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder.Path());
        FixedStepClock::Stop();
        run.result = result.result;
        run.log = result.log;
        s_TutorialThreeScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
