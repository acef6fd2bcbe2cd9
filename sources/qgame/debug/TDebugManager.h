#pragma once
// TDebugManager: the manager "Debug" (g_DebugManager). At the end of each
// frame it draws the debug overlays whose console variables are set (frame
// rate, timings, render statistics, props, meshes, cluster arrays, network
// traffic, synchronised objects, sounds, lights, resources, the G-buffer,
// the shadow maps and the render pipeline view), and it flies the free
// "spectator" camera while camera_enable is set.
//
// Rules:
// - Overlays only read other managers; a manager whose global pointer is
//   null draws nothing.
// - Nothing is drawn while the viewport manager has no current viewport.
// - The state the overlays keep between frames (the mesh selection, the
//   traffic and resource refresh times, the object order, the performance
//   linger times) lives here, so a fresh manager starts fresh.
//
// Main thread only.

#include "core/cluster/TClusterMethods.h"
#include "engine/input/TInputFocus.h"
#include "engine/renderinterfaces/TDeviceMethods.h"
#include "engine/renderinterfaces/TRenderSceneMethods.h"
#include "engine/system/managers/TManager.h"
#include "engine/system/resources/TResourceMethods.h"

#include <cstdint>

class TCamera;
class TInput;
class TInputAction;
class TMultiPlayerManager;
class TViewport;

// Clears the traffic figures of every message id, keeping each id's
// handler, name and size.
void ResetMessageStatistics(TMultiPlayerManager& multiPlayer);

class TDebugManager : public TManager,
                      public TDeviceMethods,
                      public TInputFocus,
                      public TClusterMethods,
                      public TResourceMethods,
                      public TRenderSceneMethods
{
public:
    static constexpr int FocusLevel = 2;
    static constexpr int ActionCount = 8;
    // Indices into the action table, in the order they are made.
    enum : int
    {
        RotateLeft,
        RotateRight,
        RotateForward,
        RotateBackward,
        MoveLeft,
        MoveRight,
        MoveUp,
        MoveDown,
    };
    enum : int
    {
        KeyControl,
        KeyShift,
        KeyFaster,
        KeySlower,
        RawInputCount
    };
    static constexpr int MeshRows = 40;
    static constexpr int ObjectOrderSize = 256;
    static constexpr int CpuSums = 16;
    static constexpr int ResourceTypes = 23;
    static constexpr float TrafficPeriod = 5.0f;
    static constexpr float ResourcePeriod = 3.0f;
    static constexpr float PerformanceLinger = 10.0f;
    static constexpr int MaxManagers = 128;
    static constexpr int FrameRateFrames = 10;

    TDebugManager();
    ~TDebugManager() override;

    int InitializeManager() override { return 0; }
    // The listeners, the spectator flag cleared, the four raw inputs.
    void BeginManager() override;
    void UpdateManager(float dt) override { (void)dt; }
    void RenderManager() override;

    // The eight actions, and the focus level.
    void OnClusterLoad() override;
    // The actions go with the cluster: null until the next load.
    void OnClusterUnload() override;
    // The program's end forgets them too: its cluster may go after the
    // cluster listeners have been let go.
    void EndManager() override { OnClusterUnload(); }

    int OnUpdate() override { return spectatorActive; }
    void OnInput(float dt) override;

    // Nonzero: the "spectator" camera takes over the main viewport; zero:
    // the remembered camera comes back.
    void CameraEnable(int flag);

    // The viewport the spectator camera is given: the current set's first,
    // else the current viewport.
    static TViewport* MainViewport();

    int32_t spectatorActive = 0;
    TCamera* pRememberedCamera = nullptr;
    TCamera* pSpectator = nullptr;
    TInputAction* aAction[ActionCount] = {};
    TInput* aRawInput[RawInputCount] = {};

    // Overlay state between frames.
    struct TMeshList
    {
        int32_t selected = 0;
        int32_t first = 0;
        // +1 or -1 while the selection moves on to a shown entry; 0 at rest.
        int32_t direction = 0;
        // Up, Down, PgUp, PgDn, Space; looked up at the first use.
        TInput* aKey[5] = {};
        bool keysLooked = false;
    } meshList;
    double trafficTime = -1.0;
    double resourceTime = -1.0;
    // Per type: loaded count, total count, loaded size, total size, largest
    // size; row ResourceTypes holds the sums.
    double aResourceRow[ResourceTypes + 1][5] = {};
    int32_t aObjectOrder[ObjectOrderSize] = {};
    double aLingerUntil[MaxManagers] = {};
    // The frame rate's own measure, taken every frame on the timer's clock:
    // when the last frame was drawn and the intervals of the last frames as
    // they came (the timer's smoothed time stops at its largest step).
    double lastFrameAt = -1.0;
    double aFrameInterval[FrameRateFrames] = {};
    int32_t frameIntervals = 0;

    // The overlays, each drawn when its variable is set.
    void DrawProps();
    void DrawPerformance();
    void DrawRenderStatistics();
    void DrawGrid();
    void DrawSkeletons();
    void DrawFrameRate();
    void DrawGBuffer();
    void DrawShadowMaps();
    void DrawMeshes();
    void DrawObjects();
    void DrawTraffic();
    void DrawSyncObjects();
    void DrawSounds();
    void DrawLights();
    void DrawResources();

private:
    void _MeasureFrame();
    void _MoveMeshSelection(int count);
    void _RefreshResources(double now);
};

extern TDebugManager* g_DebugManager;
