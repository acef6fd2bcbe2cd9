#pragma once
// The options as a user meets them, a part of the menu script (TMenuScript.h):
// from the main menu the Down key brings the axe to "Options" and Enter
// opens it; Down and Enter open "OptionsAudio"; a click on the total
// volume's left arrow lowers the volume and one on its right arrow raises it
// again; one on the music volume's left arrow lowers the music; Esc closes
// both windows, which keeps the volumes for the next start. The audio
// window's frame is read back on the way.

#include "MenuInput.h"

#include <cstdint>
#include <string>
#include <vector>

class TMenuScript;
class TUIItem;

class TOptionsScript
{
public:
    enum TStep
    {
        StepToOptions,
        StepOptionsShown,
        StepToAudio,
        StepAudioShown,
        StepVolumeLowered,
        StepVolumeClicked,
        StepMusicLowered,
        StepClosing,
        StepDone,
    };

    // One step a frame; true once the script has run to its end (or given
    // up on a step).
    bool Update(int frame, const TMenuScript& menu);

    int step = StepToOptions;
    bool optionsOpened = false;
    bool audioOpened = false;
    // The volume the window showed, the volume after a click on the left
    // arrow and after one on the right arrow.
    float volumeShown = -1.0f;
    float volumeBefore = -1.0f;
    float volumeAfter = -1.0f;
    // The music volume after a click on its left arrow.
    float musicLowered = -1.0f;
    // The music's volume before its arrow was clicked.
    float musicShown = -1.0f;
    // The audio window's frame and its four sliders' rectangles in it
    // (left, top, right, bottom).
    std::vector<uint32_t> audioPixels;
    int width = 0;
    int height = 0;
    std::vector<std::vector<int>> sliderRects;
    bool closedByEscape = false;
    // Frames a step may wait before the script gives up.
    static constexpr int StepFrames = 600;

private:
    void _Next(int frame)
    {
        ++step;
        stepFrame = frame;
        steady.Reset();
    }
    // Taps Down until the menu's axe points at the item, then Enter.
    bool _Choose(int frame, int marker, TUIItem* item);

    int stepFrame = 0;
    int lastTap = 0;
    MenuInput::TSteady steady;
};
