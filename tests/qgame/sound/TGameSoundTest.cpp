/*
 * Exercises a game sound against a started pool of sounds: a start picks a variant and takes a
 * pooled sound, and the end of that sound either starts the next variant or leaves the game sound
 * idle. The tests drive this by hand: End finishes a pooled sound, after which started, playing,
 * remaining and pSound show what the game sound made of it. Random choices come from g_Random, so
 * tests that depend on particular draws seed it before Start. Later tests cover records that
 * change owner, counts out of range, missing audio and the manager that passes ends on.
 */
#include "GameSoundFixture.h"
#include "core/math/TRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

// The settings are chosen to be exact in binary and to differ from one another, so a value copied
// into the wrong field of the pooled sound shows up in a plain equality check.
TEST_F(GameSoundTest, ANonLoopingSoundPlaysEachVariantOnceInOrderThenIdles)
{
    AddVariants(3);
    Start();
    TGameSound sound;
    Fill(sound, TGameSound::ModeFirst, 0);
    sound.volumeBase = 0.75f;
    sound.pitchBase = 1.25f;
    sound.fadeInTime = 0.5f;
    sound.fadeOutTime = 0.25f;
    sound.startDelay = 0.125f;
    sound.Start();
    EXPECT_EQ(sound.started, 1);
    // With three variants, the first start leaves two to play; the ends of variants 0 and 1 start
    // the next one, and only the end of variant 2 idles the sound.
    EXPECT_EQ(sound.remaining, 2);
    for (int variant = 0; variant < 3; ++variant)
    {
        ASSERT_NE(sound.pSound, nullptr) << variant;
        TXAudio2Sound* pooled = Pooled(sound.pSound);
        EXPECT_EQ(VariantOf(pooled), variant);
        EXPECT_EQ(pooled->pOwner, &sound);
        EXPECT_EQ(pooled->volumeFader.target, 0.75f);
        EXPECT_EQ(pooled->pitchFader.target, 1.25f);
        EXPECT_EQ(pooled->fadeInTime, 0.5f);
        EXPECT_EQ(pooled->fadeOutTime, 0.25f);
        EXPECT_EQ(pooled->startDelay, 0.125f);
        EXPECT_EQ(sound.playing, 1);
        // End is what moves the sequence on: the next pass of the loop expects pSound to be the
        // following variant already, without another Start.
        End(pooled);
    }
    EXPECT_EQ(sound.started, 0);
    EXPECT_EQ(sound.playing, 0);
    EXPECT_EQ(sound.pSound, nullptr);
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);
    // Idle: it plays again from the first variant when started.
    sound.Start();
    ASSERT_NE(sound.pSound, nullptr);
    EXPECT_EQ(VariantOf(sound.pSound), 0);
}

