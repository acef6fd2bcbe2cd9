// The feller's saved payload: the markers' and modifiers' matrices, the
// search and grab state, the held tree (its handle and the head's tree
// locator), the controls' angles and the state machine.
#include "game/logic/TFeller.h"

#include "core/cluster/TClusterHandle.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/BodyDynamics.h"
#include "game/logic/SaveFields.h"
#include "game/logic/TGameLogicManager.h"

namespace {

constexpr const char* FellerSavePrefix = "TFeller::OnSaveGame(): error: ";
constexpr const char* FellerLoadPrefix = "TFeller::OnLoadGame(): error: ";

// A missing node yields the identity matrix, so the save keeps the same number of matrices
// whichever nodes exist.
TMatrix WorldOf(const TNode* node)
{
    return node ? node->worldMatrix : TMatrix(1.0f);
}

void PlaceAt(TNode* node, const TMatrix& world)
{
    if (node)
        node->SetWorldTransform(world, TName());
}

// Enable is called only on a node whose own state differs from the wanted one, and null nodes are
// skipped.
void ShowBoth(TNode* a, TNode* b, bool shown)
{
    for (TNode* node : {a, b})
        if (node && node->IsEnabled() != shown)
            node->Enable(shown, TNode::Own);
}

} // namespace

// OnLoadGame must read the same fields in the same order. The labels differ between the two sides
// (rotx here, m there), so order is what pairs them; a field added here needs its read at the same
// place there.
int TFeller::OnSaveGame(TGameSaveContext& context)
{
    SaveFields::TWriter out(context, FellerSavePrefix);
    out.Matrix(initTreeNodeMatrix, "initTreeNodeMatrix");
    out.Matrix(initTreeNodeExtendedMatrix, "initTreeNodeExtendedMatrix");
    out.Matrix(rotx, "rotx");
    out.Matrix(rotx2, "rotx2");
    out.Matrix(rotx3, "rotx3");
    out.Matrix(roty, "roty");
    out.Matrix(rotz, "rotz");
    out.Matrix(WorldOf(pTreeNode), "pTreeNode->GetWorld()");
    out.Matrix(WorldOf(pTreeNodeExtended), "pTreeNodeExtended->GetWorld()");
    out.Int(initialized, "initialized");
    closest.Save(out);
    out.Int(fallingtree, "fallingtree");
    out.Int(fallingtreesounded, "fallingtreesounded");
    out.Int(treeInHand, "treeInHand");
    // The handle and the locator matrix are present only for a held tree. The loader decides
    // whether to read them from the treeInHand value just before, so that value has to be written
    // first.
    if (treeInHand != -1)
    {
        const uint32_t handle = TClusterHandle::Make(TTree::TypeId, static_cast<uint32_t>(treeInHand)).Value();
        out.Int(static_cast<int32_t>(handle), "obj");
        out.Matrix(WorldOf(pFellerTreeLocator), "pFellerTreeLocator->GetWorld()");
    }
    // One flag stands for both markers and is taken from pTreeNode alone; loading applies it to
    // the pair through ShowBoth.
    out.Flag(pTreeNode && pTreeNode->IsEnabled(), "pTreeNode->isShown()");
    out.Float(turretrotationbuff, "turretrotationbuff");
    out.Float(extendbuff, "extendbuff");
    out.Float(extendbuff2, "extendbuff2");
    out.Float(forkrotationbuff, "forkrotationbuff");
    out.Int(forkmoving, "forkmoving");
    out.Float(forkmove, "forkmove");
    out.Int(treeTarget, "treeTarget");
    out.Int(canplaysound, "canplaysound");
    out.Int(fellerState, "fellerState");
    out.Int(forkIsOpened, "forkIsOpened");
    return out.Failed();
}

