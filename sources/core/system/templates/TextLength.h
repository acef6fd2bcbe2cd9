#pragma once
// Length of a zero-terminated 8-bit or 16-bit text.

#include <string>

template <class CharT>
inline int TextLength(const CharT* text)
{
    return static_cast<int>(std::char_traits<CharT>::length(text));
}
