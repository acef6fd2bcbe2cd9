/*
 * Tests the store behind the registry calls in memory, without a file: path clean-up, the text
 * form written by Text and read by Parse, and the removal of key trees. Keys are found by a root
 * number and a path of components parted by backslashes.
 */
#include "platform/registry/TRegistryStore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TRegistryStore, KeyPathsLoseEmptyComponents)
{
    // Only backslashes part components, so "a/b" stays one name.
    const std::pair<const char*, const char*> cases[] = {
        {"a\\b", "a\\b"}, {"\\a\\\\b\\", "a\\b"}, {"", ""}, {"\\\\", ""}, {"a/b", "a/b"},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(TRegistryStore::NormalPath(path), normal) << path;
    EXPECT_EQ(TRegistryStore::JoinPath("", "x"), "x");
    EXPECT_EQ(TRegistryStore::JoinPath("a", "\\x\\"), "a\\x");
}

TEST(TRegistryStore, TheTextKeepsEveryByteOfNamesAndData)
{
    TRegistryStore store;
    // Percent sign, backslash and bytes above 0x7F must all survive the text form. Making this key
    // also makes its parent "Odd Key%", which is looked up at the end.
    TRegistryKeyData& key = store.MakeKey(0x80000002, "Odd Key%\\\xc3\xa9t\xc3\xa9");
    key.values.push_back({"", 3, {0x00, 0xff, 0x10}});
    key.values.push_back({"line\nbreak\t%", 1, {}});
    store.MakeKey(0x80000001, "");

    TRegistryStore copy;
    ASSERT_TRUE(copy.Parse(store.Text()));
    EXPECT_EQ(copy.Text(), store.Text());
    // Only the case of ASCII letters differs here; the stored path keeps the spelling it was made
    // with.
    TRegistryKeyData* found = copy.FindKey(0x80000002, "odd key%\\\xc3\xa9T\xc3\xa9");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, "Odd Key%\\\xc3\xa9t\xc3\xa9");
    ASSERT_EQ(found->values.size(), 2u);
    EXPECT_EQ(found->values[0].data, (std::vector<uint8_t>{0x00, 0xff, 0x10}));
    EXPECT_EQ(found->values[1].name, "line\nbreak\t%");
    EXPECT_NE(copy.FindKey(0x80000002, "Odd Key%"), nullptr);
    EXPECT_NE(copy.FindKey(0x80000001, ""), nullptr);
}

TEST(TRegistryStore, RemovingAKeyRemovesOnlyItsTree)
{
    TRegistryStore store;
    store.MakeKey(0x80000001, "a\\b\\c");
    // Shares its first letter with the removed tree but is no part of it, just as the same path
    // under the other root is not.
    store.MakeKey(0x80000001, "ab");
    store.MakeKey(0x80000002, "a\\b");
    EXPECT_TRUE(store.RemoveKey(0x80000001, "A\\B"));
    EXPECT_EQ(store.FindKey(0x80000001, "a\\b\\c"), nullptr);
    EXPECT_NE(store.FindKey(0x80000001, "a"), nullptr);
    EXPECT_NE(store.FindKey(0x80000001, "ab"), nullptr);
    EXPECT_NE(store.FindKey(0x80000002, "a\\b"), nullptr);
    EXPECT_FALSE(store.RemoveKey(0x80000001, "a\\b"));
}

TEST(TRegistryStore, BadEscapesAndHexAreSkipped)
{
    TRegistryStore store;
    // Parse succeeds although most lines are bad, as each of those is dropped alone. 99999999999
    // does not fit 32 bits, whose limit is 4294967295, while "kept" with no hex digits is a good
    // value of zero bytes.
    ASSERT_TRUE(store.Parse("quellary registry 1\n"
                            "key 80000001 :k%2\n"
                            "key 80000001 :ok\n"
                            "value 1 :n%zz :00\n"
                            "value 99999999999 :big :00\n"
                            "value 4 :x :0g\n"
                            "value 4 :kept :\n"));
    EXPECT_EQ(store.Keys().size(), 1u);
    ASSERT_NE(store.FindKey(0x80000001, "ok"), nullptr);
    ASSERT_EQ(store.FindKey(0x80000001, "ok")->values.size(), 1u);
    EXPECT_EQ(store.FindKey(0x80000001, "ok")->values[0].name, "kept");
    EXPECT_FALSE(store.Parse(""));
}

} // namespace
