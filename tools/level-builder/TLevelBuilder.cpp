/*
 * Turns the parsed statements of a level source into the records the engine's managers hold, ready
 * to be saved as the level's image. Build runs in phases: the statement handlers check values, add
 * nodes and queue meshes; the makers then turn what was gathered into resources; linking and
 * handing the arrays to the managers come last. Nodes and lights live in arrays allocated once by
 * the constructor, so indices and pointers into them stay good while more are added. A handler or
 * maker that fails returns false, which ends the build at once.
 */
#include "tools/level-builder/TLevelBuilder.h"
#include "tools/content/ZeroedRecords.h"
#include "tools/level-builder/LevelCranes.h"
#include "tools/level-builder/LevelCutter.h"
#include "tools/level-builder/LevelLifter.h"
#include "tools/level-builder/LevelPuller.h"
#include "tools/level-builder/LevelTruck.h"
#include "tools/level-builder/LevelChipTruck.h"
#include "tools/level-builder/LevelFeller.h"
#include "tools/level-builder/LevelPlayers.h"
#include "tools/level-builder/LevelRigs.h"

#include "core/cluster/TCluster.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "ageia/TNxCollisionMesh.h"
#include "ageia/TNxCollisionMeshData.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TCollisionMesh.h"
#include "engine/dynamics/TCollisionMeshData.h"
#include "engine/dynamics/TDynamicsManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/particle/TParticleManager.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/scene/TLightManager.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "tools/content/SkyContent.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TMaterialManager.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/meshes/TMeshSurface.h"
#include "engine/render/props/TPropManager.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/sound/TSoundManager.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TGameType.h"
#include "game/logic/TBush.h"
#include "game/logic/TGameVehicle.h"
#include "game/logic/TTree.h"
#include "game/logic/TTrunk.h"
#include "qgame/sound/TGameSoundManager.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/CollisionMeshContent.h"
#include "tools/content/ResourceLinkContent.h"
#include "tools/content/SoundPlayerContent.h"
#include "tools/content/SpectatorContent.h"
#include "tools/content/VegetationContent.h"
#include "tools/content/WeatherContent.h"
#include "qgame/vegetation/TVegetationManager.h"
#include "qgame/weather/TDynamicWeatherManager.h"
#include "xaudio2/TXAudio2SoundObjects.h"
#include "tools/level-builder/LevelNames.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>

namespace {

// A rotation about the vertical by yaw radians, then the place.
TMatrix Placement(const float position[3], float yaw)
{
    // The axes lie in elements 0 to 2, 4 to 6 and 8 to 10, the place in 12 to 14. At a yaw of a
    // quarter turn the third axis becomes (1, 0, 0): what lay along local +z then lies along world
    // +x.
    TMatrix m(1.0f);
    m.m[0] = std::cos(yaw);
    m.m[2] = -std::sin(yaw);
    m.m[8] = std::sin(yaw);
    m.m[10] = std::cos(yaw);
    m.m[12] = position[0];
    m.m[13] = position[1];
    m.m[14] = position[2];
    return m;
}

void Normalize(float v[3])
{
    // A zero vector stays zero instead of being divided by its zero length.
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k)
        v[k] = length > 0 ? v[k] / length : 0.0f;
}

void Cross(const float a[3], const float b[3], float out[3])
{
    // The output must be an array of its own: its components are written while the inputs are
    // still being read.
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// A frame whose third axis (the way a camera looks or a light shines) is
// the direction; its first axis lies level.
TMatrix Facing(const float position[3], const float direction[3])
{
    float z[3] = {direction[0], direction[1], direction[2]};
    Normalize(z);
    const float up[3] = {0.0f, 1.0f, 0.0f};
    float x[3], y[3];
    Cross(up, z, x);
    // The cross product of up and (x, y, z) is (z, 0, -x), which is level but vanishes for a
    // direction straight up or down. The world's x axis then stands in: for (0, -1, 0) the second
    // axis comes out as (0, 0, 1), and the frame keeps three axes at right angles.
    if (x[0] == 0.0f && x[1] == 0.0f && x[2] == 0.0f)
        x[0] = 1.0f;
    Normalize(x);
    Cross(z, x, y);
    TMatrix m(1.0f);
    for (int k = 0; k < 3; ++k)
    {
        m.m[k] = x[k];
        m.m[4 + k] = y[k];
        m.m[8 + k] = z[k];
        m.m[12 + k] = position[k];
    }
    return m;
}

bool FailValue(TContentError& error, const TLevelStatement& statement, const std::string& key)
{
    // A key the statement leaves out has no value to quote, so the message then shows an empty
    // text between the quotes.
    const TLevelValue* value = statement.Find(key);
    return FailContent(error, statement.file, statement.line,
                       "bad value '" + (value ? value->text : std::string()) + "' for '" + key + "'");
}

} // namespace

