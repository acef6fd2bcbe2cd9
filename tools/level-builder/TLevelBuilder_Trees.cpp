// The level's trees: each stands as a prop and lies, once felled, as a
// second prop; both props lend full-detail instances from one pool each,
// whose node trees hold the parts the game looks up by name and the bodies
// the game simulates: the standing trunk's (kinematic until the tree
// falls), the lying trunk's and its loose branches'.
#include "tools/level-builder/TLevelBuilder.h"
#include "tools/content/ZeroedRecords.h"

#include "core/cluster/TCluster.h"
#include "core/math/TRandom.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropManager.h"
#include "engine/system/nodes/TNodeManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TTree.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

constexpr float TreeHeight = 12.0f;
constexpr float TrunkRadius = 0.3f;
constexpr uint32_t StandingTrunkGroup = 8;
// The branches, and the stretch of the lying trunk they share, from 4
// metres above its foot. Each is a stick reaching out from the trunk (its
// x axis), its box the stick's, with a spray of needles along its outer
// part; one after another they turn about the trunk by the golden angle.
constexpr float BranchHalf[3] = {0.8f, 0.05f, 0.05f};
constexpr float NeedlesHalf[3] = {0.55f, 0.04f, 0.3f};
constexpr float NeedlesOut = 0.2f;
constexpr float BranchSpan = 7.5f;
constexpr float BranchTurn = 2.3999632f;

// The tree's frame laid on the ground from its foot (x, z), its top (its y
// axis) towards the heading (degrees; 0 towards -z), tilted with the ground
// between its ends and raised until the whole trunk rests on it.
template <class Ground>
TMatrix LaidDown(float footX, float footZ, float heading, const Ground& ground)
{
    const float h = heading * 3.14159265358979f / 180.0f;
    const float dx = -std::sin(h), dz = -std::cos(h);
    const float rise = ground(footX + TreeHeight * dx, footZ + TreeHeight * dz) - ground(footX, footZ);
    const float run = std::sqrt(TreeHeight * TreeHeight - rise * rise);
    TVector up(dx * run / TreeHeight, rise / TreeHeight, dz * run / TreeHeight, 0.0f);
    const TVector side(std::cos(h), 0.0f, -std::sin(h), 0.0f);
    const TVector normal = TVector::Cross(side, up);
    // The lowest lift that keeps every point of the trunk's underside above
    // the ground.
    float lift = 0.0f;
    for (int k = 0; k <= 24; ++k)
    {
        const float along = TreeHeight * static_cast<float>(k) / 24.0f;
        const float x = footX + along * up.x, z = footZ + along * up.z;
        lift = std::max(lift, ground(x, z) - (ground(footX, footZ) + along * up.y));
    }
    TMatrix m(1.0f);
    m.SetRow(0, side);
    m.SetRow(1, up);
    m.SetRow(2, normal);
    m.SetRow(3, TVector(footX, ground(footX, footZ) + lift + TrunkRadius + 0.05f, footZ, 1.0f));
    return m;
}

TMatrix Translation(float x, float y, float z)
{
    TMatrix m(1.0f);
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

bool FailTreeValue(TContentError& error, const TLevelStatement& statement, const std::string& key)
{
    const TLevelValue* value = statement.Find(key);
    return FailContent(error, statement.file, statement.line,
                       "bad value '" + (value ? value->text : std::string()) + "' for '" + key + "'");
}

} // namespace

bool TLevelBuilder::_Tree(const TLevelStatement& statement, TContentError& error)
{
    const std::string name = statement.Text("name", "");
    if (name.empty())
        return FailTreeValue(error, statement, "name");
    if (!_Name(statement, name, error) || !_Branches(statement, error))
        return false;
    if (treePlaces.size() == MaxTrees)
        return FailContent(error, statement.file, statement.line, "more than 256 trees");
    TTreePlace place{name, {}, statement.Integer("cuttable", 1) != 0};
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    statement.Vector("position", zero, place.position);
    if (statement.Find("lying"))
    {
        place.lying = true;
        place.heading = static_cast<float>(statement.Real("lying", 0.0));
        if (!std::isfinite(place.heading))
            return FailTreeValue(error, statement, "lying");
    }
    treePlaces.push_back(place);
    if (treeFile.empty())
        treeFile = statement.file, treeLine = statement.line;
    return true;
}

