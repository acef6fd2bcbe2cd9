#include "MenuInput.h"

#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIItem.h"

namespace MenuInput {

bool Settled(TUIItem* item)
{
    return item && item->IsVisible() && !item->IsFading();
}

namespace {

// No item of the tree is fading in or out.
bool AtRest(TUIItem* item)
{
    if (item->IsFading())
        return false;
    if (!item->IsVisible())
        return true;
    for (int i = 0; i < item->GetChildCount(); ++i)
    {
        if (!AtRest(item->GetChild(i)))
            return false;
    }
    return true;
}

} // namespace

bool Ready(TUIItem* item)
{
    TUIItem* root = item;
    for (TUIItem* above = item; above; above = above->pParent)
    {
        if (!Settled(above))
            return false;
        root = above;
    }
    return item && AtRest(root);
}

bool HoldsKeys(TGameMenuManager* menu, TUIItem* item)
{
    // The main menu takes keys while it and every item above it are shown,
    // fading out included.
    bool mainMenuShown = menu && menu->pMainMenuLayer;
    for (TUIItem* above = mainMenuShown ? menu->pMainMenuLayer : nullptr; above; above = above->pParent)
        mainMenuShown = mainMenuShown && above->IsVisible();
    return menu && Ready(item) && !mainMenuShown;
}

} // namespace MenuInput
