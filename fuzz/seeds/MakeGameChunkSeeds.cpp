// First inputs of the game chunk target: the "game" chunk of every shipped
// level as game.save writes it, each level loaded headless as the target
// loads level 11 (GameChunkLevel.h), and level 11's with its feller holding
// a tree, with its puller's lock on, with its truck waiting on its delivery
// path and its lifter's grab closed, with both cranes moved (written outside
// and inside a game, which adds the cranes' modifier matrices), with the
// player on foot walking and mid-cut, and with the chip truck idle and
// emptying at the factory. The state file target gets the state
// saved in tutorial 1 with the game logic among the state objects, as that
// target loads it.
#include "FuzzEnvironment.h"
#include "GameChunkLevel.h"

#include "core/stream/TMemoryStream.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/animation/TAnimation.h"
#include "engine/system/nodes/TNode.h"
#include "engine/render/props/TProp.h"
#include "engine/system/state/TStateManager.h"
#include "game/logic/TCraneManager.h"
#include "game/logic/TGameLogicManager.h"
#include "game/logic/TTree.h"
#include "network/multiplayer/TMultiPlayerManager.h"
#include "network/transport/TNetworkClient.h"
#include "qgame/savegame/TGameSaveContext.h"

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The state of the loaded level, as the state manager saves it with the
// game logic registered (as its BeginManager would).
void SeedLevelState(const std::filesystem::path& out, const std::string& name)
{
    bool registered = false;
    for (int i = 0; i < g_StateManager->GetMethodCount(); ++i)
        registered = registered || g_StateManager->GetMethod(i) == g_GameLogicManager;
    if (!registered)
        g_StateManager->AddMethod(g_GameLogicManager);
    g_StateManager->SetSaveFolder(FuzzFolder().c_str());
    if (g_StateManager->Save(name.c_str()) != 0)
        return;
    std::ifstream saved(std::filesystem::path(FuzzFolder()) / (name + ".save"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    std::filesystem::create_directories(out / "state_file");
    std::ofstream(out / "state_file" / ("seed-" + name), std::ios::binary).write(bytes.data(), bytes.size());
}

// The "game" chunk of the loaded level into the file.
void WriteChunk(const std::filesystem::path& file)
{
    TMemoryStream stream;
    TGameSaveContext context(stream, 1, TGameSaveContext::CommandFilePatchLevel);
    if (context.RecurseSave(TGameChunk::Game, *g_GameLogicManager) == 0)
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(stream.GetBuffer(0)), stream.GetSize());
}

// The feller takes the level's first cuttable tree into its head, as its
// grab does once the cut tree is at rest.
bool HoldTree()
{
    TGameLogicManager& logic = *g_GameLogicManager;
    TFeller& feller = *logic.GetFeller();
    for (int i = 0; feller.IsInitialized() && i < logic.GetTreeCount(); ++i)
    {
        TTree& tree = *logic.GetTree(i);
        if (!tree.cuttingenabled)
            continue;
        tree.StartFall();
        TDynamicsBody* body = tree.TakeByFeller();
        if (!body)
            return false;
        feller.pImposterBody = body;
        feller.treeInHand = i;
        feller.closest.tree = i;
        feller.fellerState = TFeller::StateHolding;
        feller.forkIsOpened = 0;
        return true;
    }
    return false;
}

// The local player steps out beside the level's first cuttable tree and
// walks: the chunk then; he starts sawing it, and the chunk mid-cut.
void SeedPlayerOnFoot(const std::filesystem::path& folder)
{
    TGameLogicManager& logic = *g_GameLogicManager;
    TFPPlayer* player = logic.GetLocalPlayer();
    for (int i = 0; player && i < logic.GetTreeCount(); ++i)
    {
        const TTree& tree = *logic.GetTree(i);
        if (!tree.cuttingenabled || !tree.pProp)
            continue;
        const TMatrix foot = tree.pProp->GetPlacement();
        player->ActivateAt(TVector(foot.m[12], 0.0f, foot.m[14] - 3.0f, 1.0f));
        logic.parameters.machine = TGameLogicManager::MachinePlayer;
        WriteChunk(folder / "seed-level11-on-foot");
        logic.parameters.state = TLevelState::Running;
        player->closest.tree = i;
        player->closest.distance = 3.0f;
        player->alignmentangle = 0.0f;
        player->OnAction(logic);
        if (player->IsSawing())
        {
            player->pAniCutting->SetTime(400.0f);
            WriteChunk(folder / "seed-level11-mid-cut");
        }
        return;
    }
}

// Both cranes slewed, their booms raised, their hoists let down and the
// sawmill crane's grapple closed: the chunk outside a game, then as the
// host of a game (a client record that connects nowhere).
void SeedCranes(const std::filesystem::path& folder)
{
    if (!g_CraneManager || g_CraneManager->GetCraneCount() < 2)
        return;
    for (int i = 0; i < 2; ++i)
    {
        TCrane& crane = *g_CraneManager->GetCrane(i);
        crane.Controls.rotation = 35.0f + 10.0f * static_cast<float>(i);
        crane.Controls.extension = -12.0f;
        crane.Controls.springval = 2.5f;
        crane.Controls.forkdirection = i == 0 ? 1 : -1;
        crane.WriteModifiers();
    }
    g_CraneManager->SetActiveCrane(TName(TCrane::SawmillCraneName));
    WriteChunk(folder / "seed-level11-cranes");
    TNetworkClient client;
    TMultiPlayerManager manager;
    manager.client = &client;
    manager.SetLocalPlayerId(0);
    TMultiPlayerManager* previous = g_MultiPlayerManager;
    g_MultiPlayerManager = &manager;
    WriteChunk(folder / "seed-level11-cranes-in-game");
    g_MultiPlayerManager = previous;
    manager.client = nullptr;
    g_CraneManager->ClearActiveCrane();
}

// The chip truck idle with a part load and wood waiting at the machine,
// then emptying at the factory: its container open, the door open.
void SeedChipTruck(const std::filesystem::path& folder)
{
    TChipTruck& truck = *g_GameLogicManager->GetChipTruck();
    if (!truck.IsInitialized())
        return;
    const TChipTruck idle = truck;
    truck.fill = 40;
    truck.machinecontent = 50;
    WriteChunk(folder / "seed-level11-chiptruck-idle");
    truck.fill = 70;
    truck.machinecontent = 0;
    truck.FactoryState = TChipTruck::fsEmptying;
    truck.openwaittimer = 3.0f;
    if (truck.pBody && truck.pBody->pNode && truck.pWoodChipFactoryLocator)
        truck.p1 = TMatrix::Multiply(truck.pBody->pNode->worldMatrix,
                                     TMatrix::Inverse(truck.pWoodChipFactoryLocator->worldMatrix));
    for (TAnimation* animation : {truck.pChipTruckDoorAni, truck.pChipFactoryDoorAni})
        if (animation)
            animation->SetTime(static_cast<float>(animation->GetLength()));
    if (truck.pChipPileAni)
        truck.pChipPileAni->SetTime(0.7f * static_cast<float>(truck.pChipPileAni->GetLength()));
    WriteChunk(folder / "seed-level11-chiptruck-emptying");
    truck = idle;
}

} // namespace

