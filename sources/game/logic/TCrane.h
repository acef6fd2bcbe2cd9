#pragma once
// TCrane (class type 160): a log crane, the sawmill crane (machine 2) or the
// crane on the truck's trailer (machine 4). A skeleton whose joint modifiers
// slew the crane and raise the boom; an arm body hanging on a rope joint
// whose drives lower and turn the grapple; two fork bodies on revolute joints
// that close around logs. Logs are caught by the forks' physics only.
//
// The crane's steps do nothing without their parts: a crane without an arm
// body never moves, one without a skeleton keeps its pose.

#include "game/logic/TMachineControls.h"

#include "core/system/TName.h"

#include <cstddef>
#include <cstdint>

class TClassDescription;
class TDynamicsBody;
class TDynamicsJoint;
class TGameLogicManager;
class TGameSaveContext;
class TGameVehicle;
class TNode;
class TSkeleton;

// The crane's control state: saved raw and sent raw, 80 bytes.
struct TCraneControls
{
    int32_t reserved[2] = {};
    // Slewing angle and speed, degrees.
    float rotation = 0.0f;
    float rotationspeed = 0.0f;
    int32_t rotationheld = 0;
    int32_t rotationdirection = 0;
    // 1 lowers (springval down), -1 raises.
    int32_t hoistdirection = 0;
    // 1 close, -1 open; 0 never set.
    int32_t forkdirection = 0;
    int32_t forkheld = 0;
    int32_t forkturndirection = 0;
    // Grapple turn angle and speed, degrees.
    float fork = 0.0f;
    float forkspeed = 0.0f;
    // Boom angle and speed, degrees.
    float extension = 0.0f;
    float extensionspeed = 0.0f;
    int32_t extensionheld = 0;
    int32_t extensiondirection = 0;
    int32_t forkrequest = 0;
    int32_t forkactive = 0;
    int32_t hoistactive = 0;
    // The hoist's drive position.
    float springval = 0.0f;
};

static_assert(sizeof(TCraneControls) == 80, "the controls record is 80 bytes");
static_assert(offsetof(TCraneControls, rotation) == 8);
static_assert(offsetof(TCraneControls, rotationspeed) == 12);
static_assert(offsetof(TCraneControls, rotationheld) == 16);
static_assert(offsetof(TCraneControls, rotationdirection) == 20);
static_assert(offsetof(TCraneControls, hoistdirection) == 24);
static_assert(offsetof(TCraneControls, forkdirection) == 28);
static_assert(offsetof(TCraneControls, forkheld) == 32);
static_assert(offsetof(TCraneControls, forkturndirection) == 36);
static_assert(offsetof(TCraneControls, fork) == 40);
static_assert(offsetof(TCraneControls, forkspeed) == 44);
static_assert(offsetof(TCraneControls, extension) == 48);
static_assert(offsetof(TCraneControls, extensionspeed) == 52);
static_assert(offsetof(TCraneControls, extensionheld) == 56);
static_assert(offsetof(TCraneControls, extensiondirection) == 60);
static_assert(offsetof(TCraneControls, forkrequest) == 64);
static_assert(offsetof(TCraneControls, forkactive) == 68);
static_assert(offsetof(TCraneControls, hoistactive) == 72);
static_assert(offsetof(TCraneControls, springval) == 76);

// A value moving from one value to another between two timer times; the
// fraction is not bounded to 0..1 by the caller's choice.
struct TValueSmoother
{
    float from = 0.0f;
    float to = 0.0f;
    float start = 0.0f;
    float end = 0.0f;

    // The fraction of the interval at time now, held to low..high; 0 for an
    // interval below 0.0001.
    float Fraction(float now, float low, float high) const;
    float Value(float now, float low, float high) const { return from + (to - from) * Fraction(now, low, high); }
};

class TCrane
{
public:
    static constexpr uint16_t TypeId = 160;

