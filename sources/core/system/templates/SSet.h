#pragma once
// SSet: a fixed-capacity set of TMapKey pairs kept sorted ascending by key: a
// reserved 32-bit word (always 0), then an SArray of N pairs. 32-bit integer
// keys and TName keys compare as signed 32-bit integers. Look-up is a binary
// search; the set never allocates. Adding to a full set is fatal.

#include "core/system/Abort.h"
#include "core/system/templates/SArray.h"
#include "core/system/templates/TypeName.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

template <class Pair, int N, class K, int Flag>
class SSet
{
public:
    static constexpr int Capacity = N;

    int Count() const { return pairs.Count(); }
    Pair* Data() { return pairs.Data(); }
    const Pair* Data() const { return pairs.Data(); }
    Pair& operator[](int index) { return pairs[index]; }
    const Pair& operator[](int index) const { return pairs[index]; }

    // The index when the key is present; -1 when the set is empty or the key
    // belongs after the last pair; -10 - position when it belongs before the
    // pair at that position.
    int Search(const K& key) const
    {
        int low = 0;
        int high = pairs.Count();
        while (low < high)
        {
            int middle = low + (high - low) / 2;
            if (pairs[middle].key < key)
                low = middle + 1;
            else
                high = middle;
        }
        if (low == pairs.Count())
            return -1;
        if (!(key < pairs[low].key))
            return low;
        return -10 - low;
    }

    // The index, or -1 when absent.
    int Find(const K& key) const
    {
        int index = Search(key);
        return index >= 0 ? index : -1;
    }

    // 1 and no change when the key is present; else the pair goes to its
    // sorted position and the result is 0.
    int Insert(const Pair& pair)
    {
        int index = Search(pair.key);
        if (index >= 0)
            return 1;
        InsertAt(pair, index == -1 ? pairs.Count() : -10 - index);
        return 0;
    }
    int Add(const Pair& pair) { return Insert(pair); }

    // 1 and the pair gone (the tail moved down by one) when the key is
    // present; 0 and no change otherwise.
    int Remove(const K& key)
    {
        const int index = Find(key);
        if (index < 0)
            return 0;
        const int count = pairs.Count();
        MovePairs(index + 1, index, count - index - 1);
        pairs.SetCount(count - 1);
        return 1;
    }

    // Appends, then moves the tail up from index by one pair and stores the
    // pair at index.
    void InsertAt(const Pair& pair, int index)
    {
        int count = pairs.Count();
        if (count >= N)
            _Fail("InsertAt", "count too big");
        pairs.SetCount(count + 1);
        MovePairs(index, index + 1, count - index);
        pairs[index] = pair;
    }

    void _SetCount(int newCount)
    {
        if (newCount == pairs.Count())
            return;
        if (pairs.Count() > N)
            _Fail("_SetCount", "count too big");
        if (newCount > N)
            _Fail("_Resize", "invalid operation");
        pairs.SetCount(newCount);
    }

    // Moves n pairs inside the array; safe when the ranges overlap.
    void MovePairs(int from, int to, int n)
    {
        if constexpr (std::is_trivially_copyable_v<Pair>)
        {
            // One move of the whole run: sets of thousands of pairs insert
            // in the middle without a copy per pair.
            if (n > 0)
                std::memmove(&pairs[to], &pairs[from], sizeof(Pair) * static_cast<size_t>(n));
        }
        else if (to > from)
        {
            for (int i = n - 1; i >= 0; --i)
                pairs[to + i] = pairs[from + i];
        }
        else
        {
            for (int i = 0; i < n; ++i)
                pairs[to + i] = pairs[from + i];
        }
    }

    // Byte offsets from the start of the set (its reserved word) to the count
    // and to the first pair, for memory images of a set.
    static constexpr size_t CountOffset() { return offsetof(SSet, pairs); }
    static constexpr size_t PairsOffset() { return offsetof(SSet, pairs) + SArray<Pair, N, Flag>::DataOffset(); }

    static std::string InstanceName()
    {
        return "SSet<" + TypeName<Pair>() + "," + std::to_string(N) + "," + TypeName<K>() + "," +
               std::to_string(Flag) + ">";
    }

private:
    [[noreturn]] __attribute__((noinline, cold)) static void _Fail(const char* member, const char* message)
    {
        std::string function = InstanceName() + "::" + member;
        ABORT(function.c_str(), "%s", message);
    }

    int32_t reserved = 0;
    SArray<Pair, N, Flag> pairs;
};
