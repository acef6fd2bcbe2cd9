#pragma once
// The registry's content as kept in its file, and the file's text form:
//
//     quellary registry 1
//     key <root, 8 hex digits> :<key path>
//     value <type, decimal> :<name> :<data, 2 hex digits a byte>
//
// Names and paths escape '%', blanks, control bytes and 0x7F as %XX. A value
// line belongs to the key line above it. Lines that do not parse are skipped,
// and a file with another first line is read as empty.

#include <cstdint>
#include <string>
#include <vector>

struct TRegistryValueData
{
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

struct TRegistryKeyData
{
    uint32_t root = 0;
    // Components joined by '\', no leading or final '\'; empty for the
    // root's own values.
    std::string path;
    std::vector<TRegistryValueData> values;
};

class TRegistryStore
{
public:
    // Replaces the content with the text's; false when the header is wrong.
    bool Parse(const std::string& text);
    std::string Text() const;

    TRegistryKeyData* FindKey(uint32_t root, const std::string& path);
    // Makes the key and every missing key above it.
    TRegistryKeyData& MakeKey(uint32_t root, const std::string& path);
    // Removes the key and every key below it; false when it did not exist.
    bool RemoveKey(uint32_t root, const std::string& path);

    static TRegistryValueData* FindValue(TRegistryKeyData& key, const std::string& name);

    // "a\\b\\" and "\\a\\\\b" both give "a\\b".
    static std::string NormalPath(const std::string& path);
    static std::string JoinPath(const std::string& parent, const std::string& child);
    static bool SameName(const std::string& a, const std::string& b);

    const std::vector<TRegistryKeyData>& Keys() const { return keys; }

private:
    std::vector<TRegistryKeyData> keys;
};
