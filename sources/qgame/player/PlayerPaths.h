#pragma once
// Every path of a player file is made here. The save folder is the value of
// save_directory, widened, with its environment references expanded and '\'
// turned into '/'; its case is kept. A profile's folder is the save folder
// joined with the profile's name folded to lower case, so that one profile
// never splits between folders that differ in case only.
//
// Names reach paths only after IsFolderName has accepted them: a name that
// could leave the save folder ("..", "a/b") or name it ("") has no folder.

#include "core/system/templates/SArray.h"

#include <cstdint>
#include <string>

// The name of a profile or a leaderboard entry: at most 31 UTF-16 units.
using TPlayerName = SArray<char16_t, 32, 0>;

namespace PlayerPaths {

// Capacity of the expanded save folder, terminator included.
constexpr int SaveFolderSize = 2048;

// One simple case folding of UTF-16 units, the same in every locale.
char16_t FoldCase(char16_t unit);
std::u16string FoldCase(const std::u16string& text);
// True when the texts are equal ignoring case.
bool EqualIgnoringCase(const char16_t* a, const char16_t* b);

// True when the name can be a folder below the save folder: 1 to 31 units,
// not "." or "..", no unit below 0x20 and none of / \ : * ? " < > |.
bool IsFolderName(const char16_t* name);

std::u16string SaveFolder();
// "<save folder>/<folded name>".
std::u16string ProfileFolder(const char16_t* name);
// "<save folder>/<folded name>/<folded name>.profile".
std::u16string ProfileFile(const char16_t* name);
// "<save folder>/<folded name>/<id>.save".
std::u16string SavedGameFile(const char16_t* name, int64_t id);
// "<save folder>/<folded name>/??????????????????.save".
std::u16string SavedGameSearch(const char16_t* name);
// "<save folder>/<file>", for the files kept beside the profiles.
std::u16string SaveFolderFile(const char16_t* file);

// The UTF-8 form, for the system's file functions and for log lines.
std::string Utf8(const std::u16string& text);
std::string Utf8(const char16_t* text);

} // namespace PlayerPaths
