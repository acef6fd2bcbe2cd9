/*
 * Checks the life cycle of pooled and placed particle systems against a fresh manager for each
 * test. Spawned systems come from a fixed pool, while placed ones are created on nodes and reached
 * by index. A test usually spawns or places systems, changes their state or data, runs one
 * UpdateManager step of 0.05 s and reads the live list, the draw list or the log. Releases take
 * effect inside that step, so counts and cleared pointers are read only after it.
 */
#include "ParticleFixture.h"

namespace {

class TQFXParticleManagerTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        // Spent at its first update, with nothing alive: finishes at once.
        spent = MakeData("spent");
        // Keeps emitting.
        burning = MakeData("burning");
        // Making the second record may move the first, so the pointer from the first MakeData call
        // is fetched again by index.
        spent = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(0));
        // At 100 particles a second, one step of 0.05 s emits 5; the lifetime of 10 s keeps them
        // alive through the test.
        burning->rate = {100.0f, 0.0f};
        burning->lifetime = {10.0f, 0.0f};
    }

    TParticleSystem* Spawn(TParticleEmitterData* data, TNode* parent = nullptr)
    {
        return particles->SpawnSystem(data, nullptr, TMatrix(1.0f), parent);
    }

    // Both pointers hold only until another emitter data record is made; a test that makes one
    // must fetch them again before use.
    TQParticleEmitterData* spent = nullptr;
    TQParticleEmitterData* burning = nullptr;
};

TEST_F(TQFXParticleManagerTest, PoolOfFiveHundredTwelve)
{
    std::vector<TParticleSystem*> spawned;
    for (int i = 0; i < TQFXParticleManager::PoolSize; ++i)
        spawned.push_back(Spawn(burning));
    EXPECT_EQ(particles->GetLiveCount(), 512);
    // With all 512 entries taken, a spawn returns null and does not recycle a running system.
    EXPECT_EQ(Spawn(burning), nullptr);

    // Setting the state only asks for the release; the entry stays in the live list until the next
    // update.
    spawned[100]->state = TParticleSystem::StateReleaseRequested;
    particles->UpdateManager(0.05f);
    EXPECT_EQ(particles->GetLiveCount(), 511);
    EXPECT_EQ(spawned[100]->state, TParticleSystem::StateReleased);
    EXPECT_EQ(particles->GetDrawCount(), 511);
    // The released entry is the one reused.
    EXPECT_EQ(Spawn(burning), spawned[100]);
    // The reused entry joins the end of the live list: 511 systems remained, so it gets index 511.
    EXPECT_EQ(particles->GetLiveSystem(511), spawned[100]);
}

// Emitter data naming itself as its sub-emitter fills the pool with one
// spawn; the systems' pre-warms share the bound one system has (here 25
// steps of 1000 particles), so the first takes all of it and the others are
// not pre-warmed.
TEST_F(TQFXParticleManagerTest, ASpawnAndItsSubSystemsPrewarmWithinOneBound)
{
    TQParticleEmitterData* ring = MakeData("ring", 1000);
    // The requested time is far beyond the bound, so the cut is certain: 25 steps of 0.2 simulate
    // only 5 s of it.
    ring->preWarm = {1.0e9f, 0.0f};
    ring->rate = {10.0f, 0.0f};
    ring->subEmitterCount = 1;
    // Safe from moving here: ring is the newest record, and no further one is made in this test.
    ring->aSubEmitter[0] = ring;
    ASSERT_NE(Spawn(ring), nullptr);
    EXPECT_EQ(particles->GetLiveCount(), TQFXParticleManager::PoolSize);
    const char* cut = "TQParticleEmitter::Presimulate(): error: 1e+09 seconds cut to ";
    EXPECT_EQ(LogLines(std::string(cut) + "25 steps of 0.2").size(), 1u);
    EXPECT_EQ(LogLines("TQParticleEmitter::Presimulate(): error: 1e+09 seconds not simulated: the systems started "
                       "with this one took the bound")
                  .size(),
              TQFXParticleManager::PoolSize - 1u);

    // The next spawn has a bound of its own.
    ring->subEmitterCount = 0;
    // Without its sub-emitter the next spawn makes a single system, which adds exactly one more
    // cut line to the log.
    ring->aSubEmitter[0] = nullptr;
    // The pool is still full, so one entry must be released before another spawn can succeed.
    particles->GetLiveSystem(0)->state = TParticleSystem::StateReleaseRequested;
    particles->UpdateManager(0.05f);
    ASSERT_NE(Spawn(ring), nullptr);
    // The log still holds the line of the first spawn, hence two in all.
    EXPECT_EQ(LogLines(std::string(cut) + "25 steps of 0.2").size(), 2u);
}

