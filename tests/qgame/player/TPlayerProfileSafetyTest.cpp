/*
 * Gives the manager names that could lead outside the save folder and checks that adding, renaming
 * and deleting leave the disk as it was. A snapshot of the whole root is taken once the manager
 * has loaded its two profiles, and the tests compare against it after a refused call. Return
 * codes, the log and the list in memory are checked beside it.
 */
#include "PlayerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTesting;

// Names that would leave the save folder, name it, or fit no folder.
const char16_t* const UnsafeNames[] = {u"..", u".", u"", u"a/b", u"..\\x", u"c:d"};

class PlayerProfileSafetyTableTest : public PlayerTest
{
protected:
    // Two loaded profiles, Ann selected, and decoys where unchecked names
    // would reach.
    void SetUp() override
    {
        PlayerTest::SetUp();
        WriteProfile("ann", 1, u"Ann");
        WriteProfile("bo", 2, u"Bo");
        // This is where "..\\x" would lead from the save folder if the backslash counted as a
        // separator; the next file stands where "a/b" would lead.
        WriteFile(Root() / "x" / "x.profile", "outside");
        WriteFile(Root() / "save" / "a" / "b" / "keep", "beside");
        ASSERT_EQ(manager->Initialize(6), 0);
        // Taken after Initialize, which writes game.settings when it selects Ann; an earlier
        // snapshot would differ from the start.
        before = Snapshot(Root());
    }
    std::vector<std::string> before;
};

TEST_F(PlayerProfileSafetyTableTest, AddingAnUnsafeOrTakenNameWritesNothing)
{
    for (const char16_t* name : UnsafeNames)
    {
        // A profile on the stack works here because a refused AddProfile leaves the object with
        // its caller.
        TTestProfile profile;
        profile.uid = 9;
        profile.name.Set(name);
        EXPECT_EQ(manager->AddProfile(&profile), 1) << PlayerPaths::Utf8(name);
        EXPECT_EQ(Snapshot(Root()), before) << PlayerPaths::Utf8(name);
    }
    // One line for each of the six names in the table.
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::AddProfile(): error: Invalid player profile name '").size(), 6u);

    TTestProfile taken;
    taken.uid = 9;
    taken.name.Set(u"ANN");
    // The name maps to Ann's folder, so the uid and payload differ from hers to make an overwrite
    // visible.
    taken.payload = "overwrite";
    EXPECT_EQ(manager->AddProfile(&taken), 1);
    EXPECT_EQ(LogLinesHolding("Can't add player profile 'ANN'. A player profile exists with same name.").size(), 1u);
    EXPECT_EQ(Snapshot(Root()), before);
    EXPECT_EQ(manager->GetProfileCount(), 2);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
}

TEST_F(PlayerProfileSafetyTableTest, RenamingToAnUnsafeNameMovesNothing)
{
    const std::u16string tooLong(40, u'n');
    std::vector<const char16_t*> names(std::begin(UnsafeNames), std::end(UnsafeNames));
    // The list keeps a bare pointer, so tooLong has to outlive it.
    names.push_back(tooLong.c_str());
    for (const char16_t* name : names)
    {
        EXPECT_EQ(manager->RenameProfile(0, name), 2) << PlayerPaths::Utf8(name);
        EXPECT_EQ(Snapshot(Root()), before) << PlayerPaths::Utf8(name);
        // The name in memory must stay as well, or the profile would no longer match its folder.
        EXPECT_EQ(std::u16string(manager->GetProfile(0)->name.Text()), u"Ann");
    }
    EXPECT_EQ(LogLinesHolding("TPlayerProfileManager::RenameProfile(): error: Can't rename player profile 'Ann' to "
                              "'" + std::string(40, 'n') + "'. Invalid name.")
                  .size(),
              1u);
    // The program goes on.
    EXPECT_EQ(manager->RenameProfile(0, u"Cara"), 0);
    EXPECT_TRUE(std::filesystem::exists(Root() / "save" / "cara" / "cara.profile"));
}

TEST_F(PlayerProfileSafetyTableTest, DeletingAnUnsafeNameOrALinkDeletesNothing)
{
    for (const char16_t* name : UnsafeNames)
    {
        auto* profile = new TTestProfile;
        profile->uid = 9;
        profile->name.Set(name);
        // AddProfile would refuse the name, so the profile goes straight into the list to reach
        // the check that DeleteProfile makes itself.
        manager->profiles.Add(profile);
        EXPECT_EQ(manager->DeleteProfile(2), 2) << PlayerPaths::Utf8(name);
        EXPECT_EQ(Snapshot(Root()), before) << PlayerPaths::Utf8(name);
        ASSERT_EQ(manager->GetProfileCount(), 3);
        // The failed delete kept the profile at index 2, so the test frees it and cuts the list
        // back to two for the next name.
        delete manager->profiles[2];
        manager->profiles.SetCount(2);
    }

    // A profile folder that is a link out of the save folder.
    std::filesystem::create_directory_symlink(Root() / "x", Root() / "save" / "link");
    // A new snapshot is needed because the link itself is now part of the tree. Following it would
    // delete the folder x and its file.
    const std::vector<std::string> withLink = Snapshot(Root());
    auto* linked = new TTestProfile;
    linked->uid = 9;
    linked->name.Set(u"Link");
    manager->profiles.Add(linked);
    EXPECT_EQ(manager->DeleteProfile(2), 2);
    EXPECT_EQ(Snapshot(Root()), withLink);
    EXPECT_EQ(LogLinesHolding("Can't delete player profile file save/link.").size(), 1u);
    EXPECT_EQ(manager->GetProfileCount(), 3);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
}

} // namespace
