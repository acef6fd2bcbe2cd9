// First cluster images with elements for the managers that take arrays from
// images: a scene of nodes (with child links) and lights, and automats with
// their states, trigger volumes with their actors, animations, collision
// meshes with their mesh data, and decals. Saved by the cluster registry from the
// program's managers, which let go of the arrays afterwards.
#include "NodeChildLinks.h"
#include "ageia/TNxCollisionMeshData.h"
#include "core/cluster/TCluster.h"
#include "core/stream/TMemoryStream.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/render/animation/TAnimationData.h"
#include "engine/render/animation/TAutomat.h"
#include "engine/render/decals/TDecalManager.h"
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/render/triggers/TTriggerActor.h"
#include "engine/render/triggers/TTriggerGeometry.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TCollisionMesh.h"
#include "engine/system/nodes/TNode.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Builds small arrays of linked scene objects, gives them to their managers, lets the cluster
// registry save those managers into a memory stream and writes the stream as a cluster_image seed.
// The writers share one order: link the objects, set the arrays, save, set the arrays to null,
// write the file. The arrays are local vectors, so the managers must let go of them before the
// function returns. The vectors get their size before addresses of their elements are taken,
// because growing one later could move its elements and break the links.
void Seed(const fs::path& out, const char* what, TMemoryStream& stream)
{
    fs::create_directories(out / "cluster_image");
    std::ofstream(out / "cluster_image" / (std::string("seed-") + what), std::ios::binary)
        .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}

TClusterManager* ManagerOf(uint32_t typeId)
{
    // One manager can serve several types: the one found through TLight also takes the TLightSet
    // array.
    return g_Cluster->GetType(typeId).manager;
}

void WriteScene(const fs::path& out)
{
    std::vector<TNode> nodes(3);
    nodes[0].name = TName("sun");
    nodes[1].name = TName("lamp");
    nodes[2].name = TName("lantern");
    // Both lamps become children of the sun, so the first node has two children and the others
    // none.
    nodes[1].SetParent(&nodes[0]);
    nodes[2].SetParent(&nodes[0]);
    std::vector<TLightSet> sets(2);
    sets[1].flags = TLightSet::FlagActive;
    std::vector<TLight> lights(2);
    lights[0].kind = TLight::KindDirectional;
    lights[1].kind = TLight::KindPoint;
    // Points at the set flagged active; the directional light is given no set, so the image has a
    // light of either sort.
    lights[1].pLightSet = &sets[1];
    TLight::SetColor(TVector(0.25f, 0.5f, 1.0f, 0.0f), &lights[1]);
    nodes[0].AddObject(&lights[0]);
    nodes[1].AddObject(&lights[1]);
    std::vector<TNodeLink> links;
    // Has to follow the last SetParent and come before links.data() is read, since filling the
    // vector can move its storage and sets its count.
    MoveChildrenIntoLinks(nodes, links);
    TClusterManager* nodeManager = ManagerOf(TNode::TypeId);
    TClusterManager* linkArray = ManagerOf(TNodeLink::TypeId);
    TClusterManager* lightManager = ManagerOf(TLight::TypeId);
    linkArray->SetArray(TNodeLink::TypeId, links.data(), static_cast<int32_t>(links.size()));
    nodeManager->SetArray(TNode::TypeId, nodes.data(), static_cast<int32_t>(nodes.size()));
    lightManager->SetArray(TLightSet::TypeId, sets.data(), static_cast<int32_t>(sets.size()));
    lightManager->SetArray(TLight::TypeId, lights.data(), static_cast<int32_t>(lights.size()));
    TMemoryStream stream;
    // Three managers cover four arrays, because lights and light sets share one; each manager is
    // listed once.
    g_Cluster->__SaveManagers(&stream, {nodeManager, linkArray, lightManager});
    // From here on the managers no longer refer to the vectors; the stream already holds the
    // image, so the file can be written afterwards.
    lightManager->SetArray(TLight::TypeId, nullptr, 0);
    lightManager->SetArray(TLightSet::TypeId, nullptr, 0);
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    linkArray->SetArray(TNodeLink::TypeId, nullptr, 0);
    Seed(out, "scene", stream);
}