void WriteGameChunkSeeds(const std::filesystem::path& out)
{
    namespace fs = std::filesystem;
    if (!g_GameLogicManager)
        return;
    std::vector<fs::path> levels;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(QUELLARY_DATA_PATH) / "data"))
        if (entry.path().extension() == ".data" && entry.path().stem().string().rfind("level", 0) == 0)
            levels.push_back(entry.path());
    std::sort(levels.begin(), levels.end());
    fs::create_directories(out / "game_chunk");
    for (const fs::path& path : levels)
    {
        TGameChunkLevel level;
        if (!level.Load(path.string()))
            continue;
        WriteChunk(out / "game_chunk" / ("seed-" + path.stem().string()));
        if (path.stem() == "level_tutorial1")
            SeedLevelState(out, path.stem().string());
        if (path.stem() == "level11" && HoldTree())
            WriteChunk(out / "game_chunk" / "seed-level11-tree-held");
        TPuller& puller = *g_GameLogicManager->GetPuller();
        if (path.stem() == "level11" && puller.IsInitialized())
        {
            puller.SetJointLock(*g_GameLogicManager, 1);
            WriteChunk(out / "game_chunk" / "seed-level11-locked");
        }
        // The truck waiting for its driver on "Path2", the arrow over the
        // delivery point, and the lifter's arm lowered with its grab closed.
        TTruckAutopilot& truck = *g_GameLogicManager->GetTruck();
        TLifter& lifter = *g_GameLogicManager->GetLifter();
        if (path.stem() == "level11" && truck.IsInitialized() && lifter.IsInitialized())
        {
            truck.Start();
            truck.Update(*g_GameLogicManager, 0.0f);
            lifter.rotation = -40.0f;
            lifter.gear.open = 0;
            lifter.gear.close = 1;
            WriteChunk(out / "game_chunk" / "seed-level11-truck-waiting");
        }
        if (path.stem() == "level11")
            SeedCranes(out / "game_chunk");
        if (path.stem() == "level11")
            SeedPlayerOnFoot(out / "game_chunk");
        if (path.stem() == "level11")
            SeedChipTruck(out / "game_chunk");
        level.Unload();
    }
}
