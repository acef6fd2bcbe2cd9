// TGameMenuManager: the item tree, its language-dependent parts and the
// level-start dialog.
#include "game/frontend/TGameMenuManager.h"

#include "core/system/TSystemLog.h"
#include "engine/input/TInputCursor.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/system/variables/TVariable.h"
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/MenuParts.h"
#include "game/logic/TLevelFlowMethods.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUILabel.h"
#include "game/frontend/TUIManager.h"
#include "game/frontend/TUIMenu.h"
#include "game/frontend/TUIStyle.h"
#include "game/logic/TGameLogicManager.h"

#include <cstdio>
#include <cstdlib>

namespace {

using MenuParts::AlignLeft;
using MenuParts::FindTexture;

// Builds the UI item tree and keeps its language-dependent parts fitted to their captions. BuildUI
// creates the root and its layers, then lets the screens and dialogs add their items to those
// layers, so a layer has to exist before anything that goes into it. UpdateLocalizedItems runs
// over the finished tree, choosing planks and button widths from the text ids stored in the items,
// and can be repeated after a language change. The goals of a regular level are appended last,
// behind the dialog's buttons. ShowLevelStartDialog turns a level code into the name of one of
// these dialogs.
TVariable s_game_startdialog("game_startdialog", "Show a dialog ", 0, TVariableValue::Int(1));

// A full-screen layer under the parent.
TUIButton* CreateLayer(TUIItem* parent, const char* layerName)
{
    auto* layer = static_cast<TUIButton*>(parent->CreateChild(layerName, "TUIButton"));
    if (layer)
        layer->anchors.SetMargins(0.0f);
    return layer;
}

// Gives the plank a style whose plank fits its caption in the current
// language; the dropped size lets the style's icon size it anew.
void FitPlank(TUIItem* plank, const char* prefix)
{
    plank->SetSize(TVector(0.0f, 0.0f, 0.0f, 1.0f));
    // The name ChooseCaptionStyle returns is overwritten by its next call, so it goes straight
    // into SetStyle.
    plank->SetStyle(ChooseCaptionStyle(plank->text.c_str(), prefix));
}

// The menu window's title plank, a direct child named "Title"; null for
// the layer's other items.
TUIItem* TitlePlank(TUIItem* window)
{
    // Only direct children are compared. Dialogs call their heading "Title Label", so they yield
    // null here and keep their look; a "Title" without a style is skipped too.
    const TName title("Title");
    for (int i = 0; i < window->GetChildCount(); ++i)
    {
        TUIItem* child = window->GetChild(i);
        if (child->name == title && child->pStyle)
            return child;
    }
    return nullptr;
}

// The dialogs' button counts, relaid after every language change.
struct TDialogButtons
{
    const char* name;
    // Has to match the number of buttons the dialog was created with: PlaceButton centres the row
    // by the buttons it finds in the tree, while only this many get a new width and place.
    int count;
};

// The level-start dialogs are missing here because UpdateLocalizedItems makes up their names in a
// loop. A name that finds no dialog is skipped.
constexpr TDialogButtons DialogButtonCounts[] = {
    {"NewGameConfirm", 2},
    {"ChooseFreePlay", 2},
    {"GameDeleteConfirm", 2},
    {"ProfilesDeleteConfirm", 2},
    {"JoinServerPassword", 2},
    {"GameOver", 2},
    {"TutorialCompleted", 2},
    {"ConfirmVehicleReset", 2},
    {"GameDeleteFailed", 1},
    {"SaveFailed", 1},
    {"ProfilesNewFail", 1},
    {"ProfilesDeleteFail", 1},
    {"ProfilesRenameFailDuplicate", 1},
    {"ProfilesRenameFailDisk", 1},
    {"ProfilesSelectFail", 1},
    {"JoinServer", 1},
    {"JoinServerError", 1},
    {"MissionCompleted", 1},
    {"GameFinished", 1},
    {"LastTutorialCompleted", 1},
    {"LoadFailed", 1},
    {"TreeChopped", 1},
};

} // namespace

