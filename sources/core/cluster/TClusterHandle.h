#pragma once
// TClusterHandle: a 32-bit name of one object in a cluster array, the class
// type id in the high 16 bits and the element index in the low 16. 0 is the
// null handle. A handle stays valid across loads of the same image; it is
// resolved through the type's array manager every time.

#include <cstdint>

class TClusterHandle
{
public:
    constexpr TClusterHandle() = default;
    constexpr explicit TClusterHandle(uint32_t value) : value(value) {}
    static constexpr TClusterHandle Make(uint32_t typeId, uint32_t index)
    {
        return TClusterHandle((typeId << 16) | (index & 0xFFFF));
    }

    // The object, or null for the null handle and for a handle whose type has
    // no array or whose index lies outside it.
    void* Get() const;

    constexpr uint32_t Value() const { return value; }
    constexpr uint32_t TypeId() const { return value >> 16; }
    constexpr uint32_t Index() const { return value & 0xFFFF; }
    constexpr bool IsNull() const { return value == 0; }
    constexpr bool operator==(const TClusterHandle& other) const { return value == other.value; }

private:
    uint32_t value = 0;
};

static_assert(sizeof(TClusterHandle) == 4, "a handle is one 32-bit word");
