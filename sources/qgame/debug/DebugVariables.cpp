/*
 * Defines the debug console variables and the info_reset command as objects at namespace scope,
 * and gives other code typed access to them. A TDebugSwitch value indexes the Switches table,
 * through which GetDebugSwitch and IsDebugSwitchSet reach the variable. Most variables are only
 * read when someone asks; three override OnValueChanged to pass a change on at once to the
 * G-buffer shader, the render manager or the debug manager. The camera's float settings stand
 * outside the table and have their own readers.
 */
#include "qgame/debug/DebugVariables.h"

#include "core/system/TSystemLog.h"
#include "engine/render/renderers/TRenderManager.h"
#include "engine/render/materials/TShader.h"
#include "engine/render/materials/TShaderManager.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/variables/TVariable.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/debug/TDebugManager.h"

namespace {

// Switches wireframe by a define on the G-buffer shader, so the change lies in the shader and
// nothing has to poll the variable.
class Trender_wireframeVariable : public TVariable
{
public:
    Trender_wireframeVariable() : TVariable("render_wireframe", "Set wireframe render mode.", 0, TVariableValue::Int(0))
    {
    }
    void OnValueChanged() override
    {
        // A null shader manager and an unknown shader end the same way: the error is logged and
        // nothing is changed.
        TShader* shader = g_ShaderManager ? g_ShaderManager->FindShader(TName("deferredrendering_gbuffer")) : nullptr;
        if (!shader)
        {
            LOG_ERROR("Trender_wireframeVariable::OnValueChanged(): error: ",
                      "internal error (unable to find gbuffer shader)");
            return;
        }
        if (value.ToInt() != 0)
        {
            shader->SetDefine(TName("Wireframe"), TName("1", 1));
            if (g_RenderManager)
                g_RenderManager->clearFlags = 7;
        }
        else
        {
            shader->RemoveDefine(TName("Wireframe"));
        }
    }
};

class Trenderpipeline_debugVariable : public TVariable
{
public:
    Trenderpipeline_debugVariable()
        : TVariable("renderpipeline_debug", "Render pipeline debug (debug information).", 0, TVariableValue::Int(0))
    {
    }
    // The render manager keeps the switch; 0 also releases its capture
    // texture.
    void OnValueChanged() override
    {
        // The integer itself is handed on, not just on or off. TDebugManager::RenderManager draws
        // the result only while the render manager reports a capture count above zero.
        if (g_RenderManager)
            g_RenderManager->SetCapture(value.ToInt());
    }
};

class Tcamera_enableVariable : public TVariable
{
public:
    Tcamera_enableVariable()
        : TVariable("camera_enable", "Enable debug camera.", TVariable::FlagNeverSaved, TVariableValue::Int(0))
    {
    }
    void OnValueChanged() override
    {
        // The variable holds what was asked for; the manager's spectatorActive tells whether the
        // camera was really switched, as CameraEnable can return without doing so.
        if (g_DebugManager)
            g_DebugManager->CameraEnable(value.ToInt());
    }
};

class TCommandinfo_reset : public TCommand
{
public:
    TCommandinfo_reset() : TCommand("info_reset", "reset information", "Reset information internal counters.", 0) {}
    void Execute(TCommandInstruction&, int resolve) override
    {
        // Nothing is reset when resolve is nonzero, nor while there is no multiplayer manager.
        if (resolve || !g_MultiPlayerManager)
            return;
        ResetMessageStatistics(*g_MultiPlayerManager);
    }
};

// The switches start at integer 0, so they read as unset until a value is given.
TVariable s_ShadowDebug("shadow_debug", "Shadow debug render (debug information).", 0, TVariableValue::Int(0));
TVariable s_DeferredDebug("deferredrendering_debug", "Deferred rendering debug (debug information).", 0,
                          TVariableValue::Int(0));
Trenderpipeline_debugVariable s_PipelineDebug;
TVariable s_SkeletonDebug("skeleton_debug", "Show skeleton (debug information).", 0, TVariableValue::Int(0));
TVariable s_LightsDebug("lights_debug", "Render lights (debug information).", 0, TVariableValue::Int(0));
TVariable s_InfoFps("info_fps", "Show frame rate.", 0, TVariableValue::Int(0));
TVariable s_InfoRender("info_render", "Show render info.", 0, TVariableValue::Int(0));
TVariable s_InfoPerformance("info_performance", "Show performance timings info.", 0, TVariableValue::Int(0));
TVariable s_InfoProp("info_prop", "Show prop info.", 0, TVariableValue::Int(0));
TVariable s_InfoResources("info_resources", "Show resources.", 0, TVariableValue::Int(0));
TVariable s_InfoObjects("info_objects", "Show objects info (LiP).", 0, TVariableValue::Int(0));
TVariable s_InfoMesh("info_mesh", "Show mesh info.", 0, TVariableValue::Int(0));
TVariable s_InfoTraffic("info_multiplayer_traffic", "Show multiplayer traffic info.", 0, TVariableValue::Int(0));
TVariable s_InfoObject("info_multiplayer_object", "Show multiplayer object info.", 0, TVariableValue::Int(0));
TVariable s_InfoSound("info_sound", "Show sound info.", 0, TVariableValue::Int(0));
TVariable s_InfoCrane("info_crane", "Show the active crane's controls.", 0, TVariableValue::Int(0));
TVariable s_Grid("grid", "Draw grid.", 0, TVariableValue::Int(0));
// The three camera settings are factors, and 1.0 leaves the base rates in TDebugManager::OnInput
// unchanged.
TVariable s_CameraMouseSensitivity("camera_mouse_sensitivity", "Debug camera mouse sensitivity.", 0,
                             TVariableValue::Float(1.0f));
TVariable s_CameraSpeed("camera_speed", "Debug camera speed.", 0, TVariableValue::Float(1.0f));
TVariable s_CameraSpeedModifier("camera_speedmod", "Debug camera speed modifier.", 0, TVariableValue::Float(1.0f));
Trender_wireframeVariable s_Wireframe;
TVariable s_RenderDebug("render_debug", "Debug render.", 0, TVariableValue::Int(0));
Tcamera_enableVariable s_CameraEnable;
TCommandinfo_reset s_InfoReset;

// The order must follow TDebugSwitch, since the enumerator is the index: Grid is 16 and &s_Grid is
// entry 16. A new switch needs its enumerator and its entry at the same place.
TVariable* const Switches[] = {
    &s_ShadowDebug, &s_DeferredDebug, &s_PipelineDebug, &s_SkeletonDebug, &s_LightsDebug, &s_InfoFps,
    &s_InfoRender,  &s_InfoPerformance, &s_InfoProp,   &s_InfoResources, &s_InfoObjects, &s_InfoMesh,
    &s_InfoTraffic, &s_InfoObject,   &s_InfoSound,     &s_InfoCrane,     &s_Grid,        &s_Wireframe,
    &s_RenderDebug, &s_CameraEnable,
};
// Checks the length only. Two swapped entries would still compile, and each switch would then
// answer for the other.
static_assert(sizeof(Switches) / sizeof(Switches[0]) == static_cast<int>(TDebugSwitch::Count),
              "one variable per switch");

} // namespace

bool IsDebugSwitchSet(TDebugSwitch which)
{
    // The integer reading decides, so 0.5 counts as unset and -1 as set.
    return GetDebugSwitch(which).GetValue().ToInt() != 0;
}

TVariable& GetDebugSwitch(TDebugSwitch which)
{
    // The index is not checked: which must be a real switch, not Count. The reference is to the
    // live variable, so a caller can also set it.
    return *Switches[static_cast<int>(which)];
}

TVariable& GetCameraSpeedVariable()
{
    // Gives the variable rather than its value because the speed keys in TDebugManager::OnInput
    // write a new speed back to it.
    return s_CameraSpeed;
}

float GetCameraSpeed()
{
    return s_CameraSpeed.GetValue().ToFloat();
}

float GetCameraSpeedModifier()
{
    // Multiplied with GetCameraSpeed in OnInput; the speed keys leave this factor alone.
    return s_CameraSpeedModifier.GetValue().ToFloat();
}

float GetCameraMouseSensitivity()
{
    return s_CameraMouseSensitivity.GetValue().ToFloat();
}
