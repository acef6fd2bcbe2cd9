#pragma once
// DArray: a growable array {32-bit capacity, 32-bit count, pointer}. Capacity
// 0 with a null pointer is empty and owns nothing; a positive capacity owns a
// tracked heap block of exactly that many elements; -1 refers to outside
// memory that the array does not own (for example an array of a loaded cluster
// image). Appending grows the capacity to capacity x 2 + 1; explicit resizes
// are exact; the array never shrinks by itself. With Flag 1 the elements are
// objects, constructed and destroyed with the count.
//
// Character arrays used as texts count the terminating zero.

#include "core/system/TrackedMemory.h"
#include "core/system/templates/TextLength.h"
#ifdef QUELLARY_UPDATER
#include "core/system/Assertion.h"
#endif

#include <cassert>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

template <class T, int Flag>
class DArray
{
    static_assert(Flag == 0 || Flag == 1, "flag 0: plain data, flag 1: objects");
    static_assert(Flag == 1 || std::is_trivially_copyable_v<T>, "plain-data arrays are copied bytewise");

public:
    DArray() = default;
    DArray(const DArray&) = delete;
    DArray& operator=(const DArray&) = delete;
    DArray(DArray&& other) noexcept { _Take(other); }
    DArray& operator=(DArray&& other) noexcept
    {
        if (this != &other)
        {
            Clear();
            _Take(other);
        }
        return *this;
    }
    ~DArray() { Clear(); }

    int Count() const { return count; }
    int Capacity() const { return capacity; }
    bool IsAttached() const { return capacity == -1; }
    T* Data() { return data; }
    const T* Data() const { return data; }
    T& operator[](int index)
    {
        assert(index >= 0 && index < count);
        return data[index];
    }
    const T& operator[](int index) const
    {
        assert(index >= 0 && index < count);
        return data[index];
    }

    // Reallocates exactly newCapacity elements, keeping the first
    // min(count, newCapacity). Outside memory is copied, never written or freed.
    void _Resize(int newCapacity)
    {
        assert(newCapacity >= 0);
        if (newCapacity == capacity)
            return;
#ifdef QUELLARY_UPDATER
        if (capacity == -1 && newCapacity > 0)
            __AssertionFailed("DArray::_Resize", "!(size==-1 && newsize>0)");
#endif
        T* block = newCapacity > 0 ? static_cast<T*>(TrackedMalloc(sizeof(T) * newCapacity)) : nullptr;
        // Objects are built on zero bytes, so that their padding is zero too
        // when they are saved into cluster images.
        if constexpr (Flag == 1)
        {
            if (block)
                memset(static_cast<void*>(block), 0, sizeof(T) * newCapacity);
        }
        int kept = count < newCapacity ? count : newCapacity;
        const bool owned = capacity > 0;
        if constexpr (Flag == 1)
        {
            for (int i = 0; i < kept; ++i)
            {
                if (owned)
                    new (&block[i]) T(std::move(data[i]));
                else
                    new (&block[i]) T(data[i]);
            }
            if (owned)
                _Destroy(0, count);
        }
        else if (block && kept > 0)
        {
            memcpy(block, data, sizeof(T) * kept);
        }
        if (owned)
            TrackedFree(data);
        data = block;
        count = kept;
        capacity = newCapacity;
    }

    void Add(const T& element)
    {
        if (count >= capacity)
            _Resize(capacity < 0 ? count * 2 + 1 : capacity * 2 + 1);
        if constexpr (Flag == 1)
            new (&data[count]) T(element);
        else
            data[count] = element;
        ++count;
    }

    // Empties the array; an owned block is released, outside memory is only
    // forgotten.
    void Clear()
    {
        if constexpr (Flag == 1)
        {
            if (capacity > 0)
                _Destroy(0, count);
        }
        count = 0;
        _Resize(0);
    }

    // Refers to outside memory that the array does not own.
    void Attach(T* outside, int outsideCount)
    {
        Clear();
        capacity = -1;
        data = outside;
        count = outsideCount;
    }

    // Marks the array as referring to outside memory, keeping its elements,
    // count and pointer word as they are: an array inside a loaded image
    // never owns, whatever capacity the saving program had. A negative count
    // becomes 0.
    void _MarkOutside()
    {
        capacity = -1;
        if (count < 0)
            count = 0;
    }

    // Finds an element equal to the given one and moves the last element into
    // its place: 0, or 1 when not found.
    int RemoveSwap(const T& element)
    {
        for (int i = 0; i < count; ++i)
        {
            if (data[i] == element)
            {
                if (i != count - 1)
                    data[i] = std::move(data[count - 1]);
                if constexpr (Flag == 1)
                    data[count - 1].~T();
                --count;
                return 0;
            }
        }
        return 1;
    }

    // Sets the count of plain data within what the array already holds:
    // up to the capacity, or up to the count of outside memory.
    void SetCount(int newCount)
        requires(Flag == 0)
    {
        assert(newCount >= 0 && (newCount <= capacity || (capacity == -1 && newCount <= count)));
        count = newCount;
    }

    // Text operations, on 8-bit and 16-bit character arrays.

    // A text of n characters: count n + 1 and a zero at position n.
    void SetLength(int n)
        requires(Flag == 0)
    {
        if (count < n + 1 && capacity < n + 1)
            _Resize(n + 1);
        count = n + 1;
        data[n] = 0;
    }

    // Null assigns the empty text.
    void Assign(const T* text)
        requires(Flag == 0)
    {
        int length = text ? TextLength(text) : 0;
        if (count < length + 1 && capacity < length + 1)
            _Resize(length + 1);
        count = length + 1;
        if (length > 0)
            memmove(data, text, sizeof(T) * length);
        data[length] = 0;
    }

    const T* Text() const
        requires(Flag == 0)
    {
        static const T empty[1] = {};
        return count > 0 ? data : empty;
    }

private:
    void _Destroy(int from, int to)
    {
        for (int i = from; i < to; ++i)
            data[i].~T();
    }

    void _Take(DArray& other)
    {
        capacity = other.capacity;
        count = other.count;
        data = other.data;
        other.capacity = 0;
        other.count = 0;
        other.data = nullptr;
    }

    int32_t capacity = 0;
    int32_t count = 0;
    T* data = nullptr;
};