    // The sawmill crane's name in the levels.
    static constexpr const char* SawmillCraneName = "SawmillCrane1";
    static constexpr const char* TruckCraneName = "Crane";
    // Value limits.
    static constexpr float ExtensionLow = -20.0f;
    static constexpr float ExtensionHigh = 20.0f;
    static constexpr float HoistLow = -3.0f;
    static constexpr float HoistHigh = 6.0f;
    // Seconds the arm body stays awake after the crane was moved.
    static constexpr float WakeSeconds = 10.0f;
    // The remote smoothers' fraction bounds.
    static constexpr float RemoteFractionLow = -2.0f;
    static constexpr float RemoteFractionHigh = 3.0f;
    static constexpr int ModifierCount = 3;

    static TClassDescription& GetDescription();

    // The machine index whose sync record drives this crane: 2 for the
    // crane the machine-2 record names, 4 otherwise.
    int GetMachine(TGameLogicManager& logic) const;
    bool IsSawmillCrane(TGameLogicManager& logic) const { return GetMachine(logic) == 2; }

    // The frame's keys into the controls, while the crane is the controlled
    // machine.
    void OnInput(TGameLogicManager& logic);
    // The control step, the hydraulics' sound, the skeleton and the rope
    // joint's orientation; reset clears the frame's requests instead.
    void Update(TGameLogicManager& logic, float dt, bool reset);
    // Toggles the sawmill or truck crane light flag; with check only when
    // the game's "togglelights" was pressed, and then told to the others in
    // a game when this process drives the crane.
    static void ToggleLights(TGameLogicManager& logic, TCrane* crane, bool check);
    // Interpolation towards a received controls record over interval
    // seconds; a springval or extension out of range is held to it.
    void SetRemoteControls(const TCraneControls& received, float interval);
    // A crane another player drives: the smoothers' values, the record's
    // edges, the sound and the skeleton.
    void UpdateRemote(TGameLogicManager& logic, float dt);

    // The "crane" chunk's payload: 0, or 1 after logging the field. The
    // modifier matrices are written in a multiplayer game only; the reader
    // takes them exactly when the chunk holds them.
    int OnSaveGame(TGameSaveContext& context);
    int OnLoadGame(TGameSaveContext& context);

    // The three modifiers from the controls, and the skeleton evaluated;
    // the arm body at the jib's tip, kept level whatever the boom's angle
    // and however the crane's base leans, so that the grapple hangs plumb.
    void WriteModifiers();
    // The remote smoothers resting at the controls' values: a crane that
    // has not heard from its driver yet stays where it stands.
    void HoldRemote();
    // The root of the crane's body tree: the parent of the arm body's node.
    // Null without an arm body or node.
    TNode* GetBodyTreeRoot() const;

    // The 80-byte controls record as 20 little-endian words: 0, or 1 on a
    // short transfer (a short read leaves the record as it was).
    static int WriteControls(TGameSaveContext& context, const TCraneControls& controls);
    static int ReadControls(TGameSaveContext& context, TCraneControls& controls);
    // Every float of the record finite.
    static bool IsFinite(const TCraneControls& controls);

    TName Name;
    TSkeleton* pCraneSkeleton = nullptr;
    TDynamicsBody* pArmBody = nullptr;
    TDynamicsJoint* pRopeJoint = nullptr;
    TDynamicsBody* pLeftFork = nullptr;
    TDynamicsBody* pRightFork = nullptr;
    TDynamicsJoint* joint1 = nullptr;
    TDynamicsJoint* joint2 = nullptr;
    TNode* pPlayer = nullptr;
    TCraneControls Controls;
    // Cleared; not used by the crane's steps.
    TCraneControls spareControls;
    // Bound by the game logic for the first two cranes.
    TMachineControls controls;
    // Slewing angle, boom angle and hoist of a remote crane.
    TValueSmoother rotationSmoother;
    TValueSmoother extensionSmoother;
    TValueSmoother springSmoother;

private:
    // The sync record's words after the frame's edges, with the crane's
    // actions packed when pack; null without a record.
    uint16_t* _BeginFrame(TGameLogicManager& logic, bool pack);
    void _ControlStep(float dt);
    void _DriveForks();
    void _SetHoist(float value);
    void _WakeArm();
    // The arm body's node at its bone's place with the boom's tilt and the
    // base's lean taken back, after an evaluation.
    void _LevelArm();
    bool _IsMoving() const;
    void _Hydraulics(TGameLogicManager& logic, bool on);
};
