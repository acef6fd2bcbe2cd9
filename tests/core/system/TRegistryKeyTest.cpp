/*
 * Tests registry keys that open below a parent, carry the full path from their root, and read and
 * write typed values. One key object is a record that can be reopened; it has its own value
 * buffer, which the short form of ReadValue() fills. The longer form reads into a buffer of the
 * caller. The codes for a missing value differ between the two forms, and several tests pin that
 * down.
 */
#include "core/system/TRegistryKey.h"

#include "PlatformFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using TRegistryKeyTest = PlatformTest;

TEST_F(TRegistryKeyTest, KeysOpenBelowTheirParentAndInheritItsRoot)
{
    TRegistryKey& user = TRegistryKey::Root(RegistryCurrentUser);
    EXPECT_EQ(user.Handle(), static_cast<TRegistryHandle>(0x80000001));
    TRegistryKey key;
    // The last argument decides what happens to a missing key: 0 makes the call fail with a handle
    // of 0, and 1 creates the key.
    EXPECT_EQ(key.Open(user, "Software\\Brenmarsh\\AutoUpdate", 0), 0u);
    ASSERT_NE(key.Open(user, "Software\\Brenmarsh\\AutoUpdate", 1), 0u);
    EXPECT_STREQ(key.Path(), "Software\\Brenmarsh\\AutoUpdate");
    EXPECT_EQ(key.RootHandle(), static_cast<TRegistryHandle>(RegistryCurrentUser));

    TRegistryKey child;
    ASSERT_NE(child.Open(key, "Staging", 1), 0u);
    EXPECT_STREQ(child.Path(), "Software\\Brenmarsh\\AutoUpdate\\Staging");
    EXPECT_EQ(child.RootHandle(), static_cast<TRegistryHandle>(RegistryCurrentUser));

    // Reopening a record below itself.
    ASSERT_NE(child.Open(child, "Deeper", 1), 0u);
    EXPECT_STREQ(child.Path(), "Software\\Brenmarsh\\AutoUpdate\\Staging\\Deeper");
    EXPECT_EQ(child.Open(child, "missing", 0), 0u);
    // A failed open does not leave the earlier key in place: the handle is reset to 0.
    EXPECT_EQ(child.Handle(), 0u);
}

TEST_F(TRegistryKeyTest, AKeyPathBeyondItsCapacityIsRefused)
{
    TRegistryKey key;
    // A name of PathSize characters leaves no room for the terminating zero, so even creating the
    // key is refused.
    const std::string name(TRegistryKey::PathSize, 'k');
    EXPECT_EQ(key.Open(TRegistryKey::Root(RegistryLocalMachine), name.c_str(), 1), 0u);
}

// Pairs the type a value is stored with and the kind that reading it reports.
struct TKindCase
{
    uint32_t type;
    int kind;
};

TEST_F(TRegistryKeyTest, ValuesAreReadWithTheirKindCodes)
{
    TRegistryKey key;
    ASSERT_NE(key.Open(TRegistryKey::Root(RegistryCurrentUser), "Kinds", 1), 0u);
    // This form returns 2 for a value that does not exist, while the form with a caller's buffer
    // returns 1.
    EXPECT_EQ(key.ReadValue("v0"), 2);
    // Several types share a kind: 4 and 5 both give 2, and 2, 8 and 12 all give 6. A kind
    // therefore cannot be turned back into its type.
    const TKindCase cases[] = {
        {0, 0}, {1, 4}, {2, 6}, {3, 1}, {4, 2}, {5, 2}, {6, 7}, {7, 5}, {8, 6}, {11, 3}, {12, 6},
    };
    for (const TKindCase& test : cases)
    {
        const std::string name = "v" + std::to_string(test.type);
        // The data differs for each type, so bytes left in the buffer by the previous round would
        // not match.
        const uint32_t data = 0x11223344 + test.type;
        ASSERT_EQ(key.WriteValue(name.c_str(), test.type, &data, 4), 0);
        ASSERT_EQ(key.ReadValue(name.c_str()), 0) << name;
        EXPECT_EQ(key.Kind(), test.kind) << name;
        EXPECT_EQ(key.Size(), 4);
        uint32_t read;
        memcpy(&read, key.Value(), 4);
        EXPECT_EQ(read, data);
        EXPECT_EQ(TRegistryKey::KindOfType(test.type), test.kind);
    }
}

