#include "PlayerOnFootRun.h"

#include "FixedStepClock.h"
#include "InProcessRun.h"
#include "ScriptSlot.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "core/system/TSystemLog.h"
#include "core/system/TTimer.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/TDeviceManager.h"
#include "engine/render/TProp.h"
#include "engine/system/TNode.h"
#include "engine/system/TTestManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TGameLogicManager.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Frames a step may wait before the script gives up and closes the window;
// the level's load takes the most.
constexpr int OnFootStepFrames = 1000;
// Once the clock runs fixed: the saw's 15 seconds, the fall's 20 at most.
constexpr int OnFootPlayFrames = 150;
constexpr int OnFootKeyFrames = 3;
constexpr int OnFootLevelCode = 21;
// Each frame moves the game's clock on by this much.
constexpr float OnFootStep = 0.2f;

// The test's level: the cutter at yaw 0 (its driver's first axis the
// world's x) and the tree 3 metres ahead of the place 2.5 metres to the
// driver's side, where "0" puts the player (at 22.11, -28.79 on this
// ground), who looks along +z.
const char* const OnFootLevel = "# The player on foot's level.\n"
                                "level code=21 type=0 logs=0 trees=1 chips=0 machine=0\n"
                                "include \"site.inc\"\n"
                                "cutter position=20,0,-30 yaw=0\n"
                                "tree name=\"Tree_OnFoot\" position=22.11,0,-25.79\n";

bool OnFootSettled(TUIItem* item)
{
    return item && item->IsVisible() && !item->IsFading();
}

class TPlayerOnFootScript : public TTestManager
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepStepOut,
        StepSaw,
        StepFall,
        StepLie,
        StepWalk,
        StepClose,
        StepClosed,
    };

    TPlayerOnFootScript() { flags = 0; }

    void UpdateManager(float dt) override
    {
        (void)dt;
        if (!run || step == StepClosed)
            return;
        ++frame;
        FixedStepClock::Step(OnFootStep);
        if (step != StepClose && !g_DeviceManager->IsDeviceReady())
            return;
        TGameMenuManager* menu = g_GameMenuManager;
        TGameLogicManager* logic = g_GameLogicManager;
        if (step != StepClose && frame > stepFrame + (FixedStepClock::IsRunning() ? OnFootPlayFrames : OnFootStepFrames))
            _Close();
        TFPPlayer* player = logic ? logic->GetLocalPlayer() : nullptr;
        switch (step)
        {
        case StepMenu:
            if (menu && OnFootSettled(menu->aMenu[0]) && frame > 10 && !(menu->pFader && menu->pFader->IsVisible()))
            {
                UserInput::Click(menu->aMenu[0]->FindItem(TName("MainNewGame")));
                _Next();
            }
            break;
        case StepNewGame:
            if (OnFootSettled(menu->aMenu[1]) && menu->GetDialogDepth() == 1 && frame > stepFrame + 3)
            {
                TUIItem* plank = menu->aMenu[1]->FindItem(TName("Level21TutorialTitle"));
                UserInput::Click(plank ? plank : menu->aMenu[1]->GetChild(0));
                _Next();
            }
            break;
        case StepLevel:
        {
            TUIItem* dialog = menu->GetDialogDepth() > 0 ? menu->GetTopDialog() : nullptr;
            TUIItem* ok = dialog ? dialog->FindItem(TName("Button0")) : nullptr;
            if (logic->GetLevel() == OnFootLevelCode && logic->GetCutter()->IsInitialized() && ok &&
                OnFootSettled(dialog) && frame > stepFrame + 3)
            {
                UserInput::Click(ok);
                _Next();
            }
            break;
        }
        case StepRunning:
            if (logic->parameters.state == 2 && menu->GetDialogDepth() == 0 && frame > stepFrame + 10)
            {
                run->levelRunning = true;
                run->startMachine = logic->GetActiveMachine();
                // From here on every frame is a fixed step long.
                FixedStepClock::Start();
                _Press(SDL_SCANCODE_0);
            }
            break;
        case StepStepOut:
            if (_KeyUp(SDL_SCANCODE_0))
                break;
            // The target search has measured the tree once he walks.
            if (player && logic->GetActiveMachine() == TGameLogicManager::MachinePlayer &&
                player->closestobjectdist < 100.0f && frame > stepFrame + 5)
            {
                run->machineOnFoot = logic->GetActiveMachine();
                run->inPosition = player->IsInPosition();
                run->treeDistance = player->closestobjectdist;
                run->treeAngle = player->alignmentangle;
                run->bodyUp = player->pBody && player->pBody->pNode ? player->pBody->pNode->worldMatrix.m[5] : 0.0f;
                _Press(SDL_SCANCODE_E);
            }
            break;
        case StepSaw:
            if (_KeyUp(SDL_SCANCODE_E))
                break;
            run->sawStarted = run->sawStarted || (player && player->IsSawing());
            if (logic->GetActiveMachine() == TGameLogicManager::ViewPlayerOrbit)
            {
                const TTree* tree = logic->GetTree(0);
                const TNode* pivot = logic->FindOrbitCameraNode(TName(TFPPlayer::OrbitCameraName));
                if (tree && tree->pProp && pivot)
                {
                    run->viewFromAbove = true;
                    run->viewHeight = pivot->worldMatrix.m[13] - tree->pProp->GetPlacement().m[13];
                }
                _Next();
            }
            break;
        case StepFall:
            if (player && player->waitforswitch)
            {
                run->treeLying = logic->GetTree(0) && logic->GetTree(0)->dead;
                landedAt = g_Timer->GetTime();
                _Next();
            }
            break;
        case StepLie:
            if (logic->GetActiveMachine() == TGameLogicManager::MachinePlayer && player && player->active)
            {
                run->walkingAgain = true;
                run->secondsToWalk = static_cast<float>(g_Timer->GetTime() - landedAt);
                _Close();
            }
            break;
        case StepClose:
            if (frame > stepFrame + 5)
            {
                UserInput::Window(SDL_WINDOWEVENT_CLOSE);
                step = StepClosed;
            }
            break;
        default:
            break;
        }
    }

    TPlayerOnFootRun* run = nullptr;

