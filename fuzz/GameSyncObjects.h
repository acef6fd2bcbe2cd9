#pragma once
// The game's synchronised objects that the sync record target holds after
// its four test objects: the trees, then the logs, then the machine sync
// records of tutorial 1 loaded headless (GameChunkLevel.h). The level's
// feller and lifter are taken as present, so that every record carries
// their values as in a level with both, and record 8 holds the game logic's
// chip truck, so that it carries the chip truck's payload (without the
// bodies' pose: tutorial 1's chip truck has none). Their state just after the load is
// kept. A run tells the table which objects its records went into (Touch),
// and Restore puts those trees, logs and vehicles back so, with every
// machine value and player label, so that no run carries over into the
// next and a run pays only for what it changed. The seed writer registers
// the same objects in the same order. The tutorial has no crane: the
// sawmill crane's record is given one of the table's own, without a body
// tree, whose controls its records carry.
#include "GameChunkLevel.h"

#include "core/math/TMatrix.h"
#include "core/stream/TMemoryStream.h"
#include "engine/render/props/TProp.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameLogicManager.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "qgame/vehicles/TVehicle.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

class TGameSyncObjects
{
public:
    // Loads the level into the registry and adds its trees and logs to the
    // manager's table: false when the level is not there.
    bool Register(TGameChunkLevel& level, TMultiPlayerManager& manager)
    {
        if (!g_GameLogicManager || !level.Load(std::string(QUELLARY_DATA_PATH) + "/data/level_tutorial1.data"))
            return false;
        TGameLogicManager& logic = *g_GameLogicManager;
        for (int i = 0; i < logic.GetTreeCount(); ++i)
            manager.AddSyncObject(logic.GetTree(i));
        for (int i = 0; i < logic.GetTrunkCount(); ++i)
            manager.AddSyncObject(logic.GetTrunk(i));
        logic.GetFeller()->initialized = 1;
        logic.GetLifter()->initialized = 1;
        if (TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineChipTruck))
            record->pChipTruck = logic.GetChipTruck();
        if (TGameVehicle* record = logic.GetMachineRecord(TGameLogicManager::MachineSawmillCrane);
            record && !record->pCrane)
        {
            crane.Name = TName(TCrane::SawmillCraneName);
            record->pCrane = &crane;
        }
        for (int i = 0; i < logic.GetMachineRecordCount(); ++i)
            manager.AddSyncObject(logic.GetMachineRecord(i));
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        for (int i = 0; i < logic.GetTreeCount(); ++i)
        {
            TTree& tree = *logic.GetTree(i);
            TSaved& saved = _Add(&tree, TSaved::Tree, stream);
            saved.lyingPose = LyingNode(tree) ? LyingNode(tree)->worldMatrix : TMatrix(1.0f);
            saved.propFlags = PinFlag(tree.pProp);
            saved.lyingPropFlags = PinFlag(tree.pImposterProp);
            tree.OnSaveGame(context);
        }
        for (int i = 0; i < logic.GetTrunkCount(); ++i)
        {
            _Add(logic.GetTrunk(i), TSaved::Trunk, stream);
            logic.GetTrunk(i)->OnSaveGame(context);
        }
        for (int i = 0; i < logic.GetMachineRecordCount(); ++i)
        {
            TGameVehicle* record = logic.GetMachineRecord(i);
            _Add(record, TSaved::Machine, stream);
            if (record->pGameVehicle)
                record->pGameVehicle->OnSaveGame(context);
        }
        machines = TMachineValues::Of(logic);
        state.assign(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
        // Every object starts as a restore leaves it, touched or not.
        for (TSaved& entry : saved)
            Touch(entry.object);
        Restore();
        return true;
    }

    // An object a record went into this run; others are left alone.
    void Touch(TSyncObject* object)
    {
        const auto found = index.find(object);
        if (found == index.end() || saved[found->second].touched)
            return;
        saved[found->second].touched = true;
        touched.push_back(found->second);
    }

    // Every object touched since the last restore, every machine value and
    // label, and the crane as the load left them.
    void Restore()
    {
        for (const size_t at : touched)
            _Restore(saved[at]);
        touched.clear();
        machines.Into(*g_GameLogicManager);
        crane.Controls = TCraneControls();
        crane.HoldRemote();
    }

