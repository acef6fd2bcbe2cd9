#pragma once
// The plank menus of the screens, and their planks: each a text id with the
// screen's handler its click runs after the manager's common menu-item
// click.
#include "game/frontend/MenuCallbacks.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIMenu.h"

#include <cstddef>

template <class TScreen>
struct TScreenPlank
{
    const char* textId;
    int (TScreen::*action)(TUIItem*);
};

// A menu "Menu" of planks under the parent, the given number of columns
// wide, its planks 48 apart across and overlapping by 12 down; placed by the
// caller.
inline TUIMenu* CreatePlankMenu(TUIItem* parent, int columns)
{
    auto* menu = static_cast<TUIMenu*>(parent->CreateChild("Menu", "TUIMenu"));
    menu->columns = columns;
    menu->columnSpacing = 48.0f;
    menu->rowSpacing = -12.0f;
    return menu;
}

// The same, centred at (x, y) of the parent, its selection reported to the
// manager (which moves the menu's marker).
inline TUIMenu* CreatePlankMenu(TGameMenuManager& manager, TUIItem* parent, int columns, float x, float y)
{
    TUIMenu* menu = CreatePlankMenu(parent, columns);
    menu->anchors.SetLeftCentre(x);
    menu->anchors.SetTopCentre(y);
    menu->selectionList.Add(TrackedNew<TSelectionCallback>(&manager, &TGameMenuManager::OnMenuSelectionChanged));
    return menu;
}

// A window's one-column plank menu, centred in a holder item of that name
// which sits centred a little above the window's middle.
inline TUIMenu* CreateHeldPlankMenu(TGameMenuManager& manager, TUIItem* window, const char* holderName)
{
    auto* holder = static_cast<TUIButton*>(window->CreateChild(holderName, "TUIButton"));
    holder->anchors.SetLeftCentre(0.5f);
    holder->anchors.SetTopCentre(0.45f);
    return CreatePlankMenu(manager, holder, 1, 0.5f, 0.5f);
}

// Adds the planks in their order, styled by ChooseCaptionStyle with the
// prefix, into added when given (null where the menu refused one); a plank
// the menu refuses is left out.
template <class TScreen, size_t N>
void AddPlanks(TGameMenuManager& manager, TScreen* screen, TUIMenu* menu, const TScreenPlank<TScreen> (&entries)[N],
               const char* prefix, TUIItem* (*added)[N] = nullptr)
{
    for (size_t i = 0; i < N; ++i)
    {
        const TScreenPlank<TScreen>& entry = entries[i];
        TUIButton* button = menu->AddButton(entry.textId, ChooseCaptionStyle(entry.textId, prefix), TUIItem::FlagSilent);
        if (added)
            (*added)[i] = button;
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TItemCallback>(&manager, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TScreenItemCallback<TScreen>>(screen, entry.action));
    }
}
