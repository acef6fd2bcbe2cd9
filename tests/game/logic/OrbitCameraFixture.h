/*
 * Puts an orbit camera on a three-node chain and replaces what it reads from the outside:
 * collision, input and console variables. SetUp swaps the global command and collision managers
 * for the fixture's own, then wires one test key to each of the camera's actions, so that Hold()
 * and Release() reach the camera through the action's primary key. The ground object answers
 * closest-hit rays from a height the test sets and records what was asked. TearDown undoes this in
 * reverse: variables first, while their manager is still installed, then the nodes, then the
 * globals.
 */
#pragma once
// An orbit camera built in memory: a machine node, the pivot under it and the
// arm under the pivot; keys the test holds; flat ground at a height the test
// sets; and a command manager for the mouse variables.
#include "GameLogicManagerFixture.h"
#include "engine/dynamics/TCollisionManager.h"
#include "TestKey.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputAction.h"
#include "engine/system/commands/TCommand.h"
#include "engine/system/commands/TCommandManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/variables/TVariable.h"

#include <cmath>
#include <optional>

// Answers every closest-hit ray with flat ground at a height, or nothing.
class TOrbitTestGround : public TCollisionManager
{
public:
    // The ray's direction and length and the result's mask play no part in the answer: the hit
    // lies straight above or below the origin. With height 1.5, a ray from (3, 10, -2) hits at (3,
    // 1.5, -2). The ray, mask and count are recorded before the height is looked at, so a miss is
    // counted too, and a miss leaves the result as the caller passed it.
    int RaycastClosest(const TCollisionRay* ray, TCollisionResult* result) override
    {
        lastRay = *ray;
        lastMask = result->mask;
        ++rays;
        if (!height)
            return 0;
        result->hit = 1;
        result->point = TVector(ray->origin[0], *height, ray->origin[2]);
        result->normal = TVector(0, 1, 0, 0);
        return 1;
    }

    // The rest of the interface finds nothing and creates nothing; code that comes to depend on
    // another query needs a real answer here.
    int GetCollisionMeshDataCount() override { return 0; }
    TCollisionMeshData* GetCollisionMeshData(int) override { return nullptr; }
    TCollisionMeshData* CreateCollisionMeshData() override { return nullptr; }
    int GetCollisionMeshCount() override { return 0; }
    TCollisionMesh* GetCollisionMesh(int) override { return nullptr; }
    TCollisionMesh* CreateCollisionMesh(TNode*, TCollisionMeshData*, int) override { return nullptr; }
    void EnableMeshPairCollision(TCollisionMesh*, TCollisionMesh*, int) override {}
    void SetGroupCollision(uint16_t, uint16_t, int) override {}
    int RaycastExcludingNodes(const TCollisionRay*, TCollisionResult*, TNode**) override { return 0; }
    int RaycastExcludingNode(const TCollisionRay*, TCollisionResult*, TNode*) override { return 0; }
    int Raycast(const TCollisionRay*, TCollisionResult*, TCollisionFilter*) override { return 0; }
    int Sphere() override { return 0; }
    int FindSphereShape(const TVector*, float, TCollisionResult*) override { return 0; }
    int FindBoxShapeExcludingNodes(const TMatrix*, TBox, TCollisionResult*, TNode**) override { return 0; }
    int FindBoxShapeExcludingNode(const TMatrix*, TBox, TCollisionResult*, TNode*) override { return 0; }
    int FindBoxShapeFiltered(const TMatrix*, TBox, TCollisionResult*, TCollisionFilter*) override { return 0; }
    int FindBoxShape(const TMatrix*, TBox, TCollisionResult*) override { return 0; }
    int Capsule() override { return 0; }
    int FindCapsuleShape(const TCollisionCapsule*, TCollisionResult*) override { return 0; }
    int QueueRaycast(const TCollisionRay*, TCollisionResult*) override { return 0; }
    void ExecuteQueries() override {}
    bool FinishQueries(int) override { return true; }
    bool CheckSphere(const TVector*, float, uint32_t) override { return false; }
    bool OverlapBox(const TMatrix*, TBox, uint32_t, TOverlapTriangleCallback, void*) override { return false; }
    bool CheckBox(const TMatrix*, TBox, uint32_t) override { return false; }
    bool CheckCapsule(const TCollisionCapsule*, uint32_t) override { return false; }

    // Empty means no ground at all, which differs from ground at height 0.
    std::optional<float> height;
    TCollisionRay lastRay{};
    uint32_t lastMask = 0;
    int rays = 0;
};

