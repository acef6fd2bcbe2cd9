/*
 * Runs the registry calls from end to end against a store file in a temporary folder that the
 * fixture sets up through XDG_CONFIG_HOME. Most tests create or open a key under one of the root
 * handles, write values through the handle they get, and check result codes and read-back data.
 * The later ones write the store file by hand or change the environment, to show how foreign
 * content and a missing folder are met. Texts go in and out through SetText and GetText.
 */
#include "platform/registry/Registry.h"

#include "RegistryFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// The stored size counts the closing null byte: "twelve bytes" has 12 characters and is kept as 13
// bytes, the size ASmallBufferLearnsTheSizeItNeeds expects.
int SetText(TRegistryHandle key, const char* name, const std::string& text)
{
    return RegistrySetValue(key, name, RegistryTypeString, text.c_str(), static_cast<uint32_t>(text.size() + 1));
}

std::string GetText(TRegistryHandle key, const char* name)
{
    char buffer[256] = {};
    uint32_t size = sizeof(buffer);
    uint32_t type = 0;
    if (RegistryQueryValue(key, name, &type, buffer, &size) != RegistryDone || type != RegistryTypeString)
        return "<none>";
    return buffer;
}

TEST_F(RegistryTest, CreatedKeysAndTheirValuesAreKeptInTheUsersFile)
{
    TRegistryHandle key = 0;
    ASSERT_EQ(RegistryCreateKey(RegistryCurrentUser, "Software\\Brenmarsh\\AutoUpdate", &key), RegistryDone);
    const uint32_t disabled = 1;
    const uint64_t token = 0x0102030405060708;
    EXPECT_EQ(RegistrySetValue(key, "Disabled", RegistryTypeDword, &disabled, 4), RegistryDone);
    EXPECT_EQ(RegistrySetValue(key, "SecurityToken", RegistryTypeQword, &token, 8), RegistryDone);
    EXPECT_EQ(RegistryCloseKey(key), RegistryDone);
    EXPECT_TRUE(std::filesystem::exists(StoreFile()));

    TRegistryHandle reopened = 0;
    // The path differs in case from the created one in each component, and so does the value name
    // queried below: lookups ignore case.
    ASSERT_EQ(RegistryOpenKey(RegistryCurrentUser, "software\\BRENMARSH\\autoupdate", &reopened), RegistryDone);
    uint64_t read = 0;
    uint32_t type = 0;
    // Goes in as the room in the buffer and comes back as the bytes the value holds, here 8 for a
    // qword.
    uint32_t size = sizeof(read);
    ASSERT_EQ(RegistryQueryValue(reopened, "securitytoken", &type, &read, &size), RegistryDone);
    EXPECT_EQ(type, static_cast<uint32_t>(RegistryTypeQword));
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(read, token);

    // Every key above was made too, and each root is a tree of its own.
    TRegistryHandle middle = 0;
    EXPECT_EQ(RegistryOpenKey(RegistryCurrentUser, "Software\\Brenmarsh", &middle), RegistryDone);
    EXPECT_EQ(RegistryOpenKey(RegistryLocalMachine, "Software", &middle), RegistryNotFound);
    RegistryCloseKey(reopened);
}

TEST_F(RegistryTest, KeysOpenBelowOpenKeysAndTheEmptySubKeyOpensTheParent)
{
    TRegistryHandle parent = 0;
    TRegistryHandle child = 0;
    TRegistryHandle again = 0;
    ASSERT_EQ(RegistryCreateKey(RegistryUsers, "a", &parent), RegistryDone);
    // The trailing backslash adds no component, so this makes a\b\c, which is opened below with a
    // leading and a doubled backslash.
    ASSERT_EQ(RegistryCreateKey(parent, "b\\c\\", &child), RegistryDone);
    EXPECT_EQ(SetText(child, "", "default value"), RegistryDone);
    ASSERT_EQ(RegistryOpenKey(RegistryUsers, "\\a\\\\b\\c", &again), RegistryDone);
    EXPECT_EQ(GetText(again, ""), "default value");
    // One variable serves as parent and as result. The parent goes in by value, so writing the new
    // handle over it does no harm to the call.
    ASSERT_EQ(RegistryOpenKey(again, "", &again), RegistryDone);
    EXPECT_EQ(GetText(again, ""), "default value");
    EXPECT_EQ(RegistryOpenKey(parent, "missing", &again), RegistryNotFound);
}

