#pragma once
// TOrbitCamera (class type 156): a camera that orbits a machine or a place.
// Its node is the pivot; the arm node hangs on the pivot and carries the
// camera. Cameras come with the level's cluster image and are found by their
// own name ("Player_Orbit_Camera"); their type name is the prototype's, never
// the image's.
//
// The zoom keys step through up to four preset arm offsets (or slide a free
// offset in free mode); the right mouse button turns the camera; a ground ray
// keeps the camera above the terrain. The console variable "orbitcamera_lock"
// makes the yaw follow the heading of the pivot's parent (the machine).

#include "core/math/TVector.h"
#include "core/system/TName.h"
#include "engine/system/nodes/TNodeObject.h"

#include <cstdint>

class TCamera;
class TClassDescription;
struct TInputAction;

class TOrbitCamera : public TNodeObject
{
public:
    static constexpr uint16_t TypeId = 156;
    static constexpr int MaxTargets = 4;
    // Mode flag: the zoom keys slide a free offset instead of stepping.
    static constexpr int32_t FlagFreeMode = 0x8;

    TOrbitCamera();

    static TClassDescription& GetDescription();

    // The camera's own name.
    TName name;
    // Degrees.
    float yaw = 0.0f;
    float pitch = 0.0f;
    int32_t reserved[2] = {};
    // The arm node, child of the pivot.
    TNode* pNodeX = nullptr;
    TCamera* pCamera = nullptr;
    // Limits, used only where the maximum exceeds the minimum.
    float yawmin = 0.0f;
    float yawmax = 0.0f;
    float pitchmin = -5.0f;
    float pitchmax = 60.0f;
    int32_t flags = 0;
    // Preset offsets in use, 0..MaxTargets, and the one chosen.
    int32_t targetcount = 0;
    int32_t currenttarget = 0;
    // The current arm length.
    float distance = 0.0f;
    // Offsets of the arm end from the pivot (direction times length).
    TVector aPreset[MaxTargets] = {};
    // Share of the remaining difference taken per update.
    float smoothing = 0.2f;
    // Largest move of the free offset per update.
    float freestep = 1.0f;
    // Lowest pitch that keeps the camera above the ground.
    float groundpitch = 0.0f;
    TVector smootheddirection{};
    // Used in free mode; starts as the first preset.
    TVector freeoffset{};
    TInputAction* pRotateLeft = nullptr;
    TInputAction* pRotateRight = nullptr;
    TInputAction* pRotateUp = nullptr;
    TInputAction* pRotateDown = nullptr;
    TInputAction* pMouseRightKey = nullptr;
    TInputAction* pZoomIn = nullptr;
    TInputAction* pZoomOut = nullptr;
    TInputAction* pCamMode = nullptr;

    // Zoom, lock toggle and mouse turning; dt is the timer's frame time.
    // Nothing without an arm node.
    void OnInput(float dt);
    // Eases the arm towards its preset, raises the pitch over the ground and
    // places the pivot and the arm. Nothing without an arm node.
    void Update();

    // Stores value in "orbitcamera_lock" and runs its change notification.
    static void SetLock(int value);
    // 1 becomes 0; anything else becomes 1.
    static void ToggleLock();
    static int GetLock();

    // Brings the preset count into 0..MaxTargets and the current preset
    // among them (0 without presets).
    void ClampTargets();
};
