#pragma once
// The planks of a screen's menu: each a text id with the screen's handler
// its click runs after the manager's common menu-item click.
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

// Adds the planks in their order, styled by ChooseCaptionStyle with the
// prefix; a plank the menu refuses is left out.
template <class TScreen, size_t N>
void AddPlanks(TGameMenuManager& manager, TScreen* screen, TUIMenu* menu, const TScreenPlank<TScreen> (&entries)[N],
               const char* prefix)
{
    for (const TScreenPlank<TScreen>& entry : entries)
    {
        TUIButton* button = menu->AddButton(entry.textId, ChooseCaptionStyle(entry.textId, prefix), TUIItem::FlagSilent);
        if (!button)
            continue;
        button->clickList.Add(TrackedNew<TItemCallback>(&manager, &TGameMenuManager::OnMenuItemClick));
        button->clickList.Add(TrackedNew<TScreenItemCallback<TScreen>>(screen, entry.action));
    }
}
