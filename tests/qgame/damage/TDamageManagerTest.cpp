/*
 * Drives the damage manager through its steps: AddDamage queues an event, ThreadUpdateManager
 * empties the queue and wears the actors' health down, and UpdateManager shows the stage the
 * worker step left pending. Most tests call these steps by hand, while the last one runs them
 * through the manager system with real threads. An actor holds health in points up to its maximum,
 * and its prop holds the same as a fraction, which is what the state passes save and load.
 */
#include "DamageFixture.h"

#include "core/stream/TMemoryStream.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

// So far from the scene that a hit posted here must come from the node given, not from nearness.
const TVector DamageFarAway(100.0f, 0.0f, 0.0f);

} // namespace

TEST_F(DamageTest, ImpactNodeHitTakesTheDirectSum)
{
    // Direct amount 30 times the fixture's factor 1 takes 30 from 100.
    Post(30.0f, 0.0f, DamageFarAway, &nodes[Impact]);
    damage->ThreadUpdateManager(0.05f);
    EXPECT_FLOAT_EQ(actors[0].health, 70.0f);
    EXPECT_EQ(actors[0].hits, 1);
    // Actor 1 shares the impact node: a direct hit for it too.
    EXPECT_FLOAT_EQ(actors[1].health, 70.0f);
    EXPECT_EQ(damage->GetQueuedCount(), 0);
}

TEST_F(DamageTest, AreaHitsReachWithinTheirRadius)
{
    struct Case
    {
        float distance;
        float health;
    };
    // At distance 2 within radius 5 half the amount of 50 is lost, leaving 75. At distance 5, the
    // radius itself, nothing is lost and no hit is counted.
    for (const Case c : {Case{2.0f, 75.0f}, Case{5.0f, 100.0f}})
    {
        // Both cases strike the same actor, so the second must not start from the 75 left by the
        // first.
        actors[1].health = 100.0f;
        actors[1].hits = 0;
        PostArea(50.0f, 5.0f, TVector(c.distance, 0.0f, 0.0f));
        damage->ThreadUpdateManager(0.05f);
        EXPECT_FLOAT_EQ(actors[1].health, c.health) << c.distance;
        EXPECT_EQ(actors[1].hits, c.health < 100.0f ? 1 : 0);
    }
}

TEST_F(DamageTest, StagesFollowTheThresholds)
{
    struct Case
    {
        float health;
        int stage;
    };
    // The stage is the first whose threshold the health fraction reaches, with 0.66, 0.33 and 0
    // set. Health 50 gives 0.5, below 0.66 but not below 0.33, so stage 1. Health 66 shows that
    // the threshold itself still belongs to its stage, and 0 reaches the last one.
    for (const Case c : {Case{50, 1}, Case{10, 2}, Case{100, 0}, Case{0, 2}, Case{66, 0}, Case{65, 1}})
        EXPECT_EQ(actors[0].StageOf(c.health), c.stage) << c.health;
    // Without stages the answer is 0, although health 10 gave stage 2 above.
    actors[0].stageCount = 0;
    EXPECT_EQ(actors[0].StageOf(10.0f), 0);
}

TEST_F(DamageTest, HealthBelowATenthIsNoneAndShowsTheLastStage)
{
    actors[0].SetHealth(true, 0.05f, false);
    EXPECT_EQ(actors[0].health, 0.0f);
    EXPECT_EQ(actors[0].stage, 2);
    // The third and sixth digits: stage node 2 and its second node.
    EXPECT_EQ(Shown(), "001001");
    // Actor 0's prop keeps the fraction.
    actors[0].pProp = &props[0];
    // Capped at the maximum of 100, which the prop holds as 100 / 100 = 1.
    actors[0].SetHealth(true, 120.0f, false);
    EXPECT_EQ(actors[0].health, 100.0f);
    EXPECT_EQ(PropHealth(0), 1.0f);
}

