#pragma once
// The machine choice's level in a hosted loopback game: a cluster registry
// and game logic manager of the test's own over the multiplayer fixture.
#include "MachineChoiceFixture.h"
#include "MultiPlayerFixture.h"
#include "core/cluster/TCluster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

// The machine choice in a hosted loopback game; the host's handlers record
// what the local player's client sends.
class MachineChoiceGameTest : public MultiPlayerTest
{
protected:
    void SetUp() override
    {
        MultiPlayerTest::SetUp();
        previousCluster = g_Cluster;
        g_Cluster = TrackedNew<TCluster>();
        logic = TrackedNew<TGameLogicManager>();
        level.Install(logic);
        Host();
        RegisterRecordingHandlers(mp, handled);
    }
    void TearDown() override
    {
        level.Remove(logic);
        TrackedDelete(logic);
        TrackedDelete(g_Cluster);
        g_Cluster = previousCluster;
        TGameState::Program() = TGameState();
        MultiPlayerTest::TearDown();
    }

    // The "ServerSpecial" messages the host has received, as {id, size,
    // slot, index, code, value}.
    std::vector<std::array<uint32_t, 6>> Specials() const
    {
        std::vector<std::array<uint32_t, 6>> found;
        for (const std::vector<uint8_t>& bytes : handled)
        {
            uint16_t header[2] = {};
            if (bytes.size() != 20)
                continue;
            std::memcpy(header, bytes.data(), 4);
            if (header[0] != 110)
                continue;
            uint32_t words[4] = {};
            std::memcpy(words, bytes.data() + 4, 16);
            found.push_back({header[0], header[1], words[0], words[1], words[2], words[3]});
        }
        return found;
    }
    size_t CallCount(const std::string& call) const
    {
        return static_cast<size_t>(std::count(listener.calls.begin(), listener.calls.end(), call));
    }

    TGameLogicManager* logic = nullptr;
    TCluster* previousCluster = nullptr;
    TMachineChoiceLevel level;
    std::vector<std::vector<uint8_t>> handled;
};