// The nodes and lights are allocated at their full capacity and zeroed. Lights, meshes and cameras
// are given the addresses of nodes while later steps still add more, which an array that moved as
// it grew would break.
TLevelBuilder::TLevelBuilder(const TVertexFormats& formats, RepositoryBuilder& repository,
                             std::vector<TResource*> linked)
    : formats(formats), repository(repository), linked(std::move(linked)), nodes(ZeroedArray<TNode>(MaxNodes)),
      lights(ZeroedArray<TLight>(MaxLights)), orbits(std::make_unique<TLevelOrbits>()),
      rigs(std::make_unique<TLevelRigs>())
{
}

TLevelBuilder::~TLevelBuilder() = default;

std::vector<TClusterManager*> TLevelBuilder::Managers()
{
    // A null manager is skipped, so a program that runs without one of these can still ask for the
    // list. The crane and atmosphere counts are read at the time of the call: ask after Build,
    // when the level's records are in place.
    std::vector<TClusterManager*> managers;
    for (TClusterManager* manager :
         {static_cast<TClusterManager*>(g_NodeManager), static_cast<TClusterManager*>(g_MaterialManager),
          static_cast<TClusterManager*>(g_LightManager), static_cast<TClusterManager*>(g_GameLogicManager),
          static_cast<TClusterManager*>(g_CollisionManager), static_cast<TClusterManager*>(g_DynamicsManager),
          static_cast<TClusterManager*>(g_PropManager), static_cast<TClusterManager*>(g_VegetationManager),
          static_cast<TClusterManager*>(g_VehicleManager), static_cast<TClusterManager*>(g_SkeletonManager),
          static_cast<TClusterManager*>(g_AnimationManager), static_cast<TClusterManager*>(g_ParticleManager),
          static_cast<TClusterManager*>(g_GameSoundManager)})
        if (manager)
            managers.push_back(manager);
    // A level without cranes leaves the crane manager out of its image.
    if (g_CraneManager && g_CraneManager->GetCraneCount() > 0)
        managers.push_back(g_CraneManager);
    // Every level carries the dynamic weather's block, so that a clear one
    // replaces the drops and roofed areas of a rainy one loaded before it.
    if (g_DynamicWeatherManager)
        managers.push_back(g_DynamicWeatherManager);
    // A level without a sky leaves the atmosphere manager out of its image.
    if (g_AtmosphereManager && g_AtmosphereManager->atmospheres.Count() > 0)
        managers.push_back(g_AtmosphereManager);
    // The nodes' child links and user data travel in the registry's own
    // arrays.
    if (TClusterManager* links = g_Cluster->GetType(TNodeLink::TypeId).manager)
        managers.push_back(links);
    if (TClusterManager* data = g_Cluster->GetType(TUserData::TypeId).manager)
        managers.push_back(data);
    return managers;
}

