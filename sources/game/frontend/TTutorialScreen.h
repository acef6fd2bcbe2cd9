#pragma once
// TTutorialScreen: the HUD's "Tutorial Info" window, one page of a machine's
// tutorial: its title, its text and two pictures. The page asked for last is
// kept across rebuilds of the item tree, so a rebuild shows it again in the
// current language.

#include "core/system/TName.h"
#include "game/frontend/TMenuScreen.h"

#include <cstdint>

class TUIItem;

class TTutorialScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    // The window under the HUD, hidden.
    void Create(TUIItem* hud);
    // The page asked for stays.
    void ResetItems() override { pTutorialInfo = nullptr; }

    // Fills and shows the window with the machine's page, or hides it for
    // page 0; the request is kept. 1, and nothing kept, without the window.
    int ShowPage(int machine, int page);

    TUIItem* pTutorialInfo = nullptr;
    // The page asked for last and its machine index.
    int32_t machine = 0;
    int32_t page = 0;
};

// The name the tutorial pages of a machine index are formed with ("Cutter",
// "Puller", ...); "UNDEFINED" outside 0..8.
TName GetTutorialMachineName(int machine);
