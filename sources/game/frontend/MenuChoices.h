#pragma once
// The choices the game menu manager's calls take where a bare number would
// not say what it means: how a fade treats the menu page and the fader, the
// frame of a menu window, and what makes a named dialog.

#include <cstdint>

// FadeAndCall's choices: whether the main menu's page goes at once as the
// fader starts (where the action leaves the menu for a level, so the page
// does not show through the fade), and whether the first update after the
// next rebuild hides the fader (not where the action starts a level: the
// level's start hides it once the level is ready).
enum class TPageOnFade : int32_t
{
    Keep = 0,
    HideAtOnce = 1,
};
enum class TFaderOnRebuild : int32_t
{
    Stay = 0,
    Hide = 1,
};

// The frame of a menu window: none, "ui.window" or "ui.window.big".
enum class TMenuWindowFrame : int32_t
{
    None = 0,
    Normal = 1,
    Big = 2,
};

// A named dialog: whether it is shown during play (its user value, kept in
// the window's indexInParent), what it asks (a message, or a password
// typed into an input box) and its frame ("ui.window" or the medium
// "ui.window.medium").
enum class TDialogUse : int32_t
{
    Menu = 0,
    Play = 1,
};
enum class TDialogInput : int32_t
{
    Message = 0,
    Password = 2,
};
enum class TDialogFrame : int32_t
{
    Normal = 0,
    Medium = 1,
};
