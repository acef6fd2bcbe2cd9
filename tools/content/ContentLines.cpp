/*
 * Turns text into checked numbers, words and named lines for the content builders.
 * ReadNamedContentLines splits a file into lines, passes each to QuotedContentWords and keeps
 * those that hold words, with their line numbers for later error reports.
 */
#include "tools/content/ContentLines.h"

#include <cerrno>
#include <cstdlib>

bool ContentNumber(const std::string& text, float& value)
{
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // fail a good number. The end test refuses trailing text such as '1.5x'. The output is written
    // even when the result is false.
    errno = 0;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return !text.empty() && *end == 0 && errno == 0;
}

bool ContentWhole(const std::string& text, long low, long high, long& value)
{
    errno = 0;
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    // On overflow strtol returns the nearest long, which could still lie within the limits, so
    // errno is tested as well.
    return !text.empty() && *end == 0 && errno == 0 && value >= low && value <= high;
}

bool QuotedContentWords(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    size_t at = 0;
    while (true)
    {
        at = line.find_first_not_of(" \t\r", at);
        // A '#' is looked for only where a word begins, so 'a#b' stays one word.
        if (at == std::string::npos || line[at] == '#')
            return true;
        if (line[at] == '"')
        {
            const size_t end = line.find('"', at + 1);
            if (end == std::string::npos)
                return false;
            words.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
        }
        else
        {
            const size_t end = line.find_first_of(" \t\r", at);
            words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            // For a word that reaches the line's end this is npos; the next search then finds
            // nothing and the loop returns true.
            at = end;
        }
    }
}

bool ReadNamedContentLines(const std::string& path, const char* keyword, std::vector<TContentNamedLine>& lines,
                           TContentError& error)
{
    std::string text;
    if (!ReadContentFile(path, text, error))
        return false;
    size_t start = 0;
    // With a final newline the loop makes one more pass over an empty line, which is skipped;
    // start then passes the size and ends it.
    for (int number = 1; start <= text.size(); ++number)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        TContentNamedLine line{number, {}};
        if (!QuotedContentWords(text.substr(start, end - start), line.words))
            return FailContent(error, path, number, "a quoted name has no closing quote");
        if (!line.words.empty())
        {
            if (line.words[0] != keyword || line.words.size() < 2)
                return FailContent(error, path, number, std::string("a line starts '") + keyword + " NAME'");
            for (const TContentNamedLine& earlier : lines)
                if (earlier.words[1] == line.words[1])
                    return FailContent(error, path, number,
                                       std::string(keyword) + " '" + line.words[1] + "' is made twice");
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return true;
}
