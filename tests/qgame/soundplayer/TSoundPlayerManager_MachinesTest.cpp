/*
 * Drives the sound player through machine switches, saws and hydraulics and checks which loops and
 * one-shots come out of them. Each test loads the level first, then reads loops through their role
 * handles and one-shots through LastPlaying. A handle is emptied as soon as its loop is told to
 * stop, so the tests take the sound pointer before the stop and use it to check the fade
 * afterwards. Two ways of switching are covered: SetPlayerVehicle, which takes a node from the
 * caller, and SwitchVehicleEngine, which takes the new and the old kind and finds the node itself.
 */
#include "qgame/sound/SoundPlayerFixture.h"

#include <gtest/gtest.h>

using TPlayerMachinesTest = SoundPlayerTest;

namespace {

// A machine's vehicle with a body on a node of its own.
struct TMachine
{
    // Body and vehicle get different nodes so that a test can tell which of the two a sound was
    // attached to. The pointers lead into this object, so a copy would still point at the
    // original's members.
    TMachine()
    {
        body.pNode = &bodyNode;
        vehicle.pBody = &body;
        vehicle.pNode = &vehicleNode;
    }
    TNode bodyNode;
    TNode vehicleNode;
    TMovingBody body;
    TVehicle vehicle;
};

// The masked bits are compared as a whole, so a sound with another fade bit set beside the
// fade-out one does not pass.
bool IsFadingOut(const TXAudio2Sound* sound)
{
    return (sound->flags & TXAudio2Sound::FadeBits) == TXAudio2Sound::FlagFadeOut;
}

// A loop still waiting for its start delay stops at once.
bool IsStopping(const TXAudio2Sound* sound)
{
    // No test here lets time pass between a start and a stop, so a delayed engine loop may end
    // without ever fading. Checking only the fade would fail for it.
    return IsFadingOut(sound) || (sound->flags & TXAudio2Sound::FlagFinished);
}

} // namespace

TEST_F(TPlayerMachinesTest, SwitchingFromTheCutterToTheFellerHandsTheEngineOver)
{
    LoadLevel();
    TMachine cutter;
    // The off sound takes its node from this registered vehicle, so it has to be in place before
    // the switch away from the cutter.
    game.vehicles[TSoundPlayerManager::KindCutter] = &cutter.vehicle;
    TNode cutterNode;
    TNode fellerNode;

    player->SetPlayerVehicle(TSoundPlayerManager::KindCutter, &cutterNode);
    TXAudio2Sound* cutterLoop = Handle(TSoundPlayerManager::HandleCutterEngine);
    ASSERT_NE(cutterLoop, nullptr);
    EXPECT_EQ(DataName(cutterLoop), "CutterEngine");
    EXPECT_EQ(cutterLoop->pNode, &cutterNode);
    EXPECT_FLOAT_EQ(cutterLoop->fadeInTime, 0.4f);
    EXPECT_FLOAT_EQ(cutterLoop->startDelay, 0.8f);
    ASSERT_NE(LastPlaying("CutterEngineOn"), nullptr);
    EXPECT_EQ(LastPlaying("CutterEngineOn")->pNode, &cutterNode);
    TXAudio2Sound* trample = Handle(TSoundPlayerManager::HandleBushTrample);
    ASSERT_NE(trample, nullptr);
    EXPECT_EQ(DataName(trample), "BushTrample");
    EXPECT_FLOAT_EQ(trample->fadeInTime, 0.25f);
    EXPECT_FLOAT_EQ(trample->fadeOutTime, 0.25f);
    // The trample loop runs from the moment of the switch but silently. Its volume is only raised
    // later, when an update derives it from the machine's speed.
    EXPECT_FLOAT_EQ(trample->volumeFader.current, 0.0f);
    // The off sound is already chosen on entering a machine, so the next switch can play the one
    // that belongs to the machine being left.
    EXPECT_EQ(player->GetEngineOffSound()->name, TName("CutterEngineOff"));
    EXPECT_EQ(player->GetCurrentKind(), TSoundPlayerManager::KindCutter);

    player->SetPlayerVehicle(TSoundPlayerManager::KindFeller, &fellerNode);
    TXAudio2Sound* off = LastPlaying("CutterEngineOff");
    ASSERT_NE(off, nullptr);
    // SetPlayerVehicle plays the off sound at the body's node of the registered vehicle, not at
    // cutterNode, where the loop was running.
    EXPECT_EQ(off->pNode, &cutter.bodyNode);
    EXPECT_FLOAT_EQ(off->fadeInTime, 0.5f);
    // The handle is free at once although the old loop may still need its 0.5 s fade. From here on
    // the loop can be reached only through the pointer taken earlier.
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleCutterEngine).IsEmpty());
    EXPECT_FLOAT_EQ(cutterLoop->fadeOutTime, 0.5f);
    EXPECT_TRUE(IsStopping(cutterLoop));
    EXPECT_EQ(LastPlaying("CutterEngineOn")->pNode, &fellerNode);
    TXAudio2Sound* fellerLoop = Handle(TSoundPlayerManager::HandleFellerEngine);
    ASSERT_NE(fellerLoop, nullptr);
    // The feller plays the cutter's engine data, but under a handle of its own. The role, not the
    // data name, tells the two loops apart.
    EXPECT_EQ(DataName(fellerLoop), "CutterEngine");
    EXPECT_EQ(fellerLoop->pNode, &fellerNode);
    TXAudio2Sound* track = Handle(TSoundPlayerManager::HandleFellerTrack);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(DataName(track), "FellerTrack");
    EXPECT_FLOAT_EQ(track->volumeFader.current, 0.0f);
    // The trample is not moved along: a new sound starts at the feller's node while the old one
    // fades out at the cutter's.
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleBushTrample)->pNode, &fellerNode);
    EXPECT_TRUE(IsFadingOut(trample));
}

