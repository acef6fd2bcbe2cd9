/*
 * Checks when an emitter lets particles out and when it stops: burst, rate, countdown, distance,
 * pre-simulation, visibility, camera and node state. The fixture builds one system of 256
 * particles on one node and swaps the global sound manager for a recorder, so started sounds can
 * be read back. A test writes the emitter data, usually starts the system, then drives it and
 * compares the live count, the emitter's time and activity, or the logged lines.
 */
#include "ParticleFixture.h"
#include "TRecordingSoundManager.h"

#include <deque>
#include <memory>
#include <string>

namespace {

class TQParticleEmitterTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        previousSound = g_SoundManager;
        sound = std::make_unique<TRecordingSoundManager>();
        g_SoundManager = sound.get();
        data = MakeData("data", 256);
        system = MakeSystem(node, data);
        emitter = system->Emitter();
    }
    void TearDown() override
    {
        // The global goes back before the recorder is destroyed, so it never points at a freed
        // object.
        g_SoundManager = previousSound;
        sound.reset();
        ParticleTest::TearDown();
    }

    // Runs n system updates of dt; the particles created by them.
    int Run(int n, float dt)
    {
        // The result is the net change of the live count: a particle that dies during the run is
        // subtracted, so a test that counts emissions needs lifetimes longer than its run.
        const int before = LiveParticles(*system);
        for (int i = 0; i < n; ++i)
            system->Update(dt);
        return LiveParticles(*system) - before;
    }

    void Place(float x)
    {
        TMatrix placed(1.0f);
        placed.m[12] = x;
        node.SetWorldTransform(placed, TName());
    }

    TSoundManager* previousSound = nullptr;
    std::unique_ptr<TRecordingSoundManager> sound;
    TNode node;
    TQParticleEmitterData* data = nullptr;
    TQParticleSystem* system = nullptr;
    TQParticleEmitter* emitter = nullptr;
};

TEST_F(TQParticleEmitterTest, RateBaseZeroStopsButTheBurstFlies)
{
    data->burst = {5.0f, 0.5f};
    data->lifetime = {1.0f, 0.0f};
    system->Start();
    EXPECT_EQ(LiveParticles(*system), 5);
    EXPECT_EQ(system->Update(0.1f), 0);
    EXPECT_EQ(emitter->IsActive(), 0);
    EXPECT_EQ(system->liveCount, 5);
    // At 0.1 + 0.5 = 0.6 s the burst still lives. At 1.1 s its lifetime of 1 s is over, and with
    // the emitter inactive and no particle left Update returns 1.
    EXPECT_EQ(system->Update(0.5f), 0);
    EXPECT_EQ(system->Update(0.5f), 1);
    EXPECT_EQ(system->liveCount, 0);
}

TEST_F(TQParticleEmitterTest, RateChangeKeepsASpentEmitterEmitting)
{
    data->rate = {100.0f, 0.0f};
    data->duration = 0.5f;
    data->lifetime = {10.0f, 0.0f};
    system->Start();
    data->SetParameter(2, 1.0f, 0.0f, 0);
    // One step of 1 s is longer than the whole duration of 0.5 s, yet the full 100 x 1 s leave and
    // the emitter stays active.
    EXPECT_EQ(Run(1, 1.0f), 100);
    EXPECT_EQ(emitter->IsActive(), 1);
    // The update step cleared the bit: the next update finds it spent.
    data->flags = 0;
    EXPECT_EQ(Run(1, 1.0f), 0);
    EXPECT_EQ(emitter->IsActive(), 0);
}

TEST_F(TQParticleEmitterTest, BelowOneParticleAnUpdateCountsDown)
{
    data->rate = {8.0f, 0.0f};
    data->lifetime = {100.0f, 0.0f};
    system->Start();
    // 8 a second over 0.05 s is 0.4 a step: the countdown starts at 0.125 s
    // and a particle leaves when it has run out, at steps 4, 7 and 10.
    const int expected[] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
    // Three steps are 0.15 s, more than the 0.125 s between particles, and the overrun is not
    // carried over: 0.5 s yields 3 particles, not 8 x 0.5 = 4.
    for (int i = 0; i < 10; ++i)
    {
        system->Update(0.05f);
        EXPECT_EQ(LiveParticles(*system), expected[i]) << "step " << i + 1;
    }
}