TEST_F(RegistryTest, RootsHoldValuesOfTheirOwn)
{
    // A root serves as a key handle without being opened first, and closing it below succeeds as
    // well.
    EXPECT_EQ(SetText(RegistryCurrentConfig, "Mode", "root"), RegistryDone);
    EXPECT_EQ(GetText(RegistryCurrentConfig, "mode"), "root");
    EXPECT_EQ(GetText(RegistryDynamicData, "mode"), "<none>");
    EXPECT_EQ(RegistryCloseKey(RegistryCurrentConfig), RegistryDone);
}

TEST_F(RegistryTest, ASmallBufferLearnsTheSizeItNeeds)
{
    TRegistryHandle key = 0;
    ASSERT_EQ(RegistryCreateKey(RegistryClassesRoot, "k", &key), RegistryDone);
    ASSERT_EQ(SetText(key, "text", "twelve bytes"), RegistryDone);
    char small[4];
    uint32_t size = sizeof(small);
    // The type pointer may be null. The call fails because 4 bytes cannot hold the value, yet size
    // still comes back as 13: twelve characters and the null byte.
    EXPECT_EQ(RegistryQueryValue(key, "text", nullptr, small, &size), RegistryMoreData);
    EXPECT_EQ(size, 13u);
    size = 0;
    uint32_t type = 0;
    // With a null buffer the call only asks for the size, so a size of 0 going in gives
    // RegistryDone and not RegistryMoreData.
    EXPECT_EQ(RegistryQueryValue(key, "text", &type, nullptr, &size), RegistryDone);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(type, static_cast<uint32_t>(RegistryTypeString));
    EXPECT_EQ(RegistryQueryValue(key, "other", &type, nullptr, &size), RegistryNotFound);
}

TEST_F(RegistryTest, ValuesAndKeyTreesAreDeleted)
{
    TRegistryHandle key = 0;
    TRegistryHandle deeper = 0;
    ASSERT_EQ(RegistryCreateKey(RegistryLocalMachine, "tree\\branch\\leaf", &deeper), RegistryDone);
    ASSERT_EQ(RegistryCreateKey(RegistryLocalMachine, "tree2", &key), RegistryDone);
    ASSERT_EQ(SetText(key, "v", "x"), RegistryDone);
    EXPECT_EQ(RegistryDeleteValue(key, "V"), RegistryDone);
    EXPECT_EQ(RegistryDeleteValue(key, "V"), RegistryNotFound);

    // Takes the whole tree below the key although a handle to its leaf is still open. The sibling
    // tree2 has to survive, so matching the bare prefix "tree" would delete too much.
    EXPECT_EQ(RegistryDeleteKey(RegistryLocalMachine, "TREE"), RegistryDone);
    TRegistryHandle probe = 0;
    EXPECT_EQ(RegistryOpenKey(RegistryLocalMachine, "tree\\branch", &probe), RegistryNotFound);
    EXPECT_EQ(RegistryOpenKey(RegistryLocalMachine, "tree2", &probe), RegistryDone);
    EXPECT_EQ(RegistryDeleteKey(RegistryLocalMachine, "tree"), RegistryNotFound);
    // The empty sub key names the root itself, which cannot be deleted.
    EXPECT_EQ(RegistryDeleteKey(RegistryLocalMachine, ""), RegistryInvalidHandle);
    // A handle to a deleted key finds nothing.
    EXPECT_EQ(SetText(deeper, "v", "x"), RegistryNotFound);
}