TEST_F(TQFXParticleManagerTest, FinishedSystemIsReleasedInTheSameStep)
{
    TParticleSystem* first = Spawn(spent);
    TParticleSystem* second = Spawn(burning);
    particles->UpdateManager(0.05f);
    // The spent system emits nothing and has no live particles, so a single update both finishes
    // and releases it.
    EXPECT_EQ(first->state, TParticleSystem::StateReleased);
    ASSERT_EQ(particles->GetLiveCount(), 1);
    // The survivor moves up to index 0 in the live list, and the draw list built in the same step
    // already leaves the finished one out.
    EXPECT_EQ(particles->GetLiveSystem(0), second);
    EXPECT_EQ(second->liveCount, 5);
    ASSERT_EQ(particles->GetDrawCount(), 1);
    EXPECT_EQ(particles->GetDrawSystem(0), second);
}

TEST_F(TQFXParticleManagerTest, ReleaseClearsTheParentsSubSystemEntries)
{
    burning->aSubEmitter[0] = spent;
    burning->aSubEmitter[1] = burning;
    burning->subEmitterCount = 2;
    TParticleSystem* parent = Spawn(burning);
    // The second sub-emitter names its own data: the chain ends when the
    // pool is used up, with null entries.
    EXPECT_EQ(particles->GetLiveCount(), 512);
    EXPECT_EQ(parent->subSystemCount, 2);
    // Kept before the update, because the release sets this entry of the parent to null.
    TParticleSystem* finishing = parent->aSubSystem[0];
    ASSERT_NE(finishing, nullptr);
    particles->UpdateManager(0.05f);
    // A pool entry can be reused by another spawn, so a parent must not keep pointing at a
    // released one; the sub-system still running keeps its entry.
    EXPECT_EQ(parent->aSubSystem[0], nullptr);
    EXPECT_NE(parent->aSubSystem[1], nullptr);

    particles->Restart();
    EXPECT_EQ(particles->GetLiveCount(), 0);
    EXPECT_EQ(particles->GetDrawCount(), 0);
}

TEST_F(TQFXParticleManagerTest, SubSystemsHangOnTheEntryNode)
{
    burning->aSubEmitter[0] = spent;
    burning->subEmitterCount = 1;
    TNode parentNode;
    TMatrix placed(1.0f);
    // Element 12 is the x translation. The spawn matrix is the identity and counts relative to the
    // parent, so the entry node ends up at x = 5.
    placed.m[12] = 5.0f;
    parentNode.SetWorldTransform(placed, TName());
    TParticleSystem* system = Spawn(burning, &parentNode);
    TNode* entryNode = system->pEmitter->pNode;
    EXPECT_EQ(entryNode->GetParent(), &parentNode);
    EXPECT_EQ(entryNode->worldMatrix.m[12], 5.0f);
    EXPECT_EQ(system->aSubSystem[0]->pEmitter->pNode->GetParent(), entryNode);

    system->state = TParticleSystem::StateReleaseRequested;
    particles->UpdateManager(0.05f);
    // The release takes the entry node off its parent and disables it, so the pooled node keeps no
    // tie to the caller's node.
    EXPECT_EQ(entryNode->GetParent(), nullptr);
    EXPECT_EQ(parentNode.GetChildCount(), 0);
    EXPECT_FALSE(entryNode->IsEnabled());
}

TEST_F(TQFXParticleManagerTest, VisibilityCounter)
{
    // The counter runs 1, 0, -1, 0. If it stopped at zero, the last relative On would bring it to
    // 1 and show the particles.
    particles->SetVisible(TParticleManager::On, TParticleManager::Absolute);
    particles->SetVisible(TParticleManager::Off, TParticleManager::Relative);
    particles->SetVisible(TParticleManager::Off, TParticleManager::Relative);
    particles->SetVisible(TParticleManager::On, TParticleManager::Relative);
    EXPECT_EQ(particles->GetVisibilityCounter(), 0);
    EXPECT_FALSE(particles->IsVisible());
    // Set absolutely, only the value 1 gives a counter of 1; 2 and -1 count as off. Each round
    // starts from On, so a leftover 0 cannot pass.
    for (int on : {0, 1, 2, -1})
    {
        particles->SetVisible(TParticleManager::On, TParticleManager::Absolute);
        particles->SetVisible(on, TParticleManager::Absolute);
        EXPECT_EQ(particles->GetVisibilityCounter(), on == 1 ? 1 : 0) << on;
    }
}

TEST_F(TQFXParticleManagerTest, DisabledManagerNeitherUpdatesNorReleases)
{
    TParticleSystem* system = Spawn(burning);
    particles->UpdateManager(0.05f);
    EXPECT_EQ(particles->GetDrawCount(), 1);
    const int live = system->liveCount;

    Run("set qfx.enable 0\n");
    EXPECT_EQ(particles->GetEnabled(), 0);
    // While disabled, an update empties the draw list but leaves the release request pending and
    // the particle count frozen.
    system->state = TParticleSystem::StateReleaseRequested;
    particles->UpdateManager(0.05f);
    EXPECT_EQ(particles->GetDrawCount(), 0);
    EXPECT_EQ(particles->GetLiveCount(), 1);
    EXPECT_EQ(system->liveCount, live);

    Run("set qfx.lod 0.25\n");
    EXPECT_EQ(particles->GetLOD(), 0.25f);
}

