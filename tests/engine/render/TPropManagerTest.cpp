/*
 * Checks the manager that ranks props by key in a threaded step and lends pooled instances to them
 * in a main step. A frame calls ThreadUpdateManager first and UpdateManager second, and the tests
 * call them by hand in that order, or leave out the first to keep keys they set themselves. Each
 * pool keeps two linked lists, one of props that hold an instance and one of props that wait. The
 * list helpers take the link fields as member pointers, so the same code serves both pairs of
 * links.
 */
#include "PropFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class TPropManagerTest : public PropTest
{
protected:
    // The props whose keys the next threaded step recomputes.
    std::vector<int> RefreshedBy(float dt = 0.016f)
    {
        // Marks each prop with a distance no real length can have. A prop whose key is recomputed
        // gets a new distance, so whatever still reads -1 afterwards was left out of the step.
        for (TProp& prop : propRecords)
            prop.distance = -1.0f;
        props->ThreadUpdateManager(dt);
        std::vector<int> refreshed;
        for (int i = 0; i < static_cast<int>(propRecords.size()); ++i)
        {
            if (propRecords[i].distance != -1.0f)
                refreshed.push_back(i);
        }
        return refreshed;
    }
    // Gives the first and last index, or -1 twice when nothing was refreshed. The input is in
    // ascending order; gaps inside the range do not show, so the size is checked separately where
    // that matters.
    static std::pair<int, int> Range(const std::vector<int>& indices)
    {
        if (indices.empty())
            return {-1, -1};
        return {indices.front(), indices.back()};
    }
    // A chain of loose props with these keys, linked as a pool's list.
    TPropList Chain(std::vector<TProp>& chain, const std::vector<float>& keys, TProp* TProp::*next,
                    TProp* TProp::*prev)
    {
        chain.clear();
        // The props get their final addresses here, before any link is set; a later resize would
        // leave the links dangling. At least one key is needed, since the list's ends are taken
        // from the front and back.
        chain.resize(keys.size());
        TPropList list;
        for (size_t i = 0; i < keys.size(); ++i)
        {
            chain[i].key = keys[i];
            chain[i].*prev = i > 0 ? &chain[i - 1] : nullptr;
            chain[i].*next = i + 1 < keys.size() ? &chain[i + 1] : nullptr;
        }
        list.pFirst = &chain.front();
        list.pLast = &chain.back();
        return list;
    }
    static std::vector<float> Keys(const TPropList& list, TProp* TProp::*next)
    {
        std::vector<float> keys;
        for (TProp* p = list.pFirst; p; p = p->*next)
            keys.push_back(p->key);
        return keys;
    }
    // Walks forward and expects each prop to point back at the one before it, and the list's end
    // to be the last prop reached. For an empty list this means a null pLast.
    static void ExpectBackLinks(const TPropList& list, TProp* TProp::*next, TProp* TProp::*prev)
    {
        TProp* before = nullptr;
        for (TProp* p = list.pFirst; p; p = p->*next)
        {
            EXPECT_EQ(p->*prev, before);
            before = p;
        }
        EXPECT_EQ(list.pLast, before);
    }
};

TEST_F(TPropManagerTest, TheManagerHasItsNameTierAndWorker)
{
    EXPECT_EQ(props->tier, TManager::TierEveryFrame);
    EXPECT_EQ(props->workerPreference, 3);
    EXPECT_FALSE(props->flags & TManager::FlagSkipIdle);
    EXPECT_EQ(props->parking, 1);
    void* base = nullptr;
    int32_t count = 0;
    TClassDescription* description = nullptr;
    // GetArray answers 0 for a type the manager owns and 1 for one it does not, as with 81;
    // SetArray refuses that type in the same way.
    EXPECT_EQ(props->GetArray(TProp::TypeId, &base, &count, &description), 0);
    EXPECT_EQ(description, &TProp::GetDescription());
    EXPECT_EQ(props->GetArray(81, &base, &count, &description), 1);
    EXPECT_EQ(props->SetArray(81, nullptr, 0), 1);
}

TEST_F(TPropManagerTest, AStillCameraRefreshesSlicesOf5000)
{
    BuildProps(12000, 0, false);
    // The first step recomputes all 12000 keys. Later steps take 5000 at a time, so the third
    // slice has only 2000 left, and the one after it starts again at 0.
    EXPECT_EQ(RefreshedBy().size(), 12000u);
    EXPECT_EQ(props->fullRefresh, 1);
    EXPECT_EQ(Range(RefreshedBy()), std::make_pair(0, 4999));
    EXPECT_EQ(props->fullRefresh, 0);
    EXPECT_EQ(Range(RefreshedBy()), std::make_pair(5000, 9999));
    EXPECT_EQ(Range(RefreshedBy()), std::make_pair(10000, 11999));
    EXPECT_EQ(Range(RefreshedBy()), std::make_pair(0, 4999));

    // Disabled props are skipped but counted.
    nodes[1 + 2 * 5001].Enable(TNode::Off, TNode::Own);
    const std::vector<int> slice = RefreshedBy();
    EXPECT_EQ(slice.size(), 4999u);
    EXPECT_EQ(Range(slice), std::make_pair(5000, 9999));
}

