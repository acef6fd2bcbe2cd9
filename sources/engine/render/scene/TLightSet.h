#pragma once
// TLightSet: a group of lights that is switched on as a whole (class type
// 49). A render scene names one set and activates it each time it is drawn;
// an active set's counts of enabled lights per kind are part of the light
// manager's totals. Activating an exclusive set first deactivates every other
// active set.

#include <cstdint>

class TClassDescription;

struct TLightSet
{
    static constexpr uint16_t TypeId = 49;
    static constexpr int KindCount = 6;

    // Flags.
    static constexpr uint32_t FlagActive = 1;
    static constexpr uint32_t FlagExclusive = 2;

    // Makes the set active and adds its counts to the totals; nothing when it
    // is active already.
    static void Activate(TLightSet* set);

    bool IsActive() const { return (flags & FlagActive) != 0; }

    static TClassDescription& GetDescription();

    uint32_t flags = 0;
    // Carried in cluster data; not read here.
    int32_t reserved = 0;
    // Enabled lights of kinds 0 to 5 in this set.
    int32_t counts[KindCount] = {};
};

static_assert(sizeof(TLightSet) == 32, "a light set is eight 32-bit words");