TEST_F(TQFXParticleManagerTest, DrawListFarToNear)
{
    TNode near, far;
    // The near system is made first, so the far-to-near order can only come from sorting.
    MakeSystem(near, burning);
    MakeSystem(far, burning);
    TMatrix at(1.0f);
    at.m[14] = 10.0f;
    near.SetWorldTransform(at, TName());
    at.m[14] = 30.0f;
    far.SetWorldTransform(at, TName());
    particles->UpdateManager(0.05f);
    ASSERT_EQ(particles->GetDrawCount(), 2);
    // The distances are squared: the camera stands at the origin, so z = 30 gives 900 and z = 10
    // gives 100.
    EXPECT_EQ(particles->GetDrawSystem(0)->cameraDistance, 900.0f);
    EXPECT_EQ(particles->GetDrawSystem(1)->cameraDistance, 100.0f);
}

TEST_F(TQFXParticleManagerTest, NodeSystemSpawnsAgainAfterARelease)
{
    particles->OnClusterLoad();
    TNode node;
    TParticleNodeSystem* nodeSystem = particles->CreateNodeSystem(&node, burning, nullptr);
    EXPECT_EQ(node.GetChildCount(), 1);
    nodeSystem->Start();
    TParticleSystem* first = nodeSystem->pParticleSystem;
    ASSERT_NE(first, nullptr);
    first->state = TParticleSystem::StateReleaseRequested;
    particles->UpdateManager(0.05f);
    // Releasing the pooled system also clears the node system's pointer to it.
    EXPECT_EQ(nodeSystem->pParticleSystem, nullptr);

    // Switching the node off and on spawns a new system without another call of Start.
    node.Enable(TNode::Off, TNode::Own);
    node.Enable(TNode::On, TNode::Own);
    EXPECT_NE(nodeSystem->pParticleSystem, nullptr);
    EXPECT_EQ(particles->GetLiveCount(), 1);
}

TEST_F(TQFXParticleManagerTest, StatePassZeroRestarts)
{
    Spawn(burning);
    Spawn(burning);
    for (int pass = 1; pass < 5; ++pass)
        EXPECT_EQ(particles->OnSaveState(pass, nullptr), 0);
    EXPECT_EQ(particles->GetLiveCount(), 2);
    // The save passes 1 to 4 left both systems running; load pass 0 releases them all, as does the
    // loss of the device below.
    EXPECT_EQ(particles->OnLoadState(0, nullptr), 0);
    EXPECT_EQ(particles->GetLiveCount(), 0);
    Spawn(burning);
    particles->OnDeviceDestroyed();
    EXPECT_EQ(particles->GetLiveCount(), 0);
}

TEST_F(TQFXParticleManagerTest, ListAndRestartPlacedSystems)
{
    TNode a, b;
    MakeSystem(a, burning)->name = TName("fire", 1);
    // A name made from a bare number has no text and is listed as an empty line.
    MakeSystem(b, burning)->name = TName(0x1234u);
    EXPECT_EQ(Run("qfx.list\n"), (std::vector<std::string>{"fire", ""}));
    // Fetched by index once both systems exist, since making the second may have moved the first.
    TParticleSystem* system = particles->GetSystem(0);
    system->Start();
    particles->UpdateManager(0.05f);
    EXPECT_GT(LiveParticles(*system), 0);
    Run("qfx.restart\n");
    // The restart removes the particles but leaves the system active, so it can go on emitting.
    EXPECT_EQ(LiveParticles(*system), 0);
    EXPECT_EQ(system->IsActive(), 1);
}

TEST_F(TQFXParticleManagerTest, GrowingArraysKeepTheirReferences)
{
    TNode nodes[6];
    for (TNode& node : nodes)
    {
        MakeSystem(node, burning);
        particles->CreateNodeSystem(&node, burning, nullptr);
    }
    // One more record makes the emitter data array grow too, after emitters and node systems
    // already point into it.
    MakeData("late");
    burning = static_cast<TQParticleEmitterData*>(particles->GetEmitterData(1));
    for (int i = 0; i < 6; ++i)
    {
        TParticleSystem* system = particles->GetSystem(i);
        EXPECT_EQ(system->pEmitter, particles->GetEmitter(i));
        // Emitter and system point at each other, and the node lists its objects in creation
        // order, so every one of these links must follow a move.
        EXPECT_EQ(system->pEmitter->pSystem, system);
        EXPECT_EQ(system->pEmitter->pEmitter, burning);
        EXPECT_EQ(nodes[i].GetObject(0), particles->GetEmitter(i));
        EXPECT_EQ(nodes[i].GetObject(1), particles->GetNodeSystem(i));
        EXPECT_EQ(particles->GetNodeSystem(i)->pEmitterData, burning);
    }
}

TEST_F(TQFXParticleManagerTest, SpawnWithoutDataIsRefused)
{
    // Missing data is refused with a null result and one logged error.
    EXPECT_EQ(Spawn(nullptr), nullptr);
    EXPECT_EQ(LogLines("TQFXParticleManager::SpawnSystem(): error: no emitter data; nothing spawned").size(), 1u);
}

} // namespace
