#pragma once
// TBush (class type 165): a bush of the level, one position.

#include "core/math/TVector.h"

#include <cstdint>

class TClassDescription;

struct TBush
{
    static constexpr uint16_t TypeId = 165;

    static TClassDescription& GetDescription();

    TVector position{};
};