bool TLevelBuilder::_Forest(const TLevelStatement& statement, TContentError& error)
{
    const std::string name = statement.Text("name", "");
    const int64_t count = statement.Integer("count", 0);
    const double radius = statement.Real("radius", 0.0);
    if (name.empty())
        return FailTreeValue(error, statement, "name");
    if (count < 1 || count > MaxTrees)
        return FailTreeValue(error, statement, "count");
    if (!(radius > 0.0 && radius < 10000.0))
        return FailTreeValue(error, statement, "radius");
    if (!_Branches(statement, error))
        return false;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float centre[3];
    statement.Vector("center", zero, centre);
    // Seeded: the same source places the same trees.
    TRandom random(static_cast<uint32_t>(statement.Integer("seed", 1)));
    for (int64_t i = 0; i < count; ++i)
    {
        const std::string treeName = name + "_" + std::to_string(i + 1);
        if (!_Name(statement, treeName, error))
            return false;
        if (treePlaces.size() == MaxTrees)
            return FailContent(error, statement.file, statement.line, "more than 256 trees");
        // Uniform over the disc.
        const float distance = static_cast<float>(radius) * std::sqrt(random.GetFloat());
        const float angle = 6.2831853f * random.GetFloat();
        TTreePlace place{treeName, {centre[0] + distance * std::cos(angle), centre[1], centre[2] + distance * std::sin(angle)},
                         statement.Integer("cuttable", 1) != 0, false};
        treePlaces.push_back(place);
    }
    if (treeFile.empty())
        treeFile = statement.file, treeLine = statement.line;
    return true;
}

bool TLevelBuilder::_Branches(const TLevelStatement& statement, TContentError& error)
{
    if (!statement.Find("branches"))
        return true;
    const int64_t count = statement.Integer("branches", 0);
    if (count > MaxBranches)
        return FailContent(error, statement.file, statement.line, "more than 20 branches");
    if (count < 0)
        return FailTreeValue(error, statement, "branches");
    // The trees share their lying instances: they carry the most any
    // statement asks for.
    if (treePlaces.empty() || count > branchCount)
        branchCount = static_cast<int>(count);
    return true;
}

void TLevelBuilder::_ClearNodeMapGaps(TPropData& instance)
{
    using TPair = TPropData::TNodePair;
    constexpr size_t gap = offsetof(TPair, value) - sizeof(TPair::key);
    for (int i = 0; i < instance.nodeMap.Count(); ++i)
        if constexpr (gap > 0)
            std::memset(reinterpret_cast<char*>(&instance.nodeMap[i]) + sizeof(TPair::key), 0, gap);
}

int TLevelBuilder::_AddChild(const std::string& name, int parent, const TMatrix& local)
{
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int child = _AddNode(name, origin, 0.0f, false);
    if (child < 0)
        return -1;
    TNode& node = nodes[child];
    node.SetParent(&nodes[parent]);
    node.localMatrix = local;
    node.worldMatrix = TMatrix::Multiply(local, nodes[parent].worldMatrix);
    return child;
}

