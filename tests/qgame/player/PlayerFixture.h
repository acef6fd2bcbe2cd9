/*
 * Builds player files as byte strings and runs player containers against a save folder under the
 * test's root, so that stored bytes can be compared exactly. SetUp puts the engine core in place,
 * then a fresh manager with the test factories, and freezes the profile clock; TearDown undoes
 * this while the command manager still exists. The byte builders feed loads from memory or files
 * on disk, and the test classes record what their hooks receive. The load levels, the saved games'
 * failure switch, the registered classes and the clock are process-wide, so they are reset around
 * each test.
 */
#pragma once
// The player-file tests' fixture: over the engine core's command manager (it
// holds save_directory, "save" below the test's folder), a profile manager
// of the test's own installed as the program's, with small test classes
// registered as the game's. Test profiles and settings carry a byte payload;
// a test saved game carries an int32 summary. Any of them can be told to
// fail its save after writing a byte.
#include "EngineCoreFixture.h"
#include "engine/system/commands/TCommand.h"
#include "core/stream/TMemoryStream.h"
#include "core/stream/TStream.h"
#include "core/system/FileTime.h"
#include "qgame/player/TPlayerProfile.h"
#include "qgame/player/TPlayerProfileManager.h"
#include "qgame/player/TPlayerSavedGame.h"
#include "qgame/player/TPlayerSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace PlayerTesting {

// Reads what is left of a stream.
inline std::string ReadRest(TStream* stream)
{
    std::string rest(static_cast<size_t>(stream->GetSize() - stream->GetPosition()), '\0');
    // A short read yields an empty string rather than a half-filled one, so a payload comparison
    // fails clearly.
    if (!rest.empty() && stream->Read(rest.data(), static_cast<int>(rest.size())) != static_cast<int>(rest.size()))
        rest.clear();
    return rest;
}

// Writes the payload; with failSave set, one byte and then failure.
inline int WritePayload(TStream* stream, const std::string& payload, bool failSave)
{
    // The byte goes out before the failure so that the output is already partly written, which
    // lets a test check that a broken save does not replace an older file.
    if (failSave)
    {
        stream->WriteByte(0x5A);
        return 1;
    }
    const int size = static_cast<int>(payload.size());
    // An empty payload succeeds without calling Write; otherwise only a full-length write counts
    // as success.
    return size == 0 || stream->Write(payload.data(), size) == size ? 0 : 1;
}

// Patch levels passed to OnLoad, in call order, shared by the test profiles and settings. Saved
// games do not add to it, and SetUp empties it.
inline std::vector<int32_t>& LoadLevels()
{
    static std::vector<int32_t> levels;
    return levels;
}

// OnLoad takes all bytes the base class left unread as the payload, so it shows exactly where the
// base class stopped reading. The counters tell how often each selection hook ran.
class TTestProfile : public TPlayerProfile
{
public:
    int OnLoad(int32_t level, TStream* stream) override
    {
        LoadLevels().push_back(level);
        payload = ReadRest(stream);
        return 0;
    }
    int OnSave(TStream* stream) override { return WritePayload(stream, payload, failSave); }
    void OnSelect() override { ++selected; }
    void OnDeselect() override { ++deselected; }

    std::string payload;
    bool failSave = false;
    int selected = 0;
    int deselected = 0;
};

// Both load hooks read the same four bytes into summary, and the flags tell which hook ran. A flag
// is set before the read, so it means the hook was entered, not that it succeeded.
class TTestSavedGame : public TPlayerSavedGame
{
public:
    int OnPreLoad(int32_t level, TStream* stream) override
    {
        (void)level;
        preLoaded = true;
        return stream->Read(&summary, 4) == 4 ? 0 : 1;
    }
    int OnLoad(int32_t level, TStream* stream) override
    {
        (void)level;
        loaded = true;
        return stream->Read(&summary, 4) == 4 ? 0 : 1;
    }
    int OnSave(TStream* stream) override
    {
        if (failSaves)
            return WritePayload(stream, "", true);
        return stream->Write(&summary, 4) == 4 ? 0 : 1;
    }