TEST_F(TQParticleEmitterTest, BurstNeedsARange)
{
    const struct
    {
        float range;
        int particles;
    } cases[] = {{0.0f, 0}, {0.001f, 20}};
    for (const auto& c : cases)
    {
        // Both cases use the same system, so it is stopped and emptied first; particles left from
        // one case would be counted in the next.
        system->Stop(0);
        system->ResetParticles();
        data->burst = {20.0f, c.range};
        system->Start();
        EXPECT_EQ(LiveParticles(*system), c.particles) << c.range;
    }
}

TEST_F(TQParticleEmitterTest, NegativeCountGivesItsSizeAndIsSpent)
{
    data->particleCount = -64;
    data->rate = {100.0f, 0.0f};
    system->Start();
    EXPECT_EQ(system->particles.Count(), 64);
    system->Update(0.1f);
    EXPECT_EQ(emitter->IsActive(), 0);
}

TEST_F(TQParticleEmitterTest, StartSoundOnlyInSight)
{
    // No object lies at this address. It is only compared as a pointer, so nothing may read
    // through it.
    auto* soundData = reinterpret_cast<TSoundData*>(0x2000);
    data->pSoundData = soundData;
    system->Start();
    ASSERT_EQ(sound->starts.size(), 1u);
    EXPECT_EQ(sound->starts[0].data, soundData);
    EXPECT_EQ(sound->starts[0].node, &node);
    EXPECT_EQ(sound->starts[0].playArgument, -1);
    EXPECT_EQ(sound->starts[0].play, 1);

    system->Stop(0);
    particles->SetVisible(TParticleManager::Off, TParticleManager::Absolute);
    // Hidden at its start, the emitter makes no sound but runs ahead. The lifetime of 100 s lets
    // none die meanwhile, and 14 s x 10 = 140 particles fit in the 256.
    data->flags = TParticleEmitterData::FlagPresimulateHidden;
    data->rate = {10.0f, 0.0f};
    data->lifetime = {100.0f, 0.0f};
    system->Start();
    EXPECT_EQ(sound->starts.size(), 1u);
    // 10 to 14 seconds in steps of 0.5.
    EXPECT_GE(emitter->time, 10.0f);
    EXPECT_LE(emitter->time, 14.0f);
    EXPECT_NEAR(LiveParticles(*system), emitter->time * 10.0f, 1.0f);

    system->Stop(0);
    data->flags = TParticleEmitterData::FlagNeedsVisible;
    // The hidden start before this left 10 s or more here. Zeroed, the time shows whether the
    // refused start advances it.
    emitter->time = 0.0f;
    system->Start();
    EXPECT_EQ(emitter->IsActive(), 0);
    EXPECT_EQ(emitter->time, 0.0f);
}

TEST_F(TQParticleEmitterTest, RateFallsWithDistance)
{
    data->rate = {100.0f, 0.0f};
    system->Start();
    const struct
    {
        float distance;
        float base;
        float lod;
        int32_t particles;
    } cases[] = {
        {39.0f, 10.0f, 1.0f, 10},
        // ln(10) / ln(10) + 1 = 2.
        {49.0f, 10.0f, 1.0f, 5},
        {49.0f, 10.0f, 0.5f, 2},
        // Bases without a positive logarithm reduce nothing.
        {49.0f, 1.0f, 1.0f, 10},
        {49.0f, 0.5f, 1.0f, 10},
        {49.0f, 0.0f, 1.0f, 10},
    };
    for (const auto& c : cases)
    {
        Place(c.distance);
        data->lodBase = c.base;
        particles->SetLOD(c.lod);
        // The cases share one emitter; without a countdown left over, each result depends on its
        // own row. At 49 the 10 particles are divided by 2, and the detail of 0.5 makes 2.5 of the
        // 5, cut to 2.
        emitter->countdown = 0.0f;
        EXPECT_EQ(emitter->RateStep(0.1f), c.particles) << c.distance << " " << c.base;
    }
}

