// What a level's cranes hold right after the level's load.
#include "LevelRun.h"

#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/render/animation/TSkeleton.h"
#include "engine/render/animation/TSkeletonPose.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameVehicle.h"

#include <cmath>
#include <string>

namespace {

// Checks how each crane is put together, then moves the cranes and records where their parts end
// up. The booms of the first two cranes are driven by setting an extension and writing the
// modifiers, after which the arm's world matrix is read. Every such trial puts the old extension
// and base placement back, because the rope measurements at the end read the same live cranes. The
// results go into lists in crane order, with -1 or an empty name where a part is missing.
bool IsComplete(const TCrane& crane)
{
    const TSkeletonPose* pose = crane.pCraneSkeleton ? crane.pCraneSkeleton->pSkeletonPose : nullptr;
    const TNode* arm = crane.pArmBody ? crane.pArmBody->pNode : nullptr;
    const TNode* root = crane.pCraneSkeleton ? crane.pCraneSkeleton->pNode : nullptr;
    // A missing joint yields -1, so the comparisons below need no null test of their own.
    const auto kind = [](TDynamicsJoint* joint) { return joint ? joint->GetKind() : -1; };
    // The crane evaluates its own pose: the skeleton manager leaves it alone.
    const bool manual = crane.pCraneSkeleton && (crane.pCraneSkeleton->flags & TSkeleton::FlagManual);
    // The order of the tests matters: a non-null arm proves that the arm body exists before its
    // dynamic flag is read. The arm must hang directly under the skeleton's node and must not be
    // dynamic, and the player node must be disabled.
    return manual && pose && pose->GetJointCount() == 3 && arm && arm->name == TName("MainArmBody") && root &&
           arm->GetParent() == root && !crane.pArmBody->GetDynamic() && kind(crane.pRopeJoint) == TDynamicsJoint::KindD6 &&
           kind(crane.joint1) == TDynamicsJoint::KindRevolute && kind(crane.joint2) == TDynamicsJoint::KindRevolute &&
           crane.pLeftFork && crane.pRightFork && crane.pPlayer && !crane.pPlayer->IsEnabled();
}

} // namespace