TEST_F(TPropManagerTest, WithExactly10000TheThirdFrameOnlyResetsTheCursor)
{
    BuildProps(10000, 0, false);
    RefreshedBy();
    EXPECT_EQ(Range(RefreshedBy()), std::make_pair(0, 4999));
    EXPECT_EQ(Range(RefreshedBy()), std::make_pair(5000, 9999));
    // The second slice ends exactly at the count, so the cursor stays at 10000. The next step
    // finds nothing left and only sets it back to 0, and refreshing resumes one step later. With
    // 12000 props the last slice runs past the end and no such empty step occurs.
    EXPECT_EQ(props->cursor, 10000);
    EXPECT_TRUE(RefreshedBy().empty());
    EXPECT_EQ(props->cursor, 0);
    EXPECT_EQ(Range(RefreshedBy()), std::make_pair(0, 4999));
}

TEST_F(TPropManagerTest, WithoutMainCameraEveryKeyIsRefreshedFromTheOrigin)
{
    BuildProps(3, 0, false);
    cameras->SetMainCamera(nullptr);
    RefreshedBy();
    // The first step is a full refresh in any case, so it is the second one that shows the effect
    // of the missing camera.
    EXPECT_EQ(RefreshedBy().size(), 3u);
    EXPECT_EQ(props->fullRefresh, 1);
    EXPECT_FLOAT_EQ(Prop(0).distance, 10.0f);
}

TEST_F(TPropManagerTest, TheLendingPassWalksTheImposterRangeFurtherAfterAJump)
{
    BuildProps(4, 0);
    // The pairs bracket where the walk ends. A normal step reaches the prop at 150.1 but not the
    // one at 150.3; after a full refresh it reaches 100000.1 but not 100000.3.
    const float distances[] = {150.1f, 150.3f, 100000.1f, 100000.3f};
    std::vector<std::unique_ptr<TPropTestProxy>> proxies;
    for (int i = 0; i < 4; ++i)
    {
        Place(i, distances[i]);
        proxies.push_back(std::make_unique<TPropTestProxy>(events, "P" + std::to_string(i)));
        Prop(i).pProxy = proxies.back().get();
        Prop(i).__Queue();
    }
    // Picks the proxies' update calls out of the log and then empties it, so each call reports
    // just the walk since the previous one.
    auto walked = [&]() {
        TEvents updates;
        for (const std::string& event : events)
        {
            if (event.find(".Update") != std::string::npos)
                updates.push_back(event);
        }
        events.clear();
        return updates;
    };

    props->ThreadUpdateManager(0.016f);
    ASSERT_EQ(props->fullRefresh, 1);
    props->UpdateManager(0.016f);
    EXPECT_EQ(walked(), (TEvents{"P0.Update", "P1.Update", "P2.Update"}));

    // The camera has not moved and the first full refresh is done, so this step is an ordinary one
    // and the walk gets its short range.
    props->ThreadUpdateManager(0.016f);
    ASSERT_EQ(props->fullRefresh, 0);
    props->UpdateManager(0.016f);
    EXPECT_EQ(walked(), (TEvents{"P0.Update"}));
}

TEST_F(TPropManagerTest, APoolThatCannotChangeIsSkipped)
{
    BuildProps(3, 1, false);
    std::vector<std::unique_ptr<TPropTestProxy>> proxies;
    for (int i = 0; i < 3; ++i)
    {
        proxies.push_back(std::make_unique<TPropTestProxy>(events, "P" + std::to_string(i)));
        Prop(i).pProxy = proxies.back().get();
    }
    // ThreadUpdateManager is not called in this test, so the keys set by hand stand. The holder's
    // 20 is no higher than the first waiting key, also 20, so no swap is possible and the pool is
    // passed over without a single proxy call.
    Prop(0).key = 20.0f;
    ASSERT_EQ(Prop(0).__CreateInstance(), 0);
    Prop(1).key = 20.0f;
    Prop(1).__Queue();
    Prop(2).key = 30.0f;
    Prop(2).__Queue();
    events.clear();
    props->UpdateManager(0.016f);
    EXPECT_TRUE(events.empty());

    // A worst holder above the first queued key lets the pass walk up to it,
    // and the first queued prop takes its instance.
    Prop(0).key = 25.0f;
    props->UpdateManager(0.016f);
    // With the worst holder at 25, the walk takes the prop with key 20 and stops before the one
    // with key 30.
    EXPECT_EQ(events.front(), "P1.Update");
    EXPECT_EQ(std::count(events.begin(), events.end(), "P2.Update"), 0);
    EXPECT_NE(Prop(1).pPropData, nullptr);
}

