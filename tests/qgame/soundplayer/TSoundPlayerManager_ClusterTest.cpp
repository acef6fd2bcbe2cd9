/*
 * Follows the sound player through the life of a level: loading starts ambience and music,
 * unloading empties the handles, and a saved game stores the state as 27 blocks. The player keeps
 * pooled sounds in handles, which are saved as positions in the pool and turned back into sounds
 * on restore. Menu emitters are cluster handles with a cached pointer that is never taken from
 * saved bytes. The last test checks that a handle lets go of a finished sound before the pool
 * reuses its record.
 */
#include "qgame/sound/SoundPlayerFixture.h"

#include "core/math/TRandom.h"
#include "core/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using TPlayerClusterTest = SoundPlayerTest;

namespace {

// A block's bytes as GetBlock hands them out.
std::vector<uint8_t> BlockBytes(TSoundPlayerManager* player, int index, int* result)
{
    const void* data = nullptr;
    int32_t size = -1;
    *result = player->GetBlock(index, &data, &size);
    // A refused block, or one whose pointer or size was left unset, gives an empty vector; the
    // caller tells the cases apart by the result. Otherwise the bytes are copied, so later changes
    // to the player do not alter them.
    if (*result != 0 || !data || size < 0)
        return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

std::vector<std::string> SortedTexts(TSoundList& list)
{
    std::vector<std::string> texts;
    for (int i = 0; i < list.Count(); ++i)
        texts.push_back(list.Entry(i).GetText());
    // Sorting takes the order out of the comparison: two lists match when they hold the same
    // entries, however they were shuffled.
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

TEST_F(TPlayerClusterTest, ALoadChoosesTheForestPlaysTheAmbienceAtItsEmittersAndStartsTheMusic)
{
    LoadLevel();
    const int forest = manager->FindReverbPresetIndex(TName("Forest"), -1);
    ASSERT_GE(forest, 0);
    EXPECT_EQ(manager->AppliedReverbIndex(), forest);
    EXPECT_EQ(manager->AmbientReverbIndex(), forest);
    const char* const ambient[] = {"Ambient01", "Ambient02", "Ambient03"};
    // In rows of eight these are columns 0, 2 and 6 of the last row: 18 is 2 * 8 + 2.
    const int emitters[] = {16, 18, 22};
    for (int i = 0; i < 3; ++i)
    {
        TXAudio2Sound* sound = LastPlaying(ambient[i]);
        ASSERT_NE(sound, nullptr) << ambient[i];
        EXPECT_EQ(sound->pNode, LevelNode(emitters[i])) << ambient[i];
    }
    ASSERT_FALSE(player->GetHandle(TSoundPlayerManager::HandleMusic).IsEmpty());
    EXPECT_EQ(DataName(Handle(TSoundPlayerManager::HandleMusic)).rfind("Music", 0), 0u);
    EXPECT_EQ(player->IsTruckMotionOn(), 0);
    // The player hears the pool's ends from now on.
    const auto& listeners = manager->soundMethods;
    EXPECT_NE(std::find(listeners.Data(), listeners.Data() + listeners.Count(), player),
              listeners.Data() + listeners.Count());
}

TEST_F(TPlayerClusterTest, EveryLoadShufflesTheListsAndKeepsTheirEntries)
{
    using namespace SoundPlayerSounds;
    // Taken before the load, which is what shuffles the lists. Written with its full scope, the
    // List type is not confused with the fixture's List method.
    std::vector<std::vector<std::string>> before;
    for (int list = 0; list < ListCount; ++list)
        before.push_back(SortedTexts(Variants(static_cast<::SoundPlayerSounds::List>(list))));
    g_Random.Seed(4661);
    LoadLevel();
    for (int list = 0; list < ListCount; ++list)
        EXPECT_EQ(SortedTexts(Variants(static_cast<::SoundPlayerSounds::List>(list))), before[list]) << list;
    // The 2n swaps of eight entries leave them in another order.
    std::vector<std::string> music;
    for (int i = 0; i < 8; ++i)
        music.push_back(Variants(Music).Entry(i).GetText());
    EXPECT_NE(music, before[Music]);
}

TEST_F(TPlayerClusterTest, AnUnloadEmptiesTheHandlesAndForgetsTheMachine)
{
    LoadLevel();
    TNode node;
    // Fills handles and sets a machine first, so that the empty state after the unload is a real
    // change.
    player->SetPlayerVehicle(TSoundPlayerManager::KindCutter, &node);
    player->SetSawmillEmitter(&node);
    g_Cluster->__Unload();
    for (int role = 0; role < TSoundPlayerManager::HandleCount; ++role)
        EXPECT_TRUE(player->GetHandle(role).IsEmpty()) << role;
    EXPECT_EQ(player->GetCurrentKind(), -1);
    EXPECT_EQ(player->GetEngineOffSound(), nullptr);
}

// The sounds in the handles belong to the pool, so they must be dropped when audio goes down in
// pass 0. Passes 1 to 3 leave audio off, and pass 4 brings it back. The player itself reads and
// writes nothing here: the stream stays at position 0 throughout, its state being carried by the
// blocks.
TEST_F(TPlayerClusterTest, LoadingAStateStopsAudioAtPassZeroAndStartsItAtPassFour)
{
    LoadLevel();
    TNode node;
    player->SetPlayerVehicle(TSoundPlayerManager::KindLifter, &node);
    uint8_t bytes[16] = {};
    TMemoryStream stream;
    ASSERT_EQ(stream.Open(bytes, sizeof(bytes)), 0);
    for (int pass = 0; pass < 5; ++pass)
        EXPECT_EQ(player->OnSaveState(pass, &stream), 0);
    EXPECT_EQ(stream.GetPosition(), 0);

    EXPECT_EQ(player->OnLoadState(0, &stream), 0);
    EXPECT_EQ(TXAudio2SoundManager::Engine(), nullptr);
    for (int role = 0; role < TSoundPlayerManager::HandleCount; ++role)
        EXPECT_TRUE(player->GetHandle(role).IsEmpty()) << role;
    EXPECT_EQ(player->GetEngineOffSound(), nullptr);
    for (int pass = 1; pass < 4; ++pass)
        EXPECT_EQ(player->OnLoadState(pass, &stream), 0);
    EXPECT_EQ(TXAudio2SoundManager::Engine(), nullptr);
    EXPECT_EQ(player->OnLoadState(4, &stream), 0);
    EXPECT_NE(TXAudio2SoundManager::Engine(), nullptr);
    EXPECT_EQ(stream.GetPosition(), 0);
}

TEST_F(TPlayerClusterTest, TheTwentySevenBlocksRoundTripWithTheirResults)
{
    LoadLevel();
    EXPECT_EQ(player->GetBlockCount(), 27);
    // The sum of the blocks: 8 opaque bytes, 24 emitters of 16 bytes (384), 4 for the kind, 4 for
    // the mute flag, and 23 handle blocks of 4 (92) make 492.
    EXPECT_EQ(player->GetDataSize(), 492);
    TNode node;
    player->SetPlayerVehicle(TSoundPlayerManager::KindFeller, &node);
    player->SetSawmillEmitter(&node);
    const uint8_t opaque[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(player->SetBlock(TSoundPlayerManager::BlockOpaque, opaque, 8), 0);
    const int32_t muted = 1;
    ASSERT_EQ(player->SetBlock(TSoundPlayerManager::BlockMute, &muted, 4), 0);
    // A resolved emitter: its cache is not written.
    ASSERT_NE(TSoundPlayerManager::s_MenuEmitters[5].Get(), nullptr);

    std::vector<std::vector<uint8_t>> blocks;
    for (int i = 0; i < 27; ++i)
    {
        int result = -1;
        blocks.push_back(BlockBytes(player, i, &result));
        EXPECT_EQ(result, 0) << i;
    }
    EXPECT_EQ(blocks[0], std::vector<uint8_t>(opaque, opaque + 8));
    ASSERT_EQ(blocks[1].size(), 384u);
    for (int i = 0; i < 24; ++i)
    {
        uint32_t handle = 0;
        // Starts at 1, so the zero expected below can only come from the block. Each 16-byte
        // record holds the handle at offset 0 and the cached pointer at offset 8.
        uint64_t cache = 1;
        std::memcpy(&handle, blocks[1].data() + 16 * i, 4);
        std::memcpy(&cache, blocks[1].data() + 16 * i + 8, 8);
        EXPECT_EQ(handle, TClusterHandle::Make(TNode::TypeId, i).Value()) << i;
        EXPECT_EQ(cache, 0u) << i;
    }
    int32_t kind = 0;
    std::memcpy(&kind, blocks[2].data(), 4);
    EXPECT_EQ(kind, TSoundPlayerManager::KindFeller);
    for (int role = 0; role < TSoundPlayerManager::HandleCount; ++role)
    {
        int32_t position = 0;
        ASSERT_EQ(blocks[4 + role].size(), 4u);
        std::memcpy(&position, blocks[4 + role].data(), 4);
        EXPECT_EQ(position, player->GetHandle(role).position) << role;
    }
    const TSound* feller = player->GetHandle(TSoundPlayerManager::HandleFellerEngine).sound;
    // At least one handle must hold a sound, or the comparison after the restore would only match
    // empty handles with empty ones.
    ASSERT_NE(feller, nullptr);

    // Into a fresh player, as a saved game restores them.
    TSoundPlayerManager restored;
    // Only positions were saved, so the sound pointers compared below have to be found again in
    // the pool, which is still the same one. The menu emitters are static and shared by both
    // players.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(restored.SetBlock(i, blocks[i].data(), static_cast<int32_t>(blocks[i].size())), 0) << i;
    EXPECT_EQ(restored.GetCurrentKind(), TSoundPlayerManager::KindFeller);
    EXPECT_EQ(restored.IsMuted(), 1);
    for (int role = 0; role < TSoundPlayerManager::HandleCount; ++role)
    {
        EXPECT_EQ(restored.GetHandle(role).sound, player->GetHandle(role).sound) << role;
        EXPECT_EQ(restored.GetHandle(role).position, player->GetHandle(role).position) << role;
    }
    EXPECT_EQ(TSoundPlayerManager::s_MenuEmitters[5].Get(), LevelNode(5));
    restored.OnClusterUnload();
}

// Images and saved games from elsewhere: the cache words they carry are
// never used, and blocks of the wrong size are refused.
TEST_F(TPlayerClusterTest, WritingTheEmittersDropsTheirCachesAndBadBlocksAreRefused)
{
    LoadLevel();
    // Resolves entry 0 to node 0 first, so a cache that survived the write would still answer node
    // 0 instead of node 23.
    TNode* first = TSoundPlayerManager::s_MenuEmitters[0].GetAs<TNode>();
    ASSERT_EQ(first, LevelNode(0));
    // The filler leaves nonzero garbage in the cache words; following one as a pointer would crash
    // or give a wrong node. The handles are written in reverse, so entry 0 names node 23 and entry
    // 23 names node 0.
    std::vector<uint8_t> emitters(384, 0xEE);
    for (int i = 0; i < 24; ++i)
    {
        const uint32_t handle = TClusterHandle::Make(TNode::TypeId, 23 - i).Value();
        std::memcpy(emitters.data() + 16 * i, &handle, 4);
    }
    ASSERT_EQ(player->SetBlock(TSoundPlayerManager::BlockMenuEmitters, emitters.data(), 384), 0);
    EXPECT_EQ(TSoundPlayerManager::s_MenuEmitters[0].Get(), LevelNode(23));

    const uint8_t bytes[400] = {};
    EXPECT_EQ(player->SetBlock(TSoundPlayerManager::BlockMenuEmitters, bytes, 192), 1);
    EXPECT_EQ(player->SetBlock(TSoundPlayerManager::BlockOpaque, bytes, 4), 1);
    EXPECT_EQ(player->SetBlock(TSoundPlayerManager::BlockKind, bytes, 8), 1);
    EXPECT_EQ(player->SetBlock(TSoundPlayerManager::BlockFirstHandle, bytes, 0), 1);
    // Blocks run from 0 to 26, so 27 is the first index past the end.
    EXPECT_EQ(player->SetBlock(27, bytes, 4), 1);
    EXPECT_EQ(LogLines("TSoundPlayerManager::SetBlock(): error: block 1 size 192 (384 expected)").size(), 1u);
    EXPECT_EQ(LogLines("TSoundPlayerManager::SetBlock(): error: block 0 size 4 (8 expected)").size(), 1u);
    EXPECT_EQ(LogLines("TSoundPlayerManager::SetBlock(): error: block 2 size 8 (4 expected)").size(), 1u);
    EXPECT_EQ(LogLines("TSoundPlayerManager::SetBlock(): error: block 4 size 0 (4 expected)").size(), 1u);
    EXPECT_EQ(TSoundPlayerManager::s_MenuEmitters[0].Get(), LevelNode(23));

    // A position that names no pooled sound is not an error: the block is accepted with 0, and the
    // handle becomes empty with its position set to -1.
    for (int32_t position : {-1, -5, 64, 4661})
    {
        EXPECT_EQ(player->SetBlock(TSoundPlayerManager::BlockFirstHandle + 13, &position, 4), 0);
        EXPECT_TRUE(player->GetHandle(13).IsEmpty()) << position;
        EXPECT_EQ(player->GetHandle(13).position, -1);
    }
    // A handle that names no node gives no emitter: the button axe that
    // draws it plays without position.
    const uint32_t sound = TClusterHandle::Make(TSoundData::TypeId, 0).Value();
    std::memcpy(emitters.data() + 16 * 16, &sound, 4);
    ASSERT_EQ(player->SetBlock(TSoundPlayerManager::BlockMenuEmitters, emitters.data(), 384), 0);
    // Looks for a seed whose first two draws are row 2 and column 0, since 2 * 8 + 0 is entry 16,
    // the one just overwritten. The draws are made in the same order as in PlayButtonAxe.
    uint32_t seed = 1;
    for (;; ++seed)
    {
        TRandom draw(seed);
        const uint32_t row = draw.GetInt(2);
        if (row * 8 + draw.GetInt(7) == 16)
            break;
    }
    g_Random.Seed(seed);
    player->PlayButtonAxe();
    EXPECT_EQ(SoundPlayerSounds::Variants(SoundPlayerSounds::ButtonAxe).emitter, nullptr);
    EXPECT_EQ(LastPlaying(Playing().back())->pNode, nullptr);
}

// A finished sound's record goes back to the pool; the handle that held it
// lets go, so a later stop cannot reach the record's next owner.
TEST_F(TPlayerClusterTest, AFinishedSoundEmptiesItsHandleBeforeThePoolHandsItOn)
{
    LoadLevel();
    TNode node;
    player->SetSawmillEmitter(&node);
    TXAudio2Sound* loop = Handle(TSoundPlayerManager::HandleSawmill);
    ASSERT_NE(loop, nullptr);
    loop->Stop(1);
    // The end reaches the player during the update; until then the handle may still hold the
    // record.
    Update();
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleSawmill).IsEmpty());

    // Whoever gets the record next keeps it playing.
    TSound* other = nullptr;
    // Keeps taking records until the pool hands out the one the handle had; the assert below fails
    // if it never comes round.
    for (int i = 0; i < 80 && other != loop; ++i)
        other = g_SoundManager->CreateDynamicSound(SoundPlayerSounds::Sound(SoundPlayerSounds::ButtonClick).Get(),
                                                   nullptr, -1, 1);
    ASSERT_EQ(other, loop);
    // Clearing the emitter stops whatever the sawmill handle holds. Had it kept the old record,
    // the new owner's sound would now be stopped or fading.
    player->SetSawmillEmitter(nullptr);
    EXPECT_EQ(loop->GetPlayState(), TSound::StatePlaying);
    EXPECT_EQ(loop->flags & TXAudio2Sound::FadeBits, 0);
}