// A looping sound has no countdown: remaining is -1 and the index wraps, so five ends over two
// variants give 0, 1, 0, 1, 0 with started still 1.
TEST_F(GameSoundTest, ASingleVariantSoundIdlesAtItsEndAndALoopingOneWalksBackToTheFirst)
{
    AddVariants(2);
    Start();
    TGameSound single;
    single.count = 1;
    single.aSoundData[0] = variants[0];
    single.Start();
    ASSERT_NE(single.pSound, nullptr);
    End(single.pSound);
    EXPECT_EQ(single.started, 0);
    EXPECT_EQ(single.playing, 0);
    EXPECT_EQ(single.pSound, nullptr);

    TGameSound looping;
    Fill(looping, TGameSound::ModeFirst, 1);
    looping.Start();
    EXPECT_EQ(looping.remaining, -1);
    std::vector<int> played;
    for (int i = 0; i < 5; ++i)
    {
        ASSERT_NE(looping.pSound, nullptr);
        played.push_back(VariantOf(looping.pSound));
        End(looping.pSound);
    }
    EXPECT_EQ(played, (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_EQ(looping.started, 1);
}

// With four variants, 200 plays per mode are plenty to see each index at least once and to meet a
// repeat. In the no-repeat mode index 3 is the sole repeat allowed, and the test also requires
// that one to occur, so a change that removes it fails here.
TEST_F(GameSoundTest, RandomModesChooseEveryVariantAndModeThreeNeverRepeatsButAfterTheLast)
{
    AddVariants(4);
    Start();
    g_Random.Seed(77u);
    for (int32_t mode : {TGameSound::ModeRandom, TGameSound::ModeRandomNoRepeat})
    {
        TGameSound sound;
        Fill(sound, mode, 1);
        sound.Start();
        std::set<int> seen;
        int previous = -1;
        int repeats = 0;
        for (int i = 0; i < 200; ++i)
        {
            ASSERT_NE(sound.pSound, nullptr);
            const int variant = VariantOf(sound.pSound);
            seen.insert(variant);
            if (variant == previous)
            {
                ++repeats;
                if (mode == TGameSound::ModeRandomNoRepeat)
                {
                    EXPECT_EQ(variant, 3) << "only the last variant may come again, through the clamp";
                }
            }
            previous = variant;
            End(sound.pSound);
        }
        EXPECT_EQ(seen.size(), 4u) << mode;
        EXPECT_GT(repeats, 0) << mode;
        // The pooled sound's pOwner points at this local game sound, so it is stopped before the
        // pass ends and the object goes out of scope.
        sound.Stop();
        Update();
    }
}

// The shuffle as the game sound does it, with its own generator.
std::vector<TSoundData*> ReferenceShuffle(const std::vector<TSoundData*>& list, TRandom& random)
{
    // Draws without replacement: the chosen entry is replaced by the last one still left, then the
    // range shrinks. With six entries and a first draw of 2, result[0] is entry 2, entry 5 moves
    // into slot 2, and the next draw covers 0 to 4. GetInt includes its bound, hence left - 1. The
    // order and number of draws must match the game sound's, or the two generators drift apart.
    std::vector<TSoundData*> scratch = list;
    std::vector<TSoundData*> result(list.size());
    uint32_t left = static_cast<uint32_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        const uint32_t r = random.GetInt(left - 1);
        result[i] = scratch[r];
        scratch[r] = scratch[left - 1];
        --left;
    }
    return result;
}

// The second expected order is built from the first with the same generator running on. It matches
// only if the next start shuffles the already shuffled array, not the original, and if nothing
// else draws from g_Random in between.
TEST_F(GameSoundTest, ModeFourShufflesItsVariantsInPlaceAndAgainAtTheNextStart)
{
    AddVariants(6);
    Start();
    TGameSound sound;
    Fill(sound, TGameSound::ModeShuffled, 1);
    const std::vector<TSoundData*> original(sound.aSoundData, sound.aSoundData + 6);
    auto reference = std::make_unique<TRandom>(2024u);
    const std::vector<TSoundData*> first = ReferenceShuffle(original, *reference);
    const std::vector<TSoundData*> second = ReferenceShuffle(first, *reference);

    g_Random.Seed(2024u);
    sound.Start();
    EXPECT_EQ(std::vector<TSoundData*>(sound.aSoundData, sound.aSoundData + 6), first);
    ASSERT_NE(sound.pSound, nullptr);
    EXPECT_EQ(Pooled(sound.pSound)->pSoundData, first[0]);
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), original.begin()));
    EXPECT_NE(first, original);
    sound.Stop();
    sound.Start();
    EXPECT_EQ(std::vector<TSoundData*>(sound.aSoundData, sound.aSoundData + 6), second);
}

// The pointer in pSound is kept only when maxInstances is 1; with 3 the sound plays and is
// counted, but pSound stays null. A second Start changes nothing in either case.
TEST_F(GameSoundTest, StartOnAStartedSoundDoesNothingAndTheInstanceLimitAnswersOne)
{
    AddVariants(1);
    Start();
    for (int32_t instances : {1, 3})
    {
        TGameSound sound;
        Fill(sound, TGameSound::ModeFirst, 1);
        sound.maxInstances = instances;
        sound.Start();
        const int playing = List(TXAudio2SoundManager::ListPlaying).count;
        sound.Start();
        EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, playing) << instances;
        EXPECT_EQ(sound.playing, 1);
        EXPECT_EQ(sound.pSound != nullptr, instances == 1);
    }

    // Without a kept sound, Stop leaves its sounds playing and counted.
    TGameSound sound;
    Fill(sound, TGameSound::ModeFirst, 1);
    sound.maxInstances = 2;
    sound.Start();
    sound.Stop();
    // Stop cleared started but could not reach the first sound, so this start adds a second and
    // fills the limit of two. From then on PlayNext answers InstanceLimit and Start falls back to
    // idle, leaving the count at 2.
    sound.Start();
    EXPECT_EQ(sound.playing, 2);
    sound.Stop();
    EXPECT_EQ(sound.PlayNext(), TGameSound::InstanceLimit);
    sound.Start();
    EXPECT_EQ(sound.started, 0);
    EXPECT_EQ(sound.playing, 2);
}

