/*
 * Runs the program once over a queue of level repositories and keeps what its managers hold after
 * each load, so that many tests can check a single run. RunLevels builds the round-trip level in a
 * temporary folder, fills the queue of s_LevelScript and starts the program, which calls the
 * script back through UpdateManager. The first update with a ready device loads the whole queue,
 * and the Note functions copy names, counts and flags into TLevelRun before the next load replaces
 * the level. Later updates wait until the last level is ready to be seen, read four frames under
 * different settings and then close the window, which lets RunLevels return the filled record.
 */
#include "WaitUntil.h"
#include "LevelRun.h"

#include "ShippedStartUp.h"
#include "TemporaryFolder.h"
#include "ageia/TNxDynamicsBody.h"
#include "core/cluster/TCluster.h"
#include "directx/render/device/DxState.h"
#include "engine/dynamics/TCollisionManager.h"
#include "engine/dynamics/TCollisionMesh.h"
#include "engine/input/TInputManager.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TDeviceManager.h"
#include "engine/render/scene/TLightManager.h"
#include "qgame/atmosphere/TAtmosphereManager.h"
#include "engine/render/materials/TMaterial.h"
#include "engine/render/materials/TMaterialManager.h"
#include "directx/render/meshes/TDxMeshData.h"
#include "engine/render/meshes/TMesh.h"
#include "engine/render/meshes/TMeshData.h"
#include "engine/render/meshes/TMeshManager.h"
#include "engine/render/scene/TRenderScene.h"
#include "engine/render/scene/TRenderSceneManager.h"
#include "engine/render/materials/TTexture.h"
#include "engine/render/materials/TTextureManager.h"
#include "engine/render/scene/TViewport.h"
#include "engine/renderinterfaces/TViewportManager.h"
#include "engine/system/managers/TManagerManager.h"
#include "engine/system/nodes/TNodeManager.h"
#include "engine/system/resources/TResourceManager.h"
#include "engine/system/managers/TTestManager.h"
#include "engine/system/variables/TVariable.h"
#include "game/frontend/TGameMenuManager.h"
#include "game/frontend/TUIButton.h"
#include "engine/render/props/TProp.h"
#include "engine/render/props/TPropData.h"
#include "engine/render/props/TPropManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TBush.h"
#include "game/logic/TTree.h"
#include "game/logic/TTrunk.h"
#include "ageia/TNxDynamicsBody.h"
#include "engine/sound/TSoundManager.h"
#include "xaudio2/TXAudio2Sound.h"
#include "xaudio2/TXAudio2SoundManager.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/dynamics/TDynamicsGeometry.h"
#include "engine/render/animation/TAnimationManager.h"
#include "engine/render/animation/TSkeletonManager.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "platform/d3d9/D3D9Control.h"
#include "platform/window/WindowSystem.h"
#include "qgame/effects/TEffectsManager.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "tools/content/RepositoryIds.h"
#include "qgame/vegetation/TVegetationManager.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

// The round-trip tests expect these very numbers, so a change here needs the same change there.
// The tree and the forest's count=5 make six trees, of which cuttable=0 leaves one to cut; the
// bush and count=4 make five bushes; radius=12.5 gives the reverb zone the distances 12.5 and 25.
const char* const RoundTripSource =
    "# One statement of each kind.\n"
    "level code=7 type=6 logs=5 trees=3 chips=2 time=420.5 daytime=0.4 machine=1 camera=0 eye=-30,22,-20 look=0,4,40\n"
    "terrain size=256 cells=32 height=6 seed=11 octaves=3 frequency=0.01\n"
    "sun direction=0,-1,0.5 color=1,1,1 ambient=0.2,0.2,0.2\n"
    "sawmill position=0,0,40 yaw=90\n"
    "logs count=3\n"
    "group name=\"/master/level\"\n"
    "sound name=\"Creek\" position=-20,1,30 group=\"/master/level\" frequency=300 noise=0.7 loop=1 length=500\n"
    "tree name=\"Lone\" position=10,0,10 branches=5\n"
    "forest name=\"Grove\" center=-40,0,0 radius=20 count=5 seed=3 cuttable=0\n"
    "bush position=5,0,-7\n"
    "bushes center=20,0,-20 radius=10 count=4 seed=2\n"
    "reverb name=\"Hall\" position=0,0,40 preset=\"Hangar\" radius=12.5\n"
    "cutter position=20,0,0 yaw=45 presets=\"0,2,-12 0,3,-18\"\n"

    "vegetation file=\"../vegetation/meadow.txt\"\n"
    "sky file=\"../atmosphere/sky.txt\"\n"
    "weather file=\"../weather/drops.txt\" next=45 clouding=12.5 transition=6 rain=90 firstrain=0\n"
    "roof position=-10,0,20 size=4,3,5 yaw=30\n"
    "effects haze=0.02 hazecolor=0.5,0.4,0.3 clouds=0.5 dof=1\n"
    "trails file=\"../ballistics/trail.txt\"\n";

