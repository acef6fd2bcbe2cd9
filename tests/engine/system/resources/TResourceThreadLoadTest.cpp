/*
 * Exercises reads of resource bytes from an open repository, both direct and through the loader's
 * queue. A queued read passes through three stages: pending in the queue, finished once its bytes
 * are in the destination, and delivered when UpdateManager calls the resource's data handler on
 * the main thread. BeginManager starts the loader, so tests that inspect the pending queue do so
 * before that call or after Shutdown. Events read "data", the resource's number and the user value
 * given with the read.
 */
#include "engine/system/resources/TResourceThreadLoad.h"

#include "FatalMatcher.h"
#include "engine/system/RepositoryBuilder.h"
#include "engine/system/ResourceFixture.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ResourceEvents::events;

// A repository of four resources' bytes, open, and resources that point at
// them with queued reads into buffers of their own.
class TResourceThreadLoadTest : public ResourceTest
{
protected:
    static constexpr int32_t Id = 0x44;
    static constexpr int Size = 40;

    void SetUp() override
    {
        // The base set-up comes first because the repository is opened through its manager.
        ResourceTest::SetUp();
        RepositoryBuilder builder(Id);
        // Each block has its own starting value, 0, 10, 20 or 30, so bytes read from the wrong
        // offset show up in the comparison.
        for (int i = 0; i < 4; ++i)
            offsets.push_back(builder.AddPattern(Size, static_cast<uint8_t>(10 * i)));
        builder.Write("bytes.data");
        ASSERT_EQ(manager->LoadRepository("bytes.data", 0), 0);
        r = Resources(4);
        for (int i = 0; i < 4; ++i)
        {
            r[i].repositoryId = Id;
            r[i].offset = offsets[i];
            r[i].size = Size;
            r[i].mode = TTestResource::LoadQueued;
            r[i].destination = buffers[i];
        }
    }

    std::vector<uint8_t> Received(int i) const { return std::vector<uint8_t>(buffers[i], buffers[i] + Size); }

    void WaitForFinished(int count)
    {
        // Waits for at least this many reads that are copied but not yet delivered; an update
        // takes them off the count again.
        ASSERT_TRUE(WaitUntil([&] { return manager->GetLoader().FinishedCount() >= count; }));
    }

    std::vector<uint32_t> offsets;
    TTestResource* r = nullptr;
    uint8_t buffers[4][Size] = {};
};

TEST_F(TResourceThreadLoadTest, ADirectReadCallsTheHandlerUnlessTold)
{
    uint8_t copy[Size] = {};
    // An offset and size of zero read the whole resource, here 40 bytes. Without ReadQueued the
    // bytes are there on return and the handler has already run.
    EXPECT_EQ(r[1].ReadAsync(copy, 0, 0, 7, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + Size), Pattern(Size, 10));
    EXPECT_EQ(events, (std::vector<std::string>{"data 2 7"}));

    uint8_t part[8] = {};
    EXPECT_EQ(r[2].ReadAsync(part, 4, 8, 9, TResource::ReadNoNotify | TResource::ReadLockPages), 0);
    // Offset 4 and size 8 select bytes 4 to 11 of the block, so a pattern of 12 bytes is built and
    // its first four are skipped.
    const std::vector<uint8_t> expected = Pattern(12, 20);
    EXPECT_EQ(std::vector<uint8_t>(part, part + 8), std::vector<uint8_t>(expected.begin() + 4, expected.end()));
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(manager->GetLoader().PendingCount(), 0);

    // A repository with a buffer hands out pointers into it.
    EXPECT_EQ(r[3].ReadData(0, 0), manager->FindRepository(Id)->Data() + offsets[3]);
}

TEST_F(TResourceThreadLoadTest, AQueuedReadArrivesWithTheNextUpdateOnTheMainThread)
{
    manager->BeginManager();
    EXPECT_EQ(r[0].Request(), 1);
    EXPECT_EQ(r[0].state, TResource::StateLoading);
    WaitForFinished(1);
    // Copied, but not delivered before the update.
    EXPECT_EQ(Received(0), Pattern(Size, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"load 1"}));

    manager->UpdateManager(0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"load 1", "data 1 1"}));
    // The handler must have run on the main thread, although the copying is the loader's work.
    EXPECT_EQ(ResourceEvents::foreignThreadCalls, 0);
    EXPECT_EQ(r[0].Request(), 0);
    EXPECT_EQ(manager->GetLoader().FinishedCount(), 0);
}

TEST_F(TResourceThreadLoadTest, DependenciesReadOnTheLoaderSettleInTheirOrder)
{
    // Resource 1 needs 2 and 3; all three read their bytes through the loader.
    TResource::AddDependency(&r[0], &r[1]);
    TResource::AddDependency(&r[0], &r[2]);
    manager->BeginManager();
    EXPECT_EQ(r[0].Request(), 1);
    WaitForFinished(3);
    // One update delivers all three. Resource 1's own bytes come first, yet it can settle only
    // after those of 2 and 3, when it takes its holds.
    manager->UpdateManager(0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"load 1", "load 2", "load 3", "data 1 1", "data 2 2", "data 3 3"}));
    EXPECT_EQ(r[0].Request(), 0);
    EXPECT_EQ(r[1].holdCount, 1);
    EXPECT_EQ(r[2].holdCount, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Received(i), Pattern(Size, static_cast<uint8_t>(10 * i))) << i;

    events.clear();
    r[0].Release();
    EXPECT_EQ(events, (std::vector<std::string>{"unload 1", "unload 2", "unload 3"}));
    EXPECT_EQ(manager->GetResourceCount(), 0);
}

