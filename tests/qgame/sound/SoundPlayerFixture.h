#pragma once
// The sound player's tests: over the sound pool fixture (the real sound
// manager on SDL's dummy audio) and a fresh cluster registry, the groups
// "/master", "/master/menu", "/master/game" and "/master/common/ambient/bg",
// sound data under every name the sound player plays (loops loop; all share
// one short tone), a sound player of the test's own and a fake game. Menu
// emitters, when a test wants them, are nodes of a node manager.
#include "SoundPoolFixture.h"
#include "PropTestDynamics.h"
#include "core/cluster/TCluster.h"
#include "engine/system/TNodeManager.h"
#include "qgame/sound/SoundPlayerSounds.h"
#include "qgame/sound/TSoundPlayerGame.h"
#include "qgame/sound/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"

#include <set>
#include <string>
#include <vector>

// A game whose answers the test sets.
class TFakeSoundPlayerGame : public TSoundPlayerGame
{
public:
    TFakeSoundPlayerGame()
    {
        for (int& id : control)
            id = -1;
    }
    int IsInGame() override { return inGame; }
    int GetActiveMachine() override { return activeMachine; }
    TVehicle* GetMachineVehicle(int kind) override { return kind >= 0 && kind < 9 ? vehicles[kind] : nullptr; }
    int GetMachineControlPlayerId(int kind) override { return kind >= 0 && kind < 9 ? control[kind] : -1; }
    int IsConnected() override { return connected; }

    int inGame = 0;
    int activeMachine = -1;
    int connected = 0;
    TVehicle* vehicles[9] = {};
    int control[9];
};

// A body that moves at the velocity the test gives it.
class TMovingBody : public TPropTestBody
{
public:
    TMovingBody() : TPropTestBody(events, "body") {}
    TVector GetLinearVelocity() override { return linear; }
    std::vector<std::string> events;
};

class SoundPlayerTest : public SoundPoolTest
{
protected:
    static constexpr int MaxSounds = 64;
    static constexpr int PoolSize = 48;
    enum GroupIndex
    {
        Master,
        Menu,
        Game,
        Ambient,
        GroupCount
    };

    void SetUp() override
    {
        // A registry of the test's own, before any manager registers.
        previousCluster = g_Cluster;
        g_Cluster = new TCluster();
        SoundPoolTest::SetUp();
        previousPlayer = g_SoundPlayerManager;
        player = TrackedNew<TSoundPlayerManager>();
        g_SoundPlayerManager = player;
        g_SoundPlayerGame = &game;
        TSoundPlayerManager::s_MusicCounter = 0;
        for (TLazyReference& emitter : TSoundPlayerManager::s_MenuEmitters)
            emitter.Set(TClusterHandle());
        const char* const groupNames[GroupCount] = {"/master", "/master/menu", "/master/game",
                                                    "/master/common/ambient/bg"};
        for (int i = 0; i < GroupCount; ++i)
        {
            groups[i].name = TName(groupNames[i], 1);
            groups[i].state = TResource::StateLoaded;
            if (i != Master)
                groups[i].dependencies.Add(TResourceLink{0, 1, &groups[Master]});
        }
    }
    void TearDown() override
    {
        player->OnClusterUnload();
        for (TLazyReference& emitter : TSoundPlayerManager::s_MenuEmitters)
            emitter.Set(TClusterHandle());
        g_SoundPlayerGame = nullptr;
        TrackedDelete(player);
        g_SoundPlayerManager = previousPlayer;
        if (nodeManager)
        {
            nodeManager->SetArray(TNode::TypeId, nullptr, 0);
            TrackedDelete(nodeManager);
            g_NodeManager = previousNodes;
        }
        manager->_Stop();
        manager->SetArray(TSound::TypeId, nullptr, 0);
        manager->SetArray(TSoundData::TypeId, nullptr, 0);
        manager->SetArray(TSoundGroup::TypeId, nullptr, 0);
        SoundPoolTest::TearDown();
        delete g_Cluster;
        g_Cluster = previousCluster;
    }

    // Every name the sound player plays, but those left out.
    static std::vector<std::string> SoundNames()
    {
        namespace sounds = SoundPlayerSounds;
        std::vector<std::string> names;
        for (int i = 0; i < sounds::NameCount; ++i)
            names.push_back(sounds::Text(static_cast<sounds::Name>(i)));
        for (int list = 0; list < sounds::ListCount; ++list)
        {
            TSoundList& variants = sounds::Variants(static_cast<sounds::List>(list));
            for (int i = 0; i < variants.Count(); ++i)
                names.push_back(variants.Entry(i).GetText());
        }
        return names;
    }

