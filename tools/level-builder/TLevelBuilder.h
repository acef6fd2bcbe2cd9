#pragma once
// TLevelBuilder: makes a level's objects from its statements inside the
// running program's managers, each with its own class in its own manager,
// after the common content every repository carries: the parameters block
// of the game logic, the terrain, the sawmill, the sun, and the main
// camera's place. Resource bytes (mesh data, pictures) go into the level's
// repository. The same statements give the same objects in the same order.
#include "engine/render/scene/TLight.h"
#include "engine/render/scene/TLightSet.h"
#include "engine/system/nodes/TNode.h"
#include "engine/system/resources/TResourceLink.h"
#include "tools/content/RepositoryBuilder.h"
#include "tools/content/ShaderContent.h"
#include "tools/content/VehicleContent.h"
#include "tools/level-builder/LevelGeometry.h"
#include "tools/level-builder/TLevelSource.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

class TClusterManager;
class TMaterial;
class TProp;
class TPropData;
class TPropDataPool;
class TTree;
class TTrunk;
class TDynamicsBody;
struct TBush;
struct TVegetationContent;
struct TSkyContent;
struct TEffectsContent;
struct TWeatherContent;
class TGameVehicle;
class TNxCollisionMeshData;
class TNxDynamicsJoint;
class TNode;
class TSkeleton;
class TResource;
struct TSoundContent;
class TGameSound;
class TXAudio2SoundReverb;
struct TLevelCranes;
struct TLevelCutter;
struct TLevelFeller;
struct TLevelLifter;
struct TLevelTruck;
struct TLevelChipTruck;
struct TLevelFactory;
struct TLevelMachine;
struct TLevelTrailerMachine;
struct TLevelOrbits;
struct TLevelPuller;
struct TLevelPlayers;
struct TLevelRigs;
struct TVehicleSource;
class TDynamicsGeometry;
class TOrbitCamera;
class TParticleEmitterData;
class TSkeletonData;
struct TAnimation;
struct TAnimationKey;

class TLevelBuilder
{
public:
    // Nodes a level may have.
    static constexpr int MaxNodes = 4096;
    // Trees a level may have, and the full-detail instances of each of the
    // two tree props (the nearest trees hold them).
    static constexpr int MaxTrees = 256;
    static constexpr int TreeInstances = 24;
    static constexpr size_t MaxBushes = 1024;
    // Branch bodies a lying tree may carry (the tree keeps the poses of 20),
    // and the ones it carries unless the sources say otherwise.
    static constexpr int MaxBranches = 20;
    static constexpr int DefaultBranches = 3;
    // Logs of the level's pool, and the full-detail instances of the log
    // prop (the logs near the camera hold them).
    static constexpr int MaxLogs = 64;
    static constexpr int LogInstances = 16;
    // Machine indices 0 (cutter) to 8 (chip truck).
    static constexpr int SyncRecordCount = 9;
    // Metres above the ground the spectator camera starts at when the
    // level places no main camera.
    static constexpr float SpectatorHeight = 10.0f;
    // Lights a level may have: the sun and the machines' lamps.
    static constexpr int MaxLights = 16;
    // Reverb zones a level may have.
    static constexpr int MaxReverbZones = 16;

    // A wheel's shape and suspension.
    struct TWheelSuspension
    {
        float radius, travel, spring, damper, inverseWheelMass;
    };
    // Where a vehicle's lamps sit on its chassis, mirrored left and right:
    // the head lamps at (±headX, headY) in front, the stop lamps at
    // (±stopX, rearY) behind and the reversing lamp between them, halfLength
    // ahead of and behind the chassis's centre.
    struct TLampLayout
    {
        float headX, headY, stopX, rearY, halfLength;
    };

    // formats: the vertex formats of the engine's content ("mesh" among
    // them); repository: the level's; linked: the resources of the content
    // built before that hold links, which share the one link array.
    TLevelBuilder(const TVertexFormats& formats, RepositoryBuilder& repository, std::vector<TResource*> linked);
    // Out of line: the records it owns are complete only there.
    ~TLevelBuilder();

