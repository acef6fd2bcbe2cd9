// A player file that cannot be read is moved aside, beside itself, before
// anything can be written in its place, and the log says which file, why,
// and where its bytes went.
#include "PlayerFixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace PlayerTesting;
using PlayerProfileDamagedTest = PlayerTest;

struct TDamageCase
{
    std::string folder;
    std::string bytes;
    const char* reason;
};

// The file below the folder that is the damaged copy of "<file>", named
// with the time of the move; empty when there is none.
std::string DamagedCopy(const std::vector<std::string>& tree, const std::string& file)
{
    for (const std::string& entry : tree)
    {
        if (std::regex_match(entry, std::regex(file + "\\.damaged-[0-9]{8}-[0-9]{6}")))
            return entry;
    }
    return std::string();
}

TEST_F(PlayerProfileDamagedTest, ADamagedProfileIsKeptAsideAndItsNameIsFreeForANewOne)
{
    const std::string whole = ProfileBytes(7, u"ann");
    const TDamageCase cases[] = {
        {"ann", whole.substr(0, whole.size() / 2), "cut short or bad data"},
        {"bo", "0002" + ProfileBytes(8, u"bo").substr(4), "not a player file"},
        {"cy", ProfileBytes(9, u"cX"), "its name is not its folder's"},
    };
    for (const TDamageCase& damage : cases)
        WriteFile(Root() / "save" / damage.folder / (damage.folder + ".profile"), damage.bytes);

    ASSERT_EQ(manager->Initialize(6), 0);
    EXPECT_EQ(manager->GetProfileCount(), 0);
    std::vector<std::string> copies;
    for (const TDamageCase& damage : cases)
    {
        SCOPED_TRACE(damage.folder);
        const std::string file = damage.folder + ".profile";
        const std::string copy = DamagedCopy(Tree(Root() / "save" / damage.folder), file);
        ASSERT_FALSE(copy.empty());
        copies.push_back(copy);
        EXPECT_FALSE(std::filesystem::exists(Root() / "save" / damage.folder / file));
        EXPECT_EQ(ReadWholeFile(Root() / "save" / damage.folder / copy), damage.bytes);
        const std::string folder = "save/" + damage.folder + "/";
        EXPECT_EQ(LogLinesAt(0, "TPlayerProfileManager::_LoadProfiles(): Damaged player file " + folder + file + " (" +
                                    damage.reason + ") kept as " + folder + copy + ".")
                      .size(),
                  1u);
    }

    // A new profile of the name leaves the copy alone.
    auto* fresh = new TTestProfile;
    fresh->uid = 10;
    fresh->name.Set(u"ann");
    ASSERT_EQ(manager->AddProfile(fresh), 0);
    EXPECT_EQ(ReadWholeFile(Root() / "save" / "ann" / copies[0]), cases[0].bytes);
    EXPECT_TRUE(std::filesystem::exists(Root() / "save" / "ann" / "ann.profile"));
}

TEST_F(PlayerProfileDamagedTest, ADamagedSettingsFileIsKeptAsideAndTheFirstProfileSelected)
{
    WriteProfile("ann", 1, u"ann");
    const std::string damaged = "0001" + Int32(6) + "\x01\x02";
    WriteFile(Root() / "save" / "game.settings", damaged);

    ASSERT_EQ(manager->Initialize(6), 0);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    const std::string copy = DamagedCopy(Tree(Root() / "save"), "game.settings");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(ReadWholeFile(Root() / "save" / copy), damaged);
    EXPECT_EQ(LogLinesAt(0, "TPlayerProfileManager::_LoadSettings(): Damaged player file save/game.settings (cut "
                              "short or bad data) kept as save/" +
                              copy + ".")
                  .size(),
              1u);
    // Selecting wrote a whole new settings file.
    EXPECT_TRUE(std::filesystem::exists(Root() / "save" / "game.settings"));
}

} // namespace
