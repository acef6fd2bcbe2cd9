// TGameMenuManager: the level's messages (its end, the vehicle reset, a
// chopped tree).
#include "game/frontend/TGameMenuManager.h"

#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

namespace {

// The cast yields null when no profile is current or when the current one is of another class.
TFernhollowPlayerProfile* CurrentProfile()
{
    return dynamic_cast<TFernhollowPlayerProfile*>(TGameState::Program().currentProfile);
}

// The level's result as the profile records it.
constexpr int LevelLost = 0;
constexpr int LevelWon = 1;

void RecordProfile(int success)
{
    if (g_GameLogicManager)
        g_GameLogicManager->parameters.UpdateProfile(CurrentProfile(), success);
}

} // namespace

// The returned name must be an entry of the dialog table, whose buttons then decide what follows:
// 22 gives "TutorialCompleted" with its "NextTutorial" button, 24 gives a dialog with "OK" alone.
// Codes without a case of their own, 0 and the other bonus levels among them, get
// "MissionCompleted".
const char* TGameMenuManager::CompletedDialogName(int levelCode)
{
    if (levelCode >= 21 && levelCode <= 23)
        return "TutorialCompleted";
    if (levelCode == 24)
        return "LastTutorialCompleted";
    if (levelCode == -12)
        return "GameFinished";
    return "MissionCompleted";
}

void TGameMenuManager::ShowGameOver()
{
    RecordProfile(LevelLost);
    ShowDialog(TName("GameOver"));
}

void TGameMenuManager::ShowLevelCompleted()
{
    RecordProfile(LevelWon);
    if (g_GameLogicManager)
        g_GameLogicManager->parameters.UpdateLeaderboard();
    // Without a logic manager the level counts as 0, which falls through to "MissionCompleted".
    ShowDialog(TName(CompletedDialogName(g_GameLogicManager ? g_GameLogicManager->GetLevel() : 0)));
}

void TGameMenuManager::ShowConfirmVehicleReset()
{
    // This only asks; the vehicle is reset by OnConfirmVehicleReset, which the dialog's "Reset"
    // button runs.
    ShowDialog(TName("ConfirmVehicleReset"));
}

int TGameMenuManager::OnConfirmVehicleReset(TUIItem* item)
{
    (void)item;
    if (g_GameLogicManager)
        g_GameLogicManager->ResetVehicle();
    return 0;
}

void TGameMenuManager::ShowTreeChopped()
{
    ShowDialogWithAutoClose(TName("TreeChopped"), AutoCloseTime);
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayDebranching(nullptr);
}
