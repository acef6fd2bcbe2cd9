#pragma once
// The player on foot over the trees' physics scene (TreeFixture.h) with a
// collision manager on it: his capsule body on the ground box (top at
// y = 0.5), his camera at eye height, the chainsaw with its blade's ray
// locator and sawdust, a sawing animation and a skeleton, keys the test
// holds for the game's actions, the view "Player_Orbit_Camera" and a canvas
// that records what reaches it.
#include "GameLogicFixture.h"
#include "TreeFixture.h"

#include "ageia/TNxCollisionManager.h"
#include "TestKey.h"
#include "engine/input/TInput.h"
#include "engine/input/TInputAction.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/scene/TCamera.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/animation/TSkeleton.h"
#include "game/logic/TFPPlayer.h"

#include <memory>
#include <string>
#include <vector>

// A key held down at a value until released.
class TFootKey : public TTestKey
{
public:
    TFootKey() : TTestKey("Key") {}
};

// Records the shader kind asked for and the vertices drawn with it.
class TFootCanvas : public TCanvasManager
{
public:
    TShader* GetTextureShader(TTexture* texture, int kind) override
    {
        kinds.push_back(kind);
        textures.push_back(texture);
        return reinterpret_cast<TShader*>(&shader);
    }
    void DrawTexturedVertices(int count, const TCanvasVertex* vertices, TShader*) override
    {
        drawn.insert(drawn.end(), vertices, vertices + count);
        ++batches;
    }
    void Flush() override { ++flushes; }

    int shader = 0;
    std::vector<int> kinds;
    std::vector<TTexture*> textures;
    std::vector<TCanvasVertex> drawn;
    int batches = 0;
    int flushes = 0;
};

class FootPlayerTest : public TreeTest
{
protected:
    // The capsule's radius and middle, as the level builder makes it.
    static constexpr float Radius = 0.3f;
    static constexpr float Middle = 1.1f;

    void SetUp() override
    {
        TreeTest::SetUp();
        previousCollision = g_CollisionManager;
        collision = TrackedNew<TNxCollisionManager>();
        g_CollisionManager = collision;
        previousCanvas = g_CanvasManager;
        g_CanvasManager = &canvas;
        MakeGround();
        dynamics->SetGravity(TVector(0, -9.8f, 0, 0));

        TNode& bodyNode = MakeNode(0, 0.5f + Radius + 0.5f * Middle, 0);
        body = static_cast<TNxDynamicsBody*>(dynamics->CreateBody(&bodyNode));
        TDynamicsGeometry* capsule = body->__CreateGeometry(&bodyNode, TDynamicsGeometry::KindCapsule);
        capsule->SetSize(TVector(Radius, Middle, 0.0f, 1.0f));
        capsule->SetGroupsMask(1);
        body->SetMass(3.0f);
        // Upright, as the level builder makes it.
        body->bodyDescription.flags |= NX_BF_FROZEN_ROT;
        eye = &Child(bodyNode, 0, 0.75f, 0);
        eye->AddObject(&camera);
        camera.pNode = eye;
        saw = &Child(bodyNode, 0, 0, 0);
        blade = &Child(*saw, 0.3f, 0.35f, 1.25f);
        dust = &Child(*saw, 0.3f, 0.35f, 1.25f);
        dust->Enable(TNode::Off, TNode::Own);

        player.initialized = 1;
        player.pBody = body;
        player.pCamera = &camera;
        player.pMotorkaNode = saw;
        player.pRayLineLocator = blade;
        player.pParticles = dust;
        player.pAniCutting = &animation;
        player.pPlayerSkeleton = &skeleton;
        player.active = 1;
        logic->SetArray(TFPPlayer::TypeId, &player, 1);

        orbit.name = TName(TFPPlayer::OrbitCameraName);
        orbit.pNode = &MakeNode(0, 0, 0);
        orbitCameras[0].name = TName("Cutter_Orbit_Camera");
        orbitCameras[0].pNode = &MakeNode(0, 0, 0);
        orbitCameras[1] = orbit;
        logic->SetArray(TOrbitCamera::TypeId, orbitCameras, 2);
        logic->parameters.machine = TGameLogicManager::MachinePlayer;
        logic->parameters.state = TLevelState::Running;

        const int actions[] = {TGameLogicManager::ActionMoveUp,      TGameLogicManager::ActionMoveDown,
                               TGameLogicManager::ActionMoveLeft,    TGameLogicManager::ActionMoveRight,
                               TGameLogicManager::ActionShift,       TGameLogicManager::ActionMouseAction2,
                               TGameLogicManager::ActionMouseUp,     TGameLogicManager::ActionMouseDown,
                               TGameLogicManager::ActionMouseLeft,   TGameLogicManager::ActionMouseRight,
                               TGameLogicManager::ActionAction};
        for (int action : actions)
        {
            inputs[action].name = TName(TGameLogicManager::ActionNames[action]);
            inputs[action].pPrimary = &keys[action];
            logic->aAction[action] = &inputs[action];
        }
        RunFrames(30);
    }
    void TearDown() override
    {
        for (TInputAction*& action : logic->aAction)
            action = nullptr;
        for (uint32_t type : {TFPPlayer::TypeId, TOrbitCamera::TypeId, TTree::TypeId})
            logic->SetArray(type, nullptr, 0);
        collision->__ReleaseActors();
        dynamics->_ReleaseObjects();
        g_CanvasManager = previousCanvas;
        g_CollisionManager = previousCollision;
        TrackedDelete(collision);
        TreeTest::TearDown();
    }

