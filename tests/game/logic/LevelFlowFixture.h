#pragma once
// The level flow's tests: over the player-file fixture (a profile manager of
// the test's own with its save folder below the test's), a cluster
// registry, a resource manager, a multiplayer manager and a game logic
// manager of the test's own, the machine choice's level with menus that
// record their calls, a node manager holding the level's named nodes, and
// keys the test presses for the game's actions. The game profile "Ann" is
// made through the profile manager, which selects it.
#include "MachineChoiceFixture.h"
#include "PlayerFixture.h"
#include "core/cluster/TCluster.h"
#include "DeclaredActions.h"
#include "TestKey.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputAction.h"
#include "engine/input/TInputManager.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "network/multiplayer/TMultiPlayerManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// A key the test presses and releases.
class TLevelFlowKey : public TTestKey
{
public:
    TLevelFlowKey() : TTestKey("Key") {}
};

class LevelFlowTest : public PlayerTest
{
protected:
    static constexpr int Cutter = TGameLogicManager::MachineCutter;
    static constexpr int Truck = TGameLogicManager::MachineTruck;
    static constexpr int Feller = TGameLogicManager::MachineFeller;
    static constexpr const char* NodeNames[] = {"SawmillEntranceLocator", "Sawmill_Lights", "Factory_Lights",
                                                "TruckCraneLights1", "TruckCraneLights2"};
    static constexpr int NodeCount = static_cast<int>(std::size(NodeNames));

    void SetUp() override
    {
        PlayerTest::SetUp();
        TPlayerProfileManager::RegisterGameClasses(TPlayerProfileManager::GameClassProfile, [] {
            return static_cast<TPlayerContainer*>(new TFernhollowPlayerProfile);
        });
        ASSERT_EQ(manager->Initialize(6), 0);
        profile = new TFernhollowPlayerProfile(u"Ann");
        ASSERT_EQ(manager->AddProfile(profile), 0);
        ASSERT_EQ(manager->GetSelectedIndex(), 0);

        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        previousResources = g_ResourceManager;
        resources = TrackedNew<TResourceManager>();
        g_ResourceManager = resources;
        previousMultiPlayer = g_MultiPlayerManager;
        multiPlayer = TrackedNew<TMultiPlayerManager>();
        g_MultiPlayerManager = multiPlayer;
        previousNodes = g_NodeManager;
        nodeManager = TrackedNew<TNodeManager>();
        g_NodeManager = nodeManager;
        for (int i = 0; i < NodeCount; ++i)
        {
            nodes[i].name = TName(NodeNames[i]);
            nodes[i].flags = TNode::FlagEnabled | TNode::FlagParentEnabled;
        }
        nodeManager->SetArray(TNode::TypeId, nodes, NodeCount);
        InstallActions();
        logic = TrackedNew<TGameLogicManager>();
        level.Install(logic);
        for (int i = 0; i < TGameLogicManager::ActionCount; ++i)
            logic->aAction[i] = &actions[i];
    }
    void TearDown() override
    {
        level.Remove(logic);
        TrackedDelete(logic);
        nodeManager->SetArray(TNode::TypeId, nullptr, 0);
        TrackedDelete(nodeManager);
        g_NodeManager = previousNodes;
        input->SetArray(TInputAction::TypeId, nullptr, 0);
        TrackedDelete(input);
        g_InputManager = previousInput;
        TrackedDelete(multiPlayer);
        g_MultiPlayerManager = previousMultiPlayer;
        TrackedDelete(resources);
        g_ResourceManager = previousResources;
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        TGameState::Program() = TGameState();
        PlayerTest::TearDown();
    }

    // An input manager declaring the game's actions, as a level's cluster
    // does, each on a key of the test's.
    void InstallActions()
    {
        previousInput = g_InputManager;
        input = TrackedNew<TInputManager>();
        g_InputManager = input;
        for (int i = 0; i < TGameLogicManager::ActionCount; ++i)
            actions[i].name = TName(TGameLogicManager::ActionNames[i]);
        DeclareInputActions(*input, actions, TGameLogicManager::ActionCount);
        for (int i = 0; i < TGameLogicManager::ActionCount; ++i)
            actions[i].pPrimary = &keys[i];
    }

    // The level running (state 2) with its countdown done, the first
    // tutorial page shown and the given rules.
    void Run(int32_t gametype)
    {
        logic->parameters.gametype = gametype;
        logic->parameters.state = TLevelState::Running;
        logic->startCountdown = 0;
        logic->tutorialFlag = 0;
        logic->gameState.inGame = 1;
    }
    void Update(float dt, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            logic->UpdateManager(dt);
    }
    // The key of an action, pressed in this frame (and held) or let go.
    void Press(int action)
    {
        keys[action].flags = TInput::FlagPressed;
        keys[action].value = 1.0f;
    }
    void Release(int action)
    {
        keys[action].flags = 0;
        keys[action].value = 0.0f;
    }
    std::vector<std::string>& Calls() { return level.menus.calls; }

    // Ann's stored games-started count: the profile file ends with it and
    // the highest level.
    int32_t StoredGamesStarted() const
    {
        std::ifstream file(Root() / "save" / "ann" / "ann.profile", std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        const std::string stored = bytes.str();
        int32_t count = -1;
        if (stored.size() >= 8)
            std::memcpy(&count, stored.data() + stored.size() - 8, 4);
        return count;
    }
    std::string StoredProfile() const
    {
        std::ifstream file(Root() / "save" / "ann" / "ann.profile", std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        return bytes.str();
    }

    TFernhollowPlayerProfile* profile = nullptr;
    TGameLogicManager* logic = nullptr;
    TMachineChoiceLevel level;
    TResourceManager* resources = nullptr;
    TMultiPlayerManager* multiPlayer = nullptr;
    TNodeManager* nodeManager = nullptr;
    TInputManager* input = nullptr;
    TNode nodes[NodeCount];
    TLevelFlowKey keys[TGameLogicManager::ActionCount];
    TInputAction actions[TGameLogicManager::ActionCount] = {};

private:
    TCluster* previousCluster = nullptr;
    TResourceManager* previousResources = nullptr;
    TMultiPlayerManager* previousMultiPlayer = nullptr;
    TNodeManager* previousNodes = nullptr;
    TInputManager* previousInput = nullptr;
};
