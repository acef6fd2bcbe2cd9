/*
 * Checks the lists of positions that a sound manager keeps over its pool of sounds: how they are
 * handed out and restored as memory blocks, how bad contents are replaced, and how sounds come
 * back to the free stack. A restore has two steps: SetBlock accepts a list by its size and count,
 * and OnClusterLoad later checks the positions and makes the restored playing sounds play again.
 * When either step refuses, the free stack is rebuilt from the pooled positions and the playing
 * list is emptied. Start has to come first in each test, since it gives the manager the sounds
 * that the positions refer to.
 */
#include "SoundPoolFixture.h"

#include <atomic>
#include <cstring>
#include <thread>

using SoundDataWriter::ConstantPcm;

namespace {

TSoundIndexList MakeList(std::initializer_list<int32_t> entries)
{
    TSoundIndexList list;
    for (int32_t entry : entries)
        list.Push(entry);
    return list;
}

// Copies only the first count entries, so whatever lies in the rest of the array cannot affect a
// comparison.
std::vector<int32_t> Entries(const TSoundIndexList& list)
{
    return std::vector<int32_t>(list.entries, list.entries + list.count);
}

} // namespace

TEST_F(SoundPoolTest, TheListsAreTheManagersMemoryBlocks)
{
    Start(4);
    EXPECT_EQ(manager->GetBlockCount(), 3);
    // Three lists of 1028 bytes each: 3 * 1028 = 3084.
    EXPECT_EQ(manager->GetDataSize(), 3084);
    for (int i = 0; i < 3; ++i)
    {
        const void* data = nullptr;
        int32_t size = 0;
        ASSERT_EQ(manager->GetBlock(i, &data, &size), 0);
        // The block is the list itself and not a copy, so its address must match.
        EXPECT_EQ(data, &List(i));
        EXPECT_EQ(size, 1028);
    }
    // Descending order with position 2 left out differs from a rebuilt stack of 0 to 3, so reading
    // it back proves that SetBlock kept the contents.
    const TSoundIndexList free = MakeList({3, 1, 0});
    EXPECT_EQ(manager->SetBlock(TXAudio2SoundManager::ListFree, &free, sizeof(free)), 0);
    EXPECT_TRUE(manager->flags & TXAudio2SoundManager::FlagListsRestored);
    EXPECT_EQ(Entries(List(TXAudio2SoundManager::ListFree)), (std::vector<int32_t>{3, 1, 0}));
}

