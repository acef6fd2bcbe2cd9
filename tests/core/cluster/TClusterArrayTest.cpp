/*
 * Checks the table rows through which a manager tells the cluster about its arrays. ClusterArray
 * makes a row from a dynamic array, and AnswerClusterArray looks up the row of a type and fills
 * the caller's outputs, returning 0 when found and 1 when not.
 */
#include "core/cluster/TClusterArray.h"

#include "ClusterTestClasses.h"
#include "core/system/templates/DArray.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TClusterArrayTest, AnArraysRowHasNoBaseWhileItIsEmpty)
{
    DArray<TTestPlain, 1> plains;
    TClusterArray row = ClusterArray(TestPlainType, plains, g_TestPlainDescription);
    EXPECT_EQ(row.typeId, TestPlainType);
    EXPECT_EQ(row.base, nullptr);
    EXPECT_EQ(row.count, 0);
    EXPECT_EQ(row.description, &g_TestPlainDescription);

    // Memory with no element in it is no base either.
    TTestPlain outside[1] = {};
    // Attaching with a count of 0 gives an array whose Data() is not null, so the base has to
    // depend on the count and not on the pointer.
    DArray<TTestPlain, 1> attached;
    attached.Attach(outside, 0);
    ASSERT_NE(attached.Data(), nullptr);
    EXPECT_EQ(ClusterArray(TestPlainType, attached, g_TestPlainDescription).base, nullptr);

    plains.Add(TTestPlain{1, 2.0f});
    plains.Add(TTestPlain{3, 4.0f});
    // A row holds the base and count of the moment it was made, so it is made again after the
    // elements are added.
    row = ClusterArray(TestPlainType, plains, g_TestPlainDescription);
    EXPECT_EQ(row.base, plains.Data());
    EXPECT_EQ(row.count, 2);
}

TEST(TClusterArrayTest, TheRowOfTheAskedTypeAnswersAndAnUnknownTypeLeavesTheOutputs)
{
    TTestNode nodes[3] = {};
    TTestLeaf leaf;
    // The empty row matters: a known type without elements answers 0 with a null base, while a
    // type without a row answers 1.
    const TClusterArray arrays[] = {
        {TestNodeType, nodes, 3, &g_TestNodeDescription},
        {TestLeafType, &leaf, 1, &g_TestLeafDescription},
        {TestPlainType, nullptr, 0, &g_TestPlainDescription},
    };
    struct TCase
    {
        uint32_t typeId;
        int answer;
        void* base;
        int32_t count;
        TClassDescription* description;
    };
    // The address of untouched, the count -7 and the twin description appear in no row, so an
    // output that was written can be told from one left alone.
    int untouched = 0;
    const TCase cases[] = {
        {TestNodeType, 0, nodes, 3, &g_TestNodeDescription},
        {TestLeafType, 0, &leaf, 1, &g_TestLeafDescription},
        {TestPlainType, 0, nullptr, 0, &g_TestPlainDescription},
        // Types the table does not hold: the outputs keep what the caller put there.
        {TestHolderType, 1, &untouched, -7, &g_TestTwinDescription},
        {UndescribedType, 1, &untouched, -7, &g_TestTwinDescription},
        {0, 1, &untouched, -7, &g_TestTwinDescription},
    };
    for (const TCase& c : cases)
    {
        void* base = &untouched;
        int32_t count = -7;
        TClassDescription* description = &g_TestTwinDescription;
        EXPECT_EQ(AnswerClusterArray(arrays, c.typeId, &base, &count, &description), c.answer) << c.typeId;
        EXPECT_EQ(base, c.base) << c.typeId;
        EXPECT_EQ(count, c.count) << c.typeId;
        EXPECT_EQ(description, c.description) << c.typeId;
    }
}

TEST(TClusterArrayTest, WithoutADescriptionOutputOnlyBaseAndCountAreFilled)
{
    TTestNode nodes[2] = {};
    const TClusterArray arrays[] = {{TestNodeType, nodes, 2, &g_TestNodeDescription}};
    // Both outputs start with values that differ from the row, so the checks prove they were
    // written although the last argument is null.
    void* base = nullptr;
    int32_t count = 0;
    EXPECT_EQ(AnswerClusterArray(arrays, TestNodeType, &base, &count, nullptr), 0);
    EXPECT_EQ(base, nodes);
    EXPECT_EQ(count, 2);
}

} // namespace
