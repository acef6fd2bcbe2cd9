#pragma once
// Text helpers the widgets share: choosing an item's font and reading a
// localized text.

#include "core/system/TName.h"

#include <string>

class TUIItem;

// Makes the font current in the program's texture-font manager. False, and
// nothing set, without that manager, for the null font name or for a font
// the loaded cluster does not declare (setting an unknown font would be
// fatal, and the null name is no font at all).
bool __SetUIFont(TName fontName, float size, float spacing);

// The localized text of the key, expanded; null for the null key or without
// a localization manager.
const char16_t* __GetUIText(TName key);

// The id's entry in the language pack as written, or the localization's
// own fallback for an id the pack lacks; null without a localization
// manager.
const char16_t* __GetPackText(TName id);

// A narrow text of the program (Windows-1252, the system code page) widened
// as the localization widens its narrow texts; empty for null.
std::u16string WidenUIText(const char* text);

// The item's wide text becomes a copy of the text (empty for null): shown
// as written, never looked up.
void SetWideText(TUIItem* item, const char16_t* text);