TEST_F(SoundPoolTest, BadBlocksAreRefusedAndTheListsRebuilt)
{
    Start(4);
    const TSoundIndexList playing = MakeList({2});
    // A valid restore sets the flag and fills the playing list, which gives the first refusal
    // below something to undo.
    ASSERT_EQ(manager->SetBlock(TXAudio2SoundManager::ListPlaying, &playing, sizeof(playing)), 0);
    TSoundIndexList tooMany;
    // One more than the 256 positions a list can hold. The size of this block is right, so only
    // its count can get it refused.
    tooMany.count = 257;
    struct TCase
    {
        const void* data;
        int32_t size;
        const char* line;
    };
    // The first block fails on its size, and its message says count 0 although the list passed
    // holds one entry.
    const TCase cases[] = {
        {&playing, 1000,
         "TXAudio2SoundManager::SetBlock(): error: block 1 of 1000 bytes is no list of positions (count 0); the "
         "lists are rebuilt"},
        {&tooMany, sizeof(tooMany),
         "TXAudio2SoundManager::SetBlock(): error: block 1 of 1028 bytes is no list of positions (count 257); the "
         "lists are rebuilt"},
    };
    for (const TCase& test : cases)
    {
        EXPECT_EQ(manager->SetBlock(TXAudio2SoundManager::ListPlaying, test.data, test.size), 1);
        EXPECT_EQ(LogLines().back(), test.line);
        EXPECT_EQ(Entries(List(TXAudio2SoundManager::ListFree)), (std::vector<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
        EXPECT_FALSE(manager->flags & TXAudio2SoundManager::FlagListsRestored);
    }
}

TEST_F(SoundPoolTest, RestoredListsWithForeignOrRepeatedPositionsAreRebuilt)
{
    struct TCase
    {
        TSoundIndexList free;
        TSoundIndexList playing;
        const char* line;
    };
    // With 4 sounds the valid positions are 0 to 3, so 4 is the first one outside. In the last
    // case 3 stands in both lists and the playing list is named, because the free stack is checked
    // before it.
    const TCase cases[] = {
        {MakeList({0, 1}), MakeList({4}),
         "TXAudio2SoundManager::_ValidateLists(): error: position 4 of the playing list is outside the pool (4 "
         "sounds); the lists are rebuilt"},
        {MakeList({0, 1, 1}), MakeList({}),
         "TXAudio2SoundManager::_ValidateLists(): error: position 1 of the free stack is twice (4 sounds); the lists "
         "are rebuilt"},
        {MakeList({0, 3}), MakeList({3}),
         "TXAudio2SoundManager::_ValidateLists(): error: position 3 of the playing list is twice (4 sounds); the "
         "lists are rebuilt"},
    };
    Start(4);
    for (const TCase& test : cases)
    {
        // Size and count are right in each case, so SetBlock lets the lists through; the wrong
        // positions come to light only in OnClusterLoad.
        manager->SetBlock(TXAudio2SoundManager::ListFree, &test.free, sizeof(test.free));
        manager->SetBlock(TXAudio2SoundManager::ListPlaying, &test.playing, sizeof(test.playing));
        manager->OnClusterLoad();
        EXPECT_EQ(LogLines().back(), test.line);
        EXPECT_EQ(Entries(List(TXAudio2SoundManager::ListFree)), (std::vector<int32_t>{0, 1, 2, 3}));
        EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
    }
}

TEST_F(SoundPoolTest, RestoredPlayingSoundsPlayAgainAtTheClusterLoad)
{
    TXAudio2SoundData* data = AddData("loop", ConstantPcm(1, 20, 100), TXAudio2SoundData::FlagLoop);
    Start(4);
    // Puts the record into the state a restore would leave: playing and marked as started, but
    // with no voice set here. OnClusterLoad has to provide the voice.
    sounds[2].pSoundData = data;
    sounds[2].state = TSound::StatePlaying;
    sounds[2].flags |= TXAudio2Sound::FlagVoiceStarted;
    const TSoundIndexList free = MakeList({0, 1, 3});
    const TSoundIndexList playing = MakeList({2});
    manager->SetBlock(TXAudio2SoundManager::ListFree, &free, sizeof(free));
    manager->SetBlock(TXAudio2SoundManager::ListPlaying, &playing, sizeof(playing));
    manager->OnClusterLoad();
    EXPECT_FALSE(manager->flags & TXAudio2SoundManager::FlagListsRestored);
    EXPECT_NE(sounds[2].voice, nullptr);
    EXPECT_TRUE(sounds[2].IsPlaying());
    EXPECT_EQ(Entries(List(TXAudio2SoundManager::ListPlaying)), (std::vector<int32_t>{2}));
    Update();
    EXPECT_TRUE(sounds[2].flags & TXAudio2Sound::FlagVoiceStarted);
}

TEST_F(SoundPoolTest, OnlyTheFirst256RecordsArePooled)
{
    Start(300);
    const std::vector<std::string> lines = LogLines("SetArray");
    EXPECT_EQ(lines, std::vector<std::string>{"TXAudio2SoundManager::SetArray(): error: 300 sounds; the first 256 are pooled"});
    EXPECT_EQ(manager->GetSoundCount(), 256);
    EXPECT_EQ(List(TXAudio2SoundManager::ListFree).count, 256);
    TSound* sound = nullptr;
    // Pooled positions end at 255, so 256 is the first that yields no sound. Record 299 lies in
    // the same array but outside the pool and therefore gets -1.
    EXPECT_EQ(manager->GetSound(&sound, 256), nullptr);
    EXPECT_EQ(manager->_GetSoundIndex(&sounds[299]), -1);
}

TEST_F(SoundPoolTest, PoolMessagesNameTheirOperation)
{
    Start(2);
    // Belongs to no pool, so each call below must report it and leave the playing list alone.
    TXAudio2Sound outside;
    EXPECT_EQ(manager->_GetSoundIndex(nullptr), -1);
    EXPECT_EQ(LogLines().back(), "TXAudio2SoundManager::_GetSoundIndex(): error: null sound.");
    manager->_OnSoundPlayed(&outside);
    EXPECT_EQ(LogLines().back(), "TXAudio2SoundManager::_OnSoundPlayed(): error: Unknown sound index.");
    manager->_FreeDynamicSound(&outside);
    EXPECT_EQ(LogLines().back(), "TXAudio2SoundManager::_FreeDynamicSound(): error: Tried to free a non-dynamic sound.");
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
}

TEST_F(SoundPoolTest, SoundsMadeOnAnotherThreadShareThePoolSafely)
{
    TXAudio2SoundData* data = AddData("shot", ConstantPcm(1, 5, 100));
    Start(64);
    // Both threads use these: the maker counts into made, and done ends the loop of updates on
    // this thread.
    std::atomic<bool> done{false};
    std::atomic<int> made{0};
    std::thread maker([&] {
        for (int i = 0; i < 300; ++i)
        {
            // The 300 requests meet a pool of 64, so a null result is accepted; only sounds really
            // made are counted and stopped.
            if (TSound* sound = manager->CreateDynamicSoundEx(data, nullptr, TSound::ParamVolumeNow, 0.5f, -1, 0))
            {
                ++made;
                sound->Stop(1);
            }
            std::this_thread::yield();
        }
        done = true;
    });
    while (!done)
        Update();
    // The maker uses locals of this test by reference, so it must have ended before they go.
    maker.join();
    // Sounds stopped after the loop's last update still need updates to return to the free stack.
    // All 64 must be back afterwards, or a position was lost between the threads.
    Update(2);
    EXPECT_GT(made, 0);
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
    EXPECT_EQ(List(TXAudio2SoundManager::ListFree).count, 64);
}

TEST_F(SoundPoolTest, VoiceWordsOfALoadedArrayAreForgotten)
{
    Start(2);
    TXAudio2Sound loaded[2];
    for (TXAudio2Sound& sound : loaded)
    {
        sound.state = TSound::StatePlaying;
        // An address where no voice lives, so any call through it would go wrong. SetArray has to
        // drop it before the manager works with the records.
        sound.voice = reinterpret_cast<IXAudio2SourceVoice*>(intptr_t{0x1234});
        sound.MarkFinished();
    }
    manager->SetArray(TSound::TypeId, loaded, 2);
    for (TXAudio2Sound& sound : loaded)
    {
        EXPECT_EQ(sound.voice, nullptr);
        EXPECT_FALSE(sound.IsFinished());
    }
    // Stopping audio touches every record: nothing of the old voices is used.
    manager->_Stop();
    // The manager goes on using the array it was given, and loaded ends with this test, so it is
    // taken away first.
    manager->SetArray(TSound::TypeId, nullptr, 0);
}
