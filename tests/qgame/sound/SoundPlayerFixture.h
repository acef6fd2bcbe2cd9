#pragma once
// The sound player's tests: over the sound pool fixture (the real sound
// manager on SDL's dummy audio), a fresh cluster registry, a node manager
// and a sound player of the test's own, and a fake game. LoadLevel builds a
// level with the content function (the sound player's sound data, groups and
// pool, and 24 emitter nodes), saves its image into a repository and loads
// it as the program does: the sound manager and the sound player hear the
// cluster load, in that order.
#include "SoundPoolFixture.h"
#include "PropTestDynamics.h"
#include "core/cluster/TCluster.h"
#include "engine/system/nodes/TNodeManager.h"
#include "qgame/soundplayer/SoundPlayerSounds.h"
#include "qgame/sound/TGameSound.h"
#include "qgame/soundplayer/TSoundPlayerGame.h"
#include "qgame/soundplayer/TSoundPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/vehicles/TVehicleManager.h"
#include "tools/content/SoundPlayerContent.h"
#include "ClusterImage.h"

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
    static constexpr int EmitterCount = TSoundPlayerManager::MenuEmitterCount;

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
        previousNodes = g_NodeManager;
        nodeManager = TrackedNew<TNodeManager>();
        g_NodeManager = nodeManager;
        previousVehicles = g_VehicleManager;
        vehicleManager = TrackedNew<TVehicleManager>();
        g_VehicleManager = vehicleManager;
        g_Cluster->__BuildTypeTable();
    }
    void TearDown() override
    {
        g_Cluster->__Unload();
        g_Cluster->ClearMethods();
        player->OnClusterUnload();
        for (TLazyReference& emitter : TSoundPlayerManager::s_MenuEmitters)
            emitter.Set(TClusterHandle());
        g_SoundPlayerGame = nullptr;
        TrackedDelete(player);
        g_SoundPlayerManager = previousPlayer;
        nodeManager->SetArray(TNode::TypeId, nullptr, 0);
        manager->_Stop();
        manager->SetArray(TSound::TypeId, nullptr, 0);
        manager->SetArray(TSoundData::TypeId, nullptr, 0);
        manager->SetArray(TSoundGroup::TypeId, nullptr, 0);
        vehicleManager->SetArray(TVehicle::TypeId, nullptr, 0);
        SoundPoolTest::TearDown();
        delete g_Cluster;
        g_Cluster = previousCluster;
        // Array managers go after the registry that knows them.
        TrackedDelete(vehicleManager);
        g_VehicleManager = previousVehicles;
        TrackedDelete(nodeManager);
        g_NodeManager = previousNodes;
    }

    // Every name the sound player plays.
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

    // Builds the level (without the data of the names left out; with the
    // sound player's block unless told) and loads it: audio starts, and the
    // sound player's cluster load runs. Listeners join at the first load.
    void LoadLevel(const std::set<std::string>& leftOut = {}, bool withBlock = true)
    {
        TSoundContent content;
        AddSoundPlayerSounds(content);
        std::erase_if(content.dataSources, [&](const TSoundDataSource& source) { return leftOut.count(source.name); });
        ASSERT_TRUE(InstallSounds(content, *builder));
        nodes = std::make_unique<TNode[]>(EmitterCount);
        nodeManager->SetArray(TNode::TypeId, nodes.get(), EmitterCount);
        g_Cluster->__BuildTypeTable();
        std::vector<TNode*> emitters;
        for (int i = 0; i < EmitterCount; ++i)
            emitters.push_back(&nodes[i]);
        TContentError error;
        ASSERT_TRUE(SetSoundPlayerEmitters("level.txt", emitters, error)) << error.Format();
        TClusterManager* links = g_Cluster->GetType(TResourceLink::TypeId).manager;
        ASSERT_NE(links, nullptr);
        std::vector<TClusterManager*> saved = {g_NameManager, manager, links, nodeManager};
        if (withBlock)
            saved.push_back(player);
        builder->SetClusterImage(SaveClusterImage(std::span<TClusterManager* const>(saved.data(), saved.size())));
        builder->Write("level.data");
        // Everything the level holds now comes from its image.
        manager->SetArray(TSound::TypeId, nullptr, 0);
        manager->SetArray(TSoundData::TypeId, nullptr, 0);
        manager->SetArray(TSoundGroup::TypeId, nullptr, 0);
        nodeManager->SetArray(TNode::TypeId, nullptr, 0);
        links->SetArray(TResourceLink::TypeId, nullptr, 0);
        nodes.reset();
        for (TLazyReference& emitter : TSoundPlayerManager::s_MenuEmitters)
            emitter.Set(TClusterHandle());
        if (g_Cluster->GetListenerCount() == 0)
        {
            g_Cluster->AddMethods(manager);
            player->BeginManager();
        }
        ASSERT_EQ(resources->LoadRepository("level.data", 0), 0);
        ASSERT_NE(TXAudio2SoundManager::Engine(), nullptr);
    }

    // Node i of the loaded level's array.
    TNode* LevelNode(int index)
    {
        void* base = nullptr;
        int32_t count = 0;
        TClassDescription* description = nullptr;
        if (nodeManager->GetArray(TNode::TypeId, &base, &count, &description) != 0 || index >= count)
            return nullptr;
        return static_cast<TNode*>(base) + index;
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
    TNodeManager* nodeManager = nullptr;
    // The vehicles the update asks for ("Truck", the active one).
    TVehicleManager* vehicleManager = nullptr;
    std::unique_ptr<TNode[]> nodes;

private:
    TCluster* previousCluster = nullptr;
    TSoundPlayerManager* previousPlayer = nullptr;
    TNodeManager* previousNodes = nullptr;
    TVehicleManager* previousVehicles = nullptr;
};
