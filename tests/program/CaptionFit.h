#pragma once
// Every caption of the menu screens against its control, in the language the
// program shows: the main menu's planks, the HUD while a level shows it, and
// every window and dialog of the modal layer, each laid out as when it is
// shown. A caption is too wide when
// its localized text (each word of it, where the control wraps its text) is
// wider than the room the control prints it in, and a slider's value label
// when it is wider than the track between the slider's arrows; a control is
// out of place when it lies outside the screen, when a control inside a
// window's frame reaches past the frame, or when one beside the frame
// reaches into the border the frame draws along its edges. Boxes are added
// up from the items' layout, as a render pass places them.

#include <string>
#include <vector>

// One line per misfit: "<screen>/<item>: <what>".
std::vector<std::string> FindCaptionMisfits();