TEST_F(TPlayerMachinesTest, ThePlayerOnFootHasOnlyTheBushTrampleAndLeavesWithoutAnOffSound)
{
    LoadLevel();
    TNode foot;
    // Loading has already started the music, so the test counts from here instead of from zero.
    const size_t before = Playing().size();
    player->SetPlayerVehicle(TSoundPlayerManager::KindPlayerOnFoot, &foot);
    EXPECT_EQ(Playing().size(), before + 1);
    // The loop begins behind the music role because the load has filled that handle. A handle must
    // be empty exactly when its role is not the bush trample.
    for (int role = TSoundPlayerManager::HandleMusic + 1; role < TSoundPlayerManager::HandleCount; ++role)
        EXPECT_EQ(player->GetHandle(role).IsEmpty(), role != TSoundPlayerManager::HandleBushTrample) << role;

    TNode lifter;
    player->SetPlayerVehicle(TSoundPlayerManager::KindLifter, &lifter);
    // Going on foot has no off sound to leave behind, so no playing name may contain "Off" after
    // the switch to the lifter.
    for (const std::string& name : Playing())
        EXPECT_EQ(name.find("Off"), std::string::npos) << name;
    EXPECT_EQ(DataName(Handle(TSoundPlayerManager::HandleLifterEngine)), "LifterEngine");
    EXPECT_EQ(player->GetCurrentKind(), TSoundPlayerManager::KindLifter);
}

TEST_F(TPlayerMachinesTest, AMachineAnotherPlayerDrivesKeepsItsEngineWhenTheLocalPlayerLeaves)
{
    LoadLevel();
    TNode node;
    player->SetPlayerVehicle(TSoundPlayerManager::KindPuller, &node);
    TXAudio2Sound* loop = Handle(TSoundPlayerManager::HandlePullerEngine);
    ASSERT_NE(loop, nullptr);
    // The entry has to be 2 before the switch, because leaving the puller is what consults it. The
    // loop then stays in its handle without fading, and no off sound plays.
    game.control[TSoundPlayerManager::KindPuller] = 2;
    player->SetPlayerVehicle(TSoundPlayerManager::KindChipTruck, &node);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandlePullerEngine), loop);
    EXPECT_FALSE(IsFadingOut(loop));
    EXPECT_EQ(LastPlaying("PullerEngineOff"), nullptr);
    EXPECT_EQ(DataName(Handle(TSoundPlayerManager::HandleChipTruckEngine)), "ChipTruckEngine");
}