class OrbitCameraTest : public GameLogicManagerTest
{
protected:
    enum TKey
    {
        // The order must match the actions table in SetUp, which is indexed by these values;
        // KeyCount sizes the table and the key arrays.
        KeyLeft,
        KeyRight,
        KeyUp,
        KeyDown,
        KeyMouseRight,
        KeyZoomIn,
        KeyZoomOut,
        KeyCamMode,
        KeyCount
    };

    void SetUp() override
    {
        GameLogicManagerTest::SetUp();
        previousCommands = g_CommandManager;
        commands = TrackedNew<TCommandManager>();
        g_CommandManager = commands;
        previousCollision = g_CollisionManager;
        ground = TrackedNew<TOrbitTestGround>();
        g_CollisionManager = ground;
        // Variable() looks in g_CommandManager, so this must follow the swap above. It answers
        // null for an unknown name and the result is used at once, so all three variables have to
        // be found there.
        savedSensitivity = Variable("device_mouse_sensitivity")->GetValue();
        savedInvert = Variable("device_invert_axis")->GetValue();
        savedLock = Variable("orbitcamera_lock")->GetValue();

        machine = TrackedNew<TNode>();
        pivot = TrackedNew<TNode>();
        arm = TrackedNew<TNode>();
        // Moves reach the nodes at once, not through the program's node
        // manager's queue.
        for (TNode* node : {machine, pivot, arm})
            node->flags &= ~TNode::FlagDeferred;
        pivot->SetParent(machine);
        arm->SetParent(pivot);
        camera.pNode = pivot;
        camera.pNodeX = arm;
        // Holds the addresses of the camera's action pointers in TKey order, so the loop can reset
        // an action, give it its key and hook it to the camera under one index.
        TInputAction** actions[KeyCount] = {&camera.pRotateLeft, &camera.pRotateRight, &camera.pRotateUp,
                                            &camera.pRotateDown, &camera.pMouseRightKey, &camera.pZoomIn,
                                            &camera.pZoomOut,    &camera.pCamMode};
        for (int i = 0; i < KeyCount; ++i)
        {
            action[i] = TInputAction{};
            action[i].pPrimary = &input[i];
            *actions[i] = &action[i];
        }
    }

    void TearDown() override
    {
        // Restored before the command manager is put back, since the lookup goes through the
        // global one.
        Variable("device_mouse_sensitivity")->SetValue(savedSensitivity);
        Variable("device_invert_axis")->SetValue(savedInvert);
        Variable("orbitcamera_lock")->SetValue(savedLock);
        TrackedDelete(arm);
        TrackedDelete(pivot);
        TrackedDelete(machine);
        // The global is switched back before the ground is deleted, so it does not point at freed
        // memory in between.
        g_CollisionManager = previousCollision;
        TrackedDelete(ground);
        g_CommandManager = previousCommands;
        TrackedDelete(commands);
        GameLogicManagerTest::TearDown();
    }

    // Answers null when the index is negative, that is, when no variable has the name.
    static TVariable* Variable(const char* identifier)
    {
        const int index = g_CommandManager->FindVariable(TCommand::DottedName(identifier, 0));
        return index >= 0 ? g_CommandManager->GetVariable(index) : nullptr;
    }

    // Sets the key's value and leaves its flags alone; it stays held over as many frames as the
    // test runs until Release(). A value such as 0.5 stands for a partly pressed control.
    void Hold(TKey key, float value = 1.0f) { input[key].value = value; }
    void Release(TKey key) { input[key].value = 0.0f; }

    // Replaces the earlier list by counting from 0 again; an empty list leaves a count of 0. The
    // presets must fit into aPreset, as the count is not checked here.
    void SetPresets(std::initializer_list<TVector> presets)
    {
        camera.targetcount = 0;
        for (const TVector& preset : presets)
            camera.aPreset[camera.targetcount++] = preset;
    }

    // Elements 12 to 14 hold the world matrix's translation.
    static TVector Position(const TNode* node)
    {
        return TVector(node->worldMatrix.m[12], node->worldMatrix.m[13], node->worldMatrix.m[14]);
    }

    // Takes degrees, so Sine(30) is about 0.5.
    static float Sine(float degrees) { return std::sin(degrees * 3.14159265358979f / 180.0f); }

    TCommandManager* commands = nullptr;
    TCommandManager* previousCommands = nullptr;
    TOrbitTestGround* ground = nullptr;
    TCollisionManager* previousCollision = nullptr;
    TVariableValue savedSensitivity;
    TVariableValue savedInvert;
    TVariableValue savedLock;
    TNode* machine = nullptr;
    TNode* pivot = nullptr;
    TNode* arm = nullptr;
    TOrbitCamera camera;
    TTestKey input[KeyCount];
    TInputAction action[KeyCount];
};
