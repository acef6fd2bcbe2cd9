#pragma once
// The program's own start-up in this process, once for all the tests of
// this binary: the shipped start-up script on a copy of the shipped data,
// with the built level repositories under data/ and a level of the tests'
// own. Its "Test" manager loads each repository in turn as the console's
// resource.load would, notes what the game's managers hold right after the
// round-trip level's load, waits (on the resources' states and the game's,
// at most ProgramStateBound of wall time for each frame it reads) until
// tutorial 1, loaded last, is drawn complete and running with the cutter at
// its tree, reads that frame back, loads tutorial 1 again with the
// vegetation range 0 and reads that frame once it is there again, then two
// more with every post effect on (film grain on, then off) and closes the
// window.
#include "core/math/TMatrix.h"
#include "game/logic/TGameParameters.h"
#include "game/logic/TMachine.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What the managers held right after the round-trip level loaded.
struct TRoundTrip
{
    bool loaded = false;
    TGameParameters parameters;
    // Per expected node name: found, with a mesh drawing on it.
    std::map<std::string, bool> nodes;
    std::map<std::string, bool> meshes;
    int directionalLights = 0;
    bool sunInActiveSceneSet = false;
    std::string cameraNode;
    bool viewportsDrawnByManager = false;
    // The trees: their count, the first one's props' nodes and the parts
    // its props' instances name.
    int trees = 0;
    std::string standingNode;
    std::string lyingNode;
    bool lyingNodeEnabled = true;
    int cuttableTrees = 0;
    std::map<std::string, bool> standingParts;
    std::map<std::string, bool> lyingParts;
    int branches = 0;
    // The bodies on the instances' "Dynamics_Body" nodes (standing, lying,
    // log) and on the lying tree's branch nodes: found, with one box each,
    // simulating (dynamic) or not, and with an actor in the dynamics scene.
    struct TBodyNote
    {
        bool found = false;
        int geometries = 0;
        bool dynamic = false;
        bool inScene = false;
    };
    std::map<std::string, TBodyNote> bodies;
    int branchBodies = 0;
    // The logs: their count, the first one's prop node (hidden until the
    // sawmill spawns it) and its place against the sawmill's entrance.
    int trunks = 0;
    std::string firstLogNode;
    bool firstLogNodeEnabled = true;
    bool logsBehindSawmill = false;
    bool trunksAtTheirProps = false;
    // The level's sound: its data found by its user id, the data's group,
    // the pool's sound placed on its node with it, kept off the free stack;
    // and the sound player's groups.
    bool soundData = false;
    std::string soundGroup;
    std::string placedSoundNode;
    bool placedSoundFree = true;
    std::vector<std::string> missingGroups;
    // The level's reverb zones: their count, the first one's node, preset
    // index and two distances.
    int reverbZones = 0;
    std::string reverbZoneNode;
    int reverbZonePreset = -1;
    float reverbZoneDistances[2] = {};
    // The sound player's 24 menu emitters that resolve to the nodes of their
    // names ("MenuEmitter_N"), and the names of the sound data playing at
    // them with the emitter's index.
    int menuEmitters = 0;
    std::vector<std::pair<std::string, int>> soundsAtEmitters;
    // The actions the game binds in a level (its 36 and the vehicles' and
    // orbit cameras' own) that the level does not declare.
    std::vector<std::string> missingActions;
    // The bushes' count and the first one's place; the sync records' count.
    int bushes = 0;
    float firstBush[3] = {};
    int syncRecords = 0;
    // The cutter: its named nodes (found, enabled), the game logic's record
    // pointing at them, the vehicle, the tool's skeleton and animation, the
    // sync record and the orbit camera.
    std::map<std::string, bool> cutterNodes;
    std::map<std::string, bool> cutterNodesEnabled;
    bool cutterInitialized = false;
    bool cutterRecordPointsAtItsParts = false;
    int cutterWheels = 0;
    int cutterWheelShapes = 0;
    bool cutterBodyInScene = false;
    int cutterSounds = 0;
    bool cutterSoundEnabled = false;
    int cutterLights[3] = {};
    bool cutterHandbrakeLatched = false;
    int skeletonInstructions = 0;
    bool skeletonPlaysTheCut = false;
    int cutFrames = 0;
    bool cutStoppedAtStart = false;
    bool syncRecordHoldsTheCutter = false;
    std::string orbitPivotParent;
    bool orbitArmCarriesACamera = false;
    int orbitPresets = 0;
    int orbitActions = 0;
    // A ray straight down through (0, 100, 0) right after the load.
    bool groundHit = false;
    std::string groundHitNode;
    float groundHitNormalY = 0.0f;
    // The vegetation manager's areas and clusters.
    int vegetationAreas = 0;
    int vegetationClusters = 0;
};