    // Static, so that it also governs games created through the factory, which a test has no
    // chance to set up one by one. It would carry over into the next test if SetUp did not clear
    // it.
    static inline bool failSaves = false;
    int32_t summary = 0x11223344;
    bool preLoaded = false;
    bool loaded = false;
};

class TTestSettings : public TPlayerSettings
{
public:
    int OnLoad(int32_t level, TStream* stream) override
    {
        LoadLevels().push_back(level);
        payload = ReadRest(stream);
        return 0;
    }
    int OnSave(TStream* stream) override { return WritePayload(stream, payload, failSave); }

    std::string payload;
    bool failSave = false;
};

inline TPlayerContainer* NewTestSettings() { return new TTestSettings; }
inline TPlayerContainer* NewTestProfile() { return new TTestProfile; }
inline TPlayerContainer* NewTestSavedGame() { return new TTestSavedGame; }

// 2024-05-06 07:08:09.010, a Monday, as a file time.
constexpr int64_t MondayMorning = 133594528890100000;

// Saved games are named after the clock's value, so a fixed time lets tests spell out the expected
// file name.
inline int64_t StillClock() { return MondayMorning; }

} // namespace PlayerTesting

using TTestProfileHandle = PlayerTesting::TTestProfile*;

// Owns the manager for the length of one test and supplies the byte builders, file helpers and
// snapshots that the player tests share.
class PlayerTest : public EngineCoreTest
{
protected:
    void SetUp() override
    {
        // Calls the platform fixture directly and installs the engine core itself, with its own
        // arguments, instead of going through the SetUp of EngineCoreTest.
        PlatformTest::SetUp();
        InstallEngineCore(nullptr, {"Normal"});
        previousManager = g_PlayerProfileManager;
        manager = new TPlayerProfileManager;
        g_PlayerProfileManager = manager;
        RegisterTestClasses();
        // Installed as Initialize would, for tests that start no manager.
        manager->profileFactory = PlayerTesting::NewTestProfile;
        // The factories are set on the manager itself as well as registered, because registering
        // alone takes effect only when a manager is initialised.
        manager->savedGameFactory = PlayerTesting::NewTestSavedGame;
        PlayerTesting::LoadLevels().clear();
        PlayerTesting::TTestSavedGame::failSaves = false;
        TPlayerProfile::Clock = PlayerTesting::StillClock;
    }
    void TearDown() override
    {
        // Everything global is put back before the engine core goes: SetSaveFolder needs
        // g_CommandManager, so it must run ahead of RemoveEngineCore. Registering nullptr for each
        // kind keeps one test's classes out of the next.
        TPlayerProfile::Clock = __GetLocalFileTime;
        SetSaveFolder("save");
        for (int kind = 0; kind < TPlayerProfileManager::GameClassKindCount; ++kind)
            TPlayerProfileManager::RegisterGameClasses(static_cast<TPlayerProfileManager::TGameClassKind>(kind),
                                                       nullptr);
        // The global still points at this manager while its destructor runs; the earlier one
        // returns only afterwards.
        delete manager;
        g_PlayerProfileManager = previousManager;
        RemoveEngineCore();
        PlatformTest::TearDown();
    }

    static void RegisterTestClasses()
    {
        TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSettings,
                                                   PlayerTesting::NewTestSettings);
        TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassProfile,
                                                   PlayerTesting::NewTestProfile);
        TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassSavedGame,
                                                   PlayerTesting::NewTestSavedGame);
    }

    void SetSaveFolder(const char* folder)
    {
        // A failed assertion here leaves only this helper, not the calling test, which would go on
        // with the old folder.
        const int index = g_CommandManager->FindVariable(TCommand::DottedName("save_directory", 0));
        ASSERT_GE(index, 0);
        g_CommandManager->GetVariable(index)->SetName(TName(folder, 1));
    }

