/*
 * Runs the level's cranes as one manager: the cluster hands over the crane array through SetArray,
 * UpdateManager steps each crane and then stretches a cable node between its arm body and its
 * grapple. The cable nodes are looked up by name on first use and cached by crane index, so a new
 * array has to drop that cache. One crane index is kept as the active one; it selects the crane of
 * the debug overlay and is saved ahead of the cranes' own chunks. Saving and loading both walk the
 * attached array, so the cranes must be in place before a load.
 */
#include "game/logic/TCraneManager.h"

#include "core/cluster/TClusterArray.h"
#include "core/cluster/TCluster.h"
#include "core/math/TColor.h"
#include "core/system/TSystemLog.h"
#include "engine/render/text/CanvasPrintf.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsJoint.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/variables/TVariable.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameMenuMethods.h"
#include "qgame/debug/DebugVariables.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <cmath>
#include <cstdio>

TCraneManager* g_CraneManager = nullptr;

namespace {

// The program's manager.
struct TCraneManagerInstance
{
    TCraneManager manager;
    // The member is constructed before this body runs, so the manager is complete when its address
    // is registered.
    TCraneManagerInstance() { g_ManagerManager->RegisterManager("Crane", "Crane", &g_CraneManager, &manager); }
    ~TCraneManagerInstance()
    {
        // The global is cleared only while it still points at this manager; a pointer to another
        // one is left alone.
        if (g_CraneManager == &manager)
            g_CraneManager = nullptr;
    }
};

TCraneManagerInstance s_CraneManager;

// Read by the options screen only.
TVariable s_RotateAssist("game_rotate_assist", "Align movement direction with view direction",
                         TVariable::FlagNeverSaved, TVariableValue::Int(1));

constexpr const char* CraneManagerSavePrefix = "TCraneManager::OnSaveGame(): error: ";
constexpr const char* CraneManagerLoadPrefix = "TCraneManager::OnLoadGame(): error: ";

// One crane's payload as a chunk owner.
class TCraneChunk : public TGameSaveOwner
{
public:
    // Holds a reference only, so it must not outlive the crane; the save and load loops make one
    // on the stack per crane.
    explicit TCraneChunk(TCrane& crane) : crane(crane) {}
    int OnSaveGame(TGameSaveContext& context) override { return crane.OnSaveGame(context); }
    int OnLoadGame(TGameSaveContext& context) override { return crane.OnLoadGame(context); }

private:
    TCrane& crane;
};

} // namespace

TCraneManager::TCraneManager()
{
    tier = TierEveryFrame;
    if (g_Cluster)
        g_Cluster->AddManager(this, &TCrane::GetDescription());
}

TCraneManager::~TCraneManager() = default;

int TCraneManager::GetArray(uint32_t typeId, void** base, int32_t* count, TClassDescription** description)
{
    const TClusterArray arrays[] = {
        ClusterArray(TCrane::TypeId, cranes, TCrane::GetDescription()),
    };
    return AnswerClusterArray(arrays, typeId, base, count, description);
}

int TCraneManager::SetArray(uint32_t typeId, void* data, int32_t count)
{
    // Other types are refused with 1. Null data or a count of zero or less leaves the manager with
    // no cranes.
    if (typeId != TCrane::TypeId)
        return 1;
    cranes.Attach(static_cast<TCrane*>(data), data && count > 0 ? count : 0);
    // The cached nodes are matched to cranes by index and belong to the former array; clearing the
    // flag makes the next GetRope search again.
    ropes.Clear();
    ropesFound = false;
    // A client's cranes follow their smoothers from the first frame on.
    for (int i = 0; i < cranes.Count(); ++i)
        cranes[i].HoldRemote();
    // An index that still fits is kept, even though it may now mean a different crane. With index
    // 1 and a new array of one crane, the choice falls back to NoCrane.
    if (activecrane >= cranes.Count())
        activecrane = NoCrane;
    return 0;
}

void TCraneManager::BeginManager()
{
    // The listener lists take no one once the program runs.
    TManagerManager::CheckUnlocked("TCraneManager::BeginManager");
    if (g_ResourceManager)
        g_ResourceManager->AddMethod(this);
    if (g_Cluster)
        g_Cluster->AddMethods(this);
}

