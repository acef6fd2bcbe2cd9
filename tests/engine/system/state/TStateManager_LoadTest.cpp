/*
 * Checks how a state file is read back and when a load is refused, deferred or undone. Most tests
 * save first, change the values and load again, so that restored values differ from those in
 * memory. Damaged files are made by unpacking a good save, editing its bytes and packing it again.
 * The fixture's level, pending and requests members play the part of the resource manager: they
 * say which level is current, whether a level load is under way and which levels were asked for.
 */
#include "engine/system/state/TStateManager.h"

#include "engine/system/StateFixture.h"
#include "core/stream/CompressedFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Three objects take part: a has data in all five passes, b with mask 0x0a in passes 1 and 3, and
// empty in none. The level name set here goes into the header of the saves and is compared again
// on loading.
class TStateManager_LoadTest : public StateTest
{
protected:
    void SetUp() override
    {
        StateTest::SetUp();
        state->AddMethod(&a);
        state->AddMethod(&b);
        state->AddMethod(&empty);
        state->level = "forest01";
    }

    // The unpacked bytes of a state file.
    static std::string Unpack(const char* path)
    {
        DArray<uint8_t, 0> bytes;
        // This has to be an EXPECT, because an ASSERT can't be used in a function that returns a
        // value.
        EXPECT_EQ(__ReadFileOverlapped(path, &bytes), ReadDone);
        return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Count());
    }

    // Packs bytes into a state file, as a save would.
    static void Repack(const char* path, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of this statement, which closes the file.
        // The bytes are therefore on disk before the compressor opens it.
        std::ofstream("raw.bin", std::ios::binary) << bytes;
        ASSERT_EQ(__CompressFile("raw.bin", path), CompressDone);
    }

    TValueState a{0x1f, 100};
    TValueState b{0x0a, 200};
    TValueState empty{0};
};

TEST_F(TStateManager_LoadTest, ASavedStateLoadsBackThroughAllFivePasses)
{
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    // Set(n) stores n to n + 4, one value for each pass, so Set(0) leaves 0, 1, 2, 3, 4.
    a.Set(0);
    b.Set(0);

    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateDone);
    EXPECT_EQ(a.Values(), (std::vector<int32_t>{100, 101, 102, 103, 104}));
    // Just the values of passes 1 and 3 come from the file. The values 0, 2 and 4 are those of
    // Set(0), as b stored nothing in these passes.
    EXPECT_EQ(b.Values(), (std::vector<int32_t>{0, 201, 2, 203, 4}));
    // Three objects times five passes makes 15 calls, including those for objects without data in
    // a pass.
    EXPECT_EQ(a.loads + b.loads + empty.loads, 15);
    EXPECT_TRUE(state->requests.empty());
}

TEST_F(TStateManager_LoadTest, APartCutByOneByteFailsAtItsCheckWordAndLeavesTheStateAsItWas)
{
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    // b's part of pass 1 is the word at 56; take its last byte away. b then
    // reads the first byte of its check word, and the word read as its check
    // word is 0, 0, 0 and the first byte of a's next part (102): 0x66000000.
    std::string bytes = Unpack("save/slot1.save");
    // The word occupies bytes 56 to 59, so byte 59 is its last one. b still reads four bytes and
    // ends at 60, where the check word should say 60.
    bytes.erase(59, 1);
    Repack("save/slot1.save", bytes);
    a.Set(10);
    b.Set(20);

    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateCheckFailed);
    EXPECT_TRUE(LogHas("TStateManager::Load(): error: 'save/slot1.save': the part of state object 1 in pass 1 "
                       "ends at 60, its check word says 1711276032"));
    // Pass 0 and a's part of pass 1 had been read before the error, yet neither object keeps any
    // of it.
    EXPECT_EQ(a.Values(), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    EXPECT_EQ(b.Values(), (std::vector<int32_t>{20, 21, 22, 23, 24}));
}

TEST_F(TStateManager_LoadTest, AFailingObjectFailsTheLoadAndLeavesTheStateAsItWas)
{
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    a.Set(10);
    b.Set(20);
    // By pass 3 the objects have gone through three complete passes, so a late failure must not
    // leave a mixture of old and loaded values.
    b.failLoadAt = 3;

    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateObjectFailed);
    EXPECT_TRUE(LogHas("TStateManager::Load(): error: 'save/slot1.save': state object 1 failed in pass 3"));
    EXPECT_EQ(a.Values(), (std::vector<int32_t>{10, 11, 12, 13, 14}));
    b.failLoadAt = -1;
    EXPECT_EQ(b.Values(), (std::vector<int32_t>{20, 21, 22, 23, 24}));
}