bool TLevelBuilder::Build(const std::vector<TLevelStatement>& statements, TContentError& error)
{
    // Tested once here, so that the handlers and makers can use these managers directly. An empty
    // list of statements has no file to name, so the message then carries an empty one.
    if (!g_NodeManager || !g_MeshManager || !g_MaterialManager || !g_LightManager || !g_GameLogicManager ||
        !g_CollisionManager || !g_DynamicsManager || !g_PropManager ||
        !g_CameraManager || !g_RenderSceneManager || !g_TextureManager)
        return FailContent(error, statements.empty() ? "" : statements[0].file, 0,
                           "the program lacks a manager a level needs");
    // Machines settle and felled trees fall; the scene's settings, which
    // the image carries, start without gravity.
    g_DynamicsManager->SetGravity(TVector(0.0f, -9.8f, 0.0f, 0.0f));
    // The common content's nodes, the sound player's menu emitters, come
    // first, so that their handles stand as the common content gave them.
    PlaceSoundPlayerEmitters(nodes.get());
    // The statements' nodes start behind the emitters' slots. Further down the same first nodes
    // are handed to the sound player, so nothing may be put in front of them.
    nodeCount = SoundPlayerEmitterCount;
    // Statements are handled in the order of the source. Some read the ground's height at once, as
    // _Sawmill does, so the terrain statement has to stand before them for the height to count.
    for (const TLevelStatement& statement : statements)
    {
        // A kind that no branch names, such as group, leaves this true and is passed over here.
        bool built = true;
        if (statement.kind == "level")
            built = _Level(statement, error);
        else if (statement.kind == "terrain")
            built = _Terrain(statement, error);
        else if (statement.kind == "sawmill")
            built = _Sawmill(statement, error);
        else if (statement.kind == "sun")
            built = _Sun(statement, error);
        else if (statement.kind == "tree")
            built = _Tree(statement, error);
        else if (statement.kind == "forest")
            built = _Forest(statement, error);
        else if (statement.kind == "bush")
            built = _Bush(statement, error);
        else if (statement.kind == "bushes")
            built = _Bushes(statement, error);
        else if (statement.kind == "logs")
            built = _Logs(statement, error);
        else if (statement.kind == "sound")
            built = _Sound(statement, error);
        else if (statement.kind == "reverb")
            built = _Reverb(statement, error);
        else if (statement.kind == "vegetation")
            built = _Vegetation(statement, error);
        else if (statement.kind == "sky")
            built = _Sky(statement, error);
        else if (statement.kind == "weather")
            built = _Weather(statement, error);
        else if (statement.kind == "roof")
            built = _Roof(statement, error);
        else if (statement.kind == "effects")
            built = _Effects(statement, error);
        else if (statement.kind == "trails")
            built = _Trails(statement, error);
        else if (statement.kind == "cutter")
            built = _Cutter(statement, error);
        else if (statement.kind == "puller")
            built = _Puller(statement, error);
        else if (statement.kind == "feller")
            built = _Feller(statement, error);
        else if (statement.kind == "lifter")
            built = _Lifter(statement, error);
        else if (statement.kind == "truck")
            built = _Truck(statement, error);
        else if (statement.kind == "crane")
            built = _Crane(statement, error);
        else if (statement.kind == "chiptruck")
            built = _ChipTruck(statement, error);
        else if (statement.kind == "factory")
            built = _Factory(statement, error);
        else if (statement.kind == "player")
            built = _Player(statement, error);
        if (!built)
            return false;
    }
    _KeepPlacedSounds();
    _AllocateProps();
    // The chain runs from left to right and stops at the first maker that fails. _MakeMeshes turns
    // into records what the meshes and drawn lists hold at that moment, so a step that queues a
    // mesh has to stand before it.
    if (!_MakeTrees(error) || !_MakeLogs(error) || !_MakeCutter(error) || !_MakePuller(error) ||
        !_MakeFeller(error) || !_MakeLifter(error) || !_MakeTruck(error) || !_MakeCranes(error) || !_MakeFactory(error) ||
        !_MakeChipTruck(error) || !_MakePlayers(error) || !_MakeVehicles(error) ||
        !_MakeMeshes(error) || !_MakeVegetation(error) || !_MakeSky(error) || !_MakeWeather(error))
        return false;
    _SetPropArrays();
    // Besides the resources given to the constructor, linked now holds the mesh data, materials
    // and pictures that _MakeMeshes appended, which is why this waits for the makers.
    GatherResourceLinks(linked, links);
    _MakeRecords();
    // Has to come before _AddSpectator: it raises eye by the ground's height, and the spectator
    // starts from the raised place. If no node is left it adds none and reports nothing, but
    // _AddSpectator needs a node as well and its failure then ends the build.
    _PlaceCamera();
    if (!_AddSpectator())
        return FailContent(error, statements.empty() ? "" : statements[0].file, 0, "more than 4096 nodes");
    _LinkCutter();
    _LinkPuller();
    _LinkFeller();
    _LinkLifter();
    _LinkTruck();
    _LinkCranes();
    _LinkChipTruck();
    _LinkPlayers();
    if (!_CheckCameras(error))
        return false;
    _GatherNodeLinks();
    _GatherUserData();
    // The level's viewports are drawn by the viewport manager's render
    // step, which the shipped start-up script runs.
    for (int i = 0; g_ViewportManager && i < g_ViewportManager->GetViewportCount(); ++i)
        g_ViewportManager->GetViewport(i)->flags |= TViewport::FlagDrawnByManager;
    // The manager is told the number of nodes in use at this point, so a step that adds nodes has
    // to run above this line.
    g_NodeManager->SetArray(TNode::TypeId, nodes.get(), nodeCount);
    std::vector<TNode*> emitters;
    for (int i = 0; i < SoundPlayerEmitterCount; ++i)
        emitters.push_back(&nodes[i]);
    if (!SetSoundPlayerEmitters(statements.empty() ? "" : statements[0].file, emitters, error))
        return false;
    if (reverbZoneCount > 0)
        g_SoundManager->SetArray(TSoundReverb::TypeId, reverbZones.get(), reverbZoneCount);
    // Without a light there is no light set to hand over either, as _AddLight makes the set
    // together with the first light.
    if (lightCount > 0)
    {
        g_LightManager->SetArray(TLightSet::TypeId, lightSet.get(), 1);
        g_LightManager->SetArray(TLight::TypeId, lights.get(), lightCount);
    }
    return true;
}

