// TGameMenuManager: the layer "MainUI" with its background and its screens,
// and the axe markers beside the menus' current planks.
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/MenuCallbacks.h"

#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/materials/TTexture.h"
#include "game/frontend/TUIButton.h"
#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIMenu.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/player/TPlayerSettings.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"

namespace {


} // namespace

// Finds the profile by the uid kept in the player settings, and returns null while the manager or
// its settings do not exist. The cast is unchecked, so the profiles held by the manager must be of
// this type.
TFernhollowPlayerProfile* TGameMenuManager::SelectedProfile()
{
    if (!g_PlayerProfileManager || !g_PlayerProfileManager->GetSettings())
        return nullptr;
    const int64_t uid = g_PlayerProfileManager->GetSettings()->selectedUid;
    return static_cast<TFernhollowPlayerProfile*>(g_PlayerProfileManager->GetProfileByUid(uid));
}

// Builds the menus once "MainUI" exists; without it nothing is created. The background and the
// layer come before the screens, and the whole of "MainUI" is hidden at the end, so building it
// leaves nothing on view.
void TGameMenuManager::CreateMenuScreens()
{
    if (!pMainUI)
        return;
    pMainUI->updateList.Add(
        TrackedNew<TScreenItemCallback<TMainMenuScreen>>(&mainMenu, &TMainMenuScreen::OnMainUpdate));
    auto* background = static_cast<TUIButton*>(pMainUI->CreateChild("MainMenuBackground", "TUIButton"));
    background->SetIconByName("MenuBackground");
    pMainMenuBackground = background;
    auto* layer = static_cast<TUIButton*>(pMainUI->CreateChild("MainMenuLayer", "TUIButton"));
    layer->anchors.SetMargins(0.0f);
    pMainMenuLayer = layer;

    mainMenu.Create();
    newGame.Create();
    credits.Create();
    options.Create();
    leaderboard.Create();
    CreateLoadSaveScreens();
    CreateMultiPlayerScreens();
    pMainUI->Hide(TUIItem::AtOnce);
}

// The background keeps its texture's aspect and covers "MainUI", centred
// across the side that overflows.
void TGameMenuManager::FitMenuBackground()
{
    auto* background = static_cast<TUIButton*>(pMainMenuBackground);
    if (!background || !pMainUI || !g_DeviceManager)
        return;
    const TUIIcon* icon = background->pIcon;
    const TTexture* texture = icon ? icon->pNormal : nullptr;
    const int deviceHeight = g_DeviceManager->GetHeight();
    // Both heights are divisors below. Returning here leaves the background at its previous size
    // and place.
    if (!texture || texture->height == 0 || deviceHeight == 0)
        return;
    const float deviceAspect = static_cast<float>(g_DeviceManager->GetWidth()) / static_cast<float>(deviceHeight);
    const float w = pMainUI->size.x;
    const float h = pMainUI->size.y;
    const float aspect = static_cast<float>(texture->width) / static_cast<float>(texture->height);
    // Assumes "MainUI" has the device's aspect. At 1600 by 900, a 2000 by 1000 texture (aspect 2)
    // is wider, so it takes the full height, becomes 1800 wide and starts at x -100.
    if (aspect > deviceAspect)
    {
        background->SetSize(TVector(h * aspect, h, 0.0f, 1.0f));
        background->SetPosition(TVector((w - h * aspect) / 2.0f, 0.0f, 0.0f, 1.0f));
    }
    else
    {
        // The texture is relatively taller: at 1600 by 900, a 1024 by 768 one becomes 1600 by 1200
        // and starts at y -150, losing 150 at the top and at the bottom.
        background->SetSize(TVector(w, w / aspect, 0.0f, 1.0f));
        background->SetPosition(TVector(0.0f, (h - w / aspect) / 2.0f, 0.0f, 1.0f));
    }
}

// Tells whether the background covers the root completely and opaquely. A missing texture, or a
// hidden, fading or translucent item on the way up, gives false.
bool TGameMenuManager::MenuHidesScene() const
{
    const auto* background = static_cast<const TUIButton*>(pMainMenuBackground);
    if (!background || !background->pIcon || !background->pIcon->pNormal)
        return false;
    // Its place on the root, and every item up to the root shown and opaque.
    float left = 0.0f, top = 0.0f;
    const TUIItem* root = background;
    for (TUIItem* item = pMainMenuBackground; item; item = item->pParent)
    {
        if (!item->IsVisible() || item->IsFading() || item->opacity < 1.0f)
            return false;
        // Positions are relative to the parent, so their sum up the chain is the background's
        // place on the root. A left of -100 with a width of 1800 covers a root 1600 wide, as it
        // reaches from -100 to 1700.
        left += item->position.x;
        top += item->position.y;
        root = item;
    }
    return left <= 0.0f && top <= 0.0f && left + background->size.x >= root->size.x &&
           top + background->size.y >= root->size.y;
}