// Starts from ResetItems, so no reference to an earlier tree is left when the build stops early
// for want of a UI manager or a root.
void TGameMenuManager::BuildUI()
{
    ResetItems();
    if (!g_UIManager)
        return;
    auto* root = static_cast<TUIButton*>(g_UIManager->CreateItem("TUIButton", "UIBase", 0.0f, 0.0f));
    if (!root)
        return;
    root->anchors.SetMargins(0.0f);
    // The tree is laid out in a virtual space of 1920 by 1200, so the fixed insets and sizes of
    // its items are in these units, not in screen pixels.
    root->SetVirtualResolution(1920.0f, 1200.0f, 1.0f, 1);
    root->AddHotkey("Esc");
    root->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnEscape));

    pMainUI = CreateLayer(root, "MainUI");
    pMainUI->fadeInTime = pMainUI->fadeOutTime = 0.75f;
    pGameUI = CreateLayer(root, "GameUI");
    pGameUI->fadeInTime = pGameUI->fadeOutTime = 0.75f;

    pModalLayer = CreateLayer(root, "ModalLayer");
    pModalLayer->pTexture = FindTexture("ui.darken");
    pModalLayer->flags |= TUIItem::FlagModal;
    pModalLayer->fadeOutTime = 0.75f;
    // The modal stack is empty at this point, and the layer may be visible only while it holds an
    // entry. ShowDialog brings the layer up with the first one.
    pModalLayer->Hide(TUIItem::AtOnce);

    CreateMenuScreens();
    hud.Create();
    // Needs pModalLayer, since CreateDialog returns null without it, and has to precede
    // UpdateLocalizedItems, which lays out the buttons made here.
    CreateDialogs();

    // Created last, so it draws over every other layer; created shown.
    pFader = CreateLayer(root, "UIFader");
    pFader->pTexture = FindTexture("ui.black");
    pFader->fadeOutTime = FaderFadeOut;
    pFader->fadeInTime = FaderFadeIn;
    pFader->flags |= TUIItem::FlagModal;
    pFader->showList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnFaderShown));
    pFader->hideList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnFaderHidden));

    ShowMouseCursor(false);
    UpdateLocalizedItems();
    _AddLevelGoals();
}

// The start dialog of a regular level shows the level's three targets.
void TGameMenuManager::_AddLevelGoals()
{
    // Without a game logic manager the level counts as 0 and the method ends below, so the later
    // read of its parameters is reached only when the manager exists.
    const int level = g_GameLogicManager ? g_GameLogicManager->GetLevel() : 0;
    // Tutorials (21 to 24), bonus levels (negative codes) and level 0 get no goals.
    if (level < 1 || level > 12 || !pModalLayer)
        return;
    char dialogName[32];
    snprintf(dialogName, sizeof(dialogName), "Level%d", level);
    TUIItem* dialog = pModalLayer->FindItem(TName(dialogName));
    if (!dialog)
        return;
    // One target of the level: its icon, its count and the two manager members that receive the
    // created items.
    struct TGoal
    {
        const char* iconName;
        const char* textureName;
        float iconX, iconY;
        const char* labelName;
        float labelX;
        int32_t target;
        TUIItem** icon;
        TUIItem** label;
    };
    const TGameParameters& parameters = g_GameLogicManager->parameters;
    const TGoal goals[] = {
        {"LevelNumSmrekca", "icon.Smrekca", 325.0f, 350.0f, "LabelLevel Smrekca", 405.0f, parameters.targettrees,
         &pLevelNumTrees, &pLabelLevelTrees},
        {"LevelNumLog", "icon.Log", 485.0f, 357.0f, "LabelLevel Log", 565.0f, parameters.targetlogs, &pLevelNumLogs,
         &pLabelLevelLogs},
        {"LevelNumChip", "icon.Chip", 645.0f, 350.0f, "LabelLevel Chip", 725.0f, parameters.targetchips,
         &pLevelNumChips, &pLabelLevelChips},
    };
    // The icons and labels become children after the buttons. DialogButtonCount stops at the first
    // child not named as the next button, so they don't shift the button row.
    for (const TGoal& goal : goals)
    {
        auto* icon = static_cast<TUIButton*>(dialog->CreateChild(goal.iconName, "TUIButton"));
        icon->pTexture = FindTexture(goal.textureName);
        const TTexture* texture = icon->pTexture;
        // A missing texture gives the icon zero size instead of stopping the build.
        icon->SetSize(TVector(texture ? static_cast<float>(texture->width) : 0.0f,
                              texture ? static_cast<float>(texture->height) : 0.0f, 0.0f, 1.0f));
        icon->SetPosition(TVector(goal.iconX, goal.iconY, 0.0f, 1.0f));
        *goal.icon = icon;
    }
    for (const TGoal& goal : goals)
    {
        char count[16];
        // The label's text is the number itself, so unlike the dialog titles it is not switched to
        // TextModeKey.
        snprintf(count, sizeof(count), "%d", goal.target);
        TUILabel* label = TUILabel::Create(dialog, goal.labelName, 100.0f, 100.0f, 100.0f, count,
                                           nullptr, AlignLeft, AlignLeft, 30.0f);
        label->fontName = TName(GameMenuStyle::TitleFont);
        label->textColor = GameMenuStyle::White;
        // Each count stands 80 units right of its icon's left edge (325 and 405, 485 and 565, 645
        // and 725), all in one row at 370.
        label->SetPosition(TVector(goal.labelX, 370.0f, 0.0f, 1.0f));
        *goal.label = label;
    }
}

