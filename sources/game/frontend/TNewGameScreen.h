#pragma once
// TNewGameScreen: the "NewGame" window: the four tutorials, the twelve
// levels and the three bonus levels, in three menus that share one set of
// keys and the axe. Choosing a plank records the level code with the
// manager and, over a running game, asks first; the start itself (free
// play, the fader, the level chain) is the manager's.

#include "game/frontend/TMenuScreen.h"

class TUIItem;
class TUIMenu;

class TNewGameScreen : public TMenuScreen
{
public:
    using TMenuScreen::TMenuScreen;

    void Create();

    int OnTutorialChosen(TUIItem* item);
    int OnLevelChosen(TUIItem* item);
    int OnBonusChosen(TUIItem* item);

    // The levels and bonus levels the selected profile has reached (a
    // missing one has reached none) may be chosen, or all of them.
    void EnableLevelButtons(bool allOpen);
    void ShowLevelMenus(bool show);
    // The keys start in the levels, go on past them into the bonus levels
    // and round to the tutorials above; Up from the levels reaches the
    // tutorials.
    void ResetKeys();

private:
    // Over a running game "NewGameConfirm" asks first; else the game type.
    int _Choose(TUIItem* item, int levelCode);
};