// StartLifterEngine does one of three things: it starts the loop when the handle is empty, leaves
// it alone when the node is the same, and only stops it when the node differs. A caller that moves
// the engine therefore has to call again to start it at the new node.
TEST_F(TPlayerMachinesTest, TheLifterEngineTakesTwoCallsToMoveToANewNode)
{
    LoadLevel();
    TNode first;
    TNode second;
    player->PlayCutterEngineOn(&first);
    EXPECT_EQ(player->IsTruckEngineOn(), 1);
    player->StartLifterEngine(&first);
    // This loop sits in the truck's engine handle, although its data is "LifterEngine".
    // HandleLifterEngine is the one SetPlayerVehicle fills for KindLifter.
    TXAudio2Sound* loop = Handle(TSoundPlayerManager::HandleTruckEngine);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(DataName(loop), "LifterEngine");
    EXPECT_FLOAT_EQ(loop->fadeInTime, 1.0f);
    EXPECT_FLOAT_EQ(loop->startDelay, 0.5f);
    EXPECT_EQ(LastPlaying("LifterEngineOn")->pNode, &first);
    player->StartLifterEngine(&first);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleTruckEngine), loop);

    player->StartLifterEngine(&second);
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleTruckEngine).IsEmpty());
    EXPECT_EQ(player->IsTruckEngineOn(), 0);
    // The loop still has its 0.5 s start delay ahead of it, so either a fade-out or an immediate
    // finish is accepted.
    EXPECT_TRUE(IsStopping(loop));
    EXPECT_FLOAT_EQ(loop->fadeOutTime, 0.5f);
    player->StartLifterEngine(&second);
    ASSERT_NE(Handle(TSoundPlayerManager::HandleTruckEngine), nullptr);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleTruckEngine)->pNode, &second);

    player->PlayCutterEngineOff(&second);
    EXPECT_EQ(player->IsTruckEngineOn(), 0);
    EXPECT_FLOAT_EQ(LastPlaying("CutterEngineOff")->fadeInTime, 0.5f);
}

TEST_F(TPlayerMachinesTest, ARemotePlayersSwitchStartsTheNewEngineAndEndsTheOldOne)
{
    LoadLevel();
    TMachine cutter;
    TMachine puller;
    game.vehicles[TSoundPlayerManager::KindCutter] = &cutter.vehicle;
    game.vehicles[TSoundPlayerManager::KindPuller] = &puller.vehicle;
    // The second argument is the kind being left, and -1 means that there is none, so nothing has
    // to be stopped.
    player->SwitchVehicleEngine(TSoundPlayerManager::KindCutter, -1);
    TXAudio2Sound* cutterLoop = Handle(TSoundPlayerManager::HandleCutterEngine);
    ASSERT_NE(cutterLoop, nullptr);
    // No node is passed in, so the engine takes the vehicle's own node from the game's table.
    // Unlike SetPlayerVehicle, this call starts no bush trample.
    EXPECT_EQ(cutterLoop->pNode, &cutter.vehicleNode);
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleBushTrample).IsEmpty());

    player->SwitchVehicleEngine(TSoundPlayerManager::KindPuller, TSoundPlayerManager::KindCutter);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandlePullerEngine)->pNode, &puller.vehicleNode);
    TXAudio2Sound* off = LastPlaying("CutterEngineOff");
    ASSERT_NE(off, nullptr);
    // The off sound plays at the vehicle's node here, where SetPlayerVehicle uses the body's node.
    EXPECT_EQ(off->pNode, &cutter.vehicleNode);
    EXPECT_FLOAT_EQ(off->fadeInTime, 0.5f);
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleCutterEngine).IsEmpty());
}

// Kinds from the network index nothing outside 0-8.
TEST_F(TPlayerMachinesTest, KindsOutsideTheTableDoNothing)
{
    LoadLevel();
    const std::vector<std::string> before = Playing();
    // The values lie below the table, just past its last index 8, and far beyond it. Each one is
    // tried as new and old kind together, then as new kind alone.
    for (int kind : {-7, 9, 10, 4661})
    {
        player->SwitchVehicleEngine(kind, kind);
        player->SwitchVehicleEngine(kind, -1);
    }
    EXPECT_EQ(Playing(), before);
}

TEST_F(TPlayerMachinesTest, StopAllVehicleSoundsEmptiesEveryMachineHandle)
{
    LoadLevel();
    TNode node;
    for (int kind : {0, 1, 3, 6, 8})
        player->SwitchVehicleEngine(kind, -1);
    player->StartCraneHydraulics1(&node);
    player->StartCraneHydraulics2(&node);
    player->StartFellerHydraulics(&node);
    // This call also turns the truck engine state on, so the final check shows that StopGameSounds
    // resets that state as well as the handles.
    player->PlayCutterEngineOn(&node);
    player->StartLifterEngine(&node);
    player->StopGameSounds();
    for (int role : {4, 5, 6, 7, 8, 11, 14, 15, 16, 2})
        EXPECT_TRUE(player->GetHandle(role).IsEmpty()) << role;
    EXPECT_EQ(player->IsTruckEngineOn(), 0);
}