// Volume is base plus a draw over the range, here from 0.5 up to but not including 1.0. A range of
// zero must give the base exactly, which is why the pitch is compared for equality.
TEST_F(GameSoundTest, VolumeAndPitchAreDrawnFromBaseAndRange)
{
    AddVariants(1);
    Start(2);
    TGameSound sound;
    Fill(sound, TGameSound::ModeFirst, 0);
    sound.volumeBase = 0.5f;
    sound.volumeRange = 0.5f;
    sound.pitchBase = 0.9f;
    sound.pitchRange = 0.0f;
    g_Random.Seed(5u);
    // Both start at the opposite end, so the first volume drawn replaces them.
    float low = 1.0f;
    float high = 0.0f;
    for (int i = 0; i < 200; ++i)
    {
        sound.Start();
        ASSERT_NE(sound.pSound, nullptr);
        const float volume = Pooled(sound.pSound)->volumeFader.target;
        EXPECT_GE(volume, 0.5f);
        EXPECT_LT(volume, 1.0f);
        EXPECT_EQ(Pooled(sound.pSound)->pitchFader.target, 0.9f);
        low = std::min(low, volume);
        high = std::max(high, volume);
        End(sound.pSound);
    }
    // Spread over the range, not a fixed value.
    EXPECT_LT(low, 0.55f);
    EXPECT_GT(high, 0.95f);
}

// A pooled record outlives one use, so its end must count for its present owner only. Were the old
// owner still set on it, ending the foreign sound would lower playing and move the game sound on.
TEST_F(GameSoundTest, ASoundReusedByAnotherOwnerEndsWithoutTouchingTheGameSound)
{
    AddVariants(1);
    Start(2);
    TGameSound sound;
    Fill(sound, TGameSound::ModeFirst, 0);
    sound.Start();
    TSound* first = sound.pSound;
    ASSERT_NE(first, nullptr);
    End(first);
    ASSERT_EQ(sound.started, 0);

    // Another user takes the record the game sound had; the game sound plays
    // on the other one.
    TSound* foreign = manager->CreateDynamicSound(variants[0], nullptr, 1, 1);
    // The rest proves something only if the pool hands out the very record the game sound had, so
    // this is asserted.
    ASSERT_EQ(foreign, first);
    EXPECT_EQ(Pooled(foreign)->pOwner, nullptr);
    sound.Start();
    ASSERT_NE(sound.pSound, nullptr);
    ASSERT_NE(sound.pSound, foreign);
    TSound* own = sound.pSound;

    End(foreign);
    EXPECT_EQ(sound.started, 1);
    EXPECT_EQ(sound.playing, 1);
    EXPECT_EQ(sound.pSound, own);
    EXPECT_TRUE(own->IsPlaying());
}

// Stop lets go at once: playing is 0 and pSound null while the pooled sound is still fading. Its
// end comes after the second Start and must not be taken for the end of the new play.
TEST_F(GameSoundTest, AStoppedSoundFadesOutAndItsEndLeavesALaterPlayAlone)
{
    AddVariants(1);
    Start();
    TGameSound sound;
    Fill(sound, TGameSound::ModeFirst, 1);
    sound.fadeOutTime = 0.5f;
    sound.Start();
    TSound* fading = sound.pSound;
    sound.Stop();
    EXPECT_EQ(sound.started, 0);
    EXPECT_EQ(sound.playing, 0);
    EXPECT_EQ(sound.pSound, nullptr);
    EXPECT_EQ(Pooled(fading)->flags & TXAudio2Sound::FadeBits, TXAudio2Sound::FlagFadeOut);

    sound.Start();
    TSound* again = sound.pSound;
    ASSERT_NE(again, nullptr);
    End(fading);
    EXPECT_EQ(sound.started, 1);
    EXPECT_EQ(sound.pSound, again);
    EXPECT_TRUE(again->IsPlaying());
}