void TCraneManager::UpdateManager(float dt)
{
    if (!g_GameLogicManager)
        return;
    const bool reset = currentStep == 1;
    for (int i = 0; i < cranes.Count(); ++i)
        cranes[i].Update(*g_GameLogicManager, dt, reset);
    // A second pass after all cranes have stepped, so the cables are laid between the positions
    // this frame's steps left behind. A crane lacking its cable, arm body node or grapple node is
    // skipped.
    for (int i = 0; i < cranes.Count(); ++i)
    {
        TNode* rope = GetRope(i);
        const TCrane& crane = cranes[i];
        const TNode* tip = crane.pArmBody ? crane.pArmBody->pNode : nullptr;
        TDynamicsBody* grapple = crane.pRopeJoint ? crane.pRopeJoint->GetBodyB() : nullptr;
        if (!rope || !tip || !grapple || !grapple->pNode)
            continue;
        rope->SetWorldTransform(RopeMatrix(tip->worldMatrix.GetRow(3), grapple->pNode->worldMatrix.GetRow(3)),
                                TName());
    }
}

TNode* TCraneManager::GetRope(int index)
{
    _FindRopes();
    return index >= 0 && index < ropes.Count() ? ropes[index] : nullptr;
}

void TCraneManager::_FindRopes()
{
    if (ropesFound || !g_NodeManager)
        return;
    // Set before the search, so a failed lookup is not repeated each frame; a cable node created
    // later is noticed only after another SetArray.
    ropesFound = true;
    ropes.Clear();
    for (int i = 0; i < cranes.Count(); ++i)
    {
        char name[64];
        // A crane named "Crane" looks for "Crane_Cable". The result is added even when null, which
        // keeps cable and crane indices equal.
        snprintf(name, sizeof(name), "%s_Cable", cranes[i].Name.asChar());
        ropes.Add(g_NodeManager->FindNode(TName(name)));
    }
}

TMatrix TCraneManager::RopeMatrix(const TVector& tip, const TVector& grapple)
{
    // y runs from the grapple up to the tip; x and z stay level across it
    // (a rope hanging plumb keeps the level's axes).
    TVector up(tip.x - grapple.x, tip.y - grapple.y, tip.z - grapple.z, 0.0f);
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    TMatrix m(1.0f);
    // Tip and grapple practically coincide: the zero y row flattens the cable to nothing and the
    // divisions by length below are avoided.
    if (length < 1e-4f)
    {
        m.SetRow(1, TVector(0.0f, 0.0f, 0.0f, 0.0f));
        m.SetRow(3, TVector(tip.x, tip.y, tip.z, 1.0f));
        return m;
    }
    const TVector along(up.x / length, up.y / length, up.z / length, 0.0f);
    // Across: the level's x unless the rope runs along it.
    TVector side = std::fabs(along.x) < 0.9f ? TVector(1.0f, 0.0f, 0.0f, 0.0f) : TVector(0.0f, 0.0f, 1.0f, 0.0f);
    // Removes the part of side that runs along the rope, leaving it perpendicular. The 0.9 choice
    // above keeps the remainder at least about 0.43 long, so dividing by s is sound.
    const float d = side.x * along.x + side.y * along.y + side.z * along.z;
    side = TVector(side.x - d * along.x, side.y - d * along.y, side.z - d * along.z, 0.0f);
    const float s = std::sqrt(side.x * side.x + side.y * side.y + side.z * side.z);
    side = TVector(side.x / s, side.y / s, side.z / s, 0.0f);
    const TVector third(side.y * along.z - side.z * along.y, side.z * along.x - side.x * along.z,
                        side.x * along.y - side.y * along.x, 0.0f);
    m.SetRow(0, side);
    // The unnormalized vector goes in, so y carries the rope's length while x and z stay unit
    // length. With the tip at (0, 10, 0) and the grapple at (0, 4, 0) the rows are (1, 0, 0), (0,
    // 6, 0) and (0, 0, 1), and local y = -1 lands on the grapple.
    m.SetRow(1, up);
    m.SetRow(2, third);
    m.SetRow(3, TVector(tip.x, tip.y, tip.z, 1.0f));
    return m;
}