    // False with the first error, reported at its statement.
    bool Build(const std::vector<TLevelStatement>& statements, TContentError& error);

    // The sound data of the statements' `group` and `sound`, added to the
    // sounds the common content installs; false with the first error.
    static bool AddSounds(const std::vector<TLevelStatement>& statements, TSoundContent& sounds,
                          TContentError& error);
    // The installed sounds whose pool the level's placed sounds take.
    void SetSounds(TSoundContent* installed) { sounds = installed; }

    // The managers whose arrays and blocks hold the level's own objects.
    static std::vector<TClusterManager*> Managers();

    // The folder of the description a source's "sky" statement names (its
    // dome, shaders and pictures join the engine's content); empty without
    // one.
    static std::string SkyFolder(const std::vector<TLevelStatement>& statements);

    // The folder of the weather's drop picture (its shader and vertex
    // format beside it join the engine's content); empty without weather.
    static std::string WeatherFolder(const std::vector<TLevelStatement>& statements);
    // The picture files the "weather" and "trails" statements name, painted
    // with the engine's content before anything keeps a texture pointer.
    static std::vector<std::string> PictureFiles(const std::vector<TLevelStatement>& statements);
    // The level's own look on the post-effect presets built after the level
    // (TLevelBuilder_Weather.cpp): without weather only the clear preset
    // stays, so the cycle has nothing to turn to; the "effects" statement's
    // haze, clouds and depth of field. The starting preset stays the
    // effects manager's block. False with the error.
    bool ApplyEffects(TEffectsContent& effects, TContentError& error);

    // The cutter's and the puller's eight engine and brake game sounds, made
    // with the common content (AddVehicleSounds) for a source with the
    // machine.
    void UseCutterSounds(TGameSound* sounds);
    void UsePullerSounds(TGameSound* sounds);
    // The height of a tractor's chassis over the ground under its wheels,
    // resting on its springs.
    static const float TractorRestHeight;
    // The feller's, the lifter's and the truck's, likewise.
    void UseFellerSounds(TGameSound* sounds);
    void UseLifterSounds(TGameSound* sounds);
    void UseTruckSounds(TGameSound* sounds);
    void UseChipTruckSounds(TGameSound* sounds);

private:
    // One part of a mesh data: its geometry and the material it is drawn
    // with.
    struct TPart
    {
        TLevelGeometry geometry;
        std::string material;
    };
    // A mesh data to make.
    struct TMeshSource
    {
        std::string name;
        std::vector<TPart> parts;
    };
    // A tree the sources place.
    struct TTreePlace
    {
        std::string name;
        float position[3];
        bool cuttable;
        // A tree of its own statement is found by its name; a forest's
        // trees are reached through their records only, which keeps the
        // registry's 256 user ids for what the game looks up.
        bool named = true;
        // Laid on the ground, its top towards heading (degrees).
        bool lying = false;
        float heading = 0.0f;
    };

