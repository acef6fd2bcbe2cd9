#pragma once
// TServerListEntry: one server of the Internet server list as the browser
// keeps it and the screens copy it: the record the master listed, where its
// hole punching and ping stand, and the round trip once it answered.
//
// States move 0 -> 1 (hole punch asked of the master) -> 2 (punched, or a
// punch arrived on its own) -> 3 (ping sent) -> 4 (answered); a failure or a
// time-out leads to 5, from which the entry starts over while it has retries
// left.

#include "network/browser/MasterMessages.h"

#include <cstdint>

struct TServerListEntry
{
    static constexpr int StateNew = 0;
    static constexpr int StateHolePunchRequested = 1;
    static constexpr int StateHolePunched = 2;
    static constexpr int StatePingSent = 3;
    static constexpr int StateAnswered = 4;
    static constexpr int StateFailed = 5;

    int state = StateNew;
    TServerInfo server{};
    int holePunchArrived = 0;
    // Round trip in whole milliseconds; -1 while unknown.
    int ping = -1;
    int retries = 0;
    // Clock seconds at the last state change; 0 for none.
    float stateTime = 0.0f;
    int answeredOnPrivateEndpoint = 0;
};
