#pragma once
// The official languages' texts, built into the localization manager's
// cluster blocks from the folder lang/ of a content folder: one file
// NAME.txt per language ("English" first, the current one until the
// language command picks another; the others in name order), each line
// "id = text" in UTF-8 ('#' at a line's start comments it; "\n" in a text
// is a line break, "\\" a backslash). Every language has a text for every
// id English has, and no other.

#include "tools/content/ShaderContent.h"

#include <set>
#include <string>

// UTF-8 to UTF-16 units; false for bytes that are no UTF-8.
bool ContentUtf16(const std::string& text, std::u16string& units);

// Gives the languages to the localization manager of the running program;
// false with the first error. Every UTF-16 unit the texts use goes into
// characters when it is given (the fonts draw them).
bool BuildLanguages(const std::string& folder, TContentError& error, std::set<char16_t>* characters = nullptr);