// A level's puller right after the level's load: its named nodes (found,
// enabled), the game logic's record pointing at them, its joints (rope,
// jaws, lock) with their kinds and SDK states, the jaws as they start, the
// vehicle, the sync record and the orbit camera.
struct TPullerNote
{
    std::map<std::string, bool> pullerNodes;
    std::map<std::string, bool> pullerNodesEnabled;
    bool pullerInitialized = false;
    bool pullerRecordPointsAtItsParts = false;
    std::vector<int> pullerJointKinds;
    std::vector<int> pullerJointStates;
    bool pullerJawsOpen = false;
    int pullerWheels = 0;
    int pullerSounds = 0;
    bool pullerHandbrakeLatched = false;
    bool syncRecordHoldsThePuller = false;
    std::string pullerOrbitPivotParent;
    bool pullerOrbitIsMain = false;
};

// A level with the feller, the puller, the lifter and the truck right after
// its load: the machines' records, their vehicles in the one vehicle array
// with the sync records pointing at each, their handbrakes, and their
// orbit cameras.
struct TMachinesNote
{
    bool fellerInitialized = false;
    bool pullerInitialized = false;
    bool lifterInitialized = false;
    bool truckInitialized = false;
    int vehicles = 0;
    bool recordsHoldTheirOwnVehicles = false;
    bool fellerHandbrakeLatched = true;
    bool pullerHandbrakeLatched = false;
    // The orbit cameras' count and the index of each machine's.
    int orbitCameras = 0;
    int pullerOrbit = -1;
    int fellerOrbit = -1;
    int lifterOrbit = -1;
    int truckOrbit = -1;
};

// A level's lifter and truck right after the level's load: their named
// nodes (found, enabled), the records kept by the load check and pointing
// at their parts, the lifter's joints with their kinds and SDK states, the
// trailer as the truck's secondary body, the delivery point read from
// "Path2"'s curve, the vehicles and the sync records.
struct TLifterTruckNote
{
    std::map<std::string, bool> nodes;
    std::map<std::string, bool> nodesEnabled;
    bool lifterInitialized = false;
    bool truckInitialized = false;
    bool lifterRecordPointsAtItsParts = false;
    bool truckRecordPointsAtItsParts = false;
    std::vector<int> lifterJointKinds;
    std::vector<int> lifterJointStates;
    bool grabOpen = false;
    // The skeleton data's name of the lifter's skeleton; empty without.
    std::string lifterSkeleton;
    bool trailerIsSecondaryBody = false;
    bool hasDeliveryPoint = false;
    float deliveryPoint[3] = {};
    float pathOneStart[3] = {};
    bool activeOnPathOne = false;
    int lifterSounds = 0;
    int truckSounds = 0;
    bool syncRecordsHoldTheirMachines = false;
    int orbitCameras = 0;
    bool lifterOrbitIsMain = false;
    // The lifter's arm and jaws, by node name: how far each drawn mesh's
    // box stands from its body's box (m, DrawnBoxMiss).
    std::map<std::string, float> partDrawnMiss;
};

// A level's players on foot right after its load: the records the load
// check kept, each one's capsule body (hidden, in the scene), camera,
// chainsaw, rig, sawdust, blade and line texture, and the view over a
// felled tree they share.
struct TPlayersNote
{
    int records = 0;
    int initialized = 0;
    int hiddenCapsulesInScene = 0;
    int camerasOnTheirNodes = 0;
    int chainsawsWithBladeAndDust = 0;
    // Records whose skeleton's one layer plays their own sawing animation.
    int ownSawingLayers = 0;
    int shortestSawing = 0;
    int lineTextures = 0;
    int sharingTheView = 0;
};

