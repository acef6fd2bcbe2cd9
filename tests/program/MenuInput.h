// When the menus take the player's input as a script means it. The UI
// passes no input through a hidden or fading-in item, while a screen fading
// out still takes clicks and its menu keys (the main menu behind a dialog
// just opened, the window a second one replaces); a screen fades over a
// time, not over a number of passes, so the scripts act once every screen
// has come to rest, however fast the frames run.
#pragma once

class TGameMenuManager;
class TUIItem;

namespace MenuInput {

// Shown, with no fade under way.
bool Settled(TUIItem* item);
// The item and every item above it settled, and nothing on its root
// fading.
bool Ready(TUIItem* item);
// The item takes the keys alone: it is ready and the main menu behind the
// dialogs has faded out.
bool HoldsKeys(TGameMenuManager* menu, TUIItem* item);

// Whether a condition has held for more than a number of frames in a row.
// A frame read back was drawn before this frame's update, so a fade that
// ended on a long frame still shows on it: a script reads a screen back
// once it has been at rest for a few frames.
class TSteady
{
public:
    bool For(bool condition, int frame, int frames)
    {
        if (!condition)
            since = 0;
        else if (!since)
            since = frame;
        return since && frame > since + frames;
    }
    void Reset() { since = 0; }

private:
    int since = 0;
};

} // namespace MenuInput
