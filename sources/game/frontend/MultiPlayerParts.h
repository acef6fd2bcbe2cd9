#pragma once
// What the multiplayer screens share: their plank menus, the player's game
// settings, and the length of a game's texts (server name, password,
// filter).
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/ScreenPlanks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TGameSettings.h"
#include "qgame/player/TPlayerProfileManager.h"

namespace MultiPlayerParts {

constexpr int GameTextLength = 31;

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

} // namespace MultiPlayerParts