TEST_F(TResourceThreadLoadTest, TheQueueIsSortedAndAnEqualKeyGoesLast)
{
    // Keys are the resource's offset plus the job's offset: 2 x offset here.
    TResourceThreadLoad& loader = manager->GetLoader();
    // Requested out of order, with the loader not yet started, so that the queue stays still while
    // its order is checked.
    for (int i : {2, 0, 1})
        r[i].Request();
    // The second read of resource 1 has the key of its first.
    r[0].ReadAsync(buffers[3], 0, 0, 99, TResource::ReadQueued);
    ASSERT_EQ(loader.PendingCount(), 4);
    std::vector<int32_t> users;
    for (int i = 0; i < 4; ++i)
        users.push_back(loader.PendingJob(i).user);
    // Job 99 shares the lowest key with job 1 but stands at the very end, not beside it. Delivery
    // below follows the same order.
    EXPECT_EQ(users, (std::vector<int32_t>{1, 2, 3, 99}));
    EXPECT_EQ(loader.PendingJob(0).key, 2 * static_cast<int64_t>(offsets[0]));

    manager->BeginManager();
    WaitForFinished(4);
    events.clear();
    manager->UpdateManager(0.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"data 1 1", "data 2 2", "data 3 3", "data 1 99"}));
}

TEST_F(TResourceThreadLoadTest, CancellingDropsPendingJobsAndDeliversFinishedOnes)
{
    manager->BeginManager();
    r[0].Request();
    WaitForFinished(1);
    // With the loader stopped, the next job stays pending.
    manager->GetLoader().Shutdown();
    r[1].Request();
    ASSERT_EQ(manager->GetLoader().PendingCount(), 1);
    ASSERT_EQ(manager->GetResourceCount(), 2);

    events.clear();
    manager->GetLoader().CancelJobs();
    // The pending job is dropped first, which unloads and unlists resource 2. The finished read of
    // resource 1 is still delivered, since its bytes were already copied before Shutdown.
    EXPECT_EQ(events, (std::vector<std::string>{"unload 2", "data 1 1"}));
    EXPECT_EQ(r[0].state, TResource::StateLoaded);
    EXPECT_EQ(r[1].state, TResource::StateUnloaded);
    EXPECT_EQ(r[1].listIndex, TResource::NotListed);
    EXPECT_EQ(manager->GetResourceCount(), 1);
    EXPECT_EQ(manager->GetLoader().PendingCount(), 0);

    // A cancelled resource loads again when it is requested again.
    manager->GetLoader().Begin();
    EXPECT_EQ(r[1].Request(), 1);
    WaitForFinished(1);
    manager->UpdateManager(0.0f);
    EXPECT_EQ(r[1].Request(), 0);
    EXPECT_EQ(Received(1), Pattern(Size, 10));
}

TEST_F(TResourceThreadLoadTest, ReadsOutsideTheRepositoryAreRefused)
{
    // The file ends with the update program's table of four entries.
    const int64_t fileSize = offsets[3] + Size + 4 + 4 * 24;
    uint8_t copy[Size];
    // The file ends 140 bytes after offsets[3]. This read starts at 40 + 90 = 130, still inside,
    // but its 16 bytes would end at 146, so the end of a read has to be checked as well as its
    // start.
    EXPECT_EQ(r[3].ReadAsync(copy, Size + 90, 16, 0, 0), 1);
    EXPECT_TRUE(Logged("Add( 90 , 0 , \"TResourceManager::QueueRead(): error: '': 16 bytes at " +
                       std::to_string(offsets[3] + Size + 90) + " lie outside the repository (" +
                       std::to_string(fileSize) + " bytes)\" );"));
    EXPECT_EQ(r[3].ReadData(Size, 200), nullptr);
    EXPECT_TRUE(Logged("\"TRepository::Read(): error: 'bytes.data': bytes " + std::to_string(offsets[3] + Size) +
                       " to " + std::to_string(offsets[3] + Size + 200) + " lie outside the repository"));
    EXPECT_TRUE(events.empty());

    // No repository with this id is open, so both kinds of read must fail with a line naming the
    // resource and the id.
    r[2].repositoryId = 0x99;
    r[2].name = TName("bark");
    EXPECT_EQ(r[2].ReadAsync(copy, 0, 0, 0, TResource::ReadQueued), 1);
    EXPECT_EQ(r[2].ReadData(0, 0), nullptr);
    EXPECT_TRUE(Logged("\"TResource::ReadAsync(): error: 'bark': repository 0x0099 is not open\" );"));
    EXPECT_TRUE(Logged("\"TResource::ReadData(): error: 'bark': repository 0x0099 is not open\" );"));
    // A resource that cannot read refuses to load and is not listed.
    EXPECT_EQ(r[2].Request(), 1);
    EXPECT_EQ(r[2].state, TResource::StateUnloaded);
    EXPECT_EQ(manager->GetLoader().PendingCount(), 0);
}

using TResourceThreadLoadDeathTest = TResourceThreadLoadTest;

TEST_F(TResourceThreadLoadDeathTest, AFullQueueIsFatal)
{
    auto fill = [this] {
        // The bound is inclusive, giving one job more than MaxJobs. The loader has not been
        // started, so nothing leaves the queue meanwhile.
        for (int i = 0; i <= TResourceThreadLoad::MaxJobs; ++i)
            r[0].ReadAsync(buffers[0], 0, 0, i, TResource::ReadQueued);
    };
    EXPECT_FATAL(fill(), "TResourceThreadLoad::Queue", "count too big");
}

} // namespace
