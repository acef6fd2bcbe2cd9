/*
 * Checks what the regular update makes of the game's state: engine pitch from gear and speed,
 * track and trample volume from movement, and group volumes from the in-game flag. It also covers
 * rain and the environment loops, which are set by direct calls. Most tests prepare a vehicle or
 * game, start the loops, call UpdateManager and then read a fader's target and rate, since the
 * current value moves there only with time. The loops have to be started before the update,
 * because it adjusts sounds that already sit in their handles.
 */
#include "qgame/sound/SoundPlayerFixture.h"
#include "engine/sound/TSoundGroup.h"
#include "xaudio2/SoundVariables.h"


#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A vehicle in a gear whose range is [lo, hi], at a speed, on a moving body.
struct TGearedVehicle
{
    // Every gear entry gets the same range, so the result does not depend on which entry a gear
    // number selects. The vehicle points to the body in this object, so a copy would still use the
    // original's body.
    TGearedVehicle(int gear, float lo, float hi, float speed)
    {
        vehicle.pBody = &body;
        vehicle.drivingParam.gear = gear;
        vehicle.drivingParam.gearCount = 4;
        for (TGear& entry : vehicle.drivingParam.aGear)
            entry = TGear{10.0f, lo, hi};
        vehicle.drivingParam.speed = speed;
    }
    TMovingBody body;
    TVehicle vehicle;
};

// A group's volume fader.
struct TGroupFader
{
    float current;
    float target;
    float rate;
};

} // namespace

class TPlayerUpdateTest : public SoundPlayerTest
{
protected:
    // The result is a copy taken at the moment of the call, so a test has to ask again after each
    // update.
    static TGroupFader Fader(const char* name)
    {
        auto* group = static_cast<TXAudio2SoundGroup*>(g_SoundManager->FindGroup(TName(name)));
        // EXPECT is used because ASSERT cannot leave a function that returns a value. A missing
        // group then gives -1, which matches none of the expected volumes or rates.
        EXPECT_NE(group, nullptr) << name;
        return group ? TGroupFader{group->volumeFader.current, group->volumeFader.target, group->volumeFader.rate}
                     : TGroupFader{-1.0f, -1.0f, -1.0f};
    }
};

TEST(SoundPlayerPitchTest, EnginePitchFollowsTheGearAndWhereTheSpeedLiesInItsRange)
{
    struct TCase
    {
        int gear;
        // The factor is the pitch gained per gear at the top of the range; lo and hi bound the
        // speed range of the gear.
        float lo, hi, speed, factor, pitch;
    };
    // The pitch is 0.75 + factor * gear * root, where root is the square root of the speed's share
    // of the range. Gear 2 at 2.5 of 10 has a share of 0.25 and a root of 0.5, which gives 0.86.
    // Gears 0 and -1 stay at 0.75. A speed below the range counts by its distance: 0 in the range
    // 4 to 20 is 4 of 16, again a root of 0.5.
    const TCase cases[] = {
        {0, 0.0f, 10.0f, 5.0f, 0.11f, 0.75f},
        {-1, 0.0f, 10.0f, 5.0f, 0.11f, 0.75f},
        {2, 0.0f, 10.0f, 2.5f, 0.11f, 0.75f + 0.11f * 2.0f * 0.5f},
        {3, 0.0f, 30.0f, 30.0f, TSoundPlayerManager::TruckPitchFactor, 2.08f},
        {1, 4.0f, 20.0f, 0.0f, 0.11f, 0.75f + 0.11f * 0.5f},
        // A range without width gives a root term of 1.
        {2, 5.0f, 5.0f, 9.0f, 0.11f, 0.75f + 0.22f},
    };
    for (const TCase& c : cases)
    {
        TGearedVehicle geared(c.gear, c.lo, c.hi, c.speed);
        EXPECT_NEAR(TSoundPlayerManager::EnginePitch(geared.vehicle, c.factor), c.pitch, 1e-5f) << c.gear;
    }
}

