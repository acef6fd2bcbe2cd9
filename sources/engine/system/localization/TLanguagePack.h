#pragma once
// TLanguagePack: the texts of one language as a file, "data/<name>.language".
// Layout (every integer 32-bit little-endian): the characters "qlng", the
// version 1000, the language's name (zero-terminated in 32 bytes), the entry
// count n, the text block's byte size t; then n entries {text id (TName),
// byte offset of the text in the block}, sorted by id as signed numbers; then
// the block of zero-terminated UTF-16 texts.
//
// Reading checks everything against the bytes actually there: counts and
// sizes against the file, every entry's order and offset, and that every text
// ends inside the block. In memory a text is named by its offset in 16-bit
// units, as in the localization manager's tables.

#include "core/system/TName.h"
#include "core/system/templates/DArray.h"

#include <cstdint>

class TStream;

// One text of a language: its id and the offset of its first unit in a text
// block, counted in 16-bit units.
struct TTextEntry
{
    TName id;
    uint32_t text;
};

static_assert(sizeof(TTextEntry) == 8, "a text entry is two 32-bit words");

// Results of TLanguagePack::Read, as LoadLanguagePack returns them.
constexpr int LanguagePackRead = 0;
// Not a pack (no "qlng", cut short) or contents that do not hold together.
constexpr int LanguagePackRefused = 1;
constexpr int LanguagePackBadVersion = 2;

class TLanguagePack
{
public:
    static constexpr int HeaderSize = 48;
    static constexpr int NameSize = 32;
    static constexpr uint32_t Version = 1000;

    TLanguagePack() = default;
    TLanguagePack(const TLanguagePack&) = delete;
    TLanguagePack& operator=(const TLanguagePack&) = delete;

    // Reads a pack from the stream's position to its end; the source names
    // the file in log lines. Nothing is kept from a pack that is refused.
    int Read(TStream* stream, const char* source);

    // Building a pack to write: the name, then texts in any order.
    void SetName(const char* text);
    void AddText(TName id, const char16_t* text);
    // Writes the pack with its entries sorted by id. 0; 1 when the name does
    // not fit 31 characters, an id occurs twice, or the stream did not take
    // every byte.
    int Write(TStream* stream) const;

    const char* Name() const { return name; }
    DArray<TTextEntry, 0>& Entries() { return entries; }
    DArray<char16_t, 0>& Text() { return text; }
    // The text of an entry (entries of a pack that was read are known to be
    // inside the block and terminated).
    const char16_t* GetText(const TTextEntry& entry) const { return text.Data() + entry.text; }

private:
    int _ReadBody(TStream* stream, const char* source, int64_t available, int32_t count, int32_t textSize);
    void _Forget();

    char name[NameSize + 1] = {};
    DArray<TTextEntry, 0> entries;
    DArray<char16_t, 0> text;
};
