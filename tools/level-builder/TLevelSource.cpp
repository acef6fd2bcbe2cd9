/*
 * Turns a level's text into a flat list of checked statements. Read starts the recursion;
 * _ReadFile takes a file line by line and hands each to ParseLine, which splits it into tokens,
 * finds the rule for its kind and converts each value to the sort its key asks for. Included files
 * add to the same list at the point of their include, so the list follows reading order and holds
 * no include statements. The first fault ends everything, and statements read before it stay in
 * the list until the next Read.
 */
#include "tools/level-builder/TLevelSource.h"

#include "tools/level-builder/LevelSchema.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A token of a line: a bare run of characters that may hold a quoted part,
// whose quotes are kept.
bool SplitTokens(const std::string& line, std::vector<std::string>& tokens, std::string& bad)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
        {
            ++i;
            continue;
        }
        // The inner loop also stops at an unquoted '#', so in "a=1#note" the token a=1 is kept and
        // the rest of the line is dropped here.
        if (line[i] == '#')
            break;
        std::string token;
        bool quoted = false;
        while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')))
        {
            if (line[i] == '"')
                quoted = !quoted;
            token += line[i++];
        }
        // The line ended inside quotes. The token so far goes back for the message, while the
        // tokens before it stay in the list so the caller can name the statement.
        if (quoted)
        {
            bad = token;
            return false;
        }
        tokens.push_back(token);
    }
    return true;
}

// True for exactly one pair of quotes around the whole text: the second quote found must be the
// last character. A lone quote or "a""b" is refused, so a text cannot hold a quote.
bool IsQuoted(const std::string& text)
{
    return text.size() >= 2 && text.front() == '"' && text.back() == '"' &&
           text.find('"', 1) == text.size() - 1;
}

bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    // strtoll stops at the first character it cannot use, so "12a" leaves end on the 'a', and a
    // number out of range sets errno. It would also skip leading blanks and take a plus sign,
    // which the last test refuses.
    return *end == 0 && errno == 0 && text.find_first_of(" \t+") == std::string::npos;
}