TEST_F(TPlayerUpdateTest, TheTruckInThirdGearAtTheTopOfItsRangePitchesTo208AndItsTrampleFollowsItsSpeed)
{
    LoadLevel();
    TGearedVehicle truck(3, 0.0f, 30.0f, 30.0f);
    truck.vehicle.name = TName("Truck");
    // The truck reaches the player through the vehicle manager here; it is not entered in the
    // game's vehicle table.
    vehicleManager->SetArray(TVehicle::TypeId, &truck.vehicle, 1);
    TNode node;
    player->SetPlayerVehicle(TSoundPlayerManager::KindTruck, &node);
    // The truck's engine loop comes from these two calls. SetPlayerVehicle supplies the bush
    // trample that is checked further down.
    player->PlayCutterEngineOn(&node);
    player->StartLifterEngine(&node);
    player->UpdateManager(0.1f);
    TXAudio2Sound* loop = Handle(TSoundPlayerManager::HandleTruckEngine);
    ASSERT_NE(loop, nullptr);
    EXPECT_NEAR(loop->pitchFader.target, 2.08f, 1e-5f);
    // The rate of 5 per second moves the pitch by 1 in 0.2 s, which smooths the jumps between
    // gears.
    EXPECT_FLOAT_EQ(loop->pitchFader.rate, 1.0f / 0.2f);
    EXPECT_FLOAT_EQ(loop->volumeFader.target, 0.08f);

    TXAudio2Sound* trample = Handle(TSoundPlayerManager::HandleBushTrample);
    ASSERT_NE(trample, nullptr);
    // The velocity (3, 4, 0) has length 5, the speed at which the trample reaches full volume. At
    // speed 1 it gets a fifth of that, 0.2.
    truck.body.linear = TVector(3.0f, 4.0f, 0.0f, 0.0f);
    player->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(trample->volumeFader.target, 0.0f);
    // Until this is switched on the trample target stays 0, however fast the truck moves.
    player->EnableTruckMotionSound(1);
    player->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(trample->volumeFader.target, 1.0f);
    truck.body.linear = TVector(1.0f, 0.0f, 0.0f, 0.0f);
    player->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(trample->volumeFader.target, 0.2f);
}

TEST_F(TPlayerUpdateTest, TheDrivenFellersEngineAndTrackFollowItsGearAndTracks)
{
    LoadLevel();
    TGearedVehicle feller(2, 0.0f, 10.0f, 2.5f);
    feller.vehicle.drivingParam.maxForwardSpeed = 20.0f;
    // The faster track decides: the left one at 5 leads to 0.5, while the right one at 3 would
    // give 0.3. The multiplayer test sets only the right track and gets its volume from that.
    feller.vehicle.leftTrackSpeed = 5.0f;
    feller.vehicle.rightTrackSpeed = 3.0f;
    vehicleManager->SetArray(TVehicle::TypeId, &feller.vehicle, 1);
    // The feller is made both the active vehicle and the game's active machine before the update
    // that reads them.
    vehicleManager->SetActiveVehicle(0);
    game.activeMachine = TSoundPlayerManager::KindFeller;
    TNode node;
    player->SetPlayerVehicle(TSoundPlayerManager::KindFeller, &node);
    player->UpdateManager(0.1f);
    const float pitch = 0.75f + 0.11f * 2.0f * 0.5f;
    TXAudio2Sound* engine = Handle(TSoundPlayerManager::HandleFellerEngine);
    TXAudio2Sound* track = Handle(TSoundPlayerManager::HandleFellerTrack);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(track, nullptr);
    // While the feller is driven, a second handle refers to the same engine sound, so both roles
    // must lead to one pointer.
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleEngineUpdate), engine);
    EXPECT_NEAR(engine->pitchFader.target, pitch, 1e-5f);
    EXPECT_FLOAT_EQ(engine->pitchFader.rate, 5.0f);
    EXPECT_NEAR(track->pitchFader.target, pitch, 1e-5f);
    EXPECT_FLOAT_EQ(track->volumeFader.rate, 1.0f / 0.3f);
    // 5 of 20 is a quarter: twice that.
    EXPECT_FLOAT_EQ(track->volumeFader.target, 0.5f);

    // 50 of 20 doubled would be 5, so this shows the upper limit of 0.8.
    feller.vehicle.leftTrackSpeed = 50.0f;
    player->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(track->volumeFader.target, 0.8f);
    // No top speed: no share, no division.
    feller.vehicle.drivingParam.maxForwardSpeed = 0.0f;
    player->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(track->volumeFader.target, 0.0f);
}

