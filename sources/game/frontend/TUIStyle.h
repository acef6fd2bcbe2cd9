#pragma once
// TUIStyle: the look of a toolkit item, a record of the cluster array of
// class type 107 that the "UI" manager owns: font, text placement and colour
// per draw state, padding, a child offset, an optional size and the icon.

#include "core/math/TColor.h"
#include "core/math/TVector.h"
#include "core/system/TName.h"

#include <cstdint>

class TClassDescription;
struct TUIIcon;

struct TUIStyle
{
    static constexpr uint16_t TypeId = 107;
    static constexpr int StateCount = 6;
    // Flags.
    static constexpr uint32_t FlagChildOffset = 0x2;
    static constexpr uint32_t FlagPadding = 0x4;
    static constexpr uint32_t FlagSize = 0x8;

    static TClassDescription& GetDescription();

    TName name;
    uint32_t flags = 0;
    TName fontName;
    float fontSize = 0.0f;
    float fontSpacing = 0.0f;
    int32_t textAlignment = 0;
    TVector childOffset{0.0f, 0.0f, 0.0f, 1.0f};
    // Left, top, right, bottom.
    float aPadding[4] = {};
    // Not read by the toolkit.
    float aUnused[4] = {};
    TVector size{0.0f, 0.0f, 0.0f, 1.0f};
    TVector aTextOffset[StateCount] = {};
    TColor aTextColor[StateCount] = {};
    TUIIcon* pIcon = nullptr;
};
