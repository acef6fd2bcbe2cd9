/*
 * Reads one text file per language, checks that all of them carry the same ids, and packs them
 * into the localization manager's numbered blocks. Everything is read and compared before the
 * first block is set, so an error in a file leaves the manager untouched. All languages share one
 * UTF-16 text block, and each language's table holds pairs of an id and an offset into it. The
 * language order fixed by the sort decides both the order of the names and the number of each
 * table's block.
 */
#include "tools/content/LanguageContent.h"

#include "core/system/TName.h"
#include "engine/system/localization/TLanguagePack.h"
#include "engine/system/localization/TLocalizationManager.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* FirstLanguage = "English";

// Reads left to right and takes an escape's two characters together, so an escaped backslash
// followed by n gives a backslash and an n, not a line break. A backslash before any other
// character, or at the end, stays as it is.
std::string Unescape(const std::string& text)
{
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\'))
            plain += text[++i] == 'n' ? '\n' : '\\';
        else
            plain += text[i];
    }
    return plain;
}

// One language while it is being built; the map refuses a second text for an id and lets the
// languages be compared id by id.
struct TLanguageSource
{
    std::string name;
    std::string path;
    std::map<std::string, std::u16string> texts;
};

bool ReadLanguage(TLanguageSource& language, TContentError& error)
{
    std::string text;
    if (!ReadContentFile(language.path, text, error))
        return false;
    size_t start = 0;
    for (int number = 1; start < text.size(); ++number)
    {
        // The last line may lack its line break: end is then the text's size, start moves one past
        // it, and the loop stops.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        // Only the first " = " splits the line, so "a = b = c" gives the id "a" and the text "b =
        // c". With nothing after the separator the text is empty, which is accepted.
        const size_t equals = line.find(" = ");
        const std::string id = equals == std::string::npos ? "" : line.substr(0, equals);
        if (id.empty() || id.find_first_of(" \t") != std::string::npos)
            return FailContent(error, language.path, number, "a line is 'id = text'");
        std::u16string units;
        if (!ContentUtf16(Unescape(line.substr(equals + 3)), units))
            return FailContent(error, language.path, number, "the text is no UTF-8");
        if (!language.texts.emplace(id, units).second)
            return FailContent(error, language.path, number, "text '" + id + "' is given twice");
    }
    return true;
}

} // namespace

bool BuildLanguages(const std::string& folder, TContentError& error, std::set<char16_t>* characters)
{
    std::vector<TLanguageSource> languages;
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, failure))
        if (entry.is_regular_file() && entry.path().extension() == ".txt")
            languages.push_back({entry.path().stem().string(), entry.path().string(), {}});
    // When the folder can't be opened the iterator equals the end and the loop above runs no turn,
    // so the failure shows only here.
    if (failure)
        return FailContent(error, folder, 0, "unable to list the folder");
    // English sorts before every other name and the rest go by name, which makes the order
    // independent of how the file system lists the folder.
    std::sort(languages.begin(), languages.end(), [](const TLanguageSource& a, const TLanguageSource& b) {
        return (a.name == FirstLanguage) != (b.name == FirstLanguage) ? a.name == FirstLanguage : a.name < b.name;
    });
    if (languages.empty() || languages[0].name != FirstLanguage)
        return FailContent(error, folder + "/" + FirstLanguage + ".txt", 0, "the first language is missing");
    if (languages.size() > TLocalizationManager::MaxLanguages)
        return FailContent(error, folder, 0, "at most 8 languages");
    for (TLanguageSource& language : languages)
    {
        // The name must be shorter than NameSize, which leaves room for a closing zero.
        if (language.name.size() >= TLanguagePack::NameSize)
            return FailContent(error, language.path, 0, "a language's name has at most 31 characters");
        if (!ReadLanguage(language, error))
            return false;
    }
    // Compared in both directions, so after this loop every language has exactly the ids of
    // languages[0].
    for (const TLanguageSource& language : languages)
    {
        for (const auto& [id, text] : languages[0].texts)
            if (!language.texts.count(id))
                return FailContent(error, language.path, 0, "text '" + id + "' is missing");
        for (const auto& [id, text] : language.texts)
            if (!languages[0].texts.count(id))
                return FailContent(error, language.path, 0, "text '" + id + "' has no English text");
    }
    if (!g_LocalizationManager)
        return FailContent(error, folder, 0, "the program has no localization manager");
    for (const TLanguageSource& language : languages)
        for (const auto& [id, text] : language.texts)
            if (characters)
                characters->insert(text.begin(), text.end());

    // The names, one shared block of zero-ended texts, and each language's
    // entries sorted by id.
    std::vector<TName> names;
    // Offsets count UTF-16 units, not bytes: if the first text is "Yes", it starts at 0 and the
    // next one at 4, after the zero. They run on across languages.
    std::u16string shared;
    std::vector<std::vector<TTextEntry>> tables(languages.size());
    for (size_t i = 0; i < languages.size(); ++i)
    {
        names.push_back(TName(languages[i].name.c_str(), 1));
        for (const auto& [id, text] : languages[i].texts)
        {
            tables[i].push_back({TName(id.c_str(), 1), static_cast<uint32_t>(shared.size())});
            shared += text;
            shared += u'\0';
        }
        // The map's order is that of the id strings; the table needs the order of TName's own
        // comparison, which may differ.
        std::sort(tables[i].begin(), tables[i].end(),
                  [](const TTextEntry& a, const TTextEntry& b) { return a.id < b.id; });
    }
    // Block 0 takes the names, block 1 the texts and block 2 + i the table of language i. Sizes
    // are in bytes, hence the doubling for the texts. A nonzero result is a refusal, and the
    // results are joined so that one check covers them all.
    int refused = g_LocalizationManager->SetBlock(0, names.data(), static_cast<int32_t>(names.size() * sizeof(TName)));
    refused |= g_LocalizationManager->SetBlock(1, shared.data(), static_cast<int32_t>(shared.size() * 2));
    for (size_t i = 0; i < tables.size(); ++i)
        refused |= g_LocalizationManager->SetBlock(static_cast<int>(2 + i), tables[i].data(),
                                                   static_cast<int32_t>(tables[i].size() * sizeof(TTextEntry)));
    if (refused)
        return FailContent(error, folder, 0, "the localization manager refused the texts");
    return true;
}

// On failure units may hold what was decoded before the bad bytes.
bool ContentUtf16(const std::string& text, std::u16string& units)
{
    units.clear();
    for (size_t i = 0; i < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence's length; 0 marks a byte that can't start
        // one, such as a continuation byte.
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        // The mask keeps the lead byte's payload. For the bytes C3 A9 the length is 2, the mask
        // 0x1F and the start value 3; the loop then makes 3 << 6 | 0x29 = 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
        {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next >> 6) != 2)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        // Surrogate values are no characters of their own in UTF-8, and nothing above 0x10FFFF
        // fits a surrogate pair.
        if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        if (code >= 0x10000)
        {
            // Code 0x1F600 less 0x10000 is 0xF600: its upper ten bits, 0x3D, give D83D and its
            // lower ten, 0x200, give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
        else
            units.push_back(static_cast<char16_t>(code));
        i += length;
    }
    return true;
}
