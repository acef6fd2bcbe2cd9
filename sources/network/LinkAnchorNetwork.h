#pragma once
// Called once by the program's entry so that the network unit, which
// registers itself, is part of the program. Returns the sum of the unit's
// registration results and global pointers; nobody reads it.

#include <cstdint>

intptr_t __LinkAnchorNetwork();