namespace {

// Each wait for a frame to read (the first from the end of the loads, each
// next from the read before it) gives up after ProgramStateBound and closes
// the window: a frame count would run out early on a loaded machine whose
// frames are slow.
// Frames drawn after the resources are in, before the read.
constexpr int SettleFrames = 2;

// Null counts as not loaded, so a drawn surface whose material has no first texture holds the
// frame back until the wait gives up.
bool Loaded(TResource* resource)
{
    return resource && resource->state == TResource::StateLoaded;
}

// Weaker than Loaded: a resource that was not asked for, or whose load ended otherwise, passes
// too, since only a read under way matters here. The pointer must not be null.
bool Settled(TResource* resource)
{
    return resource->state != TResource::StateLoading && resource->state != TResource::StateWaiting;
}

// Every mesh drawn (its node enabled) has its data and the textures of its
// materials loaded, and no read is under way (the run ends with nothing in
// flight).
bool LevelResourcesLoaded()
{
    // The first two loops go over all mesh data and textures, drawn or not, because a read under
    // way for a hidden object would also be in flight when the run ends.
    for (int i = 0; i < g_MeshManager->GetMeshDataCount(); ++i)
        if (!Settled(g_MeshManager->GetMeshData(i)))
            return false;
    for (int i = 0; i < g_TextureManager->GetTextureCount(); ++i)
        if (!Settled(g_TextureManager->GetTexture(i)))
            return false;
    for (int i = 0; i < g_MeshManager->GetMeshCount(); ++i)
    {
        TMesh* mesh = g_MeshManager->GetMesh(i);
        // A hidden mesh is not drawn and so may not have its data loaded; waiting for it could
        // last until the bound.
        if (!mesh->pNode || !mesh->pNode->IsEnabled() || !mesh->pMeshData)
            continue;
        auto* data = static_cast<TDxMeshData*>(mesh->pMeshData);
        if (!Loaded(data))
            return false;
        // Just the material's first texture has to be loaded; the others need only be settled,
        // which the texture loop above has checked.
        for (int s = 0; s < data->surfaceCount; ++s)
            if (data->aSurface[s].pMaterial && !Loaded(data->aSurface[s].pMaterial->aTexture[0]))
                return false;
    }
    return true;
}

// A null node or a node without a body gives the note as constructed, so callers can pass the
// result of a failed search straight in.
TRoundTrip::TBodyNote NoteBody(TNode* node)
{
    TRoundTrip::TBodyNote note;
    // The body is looked up under its base type's name and cast to the PhysX one, because only
    // that has the actor whose presence tells that the body is in the scene.
    auto* body = node ? static_cast<TNxDynamicsBody*>(node->FindObject(TName("TDynamicsBody"))) : nullptr;
    if (!body)
        return note;
    note.found = true;
    note.geometries = body->GetGeometryCount();
    note.dynamic = body->GetDynamic() != 0;
    note.inScene = body->actor != nullptr;
    return note;
}

// The logs, their prop nodes and the log prop's instance.
void NoteRoundTripLogs(TRoundTrip& trip)
{
    trip.trunks = g_GameLogicManager->GetTrunkCount();
    TNode* entrance = g_NodeManager->FindNode(TName("SawmillEntranceLocator"));
    TNode* sawmill = g_NodeManager->FindNode(TName("Sawmill"));
    // Both flags start true only if there is something to check, since the loop can only turn them
    // false: a level without logs must not pass.
    trip.trunksAtTheirProps = trip.trunks > 0;
    trip.logsBehindSawmill = trip.trunks > 0 && entrance && sawmill;
    for (int i = 0; i < trip.trunks; ++i)
    {
        TTrunk* trunk = g_GameLogicManager->GetTrunk(i);
        TNode* node = trunk->pProp ? trunk->pProp->pNode : nullptr;
        // A log waits correctly when its prop reports to the trunk itself and the trunk sleeps and
        // is not active. A trunk without a node fails here, before the loop skips it below.
        trip.trunksAtTheirProps = trip.trunksAtTheirProps && node && trunk->pProp->pMethods == trunk &&
                                  trunk->sleeping == 1 && trunk->active == 0;
        if (!node || !entrance || !sawmill)
            continue;
        if (i == 0)
        {
            trip.firstLogNode = node->name.asChar();
            trip.firstLogNodeEnabled = node->IsEnabled();
        }
        // Farther from the entrance than the hall's middle is.
        const auto distance = [node](const TNode* other) {
            // Elements 12 to 14 of a world matrix are its translation, so this is the distance
            // between the two nodes' origins.
            float sum = 0.0f;
            for (int k = 12; k < 15; ++k)
                sum += (node->worldMatrix.m[k] - other->worldMatrix.m[k]) * (node->worldMatrix.m[k] - other->worldMatrix.m[k]);
            return std::sqrt(sum);
        };
        // The margin of 20 rules out a log beside the hall: at 50 from the entrance and 25 from
        // the hall it passes (50 > 45), at 40 and 25 it fails.
        trip.logsBehindSawmill = trip.logsBehindSawmill && distance(entrance) > distance(sawmill) + 20.0f;
    }
}

// Works from the sound's data outwards: the data named "Creek" lead to their group, then to the
// pooled sound that plays them, and that sound's index tells whether the pool still counts it as
// free.
void NoteRoundTripSounds(TRoundTrip& trip)
{
    auto* data = static_cast<TXAudio2SoundData*>(g_Cluster->__GetUserIdObject(TName("Creek")).Get());
    trip.soundData = data != nullptr;
    // The data depend on their group.
    for (int i = 0; data && i < data->dependencies.Count(); ++i)
        if (const TResource* group = data->dependencies[i].resource)
            trip.soundGroup = group->name.asChar();
    const void* stored = nullptr;
    int32_t size = 0;
    TSoundIndexList free;
    // Block 0 is read as the list of free sounds, but copied only if its size is exactly that of
    // the list; a block of another size would fill the list with bytes that mean something else.
    if (g_SoundManager->GetBlock(0, &stored, &size) == 0 && size == static_cast<int32_t>(sizeof(free)))
        std::memcpy(&free, stored, sizeof(free));
    for (int i = 0; data && i < g_SoundManager->GetSoundCount(); ++i)
    {
        TSound* sound = nullptr;
        // The data pointer, not a name, identifies the placed sound. Its index i is also the value
        // looked up in the free list below.
        if (!g_SoundManager->GetSound(&sound, i) || static_cast<TXAudio2Sound*>(sound)->pSoundData != data)
            continue;
        // A sound without a node is noted with an empty name, so the test that expects "Creek"
        // fails instead of the run crashing.
        trip.placedSoundNode = sound->pNode ? sound->pNode->name.asChar() : "";
        trip.placedSoundFree = free.Find(i) >= 0;
    }
    for (const char* name : {"/master/menu", "/master/game", "/master/common", "/master/common/ambient",
                             "/master/common/ambient/bg", "/master/level"})
        if (!g_SoundManager->FindGroup(TName(name)))
            trip.missingGroups.push_back(name);
    trip.reverbZones = g_XAudio2SoundManager->GetReverbZoneCount();
    if (trip.reverbZones > 0)
    {
        TXAudio2SoundReverb* zone = g_XAudio2SoundManager->ReverbZone(0);
        trip.reverbZoneNode = zone->pNode ? zone->pNode->name.asChar() : "";
        trip.reverbZonePreset = zone->presetIndex;
        trip.reverbZoneDistances[0] = zone->minimum;
        trip.reverbZoneDistances[1] = zone->maximum;
    }
}

// The sound player's menu emitters that resolve to their nodes, and what
// its cluster load played at them, by sound data name and emitter index.
void NoteMenuEmitters(int& resolved, std::vector<std::pair<std::string, int>>& played)
{
    // Holds one entry per emitter index, null where the emitter did not resolve, so that a
    // position in this list is the emitter's index.
    std::vector<TNode*> emitters;
    for (int i = 0; i < TSoundPlayerManager::MenuEmitterCount; ++i)
    {
        TNode* node = TSoundPlayerManager::s_MenuEmitters[i].GetAs<TNode>();
        // An emitter resolves when its reference is to a node and that node has the index in its
        // name: entry 16 must point at "MenuEmitter_16". The test on node keeps the name from
        // being read through null.
        const bool named = TSoundPlayerManager::s_MenuEmitters[i].GetHandle().TypeId() == TNode::TypeId && node &&
                           std::string(node->name.asChar()) == "MenuEmitter_" + std::to_string(i);
        // Adds to the caller's counter and does not reset it, so each record must be passed in
        // once, starting from zero.
        resolved += named ? 1 : 0;
        emitters.push_back(named ? node : nullptr);
    }
    // The pool's lock is held for the whole walk, so that the playing list and the sounds it names
    // cannot change under the loop.
    std::lock_guard<std::recursive_mutex> guard(g_XAudio2SoundManager->PoolLock());
    const TSoundIndexList& playing = g_XAudio2SoundManager->List(TXAudio2SoundManager::ListPlaying);
    for (int i = 0; i < playing.count; ++i)
    {
        const TXAudio2Sound* sound = g_XAudio2SoundManager->Sound(playing.entries[i]);
        const auto at = std::find(emitters.begin(), emitters.end(), sound->pNode);
        // The check on the sound's own node matters: a playing sound without a node would
        // otherwise match the first null entry of the emitters.
        if (sound->pNode && at != emitters.end() && sound->pSoundData)
            played.push_back({sound->pSoundData->name.asChar(), static_cast<int>(at - emitters.begin())});
    }
    // Sorted by name and then index, so the tests can compare with a fixed list whatever order the
    // sounds were started in.
    std::sort(played.begin(), played.end());
}

// Which zone tutorial 1's listener is in, and the preset it hears.
void NoteReverbHeard(TLevelRun& run)
{
    // A negative index means that the listener is in no zone, which is noted as an empty name.
    const int zone = g_XAudio2SoundManager->CurrentReverbZone();
    TNode* node = zone >= 0 ? g_XAudio2SoundManager->ReverbZone(zone)->pNode : nullptr;
    run.reverbZoneHeard = node ? node->name.asChar() : "";
    run.reverbApplied = g_XAudio2SoundManager->AppliedReverbIndex();
}

// Has to run right after the round-trip level's load, while its objects are still in the managers.
// Setting loaded first lets the tests tell a level that was not reached from one with wrong
// contents.
void NoteRoundTrip(TRoundTrip& trip)
{
    trip.loaded = true;
    trip.parameters = g_GameLogicManager->parameters;
    for (const char* name : {"Terrain", "Sawmill", "SawmillEntranceLocator", "Sawmill_Lights", "Sun", "Camera"})
    {
        TNode* node = g_NodeManager->FindNode(TName(name));
        trip.nodes[name] = node != nullptr;
        // The mesh is noted apart from the node because a locator must have a node but no mesh, as
        // the test expects of "SawmillEntranceLocator".
        trip.meshes[name] = node && g_MeshManager->FindMeshByNode(TName(name)) != nullptr;
    }
    for (int i = 0; i < g_LightManager->GetLightCount(); ++i)
    {
        TLight* light = g_LightManager->GetLight(i);
        if (light->kind != TLight::KindDirectional)
            continue;
        ++trip.directionalLights;
        // Holds the answer for the last directional light found, which is clear only together with
        // a count of one; the test checks both.
        trip.sunInActiveSceneSet = g_RenderSceneManager->GetRenderSceneCount() > 0 &&
                                   g_RenderSceneManager->GetRenderScene(0)->pLightSet == light->pLightSet;
    }
    // The game logic's own names come from its table, so an action added there is checked here
    // without a change; the loop below adds five names by hand.
    std::vector<const char*> actions(TGameLogicManager::ActionNames,
                                     TGameLogicManager::ActionNames + TGameLogicManager::ActionCount);
    for (const char* name : {"handbrake", "togglehandbrake", "zoomin", "zoomout", "cameramode"})
        actions.push_back(name);
    for (const char* name : actions)
        if (!g_InputManager->FindAction(TName(name)))
            trip.missingActions.push_back(name);
    trip.bushes = g_GameLogicManager->GetBushCount();
    if (const TBush* bush = g_GameLogicManager->GetBush(0))
    {
        trip.firstBush[0] = bush->position.x;
        trip.firstBush[1] = bush->position.y;
        trip.firstBush[2] = bush->position.z;
    }
    trip.syncRecords = g_GameLogicManager->GetMachineRecordCount();
    trip.vegetationAreas = g_VegetationManager ? g_VegetationManager->GetAreaCount() : 0;
    trip.vegetationClusters = g_VegetationManager ? g_VegetationManager->GetClusterCount() : 0;
    trip.trees = g_GameLogicManager->GetTreeCount();
    // The flag is added as a number, which gives a count as long as it is 0 or 1.
    for (int i = 0; i < trip.trees; ++i)
        trip.cuttableTrees += g_GameLogicManager->GetTree(i)->cuttingenabled;
    if (TTree* tree = g_GameLogicManager->GetTree(0))
    {
        if (tree->pProp && tree->pProp->pNode)
            trip.standingNode = tree->pProp->pNode->name.asChar();
        // The tree's imposter prop is the lying tree, which has to be hidden while the standing
        // one is shown.
        if (tree->pImposterProp && tree->pImposterProp->pNode)
        {
            trip.lyingNode = tree->pImposterProp->pNode->name.asChar();
            trip.lyingNodeEnabled = tree->pImposterProp->pNode->IsEnabled();
        }
        // Any instance of each pool: they are alike.
        for (int i = 0; i < g_PropManager->GetPropDataCount(); ++i)
        {
            TPropData* instance = g_PropManager->GetPropData(i);
            // Instances that share a name overwrite each other's note, so the map ends with one
            // entry per name, the last instance's. "Log" gets its entry here too, before the trees
            // alone go on to the parts below.
            trip.bodies[instance->name.asChar()] = NoteBody(instance->FindNode(TName("Dynamics_Body")));
            if (instance->name != TName("Tree_Lying") && instance->name != TName("Tree_Standing"))
                continue;
            const bool lying = instance->name == TName("Tree_Lying");
            std::map<std::string, bool>& parts = lying ? trip.lyingParts : trip.standingParts;
            for (const char* part : {"Dynamics_Body", "Tree_Standing_trunkSign", "EndPointLocator1", "EndPointLocator2",
                                     "Debranching"})
                parts[part] = instance->FindNode(TName(part)) != nullptr;
            // The branches hang under "Debranching" and are counted for a lying instance only; a
            // standing one is expected not to have that node.
            if (TNode* branches = lying ? instance->FindNode(TName("Debranching")) : nullptr)
            {
                trip.branches = branches->GetChildCount();
                // Reset for each instance, as the sum would otherwise grow over the pool: two
                // lying trees of five branches would give 10 instead of 5.
                trip.branchBodies = 0;
                for (int k = 0; k < branches->GetChildCount(); ++k)
                {
                    const TRoundTrip::TBodyNote note = NoteBody(branches->GetChild(k));
                    // A branch counts only if it has a body that simulates with exactly one
                    // geometry, so five branches of which one lacks its box give 4.
                    trip.branchBodies += note.found && note.dynamic && note.geometries == 1 ? 1 : 0;
                }
            }
        }
    }
    TCamera* camera = g_CameraManager->GetCameraCount() > 0 ? g_CameraManager->GetCamera(0) : nullptr;
    trip.cameraNode = camera && camera->pNode ? camera->pNode->name.asChar() : "";
    // Starts false without viewports, so an empty manager does not pass; the loop then needs the
    // flag on each one.
    trip.viewportsDrawnByManager = g_ViewportManager->GetViewportCount() > 0;
    for (int i = 0; i < g_ViewportManager->GetViewportCount(); ++i)
        trip.viewportsDrawnByManager =
            trip.viewportsDrawnByManager && (g_ViewportManager->GetViewport(i)->flags & TViewport::FlagDrawnByManager);
}

// Follows the cutter through the managers that know it: nodes, game logic, skeleton and animation,
// vehicle and orbit camera. Where an object is not found its fields stay as constructed, and the
// test fails on them rather than the run.
void NoteRoundTripCutter(TRoundTrip& trip)
{
    const char* const parts[] = {"Cutter", "Cutter_locator", "Cutter_spotLight", "Cutter_player", "Particles",
                                 "ExhaustParticles"};
    for (const char* name : parts)
    {
        TNode* node = g_NodeManager->FindNode(TName(name));
        trip.cutterNodes[name] = node != nullptr;
        // False both for a hidden node and for one that was not found; the entry in cutterNodes
        // tells the two apart.
        trip.cutterNodesEnabled[name] = node && node->IsEnabled();
    }
    const TCutter& cutter = *g_GameLogicManager->GetCutter();
    trip.cutterInitialized = cutter.initialized != 0;
    const auto is = [](const TNode* node, const char* name) {
        return node && std::string(node->name.asChar()) == name;
    };
    TSkeleton* skeleton = g_SkeletonManager->FindSkeleton(TName("TractorCutter_Skeleton"));
    TAnimation* cut = g_AnimationManager->LookupAnimation(TName("TractorCutter_AnimCut"));
    // The skeleton and the cut must also exist: if a lookup and the record's pointer were both
    // null, comparing them alone would pass.
    trip.cutterRecordPointsAtItsParts =
        is(cutter.pCutterLocator, "Cutter_locator") && is(cutter.pSpotLight, "Cutter_spotLight") &&
        is(cutter.pPlayer, "Cutter_player") && is(cutter.pParticles, "Particles") &&
        is(cutter.pExhaustParticle, "ExhaustParticles") && skeleton && cutter.pCutterSkeleton == skeleton &&
        cut && cutter.pAniCutting == cut;
    if (skeleton)
    {
        trip.skeletonInstructions = skeleton->function.instructionCount;
        const TSkeletonInstruction& layer = skeleton->function.aInstruction[0];
        // The stored destination leaves out RegisterBase, so it is added before comparing with 32.
        // The layer must also read slot 0, and slot 0 must hold the cut that was looked up by
        // name.
        trip.skeletonPlaysTheCut = layer.destination + TSkeleton::RegisterBase == 32 && layer.sourceA == 0 &&
                                   skeleton->function.aAnimation[0] == cut && cut;
    }
    if (cut)
    {
        // The animation's own length comes first; when it is not positive, the length of its data
        // is used, and 0 if it has none.
        trip.cutFrames = cut->GetLength() > 0 ? cut->GetLength() : (cut->pAnimationData ? cut->pAnimationData->length : 0);
        trip.cutStoppedAtStart = cut->state == TAnimation::StateStopped && cut->time == 0.0f;
    }
    const int index = g_VehicleManager->FindVehicle(TName("Cutter"));
    if (TVehicle* vehicle = index >= 0 ? g_VehicleManager->GetVehicle(index) : nullptr)
    {
        trip.cutterWheels = vehicle->wheelCount;
        // A wheel's shape counts only if it is of the wheel kind and belongs to the vehicle's own
        // body, so a shape left on another body lowers the count.
        for (int w = 0; w < vehicle->wheelCount; ++w)
            trip.cutterWheelShapes += vehicle->aWheelGeometry[w] &&
                                      vehicle->aWheelGeometry[w]->GetKind() == TDynamicsGeometry::KindWheel &&
                                      vehicle->aWheelGeometry[w]->GetBody() == vehicle->pBody;
        auto* body = static_cast<TNxDynamicsBody*>(vehicle->pBody);
        trip.cutterBodyInScene = body && body->actor && is(body->pNode, "Cutter");
        for (TGameSound* sound : vehicle->sound.aSound)
            trip.cutterSounds += sound != nullptr;
        trip.cutterSoundEnabled = vehicle->sound.enabled != 0;
        trip.cutterLights[0] = vehicle->frontLightCount;
        trip.cutterLights[1] = vehicle->stopLightCount;
        trip.cutterLights[2] = vehicle->reverseLightCount;
        trip.cutterHandbrakeLatched = (vehicle->attribute & TVehicle::HandbrakeLatched) != 0;
        const TGameVehicle* record = g_GameLogicManager->GetMachineRecord(TGameLogicManager::MachineCutter);
        // The record must point at both the game's cutter and the vehicle found by name, which
        // ties the sync record to the same machine as the checks above.
        trip.syncRecordHoldsTheCutter = record && record->pCutter == &cutter && record->pGameVehicle == vehicle;
    }
    if (TOrbitCamera* orbit = g_GameLogicManager->GetOrbitCamera(
            g_GameLogicManager->FindOrbitCamera(TName("Cutter_Orbit_Camera"))))
    {
        if (orbit->pNode && orbit->pNode->GetParent())
            trip.orbitPivotParent = orbit->pNode->GetParent()->name.asChar();
        // The chain has to be chassis, pivot, arm, camera: the arm is the pivot's child and
        // carries the camera. With the camera on another node the orbit would turn without it.
        trip.orbitArmCarriesACamera = orbit->pNodeX && orbit->pCamera && orbit->pCamera->pNode == orbit->pNodeX &&
                                      orbit->pNodeX->GetParent() == orbit->pNode;
        trip.orbitPresets = orbit->targetcount;
        // Counts the actions that were found, so a binding whose name did not resolve shows as 7
        // instead of 8.
        for (TInputAction* action : {orbit->pRotateLeft, orbit->pRotateRight, orbit->pRotateUp, orbit->pRotateDown,
                                     orbit->pMouseRightKey, orbit->pZoomIn, orbit->pZoomOut, orbit->pCamMode})
            trip.orbitActions += action != nullptr;
    }
}

// The ground under the origin, found by the collision manager's ray.
void NoteRoundTripGround(TRoundTrip& trip)
{
    TCollisionRay ray;
    // The ray runs upwards through the origin from y = -100 to y = 100. The terrain's height is 6,
    // so the span holds the ground wherever the seed puts it.
    ray.SetFromPoints(TVector(0.0f, -100.0f, 0.0f, 1.0f), TVector(0.0f, 100.0f, 0.0f, 1.0f));
    TCollisionResult result{};
    // Has all bits set before the cast, so the mask leaves no collision mesh out.
    result.mask = 0xFFFFFFFFu;
    trip.groundHit = g_CollisionManager->RaycastClosest(&ray, &result) != 0 && result.pCollisionMesh;
    if (trip.groundHit)
    {
        trip.groundHitNode = result.pCollisionMesh->pNode ? result.pCollisionMesh->pNode->name.asChar() : "";
        trip.groundHitNormalY = result.normal.y;
    }
}

// A "spectator" camera on a node of its name, its lens the main camera's.
bool HasSpectator()
{
    TCamera* spectator = g_CameraManager->FindCamera(TName("spectator"));
    // The level's main camera is the first in the array. The check below that the two differ fails
    // a level whose spectator has taken that place, or that has no other camera.
    TCamera* main = g_CameraManager->GetCameraCount() > 0 ? g_CameraManager->GetCamera(0) : nullptr;
    return spectator && main && spectator != main && spectator->pNode &&
           std::string(spectator->pNode->name.asChar()) == "spectator" &&
           spectator->focalLength == main->focalLength && spectator->farClip == main->farClip;
}

// The cutter's camera hangs on its chassis: the frame waits until the
// tractor has settled on its springs (it no longer sinks or rocks) and then
// holds it asleep, so that the frame does not depend on how long the
// resources took to load.
bool CutterSettled()
{
    const int index = g_VehicleManager ? g_VehicleManager->FindVehicle(TName("Cutter")) : -1;
    TVehicle* vehicle = index >= 0 ? g_VehicleManager->GetVehicle(index) : nullptr;
    // A level without a cutter or its body has nothing to settle; returning true keeps the frame
    // from waiting for it until the bound.
    if (!vehicle || !vehicle->pBody)
        return true;
    const TVector v = vehicle->pBody->GetLinearVelocity(), w = vehicle->pBody->GetAngularVelocity();
    // The turning speed is compared squared, so 1e-4 stands for 0.01: a spin of (0.006, 0, 0.009)
    // gives 0.000117 and still waits. Sideways speed is not looked at, only sinking and rocking.
    if (std::abs(v.y) > 0.01f || w.x * w.x + w.y * w.y + w.z * w.z > 1e-4f)
        return false;
    vehicle->pBody->PutToSleep(0);
    return true;
}

// Must run on the same update as the frame's read, so that the noted screen position belongs to
// the picture whose pixels the test looks up there.
void NoteSawmillOnScreen(TLevelRun& run)
{
    TCamera* camera = g_CameraManager->GetMainCamera();
    TNode* sawmill = g_NodeManager->FindNode(TName("Sawmill"));
    if (!camera || !sawmill)
        return;
    run.mainCameraNode = camera->pNode ? camera->pNode->name.asChar() : "";
    // Brings the camera's matrices up to date before they are used; both the camera-space x and
    // the screen point below depend on them.
    camera->UpdateMatrices();
    // A point of the hall's roof, high on the screen: the mirrored place
    // lies above the tutorial's page on the HUD's left.
    const TVector hall = sawmill->worldMatrix.TransformPoint(TVector(-4.0f, 7.25f, 6.5f, 1.0f));
    // The sign tells the side the hall is on before projection. The test wants it negative and the
    // screen point right of the middle, which together show the projection's mirroring.
    run.sawmillCameraX = camera->view.TransformPoint(hall).x;
    const TVector screen = camera->WorldToScreen(TVector(hall.x, hall.y, hall.z, 1.0f));
    run.sawmillScreen[0] = screen.x;
    run.sawmillScreen[1] = screen.y;
}

void NoteSky(TSkyNote& note)
{
    note.atmospheres = g_AtmosphereManager ? g_AtmosphereManager->atmospheres.Count() : 0;
    // Without an atmosphere the rest keeps its constructed values; otherwise the first one alone
    // is described.
    if (note.atmospheres == 0)
        return;
    const TAtmosphere& sky = g_AtmosphereManager->atmospheres[0];
    note.mode = sky.mode;
    note.node = sky.pNode ? sky.pNode->name.asChar() : "";
    note.nodeEnabled = sky.pNode && sky.pNode->IsEnabled();
    note.sun = sky.pSun != nullptr;
    note.clouds = sky.aAmbientCloud.count;
    note.rainClouds = sky.aRainCloud.count;
    note.stars = sky.aStars.count;
    note.lightNode = sky.pLight ? sky.pLight->name.asChar() : "";
    for (int i = 0; i < g_LightManager->GetLightCount(); ++i)
    {
        const TLight* light = g_LightManager->GetLight(i);
        if (light->kind != TLight::KindDirectional)
            continue;
        ++note.directionalLights;
        // Counts the directional lights on the sky's own light node. One here and one in all means
        // that the sky drives the level's sun and did not add a second.
        note.lightsOnSkyLightNode += light->pNode && light->pNode == sky.pLight ? 1 : 0;
    }
}

// The level runs (its start countdown is over) and the cutter, the
// player's machine, has found the tree in front of it: the HUD shows its
// radar and the tutorial's page for the cut. Every load passes the
// countdown's frames first, so a frame read before this would show the
// HUD with or without them as the load's speed fell.
bool CutterFoundItsTree()
{
    return g_GameLogicManager->parameters.state == TLevelState::Running && g_GameLogicManager->CutterHasTarget();
}

// The menu's fader, shown black by every rebuild of the UI, has faded out.
bool FaderGone()
{
    // No menu manager or no fader also counts as gone, since nothing then covers the picture.
    return !g_GameMenuManager || !g_GameMenuManager->pFader || !g_GameMenuManager->pFader->IsVisible();
}

// "data/level6.data" gives "level6".
std::string LevelStem(const std::string& path)
{
    return fs::path(path).stem().string();
}

// The test manager that drives the run as a small state machine: it loads the queue, waits until
// readyFrame is set, lets the settle frames pass, reads a frame and waits again, until the last
// phase or a timeout closes the window.
class TLevelScript : public TTestManager
{
public:
    TLevelScript() { flags = 0; }

