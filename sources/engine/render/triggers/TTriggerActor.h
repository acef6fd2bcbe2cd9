#pragma once
// TTriggerActor: an object whose position the trigger geometries watch
// (class type 68), hanging on a scene node. Its index is its bit in every
// geometry's inside mask, so it must lie in 0..31: an actor with any other
// index takes part in no test (the trigger manager names such actors when an
// image hands them over). When the node moves, the path from the last tested
// position to the new one is tested against every geometry
// (TTriggerManager).

#include "core/math/TVector.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TClassDescription;
class TScript;

class TTriggerActor : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 68;
    // Bits of an inside mask.
    static constexpr int32_t MaxIndex = 31;
    // Smaller moves test nothing.
    static constexpr float MinMove = 1e-5f;

    TTriggerActor();

    void OnEnable(int flag) override { (void)flag; }
    // Records the node's position and tests the path to it.
    void OnTransform(TName cause) override;

    bool HasValidIndex() const { return index >= 0 && index <= MaxIndex; }
    // The actor's bit in an inside mask; only for a valid index.
    uint32_t GetMaskBit() const { return 1u << index; }

    static TClassDescription& GetDescription();

    // World position at the last test.
    TVector position{};
    int32_t index = -1;
    TScript* pScriptOnEnter = nullptr;
    TScript* pScriptOnExit = nullptr;
};
