/*
 * Tests the automat manager: the type ids it answers for, the descriptions of its two types, which
 * scripts an update runs and how often, a round trip through a saved image, and the bounded
 * copying of an automat. The fixture puts a new manager in the global for each test and restores
 * the old one afterwards. Arrays belong to the tests and are only lent through SetArray, so a test
 * that lends one sets it back to null before its locals are destroyed.
 */
#include "engine/render/animation/TAutomatManager.h"

#include "DescriptionExpectations.h"
#include "SceneFixture.h"
#include "core/cluster/TClassDescription.h"
#include "engine/system/commands/TScript.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Counts its runs and checks that each gets a zeroed result value.
class TCountingScript : public TScript
{
public:
    const TScriptRecord* GetRecord() const override { return &record; }
    int Prepare() override { return 0; }
    void Run(TVariableValue* result) override
    {
        // The comparison below covers the whole object, padding included, so a single leftover
        // byte counts as dirty.
        static const TVariableValue zero;
        ++runs;
        if (memcmp(result, &zero, sizeof(zero)) != 0)
            ++dirtyResults;
        // What a script writes stays with this run.
        result->type = TVariableValue::TypeInt;
        // The 7 makes reuse visible: a result passed on to the next run without clearing would
        // raise dirtyResults.
        result->scalar.integer = 7;
    }

    int runs = 0;
    int dirtyResults = 0;
    TScriptRecord record{0, TName()};
};

// Over a fresh cluster registry, which the manager registers its arrays with.
class AutomatTest : public SceneTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first so that the registry is in place before the manager is
        // created.
        SceneTest::SetUp();
        previousAutomats = g_AutomatManager;
        automats = TrackedNew<TAutomatManager>();
        g_AutomatManager = automats;
    }
    void TearDown() override
    {
        // The manager goes while the registry it is registered with still exists; the base fixture
        // is torn down last.
        TrackedDelete(automats);
        g_AutomatManager = previousAutomats;
        SceneTest::TearDown();
    }

    TAutomatManager* automats = nullptr;

private:
    TAutomatManager* previousAutomats = nullptr;
};