void TLevelBuilder::_MakeTreeInstance(TPropData& instance, int index, bool lying)
{
    const char* name = lying ? "Tree_Lying" : "Tree_Standing";
    instance.index = index;
    instance.name = TName(name, 1);
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int root = _AddNode(name, origin, 0.0f, false);
    // Instances wait hidden until a prop holds them.
    nodes[root].Enable(TNode::Off, TNode::Own);
    instance.pNode = &nodes[root];
    auto map = [&](const char* part, int node) {
        instance.nodeMap.Insert({TName(part, 1), &nodes[node]});
    };
    // A body's box is centred on its node: the trunk's node stands at its
    // middle, and the trunk's meshes are drawn about it. The lying trunk
    // takes the pose the standing one had when it landed, so it keeps the
    // same axis (up the trunk) and its node is the instance's root pose.
    const float half = 0.5f * TreeHeight;
    const int body = _AddChild("Dynamics_Body", root, lying ? TMatrix(1.0f) : Translation(0.0f, half, 0.0f));
    map("Dynamics_Body", body);
    if (!lying)
    {
        _Draw("MeshData_level_tree_standing", body);
        // Kinematic: it simulates once the tree falls. The chainsaw's ray
        // finds standing trunks by their group bit 8.
        _AddBody(body, TrunkRadius, half, TrunkRadius, false, TDynamicsGeometry::KindBox, 1 | StandingTrunkGroup);
        const std::string sign = std::string(name) + "_trunkSign";
        const int mark = _AddChild(sign, body, Translation(0.0f, 1.3f - half, -TrunkRadius));
        _Draw("MeshData_level_tree_sign", mark);
        map(sign.c_str(), mark);
        _ClearNodeMapGaps(instance);
        return;
    }
    _Draw("MeshData_level_tree_lying", body);
    _AddBody(body, TrunkRadius, half, TrunkRadius, true);
    map("EndPointLocator1", _AddChild("EndPointLocator1", body, Translation(0.0f, -half, 0.0f)));
    map("EndPointLocator2", _AddChild("EndPointLocator2", body, Translation(0.0f, half, 0.0f)));
    const int branches = _AddChild("Debranching", body, TMatrix(1.0f));
    map("Debranching", branches);
    // Each branch a loose body of its own along the crown's part of the
    // trunk, beside the trunk's box.
    for (int i = 0; i < branchCount; ++i)
    {
        const float along = -half + 4.0f + BranchSpan * static_cast<float>(i) / static_cast<float>(branchCount);
        const float turn = BranchTurn * static_cast<float>(i);
        const float c = std::cos(turn), s = std::sin(turn), out = TrunkRadius + BranchHalf[0];
        TMatrix place(1.0f);
        place.SetRow(0, TVector(c, 0.0f, -s, 0.0f));
        place.SetRow(2, TVector(s, 0.0f, c, 0.0f));
        place.SetRow(3, TVector(c * out, along, -s * out, 1.0f));
        const int branch = _AddChild("Branch" + std::to_string(i + 1), branches, place);
        _Draw("MeshData_level_tree_branch", branch);
        _AddBody(branch, BranchHalf[0], BranchHalf[1], BranchHalf[2], true);
    }
    _ClearNodeMapGaps(instance);
}