    void UpdateManager(float dt) override
    {
        (void)dt;
        // Without a record to fill the script does nothing, so a program run that RunLevels did
        // not start is left alone. Updates before the device is ready are not counted, which makes
        // the first counted one the right place to load.
        if (!run || !g_DeviceManager->IsDeviceReady())
            return;
        if (frame++ == 0)
        {
            started = std::chrono::steady_clock::now();
            // Shown as a level the menu started: the game, not the menu,
            // after each rebuild of the UI.
            if (g_GameMenuManager)
                g_GameMenuManager->showMenuAfterRebuild = 0;
            // Noted before the queue's first load, so that the menu repository and its sounds are
            // seen as the start-up alone left them.
            run->menuAtStart = g_ResourceManager->FindRepository(RepositoryIds::Menu) != nullptr;
            NoteMenuEmitters(run->startMenuEmitters, run->startSoundsAtEmitters);
        }
        // Every repository in the first update, before any frame is drawn:
        // nothing any of them holds is drawn, and so loaded, before the
        // next one replaces it.
        for (; next < queue.size(); ++next)
        {
            const std::string& path = queue[next];
            // The load comes before all the notes, which read whatever the managers hold now. Its
            // result is kept and a failure does not stop the queue, so the tests can name each
            // level that failed.
            run->loads.push_back({path, g_ResourceManager->LoadRepository(path.c_str(), 0)});
            if (!HasSpectator())
                run->withoutSpectator.push_back(path);
            if (path.rfind("data/", 0) == 0 || path == roundTripPath)
                NoteLook(run->looks[fs::path(path).stem().string()]);
            // The prefix tells the built levels from the round-trip level, which lies outside
            // data/ and gets no goals.
            if (path.rfind("data/", 0) == 0)
                NoteGoals(run->goals[LevelStem(path)]);
            if (path.find("level_tutorial3.data") != std::string::npos)
                NotePuller(run->tutorialThreePuller);
            if (path.find("level11.data") != std::string::npos)
            {
                NoteMachines(run->levelElevenMachines);
                NoteCranes(run->levelElevenCranes);
            }
            if (path.find("level_tutorial4.data") != std::string::npos)
                NoteLifterAndTruck(run->tutorialFourMachines);
            if (path.find("level9.data") != std::string::npos)
                NoteChipTruck(run->levelNineChipTruck);
            // The file name is matched with its ending and without a separator: "level2.data" is
            // not part of "level12.data" nor of "level_tutorial2.data", so one level alone
            // matches.
            if (path.find("level2.data") != std::string::npos)
                NotePlayers(run->levelTwoPlayers);
            // Tutorial 1, whose frames are read, has its keys pressed at the
            // end of the run.
            if (path != roundTripPath && next + 1 < queue.size())
                NoteMachineKeys(run->machineKeys[LevelStem(path)]);
            // These notes are taken before the loop goes on, because the next repository replaces
            // the round-trip level and its objects.
            if (path == roundTripPath)
            {
                NoteRoundTrip(run->roundTrip);
                NoteSky(run->roundTripSky);
                NoteRoundTripCutter(run->roundTrip);
                NoteRoundTripGround(run->roundTrip);
                NoteRoundTripLogs(run->roundTrip);
                NoteRoundTripSounds(run->roundTrip);
                NoteMenuEmitters(run->roundTrip.menuEmitters, run->roundTrip.soundsAtEmitters);
            }
            // Restarted after each load, so the time spent loading does not count against the wait
            // for the first frame.
            started = std::chrono::steady_clock::now();
        }
        // The order matters: CutterSettled puts the tractor to sleep, so it comes last and is
        // reached only once the other conditions hold. Once set, readyFrame stays until a read
        // changes it.
        if (!closing && readyFrame < 0 && CutterFoundItsTree() && LevelResourcesLoaded() && FaderGone() &&
            CutterSettled())
            readyFrame = frame;
        // Ready at frame 120 means a read at frame 122. If readiness does not come within the
        // bound, the window is closed with the remaining frames unread, and the tests report their
        // empty buffers.
        if (!closing && readyFrame >= 0 && frame >= readyFrame + SettleFrames)
            ReadNextFrame();
        else if (!closing && std::chrono::steady_clock::now() - started > ProgramStateBound)
            Close();
    }