void WriteAutomats(const fs::path& out)
{
    std::vector<TAutomatState> states(3);
    std::vector<TAutomat> machines(2);
    // i / 2 gives the owner: states 0 and 1 belong to machine 0, state 2 to machine 1. The aState
    // entries below must agree with this.
    for (int i = 0; i < 3; ++i)
        states[i].pAutomat = &machines[i / 2];
    machines[0].stateCount = 2;
    machines[0].aState[0] = &states[0];
    machines[0].aState[1] = &states[1];
    // The first machine is active in its second state; the other one is disabled and gets no
    // active state here.
    machines[0].pActiveState = &states[1];
    machines[1].stateCount = 1;
    machines[1].aState[0] = &states[2];
    machines[1].enabled = 0;
    TClusterManager* automats = ManagerOf(TAutomat::TypeId);
    // The states and the machines point at each other, so both arrays have to be set when the
    // manager is saved.
    automats->SetArray(TAutomatState::TypeId, states.data(), 3);
    automats->SetArray(TAutomat::TypeId, machines.data(), 2);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {automats});
    automats->SetArray(TAutomat::TypeId, nullptr, 0);
    automats->SetArray(TAutomatState::TypeId, nullptr, 0);
    Seed(out, "automats", stream);
}

void WriteTriggers(const fs::path& out)
{
    std::vector<TNode> nodes(2);
    nodes[0].name = TName("volume");
    nodes[1].name = TName("walker");
    std::vector<TTriggerGeometry> volume(1);
    volume[0].shape = TTriggerGeometry::ShapeBox;
    // 0x10 is bit 4, the same number as the index given to the first walker below.
    volume[0].insideMask = 0x10;
    volume[0].bounds.maximum = TVector(1, 2, 3, 1);
    // A separate array whose one entry points at the volume, so volume must not be resized after
    // this.
    std::vector<TTriggerGeometryLink> order{{&volume[0]}};
    std::vector<TTriggerActor> walkers(2);
    walkers[0].index = 4;
    // The same point as the volume's maximum, so the walker stands exactly on the corner of the
    // box. The second walker gets neither a position nor a node.
    walkers[0].position = TVector(1, 2, 3, 1);
    nodes[0].AddObject(&volume[0]);
    nodes[1].AddObject(&walkers[0]);
    TClusterManager* nodeManager = ManagerOf(TNode::TypeId);
    TClusterManager* triggers = ManagerOf(TTriggerGeometry::TypeId);
    nodeManager->SetArray(TNode::TypeId, nodes.data(), 2);
    triggers->SetArray(TTriggerGeometry::TypeId, volume.data(), 1);
    triggers->SetArray(TTriggerGeometryLink::TypeId, order.data(), 1);
    triggers->SetArray(TTriggerActor::TypeId, walkers.data(), 2);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {nodeManager, triggers});
    triggers->SetArray(TTriggerActor::TypeId, nullptr, 0);
    triggers->SetArray(TTriggerGeometryLink::TypeId, nullptr, 0);
    triggers->SetArray(TTriggerGeometry::TypeId, nullptr, 0);
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    Seed(out, "triggers", stream);
}

void WriteAnimations(const fs::path& out)
{
    std::vector<TAnimationData> data(2);
    data[0].name = TName("walk");
    data[0].length = 2;
    data[0].trackCount = 3;
    data[1].name = TName("wave");
    // A length of zero beside the length of 2 above, so the image holds an empty animation as well
    // as an ordinary one.
    data[1].length = 0;
    data[1].trackCount = 1;
    std::vector<TAnimation> animations(2);
    // Each animation has its own data record, and both arrays go to the same manager, so one saved
    // manager holds both ends of the pointer.
    animations[0].pAnimationData = &data[0];
    animations[1].pAnimationData = &data[1];
    TClusterManager* manager = ManagerOf(TAnimation::TypeId);
    manager->SetArray(TAnimationData::TypeId, data.data(), 2);
    manager->SetArray(TAnimation::TypeId, animations.data(), 2);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {manager});
    manager->SetArray(TAnimation::TypeId, nullptr, 0);
    manager->SetArray(TAnimationData::TypeId, nullptr, 0);
    Seed(out, "animations", stream);
}

