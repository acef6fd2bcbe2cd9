#pragma once
// Draws a dialog model: the controls in table order over the dialog's face,
// in the look of the classic desktop dialogs.

#include "platform/dialog/DialogCanvas.h"
#include "platform/dialog/DialogModel.h"

#include <map>
#include <string>
#include <vector>

// What the window knows beyond the model: focus, carets, scrolling and an
// open drop-down list.
struct TDialogViewState
{
    int focusIndex = -1;
    // Caret positions of edits, by control index.
    std::map<int, int> carets;
    // First line shown of multi-line edits and lists, by control index.
    std::map<int, int> scrollTops;
    // The combo box whose list is open; -1 for none.
    int openCombo = -1;
};

namespace DialogLook {
constexpr uint32_t Face = 0xF0F0F0;
constexpr uint32_t Window = 0xFFFFFF;
constexpr uint32_t Text = 0x000000;
constexpr uint32_t GrayText = 0x6D6D6D;
constexpr uint32_t Border = 0x7A7A7A;
constexpr uint32_t ButtonFace = 0xE1E1E1;
constexpr uint32_t ButtonBorder = 0xADADAD;
constexpr uint32_t Highlight = 0x0078D7;
constexpr uint32_t HighlightText = 0xFFFFFF;
constexpr uint32_t ProgressFill = 0x06B025;
constexpr uint32_t ProgressTrack = 0xE6E6E6;
constexpr uint32_t ScrollTrack = 0xF0F0F0;
constexpr uint32_t ScrollThumb = 0xCDCDCD;
constexpr int ScrollBarWidth = 17;
// Height of a combo box's closed field.
constexpr int ComboFieldHeight = 21;
} // namespace DialogLook

// The text an edit shows: bullets for a password.
std::u32string EditDisplayText(const TDialogControl& control);
// Lines of text broken at line breaks and, past width pixels, at blanks.
std::vector<std::u32string> WrapDialogText(const std::string& text, int width);
// The pixel rows a list line takes.
int DialogListLineHeight();
// The inner width of a progress bar filled at its position.
int ProgressFillWidth(const TDialogControl& control);
// The rectangle of a combo box's open list.
TDialogRect ComboListRect(const TDialogControl& control);

void __PaintDialog(TDialogCanvas& canvas, TDialogModel& model, const TDialogViewState& view);
