// The cutter in a hosted loopback game: a client's "action" is a request to
// the host, and the host tells the player who drives the cutter what it
// refused or started.
#include "LevelFlowFixture.h"
#include "MachineChoiceGameFixture.h"

#include "engine/render/animation/TAnimation.h"
#include "game/logic/TCutter.h"
#include "qgame/vehicles/TVehicle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

using TSpecial = std::array<uint32_t, 6>;

class CutterGameTest : public MachineChoiceGameTest
{
protected:
    static constexpr int Cutter = TGameLogicManager::MachineCutter;

    void SetUp() override
    {
        MachineChoiceGameTest::SetUp();
        logic->parameters.machine = Cutter;
        logic->parameters.state = TLevelState::Running;
        action.name = TName("action");
        action.pPrimary = &key;
        logic->aAction[TGameLogicManager::ActionAction] = &action;
        handled.clear();
    }
    void TearDown() override
    {
        logic->aAction[TGameLogicManager::ActionAction] = nullptr;
        MachineChoiceGameTest::TearDown();
    }

    // The cutter's measure of the tree in front of it, as its search left
    // it, and the tractor's latched handbrake.
    void Aim(float distance, float angle, bool latched)
    {
        TCutter& cutter = level.cutter;
        cutter.closest.distance = distance;
        cutter.alignmentangle = angle;
        cutter.closest.shown = 1;
        cutter.closest.tree = 0;
        TVehicle& tractor = level.vehicles[0];
        tractor.attribute = latched ? TVehicle::HandbrakeLatched | TVehicle::Handbrake : 0u;
    }
    size_t Warnings() const
    {
        size_t count = 0;
        for (const std::string& call : level.menus.calls)
            count += call.rfind("ShowWarning", 0) == 0 ? 1 : 0;
        return count;
    }

    TInputAction action{};
    TLevelFlowKey key;
};

TEST_F(CutterGameTest, AClientsActionAsksTheHostAndStartsNothingHere)
{
    mp->SetLocalPlayerId(2);
    level.records[Cutter].controlPlayerId = 2;
    Aim(1.1f, 0.0f, true);
    key.flags = TInput::FlagPressed;
    key.value = 1.0f;
    logic->OnInput(0.02f);
    key.flags = 0;
    key.value = 0.0f;
    EXPECT_FALSE(level.cutter.IsCutting());
    EXPECT_EQ(level.cutter.fallingtree, 0);
    EXPECT_EQ(Warnings(), 0u);
    ASSERT_TRUE(RunUntil([&] { return !Specials().empty(); }));
    const std::vector<TSpecial> request = {{110, 20, 2, Cutter, 14, 0xFFFFFFFFu}};
    EXPECT_EQ(Specials(), request);
}

// On the host, for a cutter another player drives: the warning goes to
// him (code 6: 0 the handbrake, 1 the position) and none shows here; a cut
// that starts is told to everybody (code 2).
TEST_F(CutterGameTest, TheHostTellsTheDriverOfAnotherPlayersCutter)
{
    struct TCase
    {
        float distance;
        float angle;
        bool latched;
        TSpecial told;
        bool cuts;
    };
    const TCase cases[] = {
        {1.1f, 0.0f, false, {110, 20, 0, Cutter, 6, 0}, false},
        {2.0f, 0.0f, false, {110, 20, 0, Cutter, 6, 1}, false},
        {1.1f, 25.0f, true, {110, 20, 0, Cutter, 6, 1}, false},
        {1.1f, 0.0f, true, {110, 20, 0, Cutter, 2, 0xFFFFFFFFu}, true},
    };
    mp->SetLocalPlayerId(0);
    level.records[Cutter].controlPlayerId = 3;
    for (const TCase& item : cases)
    {
        SCOPED_TRACE(item.distance);
        SCOPED_TRACE(item.angle);
        handled.clear();
        Aim(item.distance, item.angle, item.latched);
        level.cutter.OnAction(*logic);
        ASSERT_TRUE(RunUntil([&] { return !Specials().empty(); }));
        EXPECT_EQ(Specials(), std::vector<TSpecial>{item.told});
        EXPECT_EQ(level.cutter.IsCutting(), item.cuts);
        EXPECT_EQ(level.cutter.fallingtree, item.cuts ? 1 : 0);
    }
    EXPECT_EQ(Warnings(), 0u);
    level.cutterAnimation.Stop();
}

// The host's own cutter in a game warns on the host's screen.
TEST_F(CutterGameTest, TheHostsOwnCutterWarnsHere)
{
    mp->SetLocalPlayerId(0);
    level.records[Cutter].controlPlayerId = 0;
    Aim(1.1f, 0.0f, false);
    level.cutter.OnAction(*logic);
    EXPECT_EQ(std::count(level.menus.calls.begin(), level.menus.calls.end(), "ShowWarning HUDWarningHandbrake"), 1);
    EXPECT_EQ(Warnings(), 1u);
}

} // namespace
