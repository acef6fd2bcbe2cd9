#pragma once
// What the multiplayer screens share: their plank menus with the axe beside
// the current plank, the player's game settings, and the length of a game's
// texts (server name, password, filter).
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TGameSettings.h"
#include "qgame/player/TPlayerProfileManager.h"

#include <cstddef>

namespace MultiPlayerParts {

constexpr int GameTextLength = 31;

// A plank of a screen's menu and the screen's handler its click runs.
template <class TScreen>
struct TPlank
{
    const char* textId;
    int (TScreen::*action)(TUIItem*);
};

inline TGameSettings* GameSettings()
{
    TPlayerSettings* settings = g_PlayerProfileManager ? g_PlayerProfileManager->GetSettings() : nullptr;
    return dynamic_cast<TGameSettings*>(settings);
}

// A plank menu of the multiplayer screens at the given centre.
inline TUIMenu* CreatePlankMenu(TGameMenuManager& manager, TUIItem* parent, int columns, float x, float y)
{
    auto* menu = static_cast<TUIMenu*>(parent->CreateChild("Menu", "TUIMenu"));
    menu->columns = columns;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    menu->anchors.SetLeftCentre(x);
    menu->anchors.SetTopCentre(y);
    menu->selectionList.Add(TrackedNew<TSelectionCallback>(&manager, &TGameMenuManager::OnMenuSelectionChanged));
    return menu;
}

template <class TScreen, size_t N>
void AddPlanks(TGameMenuManager& manager, TScreen* screen, TUIMenu* menu, const TPlank<TScreen> (&entries)[N],
               const char* prefix)
{
    for (const TPlank<TScreen>& entry : entries)
    {
        TUIButton* button = menu->AddButton(entry.textId, ChooseCaptionStyle(entry.textId, prefix), TUIItem::FlagSilent);
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TItemCallback>(&manager, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TScreenItemCallback<TScreen>>(screen, entry.action));
    }
}

} // namespace MultiPlayerParts