    // The sawmill crane's record's crane when the level has none.
    TCrane crane;

private:
    // What the machine records' readers change besides the vehicles.
    struct TMachineValues
    {
        static TMachineValues Of(TGameLogicManager& logic)
        {
            TMachineValues values;
            const TFeller& feller = *logic.GetFeller();
            values.cutterTarget = logic.GetCutter()->closest.tree;
            values.feller[0] = feller.turretrotationbuff;
            values.feller[1] = feller.extendbuff;
            values.feller[2] = feller.extendbuff2;
            values.feller[3] = feller.forkmove;
            values.feller[4] = feller.forkrotationbuff;
            values.fellerTarget = feller.closest.tree;
            values.lifterRotation = logic.GetLifter()->rotation;
            values.pullerDrive = logic.GetPuller()->driveposition;
            values.chipTruck = *logic.GetChipTruck();
            std::copy(std::begin(logic.aPlayerLabel), std::end(logic.aPlayerLabel), std::begin(values.labels));
            return values;
        }
        void Into(TGameLogicManager& logic) const
        {
            TFeller& feller = *logic.GetFeller();
            logic.GetCutter()->closest.tree = cutterTarget;
            feller.turretrotationbuff = this->feller[0];
            feller.extendbuff = this->feller[1];
            feller.extendbuff2 = this->feller[2];
            feller.forkmove = this->feller[3];
            feller.forkrotationbuff = this->feller[4];
            feller.closest.tree = fellerTarget;
            logic.GetLifter()->rotation = lifterRotation;
            logic.GetPuller()->driveposition = pullerDrive;
            *logic.GetChipTruck() = chipTruck;
            std::copy(std::begin(labels), std::end(labels), std::begin(logic.aPlayerLabel));
        }

        int32_t cutterTarget = 0;
        float feller[5] = {};
        int32_t fellerTarget = 0;
        float lifterRotation = 0.0f;
        float pullerDrive = 0.0f;
        TChipTruck chipTruck;
        TVector labels[TGameLogicManager::MaxPlayers] = {};
    };

    // A tree, log or machine record, and where its state starts.
    struct TSaved
    {
        enum TKind { Tree, Trunk, Machine };
        TSyncObject* object = nullptr;
        TKind kind = Tree;
        int offset = 0;
        bool touched = false;
        // A tree's lying pose and whether its props were pinned.
        TMatrix lyingPose = TMatrix(1.0f);
        uint32_t propFlags = 0, lyingPropFlags = 0;
    };

    TSaved& _Add(TSyncObject* object, TSaved::TKind kind, TMemoryStream& stream)
    {
        index[object] = saved.size();
        TSaved& entry = saved.emplace_back();
        entry.object = object;
        entry.kind = kind;
        entry.offset = stream.GetPosition();
        return entry;
    }

    void _Restore(TSaved& entry)
    {
        entry.touched = false;
        TMemoryStream stream;
        stream.Open(state.data(), static_cast<int>(state.size()));
        stream.Seek(entry.offset, 0);
        TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        switch (entry.kind)
        {
        case TSaved::Tree:
        {
            TTree& tree = *static_cast<TTree*>(entry.object);
            if (TNode* node = LyingNode(tree))
                node->SetWorldTransform(entry.lyingPose, TName());
            // A record that lays a tree down pins its props' instances.
            RestorePin(tree.pProp, entry.propFlags);
            RestorePin(tree.pImposterProp, entry.lyingPropFlags);
            tree.OnLoadGame(context);
            break;
        }
        case TSaved::Trunk:
            static_cast<TTrunk*>(entry.object)->OnLoadGame(context);
            break;
        case TSaved::Machine:
            if (TVehicle* vehicle = static_cast<TGameVehicle*>(entry.object)->pGameVehicle)
                vehicle->OnLoadGame(context);
            break;
        }
    }

    static TNode* LyingNode(const TTree& tree) { return tree.pImposterProp ? tree.pImposterProp->pNode : nullptr; }
    static uint32_t PinFlag(const TProp* prop) { return prop ? prop->flags & TProp::FlagKeepWhenDisabled : 0; }
    static void RestorePin(TProp* prop, uint32_t flag)
    {
        if (prop)
            prop->flags = (prop->flags & ~TProp::FlagKeepWhenDisabled) | flag;
    }

    std::vector<uint8_t> state;
    std::vector<TSaved> saved;
    std::unordered_map<const TSyncObject*, size_t> index;
    std::vector<size_t> touched;
    TMachineValues machines;
};
