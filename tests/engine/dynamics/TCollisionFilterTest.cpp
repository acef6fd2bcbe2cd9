/*
 * Checks that both node collision filters answer 1 for objects strictly below an excluded node in
 * the parent chain, and 0 for the node itself. One table of objects runs through a filter built
 * from a single node and one built from a list.
 */
#include "engine/dynamics/TCollisionFilter.h"

#include "core/system/NameManagerFixture.h"
#include "engine/system/nodes/TNode.h"

#include <gtest/gtest.h>

namespace {

// A machine with a cab below it, a wheel below the cab, and a tree apart.
class TCollisionFilterTest : public NameManagerTest
{
protected:
    void SetUp() override
    {
        NameManagerTest::SetUp();
        cab.SetParent(&machine);
        wheel.SetParent(&cab);
    }

    TNode machine, cab, wheel, tree;
};

TEST_F(TCollisionFilterTest, ObjectsBelowAnExcludedNodeAreRejected)
{
    struct Case
    {
        const char* name;
        TNode* object;
        int machineOnly;
        int machineOrTree;
    };
    const Case cases[] = {
        {"the excluded node itself", &machine, 0, 0},
        {"a child", &cab, 1, 1},
        {"a grandchild", &wheel, 1, 1},
        {"another tree", &tree, 0, 0},
        {"no node", nullptr, 0, 0},
    };
    TNodeCollisionFilter one(&machine);
    // A null entry ends the list. The tree has no children, so adding it changes no expected
    // answer.
    TNode* list[] = {&tree, &machine, nullptr};
    TNodesCollisionFilter several(list);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(one.Filter(c.object, nullptr), c.machineOnly);
        EXPECT_EQ(several.Filter(c.object, nullptr), c.machineOrTree);
    }
    // A list of just the terminator excludes nothing, so even the wheel gets 0.
    TNode* empty[] = {nullptr};
    EXPECT_EQ(TNodesCollisionFilter(empty).Filter(&wheel, nullptr), 0);
}

}  // namespace
