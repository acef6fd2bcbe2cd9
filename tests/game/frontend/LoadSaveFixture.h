#pragma once
// The load/save and profiles windows over the menu screens: saved games
// are real files in the profile's folder, written by a saved game of the
// game's class that stores the level code and the summary it is told (no
// level runs to hand it a "game" chunk), at a clock the test holds still.
#include "MenuScreensFixture.h"

#include "core/system/FileTime.h"
#include "core/stream/TStream.h"
#include "game/frontend/TUIEdit.h"
#include "game/frontend/TUIGrid.h"
#include "game/frontend/TUILabel.h"
#include "game/logic/TFernhollowSavedGame.h"
#include "qgame/player/PlayerPaths.h"

#include <filesystem>
#include <string>

class TMenuTestFernhollowSave final : public TFernhollowSavedGame
{
public:
    int OnSave(TStream* stream) override
    {
        levelCode = s_Level;
        parameters = s_Parameters;
        if (stream->Write(&levelCode, 4) != 4)
            return 1;
        return parameters.WriteSummary(stream);
    }
    int OnLoad(int32_t, TStream*) override { return 0; }

    static inline int32_t s_Level = 3;
    static inline TGameParameters s_Parameters;
    static inline int64_t s_Clock = 0;
};

class LoadSaveScreensTest : public GameMenuScreensTest
{
protected:
    void SetUp() override
    {
        GameMenuScreensTest::SetUp();
        TMenuTestFernhollowSave::s_Level = 3;
        TMenuTestFernhollowSave::s_Parameters = TGameParameters();
        TMenuTestFernhollowSave::s_Clock = FileTimeOf(2012, 2, 1, 8, 5, 9);
        previousClock = TPlayerProfile::Clock;
        TPlayerProfile::Clock = +[] { return TMenuTestFernhollowSave::s_Clock; };
        RegisterSavedGames(true);
    }
    void TearDown() override
    {
        RegisterSavedGames(false);
        TPlayerProfile::Clock = previousClock;
        GameMenuScreensTest::TearDown();
    }
    static void RegisterSavedGames(bool registered)
    {
        TPlayerProfileManager::RegisterGameClasses(
            TPlayerProfileManager::GameClassSavedGame,
            registered ? +[]() -> TPlayerContainer* { return new TMenuTestFernhollowSave; } : nullptr);
        if (g_PlayerProfileManager)
            g_PlayerProfileManager->savedGameFactory =
                registered ? +[]() -> TPlayerContainer* { return new TMenuTestFernhollowSave; } : nullptr;
    }
    static int64_t FileTimeOf(int year, int month, int day, int hour, int minute, int second)
    {
        TDateTime time{};
        time.year = static_cast<uint16_t>(year);
        time.month = static_cast<uint8_t>(month);
        time.day = static_cast<uint8_t>(day);
        time.hour = static_cast<uint8_t>(hour);
        time.minute = static_cast<uint8_t>(minute);
        time.second = static_cast<uint8_t>(second);
        int64_t fileTime = 0;
        EXPECT_EQ(time.GetFileTime(&fileTime), 0);
        return fileTime;
    }
    // A saved game of the profile as saving in a level of that code writes
    // it, a minute after the one before.
    void SaveAt(int levelCode)
    {
        TMenuTestFernhollowSave::s_Level = levelCode;
        ASSERT_NE(profile->SaveGame(0), nullptr);
        TMenuTestFernhollowSave::s_Clock += 60LL * 10000000LL;
    }
    std::filesystem::path ProfileFolder(const char16_t* name)
    {
        return std::filesystem::path(PlayerPaths::Utf8(PlayerPaths::ProfileFolder(name)));
    }
    int SaveFileCount(const char16_t* name)
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(ProfileFolder(name)))
            count += entry.path().extension() == ".save";
        return count;
    }
    // Opens a window of the load/save window from the main menu.
    void OpenLoadSave()
    {
        ClickMain("MainProfiles");
        Run(0.5f);
    }
    void OpenWindow(const char* loadSaveButton)
    {
        OpenLoadSave();
        ClickButton(Menu(TGameMenuManager::LoadSaveMenu)->FindItem(TName(loadSaveButton)));
        Run(0.5f);
    }
    TUIItem* LoadSaveButton(const char* textId)
    {
        return Menu(TGameMenuManager::LoadSaveMenu)->FindItem(TName(textId));
    }
    static bool IsOn(const TUIItem* item) { return item && !item->IsDisabled(); }

private:
    int64_t (*previousClock)() = nullptr;
};