    static bool IsLoop(const std::string& name)
    {
        static const std::set<std::string> oneShots = {
            "CutterEngineOn", "CutterEngineOff", "ChipTruckEngineOn", "ChipTruckEngineOff", "LifterEngineOn",
            "LifterEngineOff", "PullerEngineOn", "PullerEngineOff", "CutterSawOn", "CutterSawOff", "PlayerSawOn",
            "HydraulicsOn", "HydraulicsOff", "HandBrake", "BrakeVent", "ButtonClick", "ButtonAxeCreak",
            "PullerJointLock", "Debranching", "Ambient01", "Ambient02", "Ambient03"};
        return !oneShots.count(name) && name.rfind("ButtonAxe0", 0) != 0 && name.rfind("Dialog", 0) != 0 &&
               name.rfind("Tree", 0) != 0 && name.rfind("Bush0", 0) != 0;
    }

    // The sound data of the names (all of them unless told), in the game
    // group, named by user ids; audio running over a pool of PoolSize.
    void StartAudio(const std::set<std::string>& leftOut = {})
    {
        const uint32_t offset = builder->AddBytes(SoundDataWriter::ConstantPcm(1, 50, 1000));
        const uint32_t size = static_cast<uint32_t>(SoundDataWriter::ConstantPcm(1, 50, 1000).size());
        for (const std::string& name : SoundNames())
        {
            if (leftOut.count(name))
                continue;
            TXAudio2SoundData& data = playerData[playerDataCount];
            data.name = TName(name.c_str(), 1);
            data.repositoryId = RepositoryId;
            data.offset = offset;
            data.size = size;
            data.dataFlags = IsLoop(name) ? TXAudio2SoundData::FlagLoop : 0;
            data.state = TResource::StateLoaded;
            data.dependencies.Add(TResourceLink{0, 1, &groups[Game]});
            g_Cluster->AddUserId(data.name, TClusterHandle::Make(TSoundData::TypeId, playerDataCount));
            ++playerDataCount;
        }
        builder->Write("sounds.data");
        ASSERT_EQ(resources->LoadRepository("sounds.data", TResourceManager::LoadAdditive | TResourceManager::LoadSilent),
                  0);
        sounds = std::make_unique<TXAudio2Sound[]>(PoolSize);
        manager->SetArray(TSoundGroup::TypeId, groups, GroupCount);
        manager->SetArray(TSoundData::TypeId, playerData, playerDataCount);
        manager->SetArray(TSound::TypeId, sounds.get(), PoolSize);
        g_Cluster->__BuildTypeTable();
        manager->_Start();
        ASSERT_NE(TXAudio2SoundManager::Engine(), nullptr);
    }

    // Nodes named by handles, for menu emitters.
    void MakeNodes(int count)
    {
        previousNodes = g_NodeManager;
        nodeManager = TrackedNew<TNodeManager>();
        g_NodeManager = nodeManager;
        nodes = std::make_unique<TNode[]>(static_cast<size_t>(count));
        nodeManager->SetArray(TNode::TypeId, nodes.get(), count);
        g_Cluster->__BuildTypeTable();
    }

    TXAudio2Sound* Handle(int role) { return static_cast<TXAudio2Sound*>(player->GetHandle(role).sound); }
    // The name of the data a sound plays; empty without one.
    static std::string DataName(const TSound* sound)
    {
        const TXAudio2Sound* pooled = static_cast<const TXAudio2Sound*>(sound);
        return pooled && pooled->pSoundData ? pooled->pSoundData->name.asChar() : "";
    }
    // The names of the playing sounds, in the order of the playing list.
    std::vector<std::string> Playing()
    {
        std::vector<std::string> names;
        const TSoundIndexList& playing = List(TXAudio2SoundManager::ListPlaying);
        for (int i = 0; i < playing.count; ++i)
            names.push_back(DataName(manager->Sound(playing.entries[i])));
        return names;
    }
    // The playing sound of that data made last; null when none.
    TXAudio2Sound* LastPlaying(const std::string& name)
    {
        const TSoundIndexList& playing = List(TXAudio2SoundManager::ListPlaying);
        for (int i = playing.count - 1; i >= 0; --i)
        {
            TXAudio2Sound* sound = manager->Sound(playing.entries[i]);
            if (DataName(sound) == name)
                return sound;
        }
        return nullptr;
    }

    TSoundPlayerManager* player = nullptr;
    TFakeSoundPlayerGame game;
    TXAudio2SoundGroup groups[GroupCount];
    TXAudio2SoundData playerData[MaxSounds];
    int playerDataCount = 0;
    TNodeManager* nodeManager = nullptr;
    std::unique_ptr<TNode[]> nodes;

private:
    TCluster* previousCluster = nullptr;
    TSoundPlayerManager* previousPlayer = nullptr;
    TNodeManager* previousNodes = nullptr;
};