TEST_F(TPlayerUpdateTest, InAMultiplayerGameAControlledFellerIsHeardThroughItsTrackAlone)
{
    LoadLevel();
    TGearedVehicle feller(2, 0.0f, 10.0f, 10.0f);
    feller.vehicle.drivingParam.maxForwardSpeed = 20.0f;
    feller.vehicle.rightTrackSpeed = 2.0f;
    TGearedVehicle cutter(1, 0.0f, 10.0f, 10.0f);
    // The connected flag makes the update go by the game's vehicle and control tables, so no
    // active vehicle is set in this test.
    game.connected = 1;
    game.vehicles[TSoundPlayerManager::KindFeller] = &feller.vehicle;
    game.vehicles[TSoundPlayerManager::KindCutter] = &cutter.vehicle;
    game.control[TSoundPlayerManager::KindFeller] = 1;
    game.control[TSoundPlayerManager::KindCutter] = 0;
    player->SwitchVehicleEngine(TSoundPlayerManager::KindFeller, -1);
    player->SwitchVehicleEngine(TSoundPlayerManager::KindCutter, -1);
    player->UpdateManager(0.1f);
    TXAudio2Sound* engine = Handle(TSoundPlayerManager::HandleFellerEngine);
    TXAudio2Sound* track = Handle(TSoundPlayerManager::HandleFellerTrack);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(track, nullptr);
    // The engine loop keeps the normal pitch 1. The gear is heard in the track instead: gear 2 at
    // the top of its range gives 0.75 + 0.22 = 0.97.
    EXPECT_FLOAT_EQ(engine->pitchFader.target, 1.0f);
    EXPECT_NEAR(track->pitchFader.target, 0.75f + 0.11f * 2.0f, 1e-5f);
    // The right track runs at 2 of 20, a tenth, and doubling it gives 0.2.
    EXPECT_FLOAT_EQ(track->volumeFader.target, 0.2f);
    // The cutter's control entry is 0, and its engine still follows the gear: gear 1 at full range
    // gives 0.86.
    EXPECT_NEAR(Handle(TSoundPlayerManager::HandleCutterEngine)->pitchFader.target, 0.75f + 0.11f, 1e-5f);
}

// The volume a sound data's voice plays at, before its own: its group's
// with every parent's share.
float DataGroupVolume(const char* name)
{
    TSoundData* data = g_SoundManager->FindSoundData(TName(name));
    // The value -1 fails both the check for exact silence and the one for an audible volume, so
    // missing data cannot pass as a silenced sound.
    if (!data || data->dependencies.Count() == 0)
        return -1.0f;
    // The cast is unchecked and relies on the sound data naming its group as the first dependency.
    return static_cast<TSoundGroup*>(data->dependencies[0].resource)->GetVolume();
}