    // The frame as the level starts, then with every effect on and film
    // grain, then without film grain; each read once a setting had a frame
    // drawn with it.
    void ReadNextFrame()
    {
        // Each read gives the next one a full waiting time of its own.
        started = std::chrono::steady_clock::now();
        int width = 0, height = 0;
        // The phase advances before the work is done, so each case runs once. A case either
        // returns, having set its own next step, or breaks to the shared wait at the end.
        switch (phase++)
        {
        case 0:
            D3D9Control::ReadWindow(g_Dx.device, run->frame, run->width, run->height);
            NoteSawmillOnScreen(*run);
            NoteReverbHeard(*run);
            if (TTexture* haze = g_EffectsManager->transition.current.GetHazeTexture())
                run->hazeTexture = haze->name.asChar();
            // Read before any switch is set below, so it shows what the level and the haze pass
            // themselves left.
            run->hazeSwitch = SwitchValue("effect_haze");
            // Tutorial 1 again with the vegetation range 0.
            TVegetationManager::GetRangeVariable().SetInt(0);
            // The back of the queue is tutorial 1, because RunLevels puts it last. Loading it
            // again makes the range of 0 take effect from the start of the level.
            g_ResourceManager->LoadRepository(queue.back().c_str(), 0);
            // Read after the load to show whether the level's load changed the range that was just
            // set.
            run->rangeAfterLoad = TVegetationManager::GetRangeVariable().GetValue().ToFloat();
            // The level starts over, so all the conditions have to be met again, its countdown
            // included. Falling through to the shared line would read a frame after just two
            // updates.
            readyFrame = -1;
            return;
        case 1:
            // The size goes to locals from here on; the record keeps the first frame's width and
            // height.
            D3D9Control::ReadWindow(g_Dx.device, run->frameWithoutVegetation, width, height);
            for (const char* name : {"effect_haze", "effect_dof", "effect_overlay", "effect_edgeaa",
                                     "effect_motionblur", "effect_motionblurss", "effect_filmgrain",
                                     "ambient_occlusion"})
                SetSwitch(name, 1);
            break;
        case 2:
            // This frame was drawn with all the switches on. Film grain alone is then turned off,
            // so the next frame differs from this one by that setting and the test can lay the
            // difference to it.
            D3D9Control::ReadWindow(g_Dx.device, run->grainFrame, width, height);
            SetSwitch("effect_filmgrain", 0);
            break;
        default:
            D3D9Control::ReadWindow(g_Dx.device, run->plainFrame, width, height);
            // Keys are pressed only after the last read, so that a moving machine cannot show in
            // any of the frames.
            NoteMachineKeys(run->machineKeys[LevelStem(queue.back())]);
            Close();
            return;
        }
        // Only a setting changed and the level stays loaded, so the settle frames are enough
        // before the next read.
        readyFrame = frame;
    }

