/*
 * Filters a source line by line through a stack of open blocks, and lists the condition words it
 * asks about; both functions find directive lines through the same helper, so they agree on what
 * counts as one.
 */
#include "tools/effect-compiler/TEffectSourceLines.h"

#include <algorithm>
#include <sstream>

namespace {

// The words after "//!" when the line is a directive line; empty otherwise.
std::vector<std::string> DirectiveWords(const std::string& line, bool& directive)
{
    std::vector<std::string> words;
    const size_t at = line.find_first_not_of(" \t");
    // Only blanks and tabs may stand before the mark, and none is needed after it: "//!if A" gives
    // the words if and A.
    directive = at != std::string::npos && line.compare(at, 3, "//!") == 0;
    if (!directive)
        return words;
    std::istringstream stream(line.substr(at + 3));
    std::string word;
    while (stream >> word)
        words.push_back(word);
    return words;
}

} // namespace

std::string SelectEffectLines(const std::string& source, const std::function<bool(const std::string&)>& holds)
{
    std::istringstream lines(source);
    std::string line;
    std::string selected;
    // Per open block: whether its current lines are kept.
    std::vector<bool> keep;
    while (std::getline(lines, line))
    {
        bool directive = false;
        const std::vector<std::string> words = DirectiveWords(line, directive);
        if (directive)
        {
            // The condition is asked even inside a block that is being dropped, so that its own
            // endif has an entry to remove.
            if (words.size() == 2 && words[0] == "if")
                keep.push_back(holds(words[1]));
            else if (words.size() == 1 && words[0] == "else" && !keep.empty())
                keep.back() = !keep.back();
            else if (words.size() == 1 && words[0] == "endif" && !keep.empty())
                keep.pop_back();
            selected += '\n';
            continue;
        }
        // A line stays only if every open block keeps it, so an inner block that holds cannot
        // bring back lines its outer block drops.
        const bool kept = std::find(keep.begin(), keep.end(), false) == keep.end();
        selected += kept ? line + '\n' : std::string("\n");
    }
    return selected;
}

std::vector<std::string> EffectConditionWords(const std::string& source)
{
    std::istringstream lines(source);
    std::string line;
    std::vector<std::string> found;
    while (std::getline(lines, line))
    {
        bool directive = false;
        const std::vector<std::string> words = DirectiveWords(line, directive);
        // Other lines give no words, so the size test alone rules them out.
        if (words.size() == 2 && words[0] == "if" && std::find(found.begin(), found.end(), words[1]) == found.end())
            found.push_back(words[1]);
    }
    return found;
}
