#pragma once
// The debug manager's console variables: the overlay switches, the debug
// switches other parts of the engine read, and the spectator camera's
// speeds. An overlay counts as set when the integer reading of its value is
// nonzero (a float is truncated first).

class TVariable;

// The variables of the overlays and switches, by their identifiers.
enum class TDebugSwitch
{
    ShadowDebug,
    DeferredRenderingDebug,
    RenderPipelineDebug,
    SkeletonDebug,
    LightsDebug,
    InfoFps,
    InfoRender,
    InfoPerformance,
    InfoProp,
    InfoResources,
    InfoObjects,
    InfoMesh,
    InfoMultiplayerTraffic,
    InfoMultiplayerObject,
    InfoSound,
    InfoCrane,
    Grid,
    RenderWireframe,
    RenderDebug,
    CameraEnable,
    Count
};

// Whether the switch's variable is set.
bool IsDebugSwitchSet(TDebugSwitch which);
TVariable& GetDebugSwitch(TDebugSwitch which);

// The spectator camera's float settings.
TVariable& GetCameraSpeedVariable();
float GetCameraSpeed();
float GetCameraSpeedModifier();
float GetCameraMouseSensitivity();
