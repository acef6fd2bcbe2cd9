#pragma once
// The states a pass may set, with the names effect sources give them and the
// defaults Direct3D 9 documents for a device with an automatic depth-stencil
// buffer (so ZEnable is 1). PointSize_Max defaults to 8192.0 here, and the
// texture-stage defaults are stage 0's for every stage. Render states that
// Direct3D 9 does not define, and the adaptive-tessellation states 180 to
// 184, have no entry.

#include "platform/d3d9/D3DXEffectFormat.h"

#include <cstdint>
#include <span>
#include <string_view>

struct TEffectStateInfo
{
    D3DXEffectFormat::StateKind kind;
    uint32_t state;
    const char* name;
    uint32_t defaultValue;
};

namespace D3DXEffectStates {

std::span<const TEffectStateInfo> RenderStates();
std::span<const TEffectStateInfo> SamplerStates();
std::span<const TEffectStateInfo> StageStates();
// Null when the kind has no state of that name (or number).
const TEffectStateInfo* Find(D3DXEffectFormat::StateKind kind, std::string_view name);
const TEffectStateInfo* Find(D3DXEffectFormat::StateKind kind, uint32_t state);

} // namespace D3DXEffectStates
