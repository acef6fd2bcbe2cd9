/*
 * Plays a save and a load through the program's menus, then starts the program again in the same
 * folder to see whether the save can be continued. One script object serves both starts: the first
 * walks from the main menu to the reloaded level, the second enters at the last step. What the
 * steps see goes into one static record, filled once per process. The log counter carries the
 * proof: it is planted before the save, zeroed before the load and read afterwards.
 */
#include "SaveLoadRun.h"

#include "InProcessRun.h"
#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "core/system/TTimer.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "platform/window/WindowSystem.h"
#include "qgame/player/PlayerPaths.h"

#include <filesystem>

namespace {

// Frames a step may wait for what it waits on before the script gives up
// and closes the window; a level's load takes the most.
constexpr int SaveLoadStepFrames = 1000;
constexpr int SaveLoadLevel = 22;
constexpr int SaveLoadLogCount = 7;

// One factor serves both axes, because the layout is scaled by height. In a window 400 high with a
// root 800 high, the point (300, 200) becomes pixel (150, 100). Without a usable root the
// coordinates are taken as pixels.
void SaveLoadClickAt(float x, float y)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(__GetSDLWindow(g_DeviceManager->GetWindowHandle()), &width, &height);
    TUIItem* root = g_UIManager->GetRoot(0);
    const float scale =
        root && root->effectiveResolution.y > 0.0f ? static_cast<float>(height) / root->effectiveResolution.y : 1.0f;
    const int px = static_cast<int>(x * scale);
    const int py = static_cast<int>(y * scale);
    UserInput::Move(px, py);
    UserInput::ButtonAt(SDL_BUTTON_LEFT, true, px, py);
    UserInput::ButtonAt(SDL_BUTTON_LEFT, false, px, py);
}

// A click at the item's centre: the UI lays out in its own resolution,
// which the window's height scales.
void SaveLoadClick(TUIItem* item)
{
    if (item)
        SaveLoadClickAt(item->absolutePosition.x + item->size.x / 2, item->absolutePosition.y + item->size.y / 2);
}

// Gives -1 without a profile, to tell that apart from a folder without saves. A folder that cannot
// be opened counts as 0, because the error code overload yields an empty range instead of
// throwing.
int SaveFilesOf(const TFernhollowPlayerProfile* profile)
{
    if (!profile)
        return -1;
    int count = 0;
    std::error_code error;
    const std::filesystem::path folder(PlayerPaths::Utf8(PlayerPaths::ProfileFolder(profile->name.Text())));
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        count += entry.path().extension() == ".save";
    return count;
}

class TSaveLoadScript : public TProgramRunScript
{
public:
    // The order is the path, since Next adds one to the step. The first three must stay at 0 to 2,
    // the numbers StartLevel handles.
    enum TStep
    {
        // First run.
        StepMenu,
        StepNewGame,
        StepStartDialog,
        StepRunning,
        StepSaveMenu,
        StepLoadSave,
        StepSaved,
        StepLoadMenu,
        StepLoadSaveAgain,
        StepLoadGame,
        StepRowChosen,
        StepLoading,
        // Second run.
        StepContinueMenu,
    };

    TSaveLoadScript() : TProgramRunScript("SaveLoad: ", SaveLoadStepFrames) { UseWindowSize(640, 400); }

    TSaveLoadRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"Level22TutorialTitle", 1, SaveLoadLevel, nullptr, &SaveLoadClick};
        if (StartLevel(menu, logic, entry))
            return;
        // True while the fader is still visible, so the steps below wait for its negation.
        const bool faded = menu->pFader && menu->pFader->IsVisible();
        switch (step)
        {
        case StepRunning:
            // Esc while the menu still fades out would only hide it again.
            if (menu->GetDialogDepth() == 0 && !faded && frame > stepFrame + 10 && !menu->pMainUI->IsVisible() &&
                !menu->pMainUI->IsFading())
            {
                logic->parameters.logcount = SaveLoadLogCount;
                UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
                Next();
            }
            break;
        // Both visits to the menu make the same click; the step number alone tells them apart, as
        // Next leads from 4 to saving and from 7 to loading.
        case StepSaveMenu:
        case StepLoadMenu:
            if (Settled(menu->pMainUI) && Settled(menu->aMenu[0]) && frame > stepFrame + 3)
            {
                SaveLoadClick(menu->aMenu[0]->FindItem(TName("MainProfiles")));
                Next();
            }
            break;
        case StepLoadSave:
            if (Settled(menu->aMenu[TGameMenuManager::LoadSaveMenu]->pParent) && frame > stepFrame + 3)
            {
                run->saveEnabled = !menu->loadSave.aLoadSaveButton[0]->IsDisabled();
                SaveLoadClick(menu->loadSave.aLoadSaveButton[0]);
                Next();
            }
            break;
        case StepSaved:
            // Read a pass after the click, before anything could fade.
            if (frame == stepFrame + 2)
            {
                // The equality limits these readings to a single pass, while the step itself goes
                // on waiting below for the menu to go.
                run->dialogsAfterSave = menu->GetDialogDepth();
                run->menuHiddenAfterSave = !menu->pMainUI->IsVisible() || menu->pMainUI->IsFading();
                run->timeScaleAfterSave = g_Timer->GetScale();
                run->savedGameFiles = SaveFilesOf(TGameMenuManager::SelectedProfile());
            }
            if (frame > stepFrame + 10 && !menu->pMainUI->IsVisible())
            {
                // Zeroed so that a 7 found after loading comes from the save, not from the level
                // still in memory.
                logic->parameters.logcount = 0;
                UserInput::Tap(SDL_SCANCODE_ESCAPE, nullptr);
                Next();
            }
            break;
        case StepLoadSaveAgain:
            if (Settled(menu->aMenu[TGameMenuManager::LoadSaveMenu]->pParent) && frame > stepFrame + 3)
            {
                SaveLoadClick(menu->loadSave.aLoadSaveButton[1]);
                Next();
            }
            break;
        case StepLoadGame:
            if (TUIGrid* grid = menu->loadGame.pSavedGamesGrid; Settled(grid) && frame > stepFrame + 3)
            {
                // The count includes the header, so one save gives 2. With a row height of 20 the
                // click lands 30 below the grid's top, the middle of the second row.
                run->listedRows = grid->rowCount;
                // The saved game's row, below the header.
                SaveLoadClickAt(grid->absolutePosition.x + 40.0f, grid->absolutePosition.y + grid->rowHeight * 1.5f);
                Next();
            }
            break;
        case StepRowChosen:
            // No item is checked here; the passes only give the chosen row time to take effect.
            if (frame > stepFrame + 3)
            {
                SaveLoadClick(menu->loadGame.aSavedGameButton[1]);
                Next();
            }
            break;
        case StepLoading:
            // The level is loaded again: the fader went and the game runs.
            if (frame > stepFrame + 10 && !faded && logic->gameState.inGame && !menu->pMainUI->IsVisible())
            {
                run->loadedLevel = logic->GetLevel();
                run->loadedLogCount = logic->parameters.logcount;
                Close();
            }
            break;
        // The second start enters here directly, and StartLevel lets it through because the step
        // is past 2. Closing without Next leaves lastStep as the first start left it.
        case StepContinueMenu:
            if (MainMenuReady(menu))
            {
                run->continueEnabled = menu->mainMenu.pMainContinue && !menu->mainMenu.pMainContinue->IsDisabled();
                Close();
            }
            break;
        default:
            break;
        }
    }
};

TSaveLoadScript s_SaveLoadScript;

} // namespace

// The static initializer plays both starts on the first call; later calls return the same record,
// so the tests may run in any order.
const TSaveLoadRun& RunSaveLoad()
{
    static TSaveLoadRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level_tutorial2.data"});
        s_SaveLoadScript.run = &run;
        const ShippedStartUp::TResult result = s_SaveLoadScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        // The second start finds the first one's save in the same folder.
        const ShippedStartUp::TResult second =
            s_SaveLoadScript.Run(folder.Path(), &run.lastStep, TSaveLoadScript::StepContinueMenu);
        run.secondResult = second.result;
        // The log file goes on from the first start's lines.
        run.secondLog = second.log.compare(0, run.log.size(), run.log) == 0 ? second.log.substr(run.log.size())
                                                                            : second.log;
        s_SaveLoadScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