    TNode& Child(TNode& parent, float x, float y, float z)
    {
        TNode& node = MakeNode(0, 0, 0);
        node.SetParent(&parent);
        node.SetLocalTransform(Translation(x, y, z), TName());
        return node;
    }
    void Hold(int action, float value = 1.0f) { keys[action].value = value; }
    void Release(int action) { keys[action].value = 0.0f; }
    // Frames of the input step, the player's step and the physics.
    void Walk(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            player.Move(*logic);
            RunFrames(1);
        }
    }
    // The body's way over the ground in 30 frames of walking with the key
    // (and "shift"), the view turned by yaw and looking down a little.
    TVector Way(int key, bool shift, float yaw);
    TVector BodyPosition() const
    {
        const TMatrix& m = body->pNode->worldMatrix;
        return TVector(m.m[12], m.m[13], m.m[14], 1.0f);
    }
    // count cuttable trees at (10 i, 0, 10) whose first props hold
    // instances.
    void Trees(int count)
    {
        StandingInstance();
        LyingInstance(2);
        MakeTrees(count);
        Install();
        for (TTree& tree : trees)
            tree.cuttingenabled = 1;
        logic->SetArray(TTree::TypeId, trees.data(), count);
        trees[0].pProp->Activate(2);
    }
    // The player's body at (x, z) facing the world's +z, his view level.
    void Stand(float x, float z)
    {
        TMatrix m = Translation(x, 0.5f + Radius + 0.5f * Middle, z);
        body->pNode->SetWorldTransform(m, TName());
        player.Rotation[0] = player.Rotation[1] = 0.0f;
    }
    long Warnings(const std::string& text) const
    {
        long count = 0;
        for (const std::string& call : menus.calls)
            count += call == "ShowWarning " + text ? 1 : 0;
        return count;
    }

    TNxCollisionManager* collision = nullptr;
    TFootCanvas canvas;
    TNxDynamicsBody* body = nullptr;
    TNode* eye = nullptr;
    TNode* saw = nullptr;
    TNode* blade = nullptr;
    TNode* dust = nullptr;
    TCamera camera;
    TAnimation animation;
    TSkeleton skeleton;
    TOrbitCamera orbit;
    TOrbitCamera orbitCameras[2];
    TFootKey keys[TGameLogicManager::ActionCount];
    TInputAction inputs[TGameLogicManager::ActionCount] = {};
    TFPPlayer player;

private:
    TCollisionManager* previousCollision = nullptr;
    TCanvasManager* previousCanvas = nullptr;
};
