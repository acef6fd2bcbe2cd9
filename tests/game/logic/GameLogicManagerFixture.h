/*
 * Swaps a new registry into g_Cluster before making the logic manager and undoes both in reverse
 * order, so the manager is gone before its registry.
 */
#pragma once
// A game logic manager of the test's own over a fresh cluster registry.
#include "core/cluster/TCluster.h"
#include "core/system/PlatformFixture.h"
#include "game/logic/TGameLogicManager.h"

#include <gtest/gtest.h>

class GameLogicManagerTest : public PlatformTest
{
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        logic = TrackedNew<TGameLogicManager>();
    }
    void TearDown() override
    {
        TrackedDelete(logic);
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        // This state is shared by the whole program and would otherwise carry over into the next
        // test.
        TGameState::Program() = TGameState();
        PlatformTest::TearDown();
    }

    TGameLogicManager* logic = nullptr;
    TCluster* previousCluster = nullptr;
};
