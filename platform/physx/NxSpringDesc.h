#pragma once
// A spring pulling towards a target value, with a damper (joints, wheel
// suspensions).

#include "platform/physx/NxFoundation.h"

struct NxSpringDesc
{
    NxReal spring = 0;
    NxReal damper = 0;
    NxReal targetValue = 0;
};
