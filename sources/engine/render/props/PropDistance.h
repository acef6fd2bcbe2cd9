#pragma once
// The variable "imposter_distance" (x inner distance, y fade length, z outer
// distance, w not read) as the props read it, through a by-name reference.
// Its change handler keeps z at x + y (x + x when y is 0).

#include "core/math/TVector.h"

// The current four floats; the defaults (50, 50, 100, 1) until the variable
// is found.
TVector GetImposterDistance();