TEST_F(TPropManagerTest, ALateMemberMovesBackOnePlacePerSwap)
{
    std::vector<TProp> chain;
    TPropList list = Chain(chain, {1.0f, 5.0f, 2.0f, 3.0f, 4.0f}, &TProp::pNext2, &TProp::pPrev2);
    // The 5 trades places with 2, 3 and 4 in turn. Three swaps in one pass carry it to the end,
    // and the list is sorted.
    EXPECT_EQ(TPropManager::__BubblePass(list, &TProp::pNext2, &TProp::pPrev2), 3);
    EXPECT_EQ(Keys(list, &TProp::pNext2), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
    ExpectBackLinks(list, &TProp::pNext2, &TProp::pPrev2);

    TPropList single = Chain(chain, {7.0f}, &TProp::pNext, &TProp::pPrev);
    EXPECT_EQ(TPropManager::__BubblePass(single, &TProp::pNext, &TProp::pPrev), 0);
}

TEST_F(TPropManagerTest, AnEarlyMemberEndsThePassAndIsSortedThatFrame)
{
    std::vector<TProp> chain;
    TPropList list = Chain(chain, {1.0f, 3.0f, 4.0f, 2.0f}, &TProp::pNext, &TProp::pPrev);
    // The 4 swaps with the 2, but the 2 is still behind the larger 3. A forward pass cannot carry
    // it back further, so it stops and adds SortMark to its single swap, which asks for a full
    // sort.
    EXPECT_EQ(TPropManager::__BubblePass(list, &TProp::pNext, &TProp::pPrev), 1 + TPropManager::SortMark);
    EXPECT_EQ(Keys(list, &TProp::pNext), (std::vector<float>{1.0f, 3.0f, 2.0f, 4.0f}));

    // Through the threaded step: disabled props keep their keys, the holder
    // list is merge-sorted in the same frame.
    BuildProps(4, 0, false);
    // Uses up the initial full refresh, so that the step under test is an ordinary one.
    props->ThreadUpdateManager(0.016f);
    const float keys[] = {1.0f, 3.0f, 4.0f, 2.0f};
    for (int i = 0; i < 4; ++i)
    {
        // A disabled prop is not recomputed, so the unsorted key given next survives the step.
        nodes[1 + 2 * i].Enable(TNode::Off, TNode::Own);
        Prop(i).key = keys[i];
        Prop(i).pPrev = i > 0 ? &Prop(i - 1) : nullptr;
        Prop(i).pNext = i < 3 ? &Prop(i + 1) : nullptr;
    }
    Pool().lProp = TPropList{&Prop(0), &Prop(3)};
    props->ThreadUpdateManager(0.016f);
    ASSERT_EQ(props->fullRefresh, 0);
    EXPECT_EQ(Keys(Pool().lProp, &TProp::pNext), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    ExpectBackLinks(Pool().lProp, &TProp::pNext, &TProp::pPrev);
}

TEST_F(TPropManagerTest, TheMergeSortKeepsEqualKeysInOrder)
{
    std::vector<TProp> chain;
    TPropList list = Chain(chain, {2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 0.5f, 3.0f}, &TProp::pNext2, &TProp::pPrev2);
    TPropManager::__SortList(list, &TProp::pNext2, &TProp::pPrev2);
    std::vector<TProp*> order;
    for (TProp* p = list.pFirst; p; p = p->pNext2)
        order.push_back(p);
    // Compared by address, since the keys cannot tell equal props apart. The two props with key 1
    // keep the order 1, 3 and those with key 2 the order 0, 2, 4.
    EXPECT_EQ(order, (std::vector<TProp*>{&chain[5], &chain[1], &chain[3], &chain[0], &chain[2], &chain[4],
                                          &chain[6]}));
    ExpectBackLinks(list, &TProp::pNext2, &TProp::pPrev2);
}

TEST_F(TPropManagerTest, ClusterLoadServesFlaggedPropsAndQueuesTheRest)
{
    BuildProps(2, 1);
    Place(0, 20.0f);
    Place(1, 30.0f);
    // There is one instance for two props. The flagged prop receives it during the load itself,
    // while the other only joins the waiting list.
    Prop(0).flags |= TProp::FlagRequestOnEnable;
    props->OnClusterLoad();
    EXPECT_NE(Prop(0).pPropData, nullptr);
    EXPECT_TRUE(Prop(1).flags & TProp::FlagQueued);
    // After a load the keys are out of date as a whole, so the next ranking must not be limited to
    // a slice.
    EXPECT_EQ(props->fullRefresh, 1);

    props->OnClusterUnload();
    EXPECT_EQ(Pool().lProp.pFirst, nullptr);
    EXPECT_EQ(Pool().lPropUpdate.pLast, nullptr);
    EXPECT_EQ(props->OnSaveState(0, nullptr), 0);
    EXPECT_EQ(props->OnLoadState(4, nullptr), 0);
}

} // namespace