void TLevelBuilder::_Draw(const std::string& mesh, int node)
{
    // Only the mesh's name is kept, because its data does not exist until _MakeMeshes runs and
    // looks the name up. Queuing one name with several nodes draws the same data at each of them.
    drawn.push_back({mesh, node});
}

bool TLevelBuilder::_Name(const TLevelStatement& statement, const std::string& name, TContentError& error)
{
    // The comparison is exact, case included. It also keeps some statements single: _Level,
    // _Terrain, _Sawmill and _Sun pass a fixed name, so a second statement of such a kind fails as
    // a duplicate.
    if (std::find(names.begin(), names.end(), name) != names.end())
        return FailContent(error, statement.file, statement.line, "duplicate name '" + name + "'");
    names.push_back(name);
    return true;
}

int TLevelBuilder::_AddNode(const std::string& name, const float position[3], float yaw, bool named)
{
    // A full array changes nothing and gives -1, which the caller has to turn into its own error;
    // otherwise the result is the new node's index.
    if (nodeCount == MaxNodes)
        return -1;
    TNode& node = nodes[nodeCount];
    node.name = TName(name.c_str(), 1);
    // The node gets no parent here, so its local and world matrices are equal. A caller that needs
    // another rotation than one about the vertical, as _Sun does, has to overwrite both.
    node.localMatrix = node.worldMatrix = Placement(position, yaw);
    if (named)
        g_Cluster->AddUserId(node.name, g_Cluster->GetHandle(&node));
    return nodeCount++;
}

bool TLevelBuilder::_Level(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "level", error))
        return false;
    TGameParameters parameters;
    parameters.gametype = static_cast<int32_t>(statement.Integer("type", 0));
    if (!TGameType::IsKnown(parameters.gametype))
        return FailValue(error, statement, "type");
    // The field's own initial value serves as the default, so a source without this key keeps what
    // TGameParameters starts with; the same goes for daytime below.
    parameters.machine = static_cast<int32_t>(statement.Integer("machine", parameters.machine));
    if (parameters.machine < 0 || parameters.machine > 8)
        return FailValue(error, statement, "machine");
    parameters.camera = static_cast<int32_t>(statement.Integer("camera", 0));
    parameters.targetlogs = static_cast<int32_t>(statement.Integer("logs", 0));
    parameters.targettrees = static_cast<int32_t>(statement.Integer("trees", 0));
    parameters.targetchips = static_cast<int32_t>(statement.Integer("chips", 0));
    // The values are read again at full width, not from the narrowed fields: 4294967297 would have
    // turned into 1 in 32 bits, but is refused here as being over 100000.
    for (const char* key : {"camera", "logs", "trees", "chips"})
        if (statement.Integer(key, 0) < 0 || statement.Integer(key, 0) > 100000)
            return FailValue(error, statement, key);
    parameters.timelimit = static_cast<float>(statement.Real("time", 0.0));
    // The negated form also refuses a NaN, for which every ordered comparison is false; a plain
    // test for less than zero would let it through.
    if (!(parameters.timelimit >= 0.0f))
        return FailValue(error, statement, "time");
    parameters.timeofday = static_cast<float>(statement.Real("daytime", parameters.timeofday));
    // Tested after the narrowing to float: 0.99999999999 rounds to 1.0f and is refused, since the
    // day runs from 0 up to but not including 1.
    if (!(parameters.timeofday >= 0.0f && parameters.timeofday < 1.0f))
        return FailValue(error, statement, "daytime");
    if (g_GameLogicManager->SetBlock(0, parameters.Block(), TGameParameters::BlockSize) != 0)
        return FailContent(error, statement.file, statement.line, "the game logic refused the parameters");
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    hasEye = statement.Find("eye") != nullptr;
    statement.Vector("eye", origin, eye);
    // Without a look key the camera looks along +z, at a point one unit ahead of the eye. Both
    // points keep their heights over the ground as written; _PlaceCamera adds the ground later,
    // when the terrain is known.
    const float ahead[3] = {eye[0], eye[1], eye[2] + 1.0f};
    statement.Vector("look", ahead, look);
    return true;
}