    static TVariable* FindSwitch(const char* identifier)
    {
        // Variables form one linked list, searched by the text of their identifier; the first
        // match wins.
        for (TVariable* variable = TVariable::First(); variable; variable = variable->next)
            if (std::strcmp(variable->identifier, identifier) == 0)
                return variable;
        return nullptr;
    }
    static int SwitchValue(const char* identifier)
    {
        TVariable* variable = FindSwitch(identifier);
        // An unknown variable gives -1, so a test can tell it from a switch that is off.
        return variable ? variable->value.ToInt() : -1;
    }
    static void SetSwitch(const char* identifier, int value)
    {
        // An unknown identifier is passed over without a report.
        if (TVariable* variable = FindSwitch(identifier))
            variable->SetValue(TVariableValue::Int(value));
    }

    // Ends the run the way a user would, by a close event for the program's own window, so the
    // program leaves its loop and shuts down by itself. Setting closing first keeps later updates
    // from reading again or queueing a second event.
    void Close()
    {
        closing = true;
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SDL_GetWindowID(__GetSDLWindow(g_DeviceManager->GetWindowHandle()));
        SDL_PushEvent(&event);
    }

    // Points at the record inside RunLevels and does not own it; null except while that function's
    // program run is under way.
    TLevelRun* run = nullptr;
    std::vector<std::string> queue;
    // Compared with whole queue entries, so it has to be spelled exactly as the round-trip level
    // is queued.
    std::string roundTripPath;
    size_t next = 0;
    int frame = 0;
    std::chrono::steady_clock::time_point started;
    // -1 while the script waits for the level, otherwise the frame from which the settle frames
    // are counted.
    int readyFrame = -1;
    int phase = 0;
    bool closing = false;
};

TLevelScript s_LevelScript;
// The constant exists for its initialiser, which registers the script before main runs. It stands
// after s_LevelScript because objects of one source file are initialised in order, so the script
// is constructed by then.
[[maybe_unused]] const int s_LevelScriptRegistered =
    g_ManagerManager->RegisterManager("Test", "Test", &g_TestManager, &s_LevelScript);

} // namespace

