/*
 * Plays level 6 once and reads the sawmill crane's view twice from a resting camera, first with
 * the crane and then with its root node switched off, so that the differing pixels show what the
 * crane covers. Play steps from taking the crane to the second read, and NoteOnScreen projects
 * three of the crane's parts with the camera of the first read. RunCraneView makes the run on its
 * first call and returns the stored result from then on.
 */
#include "CraneViewRun.h"

#include "ProgramRunScript.h"
#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "directx/render/device/DxState.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/scene/TCamera.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TOrbitCamera.h"
#include "platform/d3d9/D3D9Control.h"

#include <cmath>

namespace {

// Frames a step may wait before the script gives up and closes the window.
constexpr int CraneViewStepFrames = 1200;
constexpr int CraneViewLevel = 6;
// The orbit camera rests once its arm moves less than this in a frame (m).
constexpr float CraneViewRest = 0.001f;
// Frames drawn with the crane hidden before the frame is read.
constexpr int CraneViewHiddenFrames = 3;
// The shipped window's shape, smaller.
constexpr int CraneViewWindow[2] = {320, 200};

// The node that hides the whole crane view's subject when switched off: the root of crane 0's
// skeleton. Null while the manager, the crane or its skeleton is not there, which keeps
// StepCameraRests waiting.
TNode* CraneViewRoot()
{
    TCrane* crane = g_CraneManager ? g_CraneManager->GetCrane(0) : nullptr;
    return crane && crane->pCraneSkeleton ? crane->pCraneSkeleton->pNode : nullptr;
}

class TCraneViewScript : public TProgramRunScript
{
public:
    enum TStep
    {
        StepMenu,
        StepNewGame,
        StepLevel,
        StepRunning,
        StepTakeCrane,
        StepCameraRests,
        StepCraneHidden,
    };

    TCraneViewScript() : TProgramRunScript("CraneView: ", CraneViewStepFrames)
    {
        UseWindowSize(CraneViewWindow[0], CraneViewWindow[1]);
    }

    // Set by RunCraneView for the length of the run and null otherwise; the script does not own
    // it.
    TCraneViewRun* run = nullptr;

private:
    void Play(TGameMenuManager* menu, TGameLogicManager* logic) override
    {
        const TLevelEntry entry{"Level6Title", 0, CraneViewLevel, [](TGameLogicManager&) {
                                    return g_CraneManager && g_CraneManager->GetCraneCount() == 2;
                                }};
        if (StartLevel(menu, logic, entry))
            return;
        switch (step)
        {
        case StepRunning:
            if (LevelRunning(menu, logic))
            {
                run->levelRunning = true;
                Press(SDL_SCANCODE_4);
            }
            break;
        case StepTakeCrane:
            if (KeyUp())
                break;
            if (logic->GetActiveMachine() == TGameLogicManager::MachineSawmillCrane)
            {
                run->activeMachine = logic->GetActiveMachine();
                // Without a current orbit camera the name stays empty and the step still goes on;
                // StepCameraRests then waits for the camera.
                if (const TOrbitCamera* camera = logic->GetCurrentOrbitCamera())
                    run->cameraName = camera->name.asChar();
                Next();
            }
            break;
        case StepCameraRests:
        {
            const TOrbitCamera* camera = logic->GetCurrentOrbitCamera();
            TNode* root = CraneViewRoot();
            if (!camera || !camera->pNodeX || !root)
                break;
            const float* at = &camera->pNodeX->worldMatrix.m[12];
            float moved = 0.0f;
            for (int i = 0; i < 3; ++i)
            {
                // Takes the largest move along one axis since the last pass, and the loop notes
                // the new place for the next one.
                moved = std::max(moved, std::fabs(at[i] - armWas[i]));
                armWas[i] = at[i];
            }
            // The first pass compares with a place not yet noted in this step, so at least one
            // more is needed before the arm can count as resting.
            if (frame > stepFrame + 1 && moved < CraneViewRest)
            {
                D3D9Control::ReadWindow(g_Dx.device, run->frame, run->width, run->height);
                // The frame is read and the parts are projected in the same pass, before the crane
                // is hidden, so the noted points belong to that picture.
                NoteOnScreen(*camera);
                root->Enable(TNode::Off, TNode::Own);
                Next();
            }
            break;
        }
        case StepCraneHidden:
            if (frame >= stepFrame + CraneViewHiddenFrames)
            {
                // The second read's size goes into locals, so the result keeps the first frame's
                // size and a change between the reads shows as frames of unequal length.
                int width = 0, height = 0;
                D3D9Control::ReadWindow(g_Dx.device, run->frameWithoutCrane, width, height);
                // The crane is switched on again before the window closes, undoing what
                // StepCameraRests did.
                CraneViewRoot()->Enable(TNode::On, TNode::Own);
                Close();
            }
            break;
        default:
            break;
        }
    }

    // Writes window positions for the jib's root, the tip and the grapple. If the camera, the tip
    // or the grapple is missing it returns before writing, and the result keeps its -1 values,
    // which lie outside the picture.
    void NoteOnScreen(const TOrbitCamera& camera)
    {
        TCrane* crane = g_CraneManager ? g_CraneManager->GetCrane(0) : nullptr;
        TDynamicsBody* grapple = crane && crane->pRopeJoint ? crane->pRopeJoint->GetBodyB() : nullptr;
        if (!camera.pCamera || !crane || !crane->pArmBody || !crane->pArmBody->pNode || !grapple || !grapple->pNode)
            return;
        // Brings the camera's matrices up to date first, as the projections below rely on them.
        camera.pCamera->UpdateMatrices();
        const auto note = [&](const TNode& node, float (&into)[3]) {
            const TVector at = camera.pCamera->WorldToScreen(node.worldMatrix.GetRow(3));
            into[0] = at.x;
            into[1] = at.y;
            into[2] = at.z;
        };
        // Looked up by name, apart from the crane's record: if no such node is found, just the
        // boom's top stays at -1.
        if (const TNode* jib = g_NodeManager->FindNode(TName("SawmillCrane1_Jib")))
            note(*jib, run->boomTopOnScreen);
        note(*crane->pArmBody->pNode, run->tipOnScreen);
        note(*grapple->pNode, run->grappleOnScreen);
    }

    float armWas[3] = {};
};

TCraneViewScript s_CraneViewScript;

} // namespace

const TCraneViewRun& RunCraneView()
{
    static TCraneViewRun run;
    static const bool ran = [] {
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path(), {"data/level6.data"});
        // The level's data and the start-up lines must be in the folder before Run starts the
        // program from it.
        InsertStartUpLines(folder.Path(), OpenAllLevelsLines);
        s_CraneViewScript.run = &run;
        const ShippedStartUp::TResult result = s_CraneViewScript.Run(folder.Path(), &run.lastStep);
        run.result = result.result;
        run.log = result.log;
        s_CraneViewScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
