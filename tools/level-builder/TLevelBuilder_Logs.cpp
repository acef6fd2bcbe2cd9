// The level's logs: a fixed pool of TTrunk records, each with its prop on a
// node of its own at its spawn pose behind the sawmill, hidden until the
// sawmill spawns it. The log prop lends full-detail instances from the pool
// "Log", whose node "Dynamics_Body" carries the log's mesh and body.
#include "tools/level-builder/TLevelBuilder.h"
#include "tools/content/ZeroedRecords.h"

#include "ageia/TNxDynamicsBody.h"
#include "ageia/TNxDynamicsGeometry.h"
#include "core/cluster/TCluster.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TTrunk.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float LogLength = 6.0f;
constexpr float LogRadius = 0.25f;
// The spawn poses: a row across the ground behind the hall (local -z),
// each log lying across the row a metre from the next, a little above the
// ground so that it drops onto it.
constexpr float OutputDistance = 15.0f;
constexpr float LogSpacing = 1.0f;
constexpr float DropHeight = 0.2f;

} // namespace

bool TLevelBuilder::_Logs(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "logs", error))
        return false;
    if (sawmillNode < 0)
        return FailContent(error, statement.file, statement.line, "missing statement 'sawmill'");
    const int64_t count = statement.Integer("count", 0);
    if (count < 1 || count > MaxLogs)
        return FailContent(error, statement.file, statement.line,
                           "bad value '" + statement.Find("count")->text + "' for 'count'");
    for (int64_t i = 0; i < count; ++i)
        if (!_Name(statement, "Log_" + std::to_string(i + 1), error))
            return false;
    logCount = static_cast<int>(count);
    logFile = statement.file;
    logLine = statement.line;
    return true;
}

TDynamicsBody* TLevelBuilder::_AddBody(int node, float halfX, float halfY, float halfZ, bool dynamic, int kind,
                                       uint32_t groupsMask)
{
    TDynamicsBody* body = g_DynamicsManager->CreateBody(&nodes[node]);
    if (!body)
        return nullptr;
    if (TDynamicsGeometry* box = body->__CreateGeometry(&nodes[node], kind))
    {
        box->SetSize(TVector(halfX, halfY, halfZ, 1.0f));
        // The ground's group, as the machines' boxes: a box without it
        // meets nothing and falls through the ground.
        box->SetGroupsMask(groupsMask);
        auto* geometry = static_cast<TNxDynamicsGeometry*>(box);
        std::memset(static_cast<void*>(&geometry->tag), 0, sizeof(geometry->tag));
        // The description's interface word is this process's address; every
        // use sets it again from the kind.
        std::memset(geometry->description, 0, sizeof(void*));
    }
    // The load tags them anew: the image holds no address of this process,
    // not even in the tag's padding.
    TNxUserTag& tag = static_cast<TNxDynamicsBody*>(body)->tag;
    std::memset(static_cast<void*>(&tag), 0, sizeof(tag));
    if (!dynamic)
        body->SetDynamic(0);
    return body;
}

void TLevelBuilder::_AllocateProps()
{
    const int treeCount = static_cast<int>(treePlaces.size());
    const int treeInstances = 2 * std::min(treeCount, TreeInstances);
    const int logInstances = std::min(logCount, LogInstances);
    props = ZeroedArray<TProp>(static_cast<size_t>(2 * treeCount + logCount));
    instances = ZeroedArray<TPropData>(static_cast<size_t>(treeInstances + logInstances));
    pools = ZeroedArray<TPropDataPool>(static_cast<size_t>((treeCount > 0 ? 2 : 0) + (logCount > 0 ? 1 : 0)));
}

void TLevelBuilder::_SetPropArrays()
{
    if (instanceCount == 0)
        return;
    // The instances are reached through their props and pools, never by
    // name: they take none of the registry's 256 user ids.
    g_PropManager->SetArray(TPropData::TypeId, instances.get(), instanceCount);
    g_PropManager->SetArray(TPropDataPool::TypeId, pools.get(), poolCount);
    g_PropManager->SetArray(TProp::TypeId, props.get(), propCount);
}

void TLevelBuilder::_MakeLogInstance(TPropData& instance, int index)
{
    instance.index = index;
    instance.name = TName("Log", 1);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int root = _AddNode("Log", origin, 0.0f, false);
    // Instances wait hidden until a prop holds them.
    nodes[root].Enable(TNode::Off, TNode::Own);
    instance.pNode = &nodes[root];
    const int body = _AddChild("Dynamics_Body", root, TMatrix(1.0f));
    instance.nodeMap.Insert({TName("Dynamics_Body", 1), &nodes[body]});
    _Draw("MeshData_level_log", body);
    _AddBody(body, 0.5f * LogLength, LogRadius, LogRadius, true);
    _ClearNodeMapGaps(instance);
}

bool TLevelBuilder::_MakeLogs(TContentError& error)
{
    if (logCount == 0)
        return true;
    const int perPool = std::min(logCount, LogInstances);
    if (nodeCount + logCount + 2 * perPool > MaxNodes)
        return FailContent(error, logFile, logLine, "more than 4096 nodes");

    TPart wood{{}, "bark"};
    wood.geometry.AddCylinder(LogRadius, LogLength, -0.5f * LogLength, 8);
    meshes.push_back({"MeshData_level_log", {{LaidAlongX(wood.geometry), "bark"}}});

    TPropDataPool& pool = pools[poolCount++];
    pool.name = TName("Log", 1);
    pool.instanceCount = perPool;
    pool.freeCount = perPool;
    pool.bounds.AddPoint(TVector(-0.5f * LogLength, -LogRadius, -LogRadius, 1.0f));
    pool.bounds.AddPoint(TVector(0.5f * LogLength, LogRadius, LogRadius, 1.0f));
    pool.bounds.Update();
    const int first = instanceCount;
    for (int k = 0; k < perPool; ++k)
    {
        _MakeLogInstance(instances[first + k], first + k);
        pool.aFree[k] = first + perPool - 1 - k;
    }
    instanceCount += perPool;

    // Each log on its own node at its spawn pose, the sawmill's frame
    // turned so that the log lies across the row; hidden until spawned.
    const TMatrix& frame = nodes[sawmillNode].worldMatrix;
    const float yaw = std::atan2(frame.m[8], frame.m[0]);
    trunks = ZeroedArray<TTrunk>(static_cast<size_t>(logCount));
    for (int i = 0; i < logCount; ++i)
    {
        const float z = -OutputDistance - LogSpacing * static_cast<float>(i);
        float at[3];
        for (int k = 0; k < 3; ++k)
            at[k] = frame.m[8 + k] * z + frame.m[12 + k];
        at[1] = terrain.HeightAt(at[0], at[2]) + LogRadius + DropHeight;
        // Found through their records, not by name: the cluster's user ids
        // are few.
        const int node = _AddNode("Log_" + std::to_string(i + 1), at, yaw, false);
        nodes[node].Enable(TNode::Off, TNode::Own);
        TProp& prop = props[propCount + i];
        nodes[node].AddObject(&prop);
        prop.pPropDataPool = &pool;
        prop.pMethods = &trunks[i];
        trunks[i].pProp = &prop;
    }
    propCount += logCount;
    g_GameLogicManager->SetArray(TTrunk::TypeId, trunks.get(), logCount);
    return true;
}