// The shipped sound content, in the menu and in a level: the music volume
// silences the music and nothing else, the effects volume the effects and
// nothing else.
TEST_F(TPlayerUpdateTest, EachVolumeSilencesTheSoundsItsNameSaysInTheMenuAndInALevel)
{
    LoadLevel();
    using namespace SoundVariables;
    mainVolume.SetInt(10);
    ambientVolume.SetFloat(4.0f);
    struct TCase
    {
        int inGame;
        const char* name;
        const char* kind;
    };
    const TCase sounds[] = {{0, "Music1", "music"},         {0, "ButtonClick", "effects"},
                            {0, "ButtonAxe01", "effects"},  {0, "DialogShown01", "effects"},
                            {0, "Ambient01", "ambient"},    {1, "Music8", "music"},
                            {1, "TreeFalling01", "effects"}, {1, "CutterEngine", "effects"},
                            {1, "Ambient02", "ambient"}};
    for (const int inGame : {0, 1})
    {
        // The flag has to be set before the update, which opens the menu or the game group at
        // once. Without that, the groups of the other mode would silence the sounds whatever the
        // volumes are.
        game.inGame = inGame;
        player->UpdateManager(0.1f);
        for (const char* silenced : {"music", "effects"})
        {
            // Both volumes are written on each pass, so the one silenced in the pass before is
            // audible again.
            musicVolume.SetFloat(std::string(silenced) == "music" ? 0.0f : 4.0f);
            effectsVolume.SetFloat(std::string(silenced) == "effects" ? 0.0f : 8.0f);
            for (const TCase& sound : sounds)
            {
                // Sounds of the other mode are skipped, because their parent group is closed and
                // they would be silent for that reason.
                if (sound.inGame != inGame)
                    continue;
                SCOPED_TRACE(std::string(sound.name) + (inGame ? " in a level" : " in the menu") + ", " + silenced +
                             " off");
                if (std::string(sound.kind) == silenced)
                    EXPECT_EQ(DataGroupVolume(sound.name), 0.0f);
                else
                    EXPECT_GT(DataGroupVolume(sound.name), 0.3f);
            }
        }
    }
}

TEST_F(TPlayerUpdateTest, EveryUpdateHoldsTheGroupsToTheInGameFlagAndTheMenuModeOnlyMovesTargets)
{
    LoadLevel();
    player->UpdateManager(0.1f);
    // The update sets the current volume as well as the target, so the groups are right without
    // any fade.
    EXPECT_FLOAT_EQ(Fader("/master/menu").current, 1.0f);
    EXPECT_FLOAT_EQ(Fader("/master/game").current, 0.0f);

    // SetMenuMode changes only targets and rate: the menu is still at 1 and would need 0.2 s to
    // reach 0 at 5 per second.
    player->SetMenuMode(0);
    EXPECT_FLOAT_EQ(Fader("/master/menu").current, 1.0f);
    EXPECT_FLOAT_EQ(Fader("/master/menu").target, 0.0f);
    EXPECT_FLOAT_EQ(Fader("/master/menu").rate, 5.0f);
    EXPECT_FLOAT_EQ(Fader("/master/game").target, 1.0f);

    game.inGame = 1;
    player->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(Fader("/master/game").current, 1.0f);
    EXPECT_FLOAT_EQ(Fader("/master/menu").current, 0.0f);
    player->SetMenuMode(1);
    EXPECT_FLOAT_EQ(Fader("/master/menu").target, 1.0f);
    EXPECT_FLOAT_EQ(Fader("/master/game").target, 0.0f);
    // The menu mode does not last against the in-game flag: the next update puts both targets back
    // to what the flag demands.
    player->UpdateManager(0.1f);
    EXPECT_FLOAT_EQ(Fader("/master/game").target, 1.0f);
    EXPECT_FLOAT_EQ(Fader("/master/menu").target, 0.0f);
}

TEST_F(TPlayerUpdateTest, RainFadesInOnceLowersTheBackgroundAndFadesOut)
{
    LoadLevel();
    player->SetRain(1, 3.0f);
    TXAudio2Sound* rain = Handle(TSoundPlayerManager::HandleRain);
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(DataName(rain), "Rain");
    EXPECT_EQ(rain->pNode, nullptr);
    EXPECT_FLOAT_EQ(rain->fadeInTime, 3.0f);
    EXPECT_FLOAT_EQ(Fader("/master/common/ambient/bg").target, 0.0f);
    // At 10 per second the background is gone after 0.1 s, long before the rain has finished its 3
    // s fade-in.
    EXPECT_FLOAT_EQ(Fader("/master/common/ambient/bg").rate, 10.0f);
    const size_t playing = Playing().size();
    // Rain that is already falling is left alone: the same sound stays in the handle, and no
    // second one is started.
    player->SetRain(1, 1.0f);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleRain), rain);
    EXPECT_EQ(Playing().size(), playing);

    player->SetRain(0, 2.0f);
    EXPECT_FLOAT_EQ(rain->fadeOutTime, 2.0f);
    // The handle is empty while the rain still fades for 2 s, so its fade time is read through the
    // pointer taken earlier.
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleRain).IsEmpty());
    EXPECT_FLOAT_EQ(Fader("/master/common/ambient/bg").target, 1.0f);
}

