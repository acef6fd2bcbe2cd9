#pragma once
// TNxDynamicsManager: the dynamics manager over the rigid-body SDK,
// registered as ("Dynamics", "Nx"), every frame, threaded step on worker
// preference 2.
//
// Frame: ThreadUpdateManager simulates on a worker while the main thread
// renders; UpdateManager, at the next frame, copies the poses of the awake
// bodies into their nodes and takes a snapshot of what the debug view draws,
// so RenderManager never reads the awake list or the actors while the
// worker steps and the SDK's notices relink the list.
//
// Arrays: materials, geometries, bodies and joints never move once created
// (nodes, geometries, joints and SDK tags point at them); while an array refers to a loaded
// image, creating another element is refused with a log line.
//
// Settings: the 172-byte block (cluster memory key 78). A block of another
// size, with more than 32 pairs of either kind, a rate of 0 or less, a
// step maximum below 1 or values that are not finite is refused with a log
// line; the current settings stay.

#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "ageia/TNxDynamicsJoint.h"
#include "ageia/TNxDynamicsMaterial.h"
#include "ageia/TSceneSettings.h"
#include "ageia/TStableArray.h"
#include "core/cluster/TClusterMethods.h"
#include "core/system/templates/DArray.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/render/props/TDynamicsPropProxy.h"
#include "engine/system/resources/TResourceMethods.h"
#include "engine/system/state/TStateMethods.h"
#include "platform/physx/NxPhysicsSDK.h"

#include <cstdint>

class TCanvasManager;
class TColor;
#include <vector>

// Set while UpdateManager writes simulated poses into nodes: the transform
// hooks of bodies and geometries then leave the actors alone.
inline int32_t g_DynamicsUpdating = 0;

// What the debug view draws of one awake body, taken at the end of
// UpdateManager.
struct TDynamicsDebugBody
{
    struct TShape
    {
        int32_t kind;
        bool trigger;
        TVector size;
        TMatrix world;
        // Wheels: motor and brake torque, radius, suspension travel.
        float motorTorque = 0, brakeTorque = 0, radius = 0, travel = 0;
    };
    TMatrix world;
    bool dynamic;
    bool bound;
    TMatrix boundFrame;
    float kineticEnergy;
    float sleepEnergy;
    std::vector<TShape> shapes;
};