void TGameMenuManager::UpdateLocalizedItems()
{
    hud.UpdateHelpPicture();
    // The tutorial page survives the rebuild and follows the language.
    tutorial.ShowPage(tutorial.machine, tutorial.page);
    mainMenu.UpdateTitle();
    FitMenuBackground();
    if (!pModalLayer)
        return;
    // The menu windows' titles take planks that fit their new captions, at
    // their anchored place (the icon's size moves the item to its insets).
    for (int i = 0; i < pModalLayer->GetChildCount(); ++i)
    {
        if (TUIItem* title = TitlePlank(pModalLayer->GetChild(i)))
        {
            FitPlank(title, "Wood");
            title->UpdateLayout();
        }
    }
    for (const TDialogButtons& entry : DialogButtonCounts)
    {
        if (TUIItem* dialog = pModalLayer->FindItem(TName(entry.name)))
            LayoutDialogButtons(dialog, entry.count);
    }
    char dialogName[32];
    for (int i = 1; i <= 12; ++i)
    {
        const char* formats[] = {"LevelTutorial%d", "Level%d", "LevelBonus%d"};
        for (int kind = 0; kind < 3; ++kind)
        {
            // Leaves tutorials 1 to 4, levels 1 to 12 and bonus levels 4, 8 and 12, the same
            // numbers ShowLevelStartDialog derives from its codes.
            if ((kind == 0 && i > 4) || (kind == 2 && i % 4 != 0))
                continue;
            snprintf(dialogName, sizeof(dialogName), formats[kind], i);
            if (TUIItem* dialog = pModalLayer->FindItem(TName(dialogName)))
                LayoutDialogButtons(dialog, 1);
        }
    }
    // The plank menus take planks that fit their new captions; the main
    // menu keeps its fixed ones.
    for (int i = 1; i < MenuCount; ++i)
    {
        TUIMenu* menu = aMenu[i];
        // The second test also skips any other slot that holds the main menu's pointer.
        if (!menu || menu == aMenu[MainMenu])
            continue;
        for (int b = 0; b < menu->GetChildCount(); ++b)
        {
            TUIItem* button = menu->GetChild(b);
            const char* current = button->pStyle ? button->pStyle->name.asChar() : nullptr;
            // A button stays in its plank family: a style name starting with W gets another "Wood"
            // style, while other names and a missing style get "Dila".
            FitPlank(button, current && current[0] == 'W' ? "Wood" : "Dila");
        }
        // The new planks may differ in size, so the menu has to place its buttons again.
        menu->UpdateLayout();
    }
}

// Code 5 gives "Level5", 21 gives "LevelTutorial1" and -8 gives "LevelBonus8". Code 0 does nothing
// and leaves the fader alone.
void TGameMenuManager::ShowLevelStartDialog(int levelCode)
{
    if (levelCode == 0)
        return;
    // Comes before the checks below, so the fader is lifted even when free play or the variable
    // suppresses the dialog.
    HideFader();
    if (s_game_startdialog.GetValue().ToInt() == 0 || LevelFlow()->IsFreePlay())
        return;
    const char* prefix = levelCode < 0 ? "Bonus" : (levelCode > 20 ? "Tutorial" : "");
    const int number = levelCode > 20 ? levelCode - 20 : std::abs(levelCode);
    char dialogName[32];
    snprintf(dialogName, sizeof(dialogName), "Level%s%d", prefix, number);
    ShowDialog(TName(dialogName));
}

void TGameMenuManager::ShowLoadFailed()
{
    ShowDialog(TName("LoadFailed"));
}
