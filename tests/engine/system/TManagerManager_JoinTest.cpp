#include "ManagerFixture.h"

#include <set>
#include <thread>

namespace {

// A frame's rendezvous of two worker lists and the render: the first list
// holds its worker until the second has run, which only the join can do
// when the process has one worker thread.
struct TJoinGate : TThreadGate
{
    int frame = 0;
    int heldFrame = 0;
    int secondFrame = 0;
    std::set<std::thread::id> heldOn;
    std::set<std::thread::id> secondOn;
};

class TFrameCounter : public TManager
{
public:
    explicit TFrameCounter(TJoinGate& gate) : gate(gate) { tier = 0, flags = 0; }
    void UpdateManager(float) override
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        ++gate.frame;
    }
    // The render waits until the first list of its frame is held.
    void RenderManager() override
    {
        std::unique_lock<std::mutex> guard(gate.lock);
        gate.Wait(guard, [&] { return gate.heldFrame >= gate.frame; });
    }

private:
    TJoinGate& gate;
};

// The lists of worker 0 (held) and worker 1 (second); the first update's
// lists, joined at once, wait for nothing.
class TJoinList : public TManager
{
public:
    TJoinList(TJoinGate& gate, bool held) : gate(gate), held(held)
    {
        tier = 0, flags = 0, workerPreference = held ? 1 : 2;
    }
    void UpdateManager(float) override {}
    void ThreadUpdateManager(float) override
    {
        WorkWorthAWake();
        std::unique_lock<std::mutex> guard(gate.lock);
        const int frame = gate.frame;
        if (frame == 0)
            return;
        (held ? gate.heldOn : gate.secondOn).insert(std::this_thread::get_id());
        (held ? gate.heldFrame : gate.secondFrame) = frame;
        gate.changed.notify_all();
        if (held)
            gate.Wait(guard, [&] { return gate.secondFrame >= frame; });
    }

private:
    TJoinGate& gate;
    bool held;
};

class ManagerJoinTest : public ManagerSystemTest
{
};

TEST_F(ManagerJoinTest, TheJoinRunsTheListsNoWorkerClaimed)
{
    TJoinGate gate;
    TFrameCounter counter(gate);
    TJoinList held(gate, true), second(gate, false);
    MakeActiveSystem();
    system->AddUpdateManager(&counter, 0);
    system->AddRenderManager(&counter, 0);
    system->AddUpdateManager(&held, 0);
    system->AddUpdateManager(&second, 0);
    system->__ActivateSystem(TName("Normal"));
    system->__SetThreadLimit(1);
    system->__SetProcessorCount(2, 0);
    system->Initialize();

    for (int frame = 1; frame <= 4; ++frame)
    {
        system->Update(1.0f / 60.0f);
        system->Render();
    }
    system->End();
    system->Finalize();

    ASSERT_FALSE(gate.timedOut);
    EXPECT_EQ(gate.secondFrame, 4);
    ASSERT_EQ(gate.heldOn.size(), 1u);
    EXPECT_NE(*gate.heldOn.begin(), std::this_thread::get_id());
    EXPECT_EQ(gate.secondOn, std::set<std::thread::id>{std::this_thread::get_id()});
}

} // namespace
