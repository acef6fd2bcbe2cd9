// The puller's lock sound over the sound player's test level: "moveup"
// releasing the lock plays "PullerJointLock" without an emitter; with the
// lock already off nothing plays.
#include "SoundPlayerFixture.h"
#include "engine/input/TInputState.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TPuller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Lends a puller and two vehicle records, which are members of the fixture, to a logic object on
// the heap. The logic holds them by pointer, so they must outlive its use of them.
class PullerSoundTest : public SoundPlayerTest
{
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        LoadLevel();
        logic = TrackedNew<TGameLogicManager>();
        lockNode.flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        puller.initialized = 1;
        puller.pLockJointNode = &lockNode;
        logic->SetArray(TPuller::TypeId, &puller, 1);
        logic->SetArray(TGameVehicle::TypeId, records, 2);
        logic->parameters.machine = TGameLogicManager::MachinePuller;
    }
    void TearDown() override
    {
        // The arrays are detached before the base tears its level down, and the logic is deleted
        // last.
        logic->SetArray(TPuller::TypeId, nullptr, 0);
        logic->SetArray(TGameVehicle::TypeId, nullptr, 0);
        SoundPlayerTest::TearDown();
        TrackedDelete(logic);
    }

    void PressMoveUp()
    {
        uint16_t* keys = records[TGameLogicManager::MachinePuller].keys.words;
        // Old keys are wiped, so a call carries one fresh press and nothing else.
        std::fill(keys, keys + TInputState::WordCount, 0);
        // Machine controls follow the vehicle actions in the shared key words, hence the offset by
        // ActionCount.
        TInputState::SetState(keys, TVehicleManager::ActionCount + TMachineControls::MoveUp,
                              TInputState::Down | TInputState::Pressed);
        puller.Control(*logic, 0.1f);
    }
    long LockSounds()
    {
        const std::vector<std::string> playing = Playing();
        return std::count(playing.begin(), playing.end(), "PullerJointLock");
    }

    TGameLogicManager* logic = nullptr;
    TNode lockNode;
    TPuller puller;
    TGameVehicle records[2];
};

TEST_F(PullerSoundTest, MoveUpReleasesTheLockWithItsSoundAndDoesNothingWhenFree)
{
    // The field is set directly, so the sound counted below comes from the release alone.
    puller.jointlocked = 1;
    PressMoveUp();
    EXPECT_EQ(puller.jointlocked, 0);
    EXPECT_FALSE(lockNode.IsEnabled());
    ASSERT_EQ(LockSounds(), 1);
    EXPECT_EQ(LastPlaying("PullerJointLock")->pNode, nullptr);

    PressMoveUp();
    // The count is still the first sound; a second release would have made it 2.
    EXPECT_EQ(LockSounds(), 1);
}
