#pragma once
// A machine's sync record written into and read from memory through sync
// streams, the way the network carries it.
#include "GameLogicFixture.h"

#include "game/logic/TGameVehicle.h"
#include "network/sync/TSyncStream.h"

#include <string>

namespace GameLogicTesting {

// The record's payload in a stream that takes at most capacity bytes, and
// what its writer answered.
inline std::string SyncWritten(TGameVehicle& record, int& result, int capacity = 1 << 16)
{
    TBoundedStream stream(capacity);
    TSyncStream sync(&stream, 1);
    result = record.OnSaveSync(&sync);
    return stream.bytes;
}

// The payload read into the record; what its reader answered.
inline int SyncRead(TGameVehicle& record, const std::string& bytes)
{
    TBoundedStream stream(static_cast<int>(bytes.size()), bytes);
    TSyncStream sync(&stream, 0);
    return record.LoadSync(&sync);
}

} // namespace GameLogicTesting