TEST_F(TPlayerUpdateTest, AnEnvironmentLoopStaysAtItsNodeMovesToANewOneAndStopsForNone)
{
    LoadLevel();
    TNode mill;
    TNode other;
    player->SetSawmillEmitter(&mill);
    TXAudio2Sound* loop = Handle(TSoundPlayerManager::HandleSawmill);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(DataName(loop), "Sawmill");
    EXPECT_FLOAT_EQ(loop->fadeInTime, 2.0f);
    EXPECT_FLOAT_EQ(loop->fadeOutTime, 2.0f);
    const size_t playing = Playing().size();
    // Setting the same node again must not restart the loop, so a caller may repeat the call
    // freely.
    player->SetSawmillEmitter(&mill);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleSawmill), loop);
    EXPECT_EQ(Playing().size(), playing);

    player->SetSawmillEmitter(&other);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleSawmill)->pNode, &other);
    player->SetSawmillEmitter(nullptr);
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleSawmill).IsEmpty());
    // The count was taken with the first loop playing. Moving to the other node added one sound,
    // and the stopped loops still count because no time has passed for their fades.
    EXPECT_EQ(Playing().size(), playing + 1);

    struct TOtherLoop
    {
        std::function<void(TNode*)> set;
        const char* name;
        int role;
    };
    // The remaining environment loops follow the same pattern, each with its own setter, data name
    // and handle. The lambdas capture the fixture to reach its player.
    const TOtherLoop others[] = {
        {[this](TNode* n) { player->SetChipMachineActiveEmitter(n); }, "ChipMachineActive",
         TSoundPlayerManager::HandleChipMachineActive},
        {[this](TNode* n) { player->SetChipMachineIdleEmitter(n); }, "ChipMachineIdle",
         TSoundPlayerManager::HandleChipMachineIdle},
        {[this](TNode* n) { player->SetUnloadingSawdustEmitter(n); }, "UnloadingSawdust",
         TSoundPlayerManager::HandleUnloadingSawdust},
    };
    for (const TOtherLoop& other : others)
    {
        other.set(&mill);
        EXPECT_EQ(DataName(Handle(other.role)), other.name);
        EXPECT_EQ(Handle(other.role)->pNode, &mill);
    }
}

// Before any level: no groups, no sounds, and no game to ask.
TEST_F(TPlayerUpdateTest, WithoutGroupsAudioOrAGameEveryOperationIsSkipped)
{
    // The game is removed before any call, so each operation has to cope without one.
    g_SoundPlayerGame = nullptr;
    TNode node;
    player->SetMenuMode(1);
    player->SetRain(1, 1.0f);
    player->UpdateManager(0.1f);
    player->UpdateManager(0.1f);
    player->SetPlayerVehicle(TSoundPlayerManager::KindCutter, &node);
    // The second switch also goes through leaving the cutter, whose engine was never started.
    player->SetPlayerVehicle(TSoundPlayerManager::KindFeller, &node);
    player->PlayButtonAxe();
    for (int role = 0; role < TSoundPlayerManager::HandleCount; ++role)
        EXPECT_TRUE(player->GetHandle(role).IsEmpty()) << role;
    // The missing game is reported a single time, although two updates and several other calls ran
    // without it.
    EXPECT_EQ(LogLines("TSoundPlayerManager::_Game(): no game: sounds play as outside a level").size(), 1u);
}
