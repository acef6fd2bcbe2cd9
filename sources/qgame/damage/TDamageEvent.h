#pragma once
// TDamageEvent: one shot's hit as the damage manager queues it: the shot's
// six damage values, where it hit and the node it hit (null for none).

#include "core/math/TVector.h"

class TNode;

struct TDamageEvent
{
    // Indices of values.
    static constexpr int DirectA = 0;
    static constexpr int AreaA = 1;
    static constexpr int RadiusA = 2;
    static constexpr int DirectB = 3;
    static constexpr int AreaB = 4;
    static constexpr int RadiusB = 5;
    static constexpr int ValueCount = 6;

    float values[ValueCount];
    TVector position;
    TNode* pHitNode;
};
