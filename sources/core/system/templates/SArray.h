#pragma once
// SArray: a fixed-capacity array stored inline, a 32-bit signed count followed
// by N elements. With Flag 0 the elements are plain data and are never
// constructed; with Flag 1 they are objects, constructed when the count grows
// and destroyed when it shrinks. Exceeding the capacity is fatal and names the
// instance ("SArray<char,256,0>::SetCount").
//
// Character arrays used as texts count the terminating zero: a text of L
// characters has count L + 1, so an array of capacity N holds N - 1 characters.

#include "core/system/Abort.h"
#include "core/system/templates/TextLength.h"
#include "core/system/templates/TypeName.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>

template <class T, int N, int Flag>
class SArray
{
    static_assert(N > 0, "an SArray holds at least one element");
    static_assert(Flag == 0 || Flag == 1, "flag 0: plain data, flag 1: objects");

public:
    static constexpr int Capacity = N;

    SArray() = default;
    ~SArray()
    {
        if constexpr (Flag == 1)
            _Destroy(0, count);
    }

    int Count() const { return count; }
    T* Data() { return storage.items; }
    const T* Data() const { return storage.items; }
    T& operator[](int index)
    {
        assert(index >= 0 && index < N);
        return storage.items[index];
    }
    const T& operator[](int index) const
    {
        assert(index >= 0 && index < N);
        return storage.items[index];
    }

    void SetCount(int newCount)
    {
        if (newCount > N)
            _CountTooBig("SetCount");
        assert(newCount >= 0);
        if constexpr (Flag == 1)
        {
            for (int i = count; i < newCount; ++i)
                new (&storage.items[i]) T();
            _Destroy(newCount, count);
        }
        count = newCount;
    }

    // Byte offset of the elements from the start of the array, for memory
    // images that copy an array's count and elements.
    static constexpr size_t DataOffset() { return offsetof(SArray, storage); }

    static std::string InstanceName()
    {
        return "SArray<" + TypeName<T>() + "," + std::to_string(N) + "," + std::to_string(Flag) + ">";
    }

    // Text operations, on 8-bit and 16-bit character arrays.

    const T* Text() const
        requires(Flag == 0)
    {
        return count > 0 ? storage.items : EmptyText();
    }

    // Null sets the empty text.
    void Set(const T* text)
        requires(Flag == 0)
    {
        if (!text)
        {
            SetCount(1);
            storage.items[0] = 0;
            return;
        }
        int length = TextLength(text);
        SetCount(length + 1);
        storage.items[length] = 0;
        memmove(storage.items, text, length * sizeof(T));
    }

    // Each byte of an 8-bit text becomes one 16-bit unit.
    void Set(const char* text)
        requires(std::is_same_v<T, char16_t>)
    {
        int length = text ? TextLength(text) : 0;
        SetCount(length + 1);
        for (int i = 0; i < length; ++i)
            storage.items[i] = static_cast<unsigned char>(text[i]);
        storage.items[length] = 0;
    }

    void Append(const T* text)
        requires(Flag == 0)
    {
        Append(text, 0);
    }

    // With truncate set, the appended part is cut to keep at most N - 1
    // characters instead of failing.
    void Append(const T* text, int truncate)
        requires(Flag == 0)
    {
        int start = count < 1 ? 1 : count;
        int length = TextLength(text);
        if (truncate && start + length > N)
            length = N - start;
        SetCount(start + length);
        memmove(storage.items + start - 1, text, length * sizeof(T));
        storage.items[start - 1 + length] = 0;
    }

    // Copies length characters of text from position on; length -1 means up to
    // the end of the text.
    void SetRange(const T* text, int position, int length)
        requires(Flag == 0)
    {
        int available = TextLength(text);
        if (position < 0)
            position = 0;
        if (position > available)
            position = available;
        if (length < 0 || length > available - position)
            length = available - position;
        SetCount(length + 1);
        memmove(storage.items, text + position, length * sizeof(T));
        storage.items[length] = 0;
    }

private:
    static const T* EmptyText()
    {
        static const T empty[1] = {};
        return empty;
    }

    void _Destroy(int from, int to)
    {
        for (int i = from; i < to; ++i)
            storage.items[i].~T();
    }

    [[noreturn]] __attribute__((noinline, cold)) static void _CountTooBig(const char* member)
    {
        std::string function = InstanceName() + "::" + member;
        ABORT(function.c_str(), "count too big");
    }

    // A union so that no element is constructed with the array; the
    // destructor stays trivial for plain data, keeping the array copyable.
    // (Two unions rather than a constrained destructor, which not every
    // compiler we build with takes.)
    union PlainStorage
    {
        T items[N];
        PlainStorage() {}
    };
    union ObjectStorage
    {
        T items[N];
        ObjectStorage() {}
        ~ObjectStorage() {}
    };
    using Storage = std::conditional_t<std::is_trivially_destructible_v<T>, PlainStorage, ObjectStorage>;

    int32_t count = 0;
    Storage storage;
};