// The first call does the whole run and blocks until the program has ended; later calls return the
// same record. A test therefore sees the run's results in any order, and a failed run is not tried
// again.
const TLevelRun& RunLevels()
{
    static TLevelRun run;
    static const bool ran = [] {
        // Lives until the lambda returns, after the program has ended, so its files are there for
        // the whole run.
        TemporaryFolder folder;
        ShippedStartUp::CopyData(folder.Path());
        // The round-trip level, built from a copy of the shipped content.
        fs::copy(QUELLARY_CONTENT_ROOT, folder.Path() / "content", fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path() / "content/levels"))
            if (entry.path().extension() == ".level")
                fs::remove(entry.path());
        // The unnamed stream is closed at the end of this statement, so the source is complete on
        // disk before the builder reads it.
        std::ofstream(folder.Path() / "content/levels/level7.level") << RoundTripSource;
        const std::string build = std::string(LEVEL_BUILDER_PATH) + " content/levels/level7.level roundtrip.data";
        // Reports the failure but goes on, so the built levels are still loaded and their tests
        // still tell something.
        if (std::system(build.c_str()) != 0)
            ADD_FAILURE() << "the round-trip level was not built";
        s_LevelScript.roundTripPath = "roundtrip.data";
        s_LevelScript.queue.push_back("roundtrip.data");
        // Every built level; tutorial 1 last, whose frame is read.
        std::vector<std::string> levels;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUELLARY_DATA_PATH) / "data"))
            if (entry.path().extension() == ".data" && entry.path().stem() != "level_tutorial1")
                levels.push_back(entry.path().filename().string());
        // Directory order is not defined, so the names are sorted to load them the same way each
        // time. The order is by text: level1, level10, level11, level12 and their bonus level come
        // before level2.
        std::sort(levels.begin(), levels.end());
        levels.push_back("level_tutorial1.data");
        for (const std::string& level : levels)
        {
            // The levels are loaded from the copy, under the same relative path that the script
            // uses as its queue entry and as the key of its notes.
            fs::copy_file(fs::path(QUELLARY_DATA_PATH) / "data" / level, folder.Path() / "data" / level);
            s_LevelScript.queue.push_back("data/" + level);
        }
        s_LevelScript.run = &run;

        // Returns once the window has been closed, by the script's last phase or its timeout.
        const ShippedStartUp::TResult result = ShippedStartUp::Run(folder.Path());
        run.result = result.result;
        run.log = result.log;
        // Cut off again, so that a later program run in the same process does not write into the
        // finished record.
        s_LevelScript.run = nullptr;
        return true;
    }();
    (void)ran;
    return run;
}
