/*
 * Checks a set of key and value pairs kept in ascending key order in an array of fixed capacity.
 * Searching gives either the place of a key or a negative code for where it belongs, and inserting
 * and removing shift the tail so that the order holds without gaps. Exceeding the capacity is
 * fatal.
 */
#include "core/system/templates/SSet.h"

#include "FatalMatcher.h"
#include "core/system/TName.h"
#include "core/system/templates/TMapKey.h"

#include <gtest/gtest.h>

namespace {

using TIntSet = SSet<TMapKey<int, int>, 256, int, 0>;

// Each value is ten times its key, so a test can see that a pair moved as a whole.
TIntSet MakeSet(std::initializer_list<int> keys)
{
    TIntSet set;
    for (int key : keys)
        set.Insert({key, key * 10});
    return set;
}

TEST(SSet, SearchCodes)
{
    TIntSet empty;
    EXPECT_EQ(empty.Search(5), -1);

    const TIntSet set = MakeSet({10, 20, 30});
    struct Case
    {
        // A found key gives its index. A missing one gives -(10 + i), where i is the index of the
        // first larger key: 15 belongs at index 1, so -11. With no larger key, or in an empty set,
        // the code is -1.
        int key;
        int result;
    } cases[] = {{10, 0}, {20, 1}, {30, 2}, {5, -10}, {15, -11}, {25, -12}, {35, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(set.Search(c.key), c.result) << c.key;
    // Find() reduces all the codes for a missing key to -1.
    EXPECT_EQ(set.Find(20), 1);
    EXPECT_EQ(set.Find(25), -1);
    EXPECT_EQ(set.Find(5), -1);
}

TEST(SSet, KeysInsertedDescendingAreKeptAscending)
{
    TIntSet set;
    // Each key is smaller than those present, so every insertion goes to the front and shifts the
    // whole content.
    for (int key = 100; key > 0; --key)
        EXPECT_EQ(set.Insert({key, -key}), 0);
    ASSERT_EQ(set.Count(), 100);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(set[i].key, i + 1);
        EXPECT_EQ(set[i].value, -(i + 1));
    }
}

TEST(SSet, InsertingAPresentKeyReturnsOneAndChangesNothing)
{
    TIntSet set = MakeSet({1, 2, 3});
    // The pair already there keeps its value, 20 and not 99.
    EXPECT_EQ(set.Add({2, 99}), 1);
    EXPECT_EQ(set.Count(), 3);
    EXPECT_EQ(set[1].value, 20);
}

TEST(SSet, RemovingAKeyClosesTheGapAndAnAbsentOneChangesNothing)
{
    TIntSet set = MakeSet({1, 2, 3, 4});
    // Returns 1 for a removed key and 0 for an absent one.
    EXPECT_EQ(set.Remove(2), 1);
    ASSERT_EQ(set.Count(), 3);
    EXPECT_EQ(set[0].key, 1);
    EXPECT_EQ(set[1].key, 3);
    EXPECT_EQ(set[2].value, 40);
    EXPECT_EQ(set.Remove(2), 0);
    EXPECT_EQ(set.Remove(4), 1);
    EXPECT_EQ(set.Count(), 2);
    EXPECT_EQ(set.Search(4), -1);
}

TEST(SSet, KeysCompareAsSignedIntegers)
{
    SSet<TMapKey<TName, int>, 8, TName, 0> names;
    names.Insert({TName(0x7FFFFFFFu), 1});
    names.Insert({TName(0x80000000u), 2});
    names.Insert({TName(0u), 3});
    // 0x80000000 is the lowest signed 32-bit integer and so comes first; compared as unsigned it
    // would be last.
    EXPECT_EQ(names[0].value, 2);
    EXPECT_EQ(names[1].value, 3);
    EXPECT_EQ(names[2].value, 1);
}

TEST(SSet, InsertAtAndMovePairsShiftTheTail)
{
    TIntSet set = MakeSet({1, 3});
    // The caller names the index, so it must be the one that keeps the keys ascending.
    set.InsertAt({2, 0}, 1);
    EXPECT_EQ(set[0].key, 1);
    EXPECT_EQ(set[1].key, 2);
    EXPECT_EQ(set[2].key, 3);
    // Source index, target index, number of pairs. Copying has to run from the front here, or 3
    // would overwrite 2 before it is moved.
    set.MovePairs(1, 0, 2); // downwards, overlapping
    EXPECT_EQ(set[0].key, 2);
    EXPECT_EQ(set[1].key, 3);
}

TEST(SSetDeath, CapacityFailuresNameTheInstance)
{
    using TSmallSet = SSet<TMapKey<int, int>, 2, int, 0>;
    TSmallSet set;
    set.Insert({1, 1});
    set.Insert({2, 2});
    EXPECT_FATAL(set.Insert({3, 3}), "SSet<class TMapKey<int,int>,2,int,0>::InsertAt", "count too big");
    TIntSet big;
    // One more than the capacity, and reported by another method than the insertion above.
    EXPECT_FATAL(big._SetCount(257), "SSet<class TMapKey<int,int>,256,int,0>::_Resize", "invalid operation");
}

TEST(SSet, SetCountWithinTheCapacity)
{
    TIntSet set = MakeSet({1, 2, 3});
    set._SetCount(3);
    EXPECT_EQ(set.Count(), 3);
    // Lowering the count drops pairs from the end, those with the largest keys.
    set._SetCount(1);
    EXPECT_EQ(set.Count(), 1);
    EXPECT_EQ(set[0].key, 1);
}

} // namespace
