#pragma once
// Included by a program's main source only. The core starts before the
// managers' static objects, so that they register their arrays with the
// cluster registry, as in the game.
#include "core/system/CoreStartup.h"

namespace {

struct TCoreFirst
{
    int started = CoreInitialize();
};
TCoreFirst s_Core __attribute__((init_priority(1010)));

} // namespace