bool TLevelBuilder::_MakeTrees(TContentError& error)
{
    const int count = static_cast<int>(treePlaces.size());
    if (count == 0)
        return true;
    // Each tree needs two prop nodes, a standing instance three nodes and a
    // lying one five and its branches.
    const int perPool = std::min(count, TreeInstances);
    if (nodeCount + 2 * count + perPool * (3 + 5 + branchCount) > MaxNodes)
        return FailContent(error, treeFile, treeLine, "more than 4096 nodes");

    // The parts, drawn on the instances' nodes.
    TPart trunk{{}, "bark"}, crown{{}, "leaves"}, sign{{}, "sign"}, stick{{}, "bark"}, needles{{}, "leaves"};
    trunk.geometry.AddCylinder(TrunkRadius, TreeHeight, -0.5f * TreeHeight, 8);
    crown.geometry.AddCone(2.6f, TreeHeight - 3.0f, 4.0f - 0.5f * TreeHeight, 10);
    const float signSize[3] = {0.5f, 0.5f, 0.05f}, noOffset[3] = {0.0f, 0.0f, 0.0f};
    sign.geometry.AddBox(signSize, noOffset);
    const float twig[3] = {2.0f * BranchHalf[0], 2.0f * BranchHalf[1], 2.0f * BranchHalf[2]};
    stick.geometry.AddBox(twig, noOffset);
    const float spray[3] = {2.0f * NeedlesHalf[0], 2.0f * NeedlesHalf[1], 2.0f * NeedlesHalf[2]};
    const float sprayAt[3] = {NeedlesOut, 0.0f, 0.0f};
    needles.geometry.AddBox(spray, sprayAt);
    meshes.push_back({"MeshData_level_tree_standing", {trunk, crown}});
    meshes.push_back({"MeshData_level_tree_lying", {{trunk.geometry, "bark"}}});
    meshes.push_back({"MeshData_level_tree_sign", {sign}});
    meshes.push_back({"MeshData_level_tree_branch", {stick, needles}});

    // Both pools' instances, standing ones first; each pool's free stack
    // holds its instances' indices.
    for (int p = 0; p < 2; ++p)
    {
        TPropDataPool& pool = pools[p];
        pool.name = TName(p == 0 ? "Tree_Standing" : "Tree_Lying", 1);
        pool.instanceCount = perPool;
        pool.freeCount = perPool;
        // A lying tree turns about its middle, whichever way it fell.
        const float reach = p == 0 ? 3.0f : TreeHeight;
        pool.bounds.AddPoint(TVector(-reach, p == 0 ? -1.0f : -reach, -reach, 1.0f));
        pool.bounds.AddPoint(TVector(reach, TreeHeight, reach, 1.0f));
        ++poolCount;
        pool.bounds.Update();
        for (int k = 0; k < perPool; ++k)
        {
            const int index = p * perPool + k;
            _MakeTreeInstance(instances[index], index, p == 1);
            pool.aFree[k] = p * perPool + perPool - 1 - k;
        }
    }
    instanceCount = 2 * perPool;

    // Each tree: its standing prop on the ground, its lying prop beside it,
    // hidden until the tree lands.
    trees = ZeroedArray<TTree>(static_cast<size_t>(count));
    propCount = 2 * count;
    for (int i = 0; i < count; ++i)
    {
        const TTreePlace& place = treePlaces[i];
        float at[3] = {place.position[0], place.position[1], place.position[2]};
        at[1] += terrain.HeightAt(at[0], at[2]);
        const int standing = _AddNode(place.name, at, 0.0f, place.named);
        const int lying = _AddNode(place.name + "_lying", at, 0.0f, place.named);
        if (place.lying && standing >= 0 && lying >= 0)
            nodes[standing].localMatrix = nodes[standing].worldMatrix = nodes[lying].localMatrix =
                nodes[lying].worldMatrix = LaidDown(at[0], at[2], place.heading, [&](float x, float z) {
                    return place.position[1] + terrain.HeightAt(x, z);
                });
        nodes[lying].Enable(TNode::Off, TNode::Own);
        TTree& tree = trees[i];
        for (int p = 0; p < 2; ++p)
        {
            TProp& prop = props[2 * i + p];
            nodes[p == 0 ? standing : lying].AddObject(&prop);
            prop.pPropDataPool = &pools[p];
            prop.pMethods = &tree;
        }
        tree.pProp = &props[2 * i];
        tree.pImposterProp = &props[2 * i + 1];
        tree.cuttingenabled = place.cuttable ? 1 : 0;
        tree.showsign = tree.cuttingenabled;
    }
    g_GameLogicManager->SetArray(TTree::TypeId, trees.get(), count);
    return true;
}

void TLevelBuilder::_GatherNodeLinks()
{
    nodeLinks.clear();
    for (int i = 0; i < nodeCount; ++i)
        for (int k = 0; k < nodes[i].children.Count(); ++k)
            nodeLinks.push_back(nodes[i].children[k]);
    size_t next = 0;
    for (int i = 0; i < nodeCount; ++i)
    {
        const int count = nodes[i].children.Count();
        if (count == 0)
            continue;
        nodes[i].children.Attach(&nodeLinks[next], count);
        next += static_cast<size_t>(count);
    }
    if (TClusterManager* links = g_Cluster->GetType(TNodeLink::TypeId).manager)
        links->SetArray(TNodeLink::TypeId, nodeLinks.empty() ? nullptr : nodeLinks.data(),
                        static_cast<int32_t>(nodeLinks.size()));
}
