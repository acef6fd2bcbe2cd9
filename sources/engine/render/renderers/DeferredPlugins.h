#pragma once
// What the deferred renderer's shader-parameter plug-ins read besides the
// viewport and the camera: the plug-in TDeferredLight passes the first four
// integers of one entry of a table of light records, chosen by an index.
// The table holds one zero entry, and the index stays 0, until lighting
// code needs more.

#include <cstdint>

namespace DeferredPlugins {

constexpr int LightTableSize = 1;

// One 24-byte record.
struct TLightEntry
{
    int32_t values[6];
};
static_assert(sizeof(TLightEntry) == 24, "a light record is 24 bytes");

extern const TLightEntry g_LightTable[LightTableSize];
// An index outside the table writes nothing.
extern int32_t g_LightIndex;

} // namespace DeferredPlugins