TEST_F(TStateManager_LoadTest, FilesThatAreRefusedBeforeAnyObjectIsAsked)
{
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    const std::string good = Unpack("save/slot1.save");
    struct TCase
    {
        const char* what;
        std::string bytes;
        int result;
        const char* logged;
    };
    std::string version102 = good;
    // Byte 4 is the low byte of the little-endian version, right after the four magic characters.
    // Changing it from 103 to 102 leaves the rest of the file valid.
    version102[4] = 102;
    std::string otherMagic = good;
    otherMagic[3] = 'X';
    const TCase cases[] = {
        {"version 102", version102, TStateManager::StateBadVersion, "'save/case.save': version 102, expected 103"},
        {"another magic", otherMagic, TStateManager::StateNoFile, "'save/case.save': not a game-state file"},
        {"cut in the header", good.substr(0, 39), TStateManager::StateNoFile, "'save/case.save': not a game-state file"},
    };
    for (const TCase& c : cases)
    {
        Repack("save/case.save", c.bytes);
        // An unreadable file and one that is no state file give the same result code, so the
        // logged text is what tells them apart.
        EXPECT_EQ(state->Load("save/case.save"), c.result) << c.what;
        EXPECT_TRUE(LogHas(c.logged)) << c.what;
    }
    EXPECT_EQ(state->Load("save/missing.save"), TStateManager::StateNoFile);
    EXPECT_TRUE(LogHas("'save/missing.save': unable to read the file"));
    // The refusals come from the file and its header alone, before an object is asked to load and
    // could change.
    EXPECT_EQ(a.loads + b.loads + empty.loads, 0);
}

TEST_F(TStateManager_LoadTest, AStateOfAnotherLevelRequestsThatLevelFirst)
{
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    a.Set(0);
    state->level = "forest02";

    // The save names forest01 while forest02 is current. Load asks for the level, remembers the
    // file and still returns StateDone, so callers can't take that result as proof that the values
    // are restored.
    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateDone);
    EXPECT_EQ(state->requests, std::vector<std::string>{"forest01"});
    EXPECT_STREQ(state->GetWaitingStateFile(), "save/slot1.save");
    EXPECT_EQ(a.loads, 0);

    // The level has loaded; its name may differ in case.
    state->level = "FOREST01";
    // A load that is still pending would defer the state again. With it finished and the names
    // equal apart from case, the second call restores the values and makes no further request.
    state->pending = 0;
    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateDone);
    EXPECT_EQ(state->requests.size(), 1u);
    EXPECT_STREQ(state->GetWaitingStateFile(), "");
    EXPECT_EQ(a.Values()[0], 100);
}

TEST_F(TStateManager_LoadTest, ALevelLoadThatIsAlreadyPendingDefersTheState)
{
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    // The level is already the right one here, so the pending load alone holds the state back, and
    // no second level is requested.
    state->pending = 1;
    EXPECT_EQ(state->Load("save/slot1.save"), TStateManager::StateDone);
    EXPECT_TRUE(state->requests.empty());
    EXPECT_EQ(a.loads, 0);
}

TEST_F(TStateManager_LoadTest, LoadLatestLoadsTheNewestSave)
{
    EXPECT_EQ(state->LoadLatest(), TStateManager::StateNoFile);

    ASSERT_EQ(state->Save("newer"), TStateManager::StateDone);
    a.Set(300);
    ASSERT_EQ(state->Save("older"), TStateManager::StateDone);
    // A folder that merely looks like a save is no candidate.
    std::filesystem::create_directory("save/folder.save");
    // Explicit times, counted from one moment, make the order independent of how fast the files
    // were written. "newer" was saved first with 100 but is dated an hour later than "older" with
    // 300, so the order of creation can't decide. The folder has the latest time and would win if
    // it counted.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time("save/older.save", now - std::chrono::hours(2));
    std::filesystem::last_write_time("save/newer.save", now - std::chrono::hours(1));
    std::filesystem::last_write_time("save/folder.save", now);

    a.Set(0);
    EXPECT_EQ(state->LoadLatest(), TStateManager::StateDone);
    EXPECT_EQ(a.Values()[0], 100);

    // The newest file is taken as it is spelled, whatever the case of its
    // extension.
    std::filesystem::rename("save/older.save", "save/Older.SAVE");
    // This save is now the latest, so the value changes from 100 to 300. A search that matched the
    // extension exactly would load newer.save again.
    std::filesystem::last_write_time("save/Older.SAVE", now);
    EXPECT_EQ(state->LoadLatest(), TStateManager::StateDone);
    EXPECT_EQ(a.Values()[0], 300);
}

TEST_F(TStateManager_LoadTest, FinalizeForgetsTheStateObjects)
{
    EXPECT_EQ(state->GetMethodCount(), 3);
    state->FinalizeManager();
    EXPECT_EQ(state->GetMethodCount(), 0);
}

} // namespace
