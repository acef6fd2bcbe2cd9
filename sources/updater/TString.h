#pragma once
// TString: the update program's growable 8-bit text, a character array whose
// count includes the terminator. A new text is empty and owns nothing.

#include "core/system/templates/DArray.h"

class TString
{
public:
    TString() = default;
    explicit TString(const char* text) { Assign(text); }
    TString(const TString& other) { *this = other; }
    TString& operator=(const TString& other);
    TString(TString&&) noexcept = default;
    TString& operator=(TString&&) noexcept = default;

    // Null assigns the empty text.
    void Assign(const char* text);
    // A text of n characters: count n + 1, terminator at n; the first
    // characters are kept.
    void SetLength(int n);
    // Appends a text; null appends nothing.
    void Append(const char* text);
    // No characters and no buffer.
    void Clear() { characters.Clear(); }

    const char* Text() const { return characters.Text(); }
    char* Data() { return characters.Data(); }
    // Characters before the terminator.
    int Length() const { return characters.Count() > 0 ? characters.Count() - 1 : 0; }
    // Characters including the terminator; 0 for a text never set.
    int Count() const { return characters.Count(); }

private:
    DArray<char, 0> characters;
};