// A level's two cranes right after its load: the crane manager's records
// in statement order, their parts where the builder put them, the records
// 2 and 4 pointing at them, and their orbit cameras.
struct TCranesNote
{
    std::vector<std::string> names;
    // Per crane: skeleton with three joint modifiers, arm body "MainArmBody"
    // kinematic under the crane's root, rope D6 joint and two revolute
    // joints, operator's node hidden.
    std::vector<bool> complete;
    // The parent of each crane's root node ("" for a root of the level).
    std::vector<std::string> rootParents;
    bool recordsHoldTheirCranes = false;
    bool lightsFoundAndOff = false;
    // The sawmill crane's pose written with the boom at -20, 0 and 20
    // degrees: the arm body's world matrix each time.
    std::vector<TMatrix> armAtBoom;
    // The truck crane's base stood level on its heading, then leaning 7
    // degrees about its cross axis and about its long axis, each with the
    // boom at -20 and 20 degrees: the arm body's world matrix each time
    // (level: 2 matrices; leaning: 4, the first lean's two first).
    std::vector<TMatrix> truckArmLevel;
    std::vector<TMatrix> truckArmLeaning;
    int sawmillOrbit = -1;
    int truckOrbit = -1;
    // Per crane, after the crane manager's update: how far the rope's top
    // stands from the jib's tip and its bottom from the grapple (m); -1
    // without a rope.
    std::vector<float> ropeTopMiss;
    std::vector<float> ropeBottomMiss;
    // Per simulated part of each crane (its grapple and forks, by node
    // name): how far the drawn mesh's box stands from its body's box (m,
    // DrawnBoxMiss).
    std::map<std::string, float> partDrawnMiss;
};

// A level's chip truck, chip machine and factory right after its load: the
// parts the game looks up, the record's skeletons with their animations,
// its vehicle and machine 8's record, and the two orbit cameras.
struct TChipTruckNote
{
    std::map<std::string, bool> nodes;
    bool initialized = false;
    bool recordPointsAtItsParts = false;
    // Per skeleton (container, pile, factory door): its data's name, and
    // whether its animation is its current one, in one copy layer, stopped
    // at 0.
    std::vector<std::string> skeletons;
    std::vector<bool> animationsAtRest;
    // Per skeleton: how far its moved node's matrix (summed over the sixteen
    // entries) goes from the start of its animation to the end.
    std::vector<float> movedByAnimation;
    bool chipDropHasSystem = false;
    bool trailerIsSecondaryBody = false;
    bool recordHoldsIt = false;
    int sounds = 0;
    int truckOrbit = -1;
    int factoryOrbit = -1;
    // The truck locator's distance from the machine's and the factory's.
    float toMachine = -1.0f;
    float toFactory = -1.0f;
};

// A level's sky right after its load: the atmospheres, the first one's
// mode, its node (name, enabled), its sun and its numbers of clouds, rain
// clouds and stars; the node its light hangs on; the directional lights and
// those on that node.
struct TSkyNote
{
    int atmospheres = 0;
    int mode = -1;
    std::string node;
    bool nodeEnabled = false;
    bool sun = false;
    int clouds = 0;
    int rainClouds = 0;
    int stars = 0;
    std::string lightNode;
    int directionalLights = 0;
    int lightsOnSkyLightNode = 0;
};

// A level's weather and look right after its load: the weather cycle's
// first turn (with the clouding and rain presets the cycle turns to), the
// time of day, the starting preset's haze, clouds and depth of field, the
// dynamic weather's drops and roofed areas, the trails' objects and the
// vegetation block's slot-9 materials.
struct TLevelLook
{
    bool rainCycle = false;
    float nextWeatherChange = 0.0f;
    float rainTime = 0.0f;
    float timeOfDay = -1.0f;
    float haze = -1.0f;
    float hazeColor[3] = {};
    float clouds = -1.0f;
    bool depthOfField = false;
    bool drops = false;
    int roofedAreas = 0;
    bool trails = false;
    int vegetationMaterials = 0;
};

// The loaded level's look (LevelRunLook.cpp).
void NoteLook(TLevelLook& look);

// A shipped level started as a new game starts it, running, and the keys
// 1 to 9 pressed one after another on the keyboard's inputs: what each key
// left, in the game and on the HUD (LevelRunMachineKeys.cpp).
struct TMachineKeysNote
{
    struct TKey
    {
        // The controlled machine before and after the key.
        int before = -1;
        int after = -1;
        // The game saved after the key differs from the one saved before
        // it, and the machine the one after names.
        bool saveChanged = false;
        int savedMachine = -1;
        // After the HUD's next update: the lit icon of the machine bar,
        // counted from 1 along the row (0: none lit; -1: no HUD), and the
        // keys panel's shown rows.
        int litIcon = -1;
        int keyRows = -1;
    };
    // The controlled machine once the level had started, and whether the
    // truck's autopilot drove then (its key is refused while it does).
    int started = -1;
    bool truckDriving = false;
    std::vector<TKey> keys;
};