bool TLevelBuilder::_Terrain(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "Terrain", error))
        return false;
    const double size = statement.Real("size", 0.0);
    // At the upper limit of 255 cells a side the mesh has 256 x 256 = 65536 vertices, and the last
    // one's index, 65535, is the greatest that 16 bits hold.
    const int64_t cells = statement.Integer("cells", 0);
    const int64_t octaves = statement.Integer("octaves", 4);
    if (!(size > 0.0 && size <= 100000.0))
        return FailValue(error, statement, "size");
    // The mesh's 16-bit indices reach (cells + 1)^2 vertices.
    if (cells < 1 || cells > 255)
        return FailValue(error, statement, "cells");
    if (octaves < 1 || octaves > 8)
        return FailValue(error, statement, "octaves");
    // Replaces the field that the later calls of HeightAt read, so everything set on the ground
    // after this statement follows the new heights.
    terrain = TTerrainField(static_cast<float>(size), static_cast<int>(cells),
                            static_cast<float>(statement.Real("height", 0.0)),
                            static_cast<int>(statement.Integer("seed", 0)), static_cast<int>(octaves),
                            static_cast<float>(statement.Real("frequency", 0.01)));
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    const int node = _AddNode("Terrain", origin, 0.0f);
    if (node < 0)
        return FailContent(error, statement.file, statement.line, "more than 4096 nodes");
    TLevelGeometry surface = terrain.Mesh(8.0f);

    // The ground's collision: its triangles cooked, a static actor on the
    // same node.
    TTriangleSource triangles;
    // The collision is built from the very vertices and indices that are drawn, so that bodies
    // meet the ground where it is seen.
    for (const TMeshVertex& vertex : surface.vertices)
    {
        triangles.positions.insert(triangles.positions.end(), vertex.position, vertex.position + 3);
        triangles.normals.insert(triangles.normals.end(), vertex.normal, vertex.normal + 3);
    }
    triangles.indices.assign(surface.indices.begin(), surface.indices.end());
    // The builder owns this record as a member, because its address goes to the manager, the
    // cluster and the collision mesh below and has to stay good after this method returns.
    groundCollision = std::make_unique<TNxCollisionMeshData>();
    if (!BuildTriangleCollision("CollisionMeshData_level_terrain", triangles, repository, *groundCollision,
                                statement.file, statement.line, error))
        return false;
    g_CollisionManager->SetArray(TCollisionMeshData::TypeId, groundCollision.get(), 1);
    g_Cluster->AddUserId(groundCollision->name, g_Cluster->GetHandle(groundCollision.get()));
    TCollisionMesh* ground = g_CollisionManager->CreateCollisionMesh(&nodes[node], groundCollision.get(), 1);
    // Every query's first group finds the ground, and so do the vegetation's
    // ground rays.
    ground->SetGroupsMask(1 | TVegetationManager::GroundFilter);
    // The actor is made when the level loads: the image holds none, and
    // no tag naming this process's address.
    ground->OnEnable(0);
    // Padding and all: an assignment leaves the padding as it stood.
    std::memset(static_cast<void*>(&static_cast<TNxCollisionMesh*>(ground)->tag), 0, sizeof(TNxUserTag));

    // The surface is moved into the queue, so the collision's triangles had to be copied from it
    // before. The material name becomes Material_level_grass with the picture level.grass in
    // _MakeMeshes.
    meshes.push_back({"MeshData_level_terrain", {{std::move(surface), "grass"}}});
    _Draw("MeshData_level_terrain", node);
    return true;
}