TEST_F(GameSoundTest, VariantCountsOutsideTheListAreHeldWithin)
{
    AddVariants(1);
    Start();
    TGameSound empty;
    empty.count = 0;
    EXPECT_EQ(empty.PlayNext(), TGameSound::Finished);
    empty.Start();
    EXPECT_EQ(empty.started, 0);
    EXPECT_EQ(empty.playing, 0);
    EXPECT_EQ(List(TXAudio2SoundManager::ListPlaying).count, 0);

    TGameSound tooMany;
    Fill(tooMany, TGameSound::ModeRandom, 1);
    // A random draw may land on any of the slots left after the cut, so they are filled up to
    // MaxVariants.
    for (int i = 0; i < TGameSound::MaxVariants; ++i)
        tooMany.aSoundData[i] = variants[0];
    tooMany.count = 40;
    tooMany.Start();
    EXPECT_EQ(tooMany.count, TGameSound::MaxVariants);
    EXPECT_EQ(tooMany.started, 1);
    // The cut is stored in count, and exactly one line is expected in the log.
    EXPECT_EQ(LogLines("TGameSound::"),
              (std::vector<std::string>{"TGameSound::_VariantCount(): error: 40 variants, cut to 16"}));
}

TEST_F(GameSoundTest, EnablingStartsDisablingStopsAndParametersReachTheKeptSound)
{
    AddVariants(1);
    Start();
    TGameSound sound;
    Fill(sound, TGameSound::ModeFirst, 1);
    // No sound is kept yet, so this call has nothing to set and must simply return.
    sound.SetParameter(TSound::ParamVolumeNow, 0.25f);
    sound.OnEnable(1);
    ASSERT_NE(sound.pSound, nullptr);
    // Taken before the sound is disabled, because stopping clears pSound and the record could no
    // longer be found through it.
    TXAudio2Sound* pooled = Pooled(sound.pSound);
    sound.SetParameter(TSound::ParamVolumeNow, 0.25f);
    EXPECT_EQ(pooled->volumeFader.current, 0.25f);
    sound.OnEnable(0);
    EXPECT_EQ(sound.started, 0);
    EXPECT_TRUE(pooled->flags & TXAudio2Sound::FlagFinished);
}

// A play that gets no pooled sound must not be counted, or playing would stay raised with no end
// to lower it.
TEST_F(GameSoundTest, WithoutAudioAStartLeavesTheSoundIdle)
{
    AddVariants(1);
    Start();
    manager->_Stop();
    TGameSound sound;
    Fill(sound, TGameSound::ModeFirst, 1);
    EXPECT_EQ(sound.PlayNext(), TGameSound::NoPooledSound);
    EXPECT_EQ(sound.playing, 0);
    sound.Start();
    EXPECT_EQ(sound.started, 0);
}

TEST_F(GameSoundTest, TheManagerHoldsGameSoundsOnlyAndPassesEndsToGameSoundOwners)
{
    TGameSound records[2];
    void* base = nullptr;
    int32_t count = -1;
    TClassDescription* description = nullptr;
    TGameSoundManager& games = *g_GameSoundManager;
    // An array of another type is refused with 1, on setting as on getting.
    EXPECT_EQ(games.SetArray(TGameSound::TypeId + 1, records, 2), 1);
    EXPECT_EQ(games.GetArray(TGameSound::TypeId + 1, &base, &count, &description), 1);
    ASSERT_EQ(games.SetArray(TGameSound::TypeId, records, 2), 0);
    ASSERT_EQ(games.GetArray(TGameSound::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, records);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(description, &TGameSound::GetDescription());
    // The records are local to the test, so the manager gives them up before they go out of scope.
    games.SetArray(TGameSound::TypeId, nullptr, 0);
    EXPECT_EQ(games.tier, TManager::TierEveryFrame);
    EXPECT_EQ(games.flags & TManager::FlagSkipIdle, 0);
    EXPECT_EQ(games.GetBlockCount(), 0);

    // An owner that is no game sound is left alone.
    TXAudio2Sound pooled;
    TGameSound owner;
    owner.started = 1;
    owner.playing = 1;
    // Nonzero words, so that a count lowered by mistake in foreign memory would show as a changed
    // value.
    int32_t other[4] = {1, 1, 1, 1};
    pooled.pOwner = other;
    games.OnSoundFinished(&pooled);
    EXPECT_EQ(other[0], 1);
    pooled.pOwner = &owner;
    games.OnSoundFinished(&pooled);
    EXPECT_EQ(owner.playing, 0);
    EXPECT_TRUE(TGameSound::IsGameSound(&owner));
    EXPECT_FALSE(TGameSound::IsGameSound(&pooled));
}

} // namespace
