// The device's render-query pool, the queries over the device's queries and
// the wait after present.
#include "directx/render/DxDeviceFixture.h"
#include "directx/render/DxQuadPainter.h"

#include "FatalMatcher.h"

namespace {

using namespace DeviceVariables;

// Each test calls Start itself, so a variable stored before that call is already in force when the
// device starts.
class TDxRenderQueryTest : public DxDeviceTest
{
protected:
    void TearDown() override
    {
        // The pending switch and both variables are global and outlive the fixture, so they are
        // put back here; otherwise a test that changed them would alter the next one.
        D3D9Control::KeepQueriesPending(false);
        Store(presentFlush, TVariableValue::Int(1));
        Store(interleaveFlush, TVariableValue::Int(0));
        DxDeviceTest::TearDown();
    }
    // A create of -1 leaves the choice to the type, 0 puts the native query off and 1 makes it at
    // once.
    TDxRenderQuery* Create(int type, int create)
    {
        return static_cast<TDxRenderQuery*>(manager->CreateRenderQuery(type, create));
    }
};

TEST_F(TDxRenderQueryTest, CreationMakesTheNativeQueryAsTheArgumentAndTypeSay)
{
    Store(presentFlush, TVariableValue::Int(0));
    Start();
    struct
    {
        int type;
        int create;
        // What IsCreated answers straight after creation. It is independent of needsBegin: type 4
        // with create 1 has a native query and still needs its begin.
        int created;
        int needsBegin;
    } const cases[] = {
        {3, -1, 1, 0}, // an event needs no begin: made at once
        {4, -1, 0, 1}, // an occlusion waits for its begin
        {3, 0, 0, 0},  // later
        {4, 1, 1, 1},  // now
        {5, -1, 1, 0},
        {6, -1, 0, 1},
    };
    for (const auto& c : cases)
    {
        TDxRenderQuery* query = Create(c.type, c.create);
        EXPECT_EQ(query->IsCreated(), c.created) << c.type << " " << c.create;
        EXPECT_EQ(query->NeedsBegin(), c.needsBegin) << c.type;
        EXPECT_EQ(query->GetState(), TRenderQuery::StateIdle);
        manager->DeleteRenderQuery(query);
    }
}

TEST_F(TDxRenderQueryTest, DeletedRecordsAreReusedAndForeignQueriesIgnored)
{
    // With the flush on, the device's own two flush queries would take records from the pool, and
    // the exact counts below would not hold.
    Store(presentFlush, TVariableValue::Int(0));
    Start();
    TRenderQuery* first = Create(3, -1);
    TRenderQuery* second = Create(4, -1);
    EXPECT_EQ(manager->GetQueryCount(), 2);
    manager->DeleteRenderQuery(first);
    EXPECT_EQ(manager->GetQueryCount(), 1);
    // The freed record comes back as the same pointer although the type is now 4 instead of 3. No
    // third record is used, so the high water stays at 2.
    EXPECT_EQ(Create(4, -1), first);
    EXPECT_EQ(manager->GetQueryHighWater(), 2);
    // This query lives on the stack and not in the pool; deleting it must leave the count at 2.
    TDxRenderQuery foreign;
    manager->DeleteRenderQuery(&foreign);
    EXPECT_EQ(manager->GetQueryCount(), 2);
    manager->DeleteRenderQuery(second);
    // The pointer is valid again because the third Create returned the same record, so these two
    // deletes empty the pool.
    manager->DeleteRenderQuery(first);
    EXPECT_EQ(manager->GetQueryCount(), 0);
}

TEST_F(TDxRenderQueryTest, EndWithoutTheNeededBeginAnswersMinusOne)
{
    Start();
    TRenderQuery* occlusion = Create(4, -1);
    // The refused End also makes no native query, which is why the data size is -1 as well.
    EXPECT_EQ(occlusion->End(), -1);
    EXPECT_EQ(occlusion->IsCreated(), 0);
    EXPECT_EQ(occlusion->GetState(), TRenderQuery::StateIdle);
    EXPECT_EQ(occlusion->GetDataSize(), -1);
}

TEST_F(TDxRenderQueryTest, InvalidTypesAndAFullPoolAreFatal)
{
    Start();
    EXPECT_FATAL(Create(1, -1), "TDxRenderQuery::__SetType", "invalid query type");
    EXPECT_FATAL(Create(14, -1), "TDxRenderQuery::__SetType", "invalid query type");
    // The loop asks for one query more than MaxQueries, so the limit is met at the last turn at
    // the latest. Type 0 is accepted and create 0 makes no native queries on the way.
    EXPECT_FATAL(
        {
            for (int i = 0; i <= TDxDeviceManager::MaxQueries; ++i)
                Create(0, 0);
        },
        "TDxDeviceManager::CreateRenderQuery", "count too big");
}

TEST_F(TDxRenderQueryTest, AnOcclusionQueryCountsTheSamplesOfADrawnQuad)
{
    Start();
    TRenderQuery* occlusion = Create(4, -1);
    {
        TDxQuadPainter painter(g_Dx.device, Width, Height);
        EXPECT_EQ(occlusion->Begin(), 0);
        EXPECT_EQ(occlusion->GetState(), TRenderQuery::StateBegun);
        // Direct3D 9 has its pixel centres at whole coordinates, so an edge pair of 19.5 and 29.5
        // covers pixels 20 to 29. That is 10 by 10, the 100 samples expected below.
        painter.Fill(19.5f, 29.5f, 29.5f, 39.5f, 0xFFFFFFFF);
        EXPECT_EQ(occlusion->End(), 0);
        EXPECT_EQ(occlusion->GetState(), TRenderQuery::StateIssued);
    }
    EXPECT_EQ(occlusion->GetDataSize(), 4);
    DWORD samples = 0;
    // The last argument of 1 waits for the result; a successful read then takes the query from
    // issued back to idle.
    EXPECT_EQ(occlusion->GetData(&samples, sizeof(samples), 1), 0);
    EXPECT_EQ(samples, 100u);
    EXPECT_EQ(occlusion->GetState(), TRenderQuery::StateIdle);
}

TEST_F(TDxRenderQueryTest, EventsCompleteAfterTheFrameAndAreRemadeAfterAReset)
{
    Start();
    TRenderQuery* event = Create(3, -1);
    manager->Clear(TDeviceManager::ClearColor, nullptr, 1.0f, 0);
    EXPECT_EQ(event->End(), 0);
    BOOL done = FALSE;
    EXPECT_EQ(event->GetData(&done, sizeof(done), 1), 0);
    EXPECT_EQ(done, TRUE);

    manager->_ResetDevice();
    EXPECT_EQ(event->IsCreated(), 0);
    // After a reset the first read only makes the native query again and says so. No data comes
    // with that answer, so the query has to be ended once more before a read succeeds.
    EXPECT_EQ(event->GetData(&done, sizeof(done), 1), TDxRenderQuery::DataRecreated);
    EXPECT_EQ(event->IsCreated(), 1);
    EXPECT_EQ(event->End(), 0);
    EXPECT_EQ(event->GetData(&done, sizeof(done), 1), 0);
}

TEST_F(TDxRenderQueryTest, APendingQueryAnswersNotYetOrTimesOut)
{
    Start();
    TRenderQuery* event = Create(3, -1);
    event->End();
    D3D9Control::KeepQueriesPending(true);
    BOOL done = FALSE;
    // The same pending query gives two answers: without waiting it is not ready yet, with waiting
    // the time runs out.
    EXPECT_EQ(event->GetData(&done, sizeof(done), 0), TDxRenderQuery::DataNotYet);
    EXPECT_EQ(event->GetData(&done, sizeof(done), 1), TDxRenderQuery::DataTimedOut);
}

TEST_F(TDxRenderQueryTest, ThePresentFlushFollowsItsVariables)
{
    Store(presentFlush, TVariableValue::Int(0));
    Start();
    EXPECT_EQ(manager->GetFlushQuery(0), nullptr);
    manager->__PresentFlush();
    EXPECT_EQ(manager->GetQueryCount(), 0);
    EXPECT_FALSE(LogHas("Creating present event query."));

    // Setting the variable on a running device makes both queries at once, already issued, so the
    // first flush has something to wait for.
    presentFlush.SetValue(TVariableValue::Int(1));
    EXPECT_EQ(LogLines("TDxDeviceManager::__CreateFlushQueries(): Creating present event query.").size(), 1u);
    ASSERT_NE(manager->GetFlushQuery(0), nullptr);
    ASSERT_NE(manager->GetFlushQuery(1), nullptr);
    EXPECT_EQ(manager->GetFlushQuery(0)->GetState(), TRenderQuery::StateIssued);
    EXPECT_EQ(manager->GetFlushQuery(1)->GetState(), TRenderQuery::StateIssued);
    EXPECT_EQ(manager->GetQueryCount(), 2);

    manager->__PresentFlush();
    // Without interleaving the index stays at 0 and the flush reads that query to its end, hence
    // the idle state.
    EXPECT_EQ(manager->GetFlushIndex(), 0);
    EXPECT_EQ(manager->GetFlushQuery(0)->GetState(), TRenderQuery::StateIdle);
    interleaveFlush.SetValue(TVariableValue::Int(1));
    // With interleaving the index alternates, starting from the 0 left by the flush before.
    for (int frame : {1, 0, 1})
    {
        manager->__PresentFlush();
        EXPECT_EQ(manager->GetFlushIndex(), frame);
    }
    // A reset keeps the records; their native queries come back on use.
    manager->_ResetDevice();
    EXPECT_EQ(manager->GetQueryCount(), 2);
    manager->__PresentFlush();
    EXPECT_EQ(manager->GetFlushQuery(1)->IsCreated(), 1);
}

} // namespace
