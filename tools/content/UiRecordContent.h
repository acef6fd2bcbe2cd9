#pragma once
// The front end's toolkit records, built into the UI manager of the running
// program from two sources of a content folder. Names with spaces are
// written in double quotes; '#' starts a comment.
//
//     icons.txt   icon NAME TEXTURE [frames N] [slice MODE] [inset L T R B]
//                      [states F0 F1 F2 F3 F4 F5]
//                 a TUIIcon drawing the texture of that name; FRAMES frames
//                 stacked down the texture, F0-F5 the frame of each draw
//                 state (-1: none; without them one frame shows in every
//                 state, four in the record's order: normal, mouse over,
//                 pressed, disabled); MODE 0 single, 1 across, 2 down, 3 nine
//     styles.txt  style NAME [icon ICON] [font FONT SIZE] [align N]
//                       [padding L T R B] [size W H] [colors C0 C1 C2 C3 C4 C5]
//                 a TUIStyle; colours 0xAARRGGBB per draw state
//
// The textures and fonts must be made before (the engine's and the front
// end's pictures, fonts.txt); every icon a style names is one of icons.txt.

#include "game/frontend/TUIIcon.h"
#include "game/frontend/TUIStyle.h"
#include "tools/content/ContentLines.h"
#include "tools/content/ShaderContent.h"

#include <memory>
#include <string>
#include <vector>

struct TUiRecords
{
    // Storage the UI manager's arrays refer to.
    std::unique_ptr<TUIIcon[]> icons;
    std::unique_ptr<TUIStyle[]> styles;
};

// Reads both files of the folder and gives the records to the UI manager;
// false with the first error.
bool BuildUiRecords(const std::string& folder, TUiRecords& records, TContentError& error);
