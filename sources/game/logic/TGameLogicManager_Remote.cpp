// The other players in a running game: the steps of the machines they
// drive, and their names over those machines on the HUD.
#include "game/logic/TGameLogicManager.h"

#include "core/math/TColor.h"
#include "engine/dynamics/TDynamicsBody.h"
#include "engine/render/scene/TCamera.h"
#include "engine/render/scene/TCameraManager.h"
#include "engine/renderinterfaces/TCanvasManager.h"
#include "engine/render/text/TTextureFontManager.h"
#include "engine/system/nodes/TNode.h"
#include "game/logic/GameSession.h"
#include "game/logic/TCrane.h"
#include "game/logic/TGameMenuMethods.h"
#include "network/multiplayer/TNetPlayer.h"
#include "qgame/vehicles/TVehicle.h"

namespace {

constexpr const char* RemoteLabelFont = "Fontin Shadow 20";
constexpr float LabelSize = 16.0f;
// The records a label may name: the level's machines.
constexpr int LabelledRecords = TGameLogicManager::MachineChipTruck + 1;

} // namespace

void TGameLogicManager::StepRemoteMachines(float dt)
{
    if (!GameSession::InGame())
        return;
    const auto remote = [this](int machine) { return _IsRemoteRecord(machine); };
    if (remote(MachineFeller))
        GetFeller()->Control(*this, dt, true);
    if (remote(MachinePuller))
        GetPuller()->Control(*this, dt);
    if (remote(MachineLifter))
        GetLifter()->Control(*this);
    if (remote(MachineCutter))
        GetCutter()->Update(*this);
    if (remote(MachineChipTruck))
        GetChipTruck()->Update(*this, dt);
    if (remote(MachineTruck))
        GetTruck()->Update(*this, dt);
    _StepCranesInGame(dt);
}

bool TGameLogicManager::_IsRemoteRecord(int machine)
{
    TGameVehicle* record = GetMachineRecord(machine);
    return GameSession::InGame() && record && record->IsRemoteControlled();
}

void TGameLogicManager::_RenderPlayerLabels()
{
    if (!GameSession::InGame() || !GameMenu()->IsGameUIShowing() || !g_TextureFontManager || !g_CanvasManager)
        return;
    const TCamera* camera = g_CameraManager ? g_CameraManager->GetActiveCamera() : nullptr;
    if (!camera)
        return;
    for (int slot = 0; slot < TMultiPlayerManager::MaxPlayers; ++slot)
    {
        const TNetPlayer* player = g_MultiPlayerManager->GetPlayer(slot);
        if (!player || player->slot < 0 || player->slot >= MaxPlayers)
            continue;
        const TVector& label = aPlayerLabel[player->slot];
        // The index came from a peer.
        const int index = static_cast<int>(label.w);
        if (index < 0 || index >= LabelledRecords)
            continue;
        // An entry never written since the level loaded (all zeros: record
        // 0), or left from a machine the player has given up, names a
        // machine somebody else drives: only the player's own is labelled.
        TGameVehicle* record = GetMachineRecord(index);
        if (!record || record->GetControlPlayerId() != player->slot)
            continue;
        // Over the vehicle's body, or over a crane's operator.
        const TVehicle* vehicle = record->pGameVehicle;
        const TNode* node = vehicle && vehicle->pBody ? vehicle->pBody->pNode : nullptr;
        if (!vehicle && record->pCrane)
            node = record->pCrane->pPlayer;
        if (!node)
            continue;
        const TVector at = node->worldMatrix.TransformPoint(TVector(label.x, label.y, label.z, 1.0f));
        const TVector screen = camera->WorldToScreen(at);
        if (!(screen.z < 1.0f))
            continue;
        char16_t name[sizeof(player->name.text) / sizeof(char16_t)] = {};
        player->name.Get(name);
        g_TextureFontManager->SetFont(TName(RemoteLabelFont), LabelSize, 0.0f);
        g_TextureFontManager->Print(screen.x, screen.y, TColor(1.0f, 1.0f, 1.0f, 1.0f), name, 0, -1.0f);
        g_CanvasManager->Flush();
    }
}