    bool _Level(const TLevelStatement& statement, TContentError& error);
    bool _Terrain(const TLevelStatement& statement, TContentError& error);
    bool _Sawmill(const TLevelStatement& statement, TContentError& error);
    bool _Sun(const TLevelStatement& statement, TContentError& error);
    bool _Tree(const TLevelStatement& statement, TContentError& error);
    bool _Forest(const TLevelStatement& statement, TContentError& error);
    bool _Bush(const TLevelStatement& statement, TContentError& error);
    bool _Bushes(const TLevelStatement& statement, TContentError& error);
    bool _Logs(const TLevelStatement& statement, TContentError& error);
    // A placed sound of the pool on a node of its own.
    bool _Sound(const TLevelStatement& statement, TContentError& error);
    // Takes the placed sounds' positions off the pool's free stack.
    void _KeepPlacedSounds();
    // A reverb zone of the sound manager on a node of its own.
    bool _Reverb(const TLevelStatement& statement, TContentError& error);
    // The branch count of a tree statement, checked against the limit.
    bool _Branches(const TLevelStatement& statement, TContentError& error);
    // The vegetation description the level names (TLevelBuilder_Vegetation.cpp),
    // and the vegetation made from it after every other mesh.
    bool _Vegetation(const TLevelStatement& statement, TContentError& error);
    // The level's dynamic sky (TLevelBuilder_Sky.cpp): the atmosphere on the
    // node "Sky", driving the sun's light.
    bool _Sky(const TLevelStatement& statement, TContentError& error);
    bool _MakeSky(TContentError& error);
    // The weather cycle's timings, its drops and roofed areas, the shelters,
    // the clear-weather look and the trails (TLevelBuilder_Weather.cpp).
    bool _Weather(const TLevelStatement& statement, TContentError& error);
    bool _Roof(const TLevelStatement& statement, TContentError& error);
    bool _Effects(const TLevelStatement& statement, TContentError& error);
    bool _Trails(const TLevelStatement& statement, TContentError& error);
    // A roofed area over the box of the half sizes whose centre stands at
    // centre, turned by yaw (radians).
    void _AddRoofedArea(const float centre[3], float yaw, const float half[3]);
    bool _MakeWeather(TContentError& error);
    bool _MakeVegetation(TContentError& error);
    // The names of a tractor's parts: its node and vehicle, the prefix of
    // its wheels' and lamps' nodes, and of its meshes.
    struct TTractorNames
    {
        std::string vehicle;
        std::string parts;
        std::string mesh;
        // Only the two head lamps: the level's light set is small.
        bool headLampsOnly = false;
        // The lamps only while the light set has room for them (the machine
        // made last in a level with many lamps goes without).
        bool lampsWhenRoom = false;
        // Its node found by name as a user id too (the registry holds 256;
        // the game reaches a machine through its records).
        bool namedNode = true;
    };
    // A machine statement's place, turn and camera presets.
    bool _MachinePlace(const TLevelStatement& statement, TLevelMachine& machine, TContentError& error);
    // A tractor's statement: the name its vehicle takes, its sounds, its
    // place.
    bool _TractorStatement(const TLevelStatement& statement, const char* name, TLevelMachine& machine,
                           TGameSound* sounds, TContentError& error);
    // The tractor once the program has the managers a loader (what: "the
    // lifter") needs and the level room for its nodes.
    bool _MakeLoaderTractor(TLevelMachine& machine, const TTractorNames& names, const char* what, int nodesNeeded,
                            TContentError& error);
    // A loader's moving part: a dynamic box body of the mass on a root
    // node placed at local in the tractor's frame; its node, -1 without.
    int _LoaderPart(const char* name, const TMatrix& frame, const TMatrix& local, const float half[3], float mass,
                    TDynamicsBody*& made);
    // A joint of the kind on a named node of the tractor's chassis that
    // moves its first body against the holder; null without.
    TNxDynamicsJoint* _LoaderJoint(const char* name, int chassis, const TMatrix& local, int kind,
                                   TDynamicsBody* moved, TDynamicsBody* holder);
    // The machine's sync record: its vehicle, lamp, operator's place and
    // exhaust; its orbit camera linked.
    TGameVehicle& _LinkMachine(const TLevelMachine& machine, int index, TNode* spot, TNode* player, TNode* exhaust);
    // The machine's tractor on the ground with its vehicle's source
    // (TLevelBuilder_Tractor.cpp).
    bool _MakeTractor(TLevelMachine& machine, const TTractorNames& names, TContentError& error);
    // The machines' vehicles, in one array of the vehicle manager, with
    // their sounds.
    bool _MakeVehicles(TContentError& error);
    // The driver's and his lamp's meshes on their nodes.
    void _MakeDriver(const std::string& mesh, int player, int spot);
    // The emitter's node system on the node; false when the level is full.
    bool _AttachParticles(int node, TParticleEmitterData* data);
    // The orbit camera of the name over the machine's tractor, turned from
    // the tractor's heading by turn degrees, the level's main camera when
    // the level starts with that machine; the camera it ends up with once
    // every camera is made.
    bool _MakeOrbitCamera(TLevelMachine& machine, const std::string& name, int machineIndex, float turn,
                          TContentError& error);
    void _LinkOrbitCamera(const TLevelMachine& machine);
    // A box of a building, in its node's frame, as TLevelGeometry::AddBox
    // places it: the orbit cameras must keep it out of their view.
    void _AddSolid(const std::string& name, int node, const float size[3], const float at[3]);
    // What is wrong with the camera at the preset: it stands in a building
    // or sees its pivot through one; empty when nothing.
    std::string _CheckCameraPreset(const TOrbitCamera& orbit, int preset) const;
    // Every orbit camera's every preset, failing at the first fault with
    // its machine's statement.
    bool _CheckCameras(TContentError& error);
    // A child node that the game finds by name: it takes a user id.
    int _NamedChild(const std::string& name, int parent, const TMatrix& local);
    bool _Cutter(const TLevelStatement& statement, TContentError& error);
    // The cutter's nodes, body, vehicle, tool, particles and records, then
    // its orbit camera; its sync record once the records exist.
    bool _MakeCutter(TContentError& error);
    // A frame at the place turned by yaw (radians), resting on the ground
    // under the machine's four corners (half its wheel base either way) at
    // its springs' rest height.
    TMatrix _OnGround(const float position[3], float yaw, float halfWidth, float halfLength, float restHeight) const;
    void _LinkCutter();
    // The puller (TLevelBuilder_Puller.cpp), made like the cutter.
    bool _Puller(const TLevelStatement& statement, TContentError& error);
    bool _MakePuller(TContentError& error);
    void _LinkPuller();
    // The feller (TLevelBuilder_Feller.cpp), made and linked as the cutter.
    bool _Feller(const TLevelStatement& statement, TContentError& error);
    bool _MakeFeller(TContentError& error);
    // Its skeleton, animations, named parts, particles, record and camera.
    bool _MakeFellerRig(TContentError& error);
    void _LinkFeller();
    // The lifter (TLevelBuilder_Lifter.cpp), made and linked as the puller.
    bool _Lifter(const TLevelStatement& statement, TContentError& error);
    bool _MakeLifter(TContentError& error);
    // Its skeleton "FrontTractorLifter_Skeleton" on a node of the chassis;
    // null with the error.
    TSkeleton* _MakeLifterSkeleton(int chassis, TContentError& error);
    void _LinkLifter();
    // The log truck with its trailer, its paths and the delivery arrow
    // (TLevelBuilder_Truck.cpp).
    bool _Truck(const TLevelStatement& statement, TContentError& error);
    bool _MakeTruck(TContentError& error);
    bool _MakePath(TLevelTruck& truck, const char* name, const std::vector<TVector>& points, TCurve& curve,
                   TContentError& error);
    void _LinkTruck();
    // The trailer of the tractor, hitched behind it: its node is
    // name + "_Trailer", its meshes mesh and mesh + "_wheel"; what names the
    // machine in the errors.
    bool _MakeTrailer(TLevelTrailerMachine& machine, const std::string& name, const std::string& mesh,
                      const std::string& what, TContentError& error);
    // The chip truck with its trailer, the container's lid and the chip
    // pile (TLevelBuilder_ChipTruck.cpp), and the chip factory with the chip
    // machine (TLevelBuilder_Factory.cpp): made after the factory, whose
    // nodes the chip truck's record points at.
    bool _ChipTruck(const TLevelStatement& statement, TContentError& error);
    bool _Factory(const TLevelStatement& statement, TContentError& error);
    bool _MakeFactory(TContentError& error);
    bool _MakeChipTruck(TContentError& error);
    void _LinkChipTruck();
    // A skeleton of a root and one bone, named skeleton, on the node rig,
    // the bone at bind under the root driving the node moved, with its one
    // animation of frames frames (key gives frame f's key of the bone):
    // the animation current with one layer entry (32, 0), reset to time 0
    // and stopped. False with the error.
    bool _MakeOneBoneRig(const TLevelMachine& machine, const std::string& skeletonName,
                         const std::string& animationName, int rig, int moved, const TMatrix& bind, int frames,
                         TAnimationKey (*key)(int frame), TSkeleton*& skeleton, TAnimation*& animation,
                         TContentError& error);
    // The sawmill crane and the truck crane (TLevelBuilder_Crane.cpp), after
    // the truck, whose trailer carries the truck crane.
    bool _Crane(const TLevelStatement& statement, TContentError& error);
    bool _MakeCranes(TContentError& error);
    bool _MakeCrane(int index, TContentError& error);
    void _LinkCranes();
    // The paths' curves in the node user data's array, as an image holds
    // them.
    void _GatherUserData();
    // The players on foot (TLevelBuilder_Player.cpp): the 16 records with
    // their bodies, cameras, chainsaws and rigs, and the view from above a
    // falling tree; their cameras once every camera is made.
    bool _Player(const TLevelStatement& statement, TContentError& error);
    bool _MakePlayers(TContentError& error);
    bool _MakePlayer(int index, TContentError& error);
    void _LinkPlayers();
    // A light of the level's light set on the node; null when the level
    // has no room for it.
    TLight* _AddLight(int node);
    // A vehicle's parts (TLevelBuilder_VehicleParts.cpp): a wheel shape of
    // the source's body (or of the given one, a trailer's) at the hub, held
    // by the handbrake, and the five
    // lamps (two head, two stop, one reversing; prefix + "_FrontLight1" and
    // so on; the head lamps alone when asked), off until the vehicle switches
    // them on; false when the level has no room for them.
    TDynamicsGeometry* _AddWheel(TVehicleSource& source, int hub, float x, float z,
                                 const TWheelSuspension& suspension, uint32_t flags, TDynamicsBody* body = nullptr);
    bool _AddLamps(TVehicleSource& source, int chassis, const std::string& prefix, const TLampLayout& layout,
                   bool headLampsOnly = false);
    // The bushes' records and the machines' sync records.
    void _MakeRecords();
    // The trees' records, props and their instances' node trees.
    bool _MakeTrees(TContentError& error);
    void _MakeTreeInstance(TPropData& instance, int index, bool lying);
    // Zeroes the gaps between the names and the node pointers of the
    // instance's node map: the image holds the bytes as they are.
    static void _ClearNodeMapGaps(TPropData& instance);
    // The logs' records, their props and the log prop's instances.
    bool _MakeLogs(TContentError& error);
    void _MakeLogInstance(TPropData& instance, int index);
    // The prop manager's arrays, sized for the trees and the logs at once:
    // the props point into them.
    void _AllocateProps();
    void _SetPropArrays();
    // A body on the node with one box of the half sizes (or a capsule of
    // radius halfX and middle length halfY) in the groups of the mask;
    // kinematic unless dynamic.
    TDynamicsBody* _AddBody(int node, float halfX, float halfY, float halfZ, bool dynamic, int kind = 0,
                            uint32_t groupsMask = 1);
    // A child node at the local matrix under the parent; its index.
    int _AddChild(const std::string& name, int parent, const TMatrix& local);
    // Every node's child links in one array, as an image holds them.
    void _GatherNodeLinks();
    // The mesh data of the name drawn on the node (made once).
    void _Draw(const std::string& mesh, int node);

