#pragma once
// The text form of one fuzz input: lines of hex digits, two to a byte
// (lowercase as written, either case read), blanks between them allowed;
// lines whose first non-blank character is '#' are comments, and empty
// lines are skipped. scripts/fuzz-input-to-text.sh writes the form.
#include <cstdint>
#include <string>
#include <vector>

class THexText
{
public:
    // Decodes text into bytes. On a fault returns false with the 1-based
    // line and a message in line and error; bytes is then incomplete.
    static bool Decode(const std::string& text, std::vector<uint8_t>& bytes, int& line, std::string& error);
};
