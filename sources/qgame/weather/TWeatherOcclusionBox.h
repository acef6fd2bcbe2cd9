#pragma once
// TWeatherOcclusionBox (class type 118, node object "TWeatherOcclusionBox"):
// a roofed area that the rain stays out of. Its node's frame, scaled by the
// three sizes, is the sheltered box; the weather manager holds the level's
// boxes as a cluster array used in place and shelters the one nearest the
// camera. The node operations do nothing.

#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;

class TWeatherOcclusionBox : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 118;

    TWeatherOcclusionBox();

    static TClassDescription& GetDescription();

    float sizeX = 1.0f;
    float sizeY = 1.0f;
    float sizeZ = 1.0f;
    float reserved = 1.0f;
};