// Accepts either a menu or a marker button, as selection changes pass the one and marker clicks
// the other. The null test matters: an unused slot has a null marker, which a null argument would
// match.
TGameMenuManager::TMenuMarker* TGameMenuManager::_FindMarker(const TUIItem* menuOrMarker)
{
    for (TMenuMarker& entry : aMarker)
    {
        if (menuOrMarker && ((entry.menu && entry.menu->SharesKeysWith(menuOrMarker)) || entry.marker == menuOrMarker))
            return &entry;
    }
    return nullptr;
}

// Moves the menu's axe to the newly current plank, or fades it out when there is none. The plank
// is remembered in the entry, so that OnMarkerClick can pass clicks on to it.
int TGameMenuManager::OnMenuSelectionChanged(TUIItem* menu, TUIItem* item)
{
    TMenuMarker* entry = _FindMarker(menu);
    if (!entry || !entry->marker)
        return 0;
    TUIButton* marker = entry->marker;
    if (!item)
    {
        marker->Hide(TUIItem::Faded);
        entry->item = nullptr;
        return 0;
    }
    // Taken away at once so that it does not linger at the old plank while it is moved.
    marker->Hide(TUIItem::AtOnce);
    marker->Show(TUIItem::Faded);
    const TVector origin = marker->pParent ? marker->pParent->absolutePosition : TVector(0.0f, 0.0f, 0.0f, 1.0f);
    // Struck into the plank's left end, level with its middle: half of the
    // axe stands in the room left of the plank, which the columns of the
    // levels menu leave between two planks. Placed by a fixed distance from
    // the plank's centre it reached into the plank of the column to the left
    // and stood half a plank high.
    const float x = item->absolutePosition.x - marker->size.x / 2.0f;
    const float y = item->absolutePosition.y + (item->size.y - marker->size.y) / 2.0f;
    // SetPosition takes a place relative to the parent, hence the subtraction. A plank at (300,
    // 200), 60 high, and an 80 by 100 axe give (260, 180); with the parent at (50, 20) that
    // becomes (210, 160).
    marker->SetPosition(TVector(x - origin.x, y - origin.y, 0.0f, 1.0f));
    entry->item = item;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayButtonAxe();
    return 0;
}

// Clicking the axe acts as a click on the plank it marks, by firing that plank's own click list.
// With more than one item on the modal stack the click is not passed on, and without a current
// plank there is nothing to fire.
int TGameMenuManager::OnMarkerClick(TUIItem* marker)
{
    if (modalStack.Count() > 1)
        return 1;
    const TMenuMarker* entry = _FindMarker(marker);
    if (!entry || !entry->item)
        return 0;
    return entry->item->clickList.Fire(entry->item);
}

int TGameMenuManager::OnMenuItemClick(TUIItem* item)
{
    (void)item;
    if (g_SoundPlayerManager)
        g_SoundPlayerManager->PlayButtonClick();
    return 0;
}

// Creates a menu's axe, hidden until OnMenuSelectionChanged places it. The parent must exist and
// slot must be a valid index of aMarker, as neither is checked; an entry already in that slot is
// overwritten.
void TGameMenuManager::CreateMenuMarker(TUIItem* parent, const char* name, TUIMenu* menu, int slot)
{
    auto* marker = static_cast<TUIButton*>(parent->CreateChild(name, "TUIButton"));
    marker->SetIconByName("ButtonAxe");
    marker->fadeInTime = 0.0f;
    marker->fadeOutTime = 0.2f;
    marker->flags |= TUIItem::FlagHideOnDeviceReset;
    marker->Hide(TUIItem::AtOnce);
    // The confirm keys are bound to the axe rather than to the planks, so they reach whichever
    // plank is current through OnMarkerClick.
    marker->AddHotkey("Enter");
    marker->AddHotkey("NumPadEnter");
    marker->clickList.Add(TrackedNew<TItemCallback>(this, &TGameMenuManager::OnMarkerClick));
    aMarker[slot] = TMenuMarker{menu, marker, nullptr};
}