bool TLevelBuilder::_Sawmill(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "Sawmill", error))
        return false;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float position[3];
    statement.Vector("position", zero, position);
    // The height over the ground as the source gives it, kept before the ground under the hall is
    // added. The entrance adds it to the ground at its own place: with 0 given, ground at 2 under
    // the hall and at 1.5 before the entrance, the two stand at 2 and 1.5.
    const float above = position[1];
    position[1] += terrain.HeightAt(position[0], position[2]);
    const float yaw = static_cast<float>(statement.Real("yaw", 0.0) * 3.14159265358979 / 180.0);
    // Found by its name among the nodes only: the sawmill's loop sound is
    // the cluster object named "Sawmill".
    const int node = _AddNode("Sawmill", position, yaw, false);
    sawmillNode = node;

    // The hall on a plinth that reaches below the ground, its roof, the log
    // deck before its entrance (local +z).
    TMeshSource mesh{"MeshData_level_sawmill", {}};
    // Each part becomes a surface with its own material inside one mesh, so a single node draws
    // the whole building.
    TPart walls{{}, "planks"}, roof{{}, "roof"}, deck{{}, "deck"};
    const float hall[3] = {14.0f, 9.0f, 24.0f}, hallAt[3] = {0.0f, -2.0f, 0.0f};
    walls.geometry.AddBox(hall, hallAt);
    const float top[3] = {16.0f, 1.0f, 26.0f}, topAt[3] = {0.0f, 7.0f, 0.0f};
    roof.geometry.AddBox(top, topAt);
    const float floor[3] = {8.0f, 3.0f, 10.0f}, floorAt[3] = {0.0f, -2.0f, 17.0f};
    deck.geometry.AddBox(floor, floorAt);
    mesh.parts = {walls, roof, deck};
    meshes.push_back(std::move(mesh));
    _Draw("MeshData_level_sawmill", node);
    // The solids take the same sizes and places as the drawn boxes, so a change to one of these
    // arrays keeps the two in step.
    _AddSolid("Sawmill", node, hall, hallAt);
    _AddSolid("Sawmill", node, top, topAt);

    // Where trees are delivered, and the lamps the game switches.
    const TMatrix& frame = nodes[node].worldMatrix;
    // Takes a point of the sawmill's frame to the world by weighting the frame's axes and adding
    // its place. With a yaw of 90 degrees (0, 0, 23) lands 23 units along world +x from the
    // sawmill.
    auto local = [&frame](float x, float y, float z, float out[3]) {
        for (int k = 0; k < 3; ++k)
            out[k] = frame.m[k] * x + frame.m[4 + k] * y + frame.m[8 + k] * z + frame.m[12 + k];
    };
    float entrance[3], lamps[3];
    local(0.0f, 0.0f, 23.0f, entrance);
    local(0.0f, 7.5f, 12.5f, lamps);
    // No rain falls in the hall and under its roof's overhang: the roofed
    // area's centre halfway up the hall, its half sizes.
    float shelter[3];
    local(0.0f, 3.0f, 0.0f, shelter);
    // Half of the roof's 16 by 26. With its centre at height 3, the area reaches from 2 below the
    // node to 8 above it.
    const float shelterHalf[3] = {8.0f, 5.0f, 13.0f};
    _AddRoofedArea(shelter, yaw, shelterHalf);
    // Trees are delivered lying on the ground before the entrance, which
    // may lie lower or higher than the hall's foot.
    entrance[1] = above + terrain.HeightAt(entrance[0], entrance[2]);
    if (!_Name(statement, "SawmillEntranceLocator", error) || !_Name(statement, "Sawmill_Lights", error))
        return false;
    if (_AddNode("SawmillEntranceLocator", entrance, yaw) < 0 || _AddNode("Sawmill_Lights", lamps, yaw) < 0 || node < 0)
        return FailContent(error, statement.file, statement.line, "more than 4096 nodes");
    return true;
}

bool TLevelBuilder::_Sun(const TLevelStatement& statement, TContentError& error)
{
    if (!_Name(statement, "Sun", error))
        return false;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    float direction[3];
    statement.Vector("direction", zero, direction);
    // A zero vector names no way to shine in, and Facing could not make a third axis of it, so it
    // is refused before a node is spent.
    if (direction[0] == 0.0f && direction[1] == 0.0f && direction[2] == 0.0f)
        return FailValue(error, statement, "direction");
    sunNode = _AddNode("Sun", zero, 0.0f);
    if (sunNode < 0)
        return FailContent(error, statement.file, statement.line, "more than 4096 nodes");
    // _AddNode turns a node about the vertical only, while the sun also shines downwards; so both
    // matrices are replaced by a frame whose third axis is the direction.
    const TMatrix facing = Facing(zero, direction);
    nodes[sunNode].localMatrix = nodes[sunNode].worldMatrix = facing;

    const float white[3] = {1.0f, 1.0f, 1.0f}, grey[3] = {0.3f, 0.3f, 0.3f};
    float color[3], ambient[3];
    statement.Vector("color", white, color);
    statement.Vector("ambient", grey, ambient);
    // The first light: the level has room for it.
    sun = _AddLight(sunNode);
    // The set exists by now, because _AddLight makes it on demand. That method leaves the light's
    // kind and the set's count of that kind to its caller.
    lightSet->counts[TLight::KindDirectional] = 1;
    sun->kind = TLight::KindDirectional;
    // Slot 0 takes the light's own colour and slot 3 the ambient one. Keys left out give white
    // light and an ambient grey of 0.3.
    sun->colors[0] = TVector(color[0], color[1], color[2], 1.0f);
    sun->colors[3] = TVector(ambient[0], ambient[1], ambient[2], 1.0f);
    // The scenes draw with the sun's set.
    for (int i = 0; i < g_RenderSceneManager->GetRenderSceneCount(); ++i)
        g_RenderSceneManager->GetRenderScene(i)->pLightSet = lightSet.get();
    return true;
}

