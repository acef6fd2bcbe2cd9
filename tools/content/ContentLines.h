#pragma once
// Line-reading helpers that the readable content sources share.

#include "tools/content/ShaderContent.h"

#include <string>
#include <vector>

// A line of words, numbered from 1, whose first word is a keyword and whose
// second the name of what it makes.
struct TContentNamedLine
{
    int number;
    std::vector<std::string> words;
};

// A whole word as a float; false for anything else or out of range.
bool ContentNumber(const std::string& text, float& value);

// A whole word as a number from low to high; false for anything else.
bool ContentWhole(const std::string& text, long low, long high, long& value);

// The line's words; a word in double quotes may hold spaces; '#' outside
// quotes starts a comment. False when a quote is not closed.
bool QuotedContentWords(const std::string& line, std::vector<std::string>& words);

// The lines of the file that hold words, each "KEYWORD NAME ...", every name
// once; false with the first error.
bool ReadNamedContentLines(const std::string& path, const char* keyword, std::vector<TContentNamedLine>& lines,
                           TContentError& error);