public:
    // The bytes of a player file.
    static std::string Bytes(std::initializer_list<int> values)
    {
        // Taking int values lets callers list bytes such as 0xFF in braces without a narrowing
        // error; each is cut to one char here.
        std::string bytes;
        for (int value : values)
            bytes.push_back(static_cast<char>(value));
        return bytes;
    }
    static std::string Header(int32_t level = 6)
    {
        // Eight bytes: four magic characters, then the patch level in the machine's byte order.
        // Level 6 gives 30 30 30 31 06 00 00 00 on a little-endian machine.
        std::string header = "0001";
        header.append(reinterpret_cast<const char*>(&level), 4);
        return header;
    }
    static std::string Int64(int64_t value) { return std::string(reinterpret_cast<const char*>(&value), 8); }
    static std::string Int32(int32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }
    // A current-format profile file's bytes.
    static std::string ProfileBytes(int64_t uid, const std::u16string& name, const std::string& payload = "")
    {
        // The fixed part is 8 header, 2 marker, 8 uid and 4 count bytes, 22 in all, and each name
        // unit adds two. "Ann" therefore puts the payload at offset 28. The name length is not
        // checked, so that tests can build files with names that are too long.
        std::string bytes = Header() + Bytes({0xFF, 0x01}) + Int64(uid) + Int32(static_cast<int32_t>(name.size()));
        bytes.append(reinterpret_cast<const char*>(name.data()), name.size() * 2);
        return bytes + payload;
    }
    static std::string SavedGameBytes(int64_t ownerUid, int32_t summary = 0x11223344)
    {
        // A saved game has no marker: 8 header bytes, the owner's uid and the summary make 20
        // bytes.
        return Header() + Int64(ownerUid) + Int32(summary);
    }

protected:
    static void WriteFile(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps line-feed bytes unchanged on every platform, and the temporary stream
        // closes at the end of the statement, so the file is complete when this returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A profile folder "save/<folder>" holding "<folder>.profile".
    void WriteProfile(const std::string& folder, int64_t uid, const std::u16string& name)
    {
        WriteFile(Root() / "save" / folder / (folder + ".profile"), ProfileBytes(uid, name));
    }

    std::filesystem::path SavedGamePath(const std::string& folder, int64_t id) const
    {
        return Root() / "save" / folder / (std::to_string(id) + ".save");
    }

    // A profile of the test's class in the manager's list.
    TTestProfileHandle AddTestProfile(int64_t uid, const char16_t* name)
    {
        auto* profile = new PlayerTesting::TTestProfile;
        profile->uid = uid;
        profile->name.Set(name);
        manager->profiles.Add(profile);
        return profile;
    }

    // Loads bytes into a container from memory.
    static int LoadBytes(const std::string& bytes, TPlayerContainer* container)
    {
        // The stream works on a writable buffer, so the bytes are copied; the copy is declared
        // first and therefore outlives the stream.
        std::string copy = bytes;
        TMemoryStream stream;
        stream.Open(copy.data(), static_cast<int>(copy.size()));
        return TPlayerContainer::_Load(&stream, container);
    }
    static std::string SaveBytes(TPlayerContainer* container, int* result)
    {
        TMemoryStream stream;
        *result = TPlayerContainer::_Save(&stream, container);
        // The buffer is not asked for when nothing was written. After a failed save the returned
        // bytes may hold partial output, so callers check result.
        if (stream.GetSize() == 0)
            return std::string();
        return std::string(reinterpret_cast<const char*>(stream.GetBuffer(0)), static_cast<size_t>(stream.GetSize()));
    }

    // Every file and folder below a folder, relative, sorted.
    static std::vector<std::string> Tree(const std::filesystem::path& root)
    {
        std::vector<std::string> entries;
        if (!std::filesystem::exists(root))
            return entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            entries.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        // Directory iteration has no fixed order, so only sorted lists can be compared.
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    // Every file (with its bytes) and folder below a folder but the log.
    static std::vector<std::string> Snapshot(const std::filesystem::path& root)
    {
        // Files appear as "name:bytes" and folders as the bare name, so a changed byte shows up as
        // well as an added or removed entry. Unlike Tree, this throws when the root does not
        // exist.
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        {
            const std::string name = std::filesystem::relative(entry.path(), root).generic_string();
            // The prefix test leaves out the log, since the calls under test write error lines to
            // it.
            if (name.rfind("system.log", 0) != 0)
                entries.push_back(name + (entry.is_regular_file() ? ":" + ReadWholeFile(entry.path()) : ""));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }

    TPlayerProfileManager* manager = nullptr;
    TPlayerProfileManager* previousManager = nullptr;
};