bool TLevelBuilder::_MakeMeshes(TContentError& error)
{
    const auto format = formats.find("mesh");
    if (format == formats.end())
        return FailContent(error, "vertex-formats.txt", 0, "the engine's content has no 'mesh' vertex format");
    // Materials first: making one may move the others.
    std::vector<std::string> materialNames;
    // Collects each material name once, in the order the parts first use it, however many parts
    // share it.
    for (const TMeshSource& mesh : meshes)
        for (const TPart& part : mesh.parts)
            if (std::find(materialNames.begin(), materialNames.end(), part.material) == materialNames.end())
                materialNames.push_back(part.material);
    for (const std::string& name : materialNames)
        g_MaterialManager->CreateMaterial(TName(("Material_level_" + name).c_str(), 1));
    // The pointers are looked up after the last material is made; one kept from the loop above
    // could point to a place its material has since left.
    std::map<std::string, TMaterial*> materials;
    for (const std::string& name : materialNames)
    {
        TMaterial* material = g_MaterialManager->FindMaterial(TName(("Material_level_" + name).c_str()));
        // A part's material name is also its picture's: planks needs a texture named level.planks,
        // and the build fails if there is none.
        TTexture* texture = g_TextureManager->FindTexture(TName(("level." + name).c_str()));
        if (!material || !texture)
            return FailContent(error, "textures.txt", 0, "no picture 'level." + name + "'");
        material->aTexture[0] = texture;
        material->UpdateTextureMask();
        // Drawing requests the mesh data; it holds its materials, and they
        // their pictures, so that all of them load with it.
        TResource::AddDependency(material, texture);
        // Reached through the meshes that draw it, never by name: no user
        // id, which keeps the registry's 256 for what the game looks up.
        materials[name] = material;
    }

    // The mesh data, each complete when made (making one may move the
    // others), then the meshes that draw them.
    TRenderQueue* normal = nullptr;
    // Without a render scene the queue stays null, and the meshes below are given that.
    if (g_RenderSceneManager->GetRenderSceneCount() > 0)
        normal = TRenderScene::FindRenderQueue(TName("Normal"), g_RenderSceneManager->GetRenderScene(0));
    for (const TMeshSource& mesh : meshes)
    {
        TLevelGeometry whole;
        // The mesh data copies the surfaces whole, padding and all.
        const size_t surfaceCount = mesh.parts.size();
        std::unique_ptr<TMeshSurface[]> surfaces = ZeroedArray<TMeshSurface>(surfaceCount);
        for (size_t i = 0; i < surfaceCount; ++i)
        {
            const TPart& part = mesh.parts[i];
            // A part's indices count from its own first vertex and are shifted by the vertices
            // already gathered: after a part of 24 vertices, index 3 of the next part becomes 27.
            // The parts of one mesh together must stay within 65536 vertices for the sum to fit.
            const auto base = static_cast<uint16_t>(whole.vertices.size());
            // Taken before the part's indices are appended, so it marks where the part begins.
            // Three indices make one triangle.
            surfaces[i].startIndex = static_cast<int32_t>(whole.indices.size());
            surfaces[i].primitiveCount = static_cast<int32_t>(part.geometry.indices.size() / 3);
            surfaces[i].pMaterial = materials[part.material];
            whole.vertices.insert(whole.vertices.end(), part.geometry.vertices.begin(), part.geometry.vertices.end());
            for (uint16_t index : part.geometry.indices)
                whole.indices.push_back(static_cast<uint16_t>(base + index));
        }
        // Needs a loop of its own: each surface is given the vertex count of the whole mesh, which
        // is known only after the last part has been added.
        for (size_t i = 0; i < surfaceCount; ++i)
            surfaces[i].vertexCount = static_cast<int32_t>(whole.vertices.size());
        auto* data = static_cast<TDxMeshData*>(g_MeshManager->CreateMeshData(TName(mesh.name.c_str(), 1)));
        data->SetVertexFormat(&format->second);
        data->SetGeometry(static_cast<int32_t>(whole.vertices.size()), static_cast<int32_t>(whole.indices.size()),
                          surfaces.get(), static_cast<int32_t>(surfaceCount));
        for (const TMeshVertex& vertex : whole.vertices)
            data->boundingBox.AddPoint(TVector(vertex.position[0], vertex.position[1], vertex.position[2], 1.0f));
        data->boundingBox.Update();
        // The vertices and indices go into the repository as bytes. The record notes the
        // repository's id, the offset AddBytes returned and the size, which together say where
        // they lie.
        const std::vector<uint8_t> bytes = whole.Bytes();
        data->repositoryId = repository.header.id;
        data->offset = repository.AddBytes(bytes);
        data->size = static_cast<uint32_t>(bytes.size());
    }
    for (const TMeshSource& mesh : meshes)
    {
        // Reached through the meshes that draw it, never by name: no user
        // id, which keeps the registry's 256 for what the game looks up.
        TMeshData* data = g_MeshManager->FindMeshData(TName(mesh.name.c_str()));
        // Parts may share a material; this list keeps the mesh data from being tied to the same
        // one twice.
        std::vector<TMaterial*> held;
        for (const TPart& part : mesh.parts)
            if (std::find(held.begin(), held.end(), materials[part.material]) == held.end())
                held.push_back(materials[part.material]);
        for (TMaterial* material : held)
            TResource::AddDependency(data, material);
        linked.push_back(data);
    }
    // All mesh data has been made by now, so the pointers taken here are not upset by a later one.
    // Entries with the same name share one mesh data, each with a mesh on its own node.
    for (const auto& [name, node] : drawn)
    {
        TMesh* mesh = g_MeshManager->CreateMesh(&nodes[node]);
        mesh->pMeshData = g_MeshManager->FindMeshData(TName(name.c_str()));
        mesh->SetRenderQueue(normal);
    }
    // The map is sorted by name, so the same source appends its materials, and then their
    // pictures, in the same order on every run.
    for (const auto& [name, material] : materials)
        linked.push_back(material);
    for (const auto& [name, material] : materials)
        linked.push_back(material->aTexture[0]);
    return true;
}

