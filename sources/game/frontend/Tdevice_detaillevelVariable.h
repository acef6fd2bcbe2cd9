#pragma once
// Tdevice_detaillevelVariable: the console variable "device_detaillevel", the
// game's level of detail (0 to 4 from the video options, higher from the
// console). Every change turns the level into the engine's effect, shadow,
// vegetation and particle settings, run as console lines. A level of 2 or
// more is lowered to 1 while the deferred renderer reports itself
// unsupported; a level below 0 changes nothing.

#include "engine/system/variables/TVariable.h"

class Tdevice_detaillevelVariable : public TVariable
{
public:
    static constexpr int DefaultLevel = 3;
    static constexpr int PresetLineCount = 14;
    static constexpr int PresetLineSize = 64;
    using TPresetLines = char[PresetLineCount][PresetLineSize];

    Tdevice_detaillevelVariable();

    void OnValueChanged() override;

    // The console lines of a level of 0 or more, in the order they run.
    static void FormatPreset(int level, TPresetLines& lines);
};
