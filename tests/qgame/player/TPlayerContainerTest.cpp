/*
 * Checks how containers are read from and written to a byte stream: the common header, then the
 * fields of profiles and settings, then the payload left to the game's hooks. Nearly everything
 * runs in memory through LoadBytes and SaveBytes, with hand-built input for older formats, cut
 * files and bad lengths. The manager's profile list matters only where a loaded uid is compared
 * with those already present.
 */
#include "PlayerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTesting;
using PlayerContainerTest = PlayerTest;

TEST_F(PlayerContainerTest, FilesOfUnderFourBytesFailQuietly)
{
    // Too few bytes for the magic give 1 without a log line, as does a header that ends within the
    // patch level.
    TTestSettings settings;
    for (const std::string& bytes : {std::string(), std::string("0"), std::string("00"), std::string("000")})
        EXPECT_EQ(LoadBytes(bytes, &settings), 1) << bytes.size();
    // A header cut short fails as a short read.
    EXPECT_EQ(LoadBytes("0001" + Bytes({6, 0}), &settings), 1);
    EXPECT_TRUE(LogLinesHolding("TPlayerContainer").empty());
}

TEST_F(PlayerContainerTest, AnotherMagicIsAFormatThatCanNotBeUpgraded)
{
    TTestSettings settings;
    // A foreign magic gives 3, which sets it apart from the 1 for short or bad data. The logged
    // numbers are the four characters read as a little-endian integer: "0002" is 0x32303030, or
    // 842018864.
    EXPECT_EQ(LoadBytes("0002" + Int32(6) + Int64(1), &settings), 3);
    const auto lines = LogLinesHolding("TPlayerContainer::_Load(): error: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Invalid magic: container is in a format (842018864) that can not be upgraded to the "
                            "current version (825241648, patch 6)."),
              std::string::npos);
}

TEST_F(PlayerContainerTest, AnOlderPatchLevelIsHandedToTheHooks)
{
    TTestSettings settings;
    EXPECT_EQ(LoadBytes(Header(5) + Int64(42) + "abc", &settings), 0);
    EXPECT_EQ(settings.selectedUid, 42);
    EXPECT_EQ(settings.payload, "abc");
    // The hook receives the level found in the file, 5, not the current 6, so that it can read its
    // payload in the old layout.
    EXPECT_EQ(LoadLevels(), std::vector<int32_t>({5}));
    const auto lines = LogLinesHolding("TPlayerContainer::_Load(): ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Container has old patch level 5, expected 6. Will attempt to upgrade."), std::string::npos);
}

TEST_F(PlayerContainerTest, AProfileIsStoredByteForByte)
{
    TTestProfile profile;
    profile.uid = 0x0102030405060708;
    profile.name.Set(u"Ann");
    int result = -1;
    const std::string bytes = SaveBytes(&profile, &result);
    EXPECT_EQ(result, 0);
    // After the header and the marker FF 01 comes the uid with its lowest byte first, 08 down to
    // 01, then the count 3 and two bytes for each letter.
    EXPECT_EQ(bytes, Bytes({0x30, 0x30, 0x30, 0x31, 0x06, 0x00, 0x00, 0x00, 0xFF, 0x01, 0x08, 0x07, 0x06, 0x05,
                            0x04, 0x03, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00, 0x41, 0x00, 0x6E, 0x00, 0x6E, 0x00}));

    TTestProfile loaded;
    // The profile's own fields end after the name, so the two added bytes reach the hook untouched
    // as the payload.
    EXPECT_EQ(LoadBytes(bytes + "xy", &loaded), 0);
    EXPECT_EQ(loaded.uid, 0x0102030405060708);
    EXPECT_EQ(std::u16string(loaded.name.Text()), u"Ann");
    EXPECT_EQ(loaded.payload, "xy");
}

TEST_F(PlayerContainerTest, EarlierFormatProfilesLoad)
{
    // No marker: the uid follows the header, then an 8-bit name.
    TTestProfile earlier;
    EXPECT_EQ(LoadBytes(Header() + Int64(77) + Int32(3) + "Bob" + "p", &earlier), 0);
    EXPECT_EQ(earlier.uid, 77);
    EXPECT_EQ(std::u16string(earlier.name.Text()), u"Bob");
    EXPECT_EQ(earlier.payload, "p");

    // 0xFF then 0 is the earlier format too: the uid's low bytes.
    TTestProfile markerLike;
    // The uid 0xFF is stored as FF 00 and so on; the second byte is not 1, so this is no marker
    // and both bytes count as part of the uid. The name byte E9 becomes the unit U+00E9.
    EXPECT_EQ(LoadBytes(Header() + Int64(0xFF) + Int32(1) + "\xE9", &markerLike), 0);
    EXPECT_EQ(markerLike.uid, 0xFF);
    EXPECT_EQ(std::u16string(markerLike.name.Text()), u"\u00E9");
}

