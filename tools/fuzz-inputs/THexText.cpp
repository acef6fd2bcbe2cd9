/*
 * Decodes hex text into bytes one line at a time. Comment lines are passed over, blanks are
 * dropped and the remaining digits are joined in pairs. The first fault ends the work, with the
 * line counter still standing at the faulty line.
 */
#include "THexText.h"

namespace {

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

} // namespace

bool THexText::Decode(const std::string& text, std::vector<uint8_t>& bytes, int& line, std::string& error)
{
    bytes.clear();
    line = 0;
    size_t start = 0;
    while (start < text.size())
    {
        ++line;
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        size_t at = start;
        while (at < end && IsBlank(text[at]))
            ++at;
        // Only a line's first non-blank character opens a comment: "41 # x" fails at the '#'.
        const bool comment = at < end && text[at] == '#';
        // A byte's two digits stand on one line, so a line holds whole bytes.
        int high = -1;
        for (; !comment && at < end; ++at)
        {
            const char c = text[at];
            if (IsBlank(c))
                continue;
            const int value = DigitValue(c);
            if (value < 0)
            {
                error = std::string("not a hex digit: '") + c + "'";
                return false;
            }
            if (high < 0)
                high = value;
            else
            {
                // The high digit comes first: "4a" gives 4 << 4 | 10, which is 0x4a.
                bytes.push_back(static_cast<uint8_t>(high << 4 | value));
                high = -1;
            }
        }
        if (high >= 0)
        {
            error = "odd number of hex digits";
            return false;
        }
        // Without a closing newline this is text.size() + 1, which still ends the loop.
        start = end + 1;
    }
    return true;
}
