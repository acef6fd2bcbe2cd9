#pragma once
// The marker that opens a profile's and the leaderboard's own bytes: 0xFF
// and the format's version. Files of the first format have no marker and
// start with their data at once.
#include "core/stream/TStream.h"

#include <cstdint>

namespace FormatMarker {

// Writes the current format's marker. 0 on success, 1 on a short write.
inline int Write(TStream* stream)
{
    const uint8_t marker[2] = {0xFF, 0x01};
    return stream->Write(marker, 2) == 2 ? 0 : 1;
}

// The version the stream's marker names; 0 for data of the first format
// (a uid or count whose low byte is 0xFF is no marker unless a version
// follows), which is left unread. -1 when the stream fails.
inline int Read(TStream* stream)
{
    uint8_t marker[2] = {};
    if (stream->Read(marker, 2) != 2)
        return -1;
    if (marker[0] == 0xFF && marker[1] != 0)
        return marker[1];
    return stream->Seek(-2, StreamOriginCurrent) == 0 ? 0 : -1;
}

} // namespace FormatMarker