TEST_F(DamageTest, EventsBeyondTheQueueAreLost)
{
    // Radius 1 at this distance touches no actor, so lost health could come only from the event
    // posted after the loop.
    for (int i = 0; i < TDamageManager::QueueCapacity; ++i)
        PostArea(50.0f, 1.0f, DamageFarAway);
    Post(30.0f, 0.0f, DamageFarAway, &nodes[Impact]);
    // The full queue keeps its older events and drops the new one.
    EXPECT_EQ(damage->GetQueuedCount(), 1024);
    damage->ThreadUpdateManager(0.05f);
    EXPECT_EQ(actors[0].health, 100.0f);
    EXPECT_EQ(actors[0].hits, 0);
}

TEST_F(DamageTest, ThePropIsFoundAboveTheActorAndTakenOnEnable)
{
    EXPECT_EQ(TDamageActor::FindProp(&nodes[Hinge]), &props[0]);
    EXPECT_EQ(TDamageActor::FindProp(&nodes[Loose]), nullptr);
    // FindValue adds nothing.
    EXPECT_EQ(props[0].FindValue(TDamageManager::HealthName), nullptr);
    EXPECT_EQ(props[0].namedValues.Count(), 0);

    // Without a "health" value: reset to the maximum, stage 0, intact.
    nodes[Hinge].Enable(TNode::Off, TNode::Own);
    // Switching off first makes this a change, and it is the change to enabled that lets the actor
    // take its prop.
    nodes[Hinge].Enable(TNode::On, TNode::Own);
    EXPECT_EQ(actors[0].pProp, &props[0]);
    EXPECT_EQ(actors[0].stage, 0);
    EXPECT_EQ(Shown(), "100100");
    // The reset also wrote the value into the prop, which had none before.
    EXPECT_EQ(PropHealth(0), 1.0f);

    // With one: the health it keeps, quietly, forced.
    actors[0].pProp = nullptr;
    // Half of the maximum 100 gives health 50, and 0.5 lies between 0.33 and 0.66, hence stage 1.
    props[0].FindOrAddValue(TDamageManager::HealthName) = 0.5f;
    events.clear();
    nodes[Hinge].Enable(TNode::Off, TNode::Own);
    nodes[Hinge].Enable(TNode::On, TNode::Own);
    EXPECT_EQ(actors[0].health, 50.0f);
    EXPECT_EQ(actors[0].stage, 1);
    EXPECT_EQ(Shown(), "010010");
    EXPECT_TRUE(events.empty());
}

TEST_F(DamageTest, StagesWaitForTheMainThread)
{
    // Moves the actor from stage -1 to a shown stage 0, so that the later switch can be seen.
    actors[0].ResetHealth();
    Post(30.0f, 0.0f, DamageFarAway, &nodes[Impact]);
    Post(25.0f, 0.0f, DamageFarAway, &nodes[Impact]);
    // 100 - 30 - 25 leaves 45, which is stage 1. The worker step only notes that in pending, and
    // the nodes keep showing stage 0 until UpdateManager runs.
    damage->ThreadUpdateManager(0.05f);
    // Actor 1 has no prop and still wears down.
    EXPECT_EQ(actors[1].health, 45.0f);
    EXPECT_EQ(actors[1].hits, 2);
    EXPECT_EQ(actors[0].stage, 0);
    EXPECT_EQ(actors[0].pending, 1);
    EXPECT_EQ(Shown(), "100100");
    damage->UpdateManager(0.05f);
    EXPECT_EQ(actors[0].stage, 1);
    EXPECT_EQ(actors[0].pending, -1);
    EXPECT_EQ(actors[1].stage, 1);
    EXPECT_EQ(Shown(), "010010");
    // The update switches quietly; a switch that is not quiet hides the
    // particles around it.
    EXPECT_TRUE(events.empty());
    actors[0].SwitchStage(2, false, false);
    EXPECT_EQ(events, (TEvents{"Particles 0", "Particles 1"}));
    EXPECT_EQ(Shown(), "001001");
}

