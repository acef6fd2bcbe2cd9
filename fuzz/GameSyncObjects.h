#pragma once
// The game's synchronised objects that the sync record target holds after
// its four test objects: the trees, then the logs, of tutorial 1 loaded
// headless (GameChunkLevel.h). Their state just after the load is kept, and
// Restore puts every tree and log back so, so that no run carries over into
// the next. The seed writer registers the same objects in the same order.
#include "GameChunkLevel.h"

#include "core/math/TMatrix.h"
#include "core/stream/TMemoryStream.h"
#include "engine/render/TProp.h"
#include "engine/system/TNode.h"
#include "game/logic/TGameLogicManager.h"
#include "network/TMultiPlayerManager.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <string>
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
        TMemoryStream stream;
        TGameSaveContext context(stream, 1, TGameSaveContext::SavedGamePatchLevel);
        for (int i = 0; i < logic.GetTreeCount(); ++i)
        {
            TTree& tree = *logic.GetTree(i);
            tree.OnSaveGame(context);
            lyingPoses.push_back(LyingNode(tree) ? LyingNode(tree)->worldMatrix : TMatrix(1.0f));
        }
        for (int i = 0; i < logic.GetTrunkCount(); ++i)
            logic.GetTrunk(i)->OnSaveGame(context);
        state.assign(stream.GetBuffer(0), stream.GetBuffer(0) + stream.GetSize());
        return true;
    }

    // Every tree and log as the load left it.
    void Restore()
    {
        TGameLogicManager& logic = *g_GameLogicManager;
        TMemoryStream stream;
        stream.Open(state.data(), static_cast<int>(state.size()));
        TGameSaveContext context(stream, 0, TGameSaveContext::SavedGamePatchLevel);
        for (int i = 0; i < logic.GetTreeCount(); ++i)
        {
            TTree& tree = *logic.GetTree(i);
            if (TNode* node = LyingNode(tree))
                node->SetWorldTransform(lyingPoses[static_cast<size_t>(i)], TName());
            tree.OnLoadGame(context);
        }
        for (int i = 0; i < logic.GetTrunkCount(); ++i)
            logic.GetTrunk(i)->OnLoadGame(context);
    }

private:
    static TNode* LyingNode(const TTree& tree) { return tree.pImposterProp ? tree.pImposterProp->pNode : nullptr; }

    std::vector<uint8_t> state;
    std::vector<TMatrix> lyingPoses;
};
