#include "WeatherRun.h"

#include "FixedStepClock.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "directx/render/device/DxState.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TGameLogicManager.h"
#include "platform/d3d9/D3D9Control.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/weather/TDynamicWeatherManager.h"

#include <cmath>

namespace {

// Frames a step may wait before the script gives up and closes the window;
// the level's load takes the most.
constexpr int WeatherStepFrames = 1000;
// Every frame lasts this long for the game once the level runs.
constexpr float WeatherStep = 0.01f;
constexpr int WeatherLevel = 5;
// Passes drawn after a change before its frame is read.
constexpr int SettleFrames = 3;
// The layers of rain "Effects_Rain" draws, less one.
constexpr float FullRain = 11.0f;
// Where the spectator stands in the sawmill's hall, in the hall's frame
// (metres; +z towards its entrance).
constexpr float InHall[3] = {0.0f, 3.0f, -6.0f};

class TWeatherScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepHazeOn,
        StepHazeOff,
        StepClouding,
        StepCloudOpen,
        StepCloudRoof,
        StepRaining,
        StepRainOpen,
        StepDryOpen,
        StepRainRoof,
        StepDryRoof,
    };

    TWeatherScript() : TProgramRunScript("Weather: ", WeatherStepFrames)
    {
        UseFixedStep(WeatherStep);
        UseWindowSize(640, 400);
    }

    TWeatherRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        if (!levelsOpened)
        {
            // The console's cheats open every level of the "New game" window.
            // In the menus every pass lasts a hundredth of a second for the
            // game, as on a machine that draws them that fast: the menus'
            // fades take many passes.
            levelsOpened = true;
            FixedStepClock::Start();
            g_CommandManager->ExecuteString("cheating.login \"QuTeMoLaVinoRedaxa\"");
            g_CommandManager->ExecuteString("cheating.openalllevels");
        }
        const TLevelEntry entry{"Level5Title", 4, WeatherLevel, nullptr, nullptr, 2};
        if (StartLevel(menu, logic, entry))
            return;
        TGameParameters& parameters = logic->parameters;
        switch (step)
        {
        case StepRunning:
            // The level starts in the machine's own time, then its passes
            // are a hundredth of a second again.
            FixedStepClock::Stop();
            if (LevelRunning(menu, logic) && !g_EffectsManager->transition.IsRunning())
            {
                FixedStepClock::Start();
                run->levelRunning = true;
                const TVector& haze = g_EffectsManager->transition.current.haze[3];
                const float color[3] = {haze.x, haze.y, haze.z};
                for (int k = 0; k < 3; ++k)
                    run->hazeColor[k] = static_cast<int>(std::lround(color[k] * 255.0f));
                Next();
            }
            break;
        case StepHazeOn:
            if (Read(run->hazeOn))
                g_CommandManager->ExecuteString("set effect.haze 0");
            break;
        case StepHazeOff:
            if (!Read(run->hazeOff))
                break;
            g_CommandManager->ExecuteString("set effect.haze 1");
            run->rainSoundBeforeRain = RainPlaying();
            // The next update turns the cycle to clouds, which gather at
            // once and stay until the script lets the rain come.
            parameters.nextweatherchange = 0.0f;
            parameters.cloudtransition = 0.0f;
            break;
        case StepClouding:
            if (parameters.weatherstate == 1 && !g_EffectsManager->transition.IsRunning())
            {
                parameters.transitiontime = 1.0e6f;
                run->cloudState = parameters.weatherstate;
                Next();
            }
            break;
        case StepCloudOpen:
            if (Read(run->cloudOpen))
                Spectate(true);
            break;
        case StepCloudRoof:
            if (!Read(run->cloudRoof))
                break;
            Spectate(false);
            // The rain comes at once.
            parameters.raintransition = 0.0f;
            parameters.transitiontime = 0.0f;
            break;
        case StepRaining:
            if (parameters.weatherstate == 3 && g_DynamicWeatherManager->block.current.intensity > FullRain &&
                !g_EffectsManager->transition.IsRunning())
            {
                run->rainState = parameters.weatherstate;
                run->rainIntensity = g_DynamicWeatherManager->block.current.intensity;
                run->rainSoundPlaying = RainPlaying();
                Next();
            }
            break;
        case StepRainOpen:
            if (Read(run->rainOpen))
                DrawWeather(false);
            break;
        case StepDryOpen:
            if (!Read(run->dryOpen))
                break;
            DrawWeather(true);
            Spectate(true);
            break;
        case StepRainRoof:
            if (Read(run->rainRoof))
                DrawWeather(false);
            break;
        case StepDryRoof:
            if (Read(run->dryRoof))
            {
                DrawWeather(true);
                Spectate(false);
                Close();
            }
            break;
        default:
            break;
        }
    }

    // The frame, once the step has had its frames drawn; the step moves on.
    bool Read(std::vector<uint32_t>& pixels)
    {
        if (frame < stepFrame + SettleFrames)
            return false;
        if (!D3D9Control::ReadWindow(g_Dx.device, pixels, run->width, run->height))
            return false;
        Next();
        return true;
    }

    static void DrawWeather(bool on)
    {
        g_CommandManager->ExecuteString(on ? "set effect.dynamicweather 1" : "set effect.dynamicweather 0");
    }

    static bool RainPlaying()
    {
        return !g_SoundPlayerManager->GetHandle(TSoundPlayerManager::HandleRain).IsEmpty();
    }

    // The debug manager's spectator camera, standing in the sawmill's hall,
    // or the game's camera back.
    void Spectate(bool on)
    {
        g_CommandManager->ExecuteString(on ? "set camera.enable 1" : "set camera.enable 0");
        TNode* spectator = g_NodeManager->FindNode(TName("spectator"));
        TNode* sawmill = g_NodeManager->FindNode(TName("Sawmill"));
        if (!on || !spectator || !sawmill)
            return;
        TMatrix place = sawmill->worldMatrix;
        TVector at = place.GetRow(3);
        for (int row = 0; row < 3; ++row)
        {
            const TVector axis = place.GetRow(row);
            at.x += axis.x * InHall[row];
            at.y += axis.y * InHall[row];
            at.z += axis.z * InHall[row];
        }
        place.SetRow(3, at);
        spectator->SetWorldTransform(place, TName());
        run->spectatorUnderRoof = UnderRoof(at);
    }

    // Whether the point lies in one of the dynamic weather's roofed areas.
    static bool UnderRoof(const TVector& point)
    {
        for (int i = 0; i < g_DynamicWeatherManager->GetBoxCount(); ++i)
        {
            const TWeatherOcclusionBox* box = g_DynamicWeatherManager->GetBox(i);
            const TMatrix& frame = box->pNode->worldMatrix;
            const TVector origin = frame.GetRow(3);
            const float offset[3] = {point.x - origin.x, point.y - origin.y, point.z - origin.z};
            const float size[3] = {box->sizeX, box->sizeY, box->sizeZ};
            bool inside = true;
            for (int row = 0; row < 3; ++row)
            {
                const TVector axis = frame.GetRow(row);
                inside = inside && std::fabs(offset[0] * axis.x + offset[1] * axis.y + offset[2] * axis.z) < size[row];
            }
            if (inside)
                return true;
        }
        return false;
    }

    bool levelsOpened = false;
};

TWeatherScript s_WeatherScript;

} // namespace

const TWeatherRun& RunWeather()
{
    static TWeatherRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level5.data"});
        s_WeatherScript.run = &run;
        const ShippedStartUp::TResult result = s_WeatherScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_WeatherScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