TEST_F(DamageTest, DestroyedAndDisabledActorsIgnoreHits)
{
    actors[0].SetHealth(true, 0.0f, false);
    nodes[Loose].Enable(TNode::Off, TNode::Own);
    // The same post takes 30 from both actors in the first test. Here one has no health left and
    // the other's node is off.
    Post(30.0f, 0.0f, DamageFarAway, &nodes[Impact]);
    damage->ThreadUpdateManager(0.05f);
    EXPECT_EQ(actors[0].hits, 0);
    EXPECT_EQ(actors[1].hits, 0);
    EXPECT_EQ(actors[1].health, 100.0f);
}

TEST_F(DamageTest, StatePassThreeKeepsEveryPropsHealth)
{
    props[0].FindOrAddValue(TDamageManager::HealthName) = 0.25f;
    for (int pass = 0; pass < 5; ++pass)
    {
        TMemoryStream stream;
        ASSERT_EQ(damage->OnSaveState(pass, &stream), 0);
        if (pass != 3)
        {
            EXPECT_EQ(stream.GetSize(), 0) << pass;
            continue;
        }
        // One float of four bytes for each of the two props, with no count in front, so loading
        // relies on the same number of props.
        ASSERT_EQ(stream.GetSize(), 8);
        stream.Seek(0, StreamOriginStart);
        EXPECT_EQ(stream.ReadFloat(), 0.25f);
        // Prop 1 has no "health" value and is saved as full.
        EXPECT_EQ(stream.ReadFloat(), 1.0f);

        // Worn on, then loaded back: the prop's value and the actor's stage.
        props[0].FindOrAddValue(TDamageManager::HealthName) = 0.9f;
        actors[0].pProp = &props[0];
        // 90 of 100 is stage 0, so the load below, with 0.25 and health 25, has a real change to
        // stage 2 to make.
        actors[0].SetHealth(true, 90.0f, false);
        events.clear();
        stream.Seek(0, StreamOriginStart);
        ASSERT_EQ(damage->OnLoadState(3, &stream), 0);
        EXPECT_EQ(PropHealth(0), 0.25f);
        EXPECT_EQ(PropHealth(1), 1.0f);
        EXPECT_EQ(actors[0].health, 25.0f);
        EXPECT_EQ(actors[0].stage, 2);
        EXPECT_EQ(Shown(), "001001");
        // Not quiet.
        EXPECT_EQ(events, (TEvents{"Particles 0", "Particles 1"}));
    }
}

TEST_F(DamageTest, ImageCountsAboveFourAreCut)
{
    actors[0].stageCount = 9;
    actors[1].impactCount = 5;
    actors[1].node1Count = 6;
    damage->SetArray(TDamageActor::TypeId, actors, 2);
    // The counts are cut in place, in the array handed over. BuildDamageActors refuses more than
    // four outright, but an image's counts reach the manager without that check.
    EXPECT_EQ(actors[0].stageCount, 4);
    EXPECT_EQ(actors[1].impactCount, 4);
    EXPECT_EQ(actors[1].node1Count, 4);
    const char* const texts[] = {"actor 0: stage count 9 cut to 4", "actor 1: second node count 6 cut to 4",
                                 "actor 1: impact node count 5 cut to 4"};
    for (const char* text : texts)
    {
        const std::string line = std::string("TDamageManager::SetArray(): error: ") + text;
        EXPECT_EQ(LogLinesAt(90, line).size(), 1u) << LogText();
    }
    // Exactly three lines: counts within the limit are not reported.
    EXPECT_EQ(LogLinesAt(90, "TDamageManager::SetArray()").size(), 3u);
    // Other types are not the manager's.
    EXPECT_EQ(damage->SetArray(TProp::TypeId, props, 2), 1);
}

