#pragma once
// TName: an identifier held as the 32-bit NameHash of its text. Comparing,
// sorting and storing a name costs one word; sorted containers order names
// as signed 32-bit integers. The text is known only when the name was interned
// in the name manager, and is then printable through asChar. The value 0 is
// the empty name.

#include "core/system/NameHash.h"

#include <cstdint>

class TName
{
public:
    constexpr TName() = default;
    constexpr explicit TName(uint32_t hash) : value(hash) {}
    // Hashes the text; interns it when intern is nonzero and the name manager
    // exists.
    explicit TName(const char* text, int intern = 1) { Set(text, intern); }

    void Set(const char* text, int intern);

    // The interned text, or "" when unknown.
    const char* asChar() const;

    // Copies the name into the kept store, so that it survives cluster loads.
    static void Keep(TName name);

    // The text read as a decimal integer; 0 when the text is unknown.
    int ToInt() const;

    constexpr uint32_t Value() const { return value; }
    constexpr bool IsEmpty() const { return value == 0; }

    constexpr bool operator==(const TName& other) const { return value == other.value; }
    constexpr bool operator<(const TName& other) const
    {
        return static_cast<int32_t>(value) < static_cast<int32_t>(other.value);
    }

private:
    uint32_t value = 0;
};

static_assert(sizeof(TName) == 4, "a name is one 32-bit word");

// The name's text read as a decimal float; 0 when the text is unknown.
float __NameToFloat(TName name);