TEST_F(AutomatTest, TheProgramsManagerIsRegisteredAsAutomat)
{
    TManager* registered = previousSystem->FindManager(TName("Automat"));
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->implementationName, TName("Automat"));
    EXPECT_EQ(registered->InitializeManager(), 0);

    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    // The manager answers for 83 and 84, so 82 and 85 test both edges, and 60 is the id that the
    // states' script pointers carry. A foreign id gives 1 from both calls.
    for (uint32_t other : {60u, 66u, 82u, 85u})
    {
        EXPECT_EQ(automats->GetArray(other, &base, &count, &description), 1) << other;
        EXPECT_EQ(automats->SetArray(other, nullptr, 0), 1) << other;
    }
    std::vector<TAutomatState> states(2);
    automats->SetArray(TAutomatState::TypeId, states.data(), 2);
    EXPECT_EQ(automats->GetArray(TAutomatState::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, states.data());
    EXPECT_EQ(count, 2);
    EXPECT_EQ(description, &TAutomatState::GetDescription());
    // Null with count 0 clears the array. Asking for it still succeeds, unlike asking for a
    // foreign id.
    automats->SetArray(TAutomatState::TypeId, nullptr, 0);
    EXPECT_EQ(automats->GetArray(TAutomatState::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(AutomatTest, ClassDescriptions)
{
    // Each field row holds a name, an offset, the id of the type pointed to and an element count:
    // 1 for a single pointer, 32 for aState. Sizes and offsets follow the layout, while names, ids
    // and counts are fixed here.
    const TExpectedDescription cases[] = {
        {TAutomatState::GetDescription(),
         "TAutomatState",
         83,
         sizeof(TAutomatState),
         {{"TAutomatState::pAutomat", offsetof(TAutomatState, pAutomat), 84, 1},
          {"TAutomatState::pScriptOnActivate", offsetof(TAutomatState, pScriptOnActivate), 60, 1},
          {"TAutomatState::pScriptOnDeactivate", offsetof(TAutomatState, pScriptOnDeactivate), 60, 1},
          {"TAutomatState::pScriptOnUpdate", offsetof(TAutomatState, pScriptOnUpdate), 60, 1}}},
        {TAutomat::GetDescription(),
         "TAutomat",
         84,
         sizeof(TAutomat),
         {{"TAutomat::aState", offsetof(TAutomat, aState), 83, 32},
          {"TAutomat::pActiveState", offsetof(TAutomat, pActiveState), 83, 1}}},
    };
    for (const TExpectedDescription& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectDescription(c);
        EXPECT_EQ(c.description.GetPrototype(), nullptr);
        EXPECT_EQ(c.description.GetFlag(), 0);
    }
    // The update tests lean on the enabled default: automats whose flag they never set still run.
    const TAutomat automat;
    EXPECT_EQ(automat.enabled, 1);
    EXPECT_EQ(automat.stateCount, 0);
    EXPECT_EQ(automat.pActiveState, nullptr);
}

// Automat 0 is the one a case describes; automat 1 always runs, so the array
// is walked past the ones that run nothing.
TEST_F(AutomatTest, AnUpdateRunsTheActiveStatesUpdateScriptOfEnabledAutomats)
{
    struct TCase
    {
        const char* name;
        int32_t enabled;
        bool active;
        bool script;
        int runs;
    };
    // A run needs a nonzero enabled flag, an active state and an update script on that state; the
    // last three rows each take one away. The row with -3 shows that the flag is not compared with
    // 1.
    const TCase cases[] = {
        {"enabled with an update script", 1, true, true, 1},
        {"any nonzero enabled flag", -3, true, true, 1},
        {"disabled", 0, true, true, 0},
        {"no active state", 1, false, true, 0},
        {"an active state without an update script", 1, true, false, 0},
    };
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // States 0 and 1 share this script, though state 1 is never active. If inactive states ran
        // too, the last case would count 2 runs instead of 0.
        TCountingScript script;
        TCountingScript other;
        TCountingScript activation;
        std::vector<TAutomatState> states(3);
        std::vector<TAutomat> machines(2);
        states[0].pScriptOnUpdate = c.script ? &script : nullptr;
        states[0].pScriptOnActivate = &activation;
        states[0].pScriptOnDeactivate = &activation;
        states[1].pScriptOnUpdate = &script;
        states[2].pScriptOnUpdate = &other;
        machines[0].stateCount = 2;
        machines[0].aState[0] = &states[0];
        machines[0].aState[1] = &states[1];
        machines[0].pActiveState = c.active ? &states[0] : nullptr;
        machines[0].enabled = c.enabled;
        machines[1].stateCount = 1;
        machines[1].aState[0] = &states[2];
        machines[1].pActiveState = &states[2];
        automats->SetArray(TAutomatState::TypeId, states.data(), 3);
        automats->SetArray(TAutomat::TypeId, machines.data(), 2);

        // The second update must run the script again and hand it a zeroed result, although the
        // first run wrote to its own.
        automats->UpdateManager(0.05f);
        automats->UpdateManager(0.05f);

        EXPECT_EQ(script.runs, 2 * c.runs);
        EXPECT_EQ(other.runs, 2);
        EXPECT_EQ(activation.runs, 0);
        EXPECT_EQ(script.dirtyResults + other.dirtyResults, 0);
        EXPECT_EQ(machines[0].pActiveState, c.active ? &states[0] : nullptr);
        // Both vectors die at the end of this pass, so the manager must let go of them first.
        automats->SetArray(TAutomat::TypeId, nullptr, 0);
        automats->SetArray(TAutomatState::TypeId, nullptr, 0);
    }
}

// The manager's tier is 20 Hz: its update runs once per 0.05 s of frame time.
TEST_F(AutomatTest, TheUpdateScriptRunsOncePerStepOfTheManagersTier)
{
    TCountingScript script;
    TAutomatState state;
    state.pScriptOnUpdate = &script;
    TAutomat automat;
    automat.pActiveState = &state;
    // Only the automat is registered. Its state is reached through pActiveState and need not be in
    // the manager's state array.
    automats->SetArray(TAutomat::TypeId, &automat, 1);
    system->__ActivateSystem(TName("Normal"));
    system->AddUpdateManager(automats, 0);
    // The frame table below holds only at 20 Hz, so another rate stops the test here.
    ASSERT_EQ(system->TierFrequency(automats->tier), 20.0f);

    struct TCase
    {
        float dt;
        int runs;
    };
    // Leftover time carries over: 0.125 gives two steps and leaves 0.025, 0.02 more makes 0.045
    // and no step, and 0.01 more makes 0.055, which is one step with 0.005 left. A frame of zero
    // length adds nothing.
    const TCase frames[] = {{0.05f, 1}, {0.125f, 2}, {0.02f, 0}, {0.01f, 1}, {0.0f, 0}};
    for (const TCase& frame : frames)
    {
        const int before = script.runs;
        system->Update(frame.dt);
        EXPECT_EQ(script.runs - before, frame.runs) << frame.dt;
    }
    automats->SetArray(TAutomat::TypeId, nullptr, 0);
}

TEST_F(AutomatTest, StatesAndAutomatsTravelInAnImage)
{
    std::vector<TAutomatState> states(3);
    std::vector<TAutomat> machines(2);
    for (int i = 0; i < 3; ++i)
    {
        states[i].reserved = 100 + i;
        // i / 2 gives 0, 0, 1, so states 0 and 1 belong to automat 0 and state 2 to automat 1.
        states[i].pAutomat = &machines[i / 2];
    }
    machines[0].stateCount = 2;
    machines[0].aState[0] = &states[0];
    machines[0].aState[1] = &states[1];
    machines[0].pActiveState = &states[1];
    machines[1].stateCount = 1;
    machines[1].aState[0] = &states[2];
    machines[1].enabled = 0;
    automats->SetArray(TAutomatState::TypeId, states.data(), 3);
    automats->SetArray(TAutomat::TypeId, machines.data(), 2);
    TMemoryStream stream;
    ASSERT_EQ(g_Cluster->__SaveManagers(&stream, {automats}), 0);
    std::vector<uint8_t> image(stream.GetSize());
    memcpy(image.data(), stream.GetBuffer(0), image.size());
    // With the lent arrays gone, what is checked below can only come from the image.
    automats->SetArray(TAutomat::TypeId, nullptr, 0);
    automats->SetArray(TAutomatState::TypeId, nullptr, 0);

    ASSERT_EQ(Load(image), 0);

    ASSERT_EQ(automats->GetStateCount(), 3);
    ASSERT_EQ(automats->GetAutomatCount(), 2);
    const TAutomat* first = automats->GetAutomat(0);
    const TAutomat* second = automats->GetAutomat(1);
    EXPECT_EQ(first->stateCount, 2);
    // Pointers must come back aimed at the loaded elements, by position: a slot that held
    // &states[0] now holds the address of loaded state 0. Null pointers stay null.
    EXPECT_EQ(first->aState[0], automats->GetState(0));
    EXPECT_EQ(first->aState[1], automats->GetState(1));
    EXPECT_EQ(first->aState[2], nullptr);
    EXPECT_EQ(first->pActiveState, automats->GetState(1));
    EXPECT_EQ(first->enabled, 1);
    EXPECT_EQ(second->aState[0], automats->GetState(2));
    EXPECT_EQ(second->pActiveState, nullptr);
    EXPECT_EQ(second->enabled, 0);
    EXPECT_EQ(automats->GetState(2)->pAutomat, second);
    EXPECT_EQ(automats->GetState(2)->reserved, 102);
    EXPECT_EQ(automats->GetState(0)->pScriptOnUpdate, nullptr);
    // Unloading empties the manager again, so first and second must not be used after this.
    g_Cluster->__Unload();
    EXPECT_EQ(automats->GetAutomatCount(), 0);
}

// An automat may come from an image with any state count; its array has
// room for 32.
TEST_F(AutomatTest, CopyingAnAutomatCopiesAtMostItsThirtyTwoStates)
{
    struct TCase
    {
        int32_t count;
        int32_t copiedCount;
    };
    // The count is forced into 0 to 32: 40 becomes 32 and -1 becomes 0. Without the upper bound a
    // copy would run past the end of aState.
    const TCase cases[] = {{0, 0}, {3, 3}, {32, 32}, {40, 32}, {-1, 0}};
    TAutomatState states[TAutomat::MaxStates];
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        TAutomat source;
        source.reserved = 11;
        source.stateCount = c.count;
        // All 32 slots are filled whatever the count, so copying beyond the count would show as a
        // pointer where null is expected.
        for (int i = 0; i < TAutomat::MaxStates; ++i)
            source.aState[i] = &states[i];
        // With a count of 0 or -1 this state lies outside the counted ones; the copy keeps the
        // pointer all the same.
        source.pActiveState = &states[2];
        source.enabled = 0;

        const TAutomat copy(source);
        TAutomat assigned;
        assigned = source;

        for (const TAutomat* made : std::initializer_list<const TAutomat*>{&copy, &assigned})
        {
            EXPECT_EQ(made->reserved, 11);
            EXPECT_EQ(made->stateCount, c.copiedCount);
            for (int i = 0; i < TAutomat::MaxStates; ++i)
                EXPECT_EQ(made->aState[i], i < c.copiedCount ? &states[i] : nullptr) << i;
            EXPECT_EQ(made->pActiveState, &states[2]);
            EXPECT_EQ(made->enabled, 0);
        }
    }
}

} // namespace
