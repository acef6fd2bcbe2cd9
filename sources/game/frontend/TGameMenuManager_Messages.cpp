// TGameMenuManager: the level's messages (its end, the vehicle reset, a
// chopped tree) and the tutorial window's pages.
#include "game/frontend/TGameMenuManager.h"

#include "engine/render/materials/TTextureManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/UIText.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "qgame/sound/TSoundPlayerManager.h"

#include <cstdio>
#include <iterator>

namespace {

TFernhollowPlayerProfile* CurrentProfile()
{
    return dynamic_cast<TFernhollowPlayerProfile*>(TGameState::Program().currentProfile);
}

void RecordProfile(int success)
{
    if (g_GameLogicManager)
        g_GameLogicManager->parameters.UpdateProfile(CurrentProfile(), success);
}

void SetPlace(TUIItem* item, float x, float y, float width, float height)
{
    item->SetPosition(TVector(x, y, 0.0f, 1.0f));
    item->SetSize(TVector(width, height, 0.0f, 1.0f));
}

} // namespace

TName GetTutorialMachineName(int machine)
{
    static const char* const names[] = {"Cutter", "Puller", "Puller", "Lifter", "Lifter",
                                         "Truck",  "Feller", "FPPlayer", "Truck"};
    return TName(machine >= 0 && machine < static_cast<int>(std::size(names)) ? names[machine] : "UNDEFINED");
}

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
    RecordProfile(0);
    ShowDialog(TName("GameOver"));
}

void TGameMenuManager::ShowLevelCompleted()
{
    RecordProfile(1);
    if (g_GameLogicManager)
        g_GameLogicManager->parameters.UpdateLeaderboard();
    ShowDialog(TName(CompletedDialogName(g_GameLogicManager ? g_GameLogicManager->GetLevel() : 0)));
}

void TGameMenuManager::ShowConfirmVehicleReset()
{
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

int TGameMenuManager::ShowTutorialPage(int machine, int page)
{
    if (!pTutorialInfo)
        return 1;
    tutorialMachine = machine;
    tutorialPage = page;
    if (page == 0)
    {
        pTutorialInfo->Hide(TUIItem::AtOnce);
        return 0;
    }
    TUIItem* title = pTutorialInfo->FindItem(TName("Tutorial Title"));
    TUIItem* description = pTutorialInfo->FindItem(TName("Tutorial Description"));
    TUIItem* pictures[2] = {pTutorialInfo->FindItem(TName("Tutorial Pic 1")),
                            pTutorialInfo->FindItem(TName("Tutorial Pic 2"))};
    // Both show their literal texts, not their own names as keys.
    for (TUIItem* label : {title, description})
        if (label)
            label->textMode &= ~TUILabel::TextModeKey;
    const char* name = GetTutorialMachineName(machine).asChar();
    char id[64];
    if (title)
    {
        snprintf(id, sizeof(id), "TutorialTitle_%s_%d", name, page);
        SetWideText(title, __GetPackText(TName(id)));
        title->anchors.SetTop(45.0f);
        title->anchors.SetLeft(-10.0f);
        title->textColor = GameMenuStyle::Black;
    }
    if (description)
    {
        snprintf(id, sizeof(id), "TutorialDescription_%s_%d", name, page);
        SetWideText(description, __GetPackText(TName(id)));
        description->anchors.SetLeft(48.0f);
        description->anchors.SetRightFromRight(48.0f);
        description->anchors.SetTop(110.0f);
        description->anchors.SetBottomFromBottom(40.0f);
        description->textAlignment = 0;
        description->textColor = GameMenuStyle::Black;
    }
    for (int i = 0; i < 2; ++i)
    {
        auto* picture = dynamic_cast<TUIButton*>(pictures[i]);
        if (!picture)
            continue;
        snprintf(id, sizeof(id), "Tutorial_%s_%d_%d", name, page, i + 1);
        if (TTexture* texture = g_TextureManager ? g_TextureManager->FindTexture(TName(id)) : nullptr)
            picture->pTexture = texture;
        SetPlace(picture, 48.0f, i ? 500.0f : 250.0f, 320.0f, 240.0f);
    }
    pTutorialInfo->Show(TUIItem::AtOnce);
    pTutorialInfo->UpdateLayout();
    return 0;
}
