// The game's settings container: the default server name, and a damaged
// "game.settings" refused with its defaults kept, also when the profile
// manager starts from it.
#include "PlayerFixture.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const SettingsUnterminated = "TGameSettings::OnLoad(): error: unterminated text";
// Behind the container header and the selected uid.
constexpr size_t SettingsName = 16;
// The name fills 32 units of two bytes, so the password starts at 16 + 64 = 80. Both are offsets
// into the saved bytes and hold only while the layout in front of them stays as it is.
constexpr size_t SettingsPassword = SettingsName + 64;

} // namespace

class GameSettingsTest : public PlayerTest
{
protected:
    // Stored settings with every unit of the text at offset filled.
    static std::string Unterminated(size_t offset)
    {
        TGameSettings stored;
        stored.serverName.Set(u"Camp");
        // Differs from the default 0, so a refused load that still took over the map would show in
        // the tests' map checks.
        stored.map = 4;
        int result = 1;
        std::string bytes = SaveBytes(&stored, &result);
        EXPECT_EQ(result, 0);
        // Overwrites the first byte of each two-byte unit, for the name bytes 16, 18 and so on up
        // to 78. The zero units behind "Camp" become 'x' too, so none of the 32 is left to end the
        // text.
        for (size_t unit = 0; unit < 32; ++unit)
            bytes[offset + unit * 2] = 'x';
        return bytes;
    }
};

TEST_F(GameSettingsTest, UnterminatedTextIsRefusedAndTheDefaultsStay)
{
    for (size_t offset : {SettingsName, SettingsPassword})
    {
        TGameSettings settings;
        // Copied before the load, so the comparison does not read the object the load may have
        // changed.
        const std::u16string defaultName = settings.serverName.Data();
        EXPECT_EQ(LoadBytes(Unterminated(offset), &settings), 1) << offset;
        EXPECT_EQ(std::u16string(settings.serverName.Data()), defaultName);
        EXPECT_EQ(std::u16string(settings.serverPassword.Data()), u"");
        EXPECT_EQ(settings.map, 0);
    }
    // The count runs over both passes: one line for the name, one for the password.
    EXPECT_EQ(LogLinesAt(90, SettingsUnterminated).size(), 2u);
}

TEST_F(GameSettingsTest, DamagedSettingsFileStillLetsTheManagerStart)
{
    const std::string played(20, '\0');
    WriteFile(Root() / "save" / "ann" / "ann.profile", ProfileBytes(5, u"Ann", played));
    WriteFile(Root() / "save" / "game.settings", Unterminated(SettingsName));
    // Both classes are registered before Initialize(), which is where the manager has to build the
    // settings and Ann's profile from the files written above.
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSettings,
                                               [] { return static_cast<TPlayerContainer*>(new TGameSettings); });
    TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassProfile, [] {
        return static_cast<TPlayerContainer*>(new TFernhollowPlayerProfile);
    });
    manager->Initialize(6);
    ASSERT_EQ(manager->GetProfileCount(), 1);
    EXPECT_EQ(manager->GetSelectedIndex(), 0);
    auto* settings = dynamic_cast<TGameSettings*>(manager->GetSettings());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(std::u16string(settings->serverName.Data()), std::u16string(TGameSettings().serverName.Data()));
    EXPECT_EQ(settings->map, 0);
    EXPECT_EQ(LogLinesAt(90, SettingsUnterminated).size(), 1u);
}

TEST_F(GameSettingsTest, DefaultServerNameKeepsItsSuffixWithinThirtyOneUnits)
{
    // The suffix takes 9 units, so of the 40 letters 31 - 9 = 22 remain: the login is cut, not the
    // suffix.
    const std::u16string longLogin(40, u'w');
    const TPlayerName longName = TGameSettings::DefaultServerName(longLogin.c_str());
    const std::u16string text = longName.Data();
    EXPECT_EQ(text.size(), 31u);
    EXPECT_EQ(text, std::u16string(22, u'w') + u"'s server");
    EXPECT_EQ(std::u16string(TGameSettings::DefaultServerName(u"bo").Data()), u"bo's server");
    EXPECT_EQ(std::u16string(TGameSettings::DefaultServerName(u"").Data()), u"'s server");
}