TEST_F(TQParticleEmitterTest, PrewarmOfHoursIsCut)
{
    // Few enough particles that the count of steps is what cuts.
    data->particleCount = 16;
    // The bound of 25000 particle steps would allow 25000 / 16 = 1562 steps, so the limit of 1000
    // steps applies: 1000 x 0.2 = 200 s.
    data->preWarm = {1.0e9f, 0.0f};
    data->rate = {10.0f, 0.0f};
    system->Start();
    EXPECT_NEAR(emitter->time, 200.0f, 0.01f);
    EXPECT_EQ(LogLines("TQParticleEmitter::Presimulate(): error: 1e+09 seconds cut to 1000 steps of 0.2").size(), 1u);
}

// Every pre-simulation step walks the whole particle array: a large system
// gets fewer steps, so an image cannot stall the load.
TEST_F(TQParticleEmitterTest, PrewarmOfALargeSystemIsCutToItsParticleSteps)
{
    data->particleCount = 1024;
    // 25000 / 1024 = 24.4, cut to 24 whole steps, or 4.8 s.
    data->preWarm = {1.0e9f, 0.0f};
    data->rate = {10.0f, 0.0f};
    system->Start();
    EXPECT_NEAR(emitter->time, 4.8f, 0.01f);
    EXPECT_EQ(LogLines("TQParticleEmitter::Presimulate(): error: 1e+09 seconds cut to 24 steps of 0.2").size(), 1u);
}

// A live particle's step also applies every force area of its data and every
// global area: each counts as a particle step of its own.
TEST_F(TQParticleEmitterTest, PrewarmWithForceAreasIsCutToTheirSteps)
{
    // One step costs 1000 x (1 + areas + globals): 5000 allows 5 steps, 4000 allows 6, and 26000
    // exceeds the bound before a single step is done.
    const struct
    {
        int32_t areas;
        int globals;
        const char* line;
        float time;
    } cases[] = {
        {4, 0, "1e+09 seconds cut to 5 steps of 0.2", 1.0f},
        {0, 3, "1e+09 seconds cut to 6 steps of 0.2", 1.2f},
        {4, 21, "1e+09 seconds not simulated: one step (26000 particle and area steps) is beyond the bound of 25000",
         0.0f},
    };
    // A deque leaves its elements in place as it grows, so the node addresses handed to the global
    // areas stay valid. Global areas add up over the cases, which is why the counts in the table
    // must not fall.
    std::deque<TNode> areaNodes;
    for (const auto& c : cases)
    {
        TQParticleEmitterData* areaData = MakeData("areas", 1000);
        areaData->preWarm = {1.0e9f, 0.0f};
        areaData->rate = {10.0f, 0.0f};
        areaData->areaCount = c.areas;
        while (particles->GetGlobalAreaCount() < c.globals)
            particles->CreateGlobalArea(&areaNodes.emplace_back());
        TQParticleSystem* areaSystem = MakeSystem(node, areaData);
        areaSystem->Start();
        EXPECT_NEAR(areaSystem->Emitter()->time, c.time, 0.01f) << c.line;
        EXPECT_EQ(LogLines(std::string("TQParticleEmitter::Presimulate(): error: ") + c.line).size(), 1u)
            << LogText();
    }
}

TEST_F(TQParticleEmitterTest, NothingWithoutAMainCamera)
{
    data->rate = {100.0f, 0.0f};
    system->Start();
    // The camera goes after the start, so it is the updates that neither emit nor advance the
    // time.
    cameras->SetMainCamera(nullptr);
    EXPECT_EQ(Run(3, 0.1f), 0);
    EXPECT_EQ(emitter->time, 0.0f);
}

TEST_F(TQParticleEmitterTest, NodeEnableStartsAndStops)
{
    // Start is not called here: switching the node back on is what activates the emitter.
    node.Enable(TNode::Off, TNode::Own);
    EXPECT_EQ(emitter->IsActive(), 0);
    node.Enable(TNode::On, TNode::Own);
    EXPECT_EQ(emitter->IsActive(), 1);
}

} // namespace