    // A root node of the name at the matrix; its index, -1 when the level
    // is full. A named node is found by its name as user id too; the parts
    // of prop instances, which share their names, are not.
    int _AddNode(const std::string& name, const float position[3], float yaw, bool named = true);
    bool _Name(const TLevelStatement& statement, const std::string& name, TContentError& error);
    bool _MakeMeshes(TContentError& error);
    void _PlaceCamera();
    // The free camera "spectator" the debug manager's camera.enable flies;
    // false when the level has no room for its node.
    bool _AddSpectator();

    const TVertexFormats& formats;
    RepositoryBuilder& repository;
    std::vector<TResource*> linked;
    std::vector<TResourceLink> links;
    std::vector<std::string> names;
    // Sized once: the objects point into them.
    std::unique_ptr<TNode[]> nodes;
    int nodeCount = 0;
    std::vector<TMeshSource> meshes;
    // Mesh data name and node of every mesh drawn.
    std::vector<std::pair<std::string, int>> drawn;
    std::vector<TTreePlace> treePlaces;
    std::string treeFile;
    int treeLine = 0;
    int branchCount = DefaultBranches;
    std::unique_ptr<TTree[]> trees;
    // The trees' props first (standing and lying of each tree), then the
    // logs'; the instances and pools likewise.
    std::unique_ptr<TProp[]> props;
    std::unique_ptr<TPropData[]> instances;
    std::unique_ptr<TPropDataPool[]> pools;
    int propCount = 0;
    int instanceCount = 0;
    int poolCount = 0;
    // The logs: their count, the statement that placed them and the
    // sawmill's node whose output they spawn at.
    int logCount = 0;
    std::string logFile;
    int logLine = 0;
    int sawmillNode = -1;
    std::unique_ptr<TTrunk[]> trunks;
    // The sounds the common content installed, and how many of its pool's
    // sounds (the first) the level placed.
    TSoundContent* sounds = nullptr;
    int placedSounds = 0;
    // Sized once: the zones' nodes point at them.
    std::unique_ptr<TXAudio2SoundReverb[]> reverbZones;
    int reverbZoneCount = 0;
    std::vector<TNodeLink> nodeLinks;
    std::vector<TUserData> userData;
    std::vector<std::tuple<float, float, float>> bushes;
    std::unique_ptr<TBush[]> bushRecords;
    std::unique_ptr<TGameVehicle[]> syncRecords;
    TTerrainField terrain;
    std::unique_ptr<TNxCollisionMeshData> groundCollision;
    std::unique_ptr<TLight[]> lights;
    int lightCount = 0;
    TLight* sun = nullptr;
    std::unique_ptr<TLightSet> lightSet;
    std::unique_ptr<TLevelCutter> cutter;
    TGameSound* cutterSounds = nullptr;
    std::unique_ptr<TLevelPuller> puller;
    TGameSound* pullerSounds = nullptr;
    // The machines' orbit cameras, in the order they are made; sized once:
    // their nodes point at them.
    std::unique_ptr<TLevelOrbits> orbits;
    TVehicleContent vehicles;
    int orbitCount = 0;
    // Per orbit camera: the file and line of its machine's statement.
    std::vector<std::pair<std::string, int>> orbitSources;
    // The buildings' boxes the cameras keep out of their view.
    struct TLevelSolid
    {
        std::string name;
        int node;
        float lo[3];
        float hi[3];
    };
    std::vector<TLevelSolid> solids;
    std::unique_ptr<TLevelFeller> feller;
    std::unique_ptr<TLevelPlayers> players;
    // Every skeleton and animation of the level; sized once: the machines
    // and players point into it.
    std::unique_ptr<TLevelRigs> rigs;
    TGameSound* fellerSounds = nullptr;
    std::unique_ptr<TLevelLifter> lifter;
    TGameSound* lifterSounds = nullptr;
    std::unique_ptr<TLevelTruck> truck;
    TGameSound* truckSounds = nullptr;
    std::unique_ptr<TLevelChipTruck> chipTruck;
    TGameSound* chipTruckSounds = nullptr;
    std::unique_ptr<TLevelFactory> factory;
    std::unique_ptr<TLevelCranes> cranes;
    // The cranes' bones, shared by both.
    TSkeletonData* craneSkeletonData = nullptr;
    // A machine's orbit camera holds the main camera: no "Camera" node.
    bool hasMainCameraPlace = false;
    int sunNode = -1;
    std::string vegetationFile;
    std::unique_ptr<TVegetationContent> vegetation;
    std::string skyFile;
    TLevelStatement skyStatement;
    std::unique_ptr<TSkyContent> sky;
    // The weather statement (empty file: none), the roofed areas (centre,
    // yaw, half sizes) and what the weather content made of them.
    TLevelStatement weatherStatement;
    struct TRoofedArea
    {
        float centre[3];
        float yaw;
        float half[3];
    };
    std::vector<TRoofedArea> roofedAreas;
    int roofCount = 0;
    std::unique_ptr<TWeatherContent> weather;
    // The effects statement (empty kind: none) and the trails statement.
    TLevelStatement effectsStatement;
    TLevelStatement trailsStatement;
    bool hasEye = false;
    float eye[3] = {};
    float look[3] = {};
};