class TNxDynamicsManager : public TDynamicsManager,
                           public TClusterMethods,
                           public TResourceMethods,
                           public TStateMethods
{
public:
    static constexpr int32_t SettingsKey = 78;
    // Simulate calls take at most this many seconds.
    static constexpr float SliceSeconds = 0.1f;
    // Element limits of the reserved arrays.
    static constexpr int32_t MaxMaterials = 4096;
    static constexpr int32_t MaxGeometries = 65536;
    static constexpr int32_t MaxBodies = 32768;
    static constexpr int32_t MaxJoints = 16384;

    TNxDynamicsManager();
    ~TNxDynamicsManager() override;

    // TManager.
    int InitializeManager() override;
    void FinalizeManager() override;
    void BeginManager() override;
    void EndManager() override { begun = false; }
    // Between BeginManager and EndManager.
    bool IsBegun() const { return begun; }
    void RenderManager() override;
    void ThreadUpdateManager(float dt) override;
    void UpdateManager(float dt) override;

    // TClusterManager.
    int GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description) override;
    int SetArray(uint32_t typeId, void* data, int32_t count) override;
    int GetBlockCount() override { return 1; }
    int GetDataSize() override { return TSceneSettings::Bytes; }
    int GetBlock(int index, const void** data, int32_t* size) override;
    int SetBlock(int index, const void* data, int32_t size) override;

    // TClusterMethods.
    void OnClusterUnload() override { _ReleaseObjects(); }
    void OnClusterLoad() override;

    // TStateMethods: pass 0 releases the SDK objects, pass 4 makes them again.
    int OnSaveState(int pass, TStream* stream) override;
    int OnLoadState(int pass, TStream* stream) override;

    // TDynamicsManager.
    int GetMaterialCount() override { return materials.Count(); }
    TDynamicsMaterial* GetMaterial(int index) override { return &materials[index]; }
    TDynamicsMaterial* CreateMaterial(TName name) override;
    int GetBodyCount() override { return bodies.Count(); }
    TDynamicsBody* GetBody(int index) override { return &bodies[index]; }
    TDynamicsBody* CreateBody(TNode* node) override;
    int GetJointCount() override { return joints.Count(); }
    TDynamicsJoint* FindJoint(TName name) override;
    TDynamicsJoint* GetJoint(int index) override { return &joints[index]; }
    TDynamicsJoint* CreateJoint(TNode* node, int kind) override;
    void SetGravity(const TVector& gravity) override;
    TVector GetGravity() override;
    void EnableBodyPairCollision(TDynamicsBody* a, TDynamicsBody* b, int enable) override;
    void EnableGeometryPairCollision(TDynamicsGeometry* a, TDynamicsGeometry* b, int enable) override;
    void SetActorGroupPairFlags(uint16_t groupA, uint16_t groupB, uint32_t flags) override;
    void SetGroupCollision(uint16_t groupA, uint16_t groupB, int enable) override;
    void SetDominanceGroupPair(uint16_t groupA, uint16_t groupB, int flag) override;

    int GetGeometryCount() { return geometries.Count(); }
    TNxDynamicsGeometry* GetGeometry(int index) { return &geometries[index]; }
    // The body moved to the target pose: every enabled fixed joint whose
    // body B it is is built again at the bodies' poses, body A following
    // its own node.
    void __RebuildFixedJoints(TNxDynamicsBody* body, const NxMat34& target);
    // A default geometry at the end of the array, or null when refused.
    TNxDynamicsGeometry* __AddGeometry(const char* function);

    float GetFixedStep() const { return fixedStep; }
    void SetFixedStep(float step) { fixedStep = step; }
    const TSceneSettings& GetSettings() const { return settings; }
    NxPhysicsSDK* GetSdk() const { return sdk; }
    NxScene* GetScene() const { return scene; }
    // The scene's query object for batched rays, reporting through
    // TSceneQueryReport; null without a scene.
    NxSceneQuery* GetSceneQuery() const { return sceneQuery; }

    // The awake-body list.
    TNxDynamicsBody* GetAwakeHead() const { return awakeHead; }
    TNxDynamicsBody* GetAwakeTail() const { return awakeTail; }
    void __LinkAwake(TNxDynamicsBody* body);
    void __UnlinkAwake(TNxDynamicsBody* body);

    const std::vector<TDynamicsDebugBody>& GetDebugSnapshot() const { return debugSnapshot; }

    // Creates the scene with the manager's step; fatal when the SDK refuses
    // both a hardware and a software scene.
    void _CreateScene();
    void _CreateObjects();
    void _ReleaseObjects();
    // Pass 0 of a game-state save or load captures the state of every lent
    // prop instance with a dynamics proxy; pass 4 writes it back.
    void _KeepPropStates(bool capture);
    void _ReleaseSceneQuery();

protected:
    // One simulate call of dt seconds, with a blocking fetch.
    virtual void _Simulate(float dt);

private:
    void _ApplySettings();
    // Records of an image adopted since the last load get their tags and
    // have what cannot come from an image checked (after relocation: the
    // arrays are adopted before their pointers are).
    void _PrepareLoaded();
    void _TakeDebugSnapshot();
    void _CopyBack(TNxDynamicsBody* body, float dt);
    // The skeleton poses of the body's wheels.
    void _UpdateWheelPoses(TNxDynamicsBody* body, float dt, bool interpolated);
    static void _DrawWheel(TCanvasManager* canvas, const TDynamicsDebugBody::TShape& wheel, const TColor& colour);
    void _CreateJoints();
    void _ReleaseJoints();

    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    NxSceneQuery* sceneQuery = nullptr;
    TStableArray<TNxDynamicsMaterial, MaxMaterials> materials;
    TStableArray<TNxDynamicsGeometry, MaxGeometries> geometries;
    TStableArray<TNxDynamicsBody, MaxBodies> bodies;
    TStableArray<TNxDynamicsJoint, MaxJoints> joints;
    // The prop proxies that keep the pieces of lent prop instances.
    DArray<TDynamicsPropProxy, 1> propProxies;
    float fixedStep = 1.0f / 120.0f;
    TSceneSettings settings;
    static constexpr int PrepareMaterials = 1;
    static constexpr int PrepareGeometries = 2;
    static constexpr int PrepareBodies = 4;
    static constexpr int PrepareJoints = 8;
    int unprepared = 0;
    TNxDynamicsBody* awakeHead = nullptr;
    TNxDynamicsBody* awakeTail = nullptr;
    std::vector<TDynamicsDebugBody> debugSnapshot;
    bool begun = false;
};
