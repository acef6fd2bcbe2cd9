/*
 * Builds the paths of player files from the save_directory variable and a profile's name, and
 * holds the case folding and name check they rest on. SaveFolder reads the variable again on each
 * call, and the path builders join onto its result. They do not check names themselves, so callers
 * must pass a name through IsFolderName first.
 */
#include "qgame/player/PlayerPaths.h"

#include "core/system/WideText.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/variables/TVariable.h"

#include <cinttypes>
#include <vector>

namespace PlayerPaths {

// Maps one unit to one unit, so folding never changes a text's length. Units outside the listed
// ranges, surrogates among them, come back unchanged.
char16_t FoldCase(char16_t unit)
{
    if (unit < 0x80)
        return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + 32) : unit;
    // Latin-1: À-Þ without ×.
    if (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)
        return static_cast<char16_t>(unit + 32);
    // Latin Extended-A: pairs of upper and lower case.
    if ((unit >= 0x100 && unit <= 0x12F) || (unit >= 0x132 && unit <= 0x137) || (unit >= 0x14A && unit <= 0x177))
        return static_cast<char16_t>(unit | 1);
    // Here the capitals are the odd units: 0x139 becomes 0x13A, and 0x13A stays. The ranges above
    // have even capitals, so there setting the lowest bit is enough.
    if ((unit >= 0x139 && unit <= 0x148) || (unit >= 0x179 && unit <= 0x17E))
        return (unit & 1) ? static_cast<char16_t>(unit + 1) : unit;
    // The capital of 0xFF lies outside Latin-1, so no fixed offset reaches it.
    if (unit == 0x178)
        return 0xFF;
    // Greek capitals Α-Ω (0x3A2 is unassigned).
    if (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2)
        return static_cast<char16_t>(unit + 32);
    // Cyrillic: Ѐ-Џ and А-Я.
    if (unit >= 0x400 && unit <= 0x40F)
        return static_cast<char16_t>(unit + 80);
    if (unit >= 0x410 && unit <= 0x42F)
        return static_cast<char16_t>(unit + 32);
    // Full-width Latin capitals.
    if (unit >= 0xFF21 && unit <= 0xFF3A)
        return static_cast<char16_t>(unit + 32);
    return unit;
}

std::u16string FoldCase(const std::u16string& text)
{
    std::u16string folded = text;
    for (char16_t& unit : folded)
        unit = FoldCase(unit);
    return folded;
}

// Neither text may be null. A shorter text differs at its terminator, as only 0 folds to 0: "ab"
// against "abc" ends at 0 against 'c'. One test for the end therefore serves both.
bool EqualIgnoringCase(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        if (FoldCase(*a) != FoldCase(*b))
            return false;
        if (*a == 0)
            return true;
    }
}

bool IsFolderName(const char16_t* name)
{
    int length = 0;
    for (const char16_t* unit = name; *unit; ++unit, ++length)
    {
        if (*unit < 0x20)
            return false;
        for (const char* forbidden = "/\\:*?\"<>|"; *forbidden; ++forbidden)
            if (*unit == static_cast<char16_t>(*forbidden))
                return false;
    }
    // 31 units and a terminator fill a TPlayerName. A surrogate pair counts as two.
    if (length < 1 || length > 31)
        return false;
    // Only these two whole names are refused; "..." and ".a" pass.
    const std::u16string text(name);
    return text != u"." && text != u"..";
}

std::u16string SaveFolder()
{
    const char* value = "save";
    if (g_CommandManager)
    {
        const int index = g_CommandManager->FindVariable(TCommand::DottedName("save_directory", 0));
        if (index >= 0)
            value = g_CommandManager->GetVariable(index)->GetValue().ToString();
    }
    std::vector<char16_t> wide(SaveFolderSize);
    if (__Utf8ToUtf16(wide.data(), SaveFolderSize, value) < 0)
        wide[0] = 0;
    std::vector<char16_t> expanded(SaveFolderSize);
    if (g_CommandManager)
        g_CommandManager->ExpandEnvironment(wide.data(), expanded.data(), SaveFolderSize);
    else
        expanded = wide;
    std::u16string folder(expanded.data());
    // Done after the expansion, so that a '\' brought in by an environment value is turned as
    // well.
    for (char16_t& unit : folder)
        if (unit == u'\\')
            unit = u'/';
    return folder;
}

std::u16string ProfileFolder(const char16_t* name)
{
    return SaveFolder() + u"/" + FoldCase(name);
}

// Folder and file share the folded name: with the save folder "save", "Ann" gives
// "save/ann/ann.profile".
std::u16string ProfileFile(const char16_t* name)
{
    const std::u16string folded = FoldCase(name);
    return SaveFolder() + u"/" + folded + u"/" + folded + u".profile";
}

std::u16string SavedGameFile(const char16_t* name, int64_t id)
{
    char digits[32];
    snprintf(digits, sizeof(digits), "%" PRId64, id);
    std::u16string file = ProfileFolder(name) + u"/";
    for (const char* digit = digits; *digit; ++digit)
        file += static_cast<char16_t>(*digit);
    return file + u".save";
}

// Must stay in step with the folder and ending that SavedGameFile writes, or saved games would not
// be found.
std::u16string SavedGameSearch(const char16_t* name)
{
    return ProfileFolder(name) + u"/??????????????????.save";
}

std::u16string SaveFolderFile(const char16_t* file)
{
    return SaveFolder() + u"/" + file;
}

std::string Utf8(const char16_t* text)
{
    std::u16string wide(text);
    // A UTF-16 unit takes at most 3 bytes in UTF-8, and a surrogate pair 4 for its two units; the
    // 1 is for the terminator.
    std::vector<char> buffer(wide.size() * 3 + 1);
    if (__Utf16ToUtf8(buffer.data(), static_cast<int>(buffer.size()), text) < 0)
        return std::string();
    return std::string(buffer.data());
}

std::string Utf8(const std::u16string& text)
{
    return Utf8(text.c_str());
}

} // namespace PlayerPaths
