/*
 * Checks a growing array that either owns a tracked block or refers to memory of someone else.
 * Adding to an array that refers to outside memory first copies the elements into a block of its
 * own, so the outside memory stays as it was. The tests watch capacity, data pointer and the
 * global memory counters to tell the two states apart. Texts use the same array, with their
 * terminating zero counted as an element.
 */
#include "core/system/templates/DArray.h"

#include "core/system/TrackedMemory.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>

namespace {

TEST(DArray, AppendGrowsGeometrically)
{
    DArray<int, 0> array;
    // A full array grows to twice its capacity plus one: 0, 1, 3, 7, 15.
    const int expected[] = {1, 3, 3, 7, 7, 7, 7, 15};
    for (int i = 0; i < 8; ++i)
    {
        array.Add(i);
        EXPECT_EQ(array.Capacity(), expected[i]) << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(array[i], i);
}

TEST(DArray, ResizeKeepsTheFirstElements)
{
    DArray<int, 0> array;
    for (int i = 0; i < 7; ++i)
        array.Add(i);
    // Sets the capacity exactly. A smaller one cuts the count too, the same one keeps the block,
    // and a larger one leaves the count alone.
    array._Resize(3);
    EXPECT_EQ(array.Capacity(), 3);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array[2], 2);

    const int* before = array.Data();
    array._Resize(3);
    EXPECT_EQ(array.Data(), before);

    array._Resize(10);
    EXPECT_EQ(array.Capacity(), 10);
    EXPECT_EQ(array.Count(), 3);
}

TEST(DArray, ClearReleasesAnOwnedBlock)
{
    const TTrackedMemoryCounters before = GetTrackedMemoryCounters();
    {
        DArray<int, 0> array;
        array._Resize(100);
        // 100 ints of 4 bytes.
        EXPECT_EQ(GetTrackedMemoryCounters().bytesInUse - before.bytesInUse, 400);
        array.Clear();
        EXPECT_EQ(array.Capacity(), 0);
        EXPECT_EQ(array.Data(), nullptr);
    }
    // Read after the destructor has run as well, so a second release of the cleared block would
    // show.
    EXPECT_EQ(GetTrackedMemoryCounters().bytesInUse, before.bytesInUse);
}

TEST(DArray, OutsideMemoryIsNeverWrittenOrFreed)
{
    int outside[3] = {4, 5, 6};
    DArray<int, 0> array;
    array.Attach(outside, 3);
    EXPECT_TRUE(array.IsAttached());
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array[1], 5);

    array.Add(7); // copies into an owned block first
    // 2 * 3 + 1, the usual growth from the three attached elements.
    EXPECT_EQ(array.Capacity(), 7);
    EXPECT_NE(array.Data(), outside);
    array[0] = 40;
    EXPECT_EQ(outside[0], 4);

    DArray<int, 0> attached;
    attached.Attach(outside, 3);
    attached.Clear();
    EXPECT_EQ(attached.Data(), nullptr);
    EXPECT_EQ(outside[2], 6);
}

// An array whose bytes came from an image with an owner's capacity word is
// marked as referring to outside memory: growing copies, clearing frees
// nothing.
TEST(DArray, MarkedOutsideArraysNeverOwn)
{
    int outside[3] = {4, 5, 6};
    // Mirrors the array's memory layout. The assertion below compares sizes alone; the order of
    // the fields shows in the checks of Count() and Data().
    struct TRecord
    {
        int32_t capacity;
        int32_t count;
        int* data;
    };
    // An owner's record, one with no capacity but two elements, and one with a negative count,
    // which must read as 0.
    for (const TRecord image : {TRecord{3, 3, outside}, TRecord{0, 2, outside}, TRecord{5, -4, outside}})
    {
        DArray<int, 0> array;
        static_assert(sizeof(array) == sizeof(TRecord));
        memcpy(static_cast<void*>(&array), &image, sizeof(image));
        array._MarkOutside();
        EXPECT_TRUE(array.IsAttached());
        EXPECT_EQ(array.Count(), image.count < 0 ? 0 : image.count);
        EXPECT_EQ(array.Data(), outside);
        array.Add(9);
        EXPECT_NE(array.Data(), outside);
        EXPECT_EQ(outside[2], 6);
    }
}

TEST(DArray, TextsCountTheirZero)
{
    DArray<char, 0> text;
    text.Assign(nullptr);
    EXPECT_EQ(text.Count(), 1);
    EXPECT_EQ(text.Capacity(), 1);
    EXPECT_STREQ(text.Text(), "");

    text.Assign("bark");
    EXPECT_EQ(text.Count(), 5);
    EXPECT_STREQ(text.Text(), "bark");

    text.SetLength(2);
    EXPECT_EQ(text.Count(), 3);
    EXPECT_STREQ(text.Text(), "ba");
    // 5 also shows that Assign() reserves just what the text needs, where growth by Add() would
    // have given 7.
    EXPECT_EQ(text.Capacity(), 5); // never shrinks by itself

    DArray<char16_t, 0> wide;
    wide.Assign(u"Rinde");
    EXPECT_EQ(std::u16string(wide.Text()), u"Rinde");
}

TEST(DArray, RemoveBySwapMovesTheLastElement)
{
    DArray<int, 0> array;
    for (int value : {1, 2, 3, 4})
        array.Add(value);
    // The argument is a value, not an index: 2 goes, 4 takes its place, leaving 1, 4, 3. The
    // result is 0 when found and 1 when absent.
    EXPECT_EQ(array.RemoveSwap(2), 0);
    EXPECT_EQ(array.Count(), 3);
    EXPECT_EQ(array[1], 4);
    EXPECT_EQ(array.RemoveSwap(9), 1);
    EXPECT_EQ(array.Count(), 3);
}

TEST(DArray, ObjectElementsAreConstructedAndDestroyed)
{
    DArray<std::string, 1> array;
    // Such strings keep their characters in a heap block, so moving or dropping elements without
    // their constructors and destructors would leak it or free it twice.
    for (int i = 0; i < 10; ++i)
        array.Add(std::string(40, static_cast<char>('a' + i))); // beyond the small-string buffer
    EXPECT_EQ(array[9], std::string(40, 'j'));
    array._Resize(2);
    EXPECT_EQ(array[1], std::string(40, 'b'));
    EXPECT_EQ(array.RemoveSwap(std::string(40, 'a')), 0);
    EXPECT_EQ(array[0], std::string(40, 'b'));
}

} // namespace
