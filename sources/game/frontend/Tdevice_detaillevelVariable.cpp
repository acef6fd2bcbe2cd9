/*
 * Turns one detail level into a batch of "set" commands. On a change, OnValueChanged lowers a
 * level the renderer cannot support, has FormatPreset write the commands into a fixed array of
 * lines, and passes them one by one to the command manager.
 */
#include "game/frontend/Tdevice_detaillevelVariable.h"

#include "core/system/TSystemLog.h"
#include "engine/render/renderers/TRenderer.h"
#include "engine/system/commands/TCommandManager.h"

#include <algorithm>
#include <cstdio>

namespace {

Tdevice_detaillevelVariable s_DetailLevel;

constexpr int ShadowMapSize[] = {0, 0, 512, 1024, 2048};
constexpr int VegetationRange[] = {0, 0, 40, 60, 80};

} // namespace

Tdevice_detaillevelVariable::Tdevice_detaillevelVariable()
    : TVariable("device_detaillevel", "", FlagStartup, TVariableValue::Int(DefaultLevel))
{
}

void Tdevice_detaillevelVariable::OnValueChanged()
{
    int level = value.ToInt();
    // A negative level runs no commands and leaves the settings as they are.
    if (level < 0)
        return;
    // Levels from 2 up turn deferred rendering on, so 1 is the highest level without it.
    if (level >= 2 && g_DeferredRenderer && !g_DeferredRenderer->supported)
    {
        // Stored as it stands: the handler does not run again.
        level = 1;
        value = TVariableValue::Int(level);
    }
    LOG_PRINT("Tdevice_detaillevelVariable::OnValueChanged(): ", "set level of detail to %d", level);
    TPresetLines lines;
    FormatPreset(level, lines);
    for (const char* line : lines)
    {
        if (g_CommandManager)
            g_CommandManager->ExecuteString(line);
    }
}

void Tdevice_detaillevelVariable::FormatPreset(int level, TPresetLines& lines)
{
    // The clamp is for the table lookups; the other lines use the level itself. Level 5 thus turns
    // ambient occlusion on while the shadow map stays at 2048.
    const int clamped = std::clamp(level, 0, 4);
    const int distance = (level + 2) * 15;
    int n = 0;
    auto add = [&lines, &n](const char* format, auto... values) {
        // Each call takes the next line, so TPresetLines needs room for every add below.
        snprintf(lines[n++], PresetLineSize, format, values...);
    };
    add("set deferredrendering.disable %d", level < 2 ? 1 : 0);
    add("set effect.haze %d", level >= 2 ? 1 : 0);
    add("set effect.overlay %d", level >= 3 ? 1 : 0);
    add("set effect.dof %d", level >= 4 ? 1 : 0);
    add("set ambient.occlusion %d", level >= 5 ? 1 : 0);
    add("set effect.lensflares %d", 1);
    add("set effect.dynamicweather %d", level >= 2 ? 1 : 0);
    add("set effect.edgeaa %d", level >= 2 ? 1 : 0);
    add("set imposter.distance %d %d", distance, distance);
    // Level 0 gives 0.2, level 4 gives 1.0.
    add("set qfx.lod %.1f", 0.2 * level + 0.2);
    add("set device.texture.mipmap.skip %d", level == 0 ? 2 : (level == 1 ? 1 : 0));
    add("set shadow.map.size %d", ShadowMapSize[clamped]);
    add("set shadow.enable %d", level >= 3 ? 1 : 0);
    add("set vegetation.range %d", VegetationRange[clamped]);
}