private:
    void _Next()
    {
        ++step;
        stepFrame = frame;
        run->lastStep = step;
        LOG_PRINT("PlayerOnFoot: ", "step %d at frame %d", step, frame);
    }
    void _Press(SDL_Scancode key)
    {
        UserInput::Key(key, true);
        keyDown = true;
        _Next();
    }
    bool _KeyUp(SDL_Scancode key)
    {
        if (!keyDown)
            return false;
        if (frame >= stepFrame + OnFootKeyFrames)
        {
            UserInput::Key(key, false);
            keyDown = false;
        }
        return true;
    }
    void _Close()
    {
        FixedStepClock::Stop();
        UserInput::Window(SDL_WINDOWEVENT_FOCUS_LOST);
        step = StepClose;
        stepFrame = frame;
    }

    int step = StepMenu;
    int frame = 0;
    int stepFrame = 0;
    bool keyDown = false;
    double landedAt = 0.0;
};

TPlayerOnFootScript s_PlayerOnFootScript;

// The test's level built by the level builder from a copy of the content.
bool BuildOnFootLevel(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    const fs::path content = folder / "content";
    fs::copy(QUELLARY_CONTENT_ROOT, content, fs::copy_options::recursive);
    const fs::path source = content / "levels" / "level_tutorial1.level";
    std::ofstream(source, std::ios::binary | std::ios::trunc) << OnFootLevel;
    const fs::path output = folder / "data" / "level_tutorial1.data";
    const std::string command = std::string(LEVEL_BUILDER_PATH) + " " + source.string() + " " + output.string();
    const bool built = std::system(command.c_str()) == 0 && fs::exists(output);
    fs::remove_all(content);
    return built;
}

} // namespace

const TPlayerOnFootRun& RunPlayerOnFoot()
{
    static TPlayerOnFootRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path());
        run.levelBuilt = BuildOnFootLevel(folder.Path());
        if (!run.levelBuilt)
            return false;
        s_PlayerOnFootScript.run = &run;
        ScriptSlot::Use(&s_PlayerOnFootScript);
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder.Path());
        run.result = result.result;
        run.log = result.log;
        s_PlayerOnFootScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
