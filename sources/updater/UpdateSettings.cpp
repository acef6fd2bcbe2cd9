/*
 * Keeps the auto-update switch and the security token in a registry key of the current user, and
 * writes them into request packets. Each operation opens the key through its own TSettingsKey.
 * __WriteIdentity picks one of three forms: the disabled token, the stored token, or a packed
 * system report when the token is SecurityTokenRefused.
 */
#include "updater/UpdateSettings.h"

#include "core/stream/CompressedFile.h"
#include "core/system/TRegistryKey.h"
#include "core/system/TSystemLog.h"
#include "updater/SystemInfo.h"
#include "updater/TCom.h"

#include <cstring>
#include <memory>

namespace {

// The key, opened (and made when missing) for one operation.
class TSettingsKey
{
public:
    TSettingsKey() { key.Open(TRegistryKey::Root(RegistryCurrentUser), UpdateSettingsKey, 1); }

    TRegistryKey key;
};

// Lowest byte first, whatever the machine's order: 8 goes out as 08 00 00 00.
void WriteWord(TCom* packet, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    packet->stream.Write(bytes, 4);
}

void WriteToken(TCom* packet, int64_t token)
{
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(token) >> (8 * i));
    packet->stream.Write(bytes, 8);
}

// A value that is missing or not a 4-byte DWORD counts as not disabled, so updates are on by
// default.
bool IsDisabled(TRegistryKey& key)
{
    if (key.ReadValue("Disabled") != 0 || key.Kind() != RegistryKindDword || key.Size() != 4)
        return false;
    const uint8_t* value = key.Value();
    // Tests all four bytes, so 256 disables as well as 1.
    return (value[0] | value[1] | value[2] | value[3]) != 0;
}

} // namespace

int __IsAutoUpdateEnabled()
{
    TSettingsKey settings;
    return IsDisabled(settings.key) ? 0 : 1;
}

void __SetAutoUpdateEnabled(int flag)
{
    TSettingsKey settings;
    // The registry holds the opposite of the flag: enabling stores 0.
    const uint32_t disabled = flag ? 0 : 1;
    settings.key.WriteValue("Disabled", RegistryTypeDword, &disabled, sizeof(disabled));
}

int64_t __ReadSecurityToken()
{
    TSettingsKey settings;
    return settings.key.GetSecurityToken();
}

void __StoreSecurityToken(int64_t token)
{
    TSettingsKey settings;
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(token) >> (8 * i));
    settings.key.WriteValue("SecurityToken", RegistryTypeQword, bytes, sizeof(bytes));
}

// Storing the refused mark makes __WriteSecurityToken answer 1 and __WriteIdentity send the system
// report.
void __ResetSecurityToken()
{
    __StoreSecurityToken(SecurityTokenRefused);
}

// Answers 1 with nothing written to the packet when there is no 8-byte QWORD or it holds the
// refused mark.
int __WriteSecurityToken(TCom* packet)
{
    TSettingsKey settings;
    TRegistryKey& key = settings.key;
    if (key.ReadValue("SecurityToken") != 0 || key.Kind() != RegistryKindQword || key.Size() != 8)
        return 1;
    const int64_t token = key.GetSecurityToken();
    if (token == SecurityTokenRefused)
        return 1;
    WriteToken(packet, token);
    return 0;
}

void __WriteIdentity(TCom* packet)
{
    TSettingsKey settings;
    // Tested first, so a disabled client sends the disabled mark even if a token is stored.
    if (IsDisabled(settings.key))
    {
        WriteWord(packet, 8);
        WriteToken(packet, SecurityTokenDisabled);
        return;
    }
    const int64_t token = settings.key.GetSecurityToken();
    if (token != SecurityTokenRefused)
    {
        // The length prefix counts only what follows: 8 token bytes, 12 in all.
        WriteWord(packet, 8);
        WriteToken(packet, token);
        return;
    }
    auto report = std::make_unique<char[]>(SystemInfoSize);
    _SystemInfoXML(report.get());
    auto packed = std::make_unique<uint8_t[]>(SystemInfoSize);
    // Goes in as the room in the buffer and comes back as the packed length.
    int size = SystemInfoSize;
    if (__Compress(report.get(), static_cast<int>(strlen(report.get())), packed.get(), &size) != 1)
    {
        LOG_ERROR("__WriteIdentity(): error: ", "the system report does not pack into %d bytes", SystemInfoSize);
        // The packet then carries a length of 0 and no report, so its layout still holds.
        size = 0;
    }
    WriteWord(packet, static_cast<uint32_t>(size));
    packet->stream.Write(packed.get(), size);
}