void TCraneManager::RenderManager()
{
    // A debug overlay: asked for with info.crane, and only over the game,
    // never over the menus (the level and its active crane stay loaded
    // behind them).
    const TCrane* crane = GetActiveCrane();
    if (!crane || !g_CanvasManager || !IsDebugSwitchSet(TDebugSwitch::InfoCrane) || !GameMenu()->IsGameUIShowing())
        return;
    const TCraneControls& c = crane->Controls;
    const TColor white(1.0f, 1.0f, 1.0f, 1.0f);
    float y = OverlayY;
    __CanvasPrintf(g_CanvasManager, OverlayX, y, white, "rotation %d %d %.2f: %.2f", c.rotationheld,
                   c.rotationdirection, static_cast<double>(c.rotationspeed), static_cast<double>(c.rotation));
    __CanvasPrintf(g_CanvasManager, OverlayX, y += OverlayLineStep, white, "extension %d %d %.2f: %.2f",
                   c.extensionheld, c.extensiondirection, static_cast<double>(c.extensionspeed),
                   static_cast<double>(c.extension));
    __CanvasPrintf(g_CanvasManager, OverlayX, y += OverlayLineStep, white, "fork %d %d %.2f: %.2f", c.forkheld,
                   c.forkturndirection, static_cast<double>(c.forkspeed), static_cast<double>(c.fork));
    __CanvasPrintf(g_CanvasManager, OverlayX, y += OverlayLineStep, white, "springval %.2f: %d",
                   static_cast<double>(c.springval), c.hoistdirection);
}

int TCraneManager::SetActiveCrane(TName name)
{
    for (int i = 0; i < cranes.Count(); ++i)
    {
        if (cranes[i].Name == name)
        {
            activecrane = i;
            return i;
        }
    }
    // An unknown name leaves the active crane as it was and returns the count, one past the last
    // index: 2 with two cranes. Of equal names the first wins.
    return cranes.Count();
}

TCrane* TCraneManager::GetActiveCrane()
{
    return GetCrane(activecrane);
}

TCrane* TCraneManager::FindCrane(TName name)
{
    // The pointer leads into the attached array, so it should not be kept across a SetArray.
    for (int i = 0; i < cranes.Count(); ++i)
        if (cranes[i].Name == name)
            return &cranes[i];
    return nullptr;
}

int TCraneManager::OnSaveGame(TGameSaveContext& context)
{
    if (context.WriteInt(activecrane))
    {
        LOG_ERROR(CraneManagerSavePrefix, "save context write error (activecrane)");
        return 1;
    }
    // The number of cranes is not written; the chunks simply follow the index in array order.
    for (int i = 0; i < cranes.Count(); ++i)
    {
        TCraneChunk owner(cranes[i]);
        if (context.RecurseSave(TGameChunk::Crane, owner))
        {
            LOG_ERROR(CraneManagerSavePrefix, "recursive save context write error (crane)");
            return 1;
        }
    }
    return 0;
}

int TCraneManager::OnLoadGame(TGameSaveContext& context)
{
    int32_t active = NoCrane;
    if (context.ReadInt(active))
    {
        LOG_ERROR(CraneManagerLoadPrefix, "load context read error (activecrane)");
        return 1;
    }
    // A bad index is logged but does not fail the load: with two cranes, 2 becomes NoCrane and the
    // crane chunks are still read.
    if (active < NoCrane || active >= cranes.Count())
    {
        LOG_ERROR(CraneManagerLoadPrefix, "invalid crane %d (activecrane)", static_cast<int>(active));
        active = NoCrane;
    }
    activecrane = active;
    for (int i = 0; i < cranes.Count(); ++i)
    {
        TCraneChunk owner(cranes[i]);
        // A failure stops here with the active index and the earlier cranes already changed;
        // nothing is rolled back.
        if (context.RecurseLoad(TGameChunk::Crane, owner))
        {
            LOG_ERROR(CraneManagerLoadPrefix, "recursive load context read error (crane)");
            return 1;
        }
    }
    return 0;
}