// Reads everything first and touches nodes, skeleton and trees only once the reader reports no
// failure. Members read directly have already been overwritten by the time a failure returns 1.
int TFeller::OnLoadGame(TGameLogicManager& logic, TGameSaveContext& context)
{
    SaveFields::TReader in(context, FellerLoadPrefix);
    in.Matrix(initTreeNodeMatrix, "m");
    in.Matrix(initTreeNodeExtendedMatrix, "m");
    in.Matrix(rotx, "m");
    in.Matrix(rotx2, "m");
    in.Matrix(rotx3, "m");
    in.Matrix(roty, "m");
    in.Matrix(rotz, "m");
    TMatrix markerWorld(1.0f), extendedWorld(1.0f);
    in.Matrix(markerWorld, "m");
    in.Matrix(extendedWorld, "m");
    in.Int(initialized, "initialized");
    closest.Load(in);
    in.Int(fallingtree, "fallingtree");
    in.Int(fallingtreesounded, "fallingtreesounded");
    // Kept local, since treeInHand may name a tree only once its body is bound. _HoldLoaded sets
    // the member after its own checks.
    int32_t heldIndex = -1;
    in.Int(heldIndex, "treeInHand");
    int32_t obj = 0;
    TMatrix locator(1.0f);
    if (heldIndex != -1)
    {
        in.Int(obj, "obj");
        in.Matrix(locator, "m");
    }
    const int32_t shown = in.Flag("isshown");
    in.Float(turretrotationbuff, "turretrotationbuff");
    in.Float(extendbuff, "extendbuff");
    in.Float(extendbuff2, "extendbuff2");
    in.Float(forkrotationbuff, "forkrotationbuff");
    in.Int(forkmoving, "forkmoving");
    in.Float(forkmove, "forkmove");
    in.Int(treeTarget, "treeTarget");
    in.Int(canplaysound, "canplaysound");
    in.Int(fellerState, "fellerState");
    in.Int(forkIsOpened, "forkIsOpened");
    if (in.Failed())
        return 1;

    PlaceAt(pTreeNode, markerWorld);
    PlaceAt(pTreeNodeExtended, extendedWorld);
    // Puts the loaded rotation matrices on the skeleton at once; the next Control call rebuilds
    // them from the loaded angles.
    WriteModifiers();
    const int treeCount = logic.GetTreeCount();
    closest.tree = SaveFields::CheckedTree(closest.tree, treeCount, FellerLoadPrefix, "closestobjectid");
    treeTarget = SaveFields::CheckedTree(treeTarget, treeCount, FellerLoadPrefix, "treeTarget");
    // The range test relies on StateSearching being the lowest state value and StateDropping the
    // highest. A state added outside that span would be rejected on load.
    if (fellerState < StateSearching || fellerState > StateDropping)
    {
        LOG_ERROR(FellerLoadPrefix, "invalid state %d (fellerState)", fellerState);
        fellerState = StateSearching;
    }
    // The cut flag and the body pointer are not part of the save, so both start empty, and only
    // _HoldLoaded binds a body again.
    cutting = 0;
    pImposterBody = nullptr;
    treeInHand = -1;
    TTree* held = nullptr;
    const TClusterHandle handle(static_cast<uint32_t>(obj));
    if (heldIndex != -1 && SaveFields::CheckedTree(heldIndex, treeCount, FellerLoadPrefix, "treeInHand") != -1)
    {
        // The saved index only has to pass its check; the tree itself comes from the handle, whose
        // type must be TTree's. A handle of another type leaves the head empty.
        held = handle.TypeId() == TTree::TypeId ? logic.GetTree(static_cast<int>(handle.Index())) : nullptr;
        if (!held)
            LOG_ERROR(FellerLoadPrefix, "invalid tree handle 0x%08X (obj)", handle.Value());
    }
    if (held)
        _HoldLoaded(*held, static_cast<int>(handle.Index()), locator);
    else
    {
        if (pAniClose)
        {
            // Time 0 of the close animation is the pose before the jaws move in, which suits an
            // empty head.
            pAniClose->Stop();
            pAniClose->SetTime(0.0f);
        }
        // A head that holds nothing searches.
        if (heldIndex != -1 || fellerState == StateHolding)
            fellerState = StateSearching;
    }
    // Runs last because _HoldLoaded shows both markers; the saved flag has the final say.
    ShowBoth(pTreeNode, pTreeNodeExtended, shown != 0);
    return 0;
}

// Binds a felled tree's lying body to the head, ending in the same held state as _Take. On failure
// only the state changes, as the caller has already cleared treeInHand and pImposterBody.
void TFeller::_HoldLoaded(TTree& tree, int index, const TMatrix& locator)
{
    // The lying tree's body exists while its prop holds an instance.
    if (tree.pImposterProp && !tree.pImposterBody)
    {
        tree.pImposterProp->flags |= TProp::FlagKeepWhenDisabled;
        tree.pImposterProp->Activate(2);
    }
    TDynamicsBody* body = tree.pImposterBody;
    // The tree must be dead, with a lying body that has a node to move; a standing tree cannot be
    // held.
    if (!tree.dead || !body || !body->pNode)
    {
        LOG_ERROR(FellerLoadPrefix, "no lying body for tree %d (obj)", index);
        fellerState = StateSearching;
        return;
    }
    // Locator and body get the same matrix. While holding, Update copies the locator onto the
    // body, so a body placed elsewhere would jump on the next frame.
    PlaceAt(pFellerTreeLocator, locator);
    body->pNode->SetWorldTransform(locator, TName());
    // Any motion the body had is dropped, so it starts at rest in the head.
    body->SetLinearVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
    body->SetAngularVelocity(TVector(0.0f, 0.0f, 0.0f, 0.0f));
    SetBodyGroup(*body, HeldGroup, 0);
    pImposterBody = body;
    treeInHand = index;
    fellerState = StateHolding;
    ShowBoth(pTreeNode, pTreeNodeExtended, true);
    if (pAniOpen)
    {
        // The open animation begins with the jaws closed, so its time 0 is the pose for a held
        // tree.
        pAniOpen->Stop();
        pAniOpen->SetTime(0.0f);
    }
}