bool ParseReal(const std::string& text, double& value)
{
    // strtod would take hexadecimal, "inf" and "nan" as well; refusing the letters x, n and i
    // keeps them out, while an exponent such as 1e5 passes.
    if (text.empty() || text.find_first_of("xXnNiI \t") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == 0 && errno == 0;
}

bool IsWord(const std::string& text)
{
    if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    // The cast matters: the character functions are undefined for the negative values that bytes
    // above 127 have where char is signed.
    for (char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// The written value as the sort the key asks for.
bool ParseValue(const std::string& written, TLevelValue::TSort sort, TLevelValue& value)
{
    value.sort = sort;
    value.text = written;
    switch (sort)
    {
    case TLevelValue::Integer:
        if (!ParseInteger(written, value.integer))
            return false;
        // Filling in the real as well lets a caller read an integer key through Real().
        value.real = static_cast<double>(value.integer);
        return true;
    case TLevelValue::Real:
        return ParseReal(written, value.real);
    case TLevelValue::Vector:
    {
        std::stringstream parts(written);
        std::string part;
        int count = 0;
        while (std::getline(parts, part, ','))
        {
            double component = 0.0;
            // The count is tested first, so a fourth component is refused before it could be
            // written past the array. An empty part, as in "1,,3", fails in ParseReal.
            if (count == 3 || !ParseReal(part, component))
                return false;
            value.vector[count++] = static_cast<float>(component);
        }
        // getline gives no empty part after a final comma, so "1,2,3," would count as three
        // without the second test.
        return count == 3 && written.back() != ',';
    }
    case TLevelValue::Text:
        if (!IsQuoted(written))
            return false;
        value.text = written.substr(1, written.size() - 2);
        return true;
    case TLevelValue::Word:
        return IsWord(written);
    }
    return false;
}

} // namespace

// The pointer leads into values and holds only while that list is unchanged. ParseLine refuses a
// repeated key, so there is at most one match.
const TLevelValue* TLevelStatement::Find(const std::string& key) const
{
    for (const auto& [name, value] : values)
        if (name == key)
            return &value;
    return nullptr;
}

// Reads the integer field, which stays 0 for a key of any other sort; the sort in the schema has
// to match the getter used.
int64_t TLevelStatement::Integer(const std::string& key, int64_t fallback) const
{
    const TLevelValue* value = Find(key);
    return value ? value->integer : fallback;
}

double TLevelStatement::Real(const std::string& key, double fallback) const
{
    const TLevelValue* value = Find(key);
    return value ? value->real : fallback;
}

void TLevelStatement::Vector(const std::string& key, const float fallback[3], float out[3]) const
{
    const TLevelValue* value = Find(key);
    for (int i = 0; i < 3; ++i)
        out[i] = value ? value->vector[i] : fallback[i];
}

std::string TLevelStatement::Text(const std::string& key, const std::string& fallback) const
{
    const TLevelValue* value = Find(key);
    return value ? value->text : fallback;
}

bool TLevelSource::ParseLine(const std::string& line, const std::string& file, int number,
                             TLevelStatement& statement, TContentError& error)
{
    statement = TLevelStatement{};
    statement.file = file;
    statement.line = number;
    std::vector<std::string> tokens;
    std::string bad;
    // The message names the statement's kind in place of a key, or the broken token itself when it
    // is the line's first.
    if (!SplitTokens(line, tokens, bad))
        return FailContent(error, file, number, "bad value '" + bad + "' for '" + (tokens.empty() ? bad : tokens[0]) + "'");
    // A blank or comment line succeeds with an empty kind, which _ReadFile skips.
    if (tokens.empty())
        return true;
    statement.kind = tokens[0];
    // An include has a bare quoted name instead of key=value pairs, so it is handled before the
    // schema lookup and stored under "file", where _ReadFile looks for it.
    if (statement.kind == "include")
    {
        TLevelValue name;
        if (tokens.size() != 2 || !ParseValue(tokens[1], TLevelValue::Text, name))
            return FailContent(error, file, number,
                               "bad value '" + (tokens.size() > 1 ? tokens[1] : std::string()) + "' for 'include'");
        statement.values.push_back({"file", name});
        return true;
    }
    const TLevelStatementRule* rule = FindLevelStatementRule(statement.kind);
    if (!rule)
        return FailContent(error, file, number, "unknown statement '" + statement.kind + "'");
    for (size_t i = 1; i < tokens.size(); ++i)
    {
        // Splits at the first '=', so a quoted value may hold more of them. Without one, the whole
        // token is the key and is refused below.
        const size_t equals = tokens[i].find('=');
        const std::string key = tokens[i].substr(0, equals);
        const TLevelKeyRule* keyRule = rule->FindKey(key);
        if (!keyRule)
            return FailContent(error, file, number, "unknown key '" + key + "' for '" + statement.kind + "'");
        const std::string written = equals == std::string::npos ? std::string() : tokens[i].substr(equals + 1);
        TLevelValue value;
        if (equals == std::string::npos || statement.Find(key) || !ParseValue(written, keyRule->sort, value))
            return FailContent(error, file, number, "bad value '" + written + "' for '" + key + "'");
        statement.values.push_back({key, value});
    }
    // Checked only after all the pairs are read, since keys may come in any order.
    for (const TLevelKeyRule& keyRule : rule->keys)
        if (keyRule.required && !statement.Find(keyRule.key))
            return FailContent(error, file, number,
                               "missing key '" + std::string(keyRule.key) + "' for '" + statement.kind + "'");
    return true;
}

bool TLevelSource::Read(const std::string& path, TContentError& error)
{
    statements.clear();
    return _ReadFile(path, path, 0, 0, error);
}

bool TLevelSource::_ReadFile(const std::string& path, const std::string& includer, int includerLine, int depth,
                             TContentError& error)
{
    std::ifstream stream(path, std::ios::binary);
    // Opening a directory can succeed on some systems, so it is refused by name. The fault is
    // reported at the include that named the file.
    if (!stream || fs::is_directory(path))
        return FailContent(error, includer, includerLine, "cannot open '" + path + "'");
    std::string line;
    for (int number = 1; std::getline(stream, line); ++number)
    {
        TLevelStatement statement;
        if (!ParseLine(line, path, number, statement, error))
            return false;
        if (statement.kind.empty())
            continue;
        if (statement.kind != "include")
        {
            statements.push_back(std::move(statement));
            continue;
        }
        // The source is depth 0, so a file at depth 8 is still read but may not include another.
        // This also ends a file that includes itself.
        if (depth == MaxIncludeDepth)
            return FailContent(error, path, number, "includes nested deeper than 8");
        const std::string included = (fs::path(path).parent_path() / statement.Text("file", "")).string();
        if (!_ReadFile(included, path, number, depth + 1, error))
            return false;
    }
    return true;
}