TEST_F(PlayerContainerTest, NamesOfZeroToThirtyOneUnitsRoundTrip)
{
    const std::u16string longest(31, u'\u00C4');
    for (const std::u16string& name : {std::u16string(), longest})
    {
        TTestProfile profile;
        profile.uid = 5;
        profile.name.Set(name.c_str());
        int result = -1;
        const std::string bytes = SaveBytes(&profile, &result);
        ASSERT_EQ(result, 0);
        // 22 bytes come before the name, so the empty name gives 22 and the longest 22 + 62 = 84.
        EXPECT_EQ(bytes.size(), 22 + name.size() * 2);
        TTestProfile loaded;
        ASSERT_EQ(LoadBytes(bytes, &loaded), 0);
        EXPECT_EQ(std::u16string(loaded.name.Text()), name);
    }
    // A name never set is stored as the empty text.
    TTestProfile unnamed;
    int result = -1;
    // The name's count sits at offset 18, after 8 header, 2 marker and 8 uid bytes.
    EXPECT_EQ(SaveBytes(&unnamed, &result).substr(18, 4), Int32(0));
}

TEST_F(PlayerContainerTest, NameLengthsOutsideTheNameAreRefused)
{
    // 32 units in the current format; 32-127 bytes of the earlier format fit
    // no name here either; negative counts are bad data.
    const std::string cases[] = {
        ProfileBytes(1, std::u16string(32, u'a')),
        Header() + Int64(1) + Int32(32) + std::string(32, 'a'),
        Header() + Int64(1) + Int32(127) + std::string(127, 'a'),
        Header() + Bytes({0xFF, 0x01}) + Int64(1) + Int32(-1),
    };
    for (const std::string& bytes : cases)
    {
        TTestProfile profile;
        EXPECT_EQ(LoadBytes(bytes, &profile), 1);
    }
    EXPECT_EQ(LogLinesHolding("TPlayerProfile::OnLoadInternal(): error: Invalid Name length.").size(), 4u);
}

TEST_F(PlayerContainerTest, AUidAlreadyLoadedIsRefused)
{
    auto* first = new TTestProfile;
    first->uid = 9;
    first->name.Set(u"First");
    manager->profiles.Add(first);

    // This profile is not in the manager's list; the clash is with the listed one.
    TTestProfile second;
    second.name.Set(u"Second");
    EXPECT_EQ(LoadBytes(ProfileBytes(9, u"Other"), &second), 1);
    const auto lines = LogLinesHolding("TPlayerProfile::OnLoadInternal(): error: ");
    ASSERT_EQ(lines.size(), 1u);
    // The message names the object "Second" and not "Other" from the file, so the uid is checked
    // before the stored name replaces the old one.
    EXPECT_NE(lines[0].find("Profile 'Second' has same uid (9) as profile 'First'."), std::string::npos);
    // The object that holds the uid may read its own file again.
    EXPECT_EQ(LoadBytes(ProfileBytes(9, u"First"), first), 0);
}

TEST_F(PlayerContainerTest, ShortReadsFailEachField)
{
    const std::string whole = ProfileBytes(3, u"Ann");
    // The full file has 28 bytes. Sizes 8 to 27 start with the header complete and then end inside
    // or just before the marker, uid, count or name, and each must fail.
    for (size_t size = 8; size < whole.size(); ++size)
    {
        TTestProfile profile;
        EXPECT_EQ(LoadBytes(whole.substr(0, size), &profile), 1) << size;
    }
    TTestSettings settings;
    // Seven bytes are one short of the settings' eight-byte uid.
    EXPECT_EQ(LoadBytes(Header() + "1234567", &settings), 1);
}

TEST_F(PlayerContainerTest, TheSettingsContainerHoldsTheSelectedUid)
{
    TTestSettings settings;
    settings.selectedUid = 7;
    int result = -1;
    // Settings carry no marker, and an empty payload adds nothing, so the whole container is 16
    // bytes.
    EXPECT_EQ(SaveBytes(&settings, &result), Header() + Int64(7));
    EXPECT_EQ(result, 0);
    // A failure in the game's hook becomes the result of the whole save, even though the header
    // and uid were written before it.
    settings.failSave = true;
    SaveBytes(&settings, &result);
    EXPECT_EQ(result, 1);
}

} // namespace