// A shipped level right after its load: the goals its parameters hold, the
// machines it has (by machine index; the player on foot when it has players)
// and its trees marked for cutting, and the sounds the sound player asks for
// by name that it lacks (LevelRunGoals.cpp).
struct TLevelGoalsNote
{
    TGameParameters parameters;
    bool machines[MachineRecordCount] = {};
    int cuttableTrees = 0;
    std::vector<std::string> missingSounds;
};
void NoteGoals(TLevelGoalsNote& note);

struct TLevelRun
{
    int result = -1;
    std::string log;
    // The repositories loaded, in order, with LoadRepository's result.
    std::vector<std::pair<std::string, int>> loads;
    TRoundTrip roundTrip;
    // Tutorial 3's puller, which the level starts with.
    TPullerNote tutorialThreePuller;
    // Level 11's feller, puller, lifter and truck.
    TMachinesNote levelElevenMachines;
    // Tutorial 4's lifter and truck.
    TLifterTruckNote tutorialFourMachines;
    // Level 11's cranes.
    TCranesNote levelElevenCranes;
    // Level 9's chip truck and factory.
    TChipTruckNote levelNineChipTruck;
    // Level 2's players on foot.
    TPlayersNote levelTwoPlayers;
    // Every shipped level's look, by its file's stem ("level5").
    std::map<std::string, TLevelLook> looks;
    // The repositories whose load left no free "spectator" camera on its
    // own node with the main camera's lens (the debug manager flies it).
    std::vector<std::string> withoutSpectator;
    // Whether the program had the menu's repository loaded at its first
    // update; its menu emitters and the sounds at them then, as the round
    // trip notes them.
    bool menuAtStart = false;
    int startMenuEmitters = 0;
    std::vector<std::pair<std::string, int>> startSoundsAtEmitters;
    // Tutorial 1's frame once its resources were loaded and the cutter had
    // found its tree; empty when that never came within the bound.
    std::vector<uint32_t> frame;
    int width = 0;
    int height = 0;
    // The same after vegetation_range 0 and a second load of tutorial 1,
    // and the variable's value right after that load.
    std::vector<uint32_t> frameWithoutVegetation;
    float rangeAfterLoad = -1.0f;
    // Tutorial 1's main camera's node, and where the sawmill's hall stands
    // for that camera when the frame was read: its x in the camera's
    // space and its point on the screen (pixels, y down).
    std::string mainCameraNode;
    float sawmillCameraX = 0.0f;
    float sawmillScreen[2] = {};
    // Tutorial 1's post effects when that frame was read: the texture its
    // starting preset's haze resolves to (empty when none) and the haze
    // switch, which the pass turns off for a texture it cannot find. Then
    // every effect switch on: a frame with film grain, and one after film
    // grain went off again.
    // The reverb zone tutorial 1's listener was in when that frame was read
    // (its node's name; empty outside every zone) and the preset applied.
    std::string reverbZoneHeard;
    int reverbApplied = -1;
    std::string hazeTexture;
    int hazeSwitch = -1;
    // The round-trip level's sky.
    TSkyNote roundTripSky;
    std::vector<uint32_t> grainFrame;
    std::vector<uint32_t> plainFrame;
    // Per shipped level (its repository's name without ".data"): its
    // machine keys, and its goals and missing sounds.
    std::map<std::string, TMachineKeysNote> machineKeys;
    std::map<std::string, TLevelGoalsNote> goals;
};

// The round-trip level's source: one statement of each kind the builder
// knows. Written to "level7.level" beside a copy of the shipped content.
extern const char* const RoundTripSource;

// The loaded level's puller (LevelRunPuller.cpp).
void NotePuller(TPullerNote& note);
// The loaded level's feller, puller, lifter and truck (LevelRunPuller.cpp).
void NoteMachines(TMachinesNote& note);
// The loaded level's lifter and truck (LevelRunLifterTruck.cpp).
void NoteLifterAndTruck(TLifterTruckNote& note);
void NotePlayers(TPlayersNote& note);
// The loaded level's cranes (LevelRunCranes.cpp).
void NoteCranes(TCranesNote& note);
class TDynamicsBody;
// The largest distance between a corner of the box round the mesh drawn on
// the body's node and the same corner of the box round the body's shapes
// (their sizes at their places on the body), in the node's frame; -1
// without a mesh or a shape.
float DrawnBoxMiss(TDynamicsBody& body);
// The loaded level's chip truck and factory (LevelRunChipTruck.cpp).
void NoteChipTruck(TChipTruckNote& note);
// The loaded level started and its machine keys pressed; the program's game
// state is put back afterwards (LevelRunMachineKeys.cpp).
void NoteMachineKeys(TMachineKeysNote& note);

const TLevelRun& RunLevels();