bool TLevelBuilder::_AddSpectator()
{
    // It starts where the main camera stands, or above the middle of the
    // ground, looking down +z; the debug manager flies it from there.
    float position[3] = {0.0f, SpectatorHeight + terrain.HeightAt(0.0f, 0.0f), 0.0f};
    // The eye already includes the ground's height, added by _PlaceCamera, so nothing is added to
    // it here.
    if (hasEye)
        std::copy(eye, eye + 3, position);
    const int node = _AddNode("spectator", position, 0.0f);
    if (node < 0)
        return false;
    return AddSpectatorCamera(nodes[node], TVector(position[0], position[1], position[2])) != nullptr;
}

void TLevelBuilder::_PlaceCamera()
{
    if (!hasEye)
        return;
    // Both heights are above the ground.
    eye[1] += terrain.HeightAt(eye[0], eye[2]);
    look[1] += terrain.HeightAt(look[0], look[2]);
    // Stands after the two heights are raised, because the spectator starts from the eye even when
    // the main camera is not placed here.
    if (g_CameraManager->GetCameraCount() == 0 || hasMainCameraPlace)
        return;
    float direction[3] = {look[0] - eye[0], look[1] - eye[1], look[2] - eye[2]};
    // With eye and look at the same point there is no direction between them, and the camera looks
    // along +z.
    if (direction[0] == 0.0f && direction[1] == 0.0f && direction[2] == 0.0f)
        direction[2] = 1.0f;
    const int node = _AddNode("Camera", eye, 0.0f);
    if (node < 0)
        return;
    nodes[node].localMatrix = nodes[node].worldMatrix = Facing(eye, direction);
    TCamera* camera = g_CameraManager->GetCamera(0);
    // The tie goes both ways: the camera points to its node, and the node lists the camera among
    // its objects.
    camera->pNode = &nodes[node];
    nodes[node].AddObject(camera);
}

TLight* TLevelBuilder::_AddLight(int node)
{
    // When all slots are taken the result is null, and neither the node nor the set is touched.
    if (lightCount == MaxLights)
        return nullptr;
    // All lights share one set, made with the first of them.
    if (!lightSet)
        lightSet = std::make_unique<TLightSet>();
    TLight* light = &lights[lightCount++];
    light->pLightSet = lightSet.get();
    light->pNode = &nodes[node];
    nodes[node].AddObject(light);
    return light;
}
