#pragma once
// TCreditsScreen: the "Credits" window of the main menu, a single picture.

#include "game/frontend/TMenuScreen.h"

class TCreditsScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();
};