void NoteCranes(TCranesNote& note)
{
    TGameLogicManager& logic = *g_GameLogicManager;
    // The manager is tested in the loop condition, so without one the lists stay empty.
    for (int i = 0; g_CraneManager && i < g_CraneManager->GetCraneCount(); ++i)
    {
        const TCrane& crane = *g_CraneManager->GetCrane(i);
        note.names.push_back(crane.Name.asChar());
        note.complete.push_back(IsComplete(crane));
        const TNode* root = crane.pCraneSkeleton ? crane.pCraneSkeleton->pNode : nullptr;
        const TNode* parent = root ? root->GetParent() : nullptr;
        note.rootParents.push_back(parent ? parent->name.asChar() : "");
    }
    const TGameVehicle* sawmill = logic.GetMachineRecord(TGameLogicManager::MachineSawmillCrane);
    const TGameVehicle* truck = logic.GetMachineRecord(TGameLogicManager::MachineTruckCrane);
    // The records are tied to fixed positions: crane 0 is the sawmill's and crane 1 the truck's,
    // with exactly two cranes present.
    note.recordsHoldTheirCranes = g_CraneManager && g_CraneManager->GetCraneCount() == 2 && sawmill && truck &&
                                  sawmill->pCrane == g_CraneManager->GetCrane(0) &&
                                  truck->pCrane == g_CraneManager->GetCrane(1);
    const TNode* light1 = g_NodeManager->FindNode(TName("TruckCraneLights1"));
    const TNode* light2 = g_NodeManager->FindNode(TName("TruckCraneLights2"));
    note.lightsFoundAndOff = light1 && light2 && !light1->IsEnabled() && !light2->IsEnabled();
    // The sawmill crane's boom moved through its range and back.
    if (TCrane* sawmillCrane = g_CraneManager && g_CraneManager->GetCraneCount() > 0 ? g_CraneManager->GetCrane(0) : nullptr;
        sawmillCrane && sawmillCrane->pArmBody && sawmillCrane->pArmBody->pNode)
    {
        const float boom = sawmillCrane->Controls.extension;
        // This leaves three matrices in the order low end, middle, high end.
        for (float extension : {TCrane::ExtensionLow, 0.0f, TCrane::ExtensionHigh})
        {
            sawmillCrane->Controls.extension = extension;
            sawmillCrane->WriteModifiers();
            note.armAtBoom.push_back(sawmillCrane->pArmBody->pNode->worldMatrix);
        }
        // Putting the value back is not enough; the modifiers are written again so that the arm
        // follows it.
        sawmillCrane->Controls.extension = boom;
        sawmillCrane->WriteModifiers();
    }
    // The truck crane's base stood level and leaning, the boom at both ends
    // of its range.
    if (TCrane* truckCrane = g_CraneManager && g_CraneManager->GetCraneCount() > 1 ? g_CraneManager->GetCrane(1) : nullptr;
        truckCrane && truckCrane->pArmBody && truckCrane->pArmBody->pNode && truckCrane->pCraneSkeleton &&
        truckCrane->pCraneSkeleton->pNode)
    {
        TNode& base = *truckCrane->pCraneSkeleton->pNode;
        // The local transform is kept because it is what the base gets back at the end, relative
        // to its parent.
        const TMatrix kept = base.localMatrix;
        const float boom = truckCrane->Controls.extension;
        const TMatrix world = base.worldMatrix;
        TMatrix level(1.0f);
        // Dropping the height from the third row and setting up to straight up keeps the heading
        // but removes any lean. A row of (0.6, 0.2, 0.77), for example, goes in as (0.6, 0, 0.77).
        // The position is copied over separately.
        level.SetBasis(TVector(world.m[8], 0.0f, world.m[10], 0.0f), TVector(0.0f, 1.0f, 0.0f, 0.0f));
        level.SetRow(3, world.GetRow(3));
        TMatrix cross, along;
        cross.SetRotationX(7.0f);
        along.SetRotationZ(7.0f);
        // Each call appends two matrices, boom low and then boom high. The level list thus gets 2
        // entries and the leaning list 4, the first pair for the lean about X and the second for
        // the one about Z.
        const auto write = [&](const TMatrix& at, std::vector<TMatrix>& into) {
            base.SetWorldTransform(at, TName());
            for (float extension : {TCrane::ExtensionLow, TCrane::ExtensionHigh})
            {
                truckCrane->Controls.extension = extension;
                truckCrane->WriteModifiers();
                into.push_back(truckCrane->pArmBody->pNode->worldMatrix);
            }
        };
        write(level, note.truckArmLevel);
        // Both leans start from the levelled placement, so a tilt the base had after the load does
        // not add to them.
        write(TMatrix::Multiply(cross, level), note.truckArmLeaning);
        write(TMatrix::Multiply(along, level), note.truckArmLeaning);
        // The base goes back before the modifiers are written, so the arm is last written for the
        // restored base and boom.
        base.SetLocalTransform(kept, TName());
        truckCrane->Controls.extension = boom;
        truckCrane->WriteModifiers();
    }
    // The ropes as the crane manager's update stretches them.
    if (g_CraneManager)
        g_CraneManager->UpdateManager(0.0f);
    for (int i = 0; g_CraneManager && i < g_CraneManager->GetCraneCount(); ++i)
    {
        const TCrane& crane = *g_CraneManager->GetCrane(i);
        const TNode* rope = g_CraneManager->GetRope(i);
        TDynamicsBody* grapple = crane.pRopeJoint ? crane.pRopeJoint->GetBodyB() : nullptr;
        if (!rope || !crane.pArmBody || !crane.pArmBody->pNode || !grapple || !grapple->pNode)
        {
            // Both lists get an entry even for an incomplete crane, which keeps their indices
            // equal to the crane's.
            note.ropeTopMiss.push_back(-1.0f);
            note.ropeBottomMiss.push_back(-1.0f);
            continue;
        }
        const TVector top = rope->worldMatrix.TransformPoint(TVector(0.0f, 0.0f, 0.0f, 1.0f));
        // The rope runs from its local origin down to -1 in y, so its world matrix carries the
        // length: with a y scale of 5, the bottom lies 5 from the top.
        const TVector bottom = rope->worldMatrix.TransformPoint(TVector(0.0f, -1.0f, 0.0f, 1.0f));
        const auto miss = [](const TVector& a, const TVector& b) {
            return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
        };
        note.ropeTopMiss.push_back(miss(top, crane.pArmBody->pNode->worldMatrix.GetRow(3)));
        note.ropeBottomMiss.push_back(miss(bottom, grapple->pNode->worldMatrix.GetRow(3)));
        // The results are keyed by node name, so parts sharing a name would share one entry, and
        // the last one written would stay.
        for (TDynamicsBody* part : {grapple, crane.pLeftFork, crane.pRightFork})
            if (part && part->pNode)
                note.partDrawnMiss[part->pNode->name.asChar()] = DrawnBoxMiss(*part);
    }
    note.sawmillOrbit = logic.FindOrbitCamera(TName("SawmillCrane_Orbit_Camera"));
    note.truckOrbit = logic.FindOrbitCamera(TName("Crane_Orbit_Camera"));
}