TEST_F(RegistryTest, UnknownHandlesAreRefused)
{
    TRegistryHandle key = 0;
    ASSERT_EQ(RegistryCreateKey(RegistryCurrentUser, "k", &key), RegistryDone);
    EXPECT_EQ(RegistryCloseKey(key), RegistryDone);
    // A closed handle is unknown from then on, so a second close and a write both give
    // RegistryInvalidHandle, unlike the open handle to a deleted key, which gives
    // RegistryNotFound.
    EXPECT_EQ(RegistryCloseKey(key), RegistryInvalidHandle);
    EXPECT_EQ(SetText(key, "v", "x"), RegistryInvalidHandle);
    EXPECT_EQ(RegistryOpenKey(0x1234567, "k", &key), RegistryInvalidHandle);
}

TEST_F(RegistryTest, WhatAnotherProcessWroteIsReadAndBadLinesAreSkipped)
{
    // An output stream creates the file but not its folders, so these must exist first.
    std::filesystem::create_directories(StoreFile().parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the first registry call. Only "Software Key" and "Good Name" are looked up with
    // success: %20 stands for a space, and the hex 6f6b00 is "ok" with its null byte. The orphan
    // comes before any key line, 6f6 has an odd number of digits, and x is no type number.
    std::ofstream(StoreFile(), std::ios::binary) << "quellary registry 1\n"
                                                    "value 4 :orphan :01000000\n"
                                                    "key 80000001 :Software%20Key\n"
                                                    "value 1 :Good%20Name :6f6b00\n"
                                                    "value 1 :odd :6f6\n"
                                                    "value x :bad :00\n"
                                                    "key 90000000 :wrong root\n"
                                                    "key 80000001\n";
    TRegistryHandle key = 0;
    ASSERT_EQ(RegistryOpenKey(RegistryCurrentUser, "Software Key", &key), RegistryDone);
    EXPECT_EQ(GetText(key, "good name"), "ok");
    uint32_t size = 0;
    EXPECT_EQ(RegistryQueryValue(key, "odd", nullptr, nullptr, &size), RegistryNotFound);
    EXPECT_EQ(RegistryQueryValue(key, "bad", nullptr, nullptr, &size), RegistryNotFound);
    EXPECT_EQ(RegistryQueryValue(RegistryCurrentUser, "orphan", nullptr, nullptr, &size), RegistryNotFound);
}

TEST_F(RegistryTest, AFileOfAnotherKindIsReadAsEmpty)
{
    std::filesystem::create_directories(StoreFile().parent_path());
    // The second line would be a good key line in a registry file. The wrong first line alone
    // makes the whole file count as empty.
    std::ofstream(StoreFile(), std::ios::binary) << "something else\nkey 80000001 :k\n";
    TRegistryHandle key = 0;
    EXPECT_EQ(RegistryOpenKey(RegistryCurrentUser, "k", &key), RegistryNotFound);
}

TEST_F(RegistryTest, WithoutAConfigurationFolderNothingIsKept)
{
    // A relative path is not accepted as the configuration folder, and the empty HOME leaves
    // nothing to fall back to.
    EnvironmentOverride relative("XDG_CONFIG_HOME", "relative/path");
    EnvironmentOverride home("HOME", "");
    EXPECT_EQ(RegistryStoreFolder(), "");
    TRegistryHandle key = 0;
    EXPECT_EQ(RegistryCreateKey(RegistryCurrentUser, "k", &key), RegistryStoreFailed);
    // The failed create leaves no key behind in memory either.
    EXPECT_EQ(RegistryOpenKey(RegistryCurrentUser, "k", &key), RegistryNotFound);
}

TEST_F(RegistryTest, TheConfigurationFolderFallsBackToHome)
{
    EnvironmentOverride unset("XDG_CONFIG_HOME", "");
    EnvironmentOverride home("HOME", "/home/someone");
    // The fallback puts .config between the home folder and quellary, while under XDG_CONFIG_HOME
    // quellary follows directly, as StoreFile shows.
    EXPECT_EQ(RegistryStoreFolder(), "/home/someone/.config/quellary");
}

} // namespace
