#pragma once
// TMenuScreen: the base of a screen of the game menu. A screen builds its
// window during every UI build, keeps the references to its own items and
// handles their callbacks; what the screens share (the layers, the modal
// stack, the menus and their markers, the fader, the chosen level) stays
// with the game menu manager the screen belongs to.
//
// Rules:
// - Item references are non-owning, as the manager's are: they die with the
//   item tree, and ResetItems forgets them on every cluster unload.

class TGameMenuManager;

class TMenuScreen
{
public:
    explicit TMenuScreen(TGameMenuManager& manager) : manager(manager) {}
    virtual ~TMenuScreen() = default;
    TMenuScreen(const TMenuScreen&) = delete;
    TMenuScreen& operator=(const TMenuScreen&) = delete;

    // Forgets every item reference of the screen.
    virtual void ResetItems() {}

protected:
    TGameMenuManager& manager;
};