TEST_F(TRegistryKeyTest, AShortTextFollowingALongOneIsTerminated)
{
    TRegistryKey key;
    ASSERT_NE(key.Open(TRegistryKey::Root(RegistryCurrentUser), "Texts", 1), 0u);
    const std::string longText(900, 'x');
    key.WriteValue("long", RegistryTypeString, longText.data(), static_cast<int32_t>(longText.size()));
    key.WriteValue("short", RegistryTypeString, "ab", 2); // stored without its zero
    // Reading the long value first fills the buffer with 'x'. If the next read added no zero, "ab"
    // would run on into those characters.
    ASSERT_EQ(key.ReadValue("long"), 0);
    ASSERT_EQ(key.ReadValue("short"), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(key.Value()), "ab");

    // A value may fill the whole ValueBufferSize and must still end in a zero, so the buffer needs
    // room for one byte beyond that size.
    const std::string full(TRegistryKey::ValueBufferSize, 'f');
    key.WriteValue("full", RegistryTypeString, full.data(), static_cast<int32_t>(full.size()));
    ASSERT_EQ(key.ReadValue("full"), 0);
    EXPECT_EQ(strlen(reinterpret_cast<const char*>(key.Value())), full.size());

    const std::string tooLarge(TRegistryKey::ValueBufferSize + 1, 'f');
    key.WriteValue("large", RegistryTypeBinary, tooLarge.data(), static_cast<int32_t>(tooLarge.size()));
    // One byte more than the buffer size is refused with 2, although the value was written.
    EXPECT_EQ(key.ReadValue("large"), 2);
}

TEST_F(TRegistryKeyTest, CallerBuffersMustHoldTheValue)
{
    TRegistryKey key;
    char buffer[8];
    int32_t size = sizeof(buffer);
    // The key has not been opened yet, so reading and writing both fail with 1.
    EXPECT_EQ(key.ReadValue("any", buffer, &size), 1);
    EXPECT_EQ(key.WriteValue("any", RegistryTypeBinary, buffer, 1), 1);
    ASSERT_NE(key.Open(TRegistryKey::Root(RegistryCurrentUser), "Buffers", 1), 0u);
    key.WriteValue("five", RegistryTypeBinary, "12345", 5);
    EXPECT_EQ(key.ReadValue("missing", buffer, &size), 1);
    // The size goes in as the buffer's capacity and comes back as the value's length. It is
    // therefore set again before each read that depends on it: 4 is too small for the 5 bytes, and
    // 8 is enough.
    size = 4;
    EXPECT_EQ(key.ReadValue("five", buffer, &size), 2);
    size = sizeof(buffer);
    EXPECT_EQ(key.ReadValue("five", buffer, &size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(key.Size(), 5);
    EXPECT_EQ(key.Kind(), RegistryKindBinary);
    EXPECT_EQ(memcmp(buffer, "12345", 5), 0);
}

TEST_F(TRegistryKeyTest, TheSecurityTokenIsA64BitValueOnly)
{
    TRegistryKey key;
    ASSERT_NE(key.Open(TRegistryKey::Root(RegistryCurrentUser), "Software\\Brenmarsh\\AutoUpdate", 1), 0u);
    EXPECT_EQ(key.GetSecurityToken(), 0);
    const int64_t token = 0x123456789ABCDEF0;
    key.WriteValue("SecurityToken", RegistryTypeQword, &token, 8);
    EXPECT_EQ(key.GetSecurityToken(), token);
    const uint32_t small = 42;
    // Writing under the same name replaces the value and its type. The token is now a 32-bit
    // value, so the result is 0, the same as for a missing one, and not 42.
    key.WriteValue("SecurityToken", RegistryTypeDword, &small, 4);
    EXPECT_EQ(key.GetSecurityToken(), 0);
}

} // namespace
