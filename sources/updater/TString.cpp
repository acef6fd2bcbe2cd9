/*
 * Implements text on a character array that counts its terminator: "abc" has length 3 and count 4.
 */
#include "updater/TString.h"

#include <cstring>

TString& TString::operator=(const TString& other)
{
    if (this == &other)
        return *this;
    // Copying a text never set gives another with count 0 and no buffer.
    if (other.Count() == 0)
        Clear();
    else
        Assign(other.Text());
    return *this;
}

void TString::Assign(const char* text)
{
    characters.Assign(text);
}

void TString::SetLength(int n)
{
    characters.SetLength(n);
}

void TString::Append(const char* text)
{
    if (!text || !*text)
        return;
    const int length = Length();
    const int added = static_cast<int>(strlen(text));
    // A text from this buffer is copied out before the buffer moves.
    const char* start = characters.Data();
    if (start && text >= start && text < start + characters.Count())
    {
        TString copy(text);
        Append(copy.Text());
        return;
    }
    // SetLength also places the new terminator, and may move the buffer, so Data is asked again:
    // "ab" plus "cd" copies to positions 2 and 3, with the terminator at 4.
    characters.SetLength(length + added);
    memcpy(characters.Data() + length, text, added);
}
