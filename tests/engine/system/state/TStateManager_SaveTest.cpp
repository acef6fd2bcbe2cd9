/*
 * Checks what a save puts on disk and what remains when it fails. The packed file is read by an
 * independent Python script, so a mistake shared by the game's own writer and reader would still
 * show. The failure tests keep a copy of the previous save and compare it byte for byte after the
 * failed one. Others cover the limits on path lengths and the cluster pointers that a save clears.
 */
#include "engine/system/state/TStateManager.h"

#include "FatalMatcher.h"
#include "engine/system/PythonReader.h"
#include "engine/system/StateFixture.h"
#include "core/stream/CompressedFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using TStateManager_SaveTest = StateTest;

// Unpacks a state file with zlib and prints its "INDA" and "TSST" headers
// and then every 32-bit word of the parts.
const char* const StateReader = R"(
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
magic, size, packed, pad, reserved = struct.unpack_from('<4sIB3sI', data, 0)
body = zlib.decompress(data[16:])
tag, version, name = struct.unpack_from('<4sI32s', body, 0)
print(magic.decode(), packed, size == len(body), tag.decode(), version, name.rstrip(b'\0').decode())
print(' '.join(str(w) for w in struct.unpack_from('<%dI' % ((len(body) - 40) // 4), body, 40)))
)";

// The unpacked header takes 40 bytes, so the first word, 100, is at 40 and its check word at 44
// holds 44. Each check word is its own offset, which is where the part before it ended. Next come
// 101 at 48 with 52, then b's 201 at 56 with 60. Parts without data get no check word, so empty
// leaves no trace.
TEST_F(TStateManager_SaveTest, ASaveHoldsTheHeaderAndEveryPartFollowedByItsCheckWord)
{
    // Every pass; passes 1 and 3; none at all, as the particle manager.
    TValueState a(0x1f, 100), b(0x0a, 200), empty(0);
    state->AddMethod(&a);
    state->AddMethod(&b);
    state->AddMethod(&empty);
    state->level = "forest01";

    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    EXPECT_EQ(RunPython(StateReader, "save/slot1.save"),
              "INDA 1 True TSST 103 forest01\n"
              "100 44 101 52 201 60 102 68 103 76 203 84 104 92\n");
    EXPECT_EQ(a.saves + b.saves + empty.saves, 15);
    EXPECT_FALSE(std::filesystem::exists("save/slot1.save.comp"));
    EXPECT_FALSE(std::filesystem::exists("save/slot1.save.new"));
}

TEST_F(TStateManager_SaveTest, WithoutALevelTheNameIsEmpty)
{
    ASSERT_EQ(state->Save("empty"), TStateManager::StateDone);
    // The empty name leaves a space at the end of the first line. Without objects the body is just
    // the 40-byte header, so the second line has no words.
    EXPECT_EQ(RunPython(StateReader, "save/empty.save"), "INDA 1 True TSST 103 \n\n");
}

TEST_F(TStateManager_SaveTest, AFailedSaveKeepsThePreviousSave)
{
    TValueState a(0x1f, 100);
    state->AddMethod(&a);
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    const std::string before = ReadWholeFile("save/slot1.save");

    a.Set(500);
    // Passes 0 and 1 succeed before the failure. The old file can stay intact because the new data
    // does not go straight into it, and the value 500 would make an overwritten file differ.
    a.failSaveAt = 2;
    EXPECT_EQ(state->Save("slot1"), TStateManager::StateObjectFailed);
    EXPECT_EQ(ReadWholeFile("save/slot1.save"), before);
    EXPECT_TRUE(LogHas("TStateManager::Save(): error: 'save/slot1.save': state object 0 failed in pass 2"));
    EXPECT_FALSE(std::filesystem::exists("save/slot1.save.comp"));
    EXPECT_FALSE(std::filesystem::exists("save/slot1.save.new"));
}

TEST_F(TStateManager_SaveTest, AFailedWriteFailsTheSaveKeepsThePreviousSaveAndSaysWhy)
{
    TValueState a(0x1f, 100);
    state->AddMethod(&a);
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    const std::string before = ReadWholeFile("save/slot1.save");
    // The new file cannot be written where a folder stands.
    std::filesystem::create_directory("save/slot1.save.tmp");

    a.Set(500);
    // The folder has the name that the save uses for its new file, the target path with .tmp
    // added. Opening it for writing fails, and the system's reason goes into the log.
    EXPECT_EQ(state->Save("slot1"), TStateManager::StateNoFile);
    EXPECT_EQ(ReadWholeFile("save/slot1.save"), before);
    EXPECT_TRUE(LogHas("TStateManager::Save(): error: 'save/slot1.save': unable to create the file: Is a directory"));
}

TEST_F(TStateManager_SaveTest, AFileThatCannotBeCreatedFails)
{
    std::ofstream("blocker") << "a file, not a folder";
    // A plain file is used as the folder, so no path below it can be created.
    state->SetSaveFolder("blocker");
    EXPECT_EQ(state->Save("slot1"), TStateManager::StateNoFile);
    EXPECT_TRUE(LogHas("TStateManager::Save(): error: 'blocker/slot1.save': unable to create the file: Not a directory"));
}

TEST_F(TStateManager_SaveTest, ASaveForgetsTheCachedClusterObjects)
{
    int object = 0;
    void* cached = &object;
    // The cluster gets the address of the pointer, not of the object. That lets the save set the
    // variable itself to null and then empty the list.
    g_Cluster->AddPointer(&cached);
    ASSERT_EQ(state->Save("slot1"), TStateManager::StateDone);
    EXPECT_EQ(cached, nullptr);
    EXPECT_EQ(g_Cluster->GetPointerCount(), 0);
}

TEST_F(TStateManager_SaveTest, APathOfMoreThan255CharactersIsFatal)
{
    // With "save/" and ".save" the path has 5 + 250 + 5 = 260 characters, too many for an array of
    // 256 with its terminator.
    const std::string name(250, 'n');
    EXPECT_FATAL(state->Save(name.c_str()), "SArray<char,256,0>::SetCount", "count too big");
}

TEST_F(TStateManager_SaveTest, TheSaveFolderKeepsItsValueWhenANewOneIsTooLong)
{
    EXPECT_STREQ(state->GetSaveFolder(), "save");
    // One character above the limit of 255. Unlike a path that is too long, this is logged and
    // refused, and the old folder stays in use.
    state->SetSaveFolder(std::string(256, 'f').c_str());
    EXPECT_STREQ(state->GetSaveFolder(), "save");
    EXPECT_TRUE(LogHas("TStateManager::SetSaveFolder(): error: a save folder has at most 255 characters"));
}

} // namespace