// Two collision meshes on two nodes, over mesh data of both types whose
// bytes lie in no repository.
void WriteCollisionMeshes(const fs::path& out)
{
    // Without a collision manager this seed is left out and the remaining ones are still written.
    if (!g_CollisionManager)
        return;
    std::vector<TNode> nodes(2);
    // Clears just the enabled bit, so the image has one enabled and one disabled node.
    nodes[1].flags &= ~TNode::FlagEnabled;
    std::vector<TNxCollisionMeshData> data(2);
    for (int i = 0; i < 2; ++i)
    {
        // Gives types 1 and 2, the numbers the collision mesh reader seeds use for convex and
        // triangles.
        data[i].dataType = i + 1;
        data[i].cookedSize = 24;
        // Larger than the cooked size, so 40 of the 64 bytes are left for data beside the cooked
        // mesh.
        data[i].size = 64;
    }
    TClusterManager* nodeManager = ManagerOf(TNode::TypeId);
    TClusterManager* collision = ManagerOf(TCollisionMesh::TypeId);
    // Nodes and data are in place before the meshes are made from them. The meshes come from the
    // collision manager itself, so there is no local vector for them.
    nodeManager->SetArray(TNode::TypeId, nodes.data(), static_cast<int32_t>(nodes.size()));
    collision->SetArray(TCollisionMeshData::TypeId, data.data(), static_cast<int32_t>(data.size()));
    for (int i = 0; i < 2; ++i)
        g_CollisionManager->CreateCollisionMesh(&nodes[i], &data[i], 0)->SetGroupsMask(1);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {nodeManager, collision});
    // Drops the two meshes made above, which point at the local nodes and data.
    collision->SetArray(TCollisionMesh::TypeId, nullptr, 0);
    collision->SetArray(TCollisionMeshData::TypeId, nullptr, 0);
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    Seed(out, "collision", stream);
}

// Decal data with two types, decals of both, a track decal on a node and a
// static pool whose bytes lie in no repository.
void WriteDecals(const fs::path& out)
{
    std::vector<TNode> nodes(2);
    std::vector<TDecalData> data(1);
    // The count must be 2 before types[1] is touched; the second decal selects that entry through
    // typeIndex 1.
    data[0].types.SetCount(2);
    data[0].types[1].aSurface[0] = TName("Mud");
    std::vector<TDecal> decals(2);
    decals[0].pDecalData = &data[0];
    decals[1].pDecalData = &data[0];
    decals[1].typeIndex = 1;
    std::vector<TTrackDecal> tracks(1);
    // Uses the second decal, so the track leads to the Mud type by way of typeIndex.
    tracks[0].pDecal = &decals[1];
    tracks[0].stampBox.size = TVector(0.4f, 1.0f, 0.2f, 0.0f);
    nodes[0].AddObject(&tracks[0]);
    std::vector<TStaticDecalPool> pools(1);
    pools[0].pNode = &nodes[1];
    pools[0].pDecalData = &data[0];
    pools[0].vertexCount = 3;
    // 192 bytes for 3 vertices, which is 64 a vertex.
    pools[0].size = 192;
    TClusterManager* nodeManager = ManagerOf(TNode::TypeId);
    TClusterManager* manager = ManagerOf(TDecalData::TypeId);
    nodeManager->SetArray(TNode::TypeId, nodes.data(), 2);
    manager->SetArray(TDecalData::TypeId, data.data(), 1);
    manager->SetArray(TDecal::TypeId, decals.data(), 2);
    manager->SetArray(TTrackDecal::TypeId, tracks.data(), 1);
    manager->SetArray(TStaticDecalPool::TypeId, pools.data(), 1);
    TMemoryStream stream;
    g_Cluster->__SaveManagers(&stream, {nodeManager, manager});
    // The four types share one manager and are released in the reverse of the order in which they
    // were set.
    for (uint32_t type : {TStaticDecalPool::TypeId, TTrackDecal::TypeId, TDecal::TypeId, TDecalData::TypeId})
        manager->SetArray(type, nullptr, 0);
    nodeManager->SetArray(TNode::TypeId, nullptr, 0);
    Seed(out, "decals", stream);
}

} // namespace

// The writers can follow one another because each leaves the shared managers without arrays; the
// node manager alone is used by four of them.
void WriteSceneSeeds(const fs::path& out)
{
    WriteScene(out);
    WriteAutomats(out);
    WriteTriggers(out);
    WriteAnimations(out);
    WriteCollisionMeshes(out);
    WriteDecals(out);
}
