#pragma once
// TEffectArea (class type 104, node object "TEffectArea"): a preset placed
// in the level. The manager stores, copies and frees the areas; nothing
// reads their settings yet.

#include "engine/system/nodes/TNodeObject.h"
#include "qgame/effects/TEffectSettings.h"

#include <cstdint>

class TClassDescription;

class TEffectArea : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 104;

    TEffectArea() : TNodeObject(TName("TEffectArea", 1)) {}

    static TClassDescription& GetDescription();

    TEffectSettings settings;
    int32_t reserved = 0;
};