// Both saw loops run from the start, and going active or idle only swaps their volume targets.
// Neither loop is restarted on a change, so they have to be stopped together as well.
TEST_F(TPlayerMachinesTest, SawsStartIdleGoActiveAndFadeOutTogether)
{
    LoadLevel();
    TNode saw;
    player->StartPlayerSaw(&saw);
    EXPECT_EQ(LastPlaying("PlayerSawOn")->pNode, &saw);
    TXAudio2Sound* idle = Handle(TSoundPlayerManager::HandlePlayerSawIdle);
    TXAudio2Sound* active = Handle(TSoundPlayerManager::HandlePlayerSawActive);
    ASSERT_NE(idle, nullptr);
    ASSERT_NE(active, nullptr);
    EXPECT_FLOAT_EQ(idle->fadeInTime, 1.0f);
    EXPECT_FLOAT_EQ(active->volumeFader.current, 0.0f);
    for (TXAudio2Sound* loop : {idle, active})
    {
        // The rate is volume per second: 1 / 0.75 is about 1.33, so a full change from 0 to 1
        // takes 0.75 s.
        EXPECT_FLOAT_EQ(loop->volumeFader.rate, 1.0f / 0.75f);
        EXPECT_FLOAT_EQ(loop->fadeOutTime, 1.0f);
    }
    const float volume = idle->pSoundData->defaultVolume;
    player->SetPlayerSawActive(1);
    EXPECT_FLOAT_EQ(idle->volumeFader.target, 0.0f);
    EXPECT_FLOAT_EQ(active->volumeFader.target, volume);
    player->SetPlayerSawActive(0);
    EXPECT_FLOAT_EQ(idle->volumeFader.target, volume);
    EXPECT_FLOAT_EQ(active->volumeFader.target, 0.0f);

    player->StopPlayerSaw();
    for (TXAudio2Sound* loop : {idle, active})
    {
        EXPECT_TRUE(IsFadingOut(loop));
        // With the handles emptied, nothing can stop these loops later through them, so the stop
        // has to be requested together with the fade.
        EXPECT_NE(loop->flags & TXAudio2Sound::FlagStopAfterFadeOut, 0);
    }
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandlePlayerSawIdle).IsEmpty());
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandlePlayerSawActive).IsEmpty());

    player->StartCutterSaw(&saw);
    // A repeated start without a stop between must still leave a state that a single StopCutterSaw
    // clears.
    player->StartCutterSaw(&saw);
    EXPECT_EQ(DataName(Handle(TSoundPlayerManager::HandleCutterSawActive)), "CutterSawActive");
    player->StopCutterSaw();
    // StopCutterSaw takes no node, yet the off sound has to appear where the saw was started.
    EXPECT_EQ(LastPlaying("CutterSawOff")->pNode, &saw);
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleCutterSawIdle).IsEmpty());
}

TEST_F(TPlayerMachinesTest, HydraulicsStartOnceAtHalfVolumeAndTheFellersAtAThirdWhileItsTrackRuns)
{
    LoadLevel();
    TNode crane;
    player->StartCraneHydraulics1(&crane);
    TXAudio2Sound* loop = Handle(TSoundPlayerManager::HandleCraneHydraulics1);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(DataName(loop), "HydraulicsActive");
    EXPECT_FLOAT_EQ(loop->fadeInTime, 1.0f);
    EXPECT_FLOAT_EQ(loop->fadeOutTime, 0.2f);
    EXPECT_FLOAT_EQ(loop->volumeFader.current, 0.5f);
    EXPECT_FLOAT_EQ(LastPlaying("HydraulicsOn")->volumeFader.current, 0.5f);
    player->StartCraneHydraulics1(&crane);
    EXPECT_EQ(Handle(TSoundPlayerManager::HandleCraneHydraulics1), loop);

    player->StopCraneHydraulics1();
    TXAudio2Sound* off = LastPlaying("HydraulicsOff");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->pNode, &crane);
    // The off sound waits 0.00125 s and, like the on sound and the loop, plays at half volume.
    EXPECT_FLOAT_EQ(off->startDelay, 0.00125f);
    EXPECT_FLOAT_EQ(off->volumeFader.current, 0.5f);
    EXPECT_TRUE(player->GetHandle(TSoundPlayerManager::HandleCraneHydraulics1).IsEmpty());

    TNode feller;
    // Switching to the feller starts its track loop, and that has to come before the hydraulics
    // start, since the volume is checked right after the start with no update between. The
    // feller's own hydraulics drop to 0.3, while the chip truck's stay at 0.5 with the same track
    // running.
    player->SetPlayerVehicle(TSoundPlayerManager::KindFeller, &feller);
    player->StartFellerHydraulics(&feller);
    EXPECT_FLOAT_EQ(Handle(TSoundPlayerManager::HandleFellerHydraulics)->volumeFader.current, 0.3f);
    player->StartChipTruckHydraulics(&feller);
    EXPECT_FLOAT_EQ(Handle(TSoundPlayerManager::HandleChipTruckHydraulics)->volumeFader.current, 0.5f);
}
