#pragma once
// The captioned rows the settings windows stack: the options' controls,
// video and audio windows and the create-server screen. Every row's caption
// is the localized text of its row name; its control is named after the row
// ("<row>Slider", "<row>CheckBox", "<row>Edit").
#include "game/frontend/TCallback.h"

class TUIButton;
class TUIEdit;
class TUIItem;
class TUISlider;
class TUIStacker;

namespace OptionRows {

// The window's stack of rows, vertically centred in its frame "Window";
// null when the window has no frame.
TUIStacker* CreateRowStacker(TUIItem* window, const char* stackerName);
// A row with a slider up to maximum; on a value bar a block marks the value.
// The slider owns the change callback; null binds nothing.
TUISlider* CreateSliderRow(TUIStacker* stacker, const char* rowName, float maximum, bool valueBar,
                           TCallback<TUIItem*>* changed);
// A row with a check box; the box owns the click callback; null binds
// nothing.
TUIButton* CreateCheckBoxRow(TUIStacker* stacker, const char* rowName, TCallback<TUIItem*>* clicked);
// A row with a text box of at most maxLength characters.
TUIEdit* CreateEditRow(TUIStacker* stacker, const char* rowName, int maxLength);

} // namespace OptionRows
