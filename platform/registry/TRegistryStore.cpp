/*
 * Holds the registry as a flat list of keys, each with its full path, and turns it into line-based
 * text and back. Text writes a key line followed by its value lines, escaped so that a line splits
 * on blanks into a fixed number of tokens; Parse reverses this through MakeKey and FindValue.
 * FindKey, MakeKey and RemoveKey expect paths already in the form NormalPath gives. The pointers
 * and references handed out lead into the vectors and last only until those grow or shrink.
 */
#include "platform/registry/TRegistryStore.h"

#include <cstdio>
#include <sstream>

namespace {

constexpr const char* Header = "quellary registry 1";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The leading ':' keeps an empty name a token of its own, and escaping blanks keeps a name in one
// token: "My Key" becomes ":My%20Key".
std::string Escape(const std::string& text)
{
    std::string escaped = ":";
    // Read as unsigned, bytes from 0x80 up stay above the 0x20 test and pass through unchanged.
    for (unsigned char c : text)
    {
        if (c <= 0x20 || c == '%' || c == 0x7F)
        {
            char code[4];
            snprintf(code, sizeof(code), "%%%02X", c);
            escaped += code;
        }
        else
        {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

bool Unescape(const std::string& token, std::string* text)
{
    if (token.empty() || token[0] != ':')
        return false;
    text->clear();
    for (size_t i = 1; i < token.size(); ++i)
    {
        if (token[i] != '%')
        {
            *text += token[i];
            continue;
        }
        // Both digits must lie inside the token, so a cut-off "%2" at the end is refused.
        if (i + 2 >= token.size() || HexDigit(token[i + 1]) < 0 || HexDigit(token[i + 2]) < 0)
            return false;
        *text += static_cast<char>(HexDigit(token[i + 1]) << 4 | HexDigit(token[i + 2]));
        i += 2;
    }
    return true;
}

std::string HexBytes(const std::vector<uint8_t>& data)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = ":";
    for (uint8_t byte : data)
    {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

bool ParseHexBytes(const std::string& token, std::vector<uint8_t>* data)
{
    // The ':' plus two digits a byte gives an odd length: the byte 0x1F is ":1f", and no bytes are
    // ":".
    if (token.empty() || token[0] != ':' || token.size() % 2 != 1)
        return false;
    data->clear();
    for (size_t i = 1; i < token.size(); i += 2)
    {
        const int high = HexDigit(token[i]);
        const int low = HexDigit(token[i + 1]);
        if (high < 0 || low < 0)
            return false;
        data->push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return true;
}

bool ParseNumber(const std::string& token, int base, uint64_t limit, uint64_t* value)
{
    if (token.empty() || token.size() > 20)
        return false;
    uint64_t result = 0;
    for (char c : token)
    {
        const int digit = HexDigit(c);
        if (digit < 0 || digit >= base)
            return false;
        // In base 16, "1f" gives 1, then 1 * 16 + 15 = 31. Testing the limit after each digit
        // keeps result small enough that, with the 32-bit limits used here, the next step cannot
        // overflow.
        result = result * base + digit;
        if (result > limit)
            return false;
    }
    *value = result;
    return true;
}

std::vector<std::string> Tokens(const std::string& line)
{
    std::vector<std::string> tokens;
    std::istringstream stream(line);
    std::string token;
    while (stream >> token)
        tokens.push_back(token);
    return tokens;
}

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsUnder(const std::string& path, const std::string& ancestor)
{
    // The separator test keeps "AB" from counting as below "A", while "a\B" does. A path is not
    // under itself.
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           TRegistryStore::SameName(path.substr(0, ancestor.size()), ancestor);
}

} // namespace

bool TRegistryStore::SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (Folded(a[i]) != Folded(b[i]))
            return false;
    }
    return true;
}

std::string TRegistryStore::NormalPath(const std::string& path)
{
    std::string normal;
    size_t start = 0;
    // The last component ends at path.size(), so start becomes size + 1 and the loop stops; an
    // empty path gives one empty component, which is skipped.
    while (start <= path.size())
    {
        size_t end = path.find('\\', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
        {
            if (!normal.empty())
                normal += '\\';
            normal.append(path, start, end - start);
        }
        start = end + 1;
    }
    return normal;
}

std::string TRegistryStore::JoinPath(const std::string& parent, const std::string& child)
{
    // With an empty parent the added separator leads and is dropped, so "" and "A" give "A".
    return NormalPath(parent + "\\" + child);
}

bool TRegistryStore::Parse(const std::string& text)
{
    keys.clear();
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != Header)
        return false;
    // Points into keys. It stays valid between key lines because value lines change only its
    // values, and each well-formed or unreadable three-token key line sets it anew.
    TRegistryKeyData* current = nullptr;
    while (std::getline(lines, line))
    {
        const std::vector<std::string> tokens = Tokens(line);
        uint64_t number = 0;
        if (tokens.size() == 3 && tokens[0] == "key")
        {
            std::string path;
            // Reset first, so value lines below an unreadable key line are skipped instead of
            // joining the key before it.
            current = nullptr;
            if (ParseNumber(tokens[1], 16, UINT32_MAX, &number) && number >= 0x80000000 && number <= 0x80000006 &&
                Unescape(tokens[2], &path))
                current = &MakeKey(static_cast<uint32_t>(number), NormalPath(path));
        }
        else if (tokens.size() == 4 && tokens[0] == "value" && current)
        {
            TRegistryValueData value;
            if (!ParseNumber(tokens[1], 10, UINT32_MAX, &number) || !Unescape(tokens[2], &value.name) ||
                !ParseHexBytes(tokens[3], &value.data))
                continue;
            value.type = static_cast<uint32_t>(number);
            // For a repeated name the later line wins.
            if (TRegistryValueData* existing = FindValue(*current, value.name))
                *existing = std::move(value);
            else
                current->values.push_back(std::move(value));
        }
    }
    return true;
}

std::string TRegistryStore::Text() const
{
    std::string text = std::string(Header) + "\n";
    for (const TRegistryKeyData& key : keys)
    {
        char root[16];
        snprintf(root, sizeof(root), "%08x", key.root);
        text += "key " + std::string(root) + " " + Escape(key.path) + "\n";
        for (const TRegistryValueData& value : key.values)
            text += "value " + std::to_string(value.type) + " " + Escape(value.name) + " " + HexBytes(value.data) +
                    "\n";
    }
    return text;
}

TRegistryKeyData* TRegistryStore::FindKey(uint32_t root, const std::string& path)
{
    for (TRegistryKeyData& key : keys)
    {
        if (key.root == root && SameName(key.path, path))
            return &key;
    }
    return nullptr;
}

// For "A\B\C" this adds "A" and "A\B" when missing, then the key itself. Adding can move the list,
// so pointers from an earlier FindKey must not be used afterwards.
TRegistryKeyData& TRegistryStore::MakeKey(uint32_t root, const std::string& path)
{
    // Every key above it first, so that each one exists on its own.
    for (size_t separator = path.find('\\'); separator != std::string::npos; separator = path.find('\\', separator + 1))
    {
        const std::string ancestor = path.substr(0, separator);
        if (!FindKey(root, ancestor))
            keys.push_back(TRegistryKeyData{root, ancestor, {}});
    }
    if (TRegistryKeyData* key = FindKey(root, path))
        return *key;
    keys.push_back(TRegistryKeyData{root, path, {}});
    return keys.back();
}

bool TRegistryStore::RemoveKey(uint32_t root, const std::string& path)
{
    if (!FindKey(root, path))
        return false;
    std::erase_if(keys, [&](const TRegistryKeyData& key) {
        return key.root == root && (SameName(key.path, path) || IsUnder(key.path, path));
    });
    return true;
}

// The pointer leads into key.values, so callers can change the value in place until a value is
// added or erased.
TRegistryValueData* TRegistryStore::FindValue(TRegistryKeyData& key, const std::string& name)
{
    for (TRegistryValueData& value : key.values)
    {
        if (SameName(value.name, name))
            return &value;
    }
    return nullptr;
}