TEST_F(DamageTest, NoMaximumCountsAsWornThrough)
{
    // A maximum of 0 allows no fraction, since dividing by it gives no finite number. Health, prop
    // and saved state must all come out as a plain 0.
    actors[0].maxHealth = 0.0f;
    actors[0].pProp = &props[0];
    actors[0].SetHealth(true, 50.0f, false);
    EXPECT_EQ(actors[0].health, 0.0f);
    EXPECT_EQ(actors[0].stage, 2);
    EXPECT_EQ(PropHealth(0), 0.0f);
    TMemoryStream stream;
    ASSERT_EQ(damage->OnSaveState(3, &stream), 0);
    stream.Seek(0, StreamOriginStart);
    EXPECT_EQ(stream.ReadFloat(), 0.0f);
}

TEST_F(DamageTest, ShortOrBadStateValues)
{
    props[1].FindOrAddValue(TDamageManager::HealthName) = 0.75f;
    TMemoryStream stream;
    stream.WriteFloat(0.5f);
    stream.Seek(0, StreamOriginStart);
    // The stream holds one float for two props: prop 0 takes it before the second read fails, and
    // prop 1 keeps its 0.75. A failed load is therefore not undone.
    EXPECT_EQ(damage->OnLoadState(3, &stream), 1);
    EXPECT_EQ(PropHealth(0), 0.5f);
    EXPECT_EQ(PropHealth(1), 0.75f);
    const std::string text = "TDamageManager::OnLoadState(): error: load context read error (health)";
    EXPECT_EQ(LogLinesAt(90, text).size(), 1u) << LogText();

    TMemoryStream bad;
    bad.WriteFloat(std::numeric_limits<float>::quiet_NaN());
    bad.WriteFloat(std::numeric_limits<float>::infinity());
    bad.Seek(0, StreamOriginStart);
    // Values that are not finite are replaced by full health, and the load still counts as
    // successful.
    EXPECT_EQ(damage->OnLoadState(3, &bad), 0);
    EXPECT_EQ(PropHealth(0), 1.0f);
    EXPECT_EQ(PropHealth(1), 1.0f);
}

// Shots post from several threads while the manager system runs the worker
// step on its worker thread, frame after frame: every event below a full
// queue arrives once.
TEST_F(DamageTest, EventsPostedFromOtherThreadsAllArrive)
{
    // Large enough that 800 hits of 1 cannot wear an actor out, and small enough that a float
    // holds every whole number on the way, so the sums can be compared exactly.
    actors[0].maxHealth = actors[0].health = 1.0e6f;
    actors[1].maxHealth = actors[1].health = 1.0e6f;
    system->AddUpdateManager(damage, 0);
    system->__ActivateSystem(TName("Normal"));
    system->__SetProcessorCount(2, 1);
    constexpr int Posters = 4;
    // 4 * 200 = 800 events stay below the queue's 1024, so none can be lost even if no worker step
    // ran in between.
    constexpr int EachPosts = 200;
    std::atomic<int> postersDone{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < Posters; ++p)
        posters.emplace_back([&] {
            for (int i = 0; i < EachPosts; ++i)
                Post(1.0f, 0.0f, DamageFarAway, &nodes[Impact]);
            postersDone.fetch_add(1);
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The queue is read only once every poster is done, so a count of 0 there means that no
    // further event can come. The deadline turns a hang into failed counts.
    while ((postersDone.load() < Posters || damage->GetQueuedCount() > 0) &&
           std::chrono::steady_clock::now() < deadline)
        system->Update(0.05f);
    // Must come before the vector goes away: destroying a thread that is still joinable ends the
    // program.
    for (std::thread& poster : posters)
        poster.join();
    // The last frame's step is joined by the next update; the workers then
    // stop with nothing released.
    system->Update(0.05f);
    system->Update(0.05f);
    system->__SetProcessorCount(1, 1);
    EXPECT_EQ(actors[0].hits, Posters * EachPosts);
    EXPECT_EQ(actors[0].health, 1.0e6f - Posters * EachPosts);
    EXPECT_EQ(actors[1].hits, Posters * EachPosts);
}
