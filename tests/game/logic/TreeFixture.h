#pragma once
// Trees and logs over a physics scene of the test's own (the dynamics
// tests' fixture) and a prop manager of the test's own: each kind of prop
// lends instances from a pool whose node trees are built as the level
// builder builds them. The standing tree's instance holds "Dynamics_Body"
// (a kinematic box) and its mark "Tree_Standing_trunkSign"; the lying
// tree's "Dynamics_Body" (a simulating box, on the trunk's axis like the
// standing one, at the instance's root) with "EndPointLocator1",
// "EndPointLocator2" and "Debranching" with its branch bodies; a log's
// "Dynamics_Body" a simulating box. Props have no imposters: the level of
// detail is the test's to decide through Activate and Deactivate.
#include "DynamicsFixture.h"
#include "MachineChoiceFixture.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropManager.h"
#include "game/logic/TFernhollowPlayerProfile.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TOrbitCamera.h"
#include "game/logic/TTree.h"
#include "game/logic/TTrunk.h"
#include "TreeGameSide.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

class TreeTest : public DynamicsTest
{
protected:
    static constexpr int MaxProps = 16;

    void SetUp() override
    {
        DynamicsTest::SetUp();
        previousProps = g_PropManager;
        props = TrackedNew<TPropManager>();
        g_PropManager = props;
        previousMenus = g_GameMenuMethods;
        g_GameMenuMethods = &menus;
        previousLogic = g_GameLogicManager;
        logic = TrackedNew<TGameLogicManager>();
        g_GameLogicManager = logic;
        instances.reserve(MaxProps);
        propRecords.reserve(MaxProps);
    }
    void TearDown() override
    {
        LeaveGame();
        g_GameLogicManager = previousLogic;
        TrackedDelete(logic);
        g_GameMenuMethods = previousMenus;
        props->SetArray(TProp::TypeId, nullptr, 0);
        props->SetArray(TPropData::TypeId, nullptr, 0);
        props->SetArray(TPropDataPool::TypeId, nullptr, 0);
        g_PropManager = previousProps;
        TrackedDelete(props);
        DynamicsTest::TearDown();
    }

    // The program in a game as the given player, until LeaveGame.
    TTreeGameSide& InGameAs(int localPlayerId)
    {
        LeaveGame();
        game = std::make_unique<TTreeGameSide>(localPlayerId);
        previousMultiPlayer = g_MultiPlayerManager;
        g_MultiPlayerManager = &game->manager;
        return *game;
    }
    // In a game as that player, or alone for -1.
    void PlayAs(int localPlayerId)
    {
        if (localPlayerId >= 0)
            InGameAs(localPlayerId);
        else
            LeaveGame();
    }
    void LeaveGame()
    {
        if (!game)
            return;
        g_MultiPlayerManager = previousMultiPlayer;
        game.reset();
    }

