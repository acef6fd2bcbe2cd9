// The sawmill's sound on a client, over the sound player's test level: a
// tree delivered there starts it at the entrance, and it runs while the
// host's copy of the waiting logs holds any and stops when it reaches 0.
#include "PropTestDynamics.h"
#include "SoundPlayerFixture.h"
#include "TreeGameSide.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class SawmillSoundTest : public SoundPlayerTest
{
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        LoadLevel();
        logic = TrackedNew<TGameLogicManager>();
        logic->SetArray(TOrbitCamera::TypeId, &camera, 1);
        logic->gameState.currentProfile = &profile;
        logic->parameters.gametype = 2;
        logic->parameters.state = TLevelState::Running;
        logic->startCountdown = 0;
        logic->tutorialFlag = 0;
        logic->pSawmillEntrance = &entrance;
        // A lying tree whose end lies at the entrance.
        for (TNode* node : {&lyingBody, &end, &entrance, &cameraNode})
            node->flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        camera.pNode = &cameraNode;
        body.pNode = &lyingBody;
        tree.dead = 1;
        tree.pImposterBody = &body;
        tree.pTreeEndLocator1 = &end;
        logic->SetArray(TTree::TypeId, &tree, 1);
        previousMultiPlayer = g_MultiPlayerManager;
        client = std::make_unique<TTreeGameSide>(2);
        g_MultiPlayerManager = &client->manager;
    }
    void TearDown() override
    {
        g_MultiPlayerManager = previousMultiPlayer;
        client.reset();
        logic->SetArray(TTree::TypeId, nullptr, 0);
        logic->SetArray(TOrbitCamera::TypeId, nullptr, 0);
        logic->pSawmillEntrance = nullptr;
        TGameState::Program() = TGameState();
        SoundPlayerTest::TearDown();
        TrackedDelete(logic);
    }

    bool SawmillSounds() const { return !player->GetHandle(TSoundPlayerManager::HandleSawmill).IsEmpty(); }

    TGameLogicManager* logic = nullptr;
    TOrbitCamera camera;
    TFernhollowPlayerProfile profile;
    TNode cameraNode, entrance, lyingBody, end;
    std::vector<std::string> events;
    TPropTestBody body{events, "lying"};
    TTree tree;
    std::unique_ptr<TTreeGameSide> client;
    TMultiPlayerManager* previousMultiPlayer = nullptr;
};

TEST_F(SawmillSoundTest, OnAClientTheSawmillSoundsWhileTheHostHasLogsWaiting)
{
    logic->parameters.remotelogstack = 4;
    logic->UpdateManager(0.1f);
    EXPECT_NE(tree.mpmessage & TTree::MessageRemoved, 0);
    EXPECT_TRUE(SawmillSounds());
    // The client queues nothing of its own.
    EXPECT_EQ(logic->parameters.logstack, 0);
    EXPECT_EQ(logic->parameters.remotelogstack, 4);

    logic->UpdateManager(0.1f);
    EXPECT_TRUE(SawmillSounds());
    logic->parameters.remotelogstack = 0;
    logic->UpdateManager(0.1f);
    EXPECT_FALSE(SawmillSounds());
}

} // namespace
