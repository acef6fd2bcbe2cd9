/*
 * Joins arguments into one command-line text and splits such a text back, so that a joined list
 * comes back unchanged. Quotes go just where splitting would otherwise cut or lose an argument.
 * Both directions keep the same backslash rule, so a change to one alone breaks the round trip.
 */
#include "updater/CommandLine.h"

namespace {

// Backslashes are counted and held back until the next character shows whether they stand before a
// quote. One backslash before a quote inside the argument becomes 1 * 2 + 1 = 3.
void AppendQuoted(std::string& out, const std::string& argument)
{
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos)
    {
        out += argument;
        return;
    }
    out += '"';
    size_t backslashes = 0;
    for (char c : argument)
    {
        if (c == '\\')
        {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote escaped.
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    // Backslashes before the closing quote are doubled.
    out.append(backslashes * 2, '\\');
    out += '"';
}

} // namespace

std::string __JoinCommandLine(const std::vector<std::string>& arguments)
{
    std::string out;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        if (i > 0)
            out += ' ';
        AppendQuoted(out, arguments[i]);
    }
    return out;
}

std::vector<std::string> __SplitCommandLine(const std::string& text)
{
    std::vector<std::string> arguments;
    size_t i = 0;
    const size_t n = text.size();
    for (;;)
    {
        while (i < n && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        if (i >= n)
            break;
        std::string argument;
        // An unclosed quote runs to the end of the text, and an empty pair of quotes still yields
        // an empty argument.
        bool quoted = false;
        while (i < n && (quoted || (text[i] != ' ' && text[i] != '\t')))
        {
            if (text[i] == '\\')
            {
                size_t backslashes = 0;
                while (i < n && text[i] == '\\')
                    ++backslashes, ++i;
                if (i < n && text[i] == '"')
                {
                    argument.append(backslashes / 2, '\\');
                    // Three backslashes and a quote give one backslash and a literal quote; after
                    // two, the quote stays unread and the next pass takes it as a delimiter.
                    if (backslashes % 2 == 1)
                    {
                        argument += '"';
                        ++i;
                    }
                }
                else
                    argument.append(backslashes, '\\');
                continue;
            }
            if (text[i] == '"')
            {
                quoted = !quoted;
                ++i;
                continue;
            }
            argument += text[i++];
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}