    // A hidden instance root with a body node below it.
    TNode& Instance(const char* name, int pool, TNxDynamicsBody*& body, const TMatrix& bodyLocal, bool dynamic)
    {
        TNode& root = MakeNode(0, 0, 0);
        root.Enable(TNode::Off, TNode::Own);
        TNode& bodyNode = MakeNode(0, 0, 0);
        bodyNode.name = TName("Dynamics_Body", 1);
        bodyNode.SetParent(&root);
        bodyNode.SetLocalTransform(bodyLocal, TName());
        body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&bodyNode));
        TDynamicsGeometry* box = body->__CreateGeometry(&bodyNode, TDynamicsGeometry::KindBox);
        box->SetSize(TVector(0.3f, 0.3f, 0.3f, 1.0f));
        box->SetGroupsMask(1);
        body->SetDynamic(dynamic ? 1 : 0);
        TPropData& instance = instances.emplace_back();
        instance.index = static_cast<int32_t>(instances.size() - 1);
        instance.name = TName(name, 1);
        instance.pNode = &root;
        instance.nodeMap.Insert({TName("Dynamics_Body", 1), &bodyNode});
        poolInstances[pool].push_back(instance.index);
        return bodyNode;
    }
    void Map(TNode& node, const char* name)
    {
        TPropData& instance = instances.back();
        node.name = TName(name, 1);
        instance.nodeMap.Insert({node.name, &node});
    }
    TNode& Child(TNode& parent, const char* name, const TMatrix& local)
    {
        TNode& node = MakeNode(0, 0, 0);
        node.SetParent(&parent);
        node.SetLocalTransform(local, TName());
        Map(node, name);
        return node;
    }

    // The standing instance: the trunk's body half way up, the mark on it.
    void StandingInstance()
    {
        TNxDynamicsBody* body = nullptr;
        TNode& bodyNode = Instance("Tree_Standing", StandingPool, body, Translation(0, 5, 0), false);
        Child(bodyNode, "Tree_Standing_trunkSign", Translation(0, -3.7f, -0.3f));
        standingBodies.push_back(body);
    }
    // The lying instance with its ends and branches, each branch a body.
    void LyingInstance(int branches)
    {
        TNxDynamicsBody* body = nullptr;
        TNode& bodyNode = Instance("Tree_Lying", LyingPool, body, TMatrix(1.0f), true);
        Child(bodyNode, "EndPointLocator1", Translation(0, -5, 0));
        Child(bodyNode, "EndPointLocator2", Translation(0, 5, 0));
        TNode& debranching = Child(bodyNode, "Debranching", TMatrix(1.0f));
        for (int i = 0; i < branches; ++i)
        {
            TNode& branch = MakeNode(0, 0, 0);
            branch.SetParent(&debranching);
            branch.SetLocalTransform(Translation(0.4f, -1.0f + 0.2f * static_cast<float>(i), 0), TName());
            auto* branchBody = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&branch));
            branchBody->__CreateGeometry(&branch, TDynamicsGeometry::KindBox)->SetSize(TVector(0.1f, 0.1f, 0.1f, 1));
            branchBody->SetDynamic(0);
        }
        lyingBodies.push_back(body);
    }
    void LogInstance()
    {
        TNxDynamicsBody* body = nullptr;
        Instance("Log", LogPool, body, TMatrix(1.0f), true);
        logBodies.push_back(body);
    }

    TProp& MakeProp(int pool, TNode& node, TPropMethods* listener)
    {
        TProp& prop = propRecords.emplace_back();
        prop.pNode = &node;
        prop.pPropDataPool = &pools[pool];
        prop.pMethods = listener;
        node.flags &= ~TNode::FlagDeferred;
        return prop;
    }

    // count trees at (10 i, 0, 10), sharing the instances made so far. Once
    // per test: the props point at the trees.
    void MakeTrees(int count)
    {
        trees.resize(count);
        for (int i = 0; i < count; ++i)
        {
            TNode& standing = MakeNode(10.0f * static_cast<float>(i), 0, 10);
            TNode& lying = MakeNode(10.0f * static_cast<float>(i), 0, 10);
            lying.Enable(TNode::Off, TNode::Own);
            trees[i].pProp = &MakeProp(StandingPool, standing, &trees[i]);
            trees[i].pImposterProp = &MakeProp(LyingPool, lying, &trees[i]);
        }
    }
    // count logs in a row at (2 i, 0.5, -10).
    void MakeLogs(int count)
    {
        trunks.resize(count);
        for (int i = 0; i < count; ++i)
            trunks[i].pProp = &MakeProp(LogPool, MakeNode(2.0f * static_cast<float>(i), 0.5f, -10), &trunks[i]);
    }

    // Hands the pools, instances and props to the prop manager and builds
    // the actors.
    void Install()
    {
        for (int pool = 0; pool < PoolCount; ++pool)
        {
            const std::vector<int32_t>& free = poolInstances[pool];
            pools[pool].instanceCount = static_cast<int32_t>(free.size());
            pools[pool].freeCount = static_cast<int32_t>(free.size());
            for (size_t k = 0; k < free.size(); ++k)
                pools[pool].aFree[k] = free[free.size() - 1 - k];
        }
        props->SetArray(TPropData::TypeId, instances.data(), static_cast<int32_t>(instances.size()));
        props->SetArray(TPropDataPool::TypeId, pools, PoolCount);
        props->SetArray(TProp::TypeId, propRecords.data(), static_cast<int32_t>(propRecords.size()));
        dynamics->OnClusterLoad();
    }

    // treeCount trees landed, each with a lying instance of the given
    // branches, and logCount logs in the pool, all in play.
    void TreesAndLogs(int treeCount, int logCount, int branches)
    {
        for (int i = 0; i < treeCount; ++i)
        {
            StandingInstance();
            LyingInstance(branches);
        }
        for (int i = 0; i < logCount; ++i)
            LogInstance();
        MakeTrees(treeCount);
        MakeLogs(logCount);
        Install();
        if (treeCount > 0)
            logic->SetArray(TTree::TypeId, trees.data(), treeCount);
        if (logCount > 0)
            logic->SetArray(TTrunk::TypeId, trunks.data(), logCount);
        for (TTree& tree : trees)
        {
            tree.pProp->Activate(2);
            tree.Land();
        }
        for (TTrunk& log : trunks)
            log.pProp->Activate(2);
    }

    enum
    {
        StandingPool,
        LyingPool,
        LogPool,
        PoolCount
    };

    TPropManager* props = nullptr;
    TGameLogicManager* logic = nullptr;
    TTestGameMenus menus;
    TPropDataPool pools[PoolCount];
    std::vector<int32_t> poolInstances[PoolCount];
    std::vector<TPropData> instances;
    std::vector<TProp> propRecords;
    std::vector<TNxDynamicsBody*> standingBodies;
    std::vector<TNxDynamicsBody*> lyingBodies;
    std::vector<TNxDynamicsBody*> logBodies;
    std::vector<TTree> trees;
    std::vector<TTrunk> trunks;
    std::unique_ptr<TTreeGameSide> game;

private:
    TMultiPlayerManager* previousMultiPlayer = nullptr;
    TPropManager* previousProps = nullptr;
    TGameMenuMethods* previousMenus = nullptr;
    TGameLogicManager* previousLogic = nullptr;
};

// Trees in a level in play: an orbit camera at the origin and a current
// profile let the game logic's update run; the test sets the game type.
class PlayedTreeTest : public TreeTest
{
protected:
    void SetUp() override
    {
        TreeTest::SetUp();
        cameraNode = &MakeNode(0, 0, 0);
        camera.pNode = cameraNode;
        logic->SetArray(TOrbitCamera::TypeId, &camera, 1);
        logic->gameState.currentProfile = &profile;
        logic->parameters.state = TLevelState::Running;
        logic->startCountdown = 0;
        logic->tutorialFlag = 0;
    }
    void TearDown() override
    {
        for (uint32_t type : {TTrunk::TypeId, TTree::TypeId, TOrbitCamera::TypeId})
            logic->SetArray(type, nullptr, 0);
        TreeTest::TearDown();
    }

    TNode* cameraNode = nullptr;
    TOrbitCamera camera;
    TFernhollowPlayerProfile profile;
};
